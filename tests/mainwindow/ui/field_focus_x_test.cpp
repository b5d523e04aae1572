// Where the keys stay on a definition screen as a person works it on the test X display, the
// pointer and the keyboard the X server's own: in the field the person was in, whatever they click
// on the way. A click on the grey beside the fields took the focus from the field and left it with
// no field, where the keys typed next went nowhere.

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "screens_on_x.h"

namespace quellsim::test {
namespace {

std::string controlName(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                     : w->objectName().toStdString();
}

std::string focusText() {
    const QWidget* f = QApplication::focusWidget();
    return f ? controlName(f) + " has the focus" : "no control has the focus";
}

// A place of `screen` that no control covers, nor any within a few pixels of it, as near to `field`
// as there is one: the grey beside the fields. A null point where the screen has none.
QPoint emptyPlaceNear(QWidget* screen, const QWidget* field) {
    constexpr int kStep = 4, kClear = 6;
    const QPoint from = field->mapTo(screen, field->rect().center());
    std::vector<QPoint> places;
    for (int y = kClear; y < screen->height() - kClear; y += kStep)
        for (int x = kClear; x < screen->width() - kClear; x += kStep)
            places.emplace_back(x, y);
    std::sort(places.begin(), places.end(), [&](const QPoint& a, const QPoint& b) {
        return (a - from).manhattanLength() < (b - from).manhattanLength();
    });
    for (const QPoint& p : places) {
        bool clear = true;
        for (const QPoint& by :
             {QPoint(0, 0), QPoint(-kClear, 0), QPoint(kClear, 0), QPoint(0, -kClear), QPoint(0, kClear)})
            clear = clear && !screen->childAt(p + by);
        if (clear)
            return p;
    }
    return {};
}

struct BackgroundCase {
    const char* name;
    const char* menu; // the menu holding the screen's item; null for an item on the menu bar
    const char* item;
    const char* screen;
    const char* field; // the field the person clicks into
    int index;
    const char* away; // the menu bar item of a screen gone to and back from
};

const BackgroundCase kBackgroundCases[] = {
    {"configuration", nullptr, "mnscr1", "screen1s", "REPINTERV", -1, "mnscr2"},
    {"workloads", nullptr, "mnscr2", "screen2s", "numterm", 0, "mnscr1"},
    {"lpars", nullptr, "mnscr3", "screen3s", "lpnm", 0, "mnscr1"},
    {"xeta_configuration", "mnxetas", "mnxConfig", "xconfig", "CPUSPEED", -1, "mnscr1"},
    {"xeta_workloads", "mnxetas", "mnXWklds", "xworkl", "plnth", 0, "mnscr1"},
};

void PrintTo(const BackgroundCase& c, std::ostream* out) {
    *out << c.name;
}

class BackgroundClickTest : public ScreensOnXTest, public ::testing::WithParamInterface<BackgroundCase> {};

// The person clicks into a field, then on the screen's grey beside the fields, and types: the field
// keeps the focus and takes the keys, and it has the focus when the screen is reached again.
TEST_P(BackgroundClickTest, TheFieldKeepsTheFocusAndTakesTheKeys) {
    const BackgroundCase& c = GetParam();
    makeXetasAvailable();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward";
    QWidget* s = screen(c.screen);
    auto* field = named<QLineEdit>(s, c.field, c.index);
    ASSERT_TRUE(field && field->isVisible() && field->isEnabled());
    click(field);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.field << " did not take the focus: " << focusText() << "; " << keysText();
    const QString before = field->text();

    const QPoint grey = emptyPlaceNear(s, field);
    ASSERT_FALSE(grey.isNull()) << c.screen << " has no place without controls";
    // Not even for a moment elsewhere: the field's leaving rules would run (a count box applies its
    // count), and its coming back would count as the person's coming to it.
    std::string passed;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget* old, QWidget* now) {
            passed +=
                " " + (old ? controlName(old) : "none") + " to " + (now ? controlName(now) : "none") + ";";
        });
    clickAt(s->mapToGlobal(grey));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    QObject::disconnect(watch);
    EXPECT_EQ(QApplication::focusWidget(), field) << focusText();
    EXPECT_TRUE(passed.empty()) << "the focus passed from" << passed;
    ASSERT_TRUE(typeWithKeyboard({Qt::Key_9}));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    EXPECT_EQ(field->text().count('9'), before.count('9') + 1)
        << "the 9 typed is not in " << c.field << ": \"" << field->text().toStdString() << "\", \""
        << before.toStdString() << "\" before";

    choose(c.away);
    ASSERT_TRUE(waitUntil([&] { return !field->hasFocus(); })) << c.field << " kept the focus";
    ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward again";
    EXPECT_TRUE(waitUntil([&] { return field->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.field << " did not get the focus back: " << focusText() << "; " << keysText();
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, BackgroundClickTest, ::testing::ValuesIn(kBackgroundCases),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace quellsim::test
