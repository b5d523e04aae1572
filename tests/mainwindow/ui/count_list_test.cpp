// Every combo box of the program's windows, the count boxes and the interval types, driven as a
// person drives them after the value reaches the box: a model opened, a Build, a wizard, a value
// typed or picked. Opened by Alt+Down and by a click on its arrow, the list stands on the value the
// box shows; Escape folds it with the box as it was; Down and Return pick the value after it; every
// key that steps the folded box, and the wheel, steps from that value. No box ever shows a value its
// list lacks, nor a selection once the person has left it.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build_ui_fixture.h"
#include "support/image_model.h"
#include "support/shown_window.h"
#include "support/widget_click.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"
#include "wizard/wizard_test_models.h"

namespace quellsim::test {
namespace {

// The model opened: every count away from the first row of its list, where a list that opens
// without looking at its box stands.
Model countsModel() {
    Model m = wizardBaseline();
    m.configuration.title = "Counts";
    m.configuration.cpuCount = 5;
    m.configuration.workloadCount = 2;
    m.lpars[3] = m.lpars[2];
    m.lpars[3].name = "DEV";
    m.configuration.lparCount = 3;
    m.configuration.lparRows = 3;
    const auto specialty = [](SpecialtyConfiguration& c, LparTable& t, int cpus, int lpars,
                              const char* prefix) {
        c.available = 1;
        c.cpuCount = static_cast<std::int16_t>(cpus);
        c.lparCount = c.lparRows = static_cast<std::int16_t>(lpars);
        for (int l = 1; l <= lpars; ++l) {
            t[l].name = prefix + std::to_string(l);
            t[l].logicalCpus = 1;
            t[l].weight = 10;
            t[l].capped = "N";
        }
    };
    specialty(m.xeta, m.xetaLpars, 3, 2, "X");
    specialty(m.yota, m.yotaLpars, 2, 4, "Y");
    return m;
}

// The run wizard's baseline: counts of its own, no XETA or YOTA CPs (one growth page).
Model baselineModel() {
    Model m = wizardBaseline();
    m.configuration.cpuCount = 8;
    return m;
}

enum class Opening { AltDown, ArrowClick };

const char* nameOf(Opening how) {
    return how == Opening::AltDown ? "Alt+Down" : "a click on the arrow";
}

// The list's arrow on the box, where a person clicks it.
QPoint arrowOf(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
}

// The boxes of `window` shown without the focus whose text shows a selection, for a failure message.
std::string selectedWithoutFocus(const QWidget* window) {
    std::string found;
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->isEditable() && box->isVisible() && !box->hasFocus() && box->lineEdit()->hasSelectedText())
            found += " " + box->objectName().toStdString() + " ('" +
                     box->lineEdit()->selectedText().toStdString() + "')";
    return found;
}

class CountListTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        Model counts = countsModel();
        ASSERT_FALSE(writeModelFile(counts, countsPath()).has_value());
        Model baseline = baselineModel();
        ASSERT_FALSE(writeModelFile(baseline, baselinePath()).has_value());
        ASSERT_NO_FATAL_FAILURE(giveKeys(&startMaximised()));
        dialogs.answers = {countsPath().string()};
        action("mnopen")->trigger();
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        BuildUiTest::TearDown();
    }

    std::filesystem::path countsPath() const { return root / "counts.sim"; }
    std::filesystem::path baselinePath() const { return root / "baseline.sim"; }

    // The window a menu item shows, as it stands on the screen.
    QWidget* fromMenu(const char* menu, const char* window) {
        action(menu)->trigger();
        QWidget* w = shownWindow(window);
        EXPECT_NE(w, nullptr) << window << " did not come up"
                              << (port.messages.empty() ? "" : ": " + port.messages.back().text);
        return w;
    }

    // Runs `inside` on the modal window that a click on `button` of `window` brings up, and closes
    // it as its Cancel would unless `inside` closed it.
    void inModal(QWidget* window, const char* button, const char* modal,
                 const std::function<void(QWidget*)>& inside) {
        test::whileModal([&] { test::click(window, button); }, modal,
                         [&](QWidget* m) {
                             ASSERT_NO_FATAL_FAILURE(giveKeys(m));
                             inside(m);
                             if (m->isVisible())
                                 closeModal(m);
                         });
    }

    // The window has the keys, as a person's click gives them: under a window manager once it has
    // made the window active, in its own time (the more so on a busy machine), after it has done
    // with the windows shown and hidden before, which would otherwise move the keys later.
    void giveKeys(QWidget* window) {
        ASSERT_TRUE(windowManagerCaughtUp()) << keysText();
        ASSERT_TRUE(toolkitCaughtUp(window)) << keysText();
        makeActive(window);
        ASSERT_TRUE(activateByWindowManager(window)) << keysText();
        ASSERT_TRUE(waitUntil([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }))
            << keysText();
    }

    // Types `key` as a person does once the window of `target` has the keys: the box's window, or an
    // open list's own. The X server hands the keys to the list as it opens and back to the box's
    // window as it folds; the toolkit learns of it in its own time. On the X display the keys are
    // typed on the X server's own keyboard, and go where the X server sends a person's.
    void typeKeyAt(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(waitUntil([target] {
            return QGuiApplication::focusWindow() == target->window()->windowHandle();
        })) << keysText();
        if (!underWindowManager()) {
            typeKey(key, modifiers);
            return;
        }
        ASSERT_TRUE(typeWithKeyboard({QKeyCombination(modifiers, key)}));
        ASSERT_TRUE(toolkitCaughtUp(window.get())) << keysText();
    }

    // A person's click on `w` at `at`: on the X display with the X server's own pointer, through
    // the window manager.
    void clickOn(QWidget* w, QPoint at) {
        if (!underWindowManager()) {
            clickAsAPerson(w, at);
            return;
        }
        ASSERT_TRUE(clickWithPointer(w->mapToGlobal(at)));
        ASSERT_TRUE(windowManagerCaughtUp()) << keysText();
        ASSERT_TRUE(toolkitCaughtUp(w)) << keysText();
    }

    void openList(QComboBox* box, Opening how) {
        if (how == Opening::AltDown)
            typeKeyAt(box, Qt::Key_Down, Qt::AltModifier);
        else
            clickAsAPerson(box, arrowOf(box));
    }

    // The box `name` of `window` shows `shown`, a value its list holds, and its list opens on it.
    void checkList(QWidget* window, const char* name, const std::string& shown) {
        SCOPED_TRACE(name);
        auto* box = named<QComboBox>(window, name);
        ASSERT_NE(box, nullptr) << "no box " << name;
        EXPECT_EQ(box->currentText().toStdString(), shown) << "the value did not reach the box";
        const int row = box->findText(box->currentText().trimmed());
        ASSERT_GE(row, 0) << "its list lacks the value it shows";
        ASSERT_TRUE(box->isEnabled() && box->isVisible());
        ASSERT_NO_FATAL_FAILURE(giveKeys(box->window()));
        box->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(box->hasFocus());
        const int changed = app().model.changed;
        // The click first: the list it opens owes nothing to keys pressed in the box before.
        for (Opening how : {Opening::ArrowClick, Opening::AltDown}) {
            SCOPED_TRACE(nameOf(how));
            openList(box, how);
            ASSERT_TRUE(box->view()->isVisible()) << "no list opened";
            EXPECT_EQ(box->view()->currentIndex().row(), row)
                << "the list opened on " << box->view()->currentIndex().data().toString().toStdString();
            typeKeyAt(box->view(), Qt::Key_Escape);
            EXPECT_FALSE(box->view()->isVisible());
            EXPECT_EQ(box->currentText().toStdString(), shown) << "Escape left the box otherwise";
        }
        EXPECT_EQ(app().model.changed, changed) << "a look at the list marked the model changed";
        openList(box, Opening::AltDown);
        typeKeyAt(box->view(), Qt::Key_Down);
        typeKeyAt(box->view(), Qt::Key_Return);
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_EQ(box->currentText(), box->itemText(std::min(row + 1, box->count() - 1)))
            << "Down and Return picked another value than the one after the shown value";
    }

    // Types `text` over what the box shows, as a person does having come to it.
    void typeInto(QWidget* window, const char* name, const QString& text) {
        auto* box = named<QComboBox>(window, name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_NO_FATAL_FAILURE(giveKeys(box->window()));
        box->setFocus(Qt::TabFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
    }

    // A Build from the Build menu of `cpus` CPs of the Q900-A4, PROD and four more LPARs, ONLINE
    // marked as a single-task workload, OK on the LPAR review.
    void build(const QString& cpus) {
        const std::filesystem::path extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25),
                                        workloadRow("10.00.00", "NIGHTLY", 2, 1, 100, 10)}));
        writeFile(extracts / "LPAR.RPT", lparExtract({"PROD", "LP2", "LP3", "LP4", "LP5"},
                                                     {{"12/01/2026", "09.45.00", {30, 1, 1, 1, 1, 34}},
                                                      {"12/01/2026", "10.00.00", {40, 1, 1, 1, 1, 44}}}));
        Build2* b = openBuild();
        ASSERT_NE(b, nullptr);
        b->cpudescr()->setText("Q900-A4");
        b->cpuspeed()->setText("150.00");
        typeInto(b, "numcpus", cpus);
        b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
        b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
        test::click(b, "seldatim");
        Datimsel* d = screens().find<Datimsel>();
        ASSERT_NE(d, nullptr);
        d->pick(2, 3);
        test::click(b, "selwkl");
        Wkldsel* w = screens().find<Wkldsel>();
        ASSERT_NE(w, nullptr);
        int online = 0;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 1) && w->grid()->item(r, 1)->text().trimmed() == "ONLINE")
                online = r + 1;
        ASSERT_GT(online, 0);
        BuildUiTest::whileModal([&] { w->toggleMark(online); },
                                [&](QWidget* dialog) {
                                    child<QRadioButton>(dialog, "Option1")->click();
                                    test::click(dialog, "Command1");
                                });
        ModalScript reviews;
        reviews.answers["lparscr"] = [](QWidget* review) { test::click(review, "Command1"); };
        test::click(w, "Command1");
        QApplication::processEvents();
        ASSERT_EQ(reviews.seen, std::vector<QString>{"lparscr"});
    }

    // Runs its argument on a window as it stands while up.
    using InWindow = std::function<void(const std::function<void(QWidget*)>&)>;

    InWindow menuWindow(const char* menu, const char* window) {
        return [=, this](const std::function<void(QWidget*)>& inside) {
            QWidget* w = fromMenu(menu, window);
            ASSERT_NE(w, nullptr);
            inside(w);
        };
    }
    // The extraction screen with the workload report of the three counts chosen.
    InWindow extraction() {
        return [this](const std::function<void(QWidget*)>& inside) {
            menuWindow("mnextract", "extract")([&](QWidget* w) {
                named<QRadioButton>(w, "Option1", 2)->click();
                inside(w);
            });
        };
    }
    // A step of the Build that a button of the Build's window shows modal, its Y chosen.
    InWindow buildStep(const char* button, const char* step) {
        return [=, this](const std::function<void(QWidget*)>& inside) {
            menuWindow("mnbuild", "build2")([&](QWidget* build) {
                inModal(build, button, step, [&](QWidget* s) {
                    named<QRadioButton>(s, "Option1")->click();
                    inside(s);
                });
            });
        };
    }
    // The run wizard's growth page for the baseline's general LPARs.
    InWindow growthPage() {
        return [this](const std::function<void(QWidget*)>& inside) {
            menuWindow("mnuwiz", "runwizard")([&](QWidget* wizard) {
                named<QLineEdit>(wizard, "basename")
                    ->setText(QString::fromStdString(baselinePath().string()));
                inModal(wizard, "tabldspl", "ngrowth", inside);
            });
        };
    }

    // Every window with combo boxes of values, by the names of those boxes.
    struct WindowWithBoxes {
        const char* what;
        InWindow place;
        std::set<std::string> boxes;
    };
    std::vector<WindowWithBoxes> everyWindow() {
        return {
            {"configuration", menuWindow("mnscr1", "screen1s"), {"numcpus", "numwkl", "numlpars"}},
            {"XETA configuration", menuWindow("mnxConfig", "xconfig"), {"numcpus", "numlpars"}},
            {"YOTA configuration", menuWindow("mnYconfig", "yconfig"), {"numcpus", "numlpars"}},
            {"extraction", extraction(), {"numcptext", "numxetatext", "numyotatext"}},
            {"Build", menuWindow("mnbuild", "build2"), {"numcpus"}},
            {"Build's XETA step", buildStep("xreport", "xetaopt"), {"numcpus"}},
            {"Build's YOTA step", buildStep("yreport", "yotaopt"), {"numcpus"}},
            {"run wizard", menuWindow("mnuwiz", "runwizard"), {"period", "numyr", "numgr"}},
            {"growth page", growthPage(), {"numgr"}},
            {"multi-image run wizard",
             menuWindow("mnmiwiz", "mirunwiz1"),
             {"period", "numyr", "numgr", "numprocs"}},
            {"multi-image screen", menuWindow("mnumi", "multiim"), {}},
        };
    }

    // Types `text` as a person does once the window of `target` has the keys: on the X display on
    // the X server's own keyboard, a capital with Shift held.
    void typeTextAt(QWidget* target, const QString& text) {
        for (const QChar ch : text) {
            const char c = ch.toLatin1();
            if (!underWindowManager()) {
                ASSERT_TRUE(waitUntil([target] {
                    return QGuiApplication::focusWindow() == target->window()->windowHandle();
                })) << keysText();
                QTest::keyClick(QGuiApplication::focusWindow(), c);
            } else if (c >= 'A' && c <= 'Z') {
                typeKeyAt(target, static_cast<Qt::Key>(c), Qt::ShiftModifier);
            } else if (c >= 'a' && c <= 'z') {
                typeKeyAt(target, static_cast<Qt::Key>(c - 'a' + 'A'));
            } else {
                typeKeyAt(target, static_cast<Qt::Key>(c)); // a digit, the blank: their own keys
            }
        }
    }

    // Turns the wheel one notch over the box, away from the person (`away`) or towards them: on
    // the X display with the X server's own pointer.
    void turnWheelOver(QComboBox* box, bool away) {
        const QPoint at = box->rect().center();
        if (underWindowManager()) {
            ASSERT_TRUE(turnWheelWithPointer(box->mapToGlobal(at), away));
            ASSERT_TRUE(toolkitCaughtUp(box)) << keysText();
            return;
        }
        QWheelEvent turn(at, box->mapToGlobal(at), {}, {0, away ? 120 : -120}, Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &turn);
    }

    // Picks the first or the last row (`key` Home or End) from the box's list by keys.
    void pickEndOfList(QComboBox* box, Qt::Key key) {
        openList(box, Opening::AltDown);
        ASSERT_TRUE(box->view()->isVisible()) << "no list opened";
        typeKeyAt(box->view(), key);
        typeKeyAt(box->view(), Qt::Key_Return);
        ASSERT_FALSE(box->view()->isVisible());
        ASSERT_EQ(box->currentIndex(), key == Qt::Key_Home ? 0 : box->count() - 1) << "the pick did not take";
    }

    // Picks the first row of the processor grid that `sel` opens whose processor is `description`.
    void pickProcessor(QWidget* window, const char* sel, const char* grid, const QString& description) {
        test::click(window, sel);
        auto* table = named<QTableWidget>(window, grid);
        ASSERT_NE(table, nullptr) << grid;
        ASSERT_TRUE(table->isVisible()) << "the S button opened no grid";
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->text().trimmed() == description) {
                table->scrollToItem(table->item(r, 0));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(table->model()->index(r, 0)).center());
                return;
            }
        FAIL() << "no processor " << description.toStdString() << " in the grid";
    }
};

struct Shown {
    const char* name;
    const char* text;
};

TEST_F(CountListTest, AfterAModelIsOpenedEveryCountListOpensOnTheCountShown) {
    // The Build first: its count is the configuration screen's at its opening.
    QWidget* build = fromMenu("mnbuild", "build2");
    ASSERT_NE(build, nullptr);
    checkList(build, "numcpus", "5");
    build->hide();

    const struct {
        const char* menu;
        const char* window;
        std::vector<Shown> boxes;
    } screens[] = {
        {"mnscr1", "screen1s", {{"numcpus", "5"}, {"numwkl", "2"}, {"numlpars", "3"}}},
        {"mnxConfig", "xconfig", {{"numcpus", "3"}, {"numlpars", "2"}}},
        {"mnYconfig", "yconfig", {{"numcpus", "2"}, {"numlpars", "4"}}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.window);
        QWidget* w = fromMenu(s.menu, s.window);
        ASSERT_NE(w, nullptr);
        for (const Shown& b : s.boxes)
            checkList(w, b.name, b.text);
    }
}

TEST_F(CountListTest, AfterABuildTheConfigurationCountListsOpenOnTheCountsBuilt) {
    ASSERT_NO_FATAL_FAILURE(build("6"));
    // The Build's windows left up (the Build screen, its calibration screen) lie over the main
    // window's fields, which take no keys while covered: the person closes them first.
    hideOtherWindows();
    QWidget* config = fromMenu("mnscr1", "screen1s");
    ASSERT_NE(config, nullptr);
    for (const Shown& b : std::vector<Shown>{{"numcpus", "6"}, {"numwkl", "3"}, {"numlpars", "5"}})
        checkList(config, b.name, b.text);
}

TEST_F(CountListTest, AfterAWizardItsCountListsOpenOnTheCountsItWrote) {
    // The run wizard's growth pages: the page shows the wizard's count with its leading blank, its
    // OK writes the page's count back into the wizard, and the baseline read is the model the
    // configuration screen shows.
    QWidget* wizard = fromMenu("mnuwiz", "runwizard");
    ASSERT_NE(wizard, nullptr);
    named<QLineEdit>(wizard, "basename")->setText(QString::fromStdString(baselinePath().string()));
    typeInto(wizard, "numgr", "2");
    {
        ModalScript script;
        script.answers["incllpar"] = [](QWidget* d) { test::click(d, "Command1"); };
        script.answers["ngrowth"] = [&](QWidget* page) {
            ASSERT_NO_FATAL_FAILURE(giveKeys(page));
            checkList(page, "numgr", " 2");
            test::click(page, "OK");
        };
        test::click(wizard, "tabldspl");
        EXPECT_EQ(std::count(script.seen.begin(), script.seen.end(), "ngrowth"), 1);
    }
    checkList(wizard, "numgr", " 3");
    wizard->hide();
    QWidget* config = fromMenu("mnscr1", "screen1s");
    ASSERT_NE(config, nullptr);
    for (const Shown& b : std::vector<Shown>{{"numcpus", "8"}, {"numwkl", "3"}, {"numlpars", "2"}})
        checkList(config, b.name, b.text);
    config->hide();

    // The multi-image run wizard: the processor form's Repeat writes the count of processors. The
    // picks above changed the model: it is not saved.
    port.answers = {Answer::No};
    QWidget* miWizard = fromMenu("mnmiwiz", "mirunwiz1");
    ASSERT_NE(miWizard, nullptr);
    typeInto(miWizard, "numprocs", "3");
    inModal(miWizard, "procdspl", "cputablwiz", [](QWidget* form) { test::click(form, "rep", 0); });
    checkList(miWizard, "numprocs", "4");

    // Its Run: the growth page shows the wizard's count of rates, and its OK writes the page's
    // count back into the wizard.
    named<QLineEdit>(miWizard, "inpimage", 0)
        ->setText(QString::fromStdString(writeImageModel(root / "a.sim", "SYSA", "SYSB", 20)));
    named<QLineEdit>(miWizard, "inpimage", 1)
        ->setText(QString::fromStdString(writeImageModel(root / "b.sim", "SYSB", "SYSA", 10)));
    named<QLineEdit>(miWizard, "wruntime")->setText("10");
    typeInto(miWizard, "numyr", "1");
    typeInto(miWizard, "numgr", "1");
    {
        ModalScript script;
        script.answers["incllpar"] = [](QWidget* d) { test::click(d, "Command1"); };
        script.answers["ngrowth"] = [&](QWidget* page) {
            ASSERT_NO_FATAL_FAILURE(giveKeys(page));
            checkList(page, "numgr", " 1");
            test::click(page, "OK");
        };
        script.answers["milpar"] = [](QWidget* lpars) { test::click(lpars, "Cancel"); };
        test::click(miWizard, "Run");
        EXPECT_EQ(std::count(script.seen.begin(), script.seen.end(), "ngrowth"), 1);
    }
    checkList(miWizard, "numgr", " 2");
}

TEST_F(CountListTest, AfterAValueIsTypedOrPickedItsListOpensOnIt) {
    using Arrive = std::function<QWidget*(QWidget*)>; // the window whose box then shows the value
    const auto typed = [this](const char* box, const char* text) -> Arrive {
        return [=, this](QWidget* w) {
            typeInto(w, box, text);
            return w;
        };
    };
    const auto picked = [this](const char* grid, const char* processor) -> Arrive {
        return [=, this](QWidget* w) {
            pickProcessor(w, "sel", grid, processor);
            return w;
        };
    };
    const InWindow config = menuWindow("mnscr1", "screen1s");
    const InWindow xconfig = menuWindow("mnxConfig", "xconfig");
    const InWindow yconfig = menuWindow("mnYconfig", "yconfig");
    const InWindow build = menuWindow("mnbuild", "build2");
    const InWindow runWizard = menuWindow("mnuwiz", "runwizard");
    const InWindow miWizard = menuWindow("mnmiwiz", "mirunwiz1");
    const struct {
        const char* what;
        InWindow place;
        const char* box;
        Arrive arrive;
        const char* shown;
    } cases[] = {
        {"configuration: an LPAR repeated on the LPAR screen", config, "numlpars",
         [&](QWidget*) {
             action("mnscr3")->trigger();
             test::click(shownWindow("screen3s"), "lprep", 0);
             return fromMenu("mnscr1", "screen1s");
         },
         "4"},
        {"configuration: CPs typed", config, "numcpus", typed("numcpus", "12"), "12"},
        {"configuration: workloads typed", config, "numwkl", typed("numwkl", "4"), "4"},
        {"configuration: LPARs typed", config, "numlpars", typed("numlpars", "7"), "7"},
        {"configuration: LPARs typed above the list, corrected on leaving", config, "numlpars",
         [&](QWidget* w) {
             typeInto(w, "numlpars", "70");
             typeKeyAt(named<QWidget>(w, "numlpars"), Qt::Key_Tab);
             return w;
         },
         "60"},
        {"configuration: a processor picked", config, "numcpus", picked("cputable", "Q900-A4"), " 4"},
        {"XETA configuration: LPARs typed", xconfig, "numlpars", typed("numlpars", "5"), "5"},
        {"XETA configuration: a processor picked", xconfig, "numcpus", picked("cputable", "Q226-T13"), " 3"},
        {"YOTA configuration: CPs typed", yconfig, "numcpus", typed("numcpus", "7"), "7"},
        {"extraction: general CPs typed", extraction(), "numcptext", typed("numcptext", "12"), "12"},
        {"extraction: XETA CPs typed", extraction(), "numxetatext", typed("numxetatext", "3"), "3"},
        {"extraction: YOTA CPs typed", extraction(), "numyotatext", typed("numyotatext", "2"), "2"},
        {"Build: CPs typed", build, "numcpus", typed("numcpus", "6"), "6"},
        {"Build: a processor picked", build, "numcpus", picked("cputable", "Q900-A4"), " 4"},
        {"Build's XETA step: CPs typed", buildStep("xreport", "xetaopt"), "numcpus", typed("numcpus", "5"),
         "5"},
        {"Build's XETA step: a processor picked", buildStep("xreport", "xetaopt"), "numcpus",
         picked("cputable", "Q226-T11"), " 2"},
        {"Build's YOTA step: CPs typed", buildStep("yreport", "yotaopt"), "numcpus", typed("numcpus", "3"),
         "3"},
        {"run wizard: interval type typed", runWizard, "period", typed("period", "6 Mons"), "6 Mons"},
        {"run wizard: intervals typed", runWizard, "numyr", typed("numyr", "3"), "3"},
        {"run wizard: growth rates typed", runWizard, "numgr", typed("numgr", "4"), "4"},
        {"growth page: rates typed", growthPage(), "numgr", typed("numgr", "3"), "3"},
        {"multi-image run wizard: interval type typed", miWizard, "period", typed("period", "3 Mons"),
         "3 Mons"},
        {"multi-image run wizard: intervals typed", miWizard, "numyr", typed("numyr", "2"), "2"},
        {"multi-image run wizard: growth rates typed", miWizard, "numgr", typed("numgr", "2"), "2"},
        {"multi-image run wizard: processors typed", miWizard, "numprocs", typed("numprocs", "5"), "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The windows before it changed the model: it is not saved on the way.
        port.answers = {Answer::No};
        c.place([&](QWidget* w) {
            QWidget* shown = c.arrive(w);
            ASSERT_NE(shown, nullptr);
            checkList(shown, c.box, c.shown);
        });
        hideOtherWindows();
        port.answers.clear();
    }
}

// Every window's combo boxes, as it first comes up: each shows a value its list holds. The names
// are those of every editable combo box the window has, so that a box added to a window without a
// place here fails.
TEST_F(CountListTest, NoBoxShowsAValueItsListLacks) {
    for (const auto& w : everyWindow()) {
        SCOPED_TRACE(w.what);
        // The windows before it changed the model: it is not saved on the way.
        port.answers = {Answer::No};
        w.place([&](QWidget* window) {
            std::set<std::string> found;
            for (QComboBox* box : window->findChildren<QComboBox*>()) {
                if (!box->isEditable())
                    continue; // a list of folders, not of values
                found.insert(box->objectName().toStdString());
                EXPECT_GE(box->findText(box->currentText().trimmed()), 0)
                    << box->objectName().toStdString() << " shows '" << box->currentText().toStdString()
                    << "', which its list lacks";
            }
            EXPECT_EQ(found, w.boxes);
        });
        hideOtherWindows();
        port.answers.clear();
    }
}

// Every count box of every window, a value picked from its list and another typed over it: each key
// that steps a folded box, and the wheel, steps from the value typed, as the box's list opens on
// it, and the value stepped to stands selected, to be typed over. Left, the box shows no selection.
TEST_F(CountListTest, EveryBoxStepsFromTheValueItShows) {
    const struct {
        const char* what;
        std::function<void(QComboBox*)> step;
        int rows; // how far it goes down the list
    } steps[] = {
        {"Up", [this](QComboBox* box) { typeKeyAt(box, Qt::Key_Up); }, -1},
        {"Down", [this](QComboBox* box) { typeKeyAt(box, Qt::Key_Down); }, 1},
        {"Alt+Up", [this](QComboBox* box) { typeKeyAt(box, Qt::Key_Up, Qt::AltModifier); }, -1},
        {"Page Up", [this](QComboBox* box) { typeKeyAt(box, Qt::Key_PageUp); }, -1},
        {"Page Down", [this](QComboBox* box) { typeKeyAt(box, Qt::Key_PageDown); }, 1},
        {"the wheel turned away", [this](QComboBox* box) { turnWheelOver(box, true); }, -1},
        {"the wheel turned towards the person", [this](QComboBox* box) { turnWheelOver(box, false); }, 1},
    };
    for (const auto& w : everyWindow()) {
        SCOPED_TRACE(w.what);
        // The windows before it changed the model: it is not saved on the way.
        port.answers = {Answer::No};
        w.place([&](QWidget* window) {
            for (const std::string& name : w.boxes) {
                SCOPED_TRACE(name);
                auto* box = named<QComboBox>(window, name.c_str());
                ASSERT_NE(box, nullptr);
                ASSERT_NO_FATAL_FAILURE(giveKeys(box->window()));
                box->setFocus(Qt::TabFocusReason);
                // A value in the middle of the list, typed over the pick of the end of the list
                // farther from it.
                const int row = box->count() / 2;
                const QString value = box->itemText(row);
                const Qt::Key farEnd = row < box->count() - 1 - row ? Qt::Key_End : Qt::Key_Home;
                for (const auto& s : steps) {
                    SCOPED_TRACE(s.what);
                    ASSERT_NO_FATAL_FAILURE(pickEndOfList(box, farEnd));
                    typeTextAt(box, value);
                    ASSERT_EQ(box->currentText(), value) << "the value typed did not replace the pick";
                    s.step(box);
                    const std::string stepped = box->itemText(row + s.rows).toStdString();
                    EXPECT_EQ(box->currentText().toStdString(), stepped);
                    EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), stepped)
                        << "typing would not replace it";
                }
                typeKeyAt(box, Qt::Key_Tab);
                ASSERT_FALSE(box->hasFocus()) << "Tab did not leave the box";
                EXPECT_EQ(selectedWithoutFocus(window), "") << "a box left shows a selection";
            }
        });
        hideOtherWindows();
        port.answers.clear();
    }
}

// Whatever gave a box its value, a box the person has left shows no selection: one drawn in a box
// without the focus looks like the focus still there.
TEST_F(CountListTest, ABoxLeftShowsNoSelection) {
    const struct {
        const char* what;
        InWindow place;
        std::function<void(QWidget*)> act;
    } cases[] = {
        {"extraction: a count picked from its list, Tab on, another list opened and folded by Escape, "
         "the report type changed and changed back",
         extraction(),
         [this](QWidget* w) {
             auto* general = named<QComboBox>(w, "numcptext");
             auto* xeta = named<QComboBox>(w, "numxetatext");
             ASSERT_NO_FATAL_FAILURE(giveKeys(w));
             general->setFocus(Qt::OtherFocusReason);
             openList(general, Opening::AltDown);
             typeKeyAt(general->view(), Qt::Key_Down);
             typeKeyAt(general->view(), Qt::Key_Return);
             typeKeyAt(general, Qt::Key_Tab);
             ASSERT_TRUE(xeta->hasFocus()) << "Tab did not reach the next count";
             openList(xeta, Opening::AltDown);
             typeKeyAt(xeta->view(), Qt::Key_Escape);
             ASSERT_FALSE(xeta->view()->isVisible());
             // On the options' buttons, where a click takes.
             for (int option : {0, 2}) {
                 auto* type = named<QRadioButton>(w, "Option1", option);
                 clickOn(type, {type->height() / 2, type->height() / 2});
                 ASSERT_TRUE(type->isChecked()) << "the click missed the option";
             }
             ASSERT_TRUE(xeta->isVisible());
         }},
        {"configuration: a count typed that its list holds, stepped by Alt+Up, then a click into another box",
         menuWindow("mnscr1", "screen1s"),
         [this](QWidget* w) {
             auto* lpars = named<QComboBox>(w, "numlpars");
             auto* cpus = named<QComboBox>(w, "numcpus");
             ASSERT_NO_FATAL_FAILURE(giveKeys(w->window()));
             lpars->setFocus(Qt::TabFocusReason);
             typeTextAt(lpars, "6");
             typeKeyAt(lpars, Qt::Key_Up, Qt::AltModifier);
             clickOn(cpus->lineEdit(), cpus->lineEdit()->rect().center());
             ASSERT_TRUE(cpus->hasFocus()) << "the click did not reach the other box";
         }},
        {"configuration: a count picked from its list, then a model opened", menuWindow("mnscr1", "screen1s"),
         [this](QWidget* w) {
             auto* lpars = named<QComboBox>(w, "numlpars");
             ASSERT_NO_FATAL_FAILURE(giveKeys(w->window()));
             lpars->setFocus(Qt::TabFocusReason);
             openList(lpars, Opening::AltDown);
             typeKeyAt(lpars->view(), Qt::Key_Down);
             typeKeyAt(lpars->view(), Qt::Key_Return);
             port.answers = {Answer::No};
             dialogs.answers = {countsPath().string()};
             action("mnopen")->trigger();
             ASSERT_EQ(lpars->currentText().toStdString(), "3") << "the model did not reach the screen";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The windows before it changed the model: it is not saved on the way.
        port.answers = {Answer::No};
        c.place([&](QWidget* w) {
            ASSERT_NO_FATAL_FAILURE(c.act(w));
            EXPECT_EQ(selectedWithoutFocus(w), "") << "a box left shows a selection";
        });
        hideOtherWindows();
        port.answers.clear();
    }
}

} // namespace
} // namespace quellsim::test
