#pragma once
// Fixed-width texts: a FixedText<N> always holds exactly N characters. Assigning a
// shorter text pads it with blanks on the right, a longer one is cut to N.

#include <cstddef>
#include <string>
#include <string_view>

namespace quellsim {

// The text up to and including its last character that is not a blank (U+0020).
// Only the blank counts; tabs and other white space stay.
std::string TrimTrailingBlanks(std::string_view text);

template <std::size_t N>
class FixedText {
public:
    FixedText() : text_(N, ' ') {}
    // Implicit by design: a fixed text takes any text the way a string field does.
    FixedText(std::string_view s) { assign(s); }
    FixedText(const std::string& s) { assign(s); }
    FixedText(const char* s) { assign(s); }
    FixedText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    FixedText& operator=(const char* s) { return *this = std::string_view(s); }
    FixedText& operator=(const std::string& s) { return *this = std::string_view(s); }

    const std::string& str() const { return text_; }  // all N characters, blanks included
    std::string trimmed() const { return TrimTrailingBlanks(text_); }
    static constexpr std::size_t width() { return N; }

    bool operator==(const FixedText&) const = default;
    bool operator==(std::string_view s) const { return text_ == s; }
    bool operator==(const char* s) const { return text_ == std::string_view(s); }

private:
    void assign(std::string_view s) {
        text_.assign(s.substr(0, N));
        text_.resize(N, ' ');
    }
    std::string text_;
};

}  // namespace quellsim
