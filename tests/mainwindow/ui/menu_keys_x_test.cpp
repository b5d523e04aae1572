// The menu bar's Alt letters typed on the test X display's own keyboard, in every order a person types
// them and as fast as they come: E is the Alt letter of Edit and of Extract. Alt+E opens the Edit menu
// whatever was typed or clicked before; Alt+E with that menu open, or switched off, opens the
// extraction screen. The toolkit, left to itself, went from one of the two to the other at each Alt+E:
// after Copy and its message the next Alt+E opened the extraction screen, and Alt+E typed ahead of
// Enter ran Extract. Alt held down over two letters is Alt+E too: the E then comes to the open menu,
// which left alone did nothing with it.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <functional>
#include <string>
#include <vector>

#include "screens_on_x.h"
#include "shell/field_conventions.h"
#include "support/shown_window.h"

namespace quellsim::test {
namespace {

using MenuKeysTest = ScreensOnXTest;

TEST_F(MenuKeysTest, AltEOpensTheEditMenuAndWithThatMenuOpenTheExtractionScreen) {
    auto* edit = window->findChild<QMenu*>("mnedit");
    ASSERT_NE(edit, nullptr);
    QMenuBar* bar = window->menuBar();
    // What the last keys opened.
    enum Opened { TheEditMenu, TheExtractionScreen, Copy };
    constexpr QKeyCombination kAltE = Qt::ALT | Qt::Key_E;
    const struct {
        const char* what;
        // Done one after another, each once the program has handled the one before; the keys of one
        // step typed at once, before the program has seen any.
        std::vector<std::function<bool()>> steps;
        Opened opened;
    } cases[] = {
        {"Alt+E", {[&] { return typeWithKeyboard({kAltE}); }}, TheEditMenu},
        {"Alt+E, then Alt+E with the Edit menu open",
         {[&] { return typeWithKeyboard({kAltE}); }, [&] { return typeWithKeyboard({kAltE}); }},
         TheExtractionScreen},
        {"Alt+E and Alt+E typed at once",
         {[&] {
             return typeWithKeyboard({kAltE, kAltE});
         }},
         TheExtractionScreen},
        {"Alt+E, Escape, then Alt+E",
         {[&] { return typeWithKeyboard({kAltE}); }, [&] { return typeWithKeyboard({Qt::Key_Escape}); },
          [&] { return typeWithKeyboard({kAltE}); }},
         TheEditMenu},
        {"Alt+E, Enter (Copy) and its message answered, then Alt+E",
         {[&] { return typeWithKeyboard({kAltE}); }, [&] { return typeWithKeyboard({Qt::Key_Return}); },
          [&] { return typeWithKeyboard({kAltE}); }},
         TheEditMenu},
        {"Alt+E and Enter typed at once",
         {[&] {
             return typeWithKeyboard({kAltE, Qt::Key_Return});
         }},
         Copy},
        {"Alt+E and Enter typed at once after Alt+E, Escape",
         {[&] {
              return typeWithKeyboard({kAltE, Qt::Key_Escape});
          },
          [&] {
              return typeWithKeyboard({kAltE, Qt::Key_Return});
          }},
         Copy},
        {"Alt+E, Alt pressed and let go alone (the Edit menu closes), then Alt+E",
         {[&] { return typeWithKeyboard({kAltE}); }, [&] { return typeWithKeyboard({Qt::Key_Alt}); },
          [&] { return typeWithKeyboard({kAltE}); }},
         TheEditMenu},
        {"Alt+E, Alt pressed (the Edit menu closes) and let go once the menu has gone, then Alt+E",
         {[&] { return typeWithKeyboard({kAltE}); }, [&] { return keyOnKeyboard(Qt::Key_Alt, true); },
          [&] { return keyOnKeyboard(Qt::Key_Alt, false); }, [&] { return typeWithKeyboard({kAltE}); }},
         TheEditMenu},
        {"the Edit menu opened by a click, then Alt+E",
         {[&] {
              return clickWithPointer(bar->mapToGlobal(bar->actionGeometry(edit->menuAction()).center()));
          },
          [&] { return waitUntil([&] { return edit->isVisible(); }) && typeWithKeyboard({kAltE}); }},
         TheExtractionScreen},
        {"the Edit menu switched off (as the configuration screen switches it off as it takes the focus "
         "itself), then Alt+E",
         {[&] {
             setEditMenuEnabled(app(), false);
             return typeWithKeyboard({kAltE});
         }},
         TheExtractionScreen},
        {"Alt held down over two E presses typed at once",
         {[&] {
             return keyOnKeyboard(Qt::Key_Alt, true) && typeWithKeyboard({Qt::Key_E, Qt::Key_E}) &&
                    keyOnKeyboard(Qt::Key_Alt, false);
         }},
         TheExtractionScreen},
        {"Alt held down over E, then E once the Edit menu is open",
         {[&] { return keyOnKeyboard(Qt::Key_Alt, true); }, [&] { return typeWithKeyboard({Qt::Key_E}); },
          [&] { return typeWithKeyboard({Qt::Key_E}); }, [&] { return keyOnKeyboard(Qt::Key_Alt, false); }},
         TheExtractionScreen},
        {"Alt held down over F, then E once the File menu is open",
         {[&] { return keyOnKeyboard(Qt::Key_Alt, true); }, [&] { return typeWithKeyboard({Qt::Key_F}); },
          [&] { return typeWithKeyboard({Qt::Key_E}); }, [&] { return keyOnKeyboard(Qt::Key_Alt, false); }},
         TheEditMenu},
        {"Alt+F (the File menu), then Alt+E",
         {[&] { return typeWithKeyboard({Qt::ALT | Qt::Key_F}); }, [&] { return typeWithKeyboard({kAltE}); }},
         TheEditMenu},
    };
    // Alt is let go whatever stops the cases: held down, it would go with every key of the tests after.
    const auto letGoAlt = qScopeGuard([] { keyOnKeyboard(Qt::Key_Alt, false); });
    // One after another, each after what the ones before left: whatever was typed before, the keys do
    // the same.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->hide();
        hideOtherWindows();
        setEditMenuEnabled(app(), true);
        ASSERT_TRUE(activateByWindowManager(window.get())) << keysText();
        for (const auto& step : c.steps) {
            // What the last step did.
            port.messages.clear();
            ASSERT_TRUE(step());
            ASSERT_TRUE(toolkitCaughtUp(window.get()));
        }
        const bool extraction = shownWindow("extract") != nullptr;
        const bool copied =
            !port.messages.empty() &&
            port.messages.back().text == "Edit Function only Valid for Workload and LPAR Screens";
        EXPECT_EQ(edit->isVisible(), c.opened == TheEditMenu) << "the Edit menu";
        EXPECT_EQ(extraction, c.opened == TheExtractionScreen) << "the extraction screen";
        EXPECT_EQ(copied, c.opened == Copy) << "Copy";
    }
    edit->hide();
}

// Alt closes an open menu as it goes down. Typed quickly on a busy machine, the key typed with it (or
// Alt let go) reaches the X server while the menu still holds the keyboard there, and comes to the
// program for the menu, closed by then: it is not lost, but goes to the window with the keys. Alt let go
// and lost would leave the Edit menu counted as open when Alt went down: the next Alt+E would open the
// extraction screen.
TEST_F(MenuKeysTest, AKeyComingForAMenuClosedSinceGoesToTheWindowWithTheKeys) {
    auto* file = window->findChild<QMenu*>("mnfile");
    auto* edit = window->findChild<QMenu*>("mnedit");
    ASSERT_TRUE(file && edit);
    const struct {
        const char* what;
        QMenu* menu;
        // Its letter, Alt held.
        QKeyCombination opens;
        // Closes the menu, sends keys as for its window, gone by then (`closed`), and what comes after.
        std::function<bool(unsigned long closed)> keys;
    } cases[] = {
        {"the File menu closed by Escape, then Alt+E sent for it", file, Qt::ALT | Qt::Key_F,
         [&](unsigned long closed) {
             return typeWithKeyboard({Qt::Key_Escape}) && toolkitCaughtUp(window.get()) &&
                    !file->isVisible() && !programHasWindow(closed) &&
                    sendKeyAsSentTo(window.get(), closed, Qt::ALT | Qt::Key_E);
         }},
        {"the Edit menu closed by Alt sent for it, Alt let go sent for it once it has gone, then Alt+E", edit,
         Qt::ALT | Qt::Key_E,
         [&](unsigned long closed) {
             return sendKeyAsSentTo(window.get(), closed, Qt::Key_Alt, KeySent::Press) &&
                    toolkitCaughtUp(window.get()) && !edit->isVisible() && !programHasWindow(closed) &&
                    sendKeyAsSentTo(window.get(), closed, Qt::Key_Alt, KeySent::Release) &&
                    toolkitCaughtUp(window.get()) && typeWithKeyboard({Qt::ALT | Qt::Key_E});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->hide();
        hideOtherWindows();
        setEditMenuEnabled(app(), true);
        ASSERT_TRUE(activateByWindowManager(window.get())) << keysText();
        ASSERT_TRUE(typeWithKeyboard({c.opens}) && toolkitCaughtUp(window.get()));
        ASSERT_TRUE(c.menu->isVisible());
        const unsigned long closed = xWindowOf(c.menu);
        ASSERT_NE(closed, 0UL);
        ASSERT_TRUE(c.keys(closed) && toolkitCaughtUp(window.get())) << keysText();
        EXPECT_TRUE(edit->isVisible()) << "Alt+E did not open the Edit menu: " << keysText();
        EXPECT_EQ(shownWindow("extract"), nullptr);
    }
    edit->hide();
}

} // namespace
} // namespace quellsim::test
