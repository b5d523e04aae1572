/*
 * Tests RunModelList, which goes through a list of model files and, for each, reads the model,
 * prepares the monitor, runs it and writes the reports that the results destination calls for,
 * then closes the files and ends the list with a message. FakeHost stands in for the program: each
 * host call appends a line to log, so a test compares the whole order of calls. It can also fail a
 * read or an output, or act during a given run. Fixture builds the list, model, run state and
 * scripted port, and go hands them all to the driver. In runMode 2 the end of the list asks
 * whether to delete the list's files, and on Yes it reads the original model back. A last test
 * covers normalizeRunListName.
 */
#include "run/run_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

// Records what the driver asks for, in order; each run's behaviour comes from the test.
struct FakeHost : RunListHost {
    // The Fixture points these at its own model and run state, so the host reads and writes the
    // same state the driver works on.
    Model* model = nullptr;
    RunState* run = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> unreadable; // files whose load fails
    std::function<void(int)> duringRun;  // called with the 1-based run number
    std::string failing;                 // the output ("text", "close", ...) that fails
    int runs = 0;

    // Logs the output, then reports failure only for the one output named in failing, so the
    // driver's stop after a failed write shows in the log.
    bool output(const char* what) {
        log.push_back(what);
        return failing != what;
    }

    // The status is reset to 0 on every read and set to 1 only when the file is listed as
    // unreadable; the model itself is never changed, as after a read that fails.
    void readModelFile() override {
        log.push_back("read " + model->fileName);
        run->statusCode = 0;
        for (const auto& f : unreadable)
            if (f == model->fileName)
                run->statusCode = 1;
    }
    void prepareRunMonitor() override { log.push_back("prepare"); }
    // runs is counted before duringRun is called, so the callback sees 1 for the first run.
    void runSimulation() override {
        ++runs;
        log.push_back("run");
        if (duringRun)
            duringRun(runs);
    }
    bool printResultsReport() override { return output("print"); }
    bool writeTextResultsReport() override { return output("text"); }
    bool writeNumericResultsReport() override { return output("numeric"); }
    bool closeAllFiles() override { return output("close"); }
    void showRunMonitor() override { log.push_back("show"); }
    void maximizeRunMonitor() override { log.push_back("maximize"); }
    void unloadRunMonitor() override { log.push_back("unload"); }
    bool deletes = false; // whether deleteFile removes the file on disk
    // With deletes false the file is only logged and the delete reports success; with deletes true
    // the file is removed from disk if it exists.
    bool deleteFile(const std::string& path) override {
        log.push_back("delete " + path);
        return !deletes || deleteFileIfPresent(path);
    }
};

struct Fixture {
    RunList list;
    Model model;
    RunState run;
    test::ScriptedUserPort port;
    FakeHost host;
    // The files fill list.modelFile from index 0 and set its count. The original file name is what
    // a wizard's list reads back at its end.
    Fixture(std::vector<std::string> files, int mode, int destination) {
        host.model = &model;
        host.run = &run;
        for (std::size_t i = 0; i < files.size(); ++i)
            list.modelFile[i] = files[i];
        list.count = static_cast<std::int16_t>(files.size());
        run.runMode = static_cast<std::int16_t>(mode);
        run.resultsDestination = static_cast<std::int16_t>(destination);
        model.originalFileName = "orig.sim";
    }
    void go() { RunModelList(list, model, run, port, host); }
    // Stop the run with this number the way the monitor's Stop does.
    void stopAt(int k) {
        // The sequence stop is set only in list modes above 0; in mode 0 only the run itself is
        // stopped.
        host.duringRun = [this, k](int n) {
            if (n == k) {
                run.stopRequested = 1;
                if (run.runMode > 0)
                    run.stopSequenceRequested = 1;
            }
        };
    }
};

using Log = std::vector<std::string>;

TEST(RunModelList, EachDestinationWritesItsReportsAfterEveryRun) {
    const struct {
        int destination;
        Log perRun;
    } cases[] = {{0, {"print"}}, {1, {"text"}}, {2, {"numeric"}}, {3, {"text", "numeric"}}, {7, {}}};
    for (const auto& c : cases) {
        Fixture f({"a.sim", "b.sim"}, 1, c.destination);
        f.go();
        Log expected;
        for (const char* file : {"a.sim", "b.sim"}) {
            expected.insert(expected.end(), {std::string("read ") + file, "prepare", "run"});
            expected.insert(expected.end(), c.perRun.begin(), c.perRun.end());
        }
        // The files are closed once, after the last run, and the monitor is then maximised.
        expected.insert(expected.end(), {"close", "maximize"});
        EXPECT_EQ(f.host.log, expected) << "destination " << c.destination;
        // current ends one past the count of two, and the model keeps the last file's name.
        EXPECT_EQ(f.list.current, 3);
        EXPECT_EQ(f.model.fileName, "b.sim");
        ASSERT_EQ(f.port.messages.size(), 1u);
        EXPECT_EQ(f.port.messages[0].title, "End Of Processing");
        EXPECT_EQ(f.port.messages[0].text, "Processing Completed, Press OK to Continue.");
        EXPECT_EQ(f.port.beeps, 1);
        EXPECT_EQ(f.run.runsInProgress, 0);
    }
}

TEST(RunModelList, EmptyListClosesFilesAndEndsAtOnce) {
    Fixture f({}, 1, 1);
    f.run.monitorMinimized = 1;
    f.go();
    // With no entries the driver only closes files and maximises the monitor, clears the minimised
    // flag and still ends with the completion message.
    EXPECT_EQ(f.host.log, (Log{"close", "maximize"}));
    EXPECT_EQ(f.run.monitorMinimized, 0);
    EXPECT_EQ(f.list.current, 1);
    ASSERT_EQ(f.port.messages.size(), 1u);
}

TEST(RunModelList, StopOrFailedCheckEndsTheListWithoutThatRunsResults) {
    for (bool engineCheck : {false, true}) {
        Fixture f({"a.sim", "b.sim", "c.sim"}, 1, 1);
        if (engineCheck)
            f.host.duringRun = [&](int n) {
                if (n == 2)
                    f.run.statusCode = 9;
            };
        else
            f.stopAt(2);
        f.go();
        // Neither b.sim's report nor c.sim is reached, and since the files are not closed no
        // completion message is shown.
        EXPECT_EQ(f.host.log, (Log{"read a.sim", "prepare", "run", "text", "read b.sim", "prepare", "run"}));
        EXPECT_EQ(f.list.current, 2);
        // The driver resets the status and the sequence stop on the way out, so neither stays set
        // after the list.
        EXPECT_EQ(f.run.statusCode, 0);
        EXPECT_EQ(f.run.stopSequenceRequested, 0);
        EXPECT_TRUE(f.port.messages.empty()); // files stay open, nothing is said
        EXPECT_EQ(f.port.beeps, 0);
    }
}

// A printer or file that fails ends the list where it failed; the host has shown the error,
// so nothing claims the list completed.
TEST(RunModelList, AFailedWriteOrCloseEndsTheListWithoutSayingItCompleted) {
    const struct {
        int destination;
        const char* failing;
        Log log;
    } cases[] = {
        {0, "print", {"read a.sim", "prepare", "run", "print"}},
        {1, "text", {"read a.sim", "prepare", "run", "text"}},
        {3, "text", {"read a.sim", "prepare", "run", "text"}},
        {3, "numeric", {"read a.sim", "prepare", "run", "text", "numeric"}},
        {1,
         "close",
         {"read a.sim", "prepare", "run", "text", "read b.sim", "prepare", "run", "text", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " fails, destination " + std::to_string(c.destination));
        Fixture f({"a.sim", "b.sim"}, 1, c.destination);
        f.host.failing = c.failing;
        f.go();
        EXPECT_EQ(f.host.log, c.log);
        EXPECT_TRUE(f.port.messages.empty());
        EXPECT_EQ(f.port.beeps, 0);
        EXPECT_EQ(f.run.runsInProgress, 0);
    }
    // A wizard's list offers the deletion as after a stop, never "Processing Completed".
    Fixture f({"a.sim"}, 2, 1);
    f.host.failing = "close";
    f.port.answers = {Answer::No};
    f.go();
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].text, "Processing Stopped, Delete Temporary Config Files?");
}

TEST(RunModelList, UnreadableEntryEndsTheListWithStatusOne) {
    Fixture f({"a.sim", "bad.sim", "c.sim"}, 2, 2);
    f.host.unreadable = {"bad.sim"};
    f.go();
    // The list stops at the failed read: bad.sim is not prepared or run, c.sim is never read, and
    // the status stays 1.
    EXPECT_EQ(f.host.log, (Log{"read a.sim", "prepare", "run", "numeric", "read bad.sim"}));
    EXPECT_EQ(f.run.statusCode, 1);
    EXPECT_EQ(f.list.current, 2);
    EXPECT_TRUE(f.port.messages.empty());
    // The model in memory is still a.sim's, and so is its name: a later Save writes a.sim.
    EXPECT_EQ(f.model.fileName, "a.sim");
}

TEST(RunModelList, AnUnreadableFirstEntryOrOriginalKeepsTheLoadedName) {
    Fixture first({"gone.sim", "b.sim"}, 1, 1);
    // open.sim stands for the model loaded before the list; after the failed first read the loaded
    // model keeps its name.
    first.model.fileName = "open.sim";
    first.host.unreadable = {"gone.sim"};
    first.go();
    EXPECT_EQ(first.model.fileName, "open.sim");

    // The wizard's model cannot be read back at the end: the last scenario stays loaded.
    Fixture wizard({"s1.sim"}, 2, 1);
    wizard.host.unreadable = {"orig.sim"};
    wizard.port.answers = {Answer::Yes};
    wizard.go();
    // The failed read of orig.sim is the last thing the host does, so the name stays that of the
    // last scenario that was read.
    EXPECT_EQ(wizard.host.log.back(), "read orig.sim");
    EXPECT_EQ(wizard.model.fileName, "s1.sim");
}

TEST(RunModelList, ClearsTheStopRequestBeforeEveryRun) {
    Fixture f({"a.sim", "b.sim"}, 1, 1);
    std::vector<int> seen;
    // Each run leaves stopRequested at 1, yet the second run still happens and sees 0: the driver
    // clears it before every run, and a stop request without the sequence stop does not end the
    // list.
    f.host.duringRun = [&](int) {
        seen.push_back(f.run.stopRequested);
        f.run.stopRequested = 1; // left over as after a stop in single-run mode
    };
    f.go();
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}

TEST(RunModelList, WizardListEndingAsksAndDeletesOnlyOnYes) {
    struct Case {
        bool stopped;
        Answer answer;
        Log tail;
        const char* text;
        int beeps;
    };
    // A completed list closes its files and beeps, while a stopped one shows the monitor without
    // closing them or beeping. On Yes each file is deleted and orig.sim is read back, and a
    // stopped list then also unloads the monitor.
    const Case cases[] = {
        {false,
         Answer::Yes,
         {"close", "maximize", "delete s1.sim", "delete s2.sim", "read orig.sim"},
         "Processing Completed, Delete Temporary Config Files?",
         1},
        {false, Answer::No, {"close", "maximize"}, "Processing Completed, Delete Temporary Config Files?", 1},
        {true,
         Answer::Yes,
         {"show", "maximize", "delete s1.sim", "delete s2.sim", "read orig.sim", "unload"},
         "Processing Stopped, Delete Temporary Config Files?",
         0},
        {true, Answer::No, {"show", "maximize"}, "Processing Stopped, Delete Temporary Config Files?", 0},
    };
    for (const auto& c : cases) {
        Fixture f({"s1.sim", "s2.sim"}, 2, 1);
        if (c.stopped)
            f.stopAt(2);
        f.port.answers = {c.answer};
        f.go();
        const Log& log = f.host.log;
        ASSERT_GE(log.size(), c.tail.size());
        EXPECT_EQ(Log(log.end() - c.tail.size(), log.end()), c.tail) << c.text;
        ASSERT_EQ(f.port.messages.size(), 1u);
        EXPECT_EQ(f.port.messages[0].text, c.text);
        EXPECT_EQ(f.port.messages[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(f.port.beeps, c.beeps);
        // On No the model is left as the last file read; in the stopped cases run 2 was s2.sim's.
        EXPECT_EQ(f.model.fileName, c.answer == Answer::Yes ? "orig.sim" : "s2.sim");
    }
}

TEST(RunModelList, WizardDeletionTakesTheListAsItStartedAndSparesTheOriginalModel) {
    // The list names one file twice and, by mistake, the model that was open before the
    // wizard; during the runs something rewrites the list.
    Fixture f({"s1.sim", "orig.sim", "s1.sim"}, 2, 1);
    // The callback shrinks and rewrites the list at every run. The three runs still happen, and
    // the deletion uses the list as it started, so precious.sim is never named.
    f.host.duringRun = [&](int) {
        f.list.count = 1;
        f.list.modelFile[0] = "precious.sim";
    };
    f.go();
    Log deleted;
    for (const auto& e : f.host.log)
        if (e.rfind("delete ", 0) == 0)
            deleted.push_back(e);
    // s1.sim is deleted once although it is listed twice, and orig.sim, being the original model,
    // is not deleted.
    EXPECT_EQ(deleted, (Log{"delete s1.sim"}));
    EXPECT_EQ(f.host.runs, 3);
}

// The list may name the original model in another spelling than the one it was opened by; a Yes
// must still delete only the list's own files, on disk.
TEST(RunModelList, WizardDeletionSparesTheOriginalModelHoweverTheListNamesIt) {
    namespace fs = std::filesystem;
    // The process id keeps the directory apart from that of any other run of this test.
    const fs::path dir = fs::temp_directory_path() / ("quellsim_run_list_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const fs::path original = dir / "orig.sim";
    // link.sim is a symbolic link to orig.sim, one more spelling that must not lead to the
    // original's deletion.
    fs::create_symlink(original, dir / "link.sim");
    const std::string spellings[] = {
        (dir / "." / "orig.sim").string(),
        (dir / "sub" / ".." / "orig.sim").string(),
        fs::relative(original).string(),
        (dir / "link.sim").string(),
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling);
        for (const char* name : {"orig.sim", "s1.sim"})
            std::ofstream(dir / name) << "model";
        Fixture f({(dir / "s1.sim").string(), spelling}, 2, 1);
        f.model.originalFileName = original.string();
        f.host.deletes = true;
        f.port.answers = {Answer::Yes};
        f.go();
        EXPECT_TRUE(fs::exists(original));
        // symlink_status looks at the link itself, so this checks that the spelling that names it
        // still exists, link or not.
        EXPECT_TRUE(fs::exists(fs::symlink_status(spelling))); // a link to it is spared too
        EXPECT_FALSE(fs::exists(dir / "s1.sim"));
        EXPECT_EQ(f.model.fileName, original.string());
    }
    fs::remove_all(dir);
}

TEST(RunModelList, RefusedWhileAnotherRunIsInProgress) {
    Fixture f({"a.sim"}, 1, 1);
    // With another run marked in progress, the driver only beeps: no host call is made and the
    // counter is left at 1.
    f.run.runsInProgress = 1;
    f.go();
    EXPECT_TRUE(f.host.log.empty());
    EXPECT_EQ(f.port.beeps, 1);
    EXPECT_EQ(f.run.runsInProgress, 1);

    // And a list started from inside a run of the list is refused too.
    Fixture g({"a.sim", "b.sim"}, 1, 1);
    // The inner call, made during run 1, is refused; the outer list still runs both files and
    // clears its counter at the end.
    g.host.duringRun = [&](int n) {
        if (n == 1)
            RunModelList(g.list, g.model, g.run, g.port, g.host);
    };
    g.go();
    EXPECT_EQ(g.host.runs, 2);
    EXPECT_EQ(g.run.runsInProgress, 0);
}

TEST(NormalizeRunListName, AddsSimUnlessThereIsAThreeLetterExtension) {
    const struct {
        const char *typed, *entry;
    } cases[] = {
        {"C:\\Models\\A.SIM", "C:\\Models\\A.SIM"},
        {"C:\\Models\\A", "C:\\Models\\A.SIM"},
        {"abcd", "abcd.SIM"},
        {"a.b", "a.b.SIM"},
        {"data.x", "data.x.SIM"},
        {"report.dat", "report.dat"},
        {"q   ", "q.SIM"},
        {"model.sim  ", "model.sim  "},
        {"   ", "   "},
        {"/home/u/m/base.sim", "/home/u/m/base.sim"},
    };
    // ".SIM" is added unless the name ends in a dot and three letters: "a.b" and "data.x" get it,
    // and "report.dat" is kept. "q   " loses its trailing blanks before the suffix is added, while
    // "model.sim  " is kept with its blanks, and an all-blank name stays as it is.
    for (const auto& c : cases)
        EXPECT_EQ(normalizeRunListName(c.typed), c.entry) << c.typed;
}

} // namespace
} // namespace quellsim
