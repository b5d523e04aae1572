// The multi-image run wizard's run from the screens' texts to the run list, on real model files
// and real engine runs, and the ways it ends early.

#include "miwizard/mi_wizard_run.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "files/folder_lock.h"
#include "miwizard/headless_wizard_host.h"
#include "sim/sim_fixtures.h"
#include "support/model_file_dir.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;
using test::fileContents;
using test::HeadlessWizardHost;
using test::ScriptedUserPort;

// Image A models SYSA on 4 CPs of 100 MIPS beside SHARED; image B models SYSB on 2 CPs of 150
// beside SYSA (an image of the run) and SHARED (carried for image A).
Model imageA() {
    Model m = test::makeModel(4, 100, 0.01, 20);
    m.configuration.title = "Image A";
    test::addLpar(m, kGeneralType, 2, 60, 0);
    test::addLpar(m, kGeneralType, 2, 40, 40);
    m.lpars[1].name = "SYSA";
    m.lpars[2].name = "SHARED";
    test::addWorkload(m, {.type = "S", .pathLength = 2, .arrivalRate = 10});
    return m;
}

Model imageB() {
    Model m = test::makeModel(2, 150, 0.01, 20);
    m.configuration.title = "Image B";
    test::addLpar(m, kGeneralType, 1, 50, 0);
    test::addLpar(m, kGeneralType, 1, 25, 30);
    test::addLpar(m, kGeneralType, 1, 25, 40);
    m.lpars[1].name = "SYSB";
    m.lpars[2].name = "SYSA";
    m.lpars[3].name = "SHARED";
    test::addWorkload(m, {.type = "S", .pathLength = 3, .arrivalRate = 5});
    return m;
}

class MiWizardRunTest : public ::testing::Test, protected test::ModelFileDir {
  protected:
    MiWizardRunTest() : ModelFileDir("quellsim_mi_wizard") {}
    void SetUp() override {
        write(imageA(), "a.sim");
        write(imageB(), "b.sim");
        inputs.imageCount = 2;
        inputs.imageRow[1] = path("a.sim");
        inputs.imageRow[2] = path("b") + "   "; // no extension, trailing blanks: ".SIM" is added
        inputs.intervalType = "Yearly";
        inputs.intervalCount = "0";
        inputs.rateCount = "0";
        inputs.runTime = "10";
        inputs.processorCount = "1";
        for (auto& row : inputs.processors) {
            row.description = "T-A";
            row.speed = "100";
            row.cpus = "4";
        }
        write(imageB(), "b.SIM");
        fs::remove(dir / "b.sim");
        model.fileName = path("open.sim");
        model.originalFileName = model.fileName;
        write(imageA(), "open.sim");
    }
    Model readBack(const std::string& fullPath) const { return readModel(fullPath); }
    MiWizardEnd runIt() { return RunMultiImageWizard(records, host, inputs); }
    bool said(const std::string& title, const std::string& text) const {
        return std::any_of(port.messages.begin(), port.messages.end(),
                           [&](const auto& m) { return m.title == title && m.text == text; });
    }
    // The names in the folder but the person's lock file, which stays in every folder they save into.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != replacement::lockFileName())
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Model model;
    RunState run;
    RunList runList;
    MultiImageModel mi;
    GrowthPlan plan;
    WizardState wizard;
    ScriptedUserPort port;
    MiWizardRecords records{model, run, runList, mi, plan, wizard, port};
    HeadlessWizardHost host{model, run, runList, plan, port};
    MiWizardInputs inputs;
};

TEST_F(MiWizardRunTest, TwoImagesOnTwoProcessorsWithOneGrowthRateListEveryModelInOrder) {
    inputs.processorCount = "2";
    inputs.processors[1].description = "T-B";
    inputs.processors[1].cpus = "6";
    inputs.rateCount = "1";
    inputs.intervalCount = "1";
    host.growthPage = [&](ProcessorType) {
        plan.table(kGeneralType)[1][1] = 10;
        plan.table(kGeneralType)[2][1] = 20;
        return std::string(" 1");
    };
    // A figure an earlier run left for image 2 is never taken for this run's.
    mi.measurement.modelMips[kXetaType][2] = 999;
    const std::string a = fileContents(dir / "a.sim");
    const std::string b = fileContents(dir / "b.SIM");

    ASSERT_EQ(runIt(), MiWizardEnd::ListRun) << (port.messages.empty() ? "" : port.messages.back().text);

    const std::string A = path("a"), B = path("b");
    const std::vector<std::string> expected = {
        A + ".BaseRun.SIM",
        A + ".Image #1.T-A.Base.SIM",
        A + ".Image #1.T-A.Yearly1@10%-Growth #1.SIM",
        A + ".Image #1.T-B.Base.SIM",
        A + ".Image #1.T-B.Yearly1@10%-Growth #1.SIM",
        B + ".BaseRun.SIM",
        B + ".Image #2.T-A.Base.SIM",
        B + ".Image #2.T-A.Yearly1@20%-Growth #1.SIM",
        B + ".Image #2.T-B.Base.SIM",
        B + ".Image #2.T-B.Yearly1@20%-Growth #1.SIM",
    };
    EXPECT_EQ(host.listRun, expected);
    EXPECT_EQ(host.listRuns, 1);
    EXPECT_EQ(run.runMode, 2);
    EXPECT_EQ(host.wizardHides, 1);

    // The base models were written for both processors and are gone at the hand-off.
    for (const char* p : {"T-A", "T-B"})
        for (int i : {1, 2}) {
            const std::string base = (i == 1 ? A : B) + ".BASE" + std::to_string(i) + "." + p + ".SIM";
            EXPECT_NE(std::find(host.writes.begin(), host.writes.end(), base), host.writes.end()) << base;
            EXPECT_FALSE(fs::exists(base)) << base;
        }
    // Every listed file is on disk, beside its input, and nothing else was added; the inputs and
    // the open model are untouched.
    std::vector<std::string> want = {"a.sim", "b.SIM", "open.sim"};
    for (const auto& f : expected)
        want.push_back(fs::path(f).filename().string());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(filesInDir(), want);
    EXPECT_EQ(fileContents(dir / "a.sim"), a);
    EXPECT_EQ(fileContents(dir / "b.SIM"), b);

    // Only a general growth page (no image has XETA or YOTA CPs); LPAR screens per processor.
    EXPECT_EQ(host.growthPages, std::vector<ProcessorType>{kGeneralType});
    EXPECT_EQ(host.reviews, (std::vector<std::pair<int, int>>{{kGeneralType, 1}, {kGeneralType, 2}}));
    // Four scenarios converged, the monitor shown after each.
    EXPECT_EQ(host.monitorShows, 4);
    EXPECT_EQ(mi.combined[kXetaType].mips[2], 0);

    // Image 2's growth scenario on processor 2: its own LPAR first, image 1's in its place,
    // the wizard's run time, the title, and its workload grown by its own row's 20 %.
    const Model s = readBack(expected[9]);
    EXPECT_EQ(s.configuration.title.trimmed(), "Wiz Created for Image #2 on T-B-Yearly1@20%-Growth #1");
    EXPECT_EQ(s.configuration.totalRunTime, 10);
    EXPECT_EQ(s.configuration.cpuCount, 6);
    EXPECT_EQ(s.configuration.cpuDescription.trimmed(), "T-B");
    ASSERT_EQ(s.configuration.lparCount, 4);
    EXPECT_EQ(s.lpars[1].name, "SYSB");
    EXPECT_EQ(s.lpars[2].name, "SYSA");
    EXPECT_EQ(s.lpars[3].name, "SHARED");
    EXPECT_EQ(s.lpars[4].name, "Other");
    EXPECT_DOUBLE_EQ(s.workloads[1].arrivalRate, 5 * static_cast<double>(1.2f));
    // After the convergence image 1's LPAR holds image 1's latest measured MIPS.
    EXPECT_GT(s.lpars[2].mips, 0);
    const Model baseRun = readBack(expected[0]);
    EXPECT_EQ(baseRun.configuration.title.trimmed(), "Image A");
    EXPECT_EQ(baseRun.configuration.totalRunTime, 10);
    EXPECT_EQ(baseRun.configuration.cpuCount, 4);
}

TEST_F(MiWizardRunTest, ScenariosFollowTheBaseRateByRateAndEachGrowsFromTheBaseModel) {
    // One image, two growth rates, 2.5 intervals (the whole part counts).
    inputs.imageCount = 1;
    inputs.rateCount = "2";
    inputs.intervalCount = "2.5";
    host.growthPage = [&](ProcessorType) {
        plan.table(kGeneralType)[1][1] = 10;
        plan.table(kGeneralType)[1][2] = 50;
        return std::string(" 2");
    };
    ASSERT_EQ(runIt(), MiWizardEnd::ListRun) << (port.messages.empty() ? "" : port.messages.back().text);
    const std::string A = path("a") + ".Image #1.T-A.";
    EXPECT_EQ(host.listRun,
              (std::vector<std::string>{path("a.BaseRun.SIM"), A + "Base.SIM",
                                        A + "Yearly1@10%-Growth #1.SIM", A + "Yearly2@10%-Growth #1.SIM",
                                        A + "Yearly1@50%-Growth #2.SIM", A + "Yearly2@50%-Growth #2.SIM"}));
    // Built in the order listed, each converged in two passes of its one image.
    std::vector<std::string> scenarioRuns;
    std::copy_if(host.ranFiles.begin(), host.ranFiles.end(), std::back_inserter(scenarioRuns),
                 [](const std::string& f) { return f.find(".Image #") != std::string::npos; });
    std::vector<std::string> expectedRuns;
    for (std::size_t n = 1; n < host.listRun.size(); ++n)
        expectedRuns.insert(expectedRuns.end(), 2, host.listRun[n]);
    EXPECT_EQ(scenarioRuns, expectedRuns);
    // Growth compounds over the intervals of one scenario and starts again from the base model
    // for the next: 10 a second grown by 1.1 twice, then by 1.5 once.
    const auto rate = [&](const std::string& tag) {
        return readBack(A + tag + ".SIM").workloads[1].arrivalRate;
    };
    EXPECT_NEAR(rate("Base"), 10, 1e-9);
    EXPECT_NEAR(rate("Yearly2@10%-Growth #1"), 10 * std::pow(static_cast<double>(1.1f), 2), 1e-6);
    EXPECT_NEAR(rate("Yearly1@50%-Growth #2"), 15, 1e-6);
}

TEST_F(MiWizardRunTest, EntriesAreCheckedBeforeAnyModelIsRead) {
    // Every candidate has 0 CPs: an entry that passes goes on to that check, which stops the run
    // before any model is read.
    for (auto& row : inputs.processors)
        row.cpus = "0";
    const char* candidate = "Processor # 1 needs a CPU Speed above 0 and 1 to 64 CPUs..Press OK to Continue";
    const struct {
        const char* runTime;
        const char* rates;
        const char* intervals;
        const char* processors;
        const char* message;
    } cases[] = {
        {"9.99", "0", "0", "1", "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"10000.5", "0", "0", "1", "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"", "0", "0", "1", "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"abc", "0", "0", "1", "Model Run Time must be between 10 and 10,000..Press OK to Continue"},
        {"400", "6", "0", "1", "# of Growth Rates must be between 0 and 5..Press OK to Continue"},
        {"400", "5.5", "0", "1", "# of Growth Rates must be between 0 and 5..Press OK to Continue"},
        {"400", "", "0", "1", "# of Growth Rates must be between 0 and 5..Press OK to Continue"},
        {"400", "0", " 3", "1", "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "0", "45", "1", "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "0", "4.5", "1", "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "0", "", "1", "Number Of Intervals must be between 0 and 4..Press OK to Continue"},
        {"400", "0", "0", "9", "Number of Processors must be between 1 and 8..Press OK to Continue"},
        {"400", "0", "0", "0", "Number of Processors must be between 1 and 8..Press OK to Continue"},
        // The accepted ends of each entry.
        {"10", "0", "0", "1", candidate},
        {"10000", "5", "4", "8", candidate},
        {"400", "5", "1", "1", candidate},
        {"400", "1", "4", "1", candidate},
    };
    const auto refusedWith = [&](const std::string& message, const std::string& what) {
        port.messages.clear();
        EXPECT_EQ(runIt(), MiWizardEnd::BadEntry) << what;
        ASSERT_EQ(port.messages.size(), 1u) << what;
        EXPECT_EQ(port.messages[0].title, "Value Error") << what;
        EXPECT_EQ(port.messages[0].text, message) << what;
    };
    for (const auto& c : cases) {
        inputs.runTime = c.runTime;
        inputs.rateCount = c.rates;
        inputs.intervalCount = c.intervals;
        inputs.processorCount = c.processors;
        refusedWith(c.message,
                    std::string(c.runTime) + "|" + c.rates + "|" + c.intervals + "|" + c.processors);
        if (std::string(c.message) == candidate) {
            EXPECT_EQ(plan.rateCount, std::atoi(c.rates)) << c.rates;
        }
    }
    // A speed the target cannot hold in single precision is no speed: too large for it, or so
    // small that it would become 0.
    inputs.processorCount = "1";
    inputs.processors[0].cpus = "4";
    for (const char* speed : {"1e39", "-1e39", "1e-50", "0"}) {
        inputs.processors[0].speed = speed;
        refusedWith(candidate, speed);
    }
    inputs.processors[0].speed = "100";
    // A candidate whose speed or CPs are no numbers the models could run with.
    inputs.runTime = "400";
    inputs.rateCount = " 3"; // blanks before the rate count are allowed
    inputs.intervalCount = "3x";
    inputs.processorCount = "1";
    inputs.processors[0].cpus = "0";
    port.messages.clear();
    EXPECT_EQ(runIt(), MiWizardEnd::BadEntry);
    EXPECT_EQ(plan.rateCount, 3);
    EXPECT_EQ(port.messages.back().text,
              "Processor # 1 needs a CPU Speed above 0 and 1 to 64 CPUs..Press OK to Continue");
    EXPECT_TRUE(host.reads.empty());
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(MiWizardRunTest, AFractionalNumberOfProcessorsModelsItsWholePart) {
    const char* names[] = {"P1", "P2", "P3", "P4"};
    for (int p = 0; p < 4; ++p)
        inputs.processors[static_cast<std::size_t>(p)].description = names[p];
    host.printCancelled = true; // the base models show which processors were modelled
    const struct {
        const char* typed;
        int modelled;
    } cases[] = {{"1.9", 1}, {"2.5", 2}, {"3.5", 3}, {"3", 3}};
    for (const auto& c : cases) {
        inputs.processorCount = c.typed;
        host.reviews.clear();
        EXPECT_EQ(runIt(), MiWizardEnd::PrintCancelled) << c.typed;
        std::vector<std::pair<int, int>> expected;
        for (int p = 1; p <= c.modelled; ++p)
            expected.emplace_back(kGeneralType, p);
        EXPECT_EQ(host.reviews, expected) << c.typed;
    }
}

TEST_F(MiWizardRunTest, QuestionsAndBadNamesEndTheRunBeforeAnyRead) {
    // A second run while one is going (a click on Run during a simulation) is refused.
    mi.runActive = true;
    EXPECT_EQ(runIt(), MiWizardEnd::Refused);
    EXPECT_EQ(port.beeps, 1);
    mi.runActive = false;
    run.runsInProgress = 1;
    EXPECT_EQ(runIt(), MiWizardEnd::Refused);
    run.runsInProgress = 0;

    inputs.rateCount = "2";
    port.answers = {Answer::No};
    EXPECT_EQ(runIt(), MiWizardEnd::Declined);
    EXPECT_TRUE(said("??", "You selected at least 1 Growth Rate but 0 Time Intervals, Continue Processing?"));

    inputs.rateCount = "0";
    inputs.intervalCount = "2";
    port.answers = {Answer::No};
    EXPECT_EQ(runIt(), MiWizardEnd::Declined);
    EXPECT_TRUE(said("??", "You selected at least 1 Time Interval but 0 Growth Rates, Continue Processing?"));

    inputs.intervalCount = "0";
    inputs.imageRow[2] = "    ";
    EXPECT_EQ(runIt(), MiWizardEnd::BadFileName);
    EXPECT_TRUE(said("Error", "Bad File Name for Input Image # 2"));
    EXPECT_EQ(model.fileName, path("open.sim"));
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(MiWizardRunTest, GeneratedNamesNeverReplaceAnInputTheOpenModelOrEachOther) {
    // Two images whose names differ only in their extension would share every generated name.
    write(imageB(), "a.smx");
    inputs.imageRow[2] = path("a.smx");
    EXPECT_EQ(runIt(), MiWizardEnd::BadFileName);
    EXPECT_TRUE(said("Error", "The model file " + path("a.BaseRun.SIM") +
                                  " would replace another model file of this run. Give the images or the "
                                  "processors other names..Press OK to Continue"));
    EXPECT_TRUE(host.writes.empty());

    // The model that was open when the wizard started.
    inputs.imageRow[2] = path("b.SIM");
    model.originalFileName = path("b.BaseRun.SIM");
    port.messages.clear();
    EXPECT_EQ(runIt(), MiWizardEnd::BadFileName);
    EXPECT_NE(port.messages.back().text.find("would replace the model that was open"), std::string::npos);

    // An input image.
    model.originalFileName = path("open.sim");
    write(imageB(), "a.Image #1.T-A.Base.SIM");
    inputs.imageRow[2] = path("a.Image #1.T-A.Base.SIM");
    port.messages.clear();
    EXPECT_EQ(runIt(), MiWizardEnd::BadFileName);
    EXPECT_NE(port.messages.back().text.find("would replace Input Image # 2"), std::string::npos);
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(MiWizardRunTest, TwoProcessorsWithOneDescriptionGetFilesOfTheirOwn) {
    inputs.processorCount = "2";
    inputs.processors[1].cpus = "8"; // same description, another size
    ASSERT_EQ(runIt(), MiWizardEnd::ListRun);
    const std::string A = path("a"), B = path("b");
    EXPECT_EQ(host.listRun,
              (std::vector<std::string>{A + ".BaseRun.SIM", A + ".Image #1.T-A.Base.SIM",
                                        A + ".Image #1.T-A#2.Base.SIM", B + ".BaseRun.SIM",
                                        B + ".Image #2.T-A.Base.SIM", B + ".Image #2.T-A#2.Base.SIM"}));
    EXPECT_EQ(readBack(A + ".Image #1.T-A.Base.SIM").configuration.cpuCount, 4);
    EXPECT_EQ(readBack(A + ".Image #1.T-A#2.Base.SIM").configuration.cpuCount, 8);
}

TEST_F(MiWizardRunTest, AnUnreadableImageNeverLeadsToAWrite) {
    fs::remove(dir / "b.SIM");
    EXPECT_EQ(runIt(), MiWizardEnd::UnreadableImage);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(host.ranFiles.empty());
}

TEST_F(MiWizardRunTest, AFileThatCanNoLongerBeReadEndsTheRunBeforeTheNextWrite) {
    // Image 2 fails when read for its base model (its third read: two gathering passes before),
    // when read for its baseline-run model (its fifth: base model, skip test before), and its
    // base model fails when read for its scenario. The model in memory is then another file's:
    // nothing more is written from it.
    const struct {
        const char* file;
        int read;
        const char* lastWrite;
        const char* neverWritten;
    } cases[] = {
        {"b.SIM", 3, "a.BASE1.T-A.SIM", "b.BASE2.T-A.SIM"},
        {"b.SIM", 5, "a.BaseRun.SIM", "b.BaseRun.SIM"},
        {"b.BASE2", 1, "a.Image #1.T-A.Base.SIM", "b.Image #2.T-A.Base.SIM"},
    };
    for (const auto& c : cases) {
        host.failReadOf = c.file;
        host.failReadAt = c.read;
        host.writes.clear();
        EXPECT_EQ(runIt(), MiWizardEnd::UnreadableImage) << c.file << c.read;
        ASSERT_FALSE(host.writes.empty());
        EXPECT_EQ(host.writes.back(), path(c.lastWrite)) << c.file << c.read;
        EXPECT_EQ(std::count(host.writes.begin(), host.writes.end(), path(c.neverWritten)), 0)
            << c.neverWritten;
        EXPECT_EQ(host.listRuns, 0);
    }
}

TEST_F(MiWizardRunTest, CancelledLparScreenOrPrintOptionsEndWithoutScenarios) {
    host.cancelledReviews = {{kGeneralType, 1}};
    EXPECT_EQ(runIt(), MiWizardEnd::Cancelled);
    EXPECT_TRUE(host.writes.empty());

    // Cancel on the print option screen: no scenario is written or run, the base models go,
    // and the model that was open is read again.
    host.cancelledReviews.clear();
    host.printCancelled = true;
    host.writes.clear();
    EXPECT_EQ(runIt(), MiWizardEnd::PrintCancelled);
    EXPECT_EQ(host.writes.size(), 2u); // the two base models
    for (const auto& f : host.writes)
        EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(runList.count, 0);
    EXPECT_EQ(host.listRuns, 0);
    EXPECT_EQ(host.reads.back(), path("open.sim"));
    EXPECT_EQ(model.fileName, path("open.sim"));
}

TEST_F(MiWizardRunTest, AStopDuringAConvergenceDeletesOnlyThatScenario) {
    inputs.rateCount = "1";
    inputs.intervalCount = "1";
    host.stopWhen = [](const std::string& file) { return file.find("Growth") != std::string::npos; };
    EXPECT_EQ(runIt(), MiWizardEnd::Stopped);
    for (const char* f :
         {"a.Image #1.T-A.Base.SIM", "b.Image #2.T-A.Base.SIM", "a.BASE1.T-A.SIM", "b.BASE2.T-A.SIM"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    for (const char* f :
         {"a.Image #1.T-A.Yearly1@0%-Growth #1.SIM", "b.Image #2.T-A.Yearly1@0%-Growth #1.SIM"}) {
        EXPECT_NE(std::find(host.writes.begin(), host.writes.end(), path(f)), host.writes.end()) << f;
        EXPECT_FALSE(fs::exists(dir / f)) << f;
    }
    EXPECT_EQ(model.fileName, path("open.sim"));
    EXPECT_EQ(host.listRuns, 0);
    EXPECT_EQ(host.monitorUnloads, 1);
}

TEST_F(MiWizardRunTest, AScenarioThatNeverAgreesEndsAtThePassLimit) {
    host.fakeBusy = [](const std::string& file) {
        return file.find("Image #1") != std::string::npos ? 10.0 : 50.0;
    };
    EXPECT_EQ(runIt(), MiWizardEnd::PassLimit);
    const auto scenarioRuns =
        std::count_if(host.ranFiles.begin(), host.ranFiles.end(),
                      [](const std::string& f) { return f.find(".Image #") != std::string::npos; });
    EXPECT_EQ(scenarioRuns, 2 * 50);
    EXPECT_EQ(port.messages.back().title, "Run Stopped");
    EXPECT_EQ(host.listRuns, 0);
}

TEST_F(MiWizardRunTest, GrowthPercentagesAndTheRateCountAreCheckedAfterThePages) {
    inputs.rateCount = "1";
    inputs.intervalCount = "1";
    host.printCancelled = true; // the run need not go further than the base models
    const struct {
        float percent;
        std::string rateText;
        MiWizardEnd end;
        const char* message;
    } cases[] = {
        {500, " 1", MiWizardEnd::PrintCancelled, nullptr},
        {-500, " 1", MiWizardEnd::PrintCancelled, nullptr},
        {500.5f, " 1", MiWizardEnd::GrowthRejected,
         "Model Growth % must be between -500 and 500..Press OK to Continue"},
        {-500.5f, " 1", MiWizardEnd::GrowthRejected,
         "Model Growth % must be between -500 and 500..Press OK to Continue"},
        // Rates beyond the count entered on the page are not checked.
        {900, " 0", MiWizardEnd::PrintCancelled, nullptr},
        {0, " 6", MiWizardEnd::GrowthRejected, "Error! You cannot specify more than 5 Growth Rates."},
    };
    for (const auto& c : cases) {
        host.growthPage = [&](ProcessorType) {
            plan.table(kGeneralType)[3][1] = c.percent;
            return c.rateText;
        };
        port.messages.clear();
        port.answers = {Answer::Yes};
        EXPECT_EQ(runIt(), c.end) << c.percent << c.rateText;
        if (c.message) {
            EXPECT_EQ(port.messages.back().text, c.message);
        }
    }
}

TEST_F(MiWizardRunTest, TheFirstBaseScenarioCanBeSkippedWhenItRepeatsTheBaseline) {
    // Both images on the first candidate's processor, each listing the other's LPAR: the base
    // model has the images' LPARs and an "Other" row of 0 MIPS.
    Model one = test::makeModel(4, 100, 0.01, 20);
    one.configuration.cpuDescription = "T-A";
    test::addLpar(one, kGeneralType, 2, 50, 0);
    test::addLpar(one, kGeneralType, 2, 50, 20);
    one.lpars[1].name = "SYS1";
    one.lpars[2].name = "SYS2";
    test::addWorkload(one, {.type = "S", .pathLength = 2, .arrivalRate = 10});
    Model two = one;
    two.lpars[1].name = "SYS2";
    two.lpars[2].name = "SYS1";
    write(one, "a.sim");
    write(two, "b.SIM");
    port.answers = {Answer::Yes};
    ASSERT_EQ(runIt(), MiWizardEnd::ListRun);
    EXPECT_TRUE(
        said("Warning",
             "Looks like the first Processor to be modeled is the same as the Baseline Processor, Do you "
             "want to skip the first interval for the first Processor? This may prevent a duplicate Model "
             "being run."));
    EXPECT_EQ(host.listRun, (std::vector<std::string>{path("a.BaseRun.SIM"), path("b.BaseRun.SIM")}));
    EXPECT_FALSE(fs::exists(dir / "a.Image #1.T-A.Base.SIM"));
}

TEST_F(MiWizardRunTest, XetaIsGatheredShownAndModelledOnlyForTheProcessorsThatChooseIt) {
    // Both images have XETA CPs with an LPAR of their own and one shared XETA LPAR.
    for (const char* name : {"a.sim", "b.SIM"}) {
        Model m = name[0] == 'a' ? imageA() : imageB();
        m.xeta.available = 1;
        m.xeta.cpuCount = 2;
        m.xeta.cpuSpeed = 200;
        m.xeta.crossover = name[0] == 'b' ? 1 : 0;
        test::addLpar(m, kXetaType, 1, 60, 0);
        test::addLpar(m, kXetaType, 1, 40, 50);
        m.xetaLpars[1].name = m.lpars[1].name;
        m.xetaLpars[2].name = "ZSHARE";
        m.xeta.lparRows = 2;
        m.workloads[1].xetaPathLength = 1;
        write(m, name);
    }
    inputs.processorCount = "2";
    inputs.processors[1].description = "T-B";
    inputs.processors[1].xeta = true;
    inputs.processors[1].xetaDescription = "XP";
    inputs.processors[1].xetaSpeed = "300";
    inputs.processors[1].xetaCpus = "3";
    ASSERT_EQ(runIt(), MiWizardEnd::ListRun) << (port.messages.empty() ? "" : port.messages.back().text);

    EXPECT_TRUE(
        said("XETA LPARs",
             "Image # 1 contains Special Purpose CP LPARs, Press OK to choose which LPARs to Include"));
    // ZSHARE is carried once: image 2's chooser offers it at N.
    const auto xetaLists = std::count_if(host.lists.begin(), host.lists.end(),
                                         [](const InclusionList& l) { return l.type == kXetaType; });
    EXPECT_EQ(xetaLists, 2);
    EXPECT_EQ(host.lists.back().preset, (std::vector<bool>{false, false}));
    EXPECT_EQ(host.growthPages, (std::vector<ProcessorType>{kGeneralType, kXetaType}));
    EXPECT_EQ(host.reviews,
              (std::vector<std::pair<int, int>>{{kGeneralType, 1}, {kGeneralType, 2}, {kXetaType, 2}}));

    const Model onA = readBack(path("b.Image #2.T-A.Base.SIM"));
    EXPECT_EQ(onA.xeta.available, 0);
    const Model onB = readBack(path("b.Image #2.T-B.Base.SIM"));
    EXPECT_EQ(onB.xeta.available, 1);
    EXPECT_EQ(onB.xeta.cpuCount, 3);
    EXPECT_EQ(onB.xeta.cpuSpeed, 300);
    EXPECT_EQ(onB.xeta.crossover, 1); // image 2's own flag
    ASSERT_EQ(onB.xeta.lparCount, 4);
    EXPECT_EQ(onB.xetaLpars[1].name, "SYSB");
    EXPECT_EQ(onB.xetaLpars[2].name, "SYSA");
    EXPECT_EQ(onB.xetaLpars[3].name, "ZSHARE");
    EXPECT_EQ(onB.xetaLpars[4].name, "Other");
    EXPECT_EQ(readBack(path("a.Image #1.T-B.Base.SIM")).xeta.crossover, 0);
}

TEST_F(MiWizardRunTest, YotaIsGatheredShownAndModelledOnlyForTheProcessorsThatChooseIt) {
    // Both images have YOTA CPs with an LPAR of their own and YSHARE; image A also lists image
    // B's own LPAR, which the gathering already holds.
    for (const char* name : {"a.sim", "b.SIM"}) {
        const bool a = name[0] == 'a';
        Model m = a ? imageA() : imageB();
        m.yota.available = 1;
        m.yota.cpuCount = 2;
        m.yota.cpuSpeed = 200;
        test::addLpar(m, kYotaType, 1, 60, 0);
        test::addLpar(m, kYotaType, 1, 40, 40);
        m.yotaLpars[1].name = m.lpars[1].name;
        m.yotaLpars[2].name = "YSHARE";
        if (a) {
            test::addLpar(m, kYotaType, 1, 10, 30);
            m.yotaLpars[3].name = "SYSB";
        }
        m.yota.lparRows = m.yota.lparCount;
        m.workloads[1].yotaPathLength = 1;
        write(m, name);
    }
    // Only the second candidate has YOTA CPs; the first row's count is still the logical CPs of
    // every combined YOTA row.
    inputs.processorCount = "2";
    for (auto& row : inputs.processors)
        row.yotaCpus = "2";
    inputs.processors[1].description = "T-B";
    inputs.processors[1].yota = true;
    inputs.processors[1].yotaDescription = "YP";
    inputs.processors[1].yotaSpeed = "300";
    inputs.processors[1].yotaCpus = "3";
    inputs.rateCount = "1";
    inputs.intervalCount = "1";
    host.growthPage = [&](ProcessorType kind) {
        if (kind == kYotaType)
            plan.table(kYotaType)[3][1] = 10; // YSHARE grows 10 % a year
        return std::string(" 1");
    };
    // What the YOTA LPAR screen of processor 2 is offered, and an overhead typed on it.
    std::string offeredDescription;
    double offeredSpeed = 0, offeredOverhead = -1;
    int offeredCpus = 0, offeredRows = 0;
    host.onReview = [&](int type, int) {
        if (type != kYotaType)
            return;
        offeredDescription = model.yota.cpuDescription.trimmed();
        offeredSpeed = model.yota.cpuSpeed;
        offeredCpus = model.yota.cpuCount;
        offeredRows = model.yota.lparRows;
        offeredOverhead = model.yota.lparOverhead;
        model.yota.lparOverhead = 2;
    };
    ASSERT_EQ(runIt(), MiWizardEnd::ListRun) << (port.messages.empty() ? "" : port.messages.back().text);

    // The gathering: a message and a chooser per image, YSHARE carried once, an image's own
    // LPAR name never offered at Y.
    for (const char* j : {"1", "2"})
        EXPECT_TRUE(
            said("YOTA LPARs", std::string("Image # ") + j +
                                   " contains YOTA CP LPARs, Press OK to choose which LPARs to Include"))
            << j;
    EXPECT_FALSE(std::any_of(port.messages.begin(), port.messages.end(),
                             [](const auto& m) { return m.title == "XETA LPARs"; }));
    std::vector<InclusionList> yotaLists;
    std::copy_if(host.lists.begin(), host.lists.end(), std::back_inserter(yotaLists),
                 [](const InclusionList& l) { return l.type == kYotaType; });
    ASSERT_EQ(yotaLists.size(), 2u);
    EXPECT_EQ(yotaLists[0].title, "Choose LPARs from Image # 1 to be included in Target Configurations for ");
    EXPECT_EQ(yotaLists[0].processorType, "YOTA CPs");
    EXPECT_EQ(yotaLists[0].names, (std::vector<std::string>{"SYSA", "YSHARE", "SYSB"}));
    EXPECT_EQ(yotaLists[0].preset, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(yotaLists[1].preset, (std::vector<bool>{false, false}));
    EXPECT_GT(mi.measurement.modelMips[kYotaType][1], 0);
    EXPECT_GT(mi.measurement.modelMips[kYotaType][2], 0);

    // A YOTA growth page, and a YOTA LPAR screen for the processor that has YOTA CPs only, with
    // that processor's YOTA CPs in its header and the overhead at 0.
    EXPECT_EQ(host.growthPages, (std::vector<ProcessorType>{kGeneralType, kYotaType}));
    EXPECT_EQ(host.reviews,
              (std::vector<std::pair<int, int>>{{kGeneralType, 1}, {kGeneralType, 2}, {kYotaType, 2}}));
    EXPECT_EQ(offeredDescription, "YP");
    EXPECT_EQ(offeredSpeed, 300);
    EXPECT_EQ(offeredCpus, 3);
    EXPECT_EQ(offeredRows, 4);
    EXPECT_EQ(offeredOverhead, 0);

    // Processor 1's models have no YOTA CPs; processor 2's have its YOTA processor and the
    // combined YOTA table with the image's own LPAR first.
    EXPECT_EQ(readBack(path("a.Image #1.T-A.Base.SIM")).yota.available, 0);
    EXPECT_EQ(readBack(path("b.Image #2.T-A.Base.SIM")).yota.available, 0);
    const Model onB = readBack(path("b.Image #2.T-B.Base.SIM"));
    EXPECT_EQ(onB.yota.available, 1);
    EXPECT_EQ(onB.yota.cpuDescription.trimmed(), "YP");
    EXPECT_EQ(onB.yota.cpuSpeed, 300);
    EXPECT_EQ(onB.yota.cpuCount, 3);
    EXPECT_EQ(onB.yota.lparOverhead, 2);
    ASSERT_EQ(onB.yota.lparCount, 4);
    const char* rows[] = {"", "SYSB", "SYSA", "YSHARE", "Other"};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(onB.yotaLpars[r].name, rows[r]) << r;
        EXPECT_EQ(onB.yotaLpars[r].logicalCpus, 2) << r;
    }
    EXPECT_EQ(onB.yotaLpars[3].mips, 40);
    EXPECT_EQ(onB.yotaLpars[4].mips, 0);
    EXPECT_EQ(readBack(path("a.Image #1.T-B.Base.SIM")).yotaLpars[1].name, "SYSA");
    // The growth scenario grows every YOTA row by its own row's growth.
    const Model grown = readBack(path("b.Image #2.T-B.Yearly1@0%-Growth #1.SIM"));
    EXPECT_NEAR(grown.yotaLpars[3].mips, 44, 0.01);

    // A Y on a candidate row beyond the processors in use chooses nothing: no YOTA gathering
    // and no YOTA LPAR screen, while the last image's YOTA LPARs still get their growth page.
    inputs.processorCount = "1";
    host.lists.clear();
    host.reviews.clear();
    host.growthPages.clear();
    port.messages.clear();
    ASSERT_EQ(runIt(), MiWizardEnd::ListRun) << (port.messages.empty() ? "" : port.messages.back().text);
    EXPECT_FALSE(std::any_of(port.messages.begin(), port.messages.end(),
                             [](const auto& m) { return m.title == "YOTA LPARs"; }));
    EXPECT_TRUE(std::none_of(host.lists.begin(), host.lists.end(),
                             [](const InclusionList& l) { return l.type == kYotaType; }));
    EXPECT_EQ(host.reviews, (std::vector<std::pair<int, int>>{{kGeneralType, 1}}));
    EXPECT_EQ(host.growthPages, (std::vector<ProcessorType>{kGeneralType, kYotaType}));
    EXPECT_EQ(readBack(path("b.Image #2.T-A.Base.SIM")).yota.available, 0);
}

} // namespace
} // namespace quellsim
