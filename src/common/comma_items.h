#pragma once
// Comma-item text: the item syntax of model files and numeric reports.
// Writing: items separated by commas with nothing around them, texts in double quotes.
// Reading: a comma and a line end alike end an item; blanks before an item are skipped; a quoted
// text runs to the next double quote (what follows it up to the next comma or line end is dropped).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quellsim {

// How number items are written: exactly (files read back by this program) or in the general
// number form capped at 15/7 significant digits (numeric reports).
enum class NumberText { RoundTrip, General };

class CommaItemWriter {
  public:
    explicit CommaItemWriter(NumberText style = NumberText::RoundTrip) : style_(style) {}
    // A text item in double quotes. A double quote inside the text cannot be written in this syntax
    // (the reader would end the text there and misread every item after it), so it is written as an
    // apostrophe.
    CommaItemWriter& text(std::string_view item);
    CommaItemWriter& number(double value);
    CommaItemWriter& number(float value);
    CommaItemWriter& integer(std::int32_t value);
    // A number item already written out (by generalNumber or roundTripNumber), taken as it stands.
    CommaItemWriter& numberText(std::string_view text);
    // An item with nothing in it: two commas side by side.
    CommaItemWriter& empty();
    // The items of the current line; `endLine` appends CR LF and starts a new line.
    CommaItemWriter& endLine();
    const std::string& str() const { return out_; }

  private:
    void separate();
    NumberText style_;
    std::string out_;
    bool lineStarted_ = false;
};

// The text a double quote becomes in a written text item.
inline constexpr char kQuoteReplacement = '\'';

class CommaItemReader {
  public:
    // Reads from `content` starting at byte `offset`. The text is not copied (a model read whole
    // would otherwise be held twice): it must outlive the reader.
    explicit CommaItemReader(std::string_view content, std::size_t offset = 0);

    // True when no item is left (only blanks and line ends remain).
    bool atEnd() const;
    // The next item as text: a quoted text without its quotes, else the raw item with the blanks
    // around it removed. No value at the end of the input.
    std::optional<std::string> nextText();
    // The same item in place, a view into the text: a reader that keeps only part of an item (a
    // field of a few characters) copies no more than that.
    std::optional<std::string_view> nextTextView();
    // The next item as a number (strict: the whole item must be one number). No value at the end of
    // the input, when the item is not a number or when it is beyond the double range; `lastFailure`
    // tells which.
    std::optional<double> nextNumber();

    enum class Failure { None, EndOfInput, NotANumber, TooLarge };
    Failure lastFailure() const { return failure_; }
    // 1-based count of items taken so far (for messages).
    int itemsRead() const { return items_; }
    // 1-based line number of the position after the last item taken.
    int line() const;

  private:
    std::optional<std::string_view> rawItem(bool& quoted);
    std::string_view content_;
    std::size_t pos_;
    Failure failure_ = Failure::None;
    int items_ = 0;
};

} // namespace quellsim
