// The multi-image run wizard used as the analyst uses it: Run > Multi Image Run Wizard, the
// entries typed on the wizard screen and its processor screen, Run, and the generated list run
// into one report, with the growth screen writing its rate count back into the screen's box.

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "miwizard_ui_fixture.h"
#include "model/model_file.h"
#include "sim/sim_fixtures.h"
#include "support/file_text.h"
#include "support/modal_script.h"

namespace quellsim::test {
namespace {

using WizardRunUiTest = MiWizardUiTest;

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
    Model a = image("SYSA", "SYSB", 4, 100, 10);
    Model b = image("SYSB", "SYSA", 2, 150, 5);
    ASSERT_FALSE(writeModelFile(a, work / "a.sim").has_value());
    ASSERT_FALSE(writeModelFile(b, work / "b.sim").has_value());
    start();
    app().runEventTurnSeconds = 1;
    // The model open before the wizard is a file of its own, read again at the end.
    dialogs.answers = {(root / "orig").string()};
    action("mnas")->trigger();
    const std::string open = app().model.fileName;
    ASSERT_EQ(open, (root / "orig.SIM").string());
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    w->inpimage(0)->setText(QString::fromStdString((work / "a.sim").string()));
    w->inpimage(1)->setText(QString::fromStdString((work / "b.sim").string()));
    w->numyr()->setEditText("1");
    w->numgr()->setEditText("1");
    w->wruntime()->setText("10");
    w->numprocs()->setEditText("2");
    clickIntoModal(named<QPushButton>(w, "procdspl"), [](QWidget* screen) {
        const ProcessorRowText rows[2] = {{"T-A", "100", "4"}, {"T-B", "150", "4"}};
        for (int r = 0; r < 2; ++r) {
            named<QLineEdit>(screen, "CPUDESCR", r)->setText(QString::fromStdString(rows[r].description));
            named<QLineEdit>(screen, "CPUSPEED", r)->setText(QString::fromStdString(rows[r].speed));
            named<QLineEdit>(screen, "NUMCPUS", r)->setText(QString::fromStdString(rows[r].cpus));
        }
    });

    ModalScript script;
    script.answers["incllpar"] = [](QWidget* d) {
        QTest::mouseClick(named<QPushButton>(d, "Command1"), Qt::LeftButton);
    };
    script.answers["ngrowth"] = [](QWidget* g) {
        named<QLineEdit>(g, "lpgr1", 0)->setText("10");
        QTest::mouseClick(named<QPushButton>(g, "OK"), Qt::LeftButton);
    };
    script.answers["milpar"] = [](QWidget* s) {
        QTest::mouseClick(named<QPushButton>(s, "Command1"), Qt::LeftButton);
    };
    const std::string report = (work / "SIM.PRT").string();
    script.answers["printquest"] = [&](QWidget* screen) {
        named<QRadioButton>(screen, "proption_1")->click();
        named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString(report));
        QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
    };
    QTest::mouseClick(named<QPushButton>(w, "Run"), Qt::LeftButton);

    EXPECT_EQ(script.seen,
              (std::vector<QString>{"incllpar", "incllpar", "ngrowth", "milpar", "milpar", "printquest"}));
    EXPECT_EQ(w->numgr()->currentText(), " 1") << "the growth screen's OK writes the count back";
    EXPECT_FALSE(w->isVisible()) << "hidden at the hand-off";
    ASSERT_EQ(app().runList.count, 10);
    const std::string sa = (work / "a").string(), sb = (work / "b").string();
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
    EXPECT_EQ(occurrences(text, " ACTIVE CONFIGURATION: "), 10);
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back().text, "Processing Completed, Delete Temporary Config Files?");
    EXPECT_EQ(app().model.fileName, open) << "the model open before the wizard is back";

    // The wizard opens again as it was left.
    action("mnmiwiz")->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->inpimage(1)->text().toStdString(), (work / "b.sim").string());
    EXPECT_EQ(general()->rowText(1).description, "T-B");
}

} // namespace
} // namespace quellsim::test
