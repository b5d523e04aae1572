// The multi-image run wizard's run on the program's real windows: the inclusion dialog, the
// growth screen, the multi-image LPAR screens with their processor numbers, the print option
// screen, the run monitor and the run list driver writing one report of every listed model.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mainwindow/ui/main_program_commands.h"
#include "mainwindow/ui/model_commands.h"
#include "miwizard/ui/mi_wizard_ui.h"
#include "model/model_file.h"
#include "multiimage/ui/incllpar.h"
#include "run/ui/run_control.h"
#include "screens/general/screen1s.h"
#include "screens/general/screen2s.h"
#include "screens/general/screen3s.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "sim/sim_fixtures.h"
#include "support/file_text.h"
#include "support/modal_script.h"
#include "support/scripted_user_port.h"
#include "support/widget_click.h"
#include "support/widget_lookup.h"
#include "wizard/ui/ngrowth.h"
#include "wizard/wizard_test_models.h"

namespace quellsim {
namespace {

using test::click;
using test::fileContents;
using test::ModalScript;
using test::named;
using test::occurrences;

// Drives a whole multi-image wizard run through the program's real screens, with scripted answers
// to each modal window. The fixture wires a scripted user port, a screen registry and the main
// commands into one AppContext. It writes two image models and an open model into a scratch
// folder, reads the open model into the screens, and unloads every loaded screen when it ends.
// ModalScript answers each modal by object name and records the order in which they were seen. One
// test runs to the end and checks the run list, the one report, the cleanup prompt and which files
// remain. The other cancels on the second processor's LPAR screen.
Model image(const char* own, const char* other, int cpus, double mips, double rate) {
    // Each image gets its own CPU count and MIPS, so the two images differ as processors.
    Model m = test::makeModel(cpus, mips, 0.01, 20);
    m.configuration.title = std::string("Image ") + own;
    m.configuration.secondsPerReport = 5;
    // Row 1 is the image's own LPAR and row 2 the other image's, each named below; image a lists
    // SYSA first and image b lists SYSB first.
    test::addLpar(m, kGeneralType, static_cast<float>(cpus), 70, 0);
    test::addLpar(m, kGeneralType, 1, 30, 40);
    m.lpars[1].name = own;
    m.lpars[2].name = other;
    test::addWorkload(m, {.type = "S", .pathLength = 2, .arrivalRate = rate});
    return m;
}

struct MiWizardFixture {
    // The folder is the first member, so it is destroyed last, after the destructor body has
    // closed the report files and unloaded the screens that use it.
    test::ScratchFolder folder{"mi_wizard_ui"};
    AppContext app;
    test::ScriptedUserPort port;
    ScreenRegistry registry{app, nullptr};
    MainProgramCommands commands{app};
    QWidget wizardScreen;
    // Parented to wizardScreen, so the widget tree deletes it; the wizard reads its text as the
    // growth-rate count and writes the count back to it.
    QComboBox* numgr = new QComboBox(&wizardScreen);
    std::string open;

    MiWizardFixture() {
        app.port = &port;
        app.screens = &registry;
        app.commands = &commands;
        app.runEventTurnSeconds = 1;
        wizardScreen.setObjectName("mirunwiz1");
        numgr->setObjectName("numgr");
        numgr->setEditable(true);
        numgr->setEditText("1");
        Model a = image("SYSA", "SYSB", 4, 100, 10);
        Model b = image("SYSB", "SYSA", 2, 150, 5);
        // writeModelFile returns an error only on failure, so an empty result means the file was
        // written.
        EXPECT_FALSE(writeModelFile(a, folder.file("a.sim")).has_value());
        EXPECT_FALSE(writeModelFile(b, folder.file("b.sim")).has_value());
        Model opened = test::wizardBaseline();
        opened.configuration.title = "The open model";
        open = folder.file("open.SIM");
        EXPECT_FALSE(writeModelFile(opened, open).has_value());
        // The open model is read into the screens and recorded as the original, so the end of a
        // run can be checked to bring it back.
        app.model.fileName = open;
        EXPECT_TRUE(readModelIntoScreens(app));
        app.model.originalFileName = open;
    }
    // Reports are closed before the run monitor and the screens are unloaded, and deferred deletes
    // are flushed so no deleted widget outlives the AppContext.
    ~MiWizardFixture() {
        app.reportFiles.closeAll();
        unloadRunMonitor(app);
        registry.unload<Ngrowth>();
        registry.unload<Incllpar>();
        registry.unload<Screen1s>();
        registry.unload<Screen2s>();
        registry.unload<Screen3s>();
        test::flushDeletes();
    }
    // Both candidates get 4 CPUs and differ in description and speed; rateCount comes from numgr,
    // so whatever the combo holds is what the run sees.
    MiWizardInputs inputs() const {
        MiWizardInputs in;
        in.imageCount = 2;
        in.imageRow[1] = folder.file("a.sim");
        in.imageRow[2] = folder.file("b.sim");
        in.intervalType = "Yearly";
        in.intervalCount = "1";
        in.rateCount = numgr->currentText().toStdString();
        in.runTime = "10";
        in.processorCount = "2";
        in.processors[0].description = "T-A";
        in.processors[0].speed = "100";
        in.processors[0].cpus = "4";
        in.processors[1].description = "T-B";
        in.processors[1].speed = "150";
        in.processors[1].cpus = "4";
        return in;
    }
};

TEST(MiWizardRun, TwoImagesOnTwoProcessorsRunTheirListIntoOneReport) {
    MiWizardFixture f;
    f.wizardScreen.show();
    ModalScript script;
    std::vector<QString> procNumbers;
    // The inclusion dialog comes up once per image, and its Command1 accepts it.
    script.answers["incllpar"] = [](QWidget* d) { click(d, "Command1"); };
    script.answers["ngrowth"] = [](QWidget* g) {
        // Only image 1's growth box gets 10, so image a's scenarios are named "@10%" and image b's
        // "@0%".
        named<QLineEdit>(g, "lpgr1", 0)->setText("10");
        click(g, "OK");
    };
    // One LPAR screen per candidate processor; the processor number shown on each is recorded.
    script.answers["milpar"] = [&](QWidget* s) {
        procNumbers.push_back(named<QLineEdit>(s, "procnum")->text());
        click(s, "Command1");
    };
    script.answers["printquest"] = [&](QWidget* screen) {
        // Print option 1 with a file name sends every report into the one SIM.PRT.
        named<QRadioButton>(screen, "proption_1")->click();
        named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString(f.folder.file("SIM.PRT")));
        click(screen, "Command1");
    };
    const MiWizardEnd end = runMultiImageWizardFromScreen(f.app, f.wizardScreen, *f.numgr, f.inputs());
    // If the run ends otherwise, the last message the port received explains why.
    ASSERT_EQ(end, MiWizardEnd::ListRun) << (f.port.messages.empty() ? "" : f.port.messages.back().text);

    EXPECT_EQ(script.seen,
              (std::vector<QString>{"incllpar", "incllpar", "ngrowth", "milpar", "milpar", "printquest"}));
    EXPECT_EQ(procNumbers, (std::vector<QString>{"1", "2"}));
    EXPECT_FALSE(f.wizardScreen.isVisible());
    // The growth screen writes the count back with a leading space.
    EXPECT_EQ(f.numgr->currentText(), " 1"); // the growth screen's OK wrote the count back

    const std::string a = f.folder.file("a"), b = f.folder.file("b");
    // The order is, per image: its baseline run, then Base and the growth scenario for each
    // processor in turn, giving 2 × (1 + 2 × 2) = 10 models.
    const std::vector<std::string> listed = {a + ".BaseRun.SIM",
                                             a + ".Image #1.T-A.Base.SIM",
                                             a + ".Image #1.T-A.Yearly1@10%-Growth #1.SIM",
                                             a + ".Image #1.T-B.Base.SIM",
                                             a + ".Image #1.T-B.Yearly1@10%-Growth #1.SIM",
                                             b + ".BaseRun.SIM",
                                             b + ".Image #2.T-A.Base.SIM",
                                             b + ".Image #2.T-A.Yearly1@0%-Growth #1.SIM",
                                             b + ".Image #2.T-B.Base.SIM",
                                             b + ".Image #2.T-B.Yearly1@0%-Growth #1.SIM"};
    ASSERT_EQ(f.app.runList.count, 10);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(f.app.runList.modelFile[n], listed[n]) << n;

    const std::string report = fileContents(f.folder.file("SIM.PRT"));
    // Each listed model appears once in the shared report, with one configuration heading each.
    EXPECT_EQ(occurrences(report, " ACTIVE CONFIGURATION: "), 10);
    for (const auto& file : listed)
        EXPECT_EQ(occurrences(report, file), 1) << file;
    ASSERT_FALSE(f.port.messages.empty());
    // The test's port answers this closing question with Yes.
    EXPECT_EQ(f.port.messages.back().text, "Processing Completed, Delete Temporary Config Files?");
    // Yes deleted the listed files; the base models went at the hand-off; the inputs, the open
    // model and the report stay, and the open model is back.
    EXPECT_EQ(f.folder.names(), (std::vector<std::string>{"SIM.PRT", "a.sim", "b.sim", "open.SIM"}));
    EXPECT_EQ(f.app.model.fileName, f.open);
    EXPECT_EQ(f.app.model.configuration.title.trimmed(), "The open model");
}

// Cancelling mid-way keeps the files made so far for reruns.
TEST(MiWizardRun, CancelOnTheLparScreenOfTheSecondProcessorKeepsTheFirstProcessorsBaseModels) {
    MiWizardFixture f;
    f.wizardScreen.show();
    ModalScript script;
    int screens = 0;
    script.answers["incllpar"] = [](QWidget* d) { click(d, "Command1"); };
    script.answers["ngrowth"] = [](QWidget* g) { click(g, "OK"); };
    // The second LPAR screen is processor T-B's, so only T-A's base models exist when Cancel
    // comes.
    script.answers["milpar"] = [&](QWidget* s) { click(s, ++screens == 2 ? "Cancel" : "Command1"); };
    EXPECT_EQ(runMultiImageWizardFromScreen(f.app, f.wizardScreen, *f.numgr, f.inputs()),
              MiWizardEnd::Cancelled);
    EXPECT_EQ(f.app.wizard.subScreenCancelled, 1);
    // The number after ".BASE" is the image number: a.BASE1 and b.BASE2, both for T-A.
    EXPECT_EQ(f.folder.names(),
              (std::vector<std::string>{"a.BASE1.T-A.SIM", "a.sim", "b.BASE2.T-A.SIM", "b.sim", "open.SIM"}));
    // The wizard screen is shown again and no run monitor was loaded, so the user returns to their
    // entries.
    EXPECT_TRUE(f.wizardScreen.isVisible());
    EXPECT_EQ(loadedRunMonitor(f.app), nullptr);
}

} // namespace
} // namespace quellsim
