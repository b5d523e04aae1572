// The CMF reports' banner search and interval headers.
#include <gtest/gtest.h>

#include "extract/readers/cmf_report_reader.h"
#include "extract/report_builder.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// A line with a carriage-control blank in front when `shift` is 1.
std::string shifted(int shift, std::string line) {
    return std::string(static_cast<std::size_t>(shift), ' ') + line;
}

std::string actl(const char* day, const char* month, const char* year, const char* time) {
    return at({{1, "ACTL"}, {6, day}, {9, month}, {13, year}, {16, time}});
}

} // namespace

TEST(CmfInterval, HeaderLinesSetTheirOwnFieldsAtEitherShift) {
    for (int s : {0, 1}) {
        CmfInterval iv;
        EXPECT_FALSE(takeCmfHeader(shifted(s, at({{105, "SYSTEM ID"}, {116, "sys1"}})), s, iv));
        EXPECT_EQ(iv.sysid, "SYS1") << s;
        EXPECT_EQ(iv.date, "");
        EXPECT_TRUE(takeCmfHeader(shifted(s, actl("15", "MAR", "04", "10.30.00")), s, iv));
        EXPECT_EQ(iv.sysid, "SYS1") << s;
        EXPECT_EQ(iv.date, "03/15/04") << s;
        EXPECT_EQ(iv.time, "10.30.00") << s;
        // The other shift's columns are not header lines.
        CmfInterval other;
        EXPECT_FALSE(takeCmfHeader(shifted(1 - s, actl("15", "MAR", "04", "10.30.00")), s, other));
        takeCmfHeader(shifted(1 - s, at({{105, "SYSTEM ID"}, {116, "SYS1"}})), s, other);
        EXPECT_EQ(other.sysid, "") << s;
    }
}

TEST(CmfInterval, DatesAndSystemIdsAsTheyArePrinted) {
    struct Case {
        std::string line;
        const char* sysid;
        const char* date;
        const char* time;
    } cases[] = {
        {actl("01", "DEC", "26", "23.45.00"), "", "12/01/26", "23.45.00"},
        {actl("15", "JAN", "04", "00.00.00"), "", "01/15/04", "00.00.00"},
        // Only the twelve upper-case names become numbers.
        {actl("15", "mar", "04", "10.30.00"), "", "mar/15/04", "10.30.00"},
        {actl("15", "M A", "04", "10.30.00"), "", "M A/15/04", "10.30.00"},
        // Blanks in the day and the year are kept; a line that ends early gives what it has.
        {actl(" 5", "MAR", " 4", "10.30.00"), "", "03/ 5/ 4", "10.30.00"},
        {at({{1, "ACTL"}, {6, "15"}, {9, "MAR"}, {13, "04"}, {16, "10.3"}}), "", "03/15/04", "10.3"},
        // A system id at the very end of a trimmed line is shorter than four characters.
        {at({{105, "SYSTEM ID"}, {116, "sy"}}), "SY", "", ""},
        {at({{105, "SYSTEM ID"}}), "", "", ""},
    };
    for (const Case& c : cases) {
        CmfInterval iv;
        takeCmfHeader(c.line, 0, iv);
        EXPECT_EQ(iv.sysid, c.sysid) << c.line;
        EXPECT_EQ(iv.date, c.date) << c.line;
        EXPECT_EQ(iv.time, c.time) << c.line;
    }
}

TEST(CmfInterval, FiltersSeeTheMinuteOfTheDayAndTheWholeSystemId) {
    ExtractionOptions o;
    ExtractionState state;
    o.timeFilterOn = 1;
    o.startMinute = 600;
    o.stopMinute = 660;
    CmfInterval iv;
    takeCmfHeader(actl("15", "MAR", "04", "10.30.00"), 0, iv);
    EXPECT_TRUE(PassesIntervalFilters(o, iv.sysid, iv.time, state));
    EXPECT_EQ(state.intervalMinute, 630);
    EXPECT_FALSE(PassesTimeFilter(o, "11.01.00", state));

    o.timeFilterOn = 0;
    o.sysidFilterOn = 1;
    o.sysid = "SY";
    takeCmfHeader(at({{105, "SYSTEM ID"}, {116, "SY"}}), 0, iv);
    // The filter value is padded to four characters; the short id never equals it.
    EXPECT_FALSE(PassesSysidFilter(o, iv.sysid));
    takeCmfHeader(at({{105, "SYSTEM ID"}, {116, "sy  "}}), 0, iv);
    EXPECT_TRUE(PassesSysidFilter(o, iv.sysid));
}

TEST(CmfReader, EveryLineReadIsCheckedAlsoTheOnesPassedOver) {
    const std::string text =
        crlf({"first", at({{105, "SYSTEM ID"}, {116, "SYSA"}}), actl("15", "MAR", "04", "10.30.00"), "data",
              actl("15", "MAR", "04", "10.45.00"), actl("15", "MAR", "04", "10.45.00"), "last"});
    ReportText report(text);
    ReportCursor cursor(report);
    CmfReader cmf(cursor, 0);
    std::vector<std::string> actlTimes;
    cmf.onActl([&](const CmfInterval& iv) { actlTimes.push_back(iv.time); });
    EXPECT_EQ(cmf.read(), "first");
    EXPECT_EQ(cmf.interval.sysid, "");
    // Reading two lines passes over the system line, yet takes it.
    EXPECT_EQ(cmf.read(2), actl("15", "MAR", "04", "10.30.00"));
    EXPECT_EQ(cmf.interval.sysid, "SYSA");
    EXPECT_EQ(cmf.interval.time, "10.30.00");
    // A group spanning a header line takes the interval of the header read last.
    EXPECT_EQ(cmf.read(3), actl("15", "MAR", "04", "10.45.00"));
    EXPECT_EQ(cmf.interval.time, "10.45.00");
    EXPECT_EQ(actlTimes, (std::vector<std::string>{"10.30.00", "10.45.00", "10.45.00"}));
    // The end of the report in the middle of a read is the end, whatever was read before.
    EXPECT_FALSE(cmf.read(2));
    EXPECT_FALSE(cmf.read());
}

TEST(CmfBanner, TheBannerWordsColumnFixesTheShift) {
    const std::string title60 = at({{60, "WORKLOAD ACTIVITY"}});
    const std::string title61 = at({{61, "WORKLOAD ACTIVITY"}});
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<int> shift;
        std::size_t linesRead; // where the cursor stands after the banner
    } cases[] = {
        {"title 60, BOOLE at 1", {"x", title60, "BOOLE"}, 0, 3},
        {"title 61, BMC at 1", {title61, "BMC"}, 0, 2},
        {"title 61, BOOLE at 2", {title61, " BOOLE"}, 1, 2},
        {"title 60, BMC at 2", {title60, " BMC SOFTWARE"}, 1, 2},
        {"title without banner goes on", {title60, "nothing", "x", title61, "BMC"}, 0, 5},
        // The line after a title at 60 that is no banner is itself tested for the title at 61.
        {"title under a title", {title60, title61, "BOOLE"}, 0, 3},
        {"lower case is no banner", {title60, "boole"}, std::nullopt, 2},
        {"report ends after the title", {"x", title61}, std::nullopt, 2},
        {"no title at all", {"BOOLE", "BMC"}, std::nullopt, 2},
        {"title at 59 is no title", {at({{59, "WORKLOAD ACTIVITY"}}), "BOOLE"}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& l : c.lines)
            text += l + "\r\n";
        ReportText report(text);
        ReportCursor cursor(report);
        EXPECT_EQ(findCmfBanner(cursor, kCmfWorkloadActivityBanner), c.shift) << c.name;
        EXPECT_EQ(cursor.lineNumber(), c.linesRead) << c.name;
    }
    // The workload manager's second word is "BMC S": a plain "BMC" is not its banner.
    ReportText manager(
        crlf({at({{48, "WORKLOAD MANAGER"}}), "BMC X", at({{47, "WORKLOAD MANAGER"}}), " BMC S"}));
    ReportCursor cursor(manager);
    EXPECT_EQ(findCmfBanner(cursor, kCmfWorkloadManagerBanner), 1);
    EXPECT_EQ(cursor.lineNumber(), 4u);
}

TEST(CmfBanner, TheFirstSystemLineFixesThePartitionReportsShift) {
    for (int s : {0, 1}) {
        ReportText report(crlf({"title", shifted(s, at({{105, "SYSTEM ID"}, {116, "prd1"}})), "next"}));
        ReportCursor cursor(report);
        CmfInterval iv;
        EXPECT_EQ(findCmfSystemLine(cursor, iv), s);
        EXPECT_EQ(iv.sysid, "PRD1");
        EXPECT_EQ(cursor.lineNumber(), 2u);
    }
    ReportText none(crlf({"title", at({{104, "SYSTEM ID"}})}));
    ReportCursor cursor(none);
    CmfInterval iv;
    EXPECT_FALSE(findCmfSystemLine(cursor, iv));
}
