// A definition screen reached again from its menu, as a person reaches it on the test X display:
// the menus opened and the fields clicked with the X server's pointer, the figures typed on its
// keyboard, the focus arriving as the window manager and the toolkit pass it. The keys typed at once
// replace the figure of the field the person left there, as they replace the first field's figure
// on the screen's first arrival; added to its end (".0000.2") they made a figure that was saved as
// 0 without a word.

#include <QApplication>
#include <QLineEdit>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "screens_on_x.h"

namespace quellsim::test {
namespace {

// What the save wrote of the figure typed.
double xetaPathLength(const Model& m) {
    return m.workloads[1].xetaPathLength;
}
double xetaLparOverhead(const Model& m) {
    return m.xeta.lparOverhead;
}
double users(const Model& m) {
    return m.workloads[1].userCount;
}
double reportInterval(const Model& m) {
    return m.configuration.secondsPerReport;
}

struct ArrivalCase {
    const char* name;
    const char* menu; // the menu holding the screen's item; null for an item on the menu bar
    const char* item;
    const char* screen;
    const char* field; // where the person leaves the focus
    int index;
    bool clicked;      // the person clicks into it; else the screen's first arrival put the focus there
    const char* away;  // the menu bar item of the screen gone to in between
    const char* typed; // digits and full stops, typed when the screen is back
    double (*saved)(const Model&);
    double expected;
};

const ArrivalCase kCases[] = {
    {"xeta_path_length", "mnxetas", "mnXWklds", "xworkl", "plnth", 0, false, "mnscr1", ".2", xetaPathLength,
     0.2},
    {"xeta_lpar_overhead", "mnxetas", "mnXLPARs", "xlparscr", "lpohper", -1, false, "mnscr1", ".2",
     xetaLparOverhead, 0.2},
    // A general screen, a field deep in a row, the cursor put into its figure by the click.
    {"users", nullptr, "mnscr2", "screen2s", "numterm", 0, true, "mnscr3", "7", users, 7},
    {"report_interval", nullptr, "mnscr1", "screen1s", "REPINTERV", -1, true, "mnscr2", "7", reportInterval,
     7},
};

void PrintTo(const ArrivalCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenArrivalTest : public ScreensOnXTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ScreenArrivalTest, TheKeysReplaceTheFigureOfTheFieldLeftThere) {
    const ArrivalCase& c = GetParam();
    makeXetasAvailable();
    if (HasFatalFailure())
        return;

    // The screen's first arrival, the person's place on it, another screen, the screen again.
    ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward";
    QWidget* s = screen(c.screen);
    auto* field = named<QLineEdit>(s, c.field, c.index);
    ASSERT_TRUE(field && field->isVisible());
    if (c.clicked)
        click(field);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << c.field << " has not the focus";
    const QString shown = field->text();
    ASSERT_FALSE(shown.isEmpty());
    choose(c.away);
    ASSERT_TRUE(waitUntil([&] { return !field->hasFocus(); })) << c.field << " kept the focus";
    choose(c.item, c.menu);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.field << " did not get the focus back: " << keysText();

    std::vector<QKeyCombination> keys;
    // A digit's and the full stop's keys are their characters.
    for (const char* k = c.typed; *k; ++k)
        keys.push_back(static_cast<Qt::Key>(*k));
    ASSERT_TRUE(typeWithKeyboard(keys));
    // Every key typed has reached the field before it is read and saved: the field's first change
    // only tells that the first key has.
    ASSERT_TRUE(toolkitCaughtUp(window.get())) << "the keys typed did not reach the program";
    EXPECT_EQ(field->text().toStdString(), c.typed)
        << "shown before: " << shown.toStdString() << "; " << keysText();

    // Saved as typed.
    action("mnsave")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    ASSERT_EQ(port.messages[0].title, "Save Model") << port.messages[0].text;
    Model saved = app().model;
    ASSERT_TRUE(parseModelText(readFile(defaultSim()), saved).ok);
    EXPECT_DOUBLE_EQ(c.saved(saved), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, ScreenArrivalTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ArrivalCase>& info) { return info.param.name; });

} // namespace
} // namespace quellsim::test
