#pragma once
// The program's one source of uniform random numbers.
//
// Algorithm: PCG32 (permuted congruential generator, XSH-RR output; M. O'Neill 2014). A 64-bit
// linear congruential state advances by state * 6364136223846793005 + increment; each step
// outputs 32 bits made from the old state by an xorshift and a data-dependent rotation. The
// top 24 of those bits, times 2^-24, give a single-precision value in [0, 1): every such value
// is exactly representable in a float, so 1.0 never occurs and 0 does (once in 2^24 draws).
//
// The generator is never seeded: it starts from the fixed state below, so the first run after
// the program starts draws the same sequence every time, and every later run of the same
// program continues the stream where the previous run left it.

#include <cstdint>

namespace quellsim {

class UniformGenerator {
  public:
    static constexpr std::uint64_t kInitialState = 0x853c49e6748fea9bULL;
    static constexpr std::uint64_t kIncrement = 0xda3e39cb94b95bdbULL; // odd, fixed stream

    // Single-precision value u with 0 <= u < 1.
    float next() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + kIncrement;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        std::uint32_t out = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
        return static_cast<float>(out >> 8) * (1.0f / 16777216.0f);
    }

    // Back to the state of a fresh program start (tests only; the program never resets it).
    void restart() { state_ = kInitialState; }

  private:
    std::uint64_t state_ = kInitialState;
};

} // namespace quellsim
