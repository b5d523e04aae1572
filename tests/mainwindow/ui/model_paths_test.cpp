// Every way a model is read into memory, or changed there by a window other than the definition
// screens, run on the program as its start-up leaves it, then File > Save As. A save gathers the
// model from the definition screens: the file it writes holds the model the way left in memory,
// its XETA and YOTA parts included, only when every one of those screens shows that model.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <vector>

#include "common/number_format.h"
#include "miwizard/ui/mi_wizard_ui.h"
#include "model/model_file.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build_ui_fixture.h"
#include "multiimage/ui/multiim.h"
#include "run/ui/calibrat.h"
#include "run/ui/smultiru.h"
#include "screens/general/multiplier_dialogs.h"
#include "screens/general/screen1s.h"
#include "screens/general/screen2s.h"
#include "screens/general/workload_page.h"
#include "support/image_model.h"
#include "support/modal_script.h"
#include "support/widget_click.h"
#include "support/widget_lookup.h"
#include "wizard/ui/runwizard.h"
#include "wizard/wizard_test_models.h"

namespace quellsim::test {
namespace {

// The stored fields of two models that the definition screens would show differently, one line
// each: "" when they show the two alike. Figures are compared as their boxes show them (a save
// keeps a figure as its box shows it); the rows are those a save writes, the count of each table
// or one.
std::string shownDifferences(const Model& memory, const Model& saved) {
    // Gathers one line per differing field; an empty result means the two models show alike.
    std::string lines;
    // Appends a line only when the formatted values differ, e.g. "CPs: in memory '4', saved '8'".
    const auto text = [&](const std::string& field, const std::string& a, const std::string& b) {
        if (a != b)
            lines += field + ": in memory '" + a + "', saved '" + b + "'\n";
    };
    const auto whole = [&](const std::string& field, int a, int b) {
        text(field, std::to_string(a), std::to_string(b));
    };
    // Both numbers go through the same box mask before comparing, so values that differ only in
    // digits the mask does not show compare equal.
    const auto figure = [&](const std::string& field, double a, double b, const char* mask) {
        text(field, formatMask(a, mask), formatMask(b, mask));
    };

    const ModelConfiguration& m = memory.configuration;
    const ModelConfiguration& s = saved.configuration;
    text("title", m.title.trimmed(), s.title.trimmed());
    text("CPU", m.cpuDescription.trimmed(), s.cpuDescription.trimmed());
    figure("run time", m.totalRunTime, s.totalRunTime, "######");
    text("time interval", formatMaskExact(m.timeInterval, "0.0000"),
         formatMaskExact(s.timeInterval, "0.0000"));
    figure("seconds per report", m.secondsPerReport, s.secondsPerReport, "######");
    figure("CPU speed", m.cpuSpeed, s.cpuSpeed, "###0.00");
    whole("CPs", m.cpuCount, s.cpuCount);
    figure("page pack", m.pagePackResponseTime, s.pagePackResponseTime, "#0.000");
    figure("E-Stor", m.eStorResponseTime, s.eStorResponseTime, "0.000000");
    figure("LPAR overhead", m.lparOverhead, s.lparOverhead, "##0");
    whole("workloads", m.workloadCount, s.workloadCount);
    // Workloads are 1-based; only rows both models have are compared, since a count difference has
    // already been reported above.
    for (int w = 1; w <= std::min<int>(m.workloadCount, s.workloadCount); ++w) {
        const Workload& a = memory.workloads[w];
        const Workload& b = saved.workloads[w];
        const std::string n = "workload " + std::to_string(w) + " ";
        text(n + "name", a.name.trimmed(), b.name.trimmed());
        whole(n + "priority", a.priority, b.priority);
        figure(n + "path length", a.pathLength, b.pathLength, "#####.0000");
        figure(n + "XETA path length", a.xetaPathLength, b.xetaPathLength, "#####.0000");
        figure(n + "YOTA path length", a.yotaPathLength, b.yotaPathLength, "#####.0000");
        figure(n + "arrival rate", a.arrivalRate, b.arrivalRate, "###0.00");
        figure(n + "I/O rate", a.ioRate, b.ioRate, "###0");
        figure(n + "page faults", a.pageFaultRate, b.pageFaultRate, "###0");
        figure(n + "disk response", a.diskResponseTime, b.diskResponseTime, "##.###0");
        figure(n + "E-Stor rate", a.eStorRate, b.eStorRate, "####0");
        // The users mask comes from the in-memory workload and is used for both sides.
        figure(n + "users", a.userCount, b.userCount, workloadUsersMask(a));
        text(n + "type", a.transactionType.trimmed(), b.transactionType.trimmed());
    }
    const auto lpars = [&](const char* type, const LparTable& a, const LparTable& b, int countA, int countB) {
        whole(std::string(type) + " LPARs", countA, countB);
        // At least one row is compared even when a count is zero, because a save writes one row
        // for an empty table: counts 0 and 2 give min(1, 2) = 1, so only row 1 is compared.
        for (int l = 1; l <= std::min(std::max(countA, 1), std::max(countB, 1)); ++l) {
            const std::string n = std::string(type) + " LPAR " + std::to_string(l) + " ";
            text(n + "name", a[l].name, b[l].name);
            figure(n + "logical CPs", a[l].logicalCpus, b[l].logicalCpus, "#0.00");
            figure(n + "weight", a[l].weight, b[l].weight, "####0.0");
            figure(n + "MIPS", a[l].mips, b[l].mips, "####0.00");
            // A Y/N pair: anything but Y shows as N.
            text(n + "capped", a[l].capped.str() == "Y" ? "Y" : "N", b[l].capped.str() == "Y" ? "Y" : "N");
        }
    };
    lpars("general", memory.lpars, saved.lpars, m.lparCount, s.lparCount);
    // Compares one specialty type's settings, then its own LPAR table, counted by that type's
    // lparCount rather than the general one.
    const auto specialty = [&](const char* type, const SpecialtyConfiguration& a,
                               const SpecialtyConfiguration& b, const LparTable& lparsA,
                               const LparTable& lparsB) {
        const std::string n = std::string(type) + " ";
        whole(n + "available", a.available, b.available);
        text(n + "CPU", a.cpuDescription.trimmed(), b.cpuDescription.trimmed());
        figure(n + "CPU speed", a.cpuSpeed, b.cpuSpeed, "####.00");
        whole(n + "CPs", a.cpuCount, b.cpuCount);
        whole(n + "crossover", a.crossover, b.crossover);
        whole(n + "honour priority", a.honorPriority, b.honorPriority);
        figure(n + "LPAR overhead", a.lparOverhead, b.lparOverhead, "##0");
        lpars(type, lparsA, lparsB, a.lparCount, b.lparCount);
    };
    specialty("XETA", memory.xeta, saved.xeta, memory.xetaLpars, saved.xetaLpars);
    specialty("YOTA", memory.yota, saved.yota, memory.yotaLpars, saved.yotaLpars);
    return lines;
}

// The open model: no XETA or YOTA CPs.
Model openModel() {
    Model m = wizardBaseline();
    m.configuration.title = "The open model";
    return m;
}

// A baseline with XETA and YOTA CPs, two LPARs of each type and work for both.
Model specialtyBaseline() {
    Model m = wizardBaseline();
    m.configuration.title = "Baseline with XETA and YOTA";
    m.configuration.totalRunTime = 20;
    // Every workload gets nonzero XETA and YOTA path lengths, so a save that drops them would show
    // up.
    for (int w = 1; w <= m.configuration.workloadCount; ++w) {
        m.workloads[w].xetaPathLength = 0.25;
        m.workloads[w].yotaPathLength = 0.125;
    }
    // Fills one specialty type and its table: 2 CPs, 2 LPARs named prefix plus PROD or TEST,
    // weights 70 and 30, MIPS 100 and 200, uncapped.
    const auto type = [&](SpecialtyConfiguration& c, LparTable& t, const char* cpu, double speed,
                          const char* prefix) {
        c.available = 1;
        c.cpuDescription = cpu;
        c.cpuSpeed = speed;
        c.cpuCount = 2;
        c.lparCount = 2;
        c.lparRows = 2;
        c.lparOverhead = 2;
        for (int l = 1; l <= 2; ++l) {
            t[l].name = std::string(prefix) + (l == 1 ? "PROD" : "TEST");
            t[l].logicalCpus = 1;
            t[l].weight = l == 1 ? 70 : 30;
            t[l].mips = 100.0 * l;
            t[l].capped = "N";
        }
    };
    type(m.xeta, m.xetaLpars, "Q226-T11", 482, "X");
    type(m.yota, m.yotaLpars, "Q334-V21", 650, "Y");
    // Only XETA gets a crossover, so the two types differ in that field.
    m.xeta.crossover = 1;
    return m;
}

// The baseline with two interactive workloads that a calibration run can bring to its targets.
Model calibrationModel() {
    Model m = specialtyBaseline();
    m.configuration.title = "Calibration of XETA and YOTA";
    // Copies workload 3 over 2 with an arrival rate of 20 and cuts the count to 2, leaving
    // workload 1 and the changed copy.
    m.workloads[2] = m.workloads[3];
    m.workloads[2].arrivalRate = 20;
    m.configuration.workloadCount = 2;
    return m;
}

class ModelPathsTest : public BuildUiTest {
  protected:
    // Writes the open model as default.sim for start-up to read, the baseline to xeta.sim, and a
    // workload extract of three rows over two intervals; an empty result from writeModelFile is
    // required.
    void SetUp() override {
        BuildUiTest::SetUp();
        Model open = openModel();
        ASSERT_FALSE(writeModelFile(open, defaultSim()).has_value());
        Model baseline = specialtyBaseline();
        ASSERT_FALSE(writeModelFile(baseline, baselinePath()).has_value());
        extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25),
                                        workloadRow("10.00.00", "NIGHTLY", 2, 1, 100, 10)}));
    }

    std::filesystem::path baselinePath() const { return root / "xeta.sim"; }

    // The program as a person starts it, its window shown and active.
    void startProgram() {
        // Drops any earlier window first, so each call is a fresh start-up.
        window.reset();
        Mdistart& w = start();
        w.show();
        QApplication::setActiveWindow(&w);
    }

    // The LPAR extract of a Build whose PROD LPAR shares the CPs with `others` more LPARs.
    void writeLparExtract(int others) {
        // The last value in each interval is PROD's plus one per other LPAR: with others = 1, the
        // names are PROD and LP2, and the values are 30, 1, 31 at 09.45 and 40, 1, 41 at 10.00.
        std::vector<std::string> names{"PROD"};
        std::vector<double> at0945{30}, at1000{40};
        for (int i = 1; i <= others; ++i) {
            names.push_back("LP" + std::to_string(i + 1));
            at0945.push_back(1);
            at1000.push_back(1);
        }
        at0945.push_back(30 + others);
        at1000.push_back(40 + others);
        writeFile(extracts / "LPAR.RPT", lparExtract(names, {{"12/01/2026", "09.45.00", at0945},
                                                             {"12/01/2026", "10.00.00", at1000}}));
    }

    // A Build from the Build menu of the Q900-A4 at 150 MIPS, PROD in the 10:00 interval, ONLINE
    // marked as a single-task workload; `review` answers each LPAR review screen.
    void build(const std::function<void(BuildLparScreen*)>& review) {
        Build2* b = openBuild();
        ASSERT_NE(b, nullptr);
        b->cpudescr()->setText("Q900-A4");
        b->cpuspeed()->setText("150.00");
        b->numcpus()->setEditText("4");
        b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
        b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
        click(b, "seldatim");
        Datimsel* d = screens().find<Datimsel>();
        ASSERT_NE(d, nullptr);
        d->pick(2, 3);
        click(b, "selwkl");
        Wkldsel* w = screens().find<Wkldsel>();
        ASSERT_NE(w, nullptr);
        int online = 0;
        // Finds ONLINE's row from the text in column 1 and keeps it 1-based for toggleMark; the
        // ASSERT fails if no row reads ONLINE.
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 1) && w->grid()->item(r, 1)->text().trimmed() == "ONLINE")
                online = r + 1;
        ASSERT_GT(online, 0);
        // Marking the row raises a modal dialog; the second callback answers it with Option1 and
        // Command1.
        whileModal([&] { w->toggleMark(online); },
                   [&](QWidget* dialog) {
                       child<QRadioButton>(dialog, "Option1")->click();
                       click(dialog, "Command1");
                   });
        // ModalScript answers each modal window by object name and records the names it sees; the
        // LPAR review must be the only one.
        ModalScript reviews;
        reviews.answers["lparscr"] = [review](QWidget* modal) {
            review(qobject_cast<BuildLparScreen*>(modal));
        };
        click(w, "Command1");
        // Lets the work queued by Command1 run, so the review has been shown and answered before
        // seen is checked.
        QApplication::processEvents();
        ASSERT_EQ(reviews.seen, std::vector<QString>{"lparscr"});
    }

    // The run wizard from the Run menu, the baseline with XETA and YOTA CPs named, and one
    // candidate processor.
    Runwizard* openRunWizard() {
        action("mnuwiz")->trigger();
        Runwizard* w = screens().find<Runwizard>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; callers assert on the null return instead.
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->basename()->setText(QString::fromStdString(baselinePath().string()));
        named<QLineEdit>(w, "wruntime")->setText("10");
        w->row(0).cpudescr->setText("CAND-8");
        w->row(0).CPUSPEED->setText("200");
        w->row(0).numcpus->setText("8");
        return w;
    }

    // The multi-image screen's rows: two images on a target of 4 CPs of 100 MIPS.
    Multiim* openMultiImageScreen() {
        action("mnumi")->trigger();
        Multiim* s = screens().find<Multiim>();
        // As in openRunWizard, a null screen is reported here and returned for the caller to
        // assert on.
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        // Two image models that each name the other, with different values, one per input row.
        const std::string a = writeImageModel(root / "a.sim", "SYSA", "SYSB", 20);
        const std::string b = writeImageModel(root / "b.sim", "SYSB", "SYSA", 10);
        named<QLineEdit>(s, "inpimage", 0)->setText(QString::fromStdString(a));
        named<QLineEdit>(s, "inpimage", 1)->setText(QString::fromStdString(b));
        named<QLineEdit>(s, "outpimage", 0)->setText(QString::fromStdString((root / "outa").string()));
        named<QLineEdit>(s, "outpimage", 1)->setText(QString::fromStdString((root / "outb").string()));
        named<QLineEdit>(s, "CPUDESCR")->setText("TARGET");
        named<QLineEdit>(s, "CPUSPEED")->setText("100");
        named<QLineEdit>(s, "NUMCPUS")->setText("4");
        return s;
    }

    std::filesystem::path extracts;
};

// One way of reaching a model: name labels the trace, and run acts on a freshly started program.
struct Path {
    const char* name;
    std::function<void()> run;
};

TEST_F(ModelPathsTest, SaveAsAfterEveryPathWritesTheModelThePathLeftInMemory) {
    const std::string baseline = baselinePath().string();
    // Answers to the modal windows that a path leaves alone: the growth pages' OK, the inclusion
    // dialogs' OK.
    const auto okGrowthAndInclusions = [](ModalScript& script) {
        script.answers["ngrowth"] = [](QWidget* g) { test::click(g, "OK"); };
        script.answers["incllpar"] = [](QWidget* d) { test::click(d, "Command1"); };
    };
    // Each path runs after a fresh start-up and must leave a model that Save As writes back
    // unchanged.
    const std::vector<Path> paths = {
        {"start-up reads default.sim", [] {}},
        {"start-up without default.sim sets up the built-in model",
         [&] {
             // With default.sim gone, start-up has only the built-in model; default.sim is written
             // again so later paths start from the open model.
             std::filesystem::remove(defaultSim());
             startProgram();
             Model open = openModel();
             ASSERT_FALSE(writeModelFile(open, defaultSim()).has_value());
         }},
        {"File > Open",
         [&] {
             dialogs.answers = {baseline};
             action("mnopen")->trigger();
         }},
        {"a recent file",
         [&] {
             // Opening the baseline and then default.sim leaves the baseline as the first
             // recent-file entry, which the ASSERT checks before it is triggered.
             dialogs.answers = {baseline, defaultSim().string()};
             action("mnopen")->trigger();
             action("mnopen")->trigger();
             ASSERT_EQ(action("mnfname_0")->text().toStdString(), baseline);
             action("mnfname_0")->trigger();
         }},
        {"Run Wizard: the growth pages read the baseline",
         [&] {
             Runwizard* w = openRunWizard();
             ASSERT_NE(w, nullptr);
             ModalScript script;
             okGrowthAndInclusions(script);
             test::click(w, "tabldspl");
             // The tabldspl click brings up three growth pages, each answered OK.
             EXPECT_EQ(script.seen, (std::vector<QString>{"ngrowth", "ngrowth", "ngrowth"}));
         }},
        {"Run Wizard: Run, Cancel on the LPAR step",
         [&] {
             Runwizard* w = openRunWizard();
             ASSERT_NE(w, nullptr);
             ModalScript script;
             script.answers["lparwiz"] = [](QWidget* step) { test::click(step, "Cancel"); };
             test::click(w, "Run");
             EXPECT_EQ(script.seen, std::vector<QString>{"lparwiz"});
         }},
        {"Run Wizard: Run, OK on the LPAR steps, Cancel on the print options",
         [&] {
             Runwizard* w = openRunWizard();
             ASSERT_NE(w, nullptr);
             ModalScript script;
             script.answers["lparwiz"] = [](QWidget* step) { test::click(step, "OK"); };
             // Both specialty LPAR steps are answered with Command1 after the general step's OK.
             for (const char* step : {"xlparwiz", "ylparwiz"})
                 script.answers[step] = [](QWidget* s) { test::click(s, "Command1"); };
             script.answers["printquest"] = [](QWidget* screen) { test::click(screen, "Command2"); };
             test::click(w, "Run");
             EXPECT_EQ(script.seen, (std::vector<QString>{"lparwiz", "xlparwiz", "ylparwiz", "printquest"}));
         }},
        {"Run Wizard: Cancel after the growth pages",
         [&] {
             Runwizard* w = openRunWizard();
             ASSERT_NE(w, nullptr);
             ModalScript script;
             okGrowthAndInclusions(script);
             test::click(w, "tabldspl");
             test::click(w, "cancel");
         }},
        {"Build: OK on the LPAR review with an overhead",
         [&] {
             // PROD plus one other LPAR.
             writeLparExtract(1);
             build([&](BuildLparScreen* review) {
                 // Behind the review, the definition screens show the model built.
                 EXPECT_EQ(screens().find<Screen1s>()->cpudescr()->text().toStdString(), "Q900-A4");
                 review->lpohper()->setText("10");
                 test::click(review, "Command1");
             });
         }},
        {"Build: 18 LPARs, an edit on page 1, Next, the review's close box",
         [&] {
             // PROD plus 17 others makes 18 LPARs, enough for the review to have a page 1 and a
             // Next.
             writeLparExtract(17);
             build([](BuildLparScreen* review) {
                 review->row(1).lpwt->setText("77");
                 test::click(review, "Next");
                 review->close();
             });
         }},
        {"Multiple Run of the open model and the baseline",
         [&] {
             ModalScript script;
             script.answers["smultiru"] = [&](QWidget* s) {
                 named<QLineEdit>(s, "mcnames", 0)->setText(QString::fromStdString(defaultSim().string()));
                 named<QLineEdit>(s, "mcnames", 1)->setText(QString::fromStdString(baseline));
                 test::click(s, "Command1");
             };
             script.answers["printquest"] = [&](QWidget* screen) {
                 named<QRadioButton>(screen, "proption_1")->click();
                 named<QLineEdit>(screen, "fntext")
                     ->setText(QString::fromStdString((root / "SIM.PRT").string()));
                 test::click(screen, "Command1");
             };
             action("mnmrun")->trigger();
             EXPECT_EQ(script.seen, (std::vector<QString>{"smultiru", "printquest"}));
             // After the run, the model in memory carries the file name of the last model run, the
             // baseline.
             EXPECT_EQ(app().model.fileName, baseline);
         }},
        {"Calibration Run",
         [&] {
             Model m = calibrationModel();
             const std::string calibrated = (root / "calibrated.sim").string();
             ASSERT_FALSE(writeModelFile(m, calibrated).has_value());
             // The calibration model is opened through File > Open, so it is in memory before the
             // calibration starts.
             dialogs.answers = {calibrated};
             action("mnopen")->trigger();
             action("mnucalib")->trigger();
             Calibrat* c = screens().find<Calibrat>();
             ASSERT_NE(c, nullptr);
             test::click(c, "Command2");
             ASSERT_FALSE(port.messages.empty());
             // The last message must be the calibration's end message.
             EXPECT_EQ(port.messages.back().title, "Calibration Ended");
         }},
        {"Multi Image Run: Cancel on the LPAR screen",
         [&] {
             Multiim* s = openMultiImageScreen();
             ASSERT_NE(s, nullptr);
             ModalScript script;
             okGrowthAndInclusions(script);
             script.answers["milpar"] = [](QWidget* m) { test::click(m, "Cancel"); };
             test::click(s, "Run");
             // Each of the two image models raises an inclusion dialog before the LPAR screen is
             // cancelled.
             EXPECT_EQ(script.seen, (std::vector<QString>{"incllpar", "incllpar", "milpar"}));
         }},
        {"Multi-image run wizard: Cancel on the first LPAR screen",
         [&] {
             const std::string a = writeImageModel(root / "a.sim", "SYSA", "SYSB", 20);
             const std::string b = writeImageModel(root / "b.sim", "SYSB", "SYSA", 10);
             MiWizardInputs in;
             in.imageCount = 2;
             in.imageRow[1] = a;
             in.imageRow[2] = b;
             in.intervalType = "Yearly";
             in.intervalCount = "1";
             in.rateCount = "1";
             in.runTime = "10";
             in.processorCount = "1";
             in.processors[0].description = "T-A";
             in.processors[0].speed = "100";
             in.processors[0].cpus = "4";
             // runMultiImageWizardFromScreen is given a bare widget named mirunwiz1 and an
             // editable combo box set to 1 as the screen and its numgr box.
             QWidget wizardScreen;
             wizardScreen.setObjectName("mirunwiz1");
             auto* numgr = new QComboBox(&wizardScreen);
             numgr->setEditable(true);
             numgr->setEditText("1");
             // The run starts with originalFileName equal to the current file name.
             app().model.originalFileName = app().model.fileName;
             ModalScript script;
             okGrowthAndInclusions(script);
             script.answers["milpar"] = [](QWidget* m) { test::click(m, "Cancel"); };
             EXPECT_EQ(runMultiImageWizardFromScreen(app(), wizardScreen, *numgr, in),
                       MiWizardEnd::Cancelled);
         }},
        {"the whole-model multiplier",
         [&] {
             action("mnscr2")->trigger();
             test::click(screens().get<Screen2s>(), "multsys");
             Multall* m = screens().find<Multall>();
             ASSERT_NE(m, nullptr);
             // Sets the factor the multiplier applies to the model before OK1.
             named<QLineEdit>(m, "multfactor")->setText("0.5");
             test::click(m, "OK1");
         }},
    };

    // Numbers the saves, so each path writes its own file.
    int saved = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        startProgram();
        port.messages.clear();
        path.run();
        QApplication::processEvents();
        // Takes a copy of the model as the path left it, before Save As runs.
        const Model memory = app().model;

        const std::filesystem::path file = root / ("saved" + std::to_string(++saved) + ".sim");
        dialogs.answers = {file.string()};
        // Messages are cleared again, so the last one checked comes from the save.
        port.messages.clear();
        action("mnas")->trigger();
        ASSERT_FALSE(port.messages.empty());
        // On a wrong title, the message text is printed to show what the save reported.
        ASSERT_EQ(port.messages.back().title, "Save Model") << port.messages.back().text;
        Model written;
        written.fileName = file.string();
        // The written file is read back into a separate Model, and the read must succeed.
        ASSERT_TRUE(ReadModelFile(written, port, false).ok);
        // An empty result means every shown field matches; otherwise the failure lists each
        // differing field with both values.
        EXPECT_EQ(shownDifferences(memory, written), "");
    }
}

} // namespace
} // namespace quellsim::test
