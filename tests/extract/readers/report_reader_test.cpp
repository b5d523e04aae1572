/*
 * Report bytes become lines in ReportText, and a ReportCursor walks them. Column helpers read
 * fixed 1-based positions, moved right by a shift that a key literal or a header found one column
 * late decides. KpxReader reads through a cursor and keeps the current interval's system id, date
 * and time from START or DATE headers as it passes them. PassesIntervalFilters then decides from
 * those values and the options whether an interval counts, writing its minute into the state.
 */
#include <gtest/gtest.h>

#include "extract/readers/report_reader.h"
#include "extract/report_builder.h"

using namespace quellsim;
using quellsim::test::at;

namespace {

// Gathers every line through line(i), so whole splits can be compared at once.
std::vector<std::string> allLines(const ReportText& r) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < r.lineCount(); ++i)
        out.push_back(r.line(i));
    return out;
}

} // namespace

// CR LF, a lone CR and a lone LF each end one line. A last line without an end is still a line, a
// blank line between two ends is kept, and no bytes give no lines.
TEST(ReportText, EveryKindOfLineEndEndsALine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "A\r\nB\r\n", {"A", "B"}},
        {"CR alone", "A\rB\r", {"A", "B"}},
        {"LF alone", "A\nB\n", {"A", "B"}},
        {"no end on the last line", "A\r\nB", {"A", "B"}},
        {"blank line kept", "A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"empty report", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allLines(ReportText(c.bytes)), c.lines) << c.name;
}

// next() yields nothing at the end. rewind() goes back to the first line, and lineNumber() then
// counts the line just read as 1.
TEST(ReportCursor, ReadsToTheEndAndRewinds) {
    ReportText report("one\r\ntwo\r\n");
    ReportCursor cur(report);
    EXPECT_EQ(cur.next(), "one");
    EXPECT_EQ(cur.next(), "two");
    EXPECT_FALSE(cur.next());
    EXPECT_TRUE(cur.atEnd());
    cur.rewind();
    EXPECT_EQ(cur.next(), "one");
    EXPECT_EQ(cur.lineNumber(), 1u);
}

// Columns are 1-based, so column 3 with width 2 is "CD". Text past the line end is dropped, and a
// start at or below 0 gives nothing. literalAt needs the whole literal inside the line, with the
// same case.
TEST(Columns, TextsAreCutAtTheLineEndAndLiteralsMatchExactly) {
    const std::string line = "ABCDEFGH";
    EXPECT_EQ(columnText(line, 3, 2), "CD");
    EXPECT_EQ(columnText(line, 7, 5), "GH"); // fewer when the line ends inside
    EXPECT_EQ(columnText(line, 9, 3), "");   // none when it ends before
    EXPECT_EQ(columnText(line, 0, 3), "");   // no column 0 or below
    EXPECT_EQ(columnText(line, -40, 3), "");
    EXPECT_TRUE(literalAt(line, 7, "GH"));
    EXPECT_FALSE(literalAt(line, 7, "GHI")); // too short to hold the literal
    EXPECT_FALSE(literalAt(line, 7, "gh"));  // case counts
    // A shift of 1 moves every column one to the right, so column 3 reads "DE" and column 1 reads
    // "BC".
    Columns shifted{1};
    EXPECT_EQ(shifted.text(line, 3, 2), "DE");
    EXPECT_TRUE(shifted.at(line, 1, "BC"));
    // number takes the number at the start of the field, 12.5 from " 12.5x", and gives 0 where no
    // number starts.
    EXPECT_DOUBLE_EQ(Columns{0}.number(at({{5, " 12.5x"}}), 5, 6), 12.5);
    EXPECT_DOUBLE_EQ(Columns{0}.number("abc", 1, 3), 0);
}

// The literal is accepted at its column or one column to the right, giving shift 0 or 1. Two
// columns to the right, or an empty line, gives no shift.
TEST(Columns, AKeyLiteralFixesTheShift) {
    EXPECT_EQ(keyShift(at({{47, "TITLE"}}), 47, "TITLE"), 0);
    EXPECT_EQ(keyShift(at({{48, "TITLE"}}), 47, "TITLE"), 1);
    EXPECT_FALSE(keyShift(at({{49, "TITLE"}}), 47, "TITLE"));
    EXPECT_FALSE(keyShift("", 47, "TITLE"));
}

// START and DATE are each sought at the column or one to the right. With DATE at 65 and START at
// 80, the DATE form wins. One column to the left, or a partial word, gives no header.
TEST(KpxHeader, StartThenDateEachAtItsColumnOrOneToTheRight) {
    struct Case {
        std::string line;
        std::optional<KpxHeaderForm> form;
        int shift;
    } cases[] = {
        {at({{65, "START"}}), KpxHeaderForm::Start, 0},
        {at({{66, "START"}}), KpxHeaderForm::Start, 1},
        {at({{65, "DATE"}}), KpxHeaderForm::Date, 0},
        {at({{66, "DATE"}}), KpxHeaderForm::Date, 1},
        {at({{65, "DATE"}, {80, "START"}}), KpxHeaderForm::Date, 0},
        {at({{64, "START"}}), std::nullopt, 0},
        {at({{65, "STAR"}}), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        auto h = findKpxHeader(c.line, 65);
        ASSERT_EQ(h.has_value(), c.form.has_value()) << c.line;
        if (h) {
            EXPECT_EQ(h->form, *c.form) << c.line;
            EXPECT_EQ(h->shift, c.shift) << c.line;
        }
    }
    // With the shift known, only the shifted column counts.
    EXPECT_EQ(kpxHeaderFormAt(at({{66, "START"}}), 65, 1), KpxHeaderForm::Start);
    EXPECT_FALSE(kpxHeaderFormAt(at({{65, "START"}}), 65, 1));
}

TEST(KpxReader, StartHeadersSetTheIntervalAsTheyAreRead) {
    // A shifted report: every column one to the right, the system id printed in lower case.
    const std::string report = test::crlf({
        "first",
        at({{49, "sys1"}, {66, "START 01/15/2026 08.15.00"}}),
        "data",
    });
    ReportText text(report);
    ReportCursor cur(text);
    // The header is read like any line: read(2) goes past it and returns the data line. By then
    // the system id has been taken in upper case, "sys1" becoming "SYS1".
    KpxReader kpx(cur, KpxHeader{KpxHeaderForm::Start, 65, 1});
    EXPECT_EQ(kpx.read(), "first");
    EXPECT_EQ(kpx.interval.sysid, "");
    EXPECT_EQ(kpx.read(2), "data");
    EXPECT_EQ(kpx.interval.sysid, "SYS1");
    EXPECT_EQ(kpx.interval.date, "01/15/2026");
    EXPECT_EQ(kpx.interval.time, "08.15.00");
    // After the last line, read() yields nothing.
    EXPECT_FALSE(kpx.read());
}

TEST(KpxReader, DateHeadersTakeTheTimeFromTheNextLine) {
    const std::string report = test::crlf({
        at({{48, "SYSB"}, {65, "DATE 02/01/2026"}}),
        at({{70, "09.30.00"}}),
        "after",
        at({{48, "SYSC"}, {65, "DATE 02/02/2026"}}),
    });
    ReportText text(report);
    ReportCursor cur(text);
    // In the DATE form, the time is read at column 70 of the following line, which becomes the
    // current line, so read() returns it.
    KpxReader kpx(cur, KpxHeader{KpxHeaderForm::Date, 65, 0});
    // The line after the DATE line is the current line.
    EXPECT_EQ(kpx.read(), at({{70, "09.30.00"}}));
    EXPECT_EQ(kpx.interval.sysid, "SYSB");
    EXPECT_EQ(kpx.interval.date, "02/01/2026");
    EXPECT_EQ(kpx.interval.time, "09.30.00");
    EXPECT_EQ(kpx.read(), "after");
    // A DATE line that is the last line ends the reading.
    EXPECT_FALSE(kpx.read());
}

TEST(KpxReader, GoalModeHeadersLeaveTheSystemIdAndRepairsComeFirst) {
    const std::string report = test::crlf({at({{48, "SYSD"}, {60, "START 03/03/2026 10.00.00"}})});
    ReportText text(report);
    ReportCursor cur(text);
    KpxHeader h{KpxHeaderForm::Start, 60, 0};
    // With setsSysid false, the header sets the date and time but keeps the system id the caller
    // put there.
    h.setsSysid = false;
    KpxReader kpx(cur, h);
    kpx.interval.sysid = "KEEP";
    ASSERT_TRUE(kpx.read());
    EXPECT_EQ(kpx.interval.sysid, "KEEP");
    EXPECT_EQ(kpx.interval.time, "10.00.00");

    // A repair that moves the header into place makes it a header.
    const std::string moved = test::crlf({at({{48, "SYSE"}, {62, "START 03/03/2026 11.00.00"}})});
    ReportText text2(moved);
    ReportCursor cur2(text2);
    KpxReader kpx2(cur2, KpxHeader{KpxHeaderForm::Start, 65, 0});
    // The repair runs before the header test. Inserting three characters at index 50 moves START
    // from column 62 to column 65, where it is expected.
    kpx2.setLineRepair([](std::string& line) { line.insert(50, "xxx"); });
    ASSERT_TRUE(kpx2.read());
    EXPECT_EQ(kpx2.interval.time, "11.00.00");
}

TEST(PassesIntervalFilters, SystemIdAndTimeWindow) {
    struct Case {
        const char* name;
        std::int16_t sysidOn;
        const char* sysid;
        std::int16_t timeOn;
        double start, stop;
        const char* intervalSysid;
        const char* time;
        bool passes;
    } cases[] = {
        {"no filters", 0, "", 0, 0, 0, "ANY ", "13.00.00", true},
        {"same id", 1, "SYS1", 0, 0, 0, "SYS1", "", true},
        {"other id", 1, "SYS1", 0, 0, 0, "SYS2", "", false},
        {"id shorter than four", 1, "AB", 0, 0, 0, "AB", "", false},
        {"padded id", 1, "AB", 0, 0, 0, "AB  ", "", true},
        {"window of one minute, at it", 0, "", 1, 480, 480, "", "08.00.00", true},
        {"window of one minute, after it", 0, "", 1, 480, 480, "", "08.15.00", false},
        {"no wrap past midnight, late", 0, "", 1, 1380, 30, "", "23.30.00", false},
        {"no wrap past midnight, early", 0, "", 1, 1380, 30, "", "00.15.00", false},
        {"upper bound inside", 0, "", 1, 450, 1020, "", "17.00.00", true},
        {"blanks and periods are minute 0", 0, "", 1, 0, 0, "", "  .  .  ", true},
        {"empty time is minute 0", 0, "", 1, 1, 10, "", "", false},
    };
    for (const Case& c : cases) {
        ExtractionOptions o;
        o.sysidFilterOn = c.sysidOn;
        o.sysid = c.sysid;
        o.timeFilterOn = c.timeOn;
        o.startMinute = c.start;
        o.stopMinute = c.stop;
        ExtractionState st;
        EXPECT_EQ(PassesIntervalFilters(o, c.intervalSysid, c.time, st), c.passes) << c.name;
    }
    // The minute goes into the state as hours * 60 + minutes: 08.15.00 gives 8 * 60 + 15 = 495.
    ExtractionOptions o;
    o.timeFilterOn = 1;
    o.stopMinute = 2000;
    ExtractionState st;
    PassesIntervalFilters(o, "", "08.15.00", st);
    EXPECT_DOUBLE_EQ(st.intervalMinute, 495);
}
