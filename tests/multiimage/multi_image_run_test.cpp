// The multi-image Run from the screen's texts to the agreed output models, on real model
// files and real engine runs, and the ways a Run ends early.

#include "multiimage/multi_image_run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "multiimage/headless_image_host.h"
#include "sim/sim_fixtures.h"
#include "support/model_file_dir.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;
using test::HeadlessImageHost;
using test::fileContents;
using test::ScriptedUserPort;

void nameLpar(Model& m, int type, int row, const char* name) {
    lparTable(m, type)[row].name = name;
}

// Image A models SYSA on 4 CPs of 100 MIPS and shares them with SHARED; image B models SYSB
// and lists SYSA (an image of the Run), SHARED (already carried for image A) and ONLYB.
Model imageA() {
    Model m = test::makeModel(4, 100, 0.01, 20);
    m.configuration.title = "Image A";
    test::addLpar(m, kGeneralType, 2, 60, 0);
    test::addLpar(m, kGeneralType, 2, 40, 40);
    nameLpar(m, kGeneralType, 1, "SYSA");
    nameLpar(m, kGeneralType, 2, "SHARED");
    test::addWorkload(m, {.type = "S", .pathLength = 2, .arrivalRate = 10});
    return m;
}

Model imageB() {
    Model m = test::makeModel(2, 150, 0.01, 20);
    m.configuration.title = "Image B";
    test::addLpar(m, kGeneralType, 1, 50, 0);
    test::addLpar(m, kGeneralType, 1, 20, 30);
    test::addLpar(m, kGeneralType, 1, 20, 40);
    test::addLpar(m, kGeneralType, 1, 10, 15);
    nameLpar(m, kGeneralType, 1, "SYSB");
    nameLpar(m, kGeneralType, 2, "SYSA");
    nameLpar(m, kGeneralType, 3, "SHARED");
    nameLpar(m, kGeneralType, 4, "ONLYB");
    test::addWorkload(m, {.type = "S", .pathLength = 3, .arrivalRate = 5});
    return m;
}

class MultiImageRunTest : public ::testing::Test, protected test::ModelFileDir {
  protected:
    MultiImageRunTest() : ModelFileDir("quellsim_multi_image") {}
    void SetUp() override {
        write(imageA(), "a.sim");
        write(imageB(), "b.sim");
        inputs.imageCount = 2;
        inputs.inputRow[1] = path("a.sim");
        inputs.inputRow[2] = path("b.sim");
        inputs.outputRow[1] = path("outa");
        inputs.outputRow[2] = path("outb");
        inputs.cpuDescription = "TARGET-4";
        inputs.cpuSpeed = "100";
        inputs.cpuCount = "4";
        model.fileName = "/before/run.sim";
    }
    Model readBack(const std::string& name) const { return readModel(path(name)); }
    MultiImageRunEnd runIt() { return RunMultiImage(mi, model, run, port, host, inputs); }
    bool saidAgreement() const {
        for (const auto& m : port.messages)
            if (m.text == "All models are within 1.25% of each other")
                return true;
        return false;
    }

    MultiImageModel mi;
    Model model;
    RunState run;
    ScriptedUserPort port;
    HeadlessImageHost host{model, run, port};
    MultiImageRunInputs inputs;
};

TEST_F(MultiImageRunTest, TwoImagesCombineIntoTwoModelsThatAgree) {
    const std::string a = fileContents(dir / "a.sim");
    const std::string b = fileContents(dir / "b.sim");
    ASSERT_EQ(runIt(), MultiImageRunEnd::Agreed);

    // The inclusion lists: image B's own LPAR and SHARED, carried for image A, stand on N.
    ASSERT_EQ(host.lists.size(), 2u);
    EXPECT_EQ(host.lists[0].preset, (std::vector<bool>{false, true}));
    EXPECT_EQ(host.lists[1].preset, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(host.reviewed, std::vector<int>{kGeneralType});

    // The combined general table: own rows, carried rows in the order chosen, "Other".
    const CombinedLparTable& t = mi.combined[kGeneralType];
    ASSERT_EQ(mi.combinedLparCount[kGeneralType], 5);
    // The own rows hold the MIPS of the measuring runs (the convergence passes measure anew).
    EXPECT_GT(t.mips[1], 0);
    EXPECT_GT(t.mips[2], 0);
    const double total = static_cast<double>(t.mips[1]) + t.mips[2] + 55;

    Model outA = readBack("outa.SIM");
    Model outB = readBack("outb.SIM");
    const char* rowsA[] = {"SYSA", "SYSB", "SHARED", "ONLYB", "Other"};
    const char* rowsB[] = {"SYSB", "SYSA", "SHARED", "ONLYB", "Other"};
    float weightSum = 0;
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(outA.lpars[r].name, rowsA[r - 1]);
        EXPECT_EQ(outB.lpars[r].name, rowsB[r - 1]);
        EXPECT_EQ(outA.lpars[r].logicalCpus, 4);
        EXPECT_EQ(outA.lpars[r].weight, outB.lpars[exchangedRow(2, r)].weight);
        weightSum += t.weight[r];
    }
    EXPECT_NEAR(weightSum, 100, 1e-3);
    EXPECT_FLOAT_EQ(outA.lpars[1].weight, static_cast<float>(100 * t.mips[1] / total));
    EXPECT_FLOAT_EQ(outA.lpars[3].weight, static_cast<float>(100 * 40 / total));
    EXPECT_EQ(outA.lpars[5].weight, 0);
    EXPECT_EQ(outA.lpars[5].mips, 0);
    EXPECT_EQ(outA.configuration.title.trimmed(), "Multi Image Model for SYSA");
    EXPECT_EQ(outB.configuration.title.trimmed(), "Multi Image Model for SYSB");
    EXPECT_EQ(outA.configuration.lparCount, 5);
    EXPECT_EQ(outB.configuration.cpuCount, 4);
    EXPECT_EQ(outB.configuration.cpuDescription.trimmed(), "TARGET-4");
    // Each output model keeps its own run time and workloads.
    EXPECT_DOUBLE_EQ(outB.configuration.totalRunTime, 20);
    EXPECT_DOUBLE_EQ(outB.workloads[1].pathLength, 3);

    // The convergence passes fed each image's latest MIPS into the other's model.
    EXPECT_EQ(outA.lpars[2].mips, mi.measurement.modelMips[kGeneralType][2]);
    EXPECT_EQ(outB.lpars[2].mips, mi.measurement.modelMips[kGeneralType][1]);
    EXPECT_TRUE(imagesAgree(mi));
    // Two image runs, then at least two passes of two runs.
    EXPECT_GE(host.runs, 6);
    EXPECT_EQ(host.runs % 2, 0);
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back().title, "Run Completed");
    EXPECT_EQ(port.messages.back().text, "All models are within 1.25% of each other");
    EXPECT_EQ(host.monitorShows, 1);
    EXPECT_EQ(host.monitorUnloads, 1);
    // The input images are never written.
    EXPECT_EQ(fileContents(dir / "a.sim"), a);
    EXPECT_EQ(fileContents(dir / "b.sim"), b);
    EXPECT_EQ(model.fileName, path("outa.SIM"));
    EXPECT_FALSE(mi.runActive);
}

TEST_F(MultiImageRunTest, BadOrCollidingNamesEndTheRunBeforeAnyRead) {
    struct Case {
        const char* what;
        std::string output1, input2, output2;
        const char* message;
    };
    const Case cases[] = {
        {"blank output 2", path("outa"), path("b.sim"), "   ", "Bad File Name for Output Image # 2"},
        {"empty input 2", path("outa"), "", path("outb"), "Bad File Name for Input Image # 2"},
        {"output names an input", (dir / "sub" / ".." / "b.sim").string(), path("b.sim"), path("outb"),
         "Output Image # 1 would overwrite Input Image # 2"},
        {"two outputs name one file", path("c"), path("b.sim"), path("c.SIM"),
         "Output Image # 2 would overwrite Output Image # 1"},
        // "a" stands for the existing a.sim, input 1, rather than for a second file a.SIM.
        {"an output named as an input but for the case of its extension", path("a"), path("b.sim"), path("outb"),
         "Output Image # 1 would overwrite Input Image # 1"},
    };
    fs::create_directories(dir / "sub");
    for (const Case& c : cases) {
        inputs.outputRow[1] = c.output1;
        inputs.inputRow[2] = c.input2;
        inputs.outputRow[2] = c.output2;
        port.messages.clear();
        host.reads.clear();
        EXPECT_EQ(runIt(), MultiImageRunEnd::BadFileName) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, "Error");
        EXPECT_EQ(port.messages[0].text, c.message) << c.what;
        EXPECT_TRUE(host.reads.empty()) << c.what;
        EXPECT_EQ(model.fileName, "/before/run.sim") << c.what;
        EXPECT_EQ(run.statusCode, 1);
    }
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(MultiImageRunTest, UnsavedEditsAreAskedAboutFirst) {
    model.changed = 1;
    host.keepEdits = false;
    EXPECT_EQ(runIt(), MultiImageRunEnd::Refused);
    EXPECT_EQ(host.unsavedQuestions, 1);
    EXPECT_TRUE(host.reads.empty());
    EXPECT_EQ(model.fileName, "/before/run.sim");

    host.keepEdits = true;
    host.cancelledReviews = {kGeneralType};
    EXPECT_EQ(runIt(), MultiImageRunEnd::Cancelled);
    EXPECT_EQ(host.unsavedQuestions, 2);
}

TEST_F(MultiImageRunTest, AnUnreadableImageEndsTheRunWithTheReadersMessage) {
    inputs.inputRow[2] = path("missing.sim");
    EXPECT_EQ(runIt(), MultiImageRunEnd::UnreadableImage);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, modelReadErrorTitle(path("missing.sim")));
    EXPECT_EQ(host.runs, 0);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(model.fileName, "/before/run.sim");
    EXPECT_EQ(host.captions.back(), "/before/run.sim");
    EXPECT_FALSE(fs::exists(dir / "outa.SIM"));
}

TEST_F(MultiImageRunTest, ARefusedRunIsNeverMeasured) {
    // Image 2's measuring run is refused: its figures stay what they were, and the Run ends.
    mi.measurement.modelMips[kGeneralType][2] = -7;
    host.refusedRuns = {2};
    EXPECT_EQ(runIt(), MultiImageRunEnd::RunRefused);
    EXPECT_EQ(mi.measurement.modelMips[kGeneralType][2], -7);
    EXPECT_GT(mi.measurement.modelMips[kGeneralType][1], 0);
    EXPECT_TRUE(host.writes.empty());

    // A refused convergence run: nothing fed from it, no agreement claimed.
    HeadlessImageHost again(model, run, port);
    again.refusedRuns = {4};
    port.messages.clear();
    EXPECT_EQ(RunMultiImage(mi, model, run, port, again, inputs), MultiImageRunEnd::RunRefused);
    EXPECT_EQ(again.runs, 4);
    // Only image 1's first-pass figures were fed: into model B; model A was written once.
    EXPECT_EQ(again.writes, (std::vector<std::string>{path("outa.SIM"), path("outb.SIM"), path("outb.SIM")}));
    EXPECT_FALSE(saidAgreement());
    EXPECT_EQ(again.monitorUnloads, 1);
}

TEST_F(MultiImageRunTest, StopEndsTheRunWhereverItComes) {
    host.stopAtRun = 1;
    EXPECT_EQ(runIt(), MultiImageRunEnd::Stopped);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(host.monitorUnloads, 0);

    // Stop in image 2's first convergence run.
    HeadlessImageHost again(model, run, port);
    again.stopAtRun = 4;
    EXPECT_EQ(RunMultiImage(mi, model, run, port, again, inputs), MultiImageRunEnd::Stopped);
    EXPECT_EQ(again.runs, 4);
    EXPECT_EQ(again.monitorUnloads, 1);
    EXPECT_EQ(run.monitorMinimized, 0);
    EXPECT_EQ(model.fileName, path("outb.SIM"));
    EXPECT_FALSE(saidAgreement());
}

TEST_F(MultiImageRunTest, CancelOrARefusedOutputModelWritesNoMore) {
    host.cancelledReviews = {kGeneralType};
    EXPECT_EQ(runIt(), MultiImageRunEnd::Cancelled);
    EXPECT_TRUE(host.writes.empty());

    HeadlessImageHost again(model, run, port);
    again.refusedStore = 2;
    EXPECT_EQ(RunMultiImage(mi, model, run, port, again, inputs), MultiImageRunEnd::OutputRefused);
    EXPECT_EQ(again.writes, std::vector<std::string>{path("outa.SIM")});
    EXPECT_TRUE(fs::exists(dir / "outa.SIM"));
    EXPECT_FALSE(fs::exists(dir / "outb.SIM"));
}

// Whatever a Run leaves in the model in memory, the definition screens are asked to show at its
// end, since a save or a run after it gathers the model from them. A Run refused before it reads
// an image leaves them alone: they may hold edits not yet stored.
TEST_F(MultiImageRunTest, TheScreensShowTheModelARunLeavesHoweverItEnds) {
    struct Case {
        const char* what;
        std::function<void(HeadlessImageHost&)> script;
        MultiImageRunEnd end;
    };
    const Case cases[] = {
        {"a bad file name", [&](HeadlessImageHost&) { inputs.outputRow[2] = "  "; },
         MultiImageRunEnd::BadFileName},
        {"Cancel on the LPAR screen", [](HeadlessImageHost& h) { h.cancelledReviews = {kGeneralType}; },
         MultiImageRunEnd::Cancelled},
        {"a refused output model", [](HeadlessImageHost& h) { h.refusedStore = 2; },
         MultiImageRunEnd::OutputRefused},
        {"agreement", [](HeadlessImageHost&) {}, MultiImageRunEnd::Agreed},
    };
    const auto bytes = [&](Model m, const char* name) {
        write(m, name);
        return fileContents(dir / name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inputs.outputRow[2] = path("outb");
        model.fileName = "/before/run.sim";
        HeadlessImageHost h(model, run, port);
        c.script(h);
        ASSERT_EQ(RunMultiImage(mi, model, run, port, h, inputs), c.end);
        if (c.end == MultiImageRunEnd::BadFileName) {
            EXPECT_FALSE(h.shown.has_value());
            continue;
        }
        ASSERT_TRUE(h.shown.has_value());
        EXPECT_EQ(bytes(*h.shown, "shown.sim"), bytes(model, "left.sim"));
    }
}

TEST_F(MultiImageRunTest, ASecondRunIsRefusedWhileOneIsActive) {
    mi.runActive = true;
    EXPECT_EQ(runIt(), MultiImageRunEnd::Refused);
    EXPECT_EQ(port.beeps, 1);
    mi.runActive = false;
    {
        RunInProgress single(run);
        EXPECT_EQ(runIt(), MultiImageRunEnd::Refused);
    }
    EXPECT_EQ(port.beeps, 2);
    EXPECT_TRUE(host.reads.empty());
}

// Images that never agree: image 1 always measures 10 % busy, image 2 90 %.
class DisagreeingHost : public HeadlessImageHost {
  public:
    DisagreeingHost(Model& model, RunState& run, ScriptedUserPort& port)
        : HeadlessImageHost(model, run, port), model_(model), run_(run) {}
    bool startSingleRun() override {
        ++runs;
        ModelConfiguration& c = model_.configuration;
        c.cpBusySteps = {};
        c.cpBusySteps[1] = model_.lpars[1].name == "SYSA" ? 10 : 90;
        c.cpuCount = 1;
        c.modelLparLogicalCpus = 1;
        c.otherLparsBusyFraction = 0;
        c.totalMips = 100;
        run_.stepsSimulated = 100;
        run_.statusCode = 0;
        return true;
    }

  private:
    Model& model_;
    RunState& run_;
};

TEST_F(MultiImageRunTest, ConvergenceGivesUpAtItsPassLimitWithAMessage) {
    ASSERT_EQ(runIt(), MultiImageRunEnd::Agreed);
    DisagreeingHost never(model, run, port);
    port.messages.clear();
    // The limit people are told of: 50 passes, each running both images.
    EXPECT_EQ(ConvergeImageModels(mi, model, run, port, never), MultiImageRunEnd::PassLimit);
    EXPECT_EQ(never.runs, 100);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Run Stopped");
    EXPECT_EQ(port.messages[0].text, "The models are not within 1.25% of each other after 50 passes. "
                                     "The output models hold the figures of the last pass.");
    // The message comes up over the monitor, which shows the last pass.
    EXPECT_EQ(never.monitorShows, 1);
    EXPECT_EQ(never.monitorUnloads, 1);
    EXPECT_FALSE(saidAgreement());
}

} // namespace
} // namespace quellsim
