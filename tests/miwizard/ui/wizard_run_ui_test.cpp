// The multi-image run wizard used as the analyst uses it: Run > Multi Image Run Wizard, the
// entries typed on the wizard screen and its processor screen, Run, and the generated list run
// into one report, with the growth screen writing its rate count back into the screen's box.

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "miwizard_ui_fixture.h"
#include "model/model_file.h"
#include "shell/field_conventions.h"
#include "sim/sim_fixtures.h"
#include "support/file_text.h"
#include "support/modal_script.h"
#include "support/shown_window.h"

namespace quellsim::test {
namespace {

using WizardRunUiTest = MiWizardUiTest;

// Builds one image's model: makeModel sets the CPU count and speed and reports come every 5
// seconds. Two general LPARs are then added, the first given the image's CPU count and the second
// 1. Rows 1 and 2 are named own and other, and one type "S" workload gets path length 2 and the
// given arrival rate.
Model image(const char* own, const char* other, int cpus, double mips, double rate) {
    Model m = makeModel(cpus, mips, 0.01, 20);
    m.configuration.secondsPerReport = 5;
    addLpar(m, kGeneralType, static_cast<float>(cpus), 70, 0);
    addLpar(m, kGeneralType, 1, 30, 40);
    m.lpars[1].name = own;
    m.lpars[2].name = other;
    addWorkload(m, {.type = "S", .pathLength = 2, .arrivalRate = rate});
    return m;
}

TEST_F(WizardRunUiTest, TwoImagesOnTwoProcessorsWithOneGrowthRateFromTheMenuToOneReport) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    // Image a has 4 CPUs at speed 100 and names SYSA first; b has 2 at 150 and names SYSB first.
    // So each image carries the other's name as its second LPAR.
    Model a = image("SYSA", "SYSB", 4, 100, 10);
    Model b = image("SYSB", "SYSA", 2, 150, 5);
    ASSERT_FALSE(writeModelFile(a, work / "a.sim").has_value());
    ASSERT_FALSE(writeModelFile(b, work / "b.sim").has_value());
    start();
    app().runEventTurnSeconds = 1;
    // The model open before the wizard is a file of its own, read again at the end.
    dialogs.answers = {(root / "orig").string()};
    // With the dialog answer orig, Save As stores the model as orig.SIM. That name is checked at
    // the end to show the wizard puts the earlier model back.
    action("mnas")->trigger();
    const std::string open = app().model.fileName;
    ASSERT_EQ(open, (root / "orig.SIM").string());
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    w->inpimage(0)->setText(QString::fromStdString((work / "a.sim").string()));
    w->inpimage(1)->setText(QString::fromStdString((work / "b.sim").string()));
    // One year and one growth rate give each processor row a Base and one Yearly1 growth scenario.
    // Two processors make the processor screen show two rows to fill.
    w->numyr()->setEditText("1");
    w->numgr()->setEditText("1");
    w->wruntime()->setText("10");
    w->numprocs()->setEditText("2");
    // The processor screen is modal, so its rows are filled from inside it: T-A at speed 100 and
    // T-B at 150, each with 4 CPUs. The row index picks the Nth box of each name.
    clickIntoModal(named<QPushButton>(w, "procdspl"), [](QWidget* screen) {
        const ProcessorRowText rows[2] = {{"T-A", "100", "4"}, {"T-B", "150", "4"}};
        for (int r = 0; r < 2; ++r) {
            named<QLineEdit>(screen, "CPUDESCR", r)->setText(QString::fromStdString(rows[r].description));
            named<QLineEdit>(screen, "CPUSPEED", r)->setText(QString::fromStdString(rows[r].speed));
            named<QLineEdit>(screen, "NUMCPUS", r)->setText(QString::fromStdString(rows[r].cpus));
        }
    });

    // Each modal screen that Run opens is answered by the handler stored under that screen's name.
    // seen records the names in the order the screens came, and is checked after Run returns.
    ModalScript script;
    // Command1 accepts the LPAR choice as shown; this screen is expected once per image.
    script.answers["incllpar"] = [](QWidget* d) {
        QTest::mouseClick(named<QPushButton>(d, "Command1"), Qt::LeftButton);
    };
    script.answers["ngrowth"] = [](QWidget* g) {
        // A 10 in the first rate box. The list below shows it as 10% for image a, while image b's
        // growth scenarios stay at 0%.
        named<QLineEdit>(g, "lpgr1", 0)->setText("10");
        QTest::mouseClick(named<QPushButton>(g, "OK"), Qt::LeftButton);
    };
    script.answers["milpar"] = [](QWidget* s) {
        QTest::mouseClick(named<QPushButton>(s, "Command1"), Qt::LeftButton);
    };
    const std::string report = (work / "SIM.PRT").string();
    // report is captured by reference. proption_1 together with fntext sends the results to that
    // file, which is read after the run.
    script.answers["printquest"] = [&](QWidget* screen) {
        named<QRadioButton>(screen, "proption_1")->click();
        named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString(report));
        QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
    };
    // The checks that follow expect the click to have come back only after every scripted screen
    // was answered and the list had run.
    QTest::mouseClick(named<QPushButton>(w, "Run"), Qt::LeftButton);

    EXPECT_EQ(script.seen,
              (std::vector<QString>{"incllpar", "incllpar", "ngrowth", "milpar", "milpar", "printquest"}));
    // The leading space in " 1" is part of the text the growth screen writes back, so a plain "1"
    // would not match.
    EXPECT_EQ(w->numgr()->currentText(), " 1") << "the growth screen's OK writes the count back";
    EXPECT_FALSE(w->isVisible()) << "hidden at the hand-off";
    // Ten runs in all. Each image has one BaseRun plus, for each of the two processors, a Base and
    // one growth scenario: 1 + 2 × 2 = 5, times two images.
    ASSERT_EQ(app().runList.count, 10);
    const std::string sa = (work / "a").string(), sb = (work / "b").string();
    // Each name is the image file without its extension, then the image number, the processor
    // description and the scenario, ending in .SIM. The baseline run has only .BaseRun.SIM after
    // the stem.
    const std::vector<std::string> listed = {sa + ".BaseRun.SIM",
                                             sa + ".Image #1.T-A.Base.SIM",
                                             sa + ".Image #1.T-A.Yearly1@10%-Growth #1.SIM",
                                             sa + ".Image #1.T-B.Base.SIM",
                                             sa + ".Image #1.T-B.Yearly1@10%-Growth #1.SIM",
                                             sb + ".BaseRun.SIM",
                                             sb + ".Image #2.T-A.Base.SIM",
                                             sb + ".Image #2.T-A.Yearly1@0%-Growth #1.SIM",
                                             sb + ".Image #2.T-B.Base.SIM",
                                             sb + ".Image #2.T-B.Yearly1@0%-Growth #1.SIM"};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(app().runList.modelFile[n], listed[n]) << n;
    const std::string text = readFile(report);
    // One ACTIVE CONFIGURATION heading per list entry shows that all ten runs wrote into the one
    // report file.
    EXPECT_EQ(occurrences(text, " ACTIVE CONFIGURATION: "), 10);
    ASSERT_FALSE(port.messages.empty());
    // The delete prompt is expected as the last message, after the list has run.
    EXPECT_EQ(port.messages.back().text, "Processing Completed, Delete Temporary Config Files?");
    EXPECT_EQ(app().model.fileName, open) << "the model open before the wizard is back";

    // The wizard opens again as it was left.
    action("mnmiwiz")->trigger();
    // w is the pointer taken before Run, so this checks that the same screen object comes back,
    // with its image entries and processor grid rows as they were left.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->inpimage(1)->text().toStdString(), (work / "b.sim").string());
    EXPECT_EQ(general()->rowText(1).description, "T-B");
}

TEST_F(WizardRunUiTest, AYotaProcessorPickedOnItsScreenReachesTheLparScreenAndTheBaseModel) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    Model a = image("SYSA", "SYSB", 4, 100, 10);
    // Image a gets YOTA CPs, 2 at speed 200, and two YOTA LPAR rows named SYSA and YSHARE in the
    // yotaLpars table, alongside its general LPARs.
    a.yota.available = 1;
    a.yota.cpuCount = 2;
    a.yota.cpuSpeed = 200;
    addLpar(a, kYotaType, 2, 60, 0);
    addLpar(a, kYotaType, 1, 40, 40);
    a.yotaLpars[1].name = "SYSA";
    a.yotaLpars[2].name = "YSHARE";
    a.yota.lparRows = 2;
    a.workloads[1].yotaPathLength = 1;
    ASSERT_FALSE(writeModelFile(a, work / "a.sim").has_value());
    start();
    app().runEventTurnSeconds = 1;
    dialogs.answers = {(root / "orig").string()};
    action("mnas")->trigger();
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    w->inpimage(0)->setText(QString::fromStdString((work / "a.sim").string()));
    // imdel on row 1 deletes the second image row, leaving image a alone in the list.
    QTest::mouseClick(named<QPushButton>(w, "imdel", 1), Qt::LeftButton); // one image
    w->wruntime()->setText("10");
    clickIntoModal(named<QPushButton>(w, "procdspl"), [](QWidget* screen) {
        named<QLineEdit>(screen, "CPUDESCR", 0)->setText("T-A");
        named<QLineEdit>(screen, "CPUSPEED", 0)->setText("100");
        named<QLineEdit>(screen, "NUMCPUS", 0)->setText("4");
    });
    // Y for the candidate, and BIG-8 (8 CPs, 2000 MIPS) picked from the YOTA grid.
    const QString shown = clickIntoModal(named<QPushButton>(w, "yprocdspl"), [this](QWidget*) {
        // clickIntoModal returns the object name of the modal that the button opened, checked next
        // as ycputablwiz; the lambda works on that YOTA grid screen.
        QTest::mouseClick(named<QRadioButton>(yota(), "Option1", 0), Qt::LeftButton);
        pickRow(yota(), 0, 1);
    });
    EXPECT_EQ(shown, "ycputablwiz");
    // The description keeps its fixed width of 12, padded with spaces, so the comparison includes
    // the padding.
    EXPECT_EQ(yota()->rowText(0).description, "BIG-8       ");

    ModalScript script;
    QStringList processorTypes;
    QColor processorTypeColour;
    // Called once per processor type. proctype names the type, and the text colour kept is the one
    // from the last call.
    script.answers["incllpar"] = [&](QWidget* d) {
        auto* proctype = named<QLineEdit>(d, "proctype");
        processorTypes << proctype->text();
        processorTypeColour = proctype->palette().color(QPalette::Text);
        QTest::mouseClick(named<QPushButton>(d, "Command1"), Qt::LeftButton);
    };
    // The growth pages: the number of rates can be changed on the general page only.
    QStringList growthPages;
    script.answers["ngrowth"] = [&](QWidget* g) {
        growthPages << g->windowTitle() + (named<QComboBox>(g, "numgr")->isEnabled() ? " (rates)" : "");
        QTest::mouseClick(named<QPushButton>(g, "OK"), Qt::LeftButton);
    };
    script.answers["milpar"] = [](QWidget* s) {
        QTest::mouseClick(named<QPushButton>(s, "Command1"), Qt::LeftButton);
    };
    QStringList yotaHeader;
    bool processorNumberShown = false;
    // ymilpar shows the YOTA candidate's header: processor number, description, speed per CP and
    // CP count. The 2 typed into lpohper comes back as the base model's YOTA LPAR overhead.
    script.answers["ymilpar"] = [&](QWidget* s) {
        auto* procnum = named<QLineEdit>(s, "procnum");
        processorNumberShown = procnum->isVisible();
        yotaHeader << procnum->text() << named<QLineEdit>(s, "lcpunm")->text().trimmed()
                   << named<QLineEdit>(s, "lcpspeed")->text().trimmed()
                   << named<QLineEdit>(s, "lcpnums")->text().trimmed();
        named<QLineEdit>(s, "lpohper")->setText("2");
        QTest::mouseClick(named<QPushButton>(s, "Command1"), Qt::LeftButton);
    };
    // The base model is on disk while the results destination is asked for.
    Model base;
    // The base model for image 1 and candidate T-A is named from the image file's stem with BASE1
    // and the processor description.
    const std::string baseName = (work / "a.BASE1.T-A.SIM").string();
    script.answers["printquest"] = [&](QWidget* screen) {
        // The base model is read while printquest is up, before the list runs. quiet takes any
        // messages, so they stay out of port.
        base.fileName = baseName;
        ScriptedUserPort quiet;
        EXPECT_TRUE(ReadModelFile(base, quiet).ok) << baseName;
        named<QRadioButton>(screen, "proption_1")->click();
        named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString((work / "SIM.PRT").string()));
        QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
    };
    QTest::mouseClick(named<QPushButton>(w, "Run"), Qt::LeftButton);

    // With one image holding YOTA LPARs, incllpar comes once for general CPs and once for YOTA
    // CPs, and ngrowth comes once per page. milpar is followed by ymilpar.
    EXPECT_EQ(script.seen, (std::vector<QString>{"incllpar", "incllpar", "ngrowth", "ngrowth", "milpar",
                                                 "ymilpar", "printquest"}));
    EXPECT_TRUE(std::any_of(port.messages.begin(), port.messages.end(), [](const RecordedMessage& m) {
        return m.title == "YOTA LPARs" &&
               m.text == "Image # 1 contains YOTA CP LPARs, Press OK to choose which LPARs to Include";
    }));
    EXPECT_EQ(growthPages, (QStringList{"Wizard Growth Screen for General CP LPARs (rates)",
                                        "Wizard Growth Screen for YOTA CP LPARs"}));
    EXPECT_EQ(processorTypes, (QStringList{"General Purpose CPs", "YOTA CPs"}));
    EXPECT_EQ(processorTypeColour, normalTextColour()) << "the wizard's chooser names every type in blue";
    EXPECT_TRUE(processorNumberShown);
    // 250.00 is BIG-8's speed per CP, 2000 MIPS over 8 CPs, the same value the base model holds
    // for its YOTA speed.
    EXPECT_EQ(yotaHeader, (QStringList{"1", "BIG-8", "250.00", "8"}));

    EXPECT_EQ(base.yota.available, 1);
    EXPECT_EQ(base.yota.cpuDescription.trimmed(), "BIG-8");
    EXPECT_EQ(base.yota.cpuSpeed, 250);
    EXPECT_EQ(base.yota.cpuCount, 8);
    EXPECT_EQ(base.yota.lparOverhead, 2);
    // Three YOTA LPARs: the image's two and a third named Other after them.
    ASSERT_EQ(base.yota.lparCount, 3);
    EXPECT_EQ(base.yotaLpars[1].name, "SYSA");
    EXPECT_EQ(base.yotaLpars[2].name, "YSHARE");
    EXPECT_EQ(base.yotaLpars[2].mips, 40);
    EXPECT_EQ(base.yotaLpars[2].logicalCpus, 8) << "the first candidate's YOTA CPs";
    EXPECT_EQ(base.yotaLpars[3].name, "Other");
    EXPECT_EQ(app().runList.count, 2) << "its baseline run and its Base scenario";
}

// The wizard ended before its list by a Stop pressed on the run monitor while a scenario's images run,
// or by Cancel on its print options: the list is not run and nothing asks about its files. The analyst
// is back on the wizard screen, its entries as typed, with the model that was open before the wizard.
TEST_F(WizardRunUiTest, AStopWhileAScenariosImagesRunOrCancelOnThePrintOptionsEndsTheWizardWithoutItsList) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    Model a = image("SYSA", "SYSB", 4, 100, 10);
    Model b = image("SYSB", "SYSA", 2, 150, 5);
    ASSERT_FALSE(writeModelFile(a, work / "a.sim").has_value());
    ASSERT_FALSE(writeModelFile(b, work / "b.sim").has_value());
    const std::string report = (work / "SIM.PRT").string();
    const std::string sa = (work / "a").string(), sb = (work / "b").string();
    // Base models are named with BASE and the image number. With one processor only T-A appears in
    // any name.
    const std::vector<std::string> baseModels = {sa + ".BASE1.T-A.SIM", sb + ".BASE2.T-A.SIM"};
    const std::vector<std::string> baseScenario = {sa + ".Image #1.T-A.Base.SIM",
                                                   sb + ".Image #2.T-A.Base.SIM"};
    const std::vector<std::string> growthScenario = {sa + ".Image #1.T-A.Yearly1@0%-Growth #1.SIM",
                                                     sb + ".Image #2.T-A.Yearly1@0%-Growth #1.SIM"};
    const std::vector<std::string> baselineRuns = {sa + ".BaseRun.SIM", sb + ".BaseRun.SIM"};
    // In the Stop case the base models and Base scenarios have been written and stay, while the
    // growth scenarios and baseline runs are absent. Cancel leaves none of the eight.
    const struct {
        const char* what;
        bool cancel; // on the print options; else Stop as the growth scenario's images run
        std::vector<std::string> stay, go;
        bool reportEmptied; // the report file the print options named is there, empty
    } cases[] = {
        {"Stop as the growth scenario's images run",
         false,
         {baseModels[0], baseModels[1], baseScenario[0], baseScenario[1]},
         {growthScenario[0], growthScenario[1], baselineRuns[0], baselineRuns[1]},
         true},
        {"Cancel on the print options",
         true,
         {},
         {baseModels[0], baseModels[1], baseScenario[0], baseScenario[1], growthScenario[0],
          growthScenario[1], baselineRuns[0], baselineRuns[1]},
         false},
    };
    start();
    // Events at every step: the Stop comes while a run goes on.
    app().runEventTurnSeconds = 0;
    dialogs.answers = {(root / "orig").string()};
    action("mnas")->trigger();
    const std::string open = app().model.fileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the report before each case lets the existence check tell whether this case
        // left one.
        std::filesystem::remove(report);
        action("mnmiwiz")->trigger();
        Mirunwiz1* w = app().screens->find<Mirunwiz1>();
        ASSERT_NE(w, nullptr);
        w->inpimage(0)->setText(QString::fromStdString((work / "a.sim").string()));
        w->inpimage(1)->setText(QString::fromStdString((work / "b.sim").string()));
        w->numyr()->setEditText("1");
        w->numgr()->setEditText("1");
        w->wruntime()->setText("10");
        w->numprocs()->setEditText("1");
        setFirstCandidate(w);
        ModalScript script;
        acceptTheStepsBeforeTheResults(script);
        script.answers["printquest"] = [&](QWidget* screen) {
            named<QRadioButton>(screen, "proption_1")->click();
            named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString(report));
            // Command2 cancels the print options; Command1 goes on to the runs.
            QTest::mouseClick(named<QPushButton>(screen, c.cancel ? "Command2" : "Command1"), Qt::LeftButton);
        };
        // Stop once a run of the growth scenario's images is under way.
        QTimer stopping;
        // Interval 0 makes the timer fire on each turn of the event loop. With runEventTurnSeconds
        // at 0, those turns come during a run.
        stopping.setInterval(0);
        QObject::connect(&stopping, &QTimer::timeout, [&] {
            QPushButton* button = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "srunfRMM" && top->isVisible())
                    button = top->findChild<QPushButton*>("bstop");
            // Stop is pressed only on a visible run monitor whose bstop is enabled, once a step
            // has been simulated and while the open model's name contains Growth. The timer is
            // stopped before the click so the button is pressed once.
            if (button && button->isEnabled() && app().run.stepsSimulated > 0 &&
                app().model.fileName.find("Growth") != std::string::npos) {
                stopping.stop();
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        // Only the Stop case needs the timer.
        if (!c.cancel)
            stopping.start();
        // Clearing the messages keeps the earlier case's messages out of the check that no delete
        // prompt came.
        port.messages.clear();
        QTest::mouseClick(named<QPushButton>(w, "Run"), Qt::LeftButton);

        // In both cases printquest is the last scripted screen. For Stop, the print options were
        // answered before the runs began.
        ASSERT_EQ(script.seen.back(), "printquest");
        EXPECT_EQ(app().runList.count, 0) << "no list";
        for (const auto& m : port.messages)
            EXPECT_EQ(m.text.find("Delete Temporary Config Files?"), std::string::npos) << m.text;
        for (const std::string& f : c.stay)
            EXPECT_TRUE(std::filesystem::exists(f)) << f << " should stay";
        for (const std::string& f : c.go)
            EXPECT_FALSE(std::filesystem::exists(f)) << f << " should be gone";
        EXPECT_EQ(std::filesystem::exists(report), c.reportEmptied);
        if (c.reportEmptied) {
            EXPECT_EQ(readFile(report), "");
        }
        EXPECT_EQ(app().model.fileName, open) << "the model open before the wizard is back";
        EXPECT_TRUE(w->isVisible()) << "the wizard screen";
        EXPECT_EQ(w->inpimage(1)->text().toStdString(), (work / "b.sim").string());
        // shownWindow gives null when no visible srunfRMM remains.
        EXPECT_EQ(shownWindow("srunfRMM"), nullptr) << "the run monitor";
        // The next use of the wizard starts from the menu again.
        QTest::mouseClick(named<QPushButton>(w, "cancel"), Qt::LeftButton);
        // The stay files are removed because the next case's go list includes the base models and
        // Base scenarios, which would otherwise still be there.
        for (const std::string& f : c.stay)
            std::filesystem::remove(f);
    }
}

} // namespace
} // namespace quellsim::test
