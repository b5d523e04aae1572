/*
 * Fixes the column shift of CMF monitor reports and keeps track of the interval (system id, date,
 * time) each line read belongs to. findCmfBanner and findCmfSystemLine read straight from the
 * cursor, with no header test, until the line that fixes the shift. After that, CmfReader::read
 * passes every line through takeCmfHeader, which updates the reader's interval. The onActl step
 * runs after each "ACTL" line, so an extraction sees each new interval as soon as it is read.
 */
#include "extract/readers/cmf_report_reader.h"

#include <array>

namespace quellsim {

std::string cmfMonthNumber(std::string_view month) {
    static constexpr std::array<std::string_view, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (month == kMonths[i])
            return (i < 9 ? "0" : "") + std::to_string(i + 1);
    // Lower-case or misspelt names are not matched and pass through unchanged into the date.
    return std::string(month);
}

std::optional<int> cmfBannerShift(std::string_view line, const CmfBannerForm& form) {
    // The first word is tried in full before the second, so the second word is only a fallback.
    // The first match ends the search.
    for (std::string_view word : {form.firstWord, form.secondWord})
        if (auto s = keyShift(line, 1, word))
            return s;
    return std::nullopt;
}

std::optional<int> findCmfBanner(ReportCursor& cursor, const CmfBannerForm& form) {
    for (;;) {
        auto line = cursor.next();
        if (!line)
            return std::nullopt;
        // A title whose next line holds no banner hands that line on to the second title test, so
        // a title standing right under a title is not missed.
        if (literalAt(*line, form.titleColumn, form.title)) {
            line = cursor.next();
            if (!line)
                return std::nullopt;
            if (auto s = cmfBannerShift(*line, form))
                return s;
        }
        // This test sees either the original line, when it was no title at titleColumn, or the
        // line read after a title whose banner test failed.
        if (literalAt(*line, form.titleColumn + 1, form.title)) {
            auto banner = cursor.next();
            if (!banner)
                return std::nullopt;
            if (auto s = cmfBannerShift(*banner, form))
                return s;
        }
    }
}

namespace {

constexpr std::string_view kSystemId = "SYSTEM ID";

void takeSysid(std::string_view line, int shift, CmfInterval& interval) {
    // The system id is the four characters at column 116 plus the shift, upper-cased, so with
    // shift 1 it is read from column 117.
    interval.sysid = asciiUpper(columnText(line, 116 + shift, 4));
}

} // namespace

std::optional<int> findCmfSystemLine(ReportCursor& cursor, CmfInterval& interval) {
    for (;;) {
        auto line = cursor.next();
        if (!line)
            return std::nullopt;
        // This search reads with no header test, so the interval gets only the system id here and
        // no date or time.
        if (auto s = keyShift(*line, 105, kSystemId)) {
            takeSysid(*line, *s, interval);
            return s;
        }
    }
}

bool takeCmfHeader(std::string_view line, int shift, CmfInterval& interval) {
    const Columns col{shift};
    // A "SYSTEM ID" line updates the system id even though it is not an "ACTL" line, and the
    // function still returns false for it.
    if (col.at(line, 105, kSystemId))
        takeSysid(line, shift, interval);
    if (!col.at(line, 1, "ACTL"))
        return false;
    const std::string month = cmfMonthNumber(col.text(line, 9, 3));
    // The date is built as month number, then the day from columns 6 and 7, then the year from
    // columns 13 and 14, each taken as printed after the shift.
    interval.date =
        month + "/" + std::string(col.text(line, 6, 2)) + "/" + std::string(col.text(line, 13, 2));
    interval.time = std::string(col.text(line, 16, 8));
    return true;
}

std::optional<std::string> CmfReader::read(int n) {
    std::optional<std::string> current;
    // Every one of the n lines goes through the header check, not only the returned one, so
    // skipped lines still move the interval and fire the ACTL step.
    for (int i = 0; i < n; ++i) {
        current = cursor_.next();
        // If the report ends partway through, nothing is returned, even though the lines already
        // read have updated the interval.
        if (!current)
            return std::nullopt;
        if (takeCmfHeader(*current, shift_, interval) && actl_)
            actl_(interval);
    }
    return current;
}

} // namespace quellsim
