// Every file picker and processor grid of the program keeps one set of keyboard rules, walked with
// the keyboard through the program's own windows, in the Tab mode each test turns on before any
// window loads: Tab and Shift+Tab go through an open drop-down's Tab stops, out of it to the
// window's controls on either side and back in (in Expanded Tab mode); Tab never rests on a control
// the open drop-down lies over and every control it reaches is in sight; Escape folds it with the
// focus on the S button that opened it; and a pick by the keyboard fills the field of that button.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shell/file_picker.h"
#include "shell/processor_grid.h"
#include "shell_fixture.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"

namespace quellsim::test {
namespace {

using Control = std::pair<const char*, int>; // a control's name and its index in its array, -1 for none
constexpr Control kNone{nullptr, -1};

// How the window that embeds a picker or grid is reached.
struct Reach {
    const char* menu;   // the menu item that shows it; null for the configuration screen of start-up
    const char* window; // the window the menu shows
    bool modal;         // the menu shows it modal
    const char* step;   // a button of it that shows the case's window modal, or null
    const char* stepWindow;
};

// How the open drop-down stands in its window's Tab order.
enum class Order {
    Popup,          // a popup in either Tab mode, folded by Tab
    InExpandedMode, // in the Tab order in Expanded Tab mode, a popup in the usual mode
    InEitherMode,   // in the Tab order in either mode, kept open beside the window's controls
};

// What the window's control after the open drop-down does to it, as the window's Part says.
enum class After {
    KeepsItOpen,
    FoldsIt,    // taking the focus folds it
    KeyFoldsIt, // any key there folds it: Shift+Tab does not come back
};

struct KeyCase {
    const char* what;
    Reach reach;
    std::vector<Control> setUp; // clicked before the opening: a Y that lets the line take input, say
    Control opener;             // the S button
    const char* grid;           // the grid it opens, null for the window's picker
    Order order;
    // In Expanded Tab mode: where it opens, and its Tab stops in order.
    const char* opensOn;
    std::vector<const char*> stops;
    // The window's controls after and before its place in the Tab order, nearest first: Tab from
    // its last stop reaches the first of them that is a Tab stop in sight, not under the drop-down.
    std::vector<Control> after;
    std::vector<Control> before;
    // A popup picker folded by Tab: the window's controls after its S button.
    std::vector<Control> afterOpener;
    Control fills;          // the field a pick by the keyboard fills, kNone where the keys pick nothing
    Control focusAfterPick; // where the focus is after that pick
    After afterRule = After::KeepsItOpen;
};

const std::vector<const char*> kTypedStops = {"vollab",  "Drive1", "pathlab", "Dir1",
                                              "filelab", "File1",  "ftlabel", "fttext"};
const std::vector<const char*> kFixedStops = {"vollab", "Drive1", "pathlab", "Dir1", "filelab", "File1"};
const std::vector<const char*> kListStops = {"Drive1", "Dir1", "File1"};

const Reach kBuild{"mnbuild", "build2", false, nullptr, nullptr};
const Reach kXetaStep{"mnbuild", "build2", false, "xreport", "xetaopt"};
const Reach kRunWizard{"mnuwiz", "runwizard", false, nullptr, nullptr};
const Reach kMultiImage{"mnumi", "multiim", false, nullptr, nullptr};
const Reach kMiWizard{"mnmiwiz", "mirunwiz1", false, nullptr, nullptr};

const KeyCase kCases[] = {
    {"Multiple Run",
     {"mnmrun", "smultiru", true, nullptr, nullptr},
     {},
     {"fileptr", 2},
     nullptr,
     Order::InExpandedMode,
     "vollab",
     kTypedStops,
     {{"label2", 0}, {"mcnames", 0}},
     {{"label1", -1}, {"Command2", -1}},
     {{"label2", 3}, {"mcnames", 3}},
     {"mcnames", 2},
     {"mcnames", 2}},
    {"Merge",
     {"mnmerge", "merge", false, nullptr, nullptr},
     {},
     {"fileptr", 3},
     nullptr,
     Order::InExpandedMode,
     "File1",
     kTypedStops,
     {{"Command1", -1}, {"Command2", -1}, {"Help", -1}},
     {{"outptr", -1}, {"mcout", -1}, {"label3", -1}},
     {{"label2", 4}, {"mcnames", 4}},
     {"mcnames", 3},
     {"mcnames", 3}},
    {"the extraction screen",
     {"mnextract", "extract", false, nullptr, nullptr},
     {{"Option5", 0}},
     {"kpxin", -1},
     nullptr,
     Order::InExpandedMode,
     "File1",
     kTypedStops,
     {{"label1", 2}, {"kpxinf", -1}},
     {{"tim2mm", -1}, {"timlab", 3}, {"tim2hh", -1}},
     {{"ipslabel", -1}, {"ipsfname", -1}, {"out1lab", -1}, {"out1name", -1}},
     {"kpxinf", -1},
     {"kpxinf", -1},
     // The focus arriving on a caption of the label1 array folds the picker.
     After::FoldsIt},
    {"the Build's picker",
     kBuild,
     {},
     {"cpureport", -1},
     nullptr,
     Order::InExpandedMode,
     "vollab",
     kTypedStops,
     {{"label1", 0}, {"label1", 1}, {"cpudescr", -1}},
     {{"cancel", -1},
      {"help", -1},
      {"selwkl", -1},
      {"seldatim", -1},
      {"wklreport", -1},
      {"yreport", -1},
      {"xreport", -1}},
     {{"xreport", -1}},
     {"cputext", -1},
     {"xreport", -1}},
    {"the Build's grid",
     kBuild,
     {},
     {"sel", -1},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"CPUSPEED", -1}},
     {{"sel", -1}},
     {},
     {"cpudescr", -1},
     {"cpudescr", -1}},
    {"the Build's XETA step's picker",
     kXetaStep,
     {{"Option1", -1}},
     {"xreport", -1},
     nullptr,
     Order::InExpandedMode,
     "vollab",
     kTypedStops,
     {{"OK", -1}, {"help", -1}, {"label1", 0}},
     {{"xetatext", -1}, {"label1", 5}, {"xreport", -1}},
     {{"label1", 5}, {"xetatext", -1}},
     {"xetatext", -1},
     {"xetatext", -1}},
    {"the Build's XETA step's grid",
     kXetaStep,
     {{"Option1", -1}},
     {"sel", -1},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"CPUSPEED", -1}},
     {{"sel", -1}},
     {},
     {"cpudescr", -1},
     {"sel", -1}},
    {"the Run Wizard's picker",
     kRunWizard,
     {},
     {"fileptr", -1},
     nullptr,
     Order::InExpandedMode,
     "File1",
     kListStops,
     {{"label1", 2},
      {"period", -1},
      {"numyr", -1},
      {"numgr", -1},
      {"label1", 3},
      {"label1", 4},
      {"label1", 5},
      {"tabldspl", -1},
      {"label1", 6}},
     {{"wruntime", -1}, {"label1", 12}, {"fileptr", -1}},
     {{"label1", 12}, {"wruntime", -1}},
     {"basename", -1},
     {"basename", -1}},
    {"the Run Wizard's grid",
     kRunWizard,
     {},
     {"sel", 0},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"CPUSPEED", 0}},
     {{"sel", 0}},
     {},
     {"cpudescr", 0},
     {"sel", 0}},
    {"the multi-image screen's picker",
     kMultiImage,
     {},
     {"infptr", 1},
     nullptr,
     Order::InEitherMode,
     "File1",
     kListStops,
     {{"label1", 5},
      {"label1", 4},
      {"label1", 7},
      {"label1", 8},
      {"label1", 9},
      {"CPUDESCR", -1},
      {"sel", -1},
      {"CPUSPEED", -1},
      {"NUMCPUS", -1},
      // The XETA and YOTA choices, N chosen: Tab comes to the option chosen.
      {"Option2", -1},
      {"Option4", -1},
      {"Run", -1}},
     {{"outfptr", 1}, {"outpimage", 1}, {"infptr", 1}},
     {},
     {"inpimage", 1},
     {"inpimage", 1}},
    {"the multi-image screen's grid",
     kMultiImage,
     {},
     {"sel", -1},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"CPUSPEED", -1}},
     {{"sel", -1}},
     {},
     {"CPUDESCR", -1},
     {"sel", -1}},
    {"the multi-image screen's XETA grid",
     kMultiImage,
     {{"Option1", -1}},
     {"xsel", -1},
     "xcputable",
     Order::Popup,
     "xcputable",
     {"xcputable"},
     {{"xcpuspeed", -1}},
     {{"xsel", -1}},
     {},
     kNone,
     kNone},
    {"the multi-image wizard's picker",
     kMiWizard,
     {},
     {"infptr", 1},
     nullptr,
     Order::InExpandedMode,
     "vollab",
     kFixedStops,
     {{"label1", 2}, {"period", -1}, {"numyr", -1}},
     {{"infptr", 1}, {"inpimage", 1}, {"imnum", 1}},
     {{"label1", 2}, {"label1", 3}, {"period", -1}},
     {"inpimage", 1},
     {"inpimage", 1}},
    {"the multi-image wizard's CPU Selection Form",
     {"mnmiwiz", "mirunwiz1", false, "procdspl", "cputablwiz"},
     {},
     {"sel", 0},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"CPUSPEED", 0}},
     {{"sel", 0}},
     {},
     {"CPUDESCR", 0},
     {"CPUDESCR", 0}},
    {"the multi-image wizard's XETA CPU Selection Form",
     {"mnmiwiz", "mirunwiz1", false, "xprocdspl", "xcputablwiz"},
     {{"Option1", 0}},
     {"sel", 0},
     "xcputable",
     Order::InEitherMode,
     "xcputable",
     {"xcputable"},
     {{"CPUSPEED", 0}},
     {{"sel", 0}},
     {},
     {"CPUDESCR", 0},
     {"CPUDESCR", 0},
     // Its Part: every key in a speed field folds the grid, the Shift of Shift+Tab included.
     After::KeyFoldsIt},
    {"the XETA configuration screen",
     {"mnxConfig", "xconfig", false, nullptr, nullptr},
     {{"Option1", -1}},
     {"sel", -1},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"label1", 2}, {"CPUSPEED", -1}},
     {{"sel", -1}},
     {},
     {"cpudescr", -1},
     {"sel", -1}},
    {"the configuration screen",
     {nullptr, "screen1s", false, nullptr, nullptr},
     {},
     {"sel", -1},
     "cputable",
     Order::Popup,
     "cputable",
     {"cputable"},
     {{"label1", 6}, {"CPUSPEED", -1}},
     {{"sel", -1}},
     {},
     {"cpudescr", -1},
     {"sel", -1}},
};

std::string nameOf(const QWidget* w) {
    if (!w)
        return "nothing";
    const QVariant index = w->property("index");
    std::string name = w->objectName().toStdString();
    if (name.empty())
        name = w->metaObject()->className();
    // Arrays named with their index in the name keep it; those named by their array alone get it.
    if (index.isValid() && name.find('_') == std::string::npos)
        name += "_" + std::to_string(index.toInt());
    return name;
}

std::string nameOf(const Control& c) {
    return c.second < 0 ? c.first : std::string(c.first) + "_" + std::to_string(c.second);
}

QRect onScreen(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// Whether the open drop-down `part` lies over the control `w` of its window.
bool under(const QWidget* part, const QWidget* w) {
    return part->isVisible() && w != part && !part->isAncestorOf(w) &&
           onScreen(w).intersects(part->geometry());
}

bool inside(const QWidget* part, const QWidget* w) {
    return w && (w == part || part->isAncestorOf(w));
}

class DropDownKeysTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        useShippedProcessorTable();
        folder = root / "files";
        std::filesystem::create_directories(folder);
        for (const char* kind : {"SIM", "txt", "RPT"})
            for (const char* name : {"a", "b", "c"})
                writeFile(folder / (std::string(name) + "." + kind), "");
        startMaximised();
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // The shown window or screen of that name.
    static QWidget* shownNamed(const char* name) {
        if (QWidget* w = shownWindow(name))
            return w;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    // Runs `inside` on the case's window as it stands on the screen.
    void inWindow(const KeyCase& c, const std::function<void(QWidget*)>& inside) {
        const auto withSetUp = [&](QWidget* w) {
            makeActive(w->window());
            for (const Control& b : c.setUp)
                named<QAbstractButton>(w, b.first, b.second)->click();
            inside(w);
        };
        if (c.reach.modal) {
            whileModal([&] { action(c.reach.menu)->trigger(); }, c.reach.window,
                       [&](QWidget* modal) {
                           withSetUp(modal);
                           closeModal(modal);
                       });
            return;
        }
        if (c.reach.menu)
            action(c.reach.menu)->trigger();
        QWidget* w = shownNamed(c.reach.window);
        ASSERT_NE(w, nullptr) << c.reach.window << " is not shown";
        if (c.reach.step) {
            makeActive(w->window());
            whileModal([&] { named<QPushButton>(w, c.reach.step)->click(); }, c.reach.stepWindow,
                       [&](QWidget* modal) {
                           withSetUp(modal);
                           closeModal(modal);
                       });
        } else {
            withSetUp(w);
        }
        // A window of its own goes; a screen of the main window stays.
        if (c.reach.menu && w->window() != window.get())
            w->window()->hide();
    }

    // Types `key`: on the X server's own keyboard under a window manager, where the keys go to the
    // window that has the X server's focus, else to the control with the focus.
    static void type(Qt::Key key) {
        if (underWindowManager()) {
            EXPECT_TRUE(typeWithKeyboard({key}));
        } else if (QWidget* at = QApplication::focusWidget()) {
            QTest::keyClick(at, key);
        }
    }

    // Whether the control `f` has the keys: its window is the active one and, under a window
    // manager, has the X server's keyboard (a popup has it while it is open).
    static bool hasKeys(const QWidget* f) {
        return f && f->isActiveWindow() &&
               (!underWindowManager() || f->window()->windowType() == Qt::Popup ||
                hasKeyboardFocus(f->window()));
    }

    // Types `key`, and waits until the focus has moved to a control a person sees, with the keys
    // in its window, or a moment has gone by.
    static QWidget* press(Qt::Key key) {
        QWidget* at = QApplication::focusWidget();
        if (!at)
            return nullptr;
        type(key);
        (void)QTest::qWaitFor(
            [at] {
                QWidget* f = QApplication::focusWidget();
                return f && f != at && !f->rect().isEmpty() && hasKeys(f);
            },
            underWindowManager() ? 3000 : 1000);
        return QApplication::focusWidget();
    }

    // Opens the case's picker or grid with the space bar on its S button, and waits for the keys
    // in it.
    QWidget* open(QWidget* w, const KeyCase& c) {
        auto* opener = named<QPushButton>(w, c.opener.first, c.opener.second);
        EXPECT_NE(opener, nullptr) << nameOf(c.opener);
        if (!opener)
            return nullptr;
        // The window active as the window manager has it: an activation it answers later would take
        // the keys back from a drop-down opened meanwhile, where a person's next key goes.
        if (underWindowManager())
            EXPECT_TRUE(activateByWindowManager(w->window()));
        else
            makeActive(w->window());
        opener->setFocus(Qt::TabFocusReason);
        const int patience = underWindowManager() ? 5000 : 2000;
        (void)QTest::qWaitFor([opener] { return hasKeys(opener); }, patience);
        QWidget* part = c.grid ? static_cast<QWidget*>(named<ProcessorGrid>(w, c.grid))
                               : static_cast<QWidget*>(w->findChild<FilePicker*>());
        const bool wasOpen = part && part->isVisible();
        type(Qt::Key_Space);
        // A drop-down open already opens again where it is, with the keys.
        if (part && !wasOpen)
            (void)QTest::qWaitFor([part] { return part->isVisible(); }, patience);
        EXPECT_TRUE(part && part->isVisible()) << "Space on " << nameOf(c.opener) << " opened nothing";
        if (!part || !part->isVisible())
            return nullptr;
        (void)QTest::qWaitFor(
            [part] {
                QWidget* f = QApplication::focusWidget();
                return inside(part, f) && hasKeys(f);
            },
            patience);
        return part;
    }

    // The first control of `candidates` a Tab stop can rest on: shown, taking input, a Tab stop in
    // the Tab mode of the window, and, where `open` and the drop-down `part` stays open, not under it.
    static std::string firstInSight(QWidget* w, QWidget* part, const std::vector<Control>& candidates,
                                    bool open) {
        for (const Control& c : candidates) {
            QWidget* control = named<QWidget>(w, c.first, c.second);
            if (!control)
                return "no control " + nameOf(c);
            const bool covered = open && under(part, control);
            // A control under the drop-down may have lent it its Tab stop: it is passed over either way.
            if (control->isVisible() && control->isEnabled() && !covered &&
                (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                return nameOf(c);
        }
        return "none of the controls listed";
    }

    // Each case in turn, in the Tab mode the program is in.
    void walk(bool expanded) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const KeyCase& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (expanded ? ", Expanded Tab mode, " : ", usual Tab mode, ") +
                         std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
            inWindow(c, [&](QWidget* w) { walkCase(w, c, expanded); });
        }
    }

    void walkCase(QWidget* w, const KeyCase& c, bool expanded) {
        const bool inOrder = c.order == Order::InEitherMode || (c.order == Order::InExpandedMode && expanded);
        const std::vector<std::string> stops =
            expanded ? std::vector<std::string>(c.stops.begin(), c.stops.end())
                     : (c.grid ? std::vector<std::string>{c.grid} : std::vector<std::string>{});
        const std::string opensOn = expanded ? c.opensOn : (c.grid ? c.grid : "File1");
        auto* opener = named<QPushButton>(w, c.opener.first, c.opener.second);
        ASSERT_NE(opener, nullptr);

        QWidget* part = open(w, c);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), opensOn) << "where it opens";
        // Its file list, or the grid: where the walks start.
        const auto fromStart = [&]() -> bool {
            // Folded, or open without the keys: opened again with its S button, as a person would.
            if ((!part->isVisible() || !hasKeys(part->focusWidget() ? part->focusWidget() : part)) &&
                !open(w, c))
                return false;
            QWidget* start = c.grid ? part : part->findChild<QWidget*>("File1");
            start->setFocus(Qt::OtherFocusReason);
            return QTest::qWaitFor([start] { return start->hasFocus() && hasKeys(start); },
                                   underWindowManager() ? 5000 : 2000);
        };
        const auto startAt = std::find(stops.begin(), stops.end(), c.grid ? c.grid : "File1");

        // Tab: the stops after the file list, then out to the window's next control.
        {
            SCOPED_TRACE("Tab from " + std::string(c.grid ? c.grid : "File1"));
            ASSERT_TRUE(fromStart());
            std::vector<std::string> expected(startAt == stops.end() ? stops.end() : startAt + 1,
                                              stops.end());
            expected.push_back(inOrder  ? firstInSight(w, part, c.after, true)
                               : c.grid ? firstInSight(w, part, c.after, false)
                                        : firstInSight(w, part, c.afterOpener, false));
            std::vector<std::string> reached;
            for (std::size_t i = 0; i < expected.size(); ++i)
                reached.push_back(nameOf(press(Qt::Key_Tab)));
            EXPECT_EQ(reached, expected);
            EXPECT_EQ(part->isVisible(), inOrder && c.afterRule != After::FoldsIt) << "after Tab out of it";
            if (inOrder && c.afterRule == After::KeepsItOpen) {
                // Shift+Tab from there comes back into it, to its last stop; where it has none, to
                // the control before it.
                EXPECT_EQ(nameOf(press(Qt::Key_Backtab)),
                          stops.empty() ? firstInSight(w, part, c.before, true) : stops.back())
                    << "Shift+Tab back";
            }
        }
        // Shift+Tab: the stops before the file list, then out to the window's control before it.
        {
            SCOPED_TRACE("Shift+Tab from " + std::string(c.grid ? c.grid : "File1"));
            ASSERT_TRUE(fromStart());
            std::vector<std::string> expected(stops.begin(),
                                              startAt == stops.end() ? stops.begin() : startAt);
            std::reverse(expected.begin(), expected.end());
            expected.push_back(inOrder ? firstInSight(w, part, c.before, true) : nameOf(opener));
            std::vector<std::string> reached;
            for (std::size_t i = 0; i < expected.size(); ++i)
                reached.push_back(nameOf(press(Qt::Key_Backtab)));
            EXPECT_EQ(reached, expected);
            EXPECT_EQ(part->isVisible(), inOrder) << "after Shift+Tab out of it";
            if (inOrder) {
                EXPECT_EQ(nameOf(press(Qt::Key_Tab)),
                          stops.empty() ? firstInSight(w, part, c.after, true) : stops.front())
                    << "Tab back";
            }
        }
        // Round the window and back: while it is open, the focus rests on no control under it, and
        // on none out of sight.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(key == Qt::Key_Tab ? "Tab round the window" : "Shift+Tab round the window");
            ASSERT_TRUE(fromStart());
            QWidget* at = QApplication::focusWidget();
            // Out of it, round the window once, and back in where it has Tab stops.
            QWidget* firstOut = nullptr;
            for (int step = 0; step < 300; ++step) {
                QWidget* now = press(key);
                if (!now || now == at || now == firstOut || !part->isVisible() ||
                    (firstOut && inside(part, now)))
                    break;
                at = now;
                if (inside(part, now))
                    continue;
                if (!firstOut)
                    firstOut = now;
                EXPECT_FALSE(under(part, now)) << nameOf(now) << " lies under it";
                EXPECT_TRUE(now->isVisible() && !now->visibleRegion().isEmpty())
                    << nameOf(now) << " is not seen";
            }
        }
        // Escape from the file list or grid folds it, and the S button that opened it has the focus:
        // also where the window's own focus was left on another control while the keys went back
        // into the drop-down beside it (by a click, say).
        {
            SCOPED_TRACE("Escape");
            ASSERT_TRUE(fromStart());
            if (inOrder) {
                const Control other =
                    nameOf(c.before.front()) != nameOf(c.opener) ? c.before.front() : c.after.front();
                QWidget* elsewhere = named<QWidget>(w, other.first, other.second);
                ASSERT_NE(elsewhere, nullptr);
                elsewhere->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(inside(part, QApplication::focusWidget()));
            }
            type(Qt::Key_Escape);
            (void)QTest::qWaitFor(
                [part, opener] { return !part->isVisible() && opener->hasFocus() && hasKeys(opener); },
                underWindowManager() ? 5000 : 1000);
            EXPECT_FALSE(part->isVisible());
            EXPECT_TRUE(w->isVisible()) << "Escape closed the window";
            EXPECT_EQ(nameOf(QApplication::focusWidget()), nameOf(opener));
        }
        if (!c.fills.first)
            return;
        // A pick with the space bar fills the S button's field.
        SCOPED_TRACE("a pick with the space bar");
        ASSERT_TRUE(fromStart());
        auto* field = named<QLineEdit>(w, c.fills.first, c.fills.second);
        ASSERT_NE(field, nullptr) << nameOf(c.fills);
        QString picked;
        if (auto* picker = qobject_cast<FilePicker*>(part)) {
            ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(folder.string())));
            QListWidget* files = picker->fileList();
            const QList<QListWidgetItem*> b = files->findItems("b.", Qt::MatchStartsWith);
            ASSERT_EQ(b.size(), 1);
            files->setCurrentItem(b.front());
            picked = QDir::separator() + b.front()->text();
        } else {
            auto* grid = static_cast<ProcessorGrid*>(part);
            const int row = std::min(grid->currentListRow() + 1, grid->rowCount());
            grid->setCurrentCell(row - 1, 0);
            picked = grid->cell(row, 0).left(12).trimmed();
        }
        type(Qt::Key_Space);
        // The key on its way through the window system, under a window manager.
        (void)QTest::qWaitFor([part] { return !part->isVisible(); }, underWindowManager() ? 5000 : 1000);
        EXPECT_FALSE(part->isVisible()) << "the pick left it open";
        if (c.grid) {
            EXPECT_EQ(field->text().trimmed().toStdString(), picked.toStdString());
        } else {
            EXPECT_TRUE(field->text().endsWith(picked)) << field->text().toStdString();
        }
        QWidget* after = named<QWidget>(w, c.focusAfterPick.first, c.focusAfterPick.second);
        (void)QTest::qWaitFor([after] { return after && after->hasFocus() && hasKeys(after); }, 3000);
        EXPECT_EQ(nameOf(QApplication::focusWidget()), nameOf(c.focusAfterPick)) << "after the pick";
    }

    std::filesystem::path folder;
};

// A window loaded in the usual Tab mode stays loaded while Expanded Tab mode is turned on: its
// picker, opened again, keeps the keyboard rules of the mode the program is in now, as the window's
// own opening of it does (it opens on the stop that mode gives it): Shift+Tab from the file list
// goes to the stop before it, not nowhere.
TEST_F(DropDownKeysTest, APickerOfAWindowLoadedBeforeTheTabModeChangedKeepsTheRulesOfTheModeNow) {
    std::vector<const KeyCase*> loaded;
    for (const KeyCase& c : kCases)
        if (!c.grid && !c.reach.modal && !c.reach.step)
            loaded.push_back(&c);
    ASSERT_FALSE(loaded.empty());
    for (const KeyCase* c : loaded)
        inWindow(*c, [&](QWidget* w) {
            ASSERT_NE(open(w, *c), nullptr);
            type(Qt::Key_Escape);
            (void)QTest::qWaitFor([w] { return w->findChild<FilePicker*>()->isHidden(); }, 3000);
        });
    action("mntab")->trigger();
    ASSERT_EQ(app().view.expandedTab, 1);
    for (const KeyCase* c : loaded) {
        SCOPED_TRACE(c->what);
        inWindow(*c, [&](QWidget* w) {
            QWidget* part = open(w, *c);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(nameOf(QApplication::focusWidget()), c->opensOn);
            const auto file = std::find(c->stops.begin(), c->stops.end(), std::string("File1"));
            ASSERT_TRUE(file != c->stops.end() && file != c->stops.begin());
            QWidget* files = part->findChild<QWidget*>("File1");
            files->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([files] { return files->hasFocus(); }, 1000));
            EXPECT_EQ(nameOf(press(Qt::Key_Backtab)), *(file - 1));
            type(Qt::Key_Escape);
            (void)QTest::qWaitFor([w] { return w->findChild<FilePicker*>()->isHidden(); }, 3000);
        });
    }
}

// Rows the multi-image screen shows while its picker stays open beside them (Replicate does not
// fold it), with the keys in the screen, and that come to lie under the picker are no Tab stops
// either while it is open.
TEST_F(DropDownKeysTest, RowsShownUnderAnOpenPickerAreNoTabStopsWhileItIsOpen) {
    const KeyCase* multiImage = nullptr;
    for (const KeyCase& c : kCases)
        if (!c.grid && c.reach.menu && std::string(c.reach.window) == "multiim")
            multiImage = &c;
    ASSERT_NE(multiImage, nullptr);
    inWindow(*multiImage, [&](QWidget* w) {
        QWidget* part = open(w, *multiImage);
        ASSERT_NE(part, nullptr);
        // Out of the picker to the last row's S, then rows replicated below it.
        QWidget* out = press(Qt::Key_Backtab);
        ASSERT_TRUE(out && !inside(part, out)) << nameOf(out);
        for (int i = 0; i < 6; ++i)
            named<QPushButton>(w, "imrep", 1)->click();
        ASSERT_TRUE(part->isVisible()) << "Replicate folded the picker";
        bool anyUnder = false;
        for (int row = 2; row < 8; ++row)
            anyUnder = anyUnder || under(part, named<QWidget>(w, "outpimage", row));
        ASSERT_TRUE(anyUnder) << "no row shown lies under the picker";
        // Round the window once from there.
        for (int step = 0; step < 150 && part->isVisible(); ++step) {
            QWidget* now = press(Qt::Key_Tab);
            if (!now || now == out || inside(part, now))
                break;
            EXPECT_FALSE(under(part, now)) << nameOf(now) << " lies under it";
        }
    });
}

TEST_F(DropDownKeysTest, InExpandedTabModeTheKeysGoThroughEachPickerAndGridAndOutAndBackIn) {
    action("mntab")->trigger();
    ASSERT_EQ(app().view.expandedTab, 1);
    walk(true);
}

TEST_F(DropDownKeysTest, InTheUsualTabModeTheKeysLeaveEachPickerAndGridAndNeverRestUnderIt) {
    ASSERT_EQ(app().view.expandedTab, 0);
    walk(false);
}

} // namespace
} // namespace quellsim::test
