#pragma once
// Reading the monitors' printed reports, shared by every report extraction.
//
//   ReportText report(bytes);          the report split into lines; CR LF, CR and a lone LF all
//                                      end a line (neither belongs to it)
//   ReportCursor cursor(report);       reads one line after another; rewind() starts from the
//                                      top again (what closing and reopening the report did)
//   ReportCursor cursor(fileLines);    the same over a report file read line by line, so that
//                                      memory holds the current line whatever the report's length
//   Columns col{shift};                column c of a line means c + shift; a carriage-control
//                                      character in front of every line makes the shift 1
//     col.at(line, 47, "TITLE")        exact comparison; a line too short never matches
//     col.text(line, 71, 10)           as many of the characters as the line has
//     col.number(line, 41, 2)          LeadingNumber of those characters
//   keyShift(line, c, literal)         0 when the key literal stands at c, 1 at c + 1
//   findKpxHeader(line, L)             the KPX interval header form and the shift it fixes
//   KpxReader kpx(cursor, header)      reads lines as ReadKpxReportLines does: every line is
//                                      tested for the interval header, kpx.interval follows it
//   PassesIntervalFilters(...)         the SYSID and time-of-day filters of the screen
//
// Reading never fails: a column beyond a line's end gives an empty text, a text without a
// number reads as 0, and the end of the report is a value the caller tests (no value).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/extraction_options.h"
#include "files/text_file.h"

namespace quellsim {

class ReportText {
  public:
    explicit ReportText(std::string_view bytes);
    std::size_t lineCount() const { return lines_.size(); }
    const std::string& line(std::size_t index) const { return lines_[index]; }

  private:
    std::vector<std::string> lines_;
};

class ReportCursor {
  public:
    explicit ReportCursor(const ReportText& report) : report_(&report) {}
    explicit ReportCursor(FileLineReader& file) : file_(&file) {}
    bool atEnd() const { return report_ ? next_ >= report_->lineCount() : file_->atEnd(); }
    // The next line; no value at the end of the report.
    std::optional<std::string> next();
    void rewind();
    // 1-based number of the line read last (0 before the first).
    std::size_t lineNumber() const { return next_; }

  private:
    const ReportText* report_ = nullptr;
    FileLineReader* file_ = nullptr;
    std::size_t next_ = 0;
};

// Absolute columns (1-based): the text of `length` characters at `column`, cut at the line's end.
std::string_view columnText(std::string_view line, long column, long length);
bool literalAt(std::string_view line, long column, std::string_view literal);

struct Columns {
    int shift = 0;
    std::string_view text(std::string_view line, long column, long length) const {
        return columnText(line, column + shift, length);
    }
    bool at(std::string_view line, long column, std::string_view literal) const {
        return literalAt(line, column + shift, literal);
    }
    double number(std::string_view line, long column, long length) const;
};

// Where a key literal fixes the shift: 0 when it stands at `column`, else 1 when it stands at
// column + 1 of the same line, else no value.
std::optional<int> keyShift(std::string_view line, long column, std::string_view literal);

// The text with a to z turned to A to Z (system ids are compared in upper case).
std::string asciiUpper(std::string_view text);

// The line without its trailing blanks.
std::string_view trimTrailingBlanks(std::string_view line);

// The interval a KPX report is in: the values of the last header read.
struct KpxInterval {
    std::string sysid; // 4 characters at column 48, upper case
    std::string date;  // 10 characters as printed
    std::string time;  // 8 characters as printed: hours in 1-2, minutes in 4-5
};

enum class KpxHeaderForm { Start, Date };

// How a report's interval headers look: "START" or "DATE" at nominal column L.
struct KpxHeader {
    KpxHeaderForm form = KpxHeaderForm::Start;
    int column = 65;
    int shift = 0;
    bool setsSysid = true; // the goal-mode header yields only the date and the time
};

// The header form of a line whose shift is known: "START" at L, else "DATE" at L.
std::optional<KpxHeaderForm> kpxHeaderFormAt(std::string_view line, int column, int shift);
// The first header of a report whose header fixes the shift: "START" at L, then at L + 1, then
// "DATE" at L, then at L + 1.
std::optional<KpxHeader> findKpxHeader(std::string_view line, int column);

class KpxReader {
  public:
    KpxReader(ReportCursor& cursor, KpxHeader header) : cursor_(cursor), header_(header) {}
    void setHeader(KpxHeader header) { header_ = header; }
    const KpxHeader& header() const { return header_; }
    // A repair applied to every line read through read(), before its header test.
    void setLineRepair(std::function<void(std::string&)> repair) { repair_ = std::move(repair); }

    // ReadKpxReportLines: reads n lines, taking every header met into `interval`, and returns
    // the last; no value at the end of the report (the caller goes to its end-of-report step).
    std::optional<std::string> read(int n = 1);
    // Takes the values of a header line of the chosen form; the DATE form reads the next line
    // for the time, and that line becomes the current one. No value when the report ends there.
    std::optional<std::string> takeHeader(std::string line);
    // A line read without the header test (the layout scans).
    std::optional<std::string> readPlain() { return cursor_.next(); }

    KpxInterval interval;

  private:
    ReportCursor& cursor_;
    KpxHeader header_;
    std::function<void(std::string&)> repair_;
};

// The SYSID and time filters: false when the filter on the system id is on and `sysid` differs
// from the 4-character id, or when the time filter is on and the minute of the day of `time`
// (LeadingNumber of characters 1-2 × 60 + LeadingNumber of characters 4-5, stored in
// state.intervalMinute) lies outside [startMinute, stopMinute]. The window never wraps past
// midnight.
bool PassesIntervalFilters(const ExtractionOptions& options, std::string_view sysid, std::string_view time,
                           ExtractionState& state);
// The two tests apart, for the extractions that make them at different points.
bool PassesSysidFilter(const ExtractionOptions& options, std::string_view sysid);
bool PassesTimeFilter(const ExtractionOptions& options, std::string_view time, ExtractionState& state);

} // namespace quellsim
