// The definition screens restored side by side, as a person arranges them, on the test X display:
// a screen behind another, brought forward by a click on it that is not a control (its grey, its
// title bar, its frame), comes up as it comes up from its menu item: the focus in the field the
// person left there, that field's text selected, so that a figure typed replaces it. The click gave
// the focus to the screen's child window, which passed it to a caption box or to the field without
// its selection ("1.25" and 3 typed made "1.25003"), or kept it itself, where the keys went nowhere.
// And the title-bar buttons that restore and maximise a screen leave the focus where it was: the
// toolkit hides a child window as it changes its size, and passed the focus on to the next field.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <string>

#include "screens_on_x.h"
#include "shell/label_box.h"

namespace quellsim::test {
namespace {

enum class Kind { General, Xeta, Yota };

struct SideCase {
    const char* name;
    Kind kind;
    const char* menu; // the menu holding the screen's item; null for an item on the menu bar
    const char* item;
    const char* screen;
    // The person clicks into `from` and Tabs `tabs` times into `field`, which selects its text.
    const char* from;
    int fromIndex;
    int tabs;
    const char* field;
    int fieldIndex;
    Qt::Key typed; // a figure the field takes
    // The screen beside it, reached from the menu bar.
    const char* otherItem;
    const char* other;
};

const SideCase kSideCases[] = {
    {"configuration", Kind::General, nullptr, "mnscr1", "screen1s", "INTERVAL", -1, 1, "REPINTERV", -1,
     Qt::Key_3, "mnscr2", "screen2s"},
    {"workloads", Kind::General, nullptr, "mnscr2", "screen2s", "prty", 0, 1, "plnth", 0, Qt::Key_3, "mnscr1",
     "screen1s"},
    {"lpars", Kind::General, nullptr, "mnscr3", "screen3s", "lpnm", 0, 1, "LCPUNUM", 0, Qt::Key_4, "mnscr1",
     "screen1s"},
    {"xeta_configuration", Kind::Xeta, "mnxetas", "mnxConfig", "xconfig", "cpudescr", -1, 2, "CPUSPEED", -1,
     Qt::Key_5, "mnscr1", "screen1s"},
    {"xeta_workloads", Kind::Xeta, "mnxetas", "mnXWklds", "xworkl", "wklname", 0, 1, "plnth", 0, Qt::Key_3,
     "mnscr1", "screen1s"},
    {"xeta_lpars", Kind::Xeta, "mnxetas", "mnXLPARs", "xlparscr", "lpnm", 0, 1, "LCPUNUM", 0, Qt::Key_1,
     "mnscr1", "screen1s"},
    {"yota_configuration", Kind::Yota, "mnyotas", "mnYconfig", "yconfig", "cpudescr", -1, 2, "CPUSPEED", -1,
     Qt::Key_5, "mnscr1", "screen1s"},
    {"yota_workloads", Kind::Yota, "mnyotas", "mnYWklds", "yworkl", "wklname", 0, 1, "plnth", 0, Qt::Key_3,
     "mnscr1", "screen1s"},
    {"yota_lpars", Kind::Yota, "mnyotas", "mnylpars", "ylparscr", "lpnm", 0, 1, "LCPUNUM", 0, Qt::Key_1,
     "mnscr1", "screen1s"},
};

void PrintTo(const SideCase& c, std::ostream* out) {
    *out << c.name;
}

// Where the person clicks on the screen behind.
enum class Where { Grey, TitleBar, Frame, Caption, Field };

const char* whereText(Where w) {
    switch (w) {
    case Where::Grey:
        return "its grey";
    case Where::TitleBar:
        return "its title bar";
    case Where::Frame:
        return "its frame";
    case Where::Caption:
        return "a caption";
    case Where::Field:
        break;
    }
    return "a field";
}

class SideBySideTest : public ScreensOnXTest, public ::testing::WithParamInterface<SideCase> {
  protected:
    // The screen reached from its menu, in front and maximised, then restored by the restore button
    // the menu bar shows for it: every screen shown is restored.
    void reachAndRestore(const SideCase& c) {
        if (c.kind == Kind::Xeta)
            makeXetasAvailable();
        if (c.kind == Kind::Yota)
            makeYotasAvailable();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(reachScreen(c.otherItem, nullptr, c.other)) << c.other << " did not come forward";
        ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward";
        const QPoint restore =
            menuBarButton(window->menuBar(), window->mdiArea(), QStyle::SC_MdiNormalButton);
        ASSERT_FALSE(restore.isNull()) << "the menu bar shows no restore button";
        clickAt(restore);
        ASSERT_TRUE(waitUntil([&] { return !subOf(c.screen)->isMaximized() && active(c.screen); }))
            << c.screen << " was not restored";
    }
    // The two screens side by side, as the person drags them: `left` over the left two thirds of the
    // area, `right` over the right two thirds, each showing a third of its own beside the other.
    void sideBySide(QMdiSubWindow* left, QMdiSubWindow* right) {
        const QRect area = window->mdiArea()->viewport()->rect();
        const int width = area.width() * 2 / 3;
        left->setGeometry(0, 0, width, std::min(left->height(), area.height()));
        right->setGeometry(area.width() - width, 0, width, std::min(right->height(), area.height()));
        ASSERT_TRUE(toolkitCaughtUp(window.get()));
    }
    // The part of `sub`'s screen that the other child window `over` leaves to be seen, on the
    // screen's own coordinates.
    static QRect shownBeside(QMdiSubWindow* sub, QMdiSubWindow* over) {
        QWidget* s = sub->widget();
        const QRect whole(s->mapTo(sub->parentWidget(), QPoint(0, 0)), s->size());
        QRect shown = whole;
        if (over->geometry().left() > whole.left())
            shown.setRight(std::min(shown.right(), over->geometry().left() - 1));
        else
            shown.setLeft(std::max(shown.left(), over->geometry().right() + 1));
        return shown.translated(-whole.topLeft());
    }
    // A text box of the screen that takes a click, a caption or a field as asked, other than
    // `besides`, with a part of it in `shown`; its part there, on the screen's coordinates.
    static QLineEdit* boxIn(QWidget* s, const QRect& shown, bool caption, const QWidget* besides,
                            QRect* part) {
        constexpr int kLeast = 10;
        for (QLineEdit* box : s->findChildren<QLineEdit*>()) {
            if (box == besides || !box->isVisible() || !box->isEnabled() || isLabelBox(box) != caption ||
                !(box->focusPolicy() & Qt::ClickFocus))
                continue;
            const QRect in = QRect(box->mapTo(s, QPoint(0, 0)), box->size()) & shown;
            if (in.width() >= kLeast && in.height() >= kLeast) {
                *part = in;
                return box;
            }
        }
        return nullptr;
    }
    // Where on `sub` the person clicks, `over` in front of it (null where it shows no such place),
    // and the caption or field clicked.
    QPoint placeOn(QMdiSubWindow* sub, QMdiSubWindow* over, Where where, const QWidget* near,
                   QLineEdit** box = nullptr) {
        QWidget* s = sub->widget();
        const QRect shown = shownBeside(sub, over);
        if (where == Where::Grey) {
            const QPoint grey = emptyPlaceNear(s, near, shown);
            return grey.isNull() ? grey : s->mapToGlobal(grey);
        }
        if (where == Where::Caption || where == Where::Field) {
            QRect part;
            *box = boxIn(s, shown, where == Where::Caption, near, &part);
            return *box ? s->mapToGlobal(part.center()) : QPoint();
        }
        // The title bar over the screen's part shown, clear of the window's menu icon at its left.
        const int top = s->mapTo(sub, QPoint(0, 0)).y();
        const int left = s->mapTo(sub, shown.topLeft()).x();
        const int right = s->mapTo(sub, shown.topRight()).x();
        if (where == Where::TitleBar)
            return sub->mapToGlobal(QPoint((left + right) / 2 + 10, top / 2));
        // The frame at the side shown, half-way down.
        const int frame = s->mapTo(sub, QPoint(0, 0)).x();
        if (frame <= 0)
            return {};
        const int x = left <= frame ? frame / 2 : sub->width() - 1 - frame / 2;
        return sub->mapToGlobal(QPoint(x, sub->height() / 2));
    }
};

// The person Tabs into a field of the screen, brings the screen beside it forward with a click on
// its grey, then clicks the screen again where there is no control (or on a caption), and types a
// figure: the figure replaces the field's text, the focus having come to no other field of the
// screen on the way. A click into another field puts the focus there instead.
TEST_P(SideBySideTest, AClickBesideTheControlsBringsTheScreenUpInTheFieldLeftThere) {
    const SideCase& c = GetParam();
    reachAndRestore(c);
    if (HasFatalFailure())
        return;
    QMdiSubWindow* sub = subOf(c.screen);
    QMdiSubWindow* otherSub = subOf(c.other);
    ASSERT_TRUE(otherSub && otherSub->isVisible() && !otherSub->isMaximized());
    sideBySide(sub, otherSub);
    if (HasFatalFailure())
        return;

    QWidget* s = screen(c.screen);
    auto* from = named<QLineEdit>(s, c.from, c.fromIndex);
    auto* field = named<QLineEdit>(s, c.field, c.fieldIndex);
    ASSERT_TRUE(from && field && from->isVisible() && field->isEnabled());
    click(from);
    ASSERT_TRUE(waitUntil([&] { return from->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.from << " did not take the focus: " << focusText() << "; " << keysText();
    ASSERT_TRUE(typeWithKeyboard(std::vector<QKeyCombination>(c.tabs, Qt::Key_Tab)));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    ASSERT_TRUE(field->hasFocus()) << focusText();
    ASSERT_FALSE(field->text().isEmpty());
    ASSERT_EQ(field->selectedText(), field->text()) << "Tab did not select the text";

    for (Where where : {Where::Grey, Where::TitleBar, Where::Frame, Where::Caption, Where::Field}) {
        SCOPED_TRACE(std::string("a click on ") + whereText(where));
        // The screen beside it forward, by a click on its grey.
        const QPoint besides = placeOn(otherSub, sub, Where::Grey, otherSub->widget());
        ASSERT_FALSE(besides.isNull()) << c.other << " shows no grey beside " << c.screen;
        clickAt(besides);
        ASSERT_TRUE(waitUntil([&] {
            return active(c.other) && !s->isAncestorOf(QApplication::focusWidget());
        })) << c.other
            << " did not come forward: " << focusText();
        ASSERT_TRUE(toolkitCaughtUp(window.get()));

        QLineEdit* box = nullptr;
        const QPoint at = placeOn(sub, otherSub, where, field, &box);
        ASSERT_FALSE(at.isNull()) << c.screen << " shows no place for the click";
        QLineEdit* expected = where == Where::Field ? box : field;
        // Every control of the screen the focus comes to on the way; a caption clicked may take it for
        // a moment.
        std::string passed;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
                if (now && s->isAncestorOf(now) && !(where == Where::Caption && now == box))
                    passed += " " + controlName(now);
            });
        clickAt(at);
        const bool came = waitUntil(
            [&] { return active(c.screen) && expected->hasFocus() && hasKeyboardFocus(window.get()); });
        QObject::disconnect(watch);
        ASSERT_TRUE(came) << c.screen << " did not come up in " << controlName(expected) << ": "
                          << focusText() << "; " << keysText();
        EXPECT_EQ(passed, " " + controlName(expected)) << "the focus came to";
        if (where == Where::Field)
            break;
        EXPECT_EQ(field->selectedText(), field->text()) << "its text is not selected";
        ASSERT_TRUE(typeWithKeyboard({c.typed}));
        ASSERT_TRUE(toolkitCaughtUp(window.get()));
        EXPECT_EQ(field->text().toStdString(), QKeySequence(c.typed).toString().toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, SideBySideTest, ::testing::ValuesIn(kSideCases),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return info.param.name; });

struct SizeCase {
    const char* name;
    Kind kind;
    const char* menu; // the menu holding the screen's item; null for an item on the menu bar
    const char* item;
    const char* screen;
    // The person clicks into `from` and Tabs `tabs` times into `field`, which selects its text.
    const char* from;
    int fromIndex;
    int tabs;
    const char* field;
    int index;
};

// The fields the restore button moved the focus from, and one of a specialty screen.
const SizeCase kSizeCases[] = {
    {"time_interval", Kind::General, nullptr, "mnscr1", "screen1s", "TOTIME", -1, 1, "INTERVAL", -1},
    {"arrival_rate", Kind::General, nullptr, "mnscr2", "screen2s", "plnth", 0, 2, "arriv", 0},
    {"xeta_path_length", Kind::Xeta, "mnxetas", "mnXWklds", "xworkl", "wklname", 0, 1, "plnth", 0},
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class RestoreAndMaximiseTest : public ScreensOnXTest, public ::testing::WithParamInterface<SizeCase> {};

// The person Tabs into a field of the screen in front, maximised, restores the screen with the
// restore button the menu bar shows for it, maximises it again with the button of its title bar, and
// types a figure: the focus stayed in the field all along, its text selected, and the figure replaces
// it.
TEST_P(RestoreAndMaximiseTest, TheFocusStaysInTheField) {
    const SizeCase& c = GetParam();
    if (c.kind == Kind::Xeta)
        makeXetasAvailable();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward";
    QMdiSubWindow* sub = subOf(c.screen);
    auto* from = named<QLineEdit>(screen(c.screen), c.from, c.fromIndex);
    auto* field = named<QLineEdit>(screen(c.screen), c.field, c.index);
    ASSERT_TRUE(from && field && from->isVisible() && field->isEnabled());
    click(from);
    ASSERT_TRUE(waitUntil([&] { return from->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.from << " did not take the focus: " << focusText() << "; " << keysText();
    ASSERT_TRUE(typeWithKeyboard(std::vector<QKeyCombination>(c.tabs, Qt::Key_Tab)));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    ASSERT_TRUE(field->hasFocus()) << focusText();
    const QString shown = field->text();
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_EQ(field->selectedText(), shown) << "Tab did not select the text";

    // Every control the focus comes to or leaves on the way.
    std::string passed;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget* old, QWidget* now) {
            passed +=
                " " + (old ? controlName(old) : "none") + " to " + (now ? controlName(now) : "none") + ";";
        });
    const QPoint restore = menuBarButton(window->menuBar(), window->mdiArea(), QStyle::SC_MdiNormalButton);
    ASSERT_FALSE(restore.isNull()) << "the menu bar shows no restore button";
    clickAt(restore);
    ASSERT_TRUE(waitUntil([&] { return !sub->isMaximized(); })) << c.screen << " was not restored";
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), field) << "restored: " << focusText();
    EXPECT_EQ(passed, "") << "restored, the focus passed from";

    passed.clear();
    const QPoint maximise = titleBarButton(sub, QStyle::SC_TitleBarMaxButton);
    ASSERT_FALSE(maximise.isNull()) << "the title bar shows no maximise button";
    clickAt(maximise);
    ASSERT_TRUE(waitUntil([&] { return sub->isMaximized(); })) << c.screen << " was not maximised";
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    QObject::disconnect(watch);
    EXPECT_EQ(QApplication::focusWidget(), field) << "maximised: " << focusText();
    EXPECT_EQ(passed, "") << "maximised, the focus passed from";
    EXPECT_EQ(field->selectedText(), shown) << "its text is no longer selected";

    ASSERT_TRUE(typeWithKeyboard({Qt::Key_7}));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    EXPECT_EQ(field->text().toStdString(), "7") << "shown before: " << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, RestoreAndMaximiseTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

} // namespace
} // namespace quellsim::test
