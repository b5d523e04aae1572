#pragma once
// Reading the CMF monitor's printed reports: the banner that fixes the column shift, and the two
// interval header lines every line read is tested for.
//
//   findCmfBanner(cursor, form)     the workload reports: a title line, then the banner on the
//                                   line after it; the banner word's column fixes the shift
//   findCmfSystemLine(cursor, iv)   the partition report: the first "SYSTEM ID" line fixes it
//   CmfReader cmf(cursor, shift)    reads lines as ReadCmfReportLines does: every line read is
//                                   tested for the "SYSTEM ID" and the "ACTL" line, and
//                                   cmf.interval follows them
//
// The extracts carry the interval's system id, date (month number/day/year) and time unchanged.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "extract/readers/report_reader.h"

namespace quellsim {

// The interval a CMF report is in: the values of the last "SYSTEM ID" and "ACTL" lines read.
struct CmfInterval {
    std::string sysid; // at most 4 characters, upper case
    std::string date;  // month/day/year, the month as its number when it is one of the twelve names
    std::string time;  // 8 characters as printed: hours in 1-2, minutes in 4-5
};

// "JAN" .. "DEC" (upper case only) as "01" .. "12"; any other text as it stands.
std::string cmfMonthNumber(std::string_view month);

// How a workload report announces itself: `title` at one of two columns, then on the next line
// `firstWord` or `secondWord` at column 1 (shift 0) or 2 (shift 1).
struct CmfBannerForm {
    std::string_view title;
    int titleColumn; // the title may also stand one column further right
    std::string_view firstWord;
    std::string_view secondWord;
};

inline constexpr CmfBannerForm kCmfWorkloadActivityBanner{"WORKLOAD ACTIVITY", 60, "BOOLE", "BMC"};
inline constexpr CmfBannerForm kCmfWorkloadManagerBanner{"WORKLOAD MANAGER", 47, "BOOLE", "BMC S"};

// The shift the banner's word fixes, testing the first word at column 1, at 2, then the second
// word at 1, at 2. No value when the line holds no banner.
std::optional<int> cmfBannerShift(std::string_view line, const CmfBannerForm& form);

// Reads from the cursor's position, without the header check, until a title line followed by a
// banner line; the cursor then stands after the banner line. No value when the report ends first
// (also when it ends right after a title line).
std::optional<int> findCmfBanner(ReportCursor& cursor, const CmfBannerForm& form);

// Reads, without the header check, until a line with "SYSTEM ID" at column 105 (shift 0) or 106
// (shift 1) and takes its system id into `interval`. No value when the report ends first.
std::optional<int> findCmfSystemLine(ReportCursor& cursor, CmfInterval& interval);

// The header check of one line: a "SYSTEM ID" line sets the system id, an "ACTL" line the date and
// the time. True when the line was an "ACTL" line.
bool takeCmfHeader(std::string_view line, int shift, CmfInterval& interval);

class CmfReader {
  public:
    CmfReader(ReportCursor& cursor, int shift) : cursor_(cursor), shift_(shift) {}
    int shift() const { return shift_; }
    void setShift(int shift) { shift_ = shift; }
    // A step of the extraction's own, run after every "ACTL" line has been taken.
    void onActl(std::function<void(const CmfInterval&)> step) { actl_ = std::move(step); }

    // ReadCmfReportLines: reads n lines, each through the header check, and returns the last; no
    // value at the end of the report (the caller goes to its end-of-report step).
    std::optional<std::string> read(int n = 1);

    CmfInterval interval;

  private:
    ReportCursor& cursor_;
    int shift_;
    std::function<void(const CmfInterval&)> actl_;
};

} // namespace quellsim
