/*
 * Tests gatherConfiguration, which checks the configuration screen's texts and stores them in a
 * Model's configuration. The checks run in a fixed order, and the first one that fails supplies
 * the result's failure message. Fields before that check are stored and later ones keep their old
 * values. Counts above their limits are clamped and flagged in the result, and a table that a
 * larger count grows gets copies of its last row.
 */
#include "model/gathering.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

// Texts that pass every check, so a failure can come only from the fields a test changes. With 10
// seconds per report and an interval of 0.0050, stepsPerReport comes to 2000.
ConfigurationTexts goodTexts() {
    ConfigurationTexts t;
    t.title = "Test run";
    t.totalRunTime = "600";
    t.timeInterval = "0.0050";
    t.secondsPerReport = "10";
    t.cpuDescription = "Q900-4";
    t.cpuSpeed = "63.00";
    t.cpuCount = "4";
    t.pagePackResponseTime = "0.020";
    t.eStorResponseTime = "0.000100";
    t.workloadCount = "5";
    t.lparCount = "3";
    return t;
}

TEST(Gathering, ChecksInOrderWithTheirMessages) {
    struct Case {
        const char* what;
        // A pointer to member, so one loop can set whichever text a case names through t.*c.field.
        std::string ConfigurationTexts::*field;
        const char* text;
        // Empty when the whole gathering must pass. The cases sit on edges: 0.01 passes and 0.0101
        // fails, 64 CPUs pass while 0 and 65 fail.
        const char* failure;
    } cases[] = {
        {"run time 0", &ConfigurationTexts::totalRunTime, "0", "Total Run Time must be a positive number"},
        {"run time text", &ConfigurationTexts::totalRunTime, "abc",
         "Total Run Time must be a positive number"},
        {"interval empty", &ConfigurationTexts::timeInterval, "",
         "Simulation Time Interval must be a positive number"},
        {"interval 0.01", &ConfigurationTexts::timeInterval, "0.01", ""},
        {"interval 0.0101", &ConfigurationTexts::timeInterval, "0.0101",
         "Simulation Time Interval Cannot Be Greater Than .01 Seconds"},
        {"report -1", &ConfigurationTexts::secondsPerReport, "-1",
         "Report Interval must be a positive number"},
        {"cpus 64", &ConfigurationTexts::cpuCount, "64", ""},
        {"cpus 65", &ConfigurationTexts::cpuCount, "65", "Number Of CPUs Must Be Between 1-64"},
        {"cpus 0", &ConfigurationTexts::cpuCount, "0", "Number Of CPUs Must Be Between 1-64"},
        {"cpus huge", &ConfigurationTexts::cpuCount, "99999999", "Number Of CPUs Must Be Between 1-64"},
        {"cpus 2.5", &ConfigurationTexts::cpuCount, "2.5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigurationTexts t = goodTexts();
        t.*c.field = c.text;
        // A fresh model for each case, so values stored by an earlier case cannot carry over.
        Model m;
        EXPECT_EQ(gatherConfiguration(m, t).failure, c.failure);
    }
}

TEST(Gathering, AFailureLeavesLaterFieldsUntouched) {
    ConfigurationTexts t = goodTexts();
    t.totalRunTime = "0";
    t.cpuCount = "99";
    Model m;
    // These values are not what the texts would give, so finding them afterwards proves nothing
    // after the failing run time was written.
    m.configuration.timeInterval = 0.125;
    m.configuration.cpuCount = 7;
    EXPECT_EQ(gatherConfiguration(m, t).failure, "Total Run Time must be a positive number");
    EXPECT_EQ(m.configuration.title.trimmed(), "Test run");
    EXPECT_EQ(m.configuration.timeInterval, 0.125);
    EXPECT_EQ(m.configuration.cpuCount, 7);
}

TEST(Gathering, StoresValuesAndClampsCounts) {
    ConfigurationTexts t = goodTexts();
    t.cpuDescription = "A description of more than eighteen";
    t.cpuCount = "2.5";
    t.workloadCount = "25";
    t.lparCount = "75";
    Model m;
    m.workloadLimit = 15;
    m.configuration.lparRows = 0;
    const GatherResult r = gatherConfiguration(m, t);
    ASSERT_TRUE(r.ok());
    const auto& c = m.configuration;
    // Only 18 characters of the description are kept, and the stored text is padded with blanks to
    // 20.
    EXPECT_EQ(c.cpuDescription.str(), "A description of m  ");
    // A count of 2.5 is taken as 2 rather than refused.
    EXPECT_EQ(c.cpuCount, 2);
    EXPECT_DOUBLE_EQ(c.stepsPerReport, 10 / 0.005);
    // 25 workloads are clamped to the model's workloadLimit of 15, and 75 LPARs to 60, with
    // lparRows following the count.
    EXPECT_EQ(c.workloadCount, 15);
    EXPECT_TRUE(r.workloadCountCapped);
    EXPECT_EQ(c.lparCount, 60);
    EXPECT_EQ(c.lparRows, 60);
    EXPECT_EQ(c.previousLparRows, 1);
    EXPECT_TRUE(r.lparCountCapped);
}

TEST(Gathering, LparCountZeroKeepsOneRow) {
    struct Case {
        const char* typed;
        int count, rows;
        // Whether the result flags the count as rewritten: -2 becomes 0 and is flagged, while "x"
        // also gives 0 but is not flagged.
        bool rewritten;
    } cases[] = {{"0", 0, 1, false},
                 {"3", 3, 3, false},
                 {"60", 60, 60, false},
                 {"-2", 0, 1, true},
                 {"x", 0, 1, false}};
    for (const auto& c : cases) {
        ConfigurationTexts t = goodTexts();
        t.lparCount = c.typed;
        Model m;
        const GatherResult r = gatherConfiguration(m, t);
        EXPECT_EQ(m.configuration.lparCount, c.count) << c.typed;
        EXPECT_EQ(m.configuration.lparRows, c.rows) << c.typed;
        EXPECT_EQ(r.lparCountCapped, c.rewritten) << c.typed;
    }
}

TEST(Gathering, ATableGrownHereGetsCopiesOfItsLastRow) {
    ConfigurationTexts t = goodTexts();
    // A number followed by other text counts by its leading digits, so both counts become 4, up
    // from the 2 rows the model held.
    t.workloadCount = "4x";
    t.lparCount = "4x";
    Model m;
    m.workloadLimit = 40;
    m.configuration.workloadCount = 2;
    m.configuration.lparRows = 2;
    for (int i = 1; i <= 4; ++i) {
        // Rows 3 and 4 start with names that must not survive the growth.
        m.workloads[i].name = i <= 2 ? "W" + std::to_string(i) : "STALE";
        m.lpars[i].name = i <= 2 ? "L" + std::to_string(i) : "STALE";
    }
    ASSERT_TRUE(gatherConfiguration(m, t).ok());
    EXPECT_EQ(m.configuration.workloadCount, 4);
    EXPECT_EQ(m.configuration.lparCount, 4);
    EXPECT_EQ(m.configuration.lparRows, 4);
    for (int i = 3; i <= 4; ++i) {
        EXPECT_EQ(m.workloads[i].name.trimmed(), "W2") << i;
        EXPECT_EQ(m.lpars[i].name, "L2") << i;
    }
}

} // namespace
} // namespace quellsim
