#pragma once
// Fixed-width texts: a FixedText<N> always holds exactly N characters. Assigning a
// shorter text pads it with blanks on the right, a longer one is cut to N. Characters, not
// bytes: a name of accented letters keeps every letter whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace quellsim {

// The text up to and including its last character that is not a blank (U+0020).
// Only the blank counts; tabs and other white space stay.
std::string TrimTrailingBlanks(std::string_view text);

// Texts are UTF-8 and every width is a number of characters (code points), never of bytes. A byte
// that does not begin a well-formed sequence counts as one character of its own, so text that is
// not UTF-8 is still measured and cut without ever splitting a well-formed character.
std::size_t characterCount(std::string_view text);
// The first `count` characters of the text (all of it when it is shorter).
std::string_view firstCharacters(std::string_view text, std::size_t count);

template <std::size_t N> class FixedText {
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

    const std::string& str() const { return text_; } // all N characters (UTF-8), blanks included
    std::string trimmed() const { return TrimTrailingBlanks(text_); }
    static constexpr std::size_t width() { return N; }

    bool operator==(const FixedText&) const = default;
    bool operator==(std::string_view s) const { return text_ == s; }
    bool operator==(const char* s) const { return text_ == std::string_view(s); }

  private:
    void assign(std::string_view s) {
        const std::string_view kept = firstCharacters(s, N);
        text_.assign(kept);
        text_.append(N - characterCount(kept), ' ');
    }
    std::string text_;
};

} // namespace quellsim
