// Scenario generation end to end on a small baseline: the files written, their names, titles,
// rates, intervals and LPAR splits, the run list's order, and every way it ends early.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "model/model_file.h"
#include "support/scripted_user_port.h"
#include "wizard/scenario_generation.h"
#include "wizard/wizard_lpar_page.h"
#include "wizard/wizard_test_models.h"

namespace quellsim {
namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The windows as a test plays them: model files read as they stand, and the general LPAR step's
// load rescale, then OK (or Cancel for the processors listed).
class ScriptedSteps : public ScenarioSteps {
  public:
    ScriptedSteps(Model& model, WizardState& wizard, test::ScriptedUserPort& port)
        : model_(model), wizard_(wizard), port_(port) {}
    // Reads whatever model the generator has named in model_.fileName and counts the read, so
    // tests can check how many times base scenarios are reread.
    bool readModelFile() override {
        ++reads;
        return ReadModelFile(model_, port_, false).ok;
    }
    // Counts refreshes of the definition screens and notes the general processor they would show.
    void modelChanged() override {
        ++modelShows;
        shownCpu = model_.configuration.cpuDescription.trimmed();
    }
    // Records the candidate processor as the generator set it, before the rescale. It then
    // rescales logical CPs as the real step does, runs the test hook, and confirms unless this
    // processor is the one to cancel.
    void lparStep() override {
        seen.push_back({wizard_.processorNumber, model_.configuration.cpuDescription.trimmed(),
                        model_.configuration.cpuSpeed, model_.configuration.cpuCount});
        rescaleLogicalCpus(model_, wizard_);
        if (onStep)
            onStep(model_);
        // lparStepConfirmed 0 is Cancel. Processors are numbered from 1, so cancelAt 0 cancels
        // none.
        wizard_.lparStepConfirmed = cancelAt == wizard_.processorNumber ? 0 : 1;
    }
    struct Seen {
        int processor;
        std::string description;
        double speed;
        int cpus;
    };
    // One entry for each LPAR step reached.
    std::vector<Seen> seen;
    int reads = 0;
    int modelShows = 0;
    std::string shownCpu; // the general processor of the model shown last
    int cancelAt = 0;
    // Runs after the rescale and before the confirmation, so its edits go into every scenario
    // written for that processor.
    std::function<void(Model&)> onStep;

  private:
    Model& model_;
    WizardState& wizard_;
    test::ScriptedUserPort& port_;
};

// records and steps hold references to the members declared above them, so those members must stay
// declared first to be constructed before they are bound.
struct Wizard {
    test::ScratchFolder folder{"wizard"};
    Model model;
    RunState run;
    RunList runList;
    WizardState wizard;
    GrowthPlan plan;
    test::ScriptedUserPort port;
    WizardRecords records{model, run, runList, wizard, plan, port};
    ScriptedSteps steps{model, wizard, port};
    WizardInputs inputs;
    std::string baseline;

    // Writes the baseline as prod.SIM and opens a copy under another name, so any write over the
    // open model would show. The inputs ask for 400 run time, one rate, two yearly intervals and
    // two processors given as description, speed and CPU text. The growth plan is +10% for general
    // LPAR 1 and -20% for LPAR 2.
    Wizard() {
        Model base = test::wizardBaseline();
        baseline = folder.file("prod.SIM");
        // An empty result from writeModelFile means the file was written.
        EXPECT_FALSE(writeModelFile(base, baseline).has_value());
        model = base;
        model.fileName = model.originalFileName = folder.file("open.SIM");
        inputs.baseline = folder.file("prod"); // ".SIM" is added
        inputs.runTime = "400";
        inputs.rateCount = "1";
        inputs.intervalCount = "2";
        inputs.intervalType = "Yearly";
        // The CPU text " 2" with a leading space is read as 2 CPUs.
        inputs.processors = {{"ABC/100", "100", "8"}, {"XYZ", "250.5", " 2"}};
        plan.table(kGeneralType)[1][1] = 10;
        plan.table(kGeneralType)[2][1] = -20;
    }
    // Returns false on each early end the tests below check.
    bool generate() { return GenerateScenarios(inputs, records, steps); }
    Model readBack(const std::string& name) {
        Model m;
        m.fileName = name;
        EXPECT_TRUE(ReadModelFile(m, port).ok) << name;
        return m;
    }
    // Only the first count entries of the run list are in use.
    std::vector<std::string> listed() const {
        return {runList.modelFile.begin(), runList.modelFile.begin() + runList.count};
    }
};

// 2 processors x (1 base + 1 rate x 2 intervals) = 6 scenarios, listed processor by processor,
// each base first.
TEST(ScenarioGeneration, TwoProcessorsOneRateTwoIntervalsWriteSixScenarios) {
    Wizard w;
    const std::string baselineBytes = bytesOf(w.baseline);
    ASSERT_TRUE(w.generate());
    EXPECT_TRUE(w.port.messages.empty());

    const std::string p = w.folder.file("prod");
    const std::vector<std::string> expected = {
        p + ".CPU#1.ABC-100.Base.SIM",
        p + ".CPU#1.ABC-100.Yearly1@10%-Growth #1.SIM",
        p + ".CPU#1.ABC-100.Yearly2@10%-Growth #1.SIM",
        p + ".CPU#2.XYZ.Base.SIM",
        p + ".CPU#2.XYZ.Yearly1@10%-Growth #1.SIM",
        p + ".CPU#2.XYZ.Yearly2@10%-Growth #1.SIM",
    };
    EXPECT_EQ(w.listed(), expected);
    EXPECT_EQ(w.folder.names().size(), 7u); // the six and the baseline, nothing elsewhere
    // The baseline is read but never written.
    EXPECT_EQ(bytesOf(w.baseline), baselineBytes);
    EXPECT_EQ(w.run.runMode, 2);
    EXPECT_EQ(w.run.calibrationRun, 0);
    // baseFiles keeps each processor's base scenario by processor number.
    EXPECT_EQ(w.wizard.baseFiles[1], expected[0]);
    EXPECT_EQ(w.wizard.baseFiles[2], expected[3]);
    EXPECT_EQ(w.wizard.intervalNumber, 2);

    // One LPAR step for each processor, each seeing its own description, speed and CPU count.
    ASSERT_EQ(w.steps.seen.size(), 2u);
    EXPECT_EQ(w.steps.seen[0].description, "ABC/100");
    EXPECT_EQ(w.steps.seen[1].processor, 2);
    EXPECT_DOUBLE_EQ(w.steps.seen[1].speed, 250.5);
    EXPECT_EQ(w.steps.seen[1].cpus, 2);

    const Model base1 = w.readBack(expected[0]);
    EXPECT_EQ(base1.configuration.title.trimmed(), "Baseline of production");
    EXPECT_EQ(base1.configuration.cpuDescription.trimmed(), "ABC/100");
    EXPECT_DOUBLE_EQ(base1.configuration.cpuSpeed, 100);
    EXPECT_EQ(base1.configuration.cpuCount, 8);
    EXPECT_DOUBLE_EQ(base1.configuration.totalRunTime, 400);
    EXPECT_FLOAT_EQ(base1.lpars[1].logicalCpus, 4); // 2 of 4 CPs, rescaled to 8
    EXPECT_FLOAT_EQ(base1.lpars[2].logicalCpus, 6);
    EXPECT_DOUBLE_EQ(base1.workloads[3].arrivalRate, 80); // no rule on base scenarios

    const Model base2 = w.readBack(expected[3]);
    // The second processor's base scenario gets a wizard-made title, with its description
    // untouched.
    EXPECT_EQ(base2.configuration.title.trimmed(), "Wiz Created XYZ-Base");
    EXPECT_FLOAT_EQ(base2.lpars[1].logicalCpus, 1);
    EXPECT_FLOAT_EQ(base2.lpars[2].logicalCpus, 2); // 1.5 goes up, at most the 2 CPs

    const double f = 1.1f;
    const Model g1 = w.readBack(expected[1]);
    EXPECT_EQ(g1.configuration.title.trimmed(), "Wiz Created ABC-100-Yearly1@10%-Growth #1");
    EXPECT_DOUBLE_EQ(g1.workloads[1].arrivalRate, 10 * f);
    EXPECT_FLOAT_EQ(g1.workloads[2].userCount, static_cast<float>(3 * f));
    // LPAR 1 is not grown, so its MIPS stays as read.
    EXPECT_DOUBLE_EQ(g1.lpars[1].mips, 0);
    // LPAR 2 grows by -20% once in the first interval.
    EXPECT_DOUBLE_EQ(g1.lpars[2].mips, 120 * static_cast<double>(0.8f));
    // 80 * 1.1 = 88 is above 85 per second: the interval halves, and stays halved next interval.
    EXPECT_DOUBLE_EQ(g1.configuration.timeInterval, 0.005);
    EXPECT_DOUBLE_EQ(g1.configuration.totalRunTime, 400);

    const Model g2 = w.readBack(expected[2]);
    EXPECT_EQ(g2.configuration.title.trimmed(), "Wiz Created ABC-100-Yearly2@10%-Growth #1");
    EXPECT_DOUBLE_EQ(g2.workloads[1].arrivalRate, 10 * f * f);
    EXPECT_DOUBLE_EQ(g2.workloads[3].arrivalRate, 80 * f * f);
    EXPECT_DOUBLE_EQ(g2.lpars[2].mips, 120 * static_cast<double>(0.8f) * static_cast<double>(0.8f));
    EXPECT_DOUBLE_EQ(g2.configuration.timeInterval, 0.005);
    // The CPU count typed for the processor carries into every interval's scenario.
    EXPECT_EQ(g2.configuration.cpuCount, 8);
}

// The hook turns workload 3 into type "M" at 80 per second for the only processor. After 10%
// growth the 88 per second is split, and the split rows then grow on their own.
TEST(ScenarioGeneration, MultitaskSplitCarriesOverToTheNextInterval) {
    Wizard w;
    // Keeping one processor leaves three files: the base and two intervals.
    w.inputs.processors.resize(1);
    w.steps.onStep = [](Model& m) {
        m.workloads[3].transactionType = "M";
        m.workloads[3].arrivalRate = 80;
    };
    ASSERT_TRUE(w.generate());
    const auto files = w.listed();
    ASSERT_EQ(files.size(), 3u);
    const Model g1 = w.readBack(files[1]);
    // 88 per second splits into two BUSY rows at 44.
    ASSERT_EQ(g1.configuration.workloadCount, 4);
    EXPECT_EQ(g1.workloads[4].name.trimmed(), "BUSY");
    EXPECT_DOUBLE_EQ(g1.workloads[4].arrivalRate, 80 * static_cast<double>(1.1f) / 2);
    const Model g2 = w.readBack(files[2]);
    // Both rows grow to 48.4, within the limit: the group stays at two rows.
    EXPECT_EQ(g2.configuration.workloadCount, 4);
    // With the rate split over two rows, the interval is not halved, unlike the unsplit 88 per
    // second in the first test.
    EXPECT_DOUBLE_EQ(g2.configuration.timeInterval, 0.01);
}

// Per processor: 1 base + 3 rates x 2 intervals = 7, and 14 for two. Within a processor the list
// runs rate by rate, and intervals 1 and 2 within each rate. The tag shows LPAR 1's percent for
// that rate, and the interval type keeps its space.
TEST(ScenarioGeneration, RatesAndIntervalsGiveTheListInRateThenIntervalOrder) {
    Wizard w;
    w.inputs.rateCount = "3";
    w.plan.table(kGeneralType)[1][2] = 2.5f;
    w.plan.table(kGeneralType)[1][3] = -0.25f;
    w.inputs.intervalType = "3 Mons";
    ASSERT_TRUE(w.generate());
    const auto files = w.listed();
    ASSERT_EQ(files.size(), 14u);
    const std::string p = w.folder.file("prod") + ".CPU#";
    EXPECT_EQ(files[0], p + "1.ABC-100.Base.SIM");
    EXPECT_EQ(files[3], p + "1.ABC-100.3 Mons1@2.5%-Growth #2.SIM");
    EXPECT_EQ(files[6], p + "1.ABC-100.3 Mons2@-.25%-Growth #3.SIM");
    EXPECT_EQ(files[7], p + "2.XYZ.Base.SIM");
    EXPECT_EQ(files[13], p + "2.XYZ.3 Mons2@-.25%-Growth #3.SIM");
}

TEST(ScenarioGeneration, NoGrowthGivesBaseScenariosOnly) {
    struct Case {
        const char* rates;
        const char* intervals;
        bool asks;
    } cases[] = {{"0", "0", false}, {"2", "0", true}, {"0", "3", true}};
    for (const Case& c : cases) {
        Wizard w;
        w.inputs.rateCount = c.rates;
        w.inputs.intervalCount = c.intervals;
        ASSERT_TRUE(w.generate()) << c.rates << c.intervals;
        EXPECT_EQ(w.listed().size(), 2u);
        EXPECT_EQ(w.port.messages.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(w.port.messages[0].title, "??");
        }
    }
    // With rates but no intervals each base scenario is still read once per rate.
    Wizard w;
    w.inputs.rateCount = "2";
    w.inputs.intervalCount = "0";
    ASSERT_TRUE(w.generate());
    // Two processors, each read 1 + 2 times, one extra read for each of the two rates, gives 6.
    EXPECT_EQ(w.steps.reads, 2 * (1 + 2));
}

// Each bad input shows one "Value Error" and ends before anything is written: the folder still
// holds only the baseline, and runMode stays 0. The run time must lie from 10 to 10,000. The
// interval count must be a whole number from 0 to 4, so "x", "4.9", "3x" and empty text are
// refused.
TEST(ScenarioGeneration, InputChecksStopBeforeAnyFileIsWritten) {
    struct Case {
        const char* runTime;
        const char* rates;
        const char* intervals;
        float xetaGrowth;
        const char* message;
    } cases[] = {
        {"9.9", "1", "2", 0, "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"10001", "1", "2", 0, "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"400", "6", "2", 0, "# of Growth Rates must be between 0 and 5..Press OK to Continue"},
        {"400", "-1", "2", 0, "# of Growth Rates must be between 0 and 5..Press OK to Continue"},
        {"400", "1", "5", 0, "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "1", "x", 0, "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "1", "4.9", 0, "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "1", "3x", 0, "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "1", "", 0, "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "1", "2", 600,
         "Invalid XETA LPAR Growth, LPAR Growth % must be between -500 and 500..Press OK to Continue"},
    };
    for (const Case& c : cases) {
        Wizard w;
        // One XETA row is in use, so the XETA table's rate 1 for LPAR 1 is range checked even
        // though that LPAR is never grown.
        w.model.xeta.lparRows = 1;
        w.inputs.runTime = c.runTime;
        w.inputs.rateCount = c.rates;
        w.inputs.intervalCount = c.intervals;
        w.plan.table(kXetaType)[1][1] = c.xetaGrowth;
        EXPECT_FALSE(w.generate()) << c.message;
        ASSERT_EQ(w.port.messages.size(), 1u) << c.message;
        EXPECT_EQ(w.port.messages[0].title, "Value Error");
        EXPECT_EQ(w.port.messages[0].text, c.message);
        EXPECT_EQ(w.folder.names().size(), 1u);
        EXPECT_EQ(w.run.runMode, 0);
    }
    // A growth beyond the range under a rate not in use passes; " 4" and "4.0" are four intervals.
    Wizard w;
    w.plan.table(kGeneralType)[2][2] = -501;
    // " 4.0" counts as 4 intervals: 2 x (1 + 4) = 10 files.
    w.inputs.intervalCount = " 4.0";
    EXPECT_TRUE(w.generate());
    EXPECT_EQ(w.listed().size(), 2u * (1 + 4));
    // The same -501 under a rate in use, on the general table, is refused with the general
    // wording.
    Wizard general;
    general.plan.table(kGeneralType)[2][1] = -501;
    EXPECT_FALSE(general.generate());
    EXPECT_EQ(general.port.messages.at(0).text,
              "Invalid LPAR Growth, LPAR Growth % must be between -500 and 500..Press OK to Continue");
}

// A growth typed beyond what a single holds is refused as a growth beyond 500 is, never run as
// some other growth.
TEST(ScenarioGeneration, GrowthTypedBeyondSinglePrecisionIsRefused) {
    // Each value is stored as a float above 500 in magnitude, either as typed or clamped to the
    // largest single, so the range check refuses it. Only one message is shown.
    for (const char* typed : {"1E30", "3.4028234E38", "3.5E38", "1E39", "-1E39", "1D300"}) {
        Wizard w;
        GrowthPage page;
        FillGrowthPage(page, w.plan, w.model, kGeneralType, 1);
        page.rows[0].percent[0] = typed;
        StoreGrowthPage(page, w.plan, kGeneralType);
        EXPECT_FALSE(w.generate()) << typed;
        ASSERT_EQ(w.port.messages.size(), 1u) << typed;
        EXPECT_EQ(w.port.messages[0].title, "Value Error");
        EXPECT_EQ(w.port.messages[0].text,
                  "Invalid LPAR Growth, LPAR Growth % must be between -500 and 500..Press OK to Continue");
        EXPECT_EQ(w.folder.names().size(), 1u) << typed; // the baseline alone
    }
}

// With no intervals a question is asked. Answering No ends generation with false, with only that
// question shown and no scenario written.
TEST(ScenarioGeneration, NoToAQuestionEndsSilently) {
    Wizard w;
    w.inputs.intervalCount = "0";
    w.port.answers = {Answer::No};
    EXPECT_FALSE(w.generate());
    EXPECT_EQ(w.port.messages.size(), 1u);
    EXPECT_EQ(w.folder.names().size(), 1u);
}

// Cancel at the second processor's LPAR step keeps the first processor's three files written and
// listed (the baseline makes four in the folder). No run is set up and no message is shown.
TEST(ScenarioGeneration, CancelledStepOfTheSecondProcessorKeepsTheFirstsFiles) {
    Wizard w;
    w.steps.cancelAt = 2;
    EXPECT_FALSE(w.generate());
    EXPECT_EQ(w.listed().size(), 3u);
    EXPECT_EQ(w.folder.names().size(), 4u);
    EXPECT_EQ(w.run.runMode, 0);
    EXPECT_TRUE(w.port.messages.empty());
}

TEST(ScenarioGeneration, UnreadableBaselineEndsWithItsName) {
    Wizard w;
    // A previous name is set so the test can see that the model's file name is put back to it
    // after the failed read.
    w.model.previousFileName = w.folder.file("before.SIM");
    w.inputs.baseline = w.folder.file("missing");
    EXPECT_FALSE(w.generate());
    ASSERT_EQ(w.port.messages.size(), 2u); // the reader's own message, then this one
    EXPECT_EQ(w.port.messages[1].title, "File Error");
    // The error names the path with ".SIM" added, as the generator tried it.
    EXPECT_EQ(w.port.messages[1].text,
              "Error Reading " + w.folder.file("missing.SIM") + " ..Press OK to Continue");
    EXPECT_EQ(w.model.fileName, w.folder.file("before.SIM"));
    EXPECT_TRUE(w.steps.seen.empty());
}

// A blank typed name falls back to the previous model's file, here the real baseline.
TEST(ScenarioGeneration, BlankBaselineNameTakesThePreviousModel) {
    Wizard w;
    w.model.previousFileName = w.baseline;
    w.inputs.baseline = "   ";
    ASSERT_TRUE(w.generate());
    EXPECT_EQ(w.listed().front(), w.folder.file("prod.CPU#1.ABC-100.Base.SIM"));
}

// A lowercase ".sim" name is used as typed, and its stem still drops the extension. The
// older-layout file is read but its bytes stay the same.
TEST(ScenarioGeneration, OlderLayoutBaselineIsNeverRewritten) {
    Wizard w;
    const std::string legacy = w.folder.file("legacy.sim");
    std::filesystem::copy_file(std::string(QUELLSIM_TEST_DATA) + "/models/legacy_full.sim", legacy);
    const std::string before = bytesOf(legacy);
    w.inputs.baseline = legacy;
    w.inputs.rateCount = "0";
    w.inputs.intervalCount = "0";
    w.inputs.processors.resize(1);
    ASSERT_TRUE(w.generate());
    EXPECT_EQ(bytesOf(legacy), before);
    EXPECT_EQ(w.listed().front(), w.folder.file("legacy.CPU#1.ABC-100.Base.SIM"));
}

// A file already at the first scenario's name is the model that was open, so generation stops with
// "Error Opening", leaves its bytes and lists nothing.
TEST(ScenarioGeneration, NeverOverwritesTheModelThatWasOpen) {
    Wizard w;
    const std::string open = w.folder.file("prod.CPU#1.ABC-100.Base.SIM");
    {
        std::ofstream out(open, std::ios::binary);
        out << "the analyst's own model";
    }
    w.model.originalFileName = open;
    EXPECT_FALSE(w.generate());
    ASSERT_EQ(w.port.messages.size(), 1u);
    EXPECT_EQ(w.port.messages[0].title, "File Error");
    EXPECT_EQ(w.port.messages[0].text, "Error Opening " + open + " ..Press OK to Continue");
    EXPECT_EQ(bytesOf(open), "the analyst's own model");
    EXPECT_EQ(w.runList.count, 0);
}

// A second run lists the same six names once and rewrites them in place, so the folder still holds
// seven files.
TEST(ScenarioGeneration, RunningTwiceWritesAndListsTheSameNamesOnce) {
    Wizard w;
    ASSERT_TRUE(w.generate());
    const auto first = w.listed();
    ASSERT_TRUE(w.generate());
    EXPECT_EQ(w.listed(), first);
    EXPECT_EQ(w.folder.names().size(), 7u);
}

// Once generation has read a model, the definition screens are asked to show the model it leaves
// in memory as it ends, whichever way it ends: the candidate put into the baseline after a
// cancelled LPAR step, the last scenario after a whole generation. A generation refused before
// any read leaves them alone: they may hold edits not yet stored.
TEST(ScenarioGeneration, TheModelLeftIsShownOnceAModelWasRead) {
    const struct {
        const char* what;
        std::function<void(Wizard&)> setUp;
        bool generated;
        int shows;
        const char* cpu;
    } cases[] = {
        {"a run time out of range", [](Wizard& w) { w.inputs.runTime = "5"; }, false, 0, ""},
        {"an unreadable baseline", [](Wizard& w) { w.inputs.baseline = w.folder.file("missing"); }, false, 0,
         ""},
        {"Cancel on the first LPAR step", [](Wizard& w) { w.steps.cancelAt = 1; }, false, 1, "ABC/100"},
        {"every scenario written", [](Wizard&) {}, true, 1, "XYZ"},
    };
    // A show happens exactly once in every case where a model was read, so the screens are
    // refreshed at the end and not for each scenario written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Wizard w;
        c.setUp(w);
        EXPECT_EQ(w.generate(), c.generated);
        EXPECT_EQ(w.steps.modelShows, c.shows);
        EXPECT_EQ(w.steps.shownCpu, c.cpu);
    }
}

// With 0 baseline CPUs the ratio is taken as 1, not divided. The candidate's LPAR 1 then gets 1 x
// 6 = 6 logical CPs, exactly its CPU count.
TEST(ScenarioGeneration, BaselineWithoutCpusDividesByNothing) {
    Wizard w;
    Model base = test::wizardBaseline();
    base.configuration.cpuCount = 0;
    noteBaselineLcpuRatios(base, w.wizard);
    EXPECT_FLOAT_EQ(w.wizard.lcpuRatio[1], 1);
    Model candidate = base;
    candidate.configuration.cpuCount = 6;
    rescaleLogicalCpus(candidate, w.wizard);
    EXPECT_FLOAT_EQ(candidate.lpars[1].logicalCpus, 6);
}

} // namespace
} // namespace quellsim
