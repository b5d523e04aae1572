// The Build: the build workload list, the model's workloads with their rates, the LPAR tables
// and the calibration targets, and a whole build from extracts written by the extraction.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "build_fixtures.h"
#include "modelbuild/build_model.h"
#include "modelbuild/interval_pick.h"
#include "modelbuild/workload_selection.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

using test::ScriptedUserPort;
using test::TempFolder;

// A service-class load (priorities kept as they are) of rows given in key order.
struct Row {
    const char* name;
    int priority;
    float total;
    // A marked row becomes a build workload of its own, and an unmarked one is pooled into a Fill
    // workload.
    bool marked = false;
    // The transaction type defaults to "M". The cases set "B" or "S" only where the type matters.
    const char* type = "M";
    // Busy on YOTA processors, kept apart from the total; the last pooling case shows it alone is
    // never pooled into a Fill.
    float yota = 0;
};

// Fills a BuildState as the selection loading would leave it for one interval of PROD, with 90 %
// total busy and the given uncaptured percent. The uncaptured percent seeds the pool that unmarked
// rows add their busy to.
BuildState loaded(const std::vector<Row>& rows, double uncaptured = 0) {
    BuildState state;
    // The first three fields are speed, CP count and processor description. 4 CPs at 100 give the
    // 400 MIPS that the measured busy values in the BuildModel tests are percents of.
    state.fields = {"100", "4", "CPU", "", "", "", ""};
    state.interval.lparName = "PROD";
    state.interval.date = "12/01/2026";
    state.interval.time = "10.00.00";
    state.interval.totalBusyPercent = 90;
    state.interval.uncapturedPercent = uncaptured;
    WorkloadSelection& sel = state.selection;
    sel.classNameMode = 1;
    // Row 0 stays unused: rows go in from index 1 and the count is one above their number. Three
    // rows therefore give a rowCount of 4, as the loading gives in the whole build below.
    sel.rowCount = static_cast<std::int16_t>(rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        WorkloadSelectionRow& r = sel.rows[i + 1];
        r.serviceClass = rows[i].name;
        r.priority = static_cast<std::int16_t>(rows[i].priority);
        r.totalPercent = rows[i].total;
        r.marked = rows[i].marked;
        r.workloadType = rows[i].type;
        r.yotaPercent = rows[i].yota;
    }
    return state;
}

// One expected build workload: its name, priority and CP busy percent.
struct Expected {
    const char* name;
    int priority;
    float busy;
};

// Compares the build workload list with the expected entries in order; entries are 1-based.
// ASSERT_EQ on the count returns before any entry is read when the counts differ.
void expectList(const BuildState& state, const std::vector<Expected>& expected, const std::string& what) {
    ASSERT_EQ(state.buildWorkloads.count, static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const BuildWorkload& w = state.buildWorkloads.entries[i + 1];
        EXPECT_EQ(w.name.trimmed(), expected[i].name) << what << " #" << i + 1;
        EXPECT_EQ(w.priority, expected[i].priority) << what << " #" << i + 1;
        EXPECT_FLOAT_EQ(w.cpBusyPercent, expected[i].busy) << what << " #" << i + 1;
    }
}

TEST(BuildWorkloadList, UnmarkedRowsArePooledIntoFillWorkloadsByPriorityGroup) {
    // A and E are marked; B, C and D are unmarked between them, at rising priorities.
    const std::vector<Row> rows{
        {"A", 10, 1, true}, {"B", 10, 2}, {"C", 20, 3}, {"D", 30, 4}, {"E", 40, 6, true}};
    // With uncaptured 5, the pool's 5 comes out as a Fill at priority 0 before A, B's 2 as a Fill
    // at 10, and C's 3 with D's 4 as one Fill of 7 at 30. With uncaptured 0, B, C and D pool into
    // one Fill of 2 + 3 + 4 = 9 at 30.
    const struct {
        const char* what;
        std::vector<Row> rows;
        // Seeds the pool. In "nothing marked", 3 + 1 + 2 = 6 at B's priority 20. In "negative
        // uncaptured", -2 + 1 leaves -1 before B, so no Fill, and C's 2 then brings it to 1.
        double uncaptured;
        std::vector<Expected> list;
    } cases[] = {
        {"uncaptured 5",
         rows,
         5,
         {{"Fill", 0, 5}, {"A", 10, 1}, {"Fill", 10, 2}, {"Fill", 30, 7}, {"E", 40, 6}}},
        {"uncaptured 0", rows, 0, {{"A", 10, 1}, {"Fill", 30, 9}, {"E", 40, 6}}},
        {"nothing marked", {{"A", 10, 1}, {"B", 20, 2}}, 3, {{"Fill", 20, 6}}},
        {"nothing to pool", {{"A", 10, 1}}, -1, {}},
        // Priority 0 starts no group at the first row: the 5 waits in the pool for the next one.
        {"first row at priority 0",
         {{"A", 0, 1, true}, {"B", 5, 2}},
         5,
         {{"A", 0, 1}, {"Fill", 0, 5}, {"Fill", 5, 2}}},
        // The pool starts at -2: no Fill until it is above 0.
        {"negative uncaptured",
         {{"A", 10, 1}, {"B", 20, 4, true}, {"C", 30, 2}},
         -2,
         {{"B", 20, 4}, {"Fill", 30, 1}}},
        // YOTA busy alone never makes a Fill workload.
        {"only YOTA busy pooled", {{"A", 10, 1, false, "M", 3}, {"B", 20, 4, true}}, -1, {{"B", 20, 4}}},
    };
    // Each case builds from a fresh state and model. The list build succeeds in every case,
    // including one that yields no workload at all.
    for (const auto& c : cases) {
        BuildState state = loaded(c.rows, c.uncaptured);
        Model model;
        ScriptedUserPort port;
        const bool built = buildWorkloadList(state, model, port);
        EXPECT_TRUE(built) << c.what;
        expectList(state, c.list, c.what);
    }
}

TEST(BuildWorkloadList, DispatchingPrioritiesBecomeModelPriorities) {
    // Dispatching priorities of 255 and above become 0, and 0 becomes 800. The two in between fit
    // 400 minus the dispatching priority (400 - 254 = 146, 400 - 1 = 399), as do the 200 and 100
    // of the whole build below.
    const std::pair<int, int> table[] = {{255, 0}, {300, 0}, {254, 146}, {1, 399}, {0, 800}};
    for (const auto& [dispatching, model] : table)
        EXPECT_EQ(modelPriorityOfDispatching(dispatching), model);
}

TEST(BuildWorkloadList, MultiprocessorRatiosUseTheSinglePrecisionConstant) {
    // 4 CPs at 90 % give a ratio of exactly 1, so the loaded states of these tests carry a general
    // ratio of 1.
    EXPECT_DOUBLE_EQ(multiprocessorRatio(4, 90), 1.0);
    const double r = multiprocessorRatio(10, 45);
    EXPECT_NEAR(r, 1.07725, 0.000005);
    // The ratio must equal the quotient of the two literals rounded to float and widened to
    // double. The next check keeps it apart from the quotient of the same decimals in double.
    EXPECT_DOUBLE_EQ(r, 0.9447499809265137 / 0.8769999809265137);
    EXPECT_GT(std::fabs(r - 0.94475 / 0.877), 1e-9); // not the double 1.02
}

TEST(BuildWorkloadList, TheConfigurationRatiosTitleAndWarningsComeFromTheLoad) {
    // One marked row is enough for a list that the configuration, ratios and title can be read
    // from.
    BuildState state = loaded({{"ONLINE", 1, 10, true}});
    state.fields.cpuDescription = "Typed processor";
    // A response time above .10 sec is stored as .010 sec, with exactly one Warning that names the
    // workload.
    state.selection.rows[1].responseTime = 0.12;
    // Per the expectations below, this turns XETA on with crossover and 10 CPs. With 45 % XETA
    // busy that gives multiprocessorRatio(10, 45), the 1.07725 of the test above.
    state.xetaOptions = {1, 1, 0, 50, 10};
    state.interval.xetaTotalBusyPercent = 45;
    Model model;
    // A YOTA CP count on the model alone leaves the YOTA ratio at 0.
    model.yota.cpuCount = 7;
    ScriptedUserPort port;
    ASSERT_TRUE(buildWorkloadList(state, model, port));
    // The description is padded with blanks to 20 characters, and the title below to its own fixed
    // width.
    EXPECT_EQ(model.configuration.cpuDescription.str(), "Typed processor     ");
    EXPECT_DOUBLE_EQ(model.configuration.cpuSpeed, 100);
    EXPECT_EQ(model.configuration.cpuCount, 4);
    EXPECT_EQ(model.xeta.available, 1);
    EXPECT_EQ(model.xeta.crossover, 1);
    EXPECT_EQ(model.xeta.cpuCount, 10);
    EXPECT_NEAR(state.ratios.xeta, 1.07725, 0.000005);
    EXPECT_EQ(state.ratios.yota, 0); // the YOTA option is off, whatever its count
    EXPECT_DOUBLE_EQ(state.ratios.general, 1);
    // The built model is named "Build.Sim", whatever name the model had.
    EXPECT_EQ(model.fileName, "Build.Sim");
    EXPECT_EQ(model.configuration.title.str(),
              "Model Built for PROD on 12/01/2026 at 10.00.00              ");
    EXPECT_FLOAT_EQ(state.buildWorkloads.entries[1].diskResponseTime, 0.01f);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Warning");
    EXPECT_EQ(port.messages[0].text, "Disk Response Time for ONLINE   > .10 sec, replaced with .010 sec");
}

// The build screen opens on the model's processor in the configuration screen's forms; a speed
// those forms would round keeps its digits, so the Build gives the model back the speed it had.
TEST(BuildProcessorTexts, ShowTheModelsProcessorAndReadBackToItsValues) {
    const struct {
        double speed;
        const char* shown;
    } cases[] = {{150, "150.00"},
                 {1234.5, "1234.50"},
                 {150.125, "150.125"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {37.0 / 3, "12.333333333333334"}};
    // Each speed is shown and then read back through the build's own fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ModelConfiguration cfg;
        cfg.cpuDescription = "Q900-A4";
        cfg.cpuSpeed = c.speed;
        cfg.cpuCount = 12;
        // A speed that two decimals show exactly appears with two decimals. Any other speed is
        // shown with all the digits needed to read back the same double, so 0.1 + 0.2 shows as
        // 0.30000000000000004.
        const BuildProcessorTexts texts = buildProcessorTexts(cfg);
        EXPECT_EQ(texts.description, "Q900-A4");
        EXPECT_EQ(texts.speed, c.shown);
        EXPECT_EQ(texts.cpus, "12");

        // The shown texts go into the fields the build reads its processor from.
        BuildState state = loaded({{"ONLINE", 1, 10, true}});
        state.fields.cpuDescription = texts.description;
        state.fields.cpuSpeed = texts.speed;
        state.fields.cpuCount = texts.cpus;
        Model model;
        ScriptedUserPort port;
        ASSERT_TRUE(buildWorkloadList(state, model, port));
        // An exact comparison: the model's speed must come back to the same double it was shown
        // from.
        EXPECT_EQ(model.configuration.cpuSpeed, c.speed);
        EXPECT_EQ(model.configuration.cpuCount, 12);
        EXPECT_EQ(model.configuration.cpuDescription.trimmed(), "Q900-A4");
    }
}

TEST(BuildWorkloadList, TheLimitsStopTheBuild) {
    // sixteen is 16 marked rows at priorities 0 to 15, one above the limit of 15 set below.
    // separated has 15 marks within the limit, each followed by an unmarked row at its own
    // priority, and those rows raise the workload count past the limit.
    std::vector<Row> sixteen, separated;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back({"M", i, 1, true});
    for (int i = 0; i < 15; ++i) {
        separated.push_back({"M", 2 * i + 1, 1, true});
        separated.push_back({"U", 2 * i + 2, 1});
    }
    // The two overruns are caught by different checks and give different titles and texts.
    const struct {
        const char* what;
        std::vector<Row> rows;
        const char* title;
        const char* text;
    } cases[] = {
        {"16 marks", sixteen, "Model Build Error", "Error! # of Workloads Greater than Maximum Allowed"},
        {"15 groups", separated, "ERROR", "Too Many Workloads...Reduce # of Selected Workloads"},
    };
    for (const auto& c : cases) {
        BuildState state = loaded(c.rows);
        Model model;
        // The limit is set here, so neither case depends on the model's default limit.
        model.workloadLimit = 15;
        ScriptedUserPort port;
        // A stopped list build returns false and shows exactly one message.
        EXPECT_FALSE(buildWorkloadList(state, model, port)) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, c.title);
        EXPECT_EQ(port.messages[0].text, c.text);
    }
}

// One build workload on S = 100, N = 4 (or as given), R = 1, at the time interval 0.01.
struct RateCase {
    const char* what;
    float cp;
    // The transaction type: the cases use "M", "S" for a single task and "B" for batch.
    const char* type = "M";
    const char* name = "W";
    // SSCH rate of the workload, 0 when it has no I/O.
    float ssch = 0;
    // A disk response time of 0 comes back as 0.01 in every rate case.
    float disk = 0;
    int cpus = 4;
};

// Everything one build leaves behind, kept together so a test can read the model, the calibration
// targets and the port's messages after the call.
struct Built {
    bool ok;
    Model model;
    CalibrationSettings cal;
    ScriptedUserPort port;
};

// Builds one workload at a general ratio of 1. The speed defaults to 100 MIPS, and only the case
// that stops on the time-interval floor passes another.
Built buildOne(const RateCase& c, double speed = 100) {
    BuildState state;
    state.ratios.general = 1;
    BuildWorkload& w = state.buildWorkloads.entries[1];
    // Entries are 1-based, so the single workload sits at index 1 with a count of 1.
    state.buildWorkloads.count = 1;
    w.name = c.name;
    w.transactionType = c.type;
    w.cpBusyPercent = c.cp;
    w.sschRate = c.ssch;
    w.diskResponseTime = c.disk;
    Built b;
    b.model.configuration.cpuSpeed = speed;
    b.model.configuration.cpuCount = static_cast<std::int16_t>(c.cpus);
    // The interval starts at 0.01 because the build may shorten it, and the cases check what it
    // becomes.
    b.model.configuration.timeInterval = 0.01;
    b.ok = buildModelWorkloads(state, b.model, b.cal, b.port);
    return b;
}

TEST(BuildModelWorkloads, RatesStayWithinOneArrivalPerStepByLongerPathsSplitsOrAShorterInterval) {
    // For each case: the model workloads made, then each copy's path, rate, I/O rate and measured
    // MIPS, and the interval after the build.
    const struct {
        RateCase in;
        int count;
        double path, rate, io, measured, interval;
    } cases[] = {
        {{"cp 20", 20}, 1, 2, 40, 50, 80, 0.01},
        {{"cp 50 with I/O", 50, "M", "W", 10}, 1, 4, 50, 0.2, 200, 0.01},
        {{"cp 50 Fill", 50, "M", "Fill", 10}, 1, 4, 50, 50, 200, 0.01},
        {{"cp 90", 90}, 1, 8, 45, 200, 360, 0.01},
        {{"16 CPs, multitask", 100, "M", "W", 0, 0, 16}, 3, 8, 200.0 / 3, 200, 1600.0 / 3, 0.01},
        {{"16 CPs, single task", 100, "S", "W", 0, 0, 16}, 1, 8, 200, 200, 1600, 0.0025},
        {{"a marked row named Fill", 20, "S", "Fill"}, 1, 2, 40, 50, 80, 0.01},
    };
    // In every case path times rate is the measured MIPS: 20 % of 400 is 80 = 2 x 40, and 90 % is
    // 360 = 8 x 45. At 16 CPs, 100 % is 1600 MIPS: a multitask workload splits it into three
    // copies of 8 x 200/3, and a single task stays whole at 8 x 200 with the interval cut to
    // 0.0025. Rate times interval stays at most one: 200 x 0.0025 = 0.5.
    for (const auto& c : cases) {
        const Built b = buildOne(c.in);
        ASSERT_TRUE(b.ok) << c.in.what;
        EXPECT_EQ(b.model.configuration.workloadCount, c.count) << c.in.what;
        EXPECT_DOUBLE_EQ(b.model.configuration.timeInterval, c.interval) << c.in.what;
        for (int w = 1; w <= c.count; ++w) {
            const Workload& wl = b.model.workloads[w];
            EXPECT_EQ(wl.name.trimmed(), c.in.name) << c.in.what;
            EXPECT_DOUBLE_EQ(wl.pathLength, c.path) << c.in.what;
            EXPECT_DOUBLE_EQ(wl.arrivalRate, c.rate) << c.in.what;
            // With 10 SSCH the expected 0.2 is 10 over the 50 arrivals. A workload named Fill has
            // 50 even though it was given 10.
            EXPECT_DOUBLE_EQ(wl.ioRate, c.io) << c.in.what;
            EXPECT_DOUBLE_EQ(b.cal.measuredBusy[kGeneralType][w], c.measured) << c.in.what;
            EXPECT_DOUBLE_EQ(wl.diskResponseTime, 0.01) << c.in.what;
            // No workload in these cases gets users; only the batch case below does.
            EXPECT_EQ(wl.userCount, 0) << c.in.what;
        }
        // A workload named Fill is made type "M" whatever type it was given. Every other workload
        // keeps its own type.
        EXPECT_EQ(b.model.workloads[1].transactionType.str(),
                  std::string(c.in.name) == std::string("Fill") ? "M" : c.in.type);
    }
}

TEST(BuildModelWorkloads, BatchAndWorkloadsWithoutWorkGetFiniteValues) {
    // Batch at 20 % busy with 5 SSCH and its own disk response time of .02 sec.
    const Built batch = buildOne({"batch", 20, "B", "B", 5, 0.02f});
    ASSERT_TRUE(batch.ok);
    const Workload& b = batch.model.workloads[1];
    EXPECT_NEAR(b.pathLength, 0.2, 1e-8);
    // The batch workload gets no arrival rate and no I/O rate, but one user. Its path is 0.2, and
    // its own disk response is kept rather than replaced by .01.
    EXPECT_EQ(b.arrivalRate, 0);
    EXPECT_EQ(b.ioRate, 0);
    EXPECT_EQ(b.userCount, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(b.diskResponseTime), 0.02f);

    // With no busy, both a transaction and a batch workload get the floor path of 0.001, no XETA
    // path and no arrivals. Their I/O rate is a finite number, not infinity or NaN.
    for (const char* type : {"M", "B"}) {
        const Built idle = buildOne({"no busy", 0, type});
        ASSERT_TRUE(idle.ok) << type;
        const Workload& w = idle.model.workloads[1];
        EXPECT_EQ(w.pathLength, 0.001) << type;
        EXPECT_EQ(w.xetaPathLength, 0) << type;
        EXPECT_EQ(w.arrivalRate, 0) << type;
        EXPECT_TRUE(std::isfinite(w.ioRate)) << type;
    }
}

TEST(BuildModelWorkloads, TinyGeneralPathsAreRaisedAndSpecialtyPathsAreNot) {
    BuildState state;
    state.ratios.general = 1;
    state.buildWorkloads.count = 1;
    BuildWorkload& w = state.buildWorkloads.entries[1];
    w.name = "W";
    // Of the 10 % busy, 0.002 is XETA and 9.996 is YOTA, which leaves 0.002 % for the general
    // processors.
    w.cpBusyPercent = 10;
    w.xetaCpuPercent = 0.002f;
    w.yotaCpuPercent = 9.996f;
    Model model;
    model.configuration.cpuSpeed = 100;
    model.configuration.cpuCount = 4;
    model.configuration.timeInterval = 0.01;
    CalibrationSettings cal;
    ScriptedUserPort port;
    ASSERT_TRUE(buildModelWorkloads(state, model, cal, port));
    // The specialty paths are twice their fraction of the busy: 0.0002 gives 0.0004 and 0.9996
    // gives 1.9992. The XETA path is kept below 0.001, while the general share is raised to 0.001.
    EXPECT_EQ(model.workloads[1].pathLength, 0.001);
    EXPECT_NEAR(model.workloads[1].xetaPathLength, 0.0004, 1e-7);
    EXPECT_NEAR(model.workloads[1].yotaPathLength, 1.9992, 1e-6);
}

TEST(BuildModelWorkloads, SplitsBeyondTheLimitAndIntervalsBelowTheFloorStopTheBuild) {
    BuildState state;
    state.ratios.general = 1;
    state.buildWorkloads.count = 1;
    state.buildWorkloads.entries[1].name = "W";
    state.buildWorkloads.entries[1].cpBusyPercent = 100;
    Model model;
    // 100 % on 16 CPs needs three multitask copies, as in the rate test, so a limit of 2 stops the
    // build.
    model.workloadLimit = 2;
    model.configuration.cpuSpeed = 100;
    model.configuration.cpuCount = 16;
    model.configuration.timeInterval = 0.01;
    CalibrationSettings cal;
    ScriptedUserPort port;
    EXPECT_FALSE(buildModelWorkloads(state, model, cal, port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error! # of Workloads Greater than Maximum Allowed");

    // At a million MIPS, a single task would need the interval cut below kMinBuildTimeInterval.
    // The build stops with a message naming FAST, and the interval is not left below the floor.
    const Built fast = buildOne({"single task at a million MIPS", 100, "S", "FAST", 0, 0, 16}, 1e6);
    EXPECT_FALSE(fast.ok);
    ASSERT_EQ(fast.port.messages.size(), 1u);
    EXPECT_EQ(fast.port.messages[0].title, "Model Build Error");
    EXPECT_NE(fast.port.messages[0].text.find("FAST"), std::string::npos);
    EXPECT_GE(fast.model.configuration.timeInterval, kMinBuildTimeInterval);
}

// Two rows: the first in a group of its own; uncaptured time -2.
BuildState negativeUncaptured(bool firstMarked) {
    return loaded({{"A", 10, 5, firstMarked}, {"B", 20, 4, !firstMarked}}, -2);
}

TEST(BuildModel, ANegativeUncapturedTimeDropsItsFillButNeverAMarkedWorkload) {
    // Each order is run: the first row marked with B unmarked, then the reverse.
    for (const bool firstMarked : {false, true}) {
        BuildState state = negativeUncaptured(firstMarked);
        Model model;
        CalibrationSettings cal;
        ScriptedUserPort port;
        // The port is given no answer here, and the build still succeeds after its Warning.
        ASSERT_TRUE(BuildModel(state, model, cal, port));
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].text, "Uncaptured time is a negative value, Continue or Cancel Build?");
        if (firstMarked) {
            // A marked first, then the Fill of B less the 2.
            EXPECT_EQ(model.configuration.workloadCount, 2);
            EXPECT_EQ(model.workloads[1].name.trimmed(), "A");
            // B's 4 % less the 2 leaves 2 %, which is 8 of the 400 MIPS.
            EXPECT_DOUBLE_EQ(cal.measuredBusy[kGeneralType][2], 4 * 2.0);
        } else {
            // The Fill of A less the 2 comes first and is left out.
            EXPECT_EQ(model.configuration.workloadCount, 1);
            EXPECT_EQ(model.workloads[1].name.trimmed(), "B");
        }
    }
}

TEST(BuildModel, AStoppedBuildLeavesTheModelAsItWas) {
    // An existing model with values the build would overwrite, so any write during a stopped build
    // shows up.
    Model original;
    original.configuration.title = "Mine";
    original.configuration.cpuSpeed = 33;
    original.configuration.timeInterval = 0.005;
    original.configuration.workloadCount = 1;
    original.workloads[1].name = "KEEP";
    original.fileName = "mine.sim";
    CalibrationSettings originalCal;
    // A calibration target the build would otherwise rewrite.
    originalCal.target[0][1] = 12;

    std::vector<Row> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back({"M", i, 1, true});
    const std::string noWorkload =
        "No Workload to Build..Mark a Workload or Choose an Interval in which the LPAR was Busy";
    // For the idle LPAR, 5 + 3 less 8 leaves nothing in the pool and nothing is marked, so there
    // is no workload. A selection with no rows gives the same message.
    const struct {
        const char* what;
        BuildState state;
        Answer answer; // to the question about a negative uncaptured time
        const char* title;
        std::string text;
    } cases[] = {
        {"Cancel", negativeUncaptured(true), Answer::Cancel, "Warning",
         "Uncaptured time is a negative value, Continue or Cancel Build?"},
        {"too many marks", loaded(sixteen), Answer::Cancel, "Model Build Error",
         "Error! # of Workloads Greater than Maximum Allowed"},
        // An LPAR without busy in the interval: the rows' busy is its negative uncaptured time.
        {"an idle LPAR, nothing marked", loaded({{"A", 10, 5}, {"B", 20, 3}}, -8), Answer::Ok,
         "Model Build Error", noWorkload},
        {"no rows, no uncaptured time", loaded({}), Answer::Ok, "Model Build Error", noWorkload},
    };
    // Each case starts from copies of the original model and targets, so cases cannot affect each
    // other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildState state = c.state;
        Model model = original;
        model.workloadLimit = 15;
        CalibrationSettings cal = originalCal;
        ScriptedUserPort port;
        // Only the Cancel case answers the question about a negative uncaptured time. The others
        // stop before it matters.
        port.answers = {c.answer};
        // Every case must stop the build. The checks after this one show it leaves the model and
        // the targets untouched.
        EXPECT_FALSE(BuildModel(state, model, cal, port));
        ASSERT_FALSE(port.messages.empty());
        EXPECT_EQ(port.messages.back().title, c.title);
        EXPECT_EQ(port.messages.back().text, c.text);
        EXPECT_EQ(model.configuration.title, original.configuration.title);
        EXPECT_EQ(model.configuration.cpuSpeed, 33);
        EXPECT_EQ(model.configuration.timeInterval, 0.005);
        EXPECT_EQ(model.workloads[1].name.trimmed(), "KEEP");
        EXPECT_EQ(model.fileName, "mine.sim");
        // A finished build sets changed to 1, as the whole build checks; a stopped one leaves it
        // at 0.
        EXPECT_EQ(model.changed, 0);
        EXPECT_EQ(cal.target[0][1], 12);
    }
}

// General LPARs PROD, TEST, DEV at 40, 20 and 10 % of a processor of 4 CPs at 100 MIPS (R = 1),
// total 75 %; data row 2 is the chosen interval.
struct LparFixture {
    // Owns the temporary extract and companion files for one case.
    TempFolder folder;
    BuildState state;
    Model model;
    ScriptedUserPort port;
    LparFixture(const std::vector<std::string>& names = {"PROD", "TEST", "DEV"},
                const std::vector<float>& busy = {40, 20, 10}, double total = 75) {
        // The extract path is set first; companion() writes the extract itself at this path.
        state.fields.cpuReportFile = folder.file("CPU.RPT");
        state.ratios.general = 1;
        IntervalSelection& s = state.interval;
        s.lparName = "PROD";
        s.date = "12/01/2026";
        s.time = "10.15.00";
        // Data row 2 is 10.15.00, where PROD is at 40 % of a 75 % total.
        s.gridRow = 2;
        s.lparCount = static_cast<std::int16_t>(names.size());
        s.lparBusyPercent = 40;
        s.totalBusyPercent = total;
        for (std::size_t i = 0; i < names.size(); ++i)
            state.intervalLpars[kGeneralType][i + 1] = {names[i], busy[i]};
        model.configuration.cpuSpeed = 100;
        // 4 CPs at 100 MIPS give 400 MIPS, so a 75 % total is 300 MIPS.
        model.configuration.cpuCount = 4;
    }
    // The busy extract the interval was picked from, and a companion whose picked interval's line
    // is dated `date` with the definitions `lpars`.
    void companion(const std::vector<test::LparDefinition>& lpars, const std::string& date = "12/01/2026",
                   const std::string& name = "CPU.LPR") {
        // The busy extract with two intervals, whose second row is the picked one.
        folder.write("CPU.RPT", test::lparExtract({"PROD", "TEST", "DEV"},
                                                  {{"12/01/2026", "10.00.00", {30, 20, 10, 60}},
                                                   {"12/01/2026", "10.15.00", {40, 20, 10, 75}}}));
        // The companion's first line is for the unpicked interval and holds only 9s. Any 9 in a
        // result shows that the wrong line was taken.
        folder.write(name, lparCompanionHeader(LparHeaderVariant::AllShared, {"PROD", "TEST", "DEV"}, false) +
                               test::companionLine("12/01/2026", "10.00.00",
                                                   {{9, "9", "YES"}, {9, "9", "YES"}, {9, "9", "YES"}}) +
                               test::companionLine(date, "10.15.00", lpars));
    }
};

// One expected LPAR row: name, logical CPs, weight, MIPS and the capped flag "Y" or "N".
struct LparExpect {
    const char* name;
    float cpus, weight;
    double mips;
    const char* capped;
};

// Reads the type's table through lparTable and compares rows 1 upward; rows past the expected ones
// are not checked.
void expectLpars(const Model& model, int type, const std::vector<LparExpect>& rows, const std::string& what) {
    const LparTable& t = lparTable(model, type);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Lpar& l = t[i + 1];
        EXPECT_EQ(l.name, rows[i].name) << what << " row " << i + 1;
        EXPECT_EQ(l.logicalCpus, rows[i].cpus) << what << " row " << i + 1;
        EXPECT_EQ(l.weight, rows[i].weight) << what << " row " << i + 1;
        // Row 1 of the general table is the chosen LPAR, whose MIPS are not compared. Every row of
        // a specialty table is compared.
        if (i > 0 || type != kGeneralType) {
            EXPECT_DOUBLE_EQ(l.mips, rows[i].mips) << what << " row " << i + 1;
        }
        EXPECT_EQ(l.capped.str(), rows[i].capped) << what << " row " << i + 1;
    }
}

TEST(BuildLparTable, DefinitionsComeFromTheCompanionLineOfTheInterval) {
    // In the expectations, " YES " counts as capped and "yes" does not. DED gives weight 50 on the
    // chosen row and 0 on DEV.
    const std::vector<test::LparDefinition> good{{3, "DED", "NO"}, {2, "30", " YES "}, {1, "DED", "yes"}};
    {
        LparFixture f;
        f.companion(good);
        // TEST's 20 % of 400 is 80. DEV takes 300 - 160 - 80 = 60 rather than its own 10 %, which
        // would be 40.
        buildLparTable(f.state, f.model, kGeneralType, f.port);
        EXPECT_TRUE(f.port.messages.empty());
        EXPECT_EQ(f.model.configuration.lparRows, 3);
        EXPECT_EQ(f.model.configuration.lparCount, 3);
        // The rest of the total (300 - 160 - 80 - 40) goes to the last other LPAR.
        expectLpars(f.model, kGeneralType,
                    {{"PROD", 3, 50, 0, "N"}, {"TEST", 2, 30, 80, "Y"}, {"DEV", 1, 0, 60, "N"}}, "companion");
    }
    // An LPAR given no logical CPs, first, in the middle or last: every LPAR takes the default row,
    // the chosen one included, and the MIPS still come from the busy.
    for (const auto& [what, lpars] : std::vector<std::pair<const char*, std::vector<test::LparDefinition>>>{
             {"the chosen LPAR without logical CPs", {{0, "DED", "NO"}, {2, "30", "YES"}, {1, "20", "YES"}}},
             {"a middle LPAR without logical CPs", {{3, "DED", "NO"}, {0, "30", "YES"}, {1, "20", "YES"}}},
             {"the last LPAR without logical CPs", {{3, "DED", "NO"}, {2, "30", "YES"}, {0, "10", "NO"}}}}) {
        // A zero CP count anywhere sends every row to the defaults: the 4 CPs of the processor,
        // weight 50 and not capped.
        LparFixture f;
        f.companion(lpars);
        buildLparTable(f.state, f.model, kGeneralType, f.port);
        EXPECT_TRUE(f.port.messages.empty()) << what;
        expectLpars(f.model, kGeneralType,
                    {{"PROD", 4, 50, 0, "N"}, {"TEST", 4, 50, 80, "N"}, {"DEV", 4, 50, 60, "N"}}, what);
    }
    for (const auto& [what, date, name] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"date of another form", "12/1/2026", "CPU.LPR"}, {"no companion", "12/01/2026", "OTHER.LPR"}}) {
        // A date written in another form is not matched, and a companion under another file name
        // is not found. Both give the default rows; the messages are not checked.
        LparFixture f;
        f.companion(good, date, name);
        buildLparTable(f.state, f.model, kGeneralType, f.port);
        expectLpars(f.model, kGeneralType,
                    {{"PROD", 4, 50, 0, "N"}, {"TEST", 4, 50, 80, "N"}, {"DEV", 4, 50, 60, "N"}}, what);
    }
    {
        // Lower-case file names are written and looked up here; the build takes no definitions
        // from the lower-case companion.
        LparFixture f;
        f.state.fields.cpuReportFile = f.folder.file("cpu.rpt");
        f.companion(good, "12/01/2026", "cpu.lpr");
        buildLparTable(f.state, f.model, kGeneralType, f.port);
        EXPECT_EQ(f.model.lpars[2].logicalCpus, 4) << "a lower-case extension has no companion";
    }
}

// Extract pairs as the extraction writes them, each with the cell the analyst picks: the
// definitions must be those of the picked row's own interval and system, whichever lines the
// companion holds.
TEST(BuildLparTable, TheCompanionLineIsThatOfThePickedRowsInterval) {
    // A busy line: the row start, then the figures separated by commas, then CRLF.
    const auto row = [](const char* sysid, const char* time, const std::vector<double>& figures) {
        std::string line = lparRowStart(sysid, "03/02/2026", time);
        for (std::size_t i = 0; i < figures.size(); ++i)
            line += (i ? "," : "") + printItem(figures[i]);
        return line + "\r\n";
    };
    struct Definition {
        float cpus, weight;
        const char* capping;
    };
    // A companion line for shared LPARs: CPs, weight and capping for each, then a closing quoted
    // "X".
    const auto shared = [](const char* sysid, const char* time, const std::vector<Definition>& lpars) {
        std::string line = lparRowStart(sysid, "03/02/2026", time);
        for (const Definition& d : lpars)
            line += printItem(d.cpus) + "," + printItem(d.weight) + "," + d.capping + ",";
        return line + quotedItem("X") + "\r\n";
    };
    // A companion line for one dedicated LPAR: its CPs, "DED" and "NO".
    const auto dedicated = [](const char* sysid, const char* time, float cpus) {
        return lparRowStart(sysid, "03/02/2026", time) + printItem(cpus) + "," + quotedItem("DED") + "," +
               quotedItem("NO") + "\r\n";
    };
    const std::vector<std::string> sharedNames{"PROD    ", "TEST    "};
    // Two SYS1 intervals. Picking row 2 at 10.00.00 gives a 70 % total of 1000 MIPS: PROD 400, and
    // TEST takes the rest, 700 - 400 = 300.
    const std::string sharedBusy = lparBusyHeader(LparHeaderVariant::AllShared, sharedNames, true) +
                                   row("SYS1", "09.45.00", {30, 10, 45}) +
                                   row("SYS1", "10.00.00", {40, 20, 70});
    // The 09.45.00 line holds only 1s, so taking it by mistake shows in the results.
    const std::string sharedRows = shared("SYS1", "09.45.00", {{1, 1, "NO "}, {1, 1, "NO "}}) +
                                   shared("SYS1", "10.00.00", {{4, 60, "NO "}, {2, 40, "YES"}});
    // The same interval in two rows with different busy figures. The companion below gives each
    // row its own definitions.
    const std::string sameIntervalTwiceBusy =
        lparBusyHeader(LparHeaderVariant::AllShared, sharedNames, true) +
        row("SYS1", "10.00.00", {40, 20, 70}) + row("SYS1", "10.00.00", {30, 10, 50});
    const std::string sameIntervalTwiceCompanion =
        lparCompanionHeader(LparHeaderVariant::AllShared, sharedNames, true) +
        shared("SYS1", "10.00.00", {{4, 60, "NO "}, {2, 40, "YES"}}) +
        shared("SYS1", "10.00.00", {{3, 70, "YES"}, {1, 30, "NO "}});
    const std::string dedicatedBusy = lparBusyHeader(LparHeaderVariant::OneDedicated, {"SYSA    "}, true);
    const std::string dedicatedHeader =
        lparCompanionHeader(LparHeaderVariant::OneDedicated, {"SYSA    "}, true);

    // pickRow is a 1-based data row, and rows is the expected lparRows. In the last case, picked
    // row 2 (10.00.00 at 30, 10, 50) has no line of its own, and its interval's lines are the
    // first and the third. The first gives PROD 4 at 60, and TEST takes 500 - 300 = 200.
    const struct {
        const char* what;
        std::string busy, companion;
        int pickRow;
        int rows;
        std::vector<LparExpect> lpars;
    } cases[] = {
        {"all shared LPARs, one companion row per interval",
         sharedBusy,
         lparCompanionHeader(LparHeaderVariant::AllShared, sharedNames, true) + sharedRows,
         2,
         2,
         {{"PROD", 4, 60, 0, "N"}, {"TEST", 2, 40, 300, "Y"}}},
        // Only "CP   TOTAL/" figure lines give a dedicated LPAR's companion row, so the companion
        // can hold fewer rows than the busy extract.
        {"one dedicated LPAR whose first interval has no companion row",
         dedicatedBusy + row("SYS1", "10.00.00", {40, 40}) + row("SYS1", "10.15.00", {42.5, 42.5}),
         dedicatedHeader + dedicated("SYS1", "10.15.00", 4),
         2,
         2,
         {{"SYSA", 4, 50, 0, "N"}, {"Other", 10, 50, 0, "N"}}},
        {"one dedicated LPAR, the picked interval without a companion row",
         dedicatedBusy + row("SYS1", "10.00.00", {40, 40}) + row("SYS1", "10.15.00", {42.5, 42.5}),
         dedicatedHeader + dedicated("SYS1", "10.15.00", 4),
         1,
         2,
         {{"SYSA", 10, 50, 0, "N"}, {"Other", 10, 50, 0, "N"}}},
        {"two systems at one time, only the other one with a companion row",
         dedicatedBusy + row("SYS1", "10.00.00", {40, 40}) + row("SYS2", "10.00.00", {30, 30}),
         dedicatedHeader + dedicated("SYS2", "10.00.00", 2),
         1,
         2,
         {{"SYSA", 10, 50, 0, "N"}, {"Other", 10, 50, 0, "N"}}},
        // CPU activity figures only: no LPAR columns and a companion of line 2 alone.
        {"CPU activity figures only",
         lparBusyHeader(LparHeaderVariant::CpuActivityOnly, {}, true) + row("SYS1", "09.00.00", {41.5}) +
             row("SYS1", "09.15.00", {7.25}),
         lparCompanionHeader(LparHeaderVariant::CpuActivityOnly, {}, true),
         2,
         2,
         {{"Total", 10, 50, 0, "N"}, {"Other", 10, 50, 0, "N"}}},
        {"a companion whose header line is missing",
         sharedBusy,
         std::string(kQuotedBlankLine) + sharedRows,
         2,
         2,
         {{"PROD", 4, 60, 0, "N"}, {"TEST", 2, 40, 300, "Y"}}},
        // One interval in two rows (two reports of the same interval extracted together): each
        // row's own definitions, not those of the other row of its interval.
        {"the interval in two rows, the first picked",
         sameIntervalTwiceBusy,
         sameIntervalTwiceCompanion,
         1,
         2,
         {{"PROD", 4, 60, 0, "N"}, {"TEST", 2, 40, 300, "Y"}}},
        {"the interval in two rows, the second picked",
         sameIntervalTwiceBusy,
         sameIntervalTwiceCompanion,
         2,
         2,
         {{"PROD", 3, 70, 0, "Y"}, {"TEST", 1, 30, 200, "N"}}},
        // The picked row has no companion line; its interval's lines before and after it are as
        // near: the earlier one's definitions.
        {"the picked row without a line, its interval's lines as near before and after",
         sameIntervalTwiceBusy + row("SYS1", "10.15.00", {35, 15, 60}) +
             row("SYS1", "10.00.00", {20, 20, 45}),
         lparCompanionHeader(LparHeaderVariant::AllShared, sharedNames, true) +
             shared("SYS1", "10.00.00", {{4, 60, "NO "}, {2, 40, "YES"}}) +
             shared("SYS1", "10.15.00", {{9, 90, "NO "}, {9, 90, "NO "}}) +
             shared("SYS1", "10.00.00", {{3, 70, "YES"}, {1, 30, "NO "}}),
         2,
         2,
         {{"PROD", 4, 60, 0, "N"}, {"TEST", 2, 40, 200, "Y"}}},
    };
    // Each case gets its own folder and reads the grid from the busy text. It picks column 3, the
    // first LPAR column after sysid, date and time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string busy = folder.write("LPAR.RPT", c.busy);
        folder.write("LPAR.LPR", c.companion);
        BuildState state;
        state.fields.cpuReportFile = busy;
        state.ratios.general = 1;
        ScriptedUserPort port;
        const auto grid = readLparExtractGrid(c.busy, port);
        ASSERT_TRUE(grid);
        ASSERT_TRUE(pickInterval(*grid, c.pickRow, 3, state));
        Model model;
        model.configuration.cpuSpeed = 100;
        // 10 CPs at 100 MIPS give 1000 MIPS, and the defaults show 10 CPs.
        model.configuration.cpuCount = 10;
        buildLparTable(state, model, kGeneralType, port);
        // Every companion here belongs to its extract, so none gives a message.
        EXPECT_TRUE(port.messages.empty());
        EXPECT_EQ(model.configuration.lparRows, c.rows);
        expectLpars(model, kGeneralType, c.lpars, c.what);
    }
}

// A companion that another extraction left beside the busy extract (an extraction that failed
// half-way, a CMF extraction that writes no companion, a file copied in) must not give the Build
// another report's definitions: the Build says so and builds as without a companion.
TEST(BuildLparTable, ACompanionOfAnotherExtractIsRefused) {
    struct Interval {
        const char* sysid;
        const char* date;
        const char* time;
    };
    // Three SYS1 intervals, each with PRODA at 30, PRODB at 20 and a 60 % total.
    const std::vector<Interval> measured{{"SYS1", "12/01/2026", "09.45.00"},
                                         {"SYS1", "12/01/2026", "10.00.00"},
                                         {"SYS1", "12/01/2026", "10.15.00"}};
    const std::vector<std::string> names{"PRODA   ", "PRODB   "};
    std::string busy = lparBusyHeader(LparHeaderVariant::AllShared, names, true);
    for (const Interval& i : measured)
        busy += lparRowStart(i.sysid, i.date, i.time) + printItem(30.0) + "," + printItem(20.0) + "," +
                printItem(60.0) + "\r\n";
    // This report's definitions: PRODA 4 logical CPs at weight 30, PRODB capped. Another report's:
    // PRODA 8 at weight 70, PRODB not capped.
    const std::vector<test::LparDefinition> own{{4, "30", "NO "}, {2, "20", "YES"}};
    const std::vector<test::LparDefinition> other{{8, "70", "NO "}, {2, "20", "NO "}};
    // Writes a companion line for each given interval. The definitions are padded with a filler
    // for each LPAR beyond them, so the lines keep the width of the header.
    const auto companion = [&](const std::vector<std::string>& lpars, const std::vector<Interval>& rows,
                               const std::vector<test::LparDefinition>& definitions) {
        std::string text = lparCompanionHeader(LparHeaderVariant::AllShared, lpars, true);
        for (const Interval& i : rows) {
            std::vector<test::LparDefinition> row = definitions;
            row.resize(lpars.size(), {1, "10", "NO "});
            text += test::companionLine(i.date, i.time, row, i.sysid);
        }
        return text;
    };
    // The measured intervals with the one at index row replaced.
    const auto with = [&](std::size_t row, Interval changed) {
        std::vector<Interval> rows = measured;
        rows[row] = changed;
        return rows;
    };

    // Only the first case is the extract's own. Each other differs in sysid, date, time window,
    // order, interval count, LPAR names, LPAR order or LPAR count.
    const struct {
        const char* what;
        std::string companion;
        bool taken;
    } cases[] = {
        {"the extract's own companion", companion(names, measured, own), true},
        {"another system",
         companion(names,
                   {{"SYS2", "12/01/2026", "09.45.00"},
                    {"SYS2", "12/01/2026", "10.00.00"},
                    {"SYS2", "12/01/2026", "10.15.00"}},
                   other),
         false},
        {"another system in one interval",
         companion(names, with(0, {"SYS2", "12/01/2026", "09.45.00"}), other), false},
        {"another date in one interval", companion(names, with(2, {"SYS1", "12/02/2026", "10.15.00"}), other),
         false},
        {"the intervals of another time window",
         companion(names,
                   {{"SYS1", "12/01/2026", "09.30.00"},
                    {"SYS1", "12/01/2026", "09.45.00"},
                    {"SYS1", "12/01/2026", "10.00.00"}},
                   other),
         false},
        {"the same intervals in another order",
         companion(names, {measured[1], measured[0], measured[2]}, other), false},
        {"one interval more",
         companion(names, {measured[0], measured[1], measured[2], {"SYS1", "12/01/2026", "10.30.00"}}, other),
         false},
        {"another LPAR", companion({"PRODA   ", "PRODC   "}, measured, other), false},
        {"the LPARs in another order", companion({"PRODB   ", "PRODA   "}, measured, other), false},
        {"one LPAR more", companion({"PRODA   ", "PRODB   ", "PRODC   "}, measured, other), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string extract = folder.write("LPAR.RPT", busy);
        const std::string definitions = folder.write("LPAR.LPR", c.companion);
        BuildState state;
        state.fields.cpuReportFile = extract;
        state.ratios.general = 1;
        ScriptedUserPort port;
        const auto grid = readLparExtractGrid(busy, port);
        ASSERT_TRUE(grid);
        // Column 3 of row 2 is PRODA at 10.00.00, with 30 % of a 60 % total.
        ASSERT_TRUE(pickInterval(*grid, 2, 3, state)); // PRODA at 10.00.00
        Model model;
        model.configuration.cpuSpeed = 100;
        // 1000 MIPS: PRODA is at 300, and PRODB takes the rest, 600 - 300 = 300.
        model.configuration.cpuCount = 10;
        buildLparTable(state, model, kGeneralType, port);
        if (c.taken) {
            EXPECT_TRUE(port.messages.empty());
            expectLpars(model, kGeneralType, {{"PRODA", 4, 30, 0, "N"}, {"PRODB", 2, 20, 300, "Y"}}, c.what);
            continue;
        }
        // When more or fewer messages come, the failure prints PRODA's CPs to show which
        // definitions were taken.
        ASSERT_EQ(port.messages.size(), 1u)
            << "definitions taken: PRODA " << model.lpars[1].logicalCpus << " CPs";
        EXPECT_EQ(port.messages[0].title, "LPAR Definitions Not Used");
        // The message names both paths as they were written, the companion first.
        EXPECT_EQ(port.messages[0].text, definitions + " Does Not Belong to " + extract +
                                             " (Another System, Date, Time or LPAR Names)..Default LPAR "
                                             "Definitions Used");
        // The definitions of a Build without a companion: the CP count, weight 50, not capped.
        expectLpars(model, kGeneralType, {{"PRODA", 10, 50, 0, "N"}, {"PRODB", 10, 50, 300, "N"}}, c.what);
    }
}

// The check goes through every row of a companion, not only the 998 rows the interval grid can
// show: an extract of 1,200 intervals whose companion differs from it in one late row (another
// report's companion with the same first rows) is refused.
TEST(BuildLparTable, ACompanionThatDiffersOnlyInALateRowIsRefused) {
    const std::vector<std::string> names{"PRODA   ", "PRODB   "};
    std::vector<test::LparRow> intervals;
    // 96 intervals of 15 minutes a day, so row 2 is 00.15.00 on 12/01 and the 1,200 rows run into
    // 12/13.
    for (int i = 0; i < 1200; ++i) {
        char date[11], time[9];
        std::snprintf(date, sizeof date, "12/%02d/2026", 1 + i / 96);
        std::snprintf(time, sizeof time, "%02d.%02d.00", i % 96 / 4, i % 4 * 15);
        intervals.push_back({date, time, {30, 20, 60}});
    }
    TempFolder folder;
    const std::string busy = test::lparExtract(names, intervals);
    const std::string extract = folder.write("LPAR.RPT", busy);
    const std::vector<test::LparDefinition> own{{4, "30", "NO "}, {2, "20", "YES"}};
    // The companion's rows, one for each interval; row `changed` (1-based) another report's.
    const auto companion = [&](std::size_t changed, const char* sysid, const char* date) {
        std::string text = lparCompanionHeader(LparHeaderVariant::AllShared, names, true);
        for (std::size_t r = 1; r <= intervals.size(); ++r)
            text += r == changed ? test::companionLine(date, intervals[r - 1].time, own, sysid)
                                 : test::companionLine(intervals[r - 1].date, intervals[r - 1].time, own);
        return text;
    };
    const struct {
        const char* what;
        std::string companion;
        bool taken;
    } cases[] = {
        {"the extract's own", companion(0, "", ""), true},
        {"row 998 of another system", companion(998, "SYS2", "12/11/2026"), false},
        {"row 999 of another system", companion(999, "SYS2", "12/11/2026"), false},
        {"row 1,000 of another system", companion(1000, "SYS2", "12/11/2026"), false},
        {"row 1,000 of another date", companion(1000, "SYS1", "12/12/2026"), false},
        {"the last row of another system", companion(1200, "SYS2", "12/13/2026"), false},
    };
    // The grid is read once. Each case rewrites only the companion, so the busy extract stays the
    // same.
    ScriptedUserPort gridPort;
    const auto grid = readLparExtractGrid(busy, gridPort);
    ASSERT_TRUE(grid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string definitions = folder.write("LPAR.LPR", c.companion);
        // checkCompanion decides from the extract path alone, before any build reads the
        // companion.
        EXPECT_EQ(checkCompanion(extract), c.taken ? CompanionCheck::Belongs : CompanionCheck::Foreign);
        BuildState state;
        state.fields.cpuReportFile = extract;
        state.ratios.general = 1;
        // Column 3 of row 2 is PRODA at 00.15.00 on 12/01.
        ASSERT_TRUE(pickInterval(*grid, 2, 3, state)); // PRODA at 00.15.00
        Model model;
        model.configuration.cpuSpeed = 100;
        model.configuration.cpuCount = 10;
        ScriptedUserPort port;
        buildLparTable(state, model, kGeneralType, port);
        if (c.taken) {
            EXPECT_TRUE(port.messages.empty());
            EXPECT_EQ(model.lpars[1].logicalCpus, 4);
            continue;
        }
        ASSERT_EQ(port.messages.size(), 1u)
            << "definitions taken: PRODA " << model.lpars[1].logicalCpus << " CPs";
        EXPECT_EQ(port.messages[0].title, "LPAR Definitions Not Used");
        EXPECT_EQ(port.messages[0].text, definitions + " Does Not Belong to " + extract +
                                             " (Another System, Date, Time or LPAR Names)..Default LPAR "
                                             "Definitions Used");
        // A refused companion leaves PRODA at the processor's 10 CPs rather than its 4.
        EXPECT_EQ(model.lpars[1].logicalCpus, 10) << "the definitions of a Build without a companion";
    }
}

// A companion of 40 LPARs has lines of more fields than the Build takes (so its definitions are
// the defaults), but it is still its extract's own: nothing to say about it.
TEST(BuildLparTable, ACompanionOfManyLparsStillBelongsToItsExtract) {
    std::vector<std::string> names;
    std::vector<double> busy;
    std::vector<test::LparDefinition> definitions;
    // 40 LPARs at 1 % each; the busy total is 40.
    for (int i = 1; i <= 40; ++i) {
        names.push_back("L" + std::to_string(i));
        busy.push_back(1);
        definitions.push_back({2, "10", "NO "});
    }
    busy.push_back(40);
    TempFolder folder;
    const std::string extract =
        folder.write("LPAR.RPT", test::lparExtract(names, {{"12/01/2026", "10.00.00", busy}}));
    folder.write("LPAR.LPR", lparCompanionHeader(LparHeaderVariant::AllShared, names, false) +
                                 test::companionLine("12/01/2026", "10.00.00", definitions));
    // The companion matches its extract and is not refused, whatever the build later takes from
    // its lines.
    EXPECT_EQ(checkCompanion(extract), CompanionCheck::Belongs);
    BuildState state;
    state.fields.cpuReportFile = extract;
    state.ratios.general = 1;
    ScriptedUserPort port;
    const auto grid = readLparExtractGrid(readWholeFile(extract).bytes, port);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pickInterval(*grid, 1, 3, state));
    Model model;
    model.configuration.cpuSpeed = 100;
    model.configuration.cpuCount = 4;
    buildLparTable(state, model, kGeneralType, port);
    EXPECT_TRUE(port.messages.empty());
    // LPAR 2 has the processor's 4 CPs, not the companion's 2.
    EXPECT_EQ(model.lpars[2].logicalCpus, 4);
}

// The extract the companion would belong to has gone since the pick: nothing shows that the
// companion is its own, so it is not taken either.
TEST(BuildLparTable, ACompanionWithoutItsExtractIsRefused) {
    LparFixture f;
    f.companion({{3, "DED", "NO"}, {2, "30", "YES"}, {1, "DED", "NO"}});
    // The busy extract is removed while the state still names it; the companion stays beside it.
    std::filesystem::remove(f.state.fields.cpuReportFile);
    buildLparTable(f.state, f.model, kGeneralType, f.port);
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].title, "LPAR Definitions Not Used");
    // A refused companion gives the defaults: 4 CPs, weight 50, not capped.
    expectLpars(f.model, kGeneralType,
                {{"PROD", 4, 50, 0, "N"}, {"TEST", 4, 50, 80, "N"}, {"DEV", 4, 50, 60, "N"}}, "no extract");
}

TEST(BuildLparTable, TheRestOfTheTotalGoesToTheLastOtherLparOrAnOtherRow) {
    // With only PROD, an Other row takes 300 - 160 = 140. With no column, the chosen 40 % is 160
    // of a 160 total, so Other has 0. Above the total, 200 - 160 - 80 is below zero, so DEV gets
    // 0. A busy of -10 makes TEST 0, and DEV takes 300 - 160 = 140.
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::vector<float> busy;
        double total;
        int rows;
        std::vector<LparExpect> lpars;
    } cases[] = {
        {"chosen LPAR last",
         {"TEST", "DEV", "PROD"},
         {20, 10, 40},
         75,
         3,
         {{"PROD", 4, 50, 0, "N"}, {"TEST", 4, 50, 80, "N"}, {"DEV", 4, 50, 60, "N"}}},
        {"only LPAR", {"PROD"}, {40}, 75, 2, {{"PROD", 4, 50, 0, "N"}, {"Other", 4, 50, 140, "N"}}},
        {"no LPAR column", {}, {}, 40, 2, {{"PROD", 4, 50, 0, "N"}, {"Other", 4, 50, 0, "N"}}},
        {"LPARs above the total",
         {"PROD", "TEST", "DEV"},
         {40, 20, 10},
         50,
         3,
         {{"PROD", 4, 50, 0, "N"}, {"TEST", 4, 50, 80, "N"}, {"DEV", 4, 50, 0, "N"}}},
        {"a negative busy in the extract",
         {"PROD", "TEST", "DEV"},
         {40, -10, 10},
         75,
         3,
         {{"PROD", 4, 50, 0, "N"}, {"TEST", 4, 50, 0, "N"}, {"DEV", 4, 50, 140, "N"}}},
    };
    // Each case builds its own fixture from the names, busy values and total.
    for (const auto& c : cases) {
        LparFixture f(c.names, c.busy, c.total);
        buildLparTable(f.state, f.model, kGeneralType, f.port);
        EXPECT_EQ(f.model.configuration.lparRows, c.rows) << c.what;
        // The count is the rows written, "Other" included: a save or a run takes the LPARs from it.
        EXPECT_EQ(f.model.configuration.lparCount, c.rows) << c.what;
        expectLpars(f.model, kGeneralType, c.lpars, c.what);
    }
}

TEST(BuildLparTable, SpecialtyTablesStoreTheChosenLparsMips) {
    LparFixture f;
    // 2 XETA CPs at 50 MIPS are 100 MIPS, so a 30 % total is 30 MIPS at a ratio of 1.
    f.model.xeta.available = 1;
    f.model.xeta.cpuCount = 2;
    f.model.xeta.cpuSpeed = 50;
    f.state.ratios.xeta = 1;
    f.state.interval.xetaTotalBusyPercent = 30;
    f.model.xeta.lparCount = 0;
    buildLparTable(f.state, f.model, kXetaType, f.port);
    // With no LPAR columns, the table is one Total row carrying the whole 30, and buildReviewsType
    // reports nothing to review for XETA.
    expectLpars(f.model, kXetaType, {{"Total", 2, 50, 30, "N"}}, "no XETA LPAR columns");
    EXPECT_FALSE(buildReviewsType(f.model, kXetaType));

    // The chosen LPAR is the only XETA column: an "Other" row takes the rest of the total, and the
    // count follows the rows.
    f.model.xeta.lparCount = 1;
    // PROD's 20 % gives 20 MIPS, and Other takes 30 - 20 = 10.
    f.state.interval.xetaLparIndex = 1;
    f.state.intervalLpars[kXetaType][1] = {"PROD", 20};
    buildLparTable(f.state, f.model, kXetaType, f.port);
    EXPECT_EQ(f.model.xeta.lparRows, 2);
    EXPECT_EQ(f.model.xeta.lparCount, 2);
    expectLpars(f.model, kXetaType, {{"PROD", 2, 50, 20, "N"}, {"Other", 2, 50, 10, "N"}}, "one XETA column");
    EXPECT_TRUE(buildReviewsType(f.model, kXetaType));

    // The chosen LPAR known only as the total, beside one other column: that column is a row of
    // its own after LPAR 1, and the count takes it in.
    f.model.xeta.lparCount = 1;
    // Index 2 is past the one column, so PROD's 20 comes from xetaLparBusyPercent. TEST's column
    // says 4 %, but its row takes the rest, 30 - 20 = 10.
    f.state.interval.xetaLparIndex = 2;
    f.state.interval.xetaLparBusyPercent = 20;
    f.state.intervalLpars[kXetaType][1] = {"TEST", 4};
    buildLparTable(f.state, f.model, kXetaType, f.port);
    EXPECT_EQ(f.model.xeta.lparRows, 2);
    EXPECT_EQ(f.model.xeta.lparCount, 2);
    expectLpars(f.model, kXetaType, {{"PROD", 2, 50, 20, "N"}, {"TEST", 2, 50, 10, "N"}},
                "chosen as the total");

    // The chosen LPAR matched only the total column of 60 LPAR columns: its slot is past the
    // table, and its busy is the one the loading read.
    f.model.xeta.lparCount = 60;
    f.state.interval.xetaLparIndex = 61;
    f.state.interval.xetaLparBusyPercent = 30;
    for (int i = 1; i <= 60; ++i)
        f.state.intervalLpars[kXetaType][i] = {"X" + std::to_string(i), 0.25f};
    buildLparTable(f.state, f.model, kXetaType, f.port);
    EXPECT_EQ(f.model.xeta.lparRows, 60);
    EXPECT_EQ(f.model.xetaLpars[1].name, "PROD");
    EXPECT_DOUBLE_EQ(f.model.xetaLpars[1].mips, 30);
    EXPECT_EQ(f.model.xetaLpars[60].name, "X59");
    EXPECT_TRUE(buildReviewsType(f.model, kXetaType));
}

// Names, system ids, dates and times are quoted texts that may hold a comma: the Build reads
// each as one item, in the LPAR extracts, their headers and the companions.
TEST(BuildLparTable, QuotedTextsWithCommasAreReadWhole) {
    TempFolder folder;
    const std::vector<std::string> names{"PRODA", "PROD,B", "TESTC"};
    // The sysid, date and time of the one interval all hold commas, as does the name PROD,B.
    const std::string cpu = folder.write(
        "LPAR.RPT", test::lparExtract(names, {{"12,01,2026", "10,00,00", {20, 30, 10, 60}}}, "S,1"));
    folder.write("LPAR.LPR",
                 lparCompanionHeader(LparHeaderVariant::AllShared, names, false) +
                     test::companionLine("12,01,2026", "10,00,00",
                                         {{2, "50", "NO"}, {3, "40", "YES"}, {1, "DED", "NO"}}, "S,1"));
    ScriptedUserPort port;
    const auto grid = readLparExtractGrid(readWholeFile(cpu).bytes, port);
    ASSERT_TRUE(grid);
    // The header splits into seven whole items, commas inside quotes included.
    EXPECT_EQ(grid->header,
              (std::vector<std::string>{"Sysid", "Date", "Time", "PRODA", "PROD,B", "TESTC", "Total"}));
    BuildState state;
    // Header index 4 is PROD,B's column, which shows that the column argument is a 0-based header
    // index.
    ASSERT_TRUE(pickInterval(*grid, 1, 4, state));
    EXPECT_EQ(state.interval.sysid, "S,1");
    EXPECT_EQ(state.interval.lparName, "PROD,B");
    EXPECT_DOUBLE_EQ(state.interval.lparBusyPercent, 30);
    EXPECT_DOUBLE_EQ(state.interval.totalBusyPercent, 60);

    // The companion's line of that interval gives each LPAR its own definition.
    Model model;
    model.configuration.cpuSpeed = 100;
    model.configuration.cpuCount = 4;
    state.fields.cpuReportFile = cpu;
    state.ratios.general = 1;
    // 60 % of 400 is 240, with PROD,B at 120 and PRODA's 20 % at 80. TESTC takes 240 - 120 - 80 =
    // 40. The chosen LPAR comes first although it is the second column.
    buildLparTable(state, model, kGeneralType, port);
    EXPECT_EQ(model.configuration.lparCount, 3);
    expectLpars(model, kGeneralType,
                {{"PROD,B", 3, 40, 0, "Y"}, {"PRODA", 2, 50, 80, "N"}, {"TESTC", 1, 0, 40, "N"}},
                "comma in a name");

    // A specialty extract's header names its columns the same way.
    const std::string xeta = folder.write(
        "XETA.RPT", test::lparExtract({"X,A", "PROD,B"}, {{"12,01,2026", "10,00,00", {5, 7, 12}}}, "S,1"));
    // The XETA columns are X,A and PROD,B, so the chosen LPAR is found at index 2 with 7 % of a 12
    // % total.
    ASSERT_TRUE(loadSpecialtyLparExtract(state, model, kXetaType, readWholeFile(xeta), port));
    EXPECT_EQ(model.xeta.lparCount, 2);
    EXPECT_EQ(state.interval.xetaLparIndex, 2);
    EXPECT_DOUBLE_EQ(state.interval.xetaLparBusyPercent, 7);
    EXPECT_DOUBLE_EQ(state.interval.xetaTotalBusyPercent, 12);
    EXPECT_TRUE(port.messages.empty());
}

TEST(BuildModel, AWholeBuildFromExtractsWrittenByTheExtraction) {
    TempFolder folder;
    // Two intervals: picking row 2 gives PROD at 60 % of a 90 % total at 10.00.00.
    const std::string cpu = folder.write(
        "LPAR.RPT", test::lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {50, 20, 80}},
                                                         {"12/01/2026", "10.00.00", {60, 25, 90}}}));
    folder.write("LPAR.LPR",
                 lparCompanionHeader(LparHeaderVariant::AllShared, {"PROD", "TEST"}, false) +
                     test::companionLine("12/01/2026", "09.45.00", {{1, "1", "NO"}, {1, "1", "NO"}}) +
                     test::companionLine("12/01/2026", "10.00.00", {{4, "60", "NO"}, {2, "40", "YES"}}));
    // The 255, 200 and 100 rows come out at priorities 0, 200 and 300, following the dispatching
    // table above.
    auto online = test::workloadRow("10.00.00", "ONLINE", 1, 1, 255, 20);
    online.ioStartRate = 10;
    online.responseTime = 0.02;
    auto batch = test::workloadRow("10.00.00", "BATCH", 3, 1, 100, 5);
    batch.mpl = 2;
    batch.responseTime = 0.05;
    // The 09.45.00 TSO row belongs to the other interval. The loading keeps three rows, which is
    // the rowCount of 4.
    const std::string wkl = folder.write(
        "WKL.RPT", test::compatibilityExtract({test::workloadRow("09.45.00", "TSO", 2, 1, 200, 9), online,
                                               test::workloadRow("10.00.00", "TSO", 2, 1, 200, 15), batch}));

    BuildState state;
    // Speed, CP count, processor description, the LPAR extract, two empty fields, then the
    // workload extract.
    state.fields = {"100", "4", "Typed CPU 4", cpu, "", "", wkl};
    ScriptedUserPort port;
    const auto grid = readLparExtractGrid(readWholeFile(cpu).bytes, port);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pickInterval(*grid, 2, 3, state));
    Model model;
    RunState run;
    LoadWorkloadSelection(state, model, run, port);
    ASSERT_EQ(run.statusCode, 0);
    ASSERT_EQ(state.selection.rowCount, 4);
    // TSO, row 2, stays unmarked and becomes the Fill at priority 200.
    state.selection.rows[1].marked = true; // ONLINE
    state.selection.rows[3].marked = true; // BATCH
    state.selection.rows[3].workloadType = "B";
    CalibrationSettings cal;
    ASSERT_TRUE(BuildModel(state, model, cal, port));
    EXPECT_TRUE(port.messages.empty());

    const ModelConfiguration& cfg = model.configuration;
    EXPECT_EQ(model.fileName, "Build.Sim");
    EXPECT_EQ(model.changed, 1);
    EXPECT_EQ(cfg.title.trimmed(), "Model Built for PROD on 12/01/2026 at 10.00.00");
    EXPECT_EQ(cfg.cpuDescription.str(), "Typed CPU 4         ");
    // The interval stays at 0.01: the highest rate, 40, gives 0.4 arrivals per step.
    EXPECT_EQ(cfg.timeInterval, 0.01);
    EXPECT_EQ(cfg.totalRunTime, 400);
    ASSERT_EQ(cfg.workloadCount, 4);
    // ONLINE's 20 % of 400 is 80 = 2 x 40, and 10 SSCH over 40 arrivals is 0.25. TSO's 15 % is 60
    // = 2 x 30. BATCH's 5 % is 20 MIPS, with no rate and its MPL of 2 as users.
    const struct {
        const char* name;
        int priority;
        const char* type;
        double path, rate, io, disk;
        float users;
        double measured, tolerance;
    } workloads[] = {
        {"ONLINE", 0, "M", 2, 40, 0.25, 0.02, 0, 80, 2},
        {"Fill", 0, "M", 2, 40, 50, 0.01, 0, 80, 2},   // the uncaptured 20 %
        {"Fill", 200, "M", 2, 30, 50, 0.01, 0, 60, 2}, // TSO
        {"BATCH", 300, "B", 0.5, 0, 0, 0.05, 2, 20, 2},
    };
    for (int w = 1; w <= 4; ++w) {
        const auto& e = workloads[w - 1];
        const Workload& wl = model.workloads[w];
        EXPECT_EQ(wl.name.trimmed(), e.name) << w;
        EXPECT_EQ(wl.priority, e.priority) << w;
        EXPECT_EQ(wl.transactionType.str(), e.type) << w;
        EXPECT_NEAR(wl.pathLength, e.path, 1e-7) << w;
        EXPECT_DOUBLE_EQ(wl.arrivalRate, e.rate) << w;
        EXPECT_DOUBLE_EQ(wl.ioRate, e.io) << w;
        EXPECT_FLOAT_EQ(static_cast<float>(wl.diskResponseTime), static_cast<float>(e.disk)) << w;
        EXPECT_EQ(wl.userCount, e.users) << w;
        // Each general target is the measured MIPS with a tolerance of 2. The XETA targets are 0
        // with a tolerance of 1.
        EXPECT_DOUBLE_EQ(cal.target[kGeneralType][w], e.measured) << w;
        EXPECT_DOUBLE_EQ(cal.maxDifference[kGeneralType][w], e.tolerance) << w;
        EXPECT_EQ(cal.target[kXetaType][w], 0) << w;
        EXPECT_EQ(cal.maxDifference[kXetaType][w], 1.0) << w;
    }
    // The 10.00.00 line of the companion is taken, not the 1s of 09.45.00. Two LPARs fill the
    // table, so there is no Other row.
    EXPECT_EQ(cfg.lparRows, 2);
    EXPECT_EQ(cfg.lparCount, 2);
    // TEST: 25 % of 400 MIPS and the rest of the total, 360 - 240 - 100.
    expectLpars(model, kGeneralType, {{"PROD", 4, 60, 0, "N"}, {"TEST", 2, 40, 120, "Y"}}, "whole build");
    // buildReviewsType reports a review for the general table, which holds LPAR rows, but not for
    // XETA, which was never built.
    EXPECT_TRUE(buildReviewsType(model, kGeneralType));
    EXPECT_FALSE(buildReviewsType(model, kXetaType));
}

} // namespace
} // namespace quellsim
