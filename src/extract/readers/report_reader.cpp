/*
 * Provides the line reading and column access that the report extractions share. ReportCursor
 * serves lines either from an in-memory ReportText or from a FileLineReader, and counts them in
 * next_ either way. The column helpers turn 1-based columns into substrings that shrink at a
 * line's end. KpxReader reads through a cursor, repairs each line if a repair is set, and copies
 * the sysid, date and time of each interval header it meets into interval. The filters then test
 * those values against the screen's options.
 */
#include "extract/readers/report_reader.h"

#include "common/numbers.h"
#include "files/text_file.h"

namespace quellsim {

ReportText::ReportText(std::string_view bytes) : lines_(splitLines(bytes).lines) {}

// Both sources advance next_, so lineNumber() counts lines read from a file as well.
std::optional<std::string> ReportCursor::next() {
    if (file_) {
        std::string line;
        if (!file_->next(line))
            return std::nullopt;
        ++next_;
        return line;
    }
    if (atEnd())
        return std::nullopt;
    return report_->line(next_++);
}

// Resetting next_ makes lineNumber() start again from 0.
void ReportCursor::rewind() {
    next_ = 0;
    if (file_)
        file_->rewind();
}

// Example: "ABCDE" at column 4 with length 10 gives "DE", and column 6 gives empty.
std::string_view columnText(std::string_view line, long column, long length) {
    if (column < 1 || length <= 0)
        return {};
    const auto start = static_cast<std::size_t>(column - 1);
    if (start >= line.size())
        return {};
    return line.substr(start, static_cast<std::size_t>(length));
}

bool literalAt(std::string_view line, long column, std::string_view literal) {
    // An empty literal never matches.
    return !literal.empty() && columnText(line, column, static_cast<long>(literal.size())) == literal;
}

double Columns::number(std::string_view line, long column, long length) const {
    return LeadingNumber(text(line, column, length));
}

// Only shifts 0 and 1 are tried.
std::optional<int> keyShift(std::string_view line, long column, std::string_view literal) {
    if (literalAt(line, column, literal))
        return 0;
    if (literalAt(line, column + 1, literal))
        return 1;
    return std::nullopt;
}

std::string_view trimTrailingBlanks(std::string_view line) {
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return line;
}

std::optional<KpxHeaderForm> kpxHeaderFormAt(std::string_view line, int column, int shift) {
    if (literalAt(line, column + shift, "START"))
        return KpxHeaderForm::Start;
    if (literalAt(line, column + shift, "DATE"))
        return KpxHeaderForm::Date;
    return std::nullopt;
}

std::optional<KpxHeader> findKpxHeader(std::string_view line, int column) {
    for (KpxHeaderForm form : {KpxHeaderForm::Start, KpxHeaderForm::Date}) {
        const std::string_view literal = form == KpxHeaderForm::Start ? "START" : "DATE";
        if (auto s = keyShift(line, column, literal)) {
            KpxHeader h;
            h.form = form;
            h.column = column;
            h.shift = *s;
            return h;
        }
    }
    return std::nullopt;
}

std::string asciiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::optional<std::string> KpxReader::takeHeader(std::string line) {
    // Fields sit at offsets from header column L, all moved by the shift. With L 65 and shift 1,
    // the START date occupies absolute columns 72 to 81.
    const Columns col{header_.shift};
    const int L = header_.column;
    if (header_.setsSysid)
        interval.sysid = asciiUpper(col.text(line, 48, 4));
    if (header_.form == KpxHeaderForm::Start) {
        interval.date = std::string(col.text(line, L + 6, 10));
        interval.time = std::string(col.text(line, L + 17, 8));
        return line;
    }
    interval.date = std::string(col.text(line, L + 5, 10));
    auto next = cursor_.next();
    if (!next)
        return std::nullopt;
    // The time line is repaired but not tested for a header.
    if (repair_)
        repair_(*next);
    interval.time = std::string(col.text(*next, L + 5, 8));
    return next;
}

std::optional<std::string> KpxReader::read(int n) {
    std::optional<std::string> current;
    for (int i = 0; i < n; ++i) {
        current = cursor_.next();
        if (!current)
            return std::nullopt;
        if (repair_)
            repair_(*current);
        // A DATE header and its time line together count as one of the n lines.
        const std::string_view literal = header_.form == KpxHeaderForm::Start ? "START" : "DATE";
        if (literalAt(*current, header_.column + header_.shift, literal)) {
            current = takeHeader(std::move(*current));
            if (!current)
                return std::nullopt;
        }
    }
    return current;
}

bool PassesSysidFilter(const ExtractionOptions& options, std::string_view sysid) {
    // Only a filter value of exactly 1 turns it on. The comparison is exact, so the sysid of the
    // interval, which takeHeader upper-cases, is what matches.
    return options.sysidFilterOn != 1 || sysid == options.sysid.str();
}

bool PassesTimeFilter(const ExtractionOptions& options, std::string_view time, ExtractionState& state) {
    if (options.timeFilterOn != 1)
        return true;
    // Example: "08:30:00" gives 8 × 60 + 30 = 510. It is stored even when it falls outside the
    // window.
    state.intervalMinute = LeadingNumber(columnText(time, 1, 2)) * 60 + LeadingNumber(columnText(time, 4, 2));
    return state.intervalMinute >= options.startMinute && state.intervalMinute <= options.stopMinute;
}

bool PassesIntervalFilters(const ExtractionOptions& options, std::string_view sysid, std::string_view time,
                           ExtractionState& state) {
    // When the sysid fails, the time test is not made and state.intervalMinute keeps its old
    // value.
    return PassesSysidFilter(options, sysid) && PassesTimeFilter(options, time, state);
}

} // namespace quellsim
