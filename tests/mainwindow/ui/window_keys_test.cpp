// Every window of the program, reached as a person reaches it, in both Tab modes:
// - it comes up with the focus on its first control that takes input, never on a caption (in
//   Expanded Tab mode the captions are Tab stops, and the first of them comes before the fields);
// - Escape, with no picker or grid open, does what the window's Cancel does, and nothing in a window
//   without a Cancel: the window stays with everything in it, and no button does its work. A window
//   whose own rules say otherwise keeps them: the multiplication dialogs hide, and the workload type
//   dialog gives Escape no meaning.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extract/ui/lparsel.h"
#include "model/model_file.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build2.h"
#include "modelbuild/ui/build_lpar_screen.h"
#include "modelbuild/ui/datimsel.h"
#include "modelbuild/ui/wkldsel.h"
#include "multiimage/ui/multiim.h"
#include "run/ui/graphs.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/field_conventions.h"
#include "shell/file_picker.h"
#include "shell/qt_user_port.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/held_key.h"
#include "support/modal_script.h"
#include "support/multi_image_screen.h"
#include "support/shown_window.h"
#include "support/widget_click.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class WindowReach;
using Inside = std::function<void(QWidget*)>;
// Brings the window up as a person does and runs `inside` on it while it is up.
using Reach = std::function<void(WindowReach&, const Inside&)>;

// A control by its name and, for an element of a control array, its index (else -1).
struct Control {
    const char* name;
    int index;
};

// In Expanded Tab mode as in the normal mode.
constexpr Control kSame{nullptr, -2};

// What Escape does in a window with a Cancel.
enum class EscapeRule {
    Cancel,  // what its Cancel does
    Hides,   // its own rules: it hides, kept as it is, and presses nothing
    Nothing, // its own rules: nothing at all
};

struct WindowCase {
    const char* window;
    Reach reach;
    const char* cancel;       // the name of its Cancel, or null where it has none
    Control first;            // the control it comes up with the focus on
    Control expanded = kSame; // the same in Expanded Tab mode, where its Tab stops differ
    const char* variant = ""; // tells apart two cases of one window
    EscapeRule escape = EscapeRule::Cancel;
};

std::string nameOf(const QWidget* w) {
    if (!w)
        return "none";
    const QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    return name.toStdString();
}

std::string nameOf(const Control& c) {
    if (!c.name)
        return "none";
    return c.index < 0 ? c.name : std::string(c.name) + "_" + std::to_string(c.index);
}

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.window;
}

// The program started as a person meets it, with the ways to bring up each of its windows.
class WindowReach : public ShellTest {
  public:
    using ShellTest::action;
    using ShellTest::app;
    using ShellTest::port;
    using ShellTest::root;

    // Started maximised and active, in Expanded Tab mode where `expanded`.
    void startProgram(bool expanded) {
        writeFile(dataFolder / "CPUMIPSZ.DAT", "Q118-K40           1     63.0\r\n"
                                               "Q900-A4            4    600.0\r\n"
                                               "Q334-V20           1   650.0 XY\r\n");
        // The start-up model: both specialty types, so that every menu item is open.
        Model start = twoLparModel();
        ASSERT_FALSE(writeModelFile(start, defaultSim()).has_value());
        startMaximised();
        ASSERT_TRUE(makeActive(window.get()));
        if (expanded)
            action("mntab")->trigger();
        ASSERT_EQ(app().view.expandedTab, expanded ? 1 : 0);
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // A model of two general LPARs with one XETA and one YOTA LPAR beside them.
    static Model twoLparModel() { return specialtyImageModel("PROD", "TEST"); }
    QString writtenModel(const char* file, Model m) {
        const auto path = root / file;
        EXPECT_FALSE(writeModelFile(m, path).has_value());
        return QString::fromStdString(path.string());
    }

    // Runs `act`, which brings up the window `name`, modal or not, and `inside` on it while it is up;
    // a modal window still up after `inside` is closed as its Cancel would.
    void reach(const std::function<void()>& act, const char* name, const Inside& inside) {
        ModalScript script;
        bool seen = false;
        script.answers[name] = [&](QWidget* modal) {
            seen = true;
            QPointer<QWidget> up = modal;
            inside(modal);
            if (up && up->isVisible())
                closeModal(up);
        };
        act();
        if (seen)
            return;
        QWidget* w = shownWindow(name);
        ASSERT_NE(w, nullptr) << name << " did not come up";
        inside(w);
    }
    void fromMenu(const char* menu, const char* name, const Inside& inside) {
        reach([&] { action(menu)->trigger(); }, name, inside);
    }
    // A button of the window `from` brings up `name`.
    void fromButton(QWidget* from, const char* button, int index, const char* name, const Inside& inside) {
        auto* b = named<QPushButton>(from, button, index);
        ASSERT_NE(b, nullptr) << button;
        reach([&] { b->click(); }, name, inside);
    }
    // The definition screen in front of the main window's work area.
    QWidget* frontScreen() {
        QMdiSubWindow* sub = window->mdiArea()->currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    // The run monitor at the end of a single run of the start-up model.
    void monitor(const Inside& inside) {
        action("mnsrun")->trigger();
        Srunfrmm* m = runMonitor(app());
        ASSERT_TRUE(m && m->isVisible());
        inside(m);
    }
    // The run wizard with a baseline of two LPARs and XETA and YOTA CPs, and two growth rates.
    void runWizard(const Inside& inside) {
        fromMenu("mnuwiz", "runwizard", [&](QWidget* w) {
            named<QLineEdit>(w, "basename")->setText(writtenModel("wizard.sim", twoLparModel()));
            named<QComboBox>(w, "numgr")->setEditText("2");
            inside(w);
        });
    }
    // The run wizard's LPAR steps: the general step with XETA and YOTA CPs chosen leads on to the
    // XETA step and that to the YOTA step.
    void wizardStep(const char* name, const Inside& inside) {
        runWizard([&](QWidget* w) {
            ModalScript script;
            script.answers["lparwiz"] = [&](QWidget* step) {
                if (std::string(name) == "lparwiz")
                    return inside(step);
                named<QRadioButton>(step, "opt1")->click();
                named<QRadioButton>(step, "Opt3")->click();
                named<QPushButton>(step, "OK")->click();
                if (step->isVisible())
                    closeModal(step);
            };
            script.answers["xlparwiz"] = [&](QWidget* step) {
                if (std::string(name) == "xlparwiz")
                    return inside(step);
                named<QPushButton>(step, "Command1")->click();
            };
            script.answers["ylparwiz"] = [&](QWidget* step) { inside(step); };
            named<QPushButton>(w, "Run")->click();
            EXPECT_NE(std::find(script.seen.begin(), script.seen.end(), QString(name)), script.seen.end())
                << name << " did not come up";
        });
    }
    // The multi-image screen with two images of XETA and YOTA LPARs and a target with both types.
    void multiImage(const Inside& inside) {
        fromMenu("mnumi", "multiim", [&](QWidget* s) {
            fillForSpecialtyRun(s, root);
            inside(s);
        });
    }
    // A window of the multi-image Run: the others on the way are answered with OK.
    // `showing` counts the showings of the window: the inclusion dialog comes up once for each type.
    void multiImageRunWindow(const char* name, const Inside& inside, int showing = 1) {
        multiImage([&](QWidget* s) {
            ModalScript script;
            int shown = 0;
            for (const char* step : {"incllpar", "milpar", "xmilpar", "ymilpar"})
                script.answers[step] = [&, step](QWidget* modal) {
                    if (std::string(step) == name && ++shown == showing)
                        inside(modal);
                    if (modal->isVisible())
                        named<QPushButton>(modal, "Command1")->click();
                };
            named<QPushButton>(s, "Run")->click();
            EXPECT_NE(std::find(script.seen.begin(), script.seen.end(), QString(name)), script.seen.end())
                << name << " did not come up";
        });
    }
    // The build screen with its processor and the two extracts of the interval and workloads.
    void build(const Inside& inside) {
        const auto extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        writeFile(extracts / "LPAR.RPT",
                  lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                                 {"12/01/2026", "10.00.00", {40, 10, 50}}}));
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25)}));
        app().model.changed = 0;
        action("mnbuild")->trigger();
        QApplication::processEvents();
        Build2* b = app().screens->find<Build2>();
        ASSERT_TRUE(b && b->isVisible());
        b->cpudescr()->setText("Q900-A4");
        b->cpuspeed()->setText("150.00");
        b->numcpus()->setEditText("4");
        named<QLineEdit>(b, "cputext")->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
        named<QLineEdit>(b, "wkltext")->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
        inside(b);
    }
    // The workload selection of the build, for the interval at 10:00 of PROD.
    void workloadSelection(const Inside& inside) {
        build([&](QWidget* b) {
            named<QPushButton>(b, "seldatim")->click();
            Datimsel* d = app().screens->find<Datimsel>();
            ASSERT_NE(d, nullptr);
            d->pick(2, 3);
            named<QPushButton>(b, "selwkl")->click();
            Wkldsel* w = app().screens->find<Wkldsel>();
            ASSERT_TRUE(w && w->isVisible()) << (port.messages.empty() ? "" : port.messages.back().text);
            inside(w);
        });
    }
    // The build's LPAR review screen of a type, as the Build shows it: modal, over its first page.
    void reviewScreen(int type, const Inside& inside) {
        BuildLparScreen* s = new BuildLparScreen(app(), type);
        s->setAttribute(Qt::WA_DeleteOnClose);
        reach([s] { s->exec(); }, type == kXetaType ? "xblparscr" : "yblparscr", inside);
    }
    void multiplier(const char* menu, const char* button, const char* name, const Inside& inside) {
        action(menu)->trigger();
        fromButton(frontScreen(), button, -1, name, inside);
    }
};

class WindowKeysTest : public WindowReach,
                       public ::testing::WithParamInterface<std::tuple<WindowCase, bool>> {
  public:
    void SetUp() override {
        WindowReach::SetUp();
        startProgram(std::get<1>(GetParam()));
    }

    // The focus the window came up with, or the control its activation gives it to: the one that
    // had it last, else the first in its Tab order.
    static QWidget* focusOf(QWidget* w) {
        QWidget* f = QApplication::focusWidget();
        if (f && w->isAncestorOf(f) && f->window() == w->window())
            return f;
        if ((f = w->focusWidget()) && f->isVisible())
            return f;
        for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
            if (w->isAncestorOf(c) && c->window() == w->window() && c->isVisible() && c->isEnabled() &&
                (c->focusPolicy() & Qt::TabFocus))
                return c;
        return nullptr;
    }
    // A combo box's or spin box's own line edit stands for it.
    static QWidget* owner(QWidget* f) {
        if (f && f->parentWidget() && (qobject_cast<QComboBox*>(f->parentWidget())))
            return f->parentWidget();
        return f;
    }

    // What the case checks, on the window as it came up.
    void check(QWidget* w, const WindowCase& c) {
        QApplication::processEvents();
        QWidget* focus = owner(focusOf(w));
        const bool expanded = app().view.expandedTab == 1;
        const Control& first = expanded && c.expanded.index != kSame.index ? c.expanded : c.first;
        EXPECT_EQ(nameOf(focus), nameOf(first)) << "the control the window came up with the focus on";
        // On an option button: the one chosen in its group, where one is (Space there changes nothing).
        if (auto* option = qobject_cast<QRadioButton*>(focus); option && option->parentWidget()) {
            bool chosenInGroup = false;
            for (QRadioButton* b : option->parentWidget()->findChildren<QRadioButton*>())
                chosenInGroup = chosenInGroup || b->isChecked();
            EXPECT_TRUE(option->isChecked() || !chosenInGroup)
                << "the window came up on an option not chosen";
        }
        // The window names its Cancel, and every button that says "Cancel" there is the one named.
        QPushButton* cancel = cancelButtonOf(w);
        EXPECT_EQ(nameOf(cancel), c.cancel ? c.cancel : "none") << "the Cancel the window names";
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->window() == w && b->isVisible() && b->text().remove('&') == "Cancel") {
                EXPECT_EQ(b, cancel) << nameOf(b) << " says Cancel but is not the window's Cancel";
            }
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        std::vector<std::string> names;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->window() == w->window() && qobject_cast<QPushButton*>(b)) {
                clicks.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
                names.push_back(nameOf(b));
            }
        QPointer<QWidget> up = w;
        QTest::keyClick(focus ? focus : w, Qt::Key_Escape);
        flushDeletes();
        std::string pressed;
        for (std::size_t i = 0; i < clicks.size(); ++i)
            if (!clicks[i]->isEmpty())
                pressed += names[i] + " ";
        if (c.escape == EscapeRule::Hides) {
            EXPECT_EQ(pressed, "") << "the buttons Escape pressed";
            EXPECT_TRUE(up && !up->isVisible()) << "Escape did not hide the window, or unloaded it";
        } else if (c.cancel && c.escape == EscapeRule::Cancel) {
            EXPECT_EQ(pressed, std::string(c.cancel) + " ") << "the buttons Escape pressed";
            EXPECT_TRUE(!up || !up->isVisible()) << "Escape left the window up";
        } else {
            EXPECT_EQ(pressed, "") << "the buttons Escape pressed";
            EXPECT_TRUE(up && up->isVisible()) << "Escape closed a window that has no Cancel";
        }
    }
};

// The definition screens of the menus.
Reach screen(const char* menu, const char* name) {
    return [menu, name](WindowReach& t, const Inside& inside) {
        t.action(menu)->trigger();
        QWidget* s = t.frontScreen();
        ASSERT_TRUE(s && s->objectName() == name) << name;
        inside(s);
    };
}
Reach menu(const char* item, const char* name) {
    return [item, name](WindowReach& t, const Inside& inside) { t.fromMenu(item, name, inside); };
}

const WindowCase kCases[] = {
    {"screen1s", screen("mnscr1", "screen1s"), nullptr, {"TITLE", -1}},
    {"screen2s", screen("mnscr2", "screen2s"), nullptr, {"wklname", 0}},
    {"screen3s", screen("mnscr3", "screen3s"), nullptr, {"lpohper", -1}},
    {"xconfig", screen("mnxConfig", "xconfig"), nullptr, {"Option1", -1}},
    {"xworkl", screen("mnXWklds", "xworkl"), nullptr, {"plnth", 0}},
    {"xlparscr", screen("mnXLPARs", "xlparscr"), nullptr, {"lpohper", -1}},
    {"yconfig", screen("mnYconfig", "yconfig"), nullptr, {"Option1", -1}},
    {"yworkl", screen("mnYWklds", "yworkl"), nullptr, {"plnth", 0}},
    {"ylparscr", screen("mnylpars", "ylparscr"), nullptr, {"lpohper", -1}},
    {"merge", menu("mnmerge", "merge"), "Command2", {"mcnames", 0}},
    {"calibrat", menu("mnucalib", "calibrat"), "Cancel", {"ctarg", 0}},
    {"helpform", menu("mnuh1", "helpform"), "helpquit", {"helpbox", -1}},
    {"fieldhlp",
     [](WindowReach& t, const Inside& inside) {
         t.action("mnscr1")->trigger();
         QWidget* title = named(t.frontScreen(), "TITLE");
         t.reach([title] { QTest::keyClick(title, Qt::Key_F1); }, "fieldhlp", inside);
     },
     "helpquit",
     {"helpbox", -1}},
    {"extract", menu("mnextract", "extract"), "cancel", {"Option1", 0}},
    {"lparsel",
     [](WindowReach& t, const Inside& inside) {
         t.fromMenu("mnextract", "extract", [&](QWidget* extract) {
             std::vector<ExtractedLpar> lpars{{"LPAR0001", "DED", 2}, {"LPAR0002", "SHR", 2}};
             QtLparChooser chooser(&t.app().scale, t.app().view, extract);
             LparChooserResult result;
             t.reach([&] { chooser.choose(kGeneralType, lpars, result); }, "lparsel", inside);
         });
     },
     "Cancel",
     {"Cancel", -1},
     {"lpnames", 0}},
    {"smultiru", menu("mnmrun", "smultiru"), "Command2", {"mcnames", 0}},
    // Looked at once the run has ended, which puts the focus on Return.
    {"srunfRMM", [](WindowReach& t, const Inside& inside) { t.monitor(inside); }, nullptr, {"breturn", -1}},
    {"printquest",
     [](WindowReach& t, const Inside& inside) {
         t.monitor([&](QWidget* m) {
             t.reach([m] { static_cast<Srunfrmm*>(m)->button(kPrintButton)->click(); }, "printquest", inside);
         });
     },
     "Command2",
     {"proption", 3}},
    {"sgraphin",
     [](WindowReach& t, const Inside& inside) {
         t.monitor(
             [&](QWidget* m) { t.reach([&] { openPerformanceGraph(t.app(), m); }, "sgraphin", inside); });
     },
     "Command1",
     {"Check1", 0}},
    {"sgraphou",
     [](WindowReach& t, const Inside& inside) {
         t.monitor([&](QWidget* m) {
             ModalScript selection;
             selection.answers["sgraphin"] = [](QWidget* d) { named<QPushButton>(d, "Command2")->click(); };
             openPerformanceGraph(t.app(), m);
             QWidget* graph = shownWindow("sgraphou");
             ASSERT_NE(graph, nullptr);
             inside(graph);
         });
     },
     nullptr,
     {"Command1", 0}},
    {"sgrapho2",
     [](WindowReach& t, const Inside& inside) {
         t.monitor(
             [&](QWidget* m) { t.reach([&] { openUtilizationGraph(t.app(), m); }, "sgrapho2", inside); });
     },
     nullptr,
     {"BGEN", -1}},
    {"runwizard",
     [](WindowReach& t, const Inside& inside) { t.runWizard(inside); },
     "cancel",
     {"basename", -1}},
    {"ngrowth",
     [](WindowReach& t, const Inside& inside) {
         t.runWizard([&](QWidget* w) { t.fromButton(w, "tabldspl", -1, "ngrowth", inside); });
     },
     nullptr,
     {"lpgr1", 0}},
    {"lparwiz",
     [](WindowReach& t, const Inside& inside) { t.wizardStep("lparwiz", inside); },
     "Cancel",
     {"lpohper", -1}},
    {"xlparwiz",
     [](WindowReach& t, const Inside& inside) { t.wizardStep("xlparwiz", inside); },
     "Cancel",
     {"cpudescr", -1}},
    {"ylparwiz",
     [](WindowReach& t, const Inside& inside) { t.wizardStep("ylparwiz", inside); },
     "Cancel",
     {"cpudescr", -1}},
    {"multiim",
     [](WindowReach& t, const Inside& inside) { t.multiImage(inside); },
     "cancel",
     {"inpimage", 0}},
    {"incllpar",
     [](WindowReach& t, const Inside& inside) { t.multiImageRunWindow("incllpar", inside); },
     nullptr,
     {"Option2", 1}},
    // Images of one XETA LPAR each: the XETA inclusion dialog has no choice to make.
    {"incllpar",
     [](WindowReach& t, const Inside& inside) { t.multiImageRunWindow("incllpar", inside, 2); },
     nullptr,
     {"Command1", -1},
     kSame,
     "_of_one_lpar"},
    {"milpar",
     [](WindowReach& t, const Inside& inside) { t.multiImageRunWindow("milpar", inside); },
     "Cancel",
     {"lpohper", -1}},
    {"xmilpar",
     [](WindowReach& t, const Inside& inside) { t.multiImageRunWindow("xmilpar", inside); },
     "Cancel",
     {"lpohper", -1}},
    {"ymilpar",
     [](WindowReach& t, const Inside& inside) { t.multiImageRunWindow("ymilpar", inside); },
     "Cancel",
     {"lpohper", -1}},
    {"mirunwiz1", menu("mnmiwiz", "mirunwiz1"), "cancel", {"inpimage", 0}},
    {"cputablwiz",
     [](WindowReach& t, const Inside& inside) {
         t.fromMenu("mnmiwiz", "mirunwiz1",
                    [&](QWidget* w) { t.fromButton(w, "procdspl", -1, "cputablwiz", inside); });
     },
     nullptr,
     {"CPUDESCR", 0}},
    {"xcputablwiz",
     [](WindowReach& t, const Inside& inside) {
         t.fromMenu("mnmiwiz", "mirunwiz1",
                    [&](QWidget* w) { t.fromButton(w, "xprocdspl", -1, "xcputablwiz", inside); });
     },
     nullptr,
     {"Option2", 0}},
    {"ycputablwiz",
     [](WindowReach& t, const Inside& inside) {
         t.fromMenu("mnmiwiz", "mirunwiz1",
                    [&](QWidget* w) { t.fromButton(w, "yprocdspl", -1, "ycputablwiz", inside); });
     },
     nullptr,
     {"Option2", 0}},
    {"build2", [](WindowReach& t, const Inside& inside) { t.build(inside); }, "cancel", {"cpudescr", -1}},
    {"xetaopt",
     [](WindowReach& t, const Inside& inside) {
         t.build([&](QWidget* b) { t.fromButton(b, "xreport", -1, "xetaopt", inside); });
     },
     nullptr,
     {"Option2", -1}},
    {"yotaopt",
     [](WindowReach& t, const Inside& inside) {
         t.build([&](QWidget* b) { t.fromButton(b, "yreport", -1, "yotaopt", inside); });
     },
     nullptr,
     {"Option2", -1}},
    {"datimsel",
     [](WindowReach& t, const Inside& inside) {
         t.build([&](QWidget* b) { t.fromButton(b, "seldatim", -1, "datimsel", inside); });
     },
     "Command2",
     {"datim", -1}},
    {"WKLDSEL",
     [](WindowReach& t, const Inside& inside) { t.workloadSelection(inside); },
     "Command2",
     {"wklds", -1}},
    {"seltype",
     [](WindowReach& t, const Inside& inside) {
         t.workloadSelection([&](QWidget* w) {
             t.reach([w] { static_cast<Wkldsel*>(w)->toggleMark(1); }, "seltype", inside);
         });
     },
     "Command2", // its Cancel unmarks the row; Escape means nothing there
     {"swklname", -1},
     kSame,
     "",
     EscapeRule::Nothing},
    {"wprintquest",
     [](WindowReach& t, const Inside& inside) {
         t.workloadSelection([&](QWidget* w) { t.fromButton(w, "Command3", -1, "wprintquest", inside); });
     },
     "Command2",
     {"proption", 2}},
    {"lparscr",
     [](WindowReach& t, const Inside& inside) {
         t.workloadSelection([&](QWidget* w) {
             ModalScript types;
             types.answers["seltype"] = [](QWidget* d) { named<QPushButton>(d, "Command1")->click(); };
             static_cast<Wkldsel*>(w)->toggleMark(1);
             t.fromButton(w, "Command1", -1, "lparscr", inside);
         });
     },
     nullptr,
     {"lpohper", -1}},
    {"xblparscr",
     [](WindowReach& t, const Inside& inside) { t.reviewScreen(kXetaType, inside); },
     nullptr,
     {"lpohper", -1}},
    {"yblparscr",
     [](WindowReach& t, const Inside& inside) { t.reviewScreen(kYotaType, inside); },
     nullptr,
     {"lpohper", -1}},
    {"multplier",
     [](WindowReach& t, const Inside& inside) { t.multiplier("mnscr2", "mult_0", "multplier", inside); },
     "cancel",
     {"multfactor", -1},
     kSame,
     "",
     EscapeRule::Hides},
    {"multall",
     [](WindowReach& t, const Inside& inside) { t.multiplier("mnscr2", "multsys", "multall", inside); },
     "cancel",
     {"multfactor", -1},
     kSame,
     "",
     EscapeRule::Hides},
    {"multlpar",
     [](WindowReach& t, const Inside& inside) { t.multiplier("mnscr3", "mult_1", "multlpar", inside); },
     "cancel",
     {"multfactor", -1},
     kSame,
     "",
     EscapeRule::Hides},
};

TEST_P(WindowKeysTest, ComesUpOnItsFirstInputAndEscapeDoesWhatItsCancelDoes) {
    const WindowCase& c = std::get<0>(GetParam());
    bool checked = false;
    c.reach(*this, [&](QWidget* w) {
        checked = true;
        ASSERT_EQ(w->objectName().toStdString(), c.window);
        check(w, c);
    });
    EXPECT_TRUE(checked) << c.window << " did not come up";
}

// Escape held down closes the window with the focus as its Cancel does, and the windows behind it
// only when pressed again: its repeats press no Cancel.
using HeldEscapeTest = ShellTest;

TEST_F(HeldEscapeTest, ItsRepeatsPressNoCancel) {
    startMaximised();
    action("mnmerge")->trigger();
    QWidget* merge = shownWindow("merge");
    ASSERT_NE(merge, nullptr);
    QWidget* field = named(merge, "mcnames", 0);
    field->setFocus();
    QSignalSpy clicks(named<QPushButton>(merge, "Command2"), &QPushButton::clicked);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(field, &held);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(merge->isVisible());
    QKeyEvent pressed(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(field, &pressed);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(merge->isVisible());
    hideOtherWindows();
}

// Escape held down acts once, in the window where it went down: the message box it answers, the
// picker it folds. Its repeats, marked as repeats or not (the X server's come unmarked where the
// toolkit cannot tell them), reach the window behind without cancelling it, or the window where it
// went down without pressing its Cancel.
struct HeldEscapeCase {
    const char* name;
    bool expandedTab;
    // Brings the key's first window up over the window behind, presses the key there and repeats it
    // where the window system sends the repeats; the window behind with the name of its Cancel.
    std::function<void(WindowReach&, test::HeldKey&, const std::function<void(QWidget* behind)>&)> hold;
};

void PrintTo(const HeldEscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldEscapeInWindowsTest : public WindowReach,
                                public ::testing::WithParamInterface<std::tuple<HeldEscapeCase, bool>> {
  protected:
    void SetUp() override {
        WindowReach::SetUp();
        startProgram(std::get<0>(GetParam()).expandedTab);
    }
};

// The wizard with its baseline picker open; `in` gives the window the key goes down in.
void heldInWizardPicker(WindowReach& t, test::HeldKey& held, const std::function<QWidget*(QWidget*)>& in,
                        const std::function<void(QWidget*)>& behind) {
    t.runWizard([&](QWidget* w) {
        test::click(w, "fileptr");
        auto* picker = w->findChild<FilePicker*>();
        ASSERT_TRUE(picker && picker->isVisible()) << "the picker did not open";
        held.press(in(w));
        EXPECT_FALSE(picker->isVisible()) << "the key did not fold the picker";
        QApplication::processEvents();
        held.repeat(w, 15);
        held.release(w);
        behind(w);
    });
}

const HeldEscapeCase kHeldEscapeCases[] = {
    {"on_a_message_box_over_the_print_option_screen", false,
     [](WindowReach& t, test::HeldKey& held, const std::function<void(QWidget*)>& behind) {
         t.monitor([&](QWidget* m) {
             t.reach([m] { static_cast<Srunfrmm*>(m)->button(kPrintButton)->click(); }, "printquest",
                     [&](QWidget* screen) {
                         // Both reports into a folder that is not there: the open error's box.
                         const auto missing = t.root / "no such folder";
                         named<QLineEdit>(screen, "fntext")
                             ->setText(QString::fromStdString((missing / "SIM.PRT").string()));
                         named<QLineEdit>(screen, "fnnumeric")
                             ->setText(QString::fromStdString((missing / "SIM.NUM").string()));
                         // The program's own message boxes from here on.
                         QtUserPort boxes(screen);
                         t.app().port = &boxes;
                         ModalScript box;
                         bool boxCame = false;
                         box.answers["messageBox"] = [&](QWidget* b) {
                             boxCame = true;
                             EXPECT_TRUE(b->windowTitle().startsWith("ERROR OPENING"))
                                 << b->windowTitle().toStdString();
                             held.press(b);
                             EXPECT_FALSE(b->isVisible()) << "the key did not answer the box";
                         };
                         named<QPushButton>(screen, "Command1")->click();
                         t.app().port = &t.port;
                         ASSERT_TRUE(boxCame) << "no open error came";
                         EXPECT_EQ(t.app().run.statusCode, 1) << "the box was not answered with Cancel";
                         QApplication::processEvents();
                         held.repeat(screen, 15);
                         held.release(screen);
                         behind(screen);
                     });
         });
     }},
    {"on_the_open_picker", false,
     [](WindowReach& t, test::HeldKey& held, const std::function<void(QWidget*)>& behind) {
         heldInWizardPicker(
             t, held, [](QWidget*) { return QApplication::activePopupWidget(); }, behind);
     }},
    {"on_the_open_picker_in_expanded_tab_mode", true,
     [](WindowReach& t, test::HeldKey& held, const std::function<void(QWidget*)>& behind) {
         heldInWizardPicker(
             t, held,
             [](QWidget* w) -> QWidget* {
                 // The picker has the keys, as its opening gives them.
                 QWidget* picker = w->findChild<FilePicker*>();
                 EXPECT_TRUE(makeActive(picker));
                 return picker;
             },
             behind);
     }},
    // The picker open in the Tab order, the keys in the wizard: Escape there folds it, and its
    // repeats come to the same window.
    {"in_the_wizard_with_its_picker_open_in_expanded_tab_mode", true,
     [](WindowReach& t, test::HeldKey& held, const std::function<void(QWidget*)>& behind) {
         heldInWizardPicker(
             t, held,
             [](QWidget* w) {
                 named<QLineEdit>(w, "basename")->setFocus();
                 EXPECT_TRUE(makeActive(w));
                 return w;
             },
             behind);
     }},
};

TEST_P(HeldEscapeInWindowsTest, OnlyTheWindowWhereItWentDownActs) {
    const HeldEscapeCase& c = std::get<0>(GetParam());
    test::HeldKey held(Qt::Key_Escape, std::get<1>(GetParam()));
    bool checked = false;
    c.hold(*this, held, [&](QWidget* behind) {
        checked = true;
        QApplication::processEvents();
        EXPECT_TRUE(behind->isVisible()) << behind->objectName().toStdString() << " was cancelled";
    });
    EXPECT_TRUE(checked) << "the case did not get to its end";
}

std::string heldCaseName(const ::testing::TestParamInfo<std::tuple<HeldEscapeCase, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_marked" : "_unmarked");
}

INSTANTIATE_TEST_SUITE_P(HeldDown, HeldEscapeInWindowsTest,
                         ::testing::Combine(::testing::ValuesIn(kHeldEscapeCases), ::testing::Bool()),
                         heldCaseName);

std::string caseName(const ::testing::TestParamInfo<std::tuple<WindowCase, bool>>& info) {
    const WindowCase& c = std::get<0>(info.param);
    return std::string(c.window) + c.variant + (std::get<1>(info.param) ? "_expanded_tab" : "_normal");
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowKeysTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()), caseName);

} // namespace
} // namespace quellsim::test
