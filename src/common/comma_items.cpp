/*
 * Builds and parses comma-item text. The writer appends each item to one output string, putting a
 * comma before every item of a line except the first, and `endLine` closes the line. The reader
 * walks a view of the caller's text with a single position. `rawItem` does all the parsing and
 * records the failure and the count of items, and the three `next` methods are thin wrappers
 * around it.
 */
#include "common/comma_items.h"

#include "common/number_format.h"
#include "common/numbers.h"

namespace quellsim {

// `lineStarted_` is the only state here, so three items on a line give "a,b,c"; `endLine` clears
// it so the next line starts without a comma.
void CommaItemWriter::separate() {
    if (lineStarted_)
        out_ += ',';
    lineStarted_ = true;
}

CommaItemWriter& CommaItemWriter::text(std::string_view item) {
    separate();
    out_ += '"';
    // The quote search starts after the opening quote, so only the item's own quotes are replaced:
    // a"b is written as "a'b".
    const std::size_t start = out_.size();
    out_ += item;
    for (std::size_t i = out_.find('"', start); i != std::string::npos; i = out_.find('"', i + 1))
        out_[i] = kQuoteReplacement;
    out_ += '"';
    return *this;
}

CommaItemWriter& CommaItemWriter::number(double value) {
    separate();
    // The style is fixed at construction; the float overload makes the same choice with float
    // precision.
    out_ += style_ == NumberText::RoundTrip ? roundTripNumber(value) : generalNumber(value);
    return *this;
}

CommaItemWriter& CommaItemWriter::number(float value) {
    separate();
    out_ += style_ == NumberText::RoundTrip ? roundTripNumber(value) : generalNumber(value);
    return *this;
}

CommaItemWriter& CommaItemWriter::integer(std::int32_t value) {
    separate();
    out_ += std::to_string(value);
    return *this;
}

CommaItemWriter& CommaItemWriter::numberText(std::string_view text) {
    separate();
    out_ += text;
    return *this;
}

CommaItemWriter& CommaItemWriter::empty() {
    separate();
    return *this;
}

CommaItemWriter& CommaItemWriter::endLine() {
    out_ += "\r\n";
    lineStarted_ = false;
    return *this;
}

namespace {
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

CommaItemReader::CommaItemReader(std::string_view content, std::size_t offset)
    : content_(content), pos_(offset < content_.size() ? offset : content_.size()) {}

bool CommaItemReader::atEnd() const {
    std::size_t p = pos_;
    while (p < content_.size() && (isBlank(content_[p]) || isLineEnd(content_[p])))
        ++p;
    return p >= content_.size();
}

// Counts from the start on every call. CR LF is one line end and a lone CR is another: for
// "a\r\nb\rc" with the position at c, this gives 3.
int CommaItemReader::line() const {
    int n = 1;
    for (std::size_t p = 0; p < pos_ && p < content_.size(); ++p) {
        if (content_[p] == '\n' ||
            (content_[p] == '\r' && (p + 1 >= content_.size() || content_[p + 1] != '\n')))
            ++n;
    }
    return n;
}

std::optional<std::string_view> CommaItemReader::rawItem(bool& quoted) {
    quoted = false;
    // Blanks and line ends in front of an item are passed over, so blank lines and the line end
    // after a trailing comma do not make items of their own.
    while (pos_ < content_.size() && (isBlank(content_[pos_]) || isLineEnd(content_[pos_])))
        ++pos_;
    if (pos_ >= content_.size()) {
        failure_ = Failure::EndOfInput;
        return std::nullopt;
    }
    std::string_view item;
    if (content_[pos_] == '"') {
        quoted = true;
        const std::size_t close = content_.find('"', pos_ + 1);
        // An unclosed quote takes the rest of the input as the text.
        const std::size_t end = close == std::string::npos ? content_.size() : close;
        item = content_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = close == std::string::npos ? content_.size() : close + 1;
        while (pos_ < content_.size() && content_[pos_] != ',' && !isLineEnd(content_[pos_]))
            ++pos_;
    } else {
        const std::size_t start = pos_;
        while (pos_ < content_.size() && content_[pos_] != ',' && !isLineEnd(content_[pos_]))
            ++pos_;
        item = content_.substr(start, pos_ - start);
        // Only unquoted items are trimmed; blanks inside quotes stay.
        while (!item.empty() && isBlank(item.back()))
            item.remove_suffix(1);
    }
    if (pos_ < content_.size()) {
        // Both bytes of a CR LF are consumed so that `line()` already counts the line the item
        // ended.
        if (content_[pos_] == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_; // the comma or line end that ended the item
    }
    ++items_;
    failure_ = Failure::None;
    return item;
}

std::optional<std::string> CommaItemReader::nextText() {
    bool quoted = false;
    if (auto item = rawItem(quoted))
        return std::string(*item);
    return std::nullopt;
}

std::optional<std::string_view> CommaItemReader::nextTextView() {
    bool quoted = false;
    return rawItem(quoted);
}

std::optional<double> CommaItemReader::nextNumber() {
    bool quoted = false;
    auto item = rawItem(quoted);
    if (!item)
        return std::nullopt;
    bool overflow = false;
    // A quoted item is parsed as a number too. An item that fails here still counts in
    // `itemsRead`.
    auto value = strictNumber(*item, overflow);
    if (!value)
        failure_ = overflow ? Failure::TooLarge : Failure::NotANumber;
    return value;
}

} // namespace quellsim
