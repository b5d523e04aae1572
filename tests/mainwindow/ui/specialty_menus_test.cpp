// The XETA and YOTA screens in the running program: their menu items, captions, the save
// prompt of their close boxes, a model with XETA work saved, read back and run.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "model/default_model.h"
#include "model/model_file.h"
#include "run/ui/calibrat.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/program_commands.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class SpecialtyMenusTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Columns 1-12 processor, 19-20 CPs, 21-28 total MIPS, 30 XETA-capable, 31 YOTA-capable.
        auto line = [](const char* processor, const char* cpus, const char* mips, const char* capable) {
            return QString("%1%2%3 %4\r\n")
                .arg(processor, -18)
                .arg(cpus, 2)
                .arg(mips, 8)
                .arg(capable)
                .toStdString();
        };
        writeFile(dataFolder / "CPUMIPSZ.DAT",
                  line("Q118-K40", "1", "63.0", "") + line("Q226-T05", "2", "964.0", "X") +
                      line("Q226-T10", "4", "1928.0", "X") + line("Q334-V20", "1", "650.0", " Y"));
    }
    Mdistart& started() {
        Mdistart& w = start();
        w.show();
        QApplication::setActiveWindow(&w);
        return w;
    }
    template <class T> T* screen() { return app().screens->get<T>(); }

    // Types into a field or count box the way a user does, and leaves it with Tab.
    void typeInto(QWidget* field, const QString& text) {
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(field);
        if (auto* combo = qobject_cast<QComboBox*>(field))
            edit = combo->lineEdit();
        edit->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
    }
    QLineEdit* field(QWidget* screen, const char* name, int index = -1) {
        auto* w = named<QLineEdit>(screen, name, index);
        EXPECT_NE(w, nullptr) << name << index;
        return w;
    }
    bool hasMessage(const std::string& title) const {
        for (const auto& m : port.messages)
            if (m.title == title)
                return true;
        return false;
    }
};

TEST_F(SpecialtyMenusTest, MenuItemsShowTheirScreensWithCaptions) {
    started();
    const std::string file = defaultSim().string();
    struct Case {
        const char* item;
        const char* screen;
        std::string caption;
    } cases[] = {
        {"mnxConfig", "xconfig", "XETA Configuration Screen  Config Filename = " + file},
        {"mnXWklds", "xworkl", "XETA Workload Screen  Config Filename = " + file},
        {"mnYconfig", "yconfig", "YOTA Configuration Screen  Config Filename = " + file},
        {"mnYWklds", "yworkl", "YOTA Workload Screen  Config Filename = " + file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        action(c.item)->trigger();
        QWidget* s = window->findChild<QWidget*>(c.screen);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isVisible());
        EXPECT_TRUE(s->parentWidget()->isMaximized());
        EXPECT_EQ(s->windowTitle().toStdString(), c.caption);
    }
    // The built-in model has neither type: the LPAR items only warn.
    for (const char* item : {"mnXLPARs", "mnylpars"}) {
        port.messages.clear();
        action(item)->trigger();
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "Warning");
        const std::string type = std::string(item) == "mnXLPARs" ? "XETA" : "YOTA";
        EXPECT_EQ(port.messages[0].text,
                  type + " CPs must be defined before accessing the " + type + " LPAR Screen.");
    }
    for (QWidget* s :
         {static_cast<QWidget*>(screen<Xlparscr>()), static_cast<QWidget*>(screen<Ylparscr>())}) {
        EXPECT_NE(window->mdiArea()->activeSubWindow(), s->parentWidget());
        EXPECT_FALSE(s->parentWidget()->isMaximized());
    }
    // Start-up captions the XETA screens; the YOTA ones get theirs from their menu items.
    EXPECT_EQ(screen<Xlparscr>()->windowTitle().toStdString(), "XETA LPAR Screen  Config Filename = " + file);
    EXPECT_EQ(screen<Ylparscr>()->windowTitle(), "YOTA LPAR Definition Screen");
}

TEST_F(SpecialtyMenusTest, ConfigurationItemPutsTheModelsProcessorOnTopOfTheHiddenGrid) {
    started();
    auto* x = screen<Xconfig>();
    // The built-in XETA processor is the second XETA-capable row.
    x->cputable()->show();
    action("mnxConfig")->trigger();
    EXPECT_TRUE(x->cputable()->isHidden());
    EXPECT_EQ(app().processors.currentRow, 2);
    app().model.xeta.cpuDescription = "NOT LISTED";
    action("mnxConfig")->trigger();
    EXPECT_EQ(app().processors.currentRow, 1);
}

TEST_F(SpecialtyMenusTest, ClosingASpecialtyWindowAsksToSaveAChangedModel) {
    started();
    action("mnYconfig")->trigger();
    for (QWidget* s : {static_cast<QWidget*>(screen<Xconfig>()), static_cast<QWidget*>(screen<Yworkl>()),
                       static_cast<QWidget*>(screen<Ylparscr>())}) {
        SCOPED_TRACE(s->objectName().toStdString());
        port.messages.clear();
        app().model.changed = 1;
        port.answers = {Answer::Cancel};
        auto* sub = qobject_cast<QMdiSubWindow*>(s->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->show();
        sub->close();
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].text, "Model has changed. Save Model first? ");
        // Cancel keeps the program and the window.
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(sub->isVisible());
    }
}

TEST_F(SpecialtyMenusTest, ExpandedTabSwitchesTheXetaLabelsButNotTheYotaOnes) {
    started();
    auto tabStop = [](QWidget* w) { return w && w->focusPolicy() == Qt::StrongFocus; };
    action("mntab")->trigger();
    EXPECT_TRUE(tabStop(named(screen<Xconfig>(), "label1", 0)));
    EXPECT_TRUE(tabStop(named(screen<Xlparscr>(), "label1", 3)));
    EXPECT_FALSE(tabStop(named(screen<Yconfig>(), "label1", 0)));
    action("mntab")->trigger();
    EXPECT_FALSE(tabStop(named(screen<Xconfig>(), "label1", 0)));
}

TEST_F(SpecialtyMenusTest, CalibrationOkShowsTheXetaConfigurationOfTheModelBeforeItsRun) {
    started();
    typeInto(screen<Screen1s>()->totime(), "2");
    action("mnucalib")->trigger();
    auto* calibration = app().screens->find<Calibrat>();
    ASSERT_NE(calibration, nullptr);
    // Typed after the calibration run gathered the model: the run must not take it.
    screen<Xconfig>()->cpuspeed()->setText("999");
    named<QPushButton>(calibration, "Command2")->click();
    EXPECT_TRUE(hasMessage("Calibration Ended"));
    EXPECT_EQ(screen<Xconfig>()->cpuspeed()->text(), "482.00");
    EXPECT_EQ(app().model.xeta.cpuSpeed, 482.0);
}

// The calibration screen is modeless: a workload's name and an LPAR typed on the Workloads and LPAR
// screens while it is up are the person's, and the run its OK starts takes them; the screens go on
// showing them. Only the configuration screens show the model again before the run (the test
// above).
TEST_F(SpecialtyMenusTest, CalibrationOkRunsWhatWasTypedOnTheWorkloadAndLparScreensMeanwhile) {
    Model m = makeModel(1, 100, 0.01, 2);
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10, .users = 400});
    addWorkload(m, {.type = "S", .pathLength = 2, .arrivalRate = 10, .users = 400});
    addLpar(m, kGeneralType, 1, 60, 0);
    addLpar(m, kGeneralType, 1, 40, 30);
    ASSERT_FALSE(writeModelFile(m, defaultSim()).has_value());
    started();
    action("mnucalib")->trigger();
    auto* calibration = app().screens->find<Calibrat>();
    ASSERT_TRUE(calibration && calibration->isVisible());

    action("mnscr2")->trigger();
    typeInto(field(screen<Screen2s>(), "wklname", 0), "RENAMED");
    action("mnscr3")->trigger();
    typeInto(field(screen<Screen3s>(), "lpnm", 1), "OTHERLP");
    typeInto(field(screen<Screen3s>(), "lpwt", 1), "25");
    ASSERT_TRUE(calibration->isVisible());
    named<QPushButton>(calibration, "Command2")->click();

    ASSERT_TRUE(hasMessage("Calibration Ended"));
    EXPECT_EQ(app().model.workloads[1].name.trimmed(), "RENAMED");
    EXPECT_EQ(app().model.lpars[2].name, "OTHERLP");
    EXPECT_EQ(app().model.lpars[2].weight, 25.0f);
    EXPECT_EQ(field(screen<Screen2s>(), "wklname", 0)->text().toStdString(), "RENAMED");
    EXPECT_EQ(field(screen<Screen3s>(), "lpnm", 1)->text().toStdString(), "OTHERLP");
    EXPECT_EQ(field(screen<Screen3s>(), "lpwt", 1)->text().trimmed().toStdString(), "25");
}

TEST_F(SpecialtyMenusTest, ANewcomerDefinesXetaWorkSavesReopensAndRunsIt) {
    started();
    Screen1s* s1 = screen<Screen1s>();
    typeInto(s1->totime(), "2");
    typeInto(s1->numwkl(), "2");

    // XETA on, and its processor from the grid.
    action("mnxConfig")->trigger();
    auto* x = screen<Xconfig>();
    named<QRadioButton>(x, "Option1")->click();
    EXPECT_TRUE(x->cpudescr()->isEnabled());
    named<QPushButton>(x, "sel")->click();
    ASSERT_TRUE(x->cputable()->isVisible());
    const QRect cell = x->cputable()->visualItemRect(x->cputable()->item(1, 0));
    QTest::mouseClick(x->cputable()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(x->cputable()->isHidden());
    EXPECT_EQ(x->cpudescr()->text(), "Q226-T10    ");
    EXPECT_EQ(x->numcpus()->currentText(), " 4");
    EXPECT_EQ(x->cpuspeed()->text(), "482.00");
    typeInto(x->numlpars(), "2");

    // XETA path lengths for both workloads.
    action("mnXWklds")->trigger();
    auto* xw = screen<Xworkl>();
    ASSERT_FALSE(named(xw, "plnth", 1)->isHidden());
    typeInto(field(xw, "plnth", 0), "0.6");
    typeInto(field(xw, "plnth", 1), "0.25");

    // Two XETA LPARs.
    action("mnXLPARs")->trigger();
    auto* xl = screen<Xlparscr>();
    ASSERT_TRUE(xl->isVisible());
    ASSERT_FALSE(named(xl, "lpnm", 1)->isHidden());
    typeInto(field(xl, "lpnm", 0), "MODEL");
    typeInto(field(xl, "LCPUNUM", 0), "2");
    typeInto(field(xl, "lpwt", 0), "60");
    typeInto(field(xl, "lpnm", 1), "OTHER");
    typeInto(field(xl, "LCPUNUM", 1), "2");
    typeInto(field(xl, "lpwt", 1), "40");
    typeInto(field(xl, "LPMIPS", 1), "300");
    typeInto(xl->lpohper(), "3");

    const std::string saved = (root / "xeta.SIM").string();
    dialogs.answers = {saved};
    action("mnas")->trigger();
    ASSERT_TRUE(hasMessage("Save Model"));
    EXPECT_EQ(app().model.changed, 0);

    // Something else in between, then the saved model again.
    app().model.xeta.available = 0;
    app().model.workloads[1].xetaPathLength = 0;
    app().model.xetaLpars[2].name = "GONE";
    dialogs.answers = {saved};
    action("mnopen")->trigger();
    const Model& m = app().model;
    EXPECT_EQ(m.fileName, saved);
    EXPECT_EQ(m.xeta.available, 1);
    EXPECT_EQ(m.xeta.cpuDescription.trimmed(), "Q226-T10");
    EXPECT_EQ(m.xeta.cpuCount, 4);
    EXPECT_EQ(m.xeta.cpuSpeed, 482.0);
    EXPECT_EQ(m.xeta.lparCount, 2);
    EXPECT_EQ(m.xeta.lparOverhead, 3);
    EXPECT_EQ(m.workloads[1].xetaPathLength, 0.6);
    EXPECT_EQ(m.workloads[2].xetaPathLength, 0.25);
    EXPECT_EQ(m.xetaLpars[1].name, "MODEL");
    EXPECT_EQ(m.xetaLpars[2].name, "OTHER");
    EXPECT_EQ(m.xetaLpars[2].logicalCpus, 2.0f);
    EXPECT_EQ(m.xetaLpars[2].weight, 40.0f);
    EXPECT_EQ(m.xetaLpars[2].mips, 300.0);
    // ... and the screens show them.
    EXPECT_TRUE(named<QRadioButton>(x, "Option1")->isChecked());
    EXPECT_EQ(x->cpudescr()->text().trimmed(), "Q226-T10");
    EXPECT_EQ(x->numcpus()->currentText(), "4");
    EXPECT_EQ(x->numlpars()->currentText(), "2");
    EXPECT_EQ(field(xw, "plnth", 1)->text(), ".2500");
    EXPECT_EQ(field(xl, "lpnm", 1)->text(), "OTHER");
    EXPECT_EQ(field(xl, "LPMIPS", 1)->text(), "300.00");
    EXPECT_EQ(x->windowTitle().toStdString(), "XETA Configuration Screen  Config Filename = " + saved);
    EXPECT_EQ(app().model.changed, 0);

    // The run puts both workloads' XETA work on the XETA processors.
    port.messages.clear();
    action("mnsrun")->trigger();
    EXPECT_TRUE(hasMessage("End Of Processing"));
    EXPECT_FALSE(hasMessage("xETA CONFIG SCREEN ERROR"));
    EXPECT_GT(app().run.statistics.workloads[1].xetaBusySteps, 0);
    EXPECT_GT(app().run.statistics.workloads[2].xetaBusySteps, 0);
}

// A model with the XETA and YOTA types that the processor table of the fixture offers.
Model modelWithTypes(bool xeta, bool yota) {
    Model m;
    SetUpDefaultModel(m);
    if (xeta) {
        m.xeta.available = 1;
        m.xeta.cpuDescription = "Q226-T10";
        m.xeta.cpuCount = 4;
        m.xeta.cpuSpeed = 482;
        m.xeta.lparCount = 1;
        m.xeta.lparRows = 1;
        m.xetaLpars[1].name = "XLPAR";
        m.xetaLpars[1].logicalCpus = 2;
        m.xetaLpars[1].weight = 100;
    }
    if (yota) {
        m.yota.available = 1;
        m.yota.cpuDescription = "Q334-V20";
        m.yota.cpuCount = 1;
        m.yota.cpuSpeed = 650;
        m.yota.lparCount = 1;
        m.yota.lparRows = 1;
        m.yotaLpars[1].name = "YLPAR";
        m.yotaLpars[1].logicalCpus = 1;
        m.yotaLpars[1].weight = 100;
    }
    return m;
}

// Once a model without a type is read, no screen of that type is shown or reached by Ctrl+Tab
// (which activates the next child window), whichever way the model came in; its menu items
// bring the screens back, the LPAR screen's only for a model that has the type again.
TEST_F(SpecialtyMenusTest, AModelReadWithoutATypeTakesItsScreensOutOfReach) {
    const auto both = root / "both.sim", xetaOnly = root / "xeta.sim", neither = root / "neither.sim";
    for (auto [path, model] :
         {std::pair{both, modelWithTypes(true, true)}, std::pair{xetaOnly, modelWithTypes(true, false)},
          std::pair{neither, modelWithTypes(false, false)}})
        ASSERT_FALSE(writeModelFile(model, path).has_value());
    started();
    QMdiArea* area = window->mdiArea();

    struct Screen {
        const char* item;
        const char* name;
        int type;
    };
    const Screen screens[] = {
        {"mnxConfig", "xconfig", kXetaType}, {"mnXWklds", "xworkl", kXetaType},
        {"mnXLPARs", "xlparscr", kXetaType}, {"mnYconfig", "yconfig", kYotaType},
        {"mnYWklds", "yworkl", kYotaType},   {"mnylpars", "ylparscr", kYotaType},
    };
    auto childOf = [this](const Screen& s) {
        QWidget* w = window->findChild<QWidget*>(s.name);
        return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    };
    auto openFile = [this](const std::filesystem::path& p) {
        dialogs.answers = {p.string()};
        action("mnopen")->trigger();
    };
    auto recentItem = [this](const std::filesystem::path& p) {
        for (int i = 0; i < kRecentFileItems; ++i)
            if (app().recent.captions[static_cast<std::size_t>(i)] == p.string())
                action(qPrintable(QString("mnfname_%1").arg(i)))->trigger();
    };
    auto runListRead = [this](const std::filesystem::path& p) {
        app().model.fileName = p.string();
        app().commands->readModelIntoScreens();
    };
    // The recent-file items need both files in the list.
    openFile(neither);
    openFile(xetaOnly);

    const struct Read {
        const char* how;
        std::function<void(const std::filesystem::path&)> read;
    } reads[] = {{"File > Open", openFile}, {"recent-file item", recentItem}, {"run list read", runListRead}};
    for (const Read& r : reads) {
        SCOPED_TRACE(r.how);
        openFile(both);
        ASSERT_EQ(app().model.fileName, both.string());
        // Every screen shown, the XETA LPAR screen last and in front.
        for (const Screen& s : {screens[3], screens[4], screens[5], screens[0], screens[1], screens[2]}) {
            action(s.item)->trigger();
            ASSERT_NE(childOf(s), nullptr) << s.name;
            ASSERT_TRUE(childOf(s)->isVisible()) << s.name;
        }
        port.messages.clear();

        for (const auto& [file, xetaStays] : {std::pair{xetaOnly, true}, std::pair{neither, false}}) {
            r.read(file);
            ASSERT_EQ(app().model.fileName, file.string());
            for (const Screen& s : screens) {
                const bool stays = s.type == kXetaType && xetaStays;
                EXPECT_EQ(childOf(s)->isVisible(), stays) << s.name << " after " << file.filename();
            }
            // The Edit commands act on the child window in front: never a hidden one. It is
            // maximised, as the hidden one was.
            QMdiSubWindow* front = area->currentSubWindow();
            ASSERT_NE(front, nullptr);
            EXPECT_TRUE(front->isVisible()) << front->widget()->objectName().toStdString();
            EXPECT_TRUE(front->isMaximized()) << front->widget()->objectName().toStdString();
            // Ctrl+Tab, forwards and backwards round every child window, never reaches them.
            for (int i = 0; i < 2 * static_cast<int>(area->subWindowList().size()); ++i) {
                i % 2 ? area->activatePreviousSubWindow() : area->activateNextSubWindow();
                QMdiSubWindow* active = area->activeSubWindow();
                ASSERT_NE(active, nullptr);
                EXPECT_TRUE(active->isVisible());
                for (const Screen& s : screens) {
                    if (!(s.type == kXetaType && xetaStays)) {
                        EXPECT_NE(active, childOf(s)) << s.name;
                    }
                }
            }
        }
        EXPECT_TRUE(port.messages.empty());

        // The menu items bring back the configuration and workload screens; the LPAR items
        // refuse a model without the type, and their screens stay hidden.
        for (const Screen& s : screens) {
            port.messages.clear();
            action(s.item)->trigger();
            const bool lpars = std::string(s.name).find("lpar") != std::string::npos;
            EXPECT_EQ(childOf(s)->isVisible(), !lpars) << s.name;
            EXPECT_EQ(port.messages.size(), lpars ? 1u : 0u) << s.name;
        }
    }
    // With the type there again, the LPAR screen's item shows it.
    openFile(both);
    action("mnXLPARs")->trigger();
    EXPECT_TRUE(childOf(screens[2])->isVisible());
    EXPECT_EQ(area->activeSubWindow(), childOf(screens[2]));
}

} // namespace
} // namespace quellsim::test
