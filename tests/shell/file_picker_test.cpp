#include "shell/file_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

#include "shell/app_context.h"
#include "shell/focus_frame_style.h"
#include "shell/label_box.h"
#include "shell/screen_fit.h"
#include "shell/screen_scale.h"
#include "support/fit_checks.h"
#include "support/list_room.h"
#include "support/pixel_difference.h"
#include "support/qt_print.h"
#include "support/still_places.h"
#include "support/text_room.h"

namespace quellsim {
namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QStringList listed(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A real double click: the press and release of the first click, then the double click.
void doubleClick(QWidget* viewport, QPoint at) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

class FilePickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        oldCurrent = QDir::currentPath();
        QDir(root.path()).mkpath("sub/inner");
        for (auto n : {"a.TXT", "b.txt", "c.sim", "d.Txt.bak", "E.Sim"})
            touch(root.filePath(n));
        touch(root.filePath("sub/x.txt"));
        QDir::setCurrent(root.path());
        host.resize(800, 400);
        picker = new FilePicker(state, view, &host);
        host.show();
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }

    QTemporaryDir root;
    QString oldCurrent;
    FilePickerState state;
    ViewOptions view;
    QWidget host;
    FilePicker* picker = nullptr;
};

TEST_F(FilePickerTest, ThePatternMatchesNamesWhateverTheirCase) {
    struct Case {
        QString pattern;
        QStringList expected;
    } cases[] = {
        {"*.SIM", {"c.sim", "E.Sim"}},
        {"*.txt", {"a.TXT", "b.txt"}},
        {"*.sim;*.TXT", {"a.TXT", "b.txt", "c.sim", "E.Sim"}},
        {"*.x", {}},
    };
    for (const Case& c : cases) {
        picker->patternBox()->setText(c.pattern); // a program write re-reads the list too
        EXPECT_EQ(listed(picker->fileList()), c.expected) << c.pattern.toStdString();
    }
}

TEST_F(FilePickerTest, OpeningReadsWithTheGivenPatternAndKeepsTheTypeBox) {
    EXPECT_TRUE(picker->isHidden());
    picker->open("*.SIM");
    EXPECT_FALSE(picker->isHidden());
    for (auto name : {"Drive1", "Dir1", "File1", "fttext", "vollab", "pathlab", "filelab", "ftlabel"})
        EXPECT_TRUE(host.findChild<QWidget*>(name)->isVisible()) << name;
    EXPECT_EQ(listed(picker->fileList()), (QStringList{"c.sim", "E.Sim"}));
    EXPECT_EQ(picker->patternBox()->text(), "*.txt");
    EXPECT_EQ(state.directoryChosen, 0); // opening alone chooses no folder
}

TEST_F(FilePickerTest, ChoosingAFolderIsRememberedByEveryPickerAndMadeCurrent) {
    picker->open("*.txt");
    QListWidget* dirs = picker->folderList();
    QListWidgetItem* sub = nullptr;
    for (int i = 0; i < dirs->count(); ++i)
        if (dirs->item(i)->text().trimmed() == "sub")
            sub = dirs->item(i);
    ASSERT_NE(sub, nullptr);
    doubleClick(dirs->viewport(), dirs->visualItemRect(sub).center());
    const QString subPath = QDir(root.filePath("sub")).canonicalPath();
    EXPECT_EQ(QDir(picker->folderPath()).canonicalPath(), subPath);
    EXPECT_EQ(QDir::current().canonicalPath(), subPath);
    EXPECT_EQ(state.directoryChosen, 1);
    EXPECT_EQ(QDir(QString::fromStdString(state.lastDirectory)).canonicalPath(), subPath);
    EXPECT_EQ(listed(picker->fileList()), QStringList{"x.txt"});
    EXPECT_EQ(picker->driveList()->currentText(), FilePicker::driveOf(subPath));

    // A second picker, on another window, starts where the first one left off.
    QDir::setCurrent(root.path());
    QWidget other;
    FilePicker second(state, view, &other);
    second.open("*.*");
    EXPECT_EQ(QDir(second.folderPath()).canonicalPath(), subPath);
}

TEST_F(FilePickerTest, PickGesturesDependOnExpandedTab) {
    struct Case {
        const char* gesture;
        bool expanded;
        bool picks;
    } cases[] = {
        {"click", false, true}, {"click", true, false}, {"double", false, true}, {"double", true, true},
        {"space", false, true}, {"space", true, true},  {"arrow", false, true},  {"arrow", true, false},
        {"enter", false, true}, {"enter", true, true},
    };
    for (const Case& c : cases) {
        view.expandedTab = c.expanded;
        picker->open("*.txt");
        QListWidget* files = picker->fileList();
        ASSERT_EQ(files->count(), 2);
        QSignalSpy spy(picker, &FilePicker::fileChosen);
        const QPoint second = files->visualItemRect(files->item(1)).center();
        const std::string g = c.gesture;
        if (g == "click") {
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, second);
        } else if (g == "double") {
            doubleClick(files->viewport(), second);
        } else if (g == "space") {
            files->setCurrentRow(1);
            QTest::keyClick(files, Qt::Key_Space);
        } else if (g == "enter") {
            files->setCurrentRow(1);
            QTest::keyClick(files, Qt::Key_Return);
        } else {
            files->setFocus();
            files->setCurrentRow(0);
            QTest::keyClick(files, Qt::Key_Down);
        }
        ASSERT_EQ(spy.count(), c.picks ? 1 : 0) << c.gesture << " expanded " << c.expanded;
        EXPECT_EQ(picker->isHidden(), c.picks) << c.gesture;
        if (c.picks) {
            EXPECT_EQ(spy.at(0).at(0).toString(), QDir::toNativeSeparators(root.filePath("b.txt")));
        }
        picker->close();
    }
}

// A dialog to put a picker in, laid out top to bottom, over a folder holding a.txt made current.
class FilePickerInADialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        oldCurrent = QDir::currentPath();
        touch(root.filePath("a.txt"));
        QDir::setCurrent(root.path());
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }

    QTemporaryDir root;
    QString oldCurrent;
    FilePickerState state;
    ViewOptions view;
    QDialog dialog;
    QVBoxLayout* layout = new QVBoxLayout(&dialog);
};

// Enter in a list acts on its highlighted row and goes no further: in a window with a default
// button (the multiple-run screen's Run) it must not press that button as well.
TEST_F(FilePickerInADialog, EnterInAListActsOnItsRowAndNotOnTheDefaultButton) {
    QDir(root.path()).mkpath("sub");
    auto* picker = new FilePicker(state, view, &dialog);
    auto* run = new QPushButton("Run", &dialog);
    layout->addWidget(run);
    run->setDefault(true);
    QSignalSpy pressed(run, &QPushButton::clicked);
    QSignalSpy chosen(picker, &FilePicker::fileChosen);
    dialog.show();
    picker->open("*.txt");

    QListWidget* files = picker->fileList();
    ASSERT_EQ(files->count(), 1);
    files->setFocus();
    files->setCurrentRow(0);
    QTest::keyClick(files, Qt::Key_Enter);
    EXPECT_EQ(chosen.count(), 1);

    picker->open("*.txt");
    QListWidget* dirs = picker->folderList();
    int sub = -1;
    for (int i = 0; i < dirs->count(); ++i)
        if (dirs->item(i)->text().trimmed() == "sub")
            sub = i;
    ASSERT_GE(sub, 0);
    dirs->setFocus();
    dirs->setCurrentRow(sub);
    QTest::keyClick(dirs, Qt::Key_Return);
    EXPECT_EQ(QDir(picker->folderPath()).canonicalPath(), QDir(root.filePath("sub")).canonicalPath());

    EXPECT_EQ(pressed.count(), 0) << "Enter in a list pressed the default button";
    EXPECT_TRUE(dialog.isVisible());
}

// Escape folds an open picker wherever the focus is and goes no further: a dialog around it would
// take the key as its Cancel and close with all that was chosen in it. With the picker folded,
// Escape is the dialog's again.
TEST_F(FilePickerInADialog, EscapeFoldsThePickerAndNotTheDialog) {
    auto* name = new QLineEdit(&dialog);
    auto* opener = new QPushButton("S", &dialog);
    auto* picker = new FilePicker(state, view, &dialog);
    layout->addWidget(name);
    layout->addWidget(opener);
    QObject::connect(opener, &QPushButton::clicked, picker, [picker] { picker->open("*.txt"); });
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    const struct {
        const char* focus;
        QWidget* focused;
        QWidget* focusAfter;
    } cases[] = {
        {"the S button that opened it", opener, opener},
        {"the file list", picker->fileList(), opener},
        {"the file type box", picker->patternBox(), opener},
        {"a field of the dialog", name, name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        opener->setFocus();
        QTest::keyClick(opener, Qt::Key_Space);
        ASSERT_TRUE(picker->isVisible());
        c.focused->setFocus();
        QTest::keyClick(c.focused, Qt::Key_Escape);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(rejected.count(), 0);
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
    }
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1) << "Escape with the picker folded is the dialog's Cancel";
}

// Presses `key` on the control `at` and gives the name of the control, one a person sees, that the
// focus goes to, once the window it goes to has the keys.
std::string focusAfter(QWidget* at, Qt::Key key) {
    QTest::keyClick(at, key);
    (void)QTest::qWaitFor(
        [at] {
            const QWidget* f = QApplication::focusWidget();
            return f != at && f && !f->rect().isEmpty();
        },
        1000);
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName().toStdString() : "nothing";
}

// In Expanded Tab mode the open picker stands in its window's Tab order where it was made, between
// the field made before it and the one made after it: Tab and Shift+Tab go through its controls in
// their order and on to those fields, as Tab goes (a text box reached has its text selected), and
// the picker stays open meanwhile. Escape, wherever the focus is, folds it, and the dialog stays;
// so does another window taking the keys.
TEST_F(FilePickerInADialog, InExpandedTabModeTheOpenPickerIsInItsWindowsTabOrder) {
    view.expandedTab = 1;
    auto* before = new QLineEdit("before", &dialog);
    before->setObjectName("before");
    auto* picker = new FilePicker(state, view, &dialog);
    auto* after = new QLineEdit("after", &dialog);
    after->setObjectName("after");
    auto* opener = new QPushButton("S", &dialog);
    opener->setObjectName("opener");
    for (QWidget* w : std::initializer_list<QWidget*>{before, after, opener})
        layout->addWidget(w);
    QObject::connect(opener, &QPushButton::clicked, picker,
                     [picker, opener] { picker->open("*.txt", opener); });
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    opener->setFocus();
    EXPECT_EQ(focusAfter(opener, Qt::Key_Space), "File1") << "the open picker has the keys";
    ASSERT_TRUE(picker->isVisible());
    picker->driveLabel()->setFocus(Qt::OtherFocusReason);

    const struct {
        Qt::Key key;
        const char* reaches;
    } steps[] = {
        {Qt::Key_Tab, "Drive1"},      {Qt::Key_Tab, "pathlab"},     {Qt::Key_Tab, "Dir1"},
        {Qt::Key_Tab, "filelab"},     {Qt::Key_Tab, "File1"},       {Qt::Key_Tab, "ftlabel"},
        {Qt::Key_Tab, "fttext"},      {Qt::Key_Tab, "after"},       {Qt::Key_Backtab, "fttext"},
        {Qt::Key_Backtab, "ftlabel"}, {Qt::Key_Backtab, "File1"},   {Qt::Key_Backtab, "filelab"},
        {Qt::Key_Backtab, "Dir1"},    {Qt::Key_Backtab, "pathlab"}, {Qt::Key_Backtab, "Drive1"},
        {Qt::Key_Backtab, "vollab"},  {Qt::Key_Backtab, "before"},  {Qt::Key_Tab, "vollab"},
    };
    for (const auto& step : steps) {
        const std::string from = QApplication::focusWidget()->objectName().toStdString();
        SCOPED_TRACE((step.key == Qt::Key_Tab ? "Tab from " : "Shift+Tab from ") + from);
        EXPECT_EQ(focusAfter(QApplication::focusWidget(), step.key), step.reaches);
        ASSERT_TRUE(picker->isVisible());
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            EXPECT_EQ(box->selectedText(), box->text());
        }
    }

    // Escape from the picker and from a field of the dialog folds the picker, not the dialog, and
    // leaves the focus on the S button that opened it, or on the field.
    const std::pair<QWidget*, QWidget*> escapes[] = {{picker->fileList(), opener}, {after, after}};
    for (const auto& escape : escapes) {
        QWidget* focus = escape.first;
        QWidget* focusAfterEscape = escape.second;
        SCOPED_TRACE(focus->objectName().toStdString());
        if (!picker->isVisible()) {
            opener->setFocus();
            (void)focusAfter(opener, Qt::Key_Space);
        }
        focus->setFocus();
        focus->window()->windowHandle()->requestActivate();
        (void)QTest::qWaitFor([focus] { return QApplication::focusWidget() == focus; }, 1000);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(rejected.count(), 0);
        const QWidget* expected = focusAfterEscape;
        (void)QTest::qWaitFor([expected] { return QApplication::focusWidget() == expected; }, 1000);
        EXPECT_EQ(QApplication::focusWidget(), focusAfterEscape);
    }

    // Another window taking the keys folds it.
    opener->setFocus();
    (void)focusAfter(opener, Qt::Key_Space);
    ASSERT_TRUE(picker->isVisible());
    QWidget other;
    other.show();
    other.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(picker->isVisible());
}

// Every control of the open picker that can have the focus shows it with a frame a person sees, in
// the program's style, in either Tab mode: however it got the focus (as a label box does when the
// picker opens on it), and a list with no line to frame (a file list of no files) as well as one
// with its current line highlighted (the folder list).
TEST_F(FilePickerInADialog, EachControlOfThePickerShowsItsFocus) {
    struct ProgramStyle {
        QString shipped = QApplication::style()->name();
        ProgramStyle() { useFocusFrameStyle(); }
        ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(shipped)); }
    } style;
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "Expanded Tab" : "usual Tab");
        view.expandedTab = expanded ? 1 : 0;
        QDialog window;
        auto* picker = new FilePicker(state, view, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        picker->open("*.none");
        ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->isActiveWindow(); }, 1000));
        ASSERT_EQ(picker->fileList()->count(), 0);
        for (const char* name :
             {"vollab", "Drive1", "pathlab", "Dir1", "filelab", "File1", "ftlabel", "fttext"}) {
            SCOPED_TRACE(name);
            auto* control = picker->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr);
            QWidget* elsewhere = control == picker->driveList() ? static_cast<QWidget*>(picker->patternBox())
                                                                : picker->driveList();
            // What a person sees there: the control on the picker (a label box is transparent).
            const QRect area(control->mapTo(picker, QPoint(0, 0)), control->size());
            control->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(control->hasFocus());
            const QImage focused = picker->grab(area).toImage();
            elsewhere->setFocus(Qt::OtherFocusReason);
            ASSERT_FALSE(control->hasFocus());
            EXPECT_GE(test::largestDifference(focused, picker->grab(area).toImage(), focused.rect()),
                      test::kFrameSeen);
        }
        picker->close();
    }
}

// A window with three name boxes, each with its S button, and the picker that the S buttons open
// under themselves, in the program's font at the scale of the screen the test runs on (CTest runs
// these on each common screen size).
struct PickerWindow {
    PickerWindow(FilePickerState& state, const ViewOptions& view) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect all = screen->geometry();
        const QRect available = screen->availableGeometry();
        const ScreenScale scale =
            screenScaleFor(ScreenArea{double(all.width()), double(all.height()), double(available.width()),
                                      double(available.height()), screen->logicalDotsPerInchX()});
        auto* rows = new QGridLayout(&host);
        picker = new FilePicker(state, view, &host);
        for (int r = 0; r < 3; ++r) {
            rows->addWidget(boxes.emplace_back(new QLineEdit(&host)), r, 0);
            auto* s = buttons.emplace_back(new QPushButton("S", &host));
            rows->addWidget(s, r, 1);
            QObject::connect(s, &QPushButton::clicked, picker,
                             [this, s] { picker->openWithPattern(pattern, s); });
        }
        QFont f = host.font();
        f.setPointSizeF(scale.fontSize);
        host.setFont(f);
        for (QLineEdit* box : boxes)
            fitBoxToText(box, kTypicalPath);
        host.show();
        centreOnScreen(&host);
    }
    // Opens the picker on `pattern` by a click on the first S button.
    void open(const QString& shown) {
        pattern = shown;
        QTest::mouseClick(buttons[0], Qt::LeftButton);
    }
    QDialog host;
    std::vector<QLineEdit*> boxes;
    std::vector<QPushButton*> buttons;
    FilePicker* picker = nullptr;
    QString pattern = "*.SIM";
};

class FilePickerOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        oldCurrent = QDir::currentPath();
        // Scenario files of a run wizard differ only near their ends; so do these folders.
        for (auto n :
             {"Build.CPU#1.Q334-V20.Year1@10%-Growth #1.SIM", "Build.CPU#1.Q334-V20.Year1@10%-Growth #2.SIM",
              "Build.CPU#2.Q334-V20 XETA MODEL 4.Base.SIM", "hang_page_fault_a.sim", "hang_page_fault_b.sim",
              "a.sim"})
            touch(root.filePath(n));
        for (auto d : {"capacity_plans_2027_first_half", "capacity_plans_2027_second_half"})
            QDir(root.path()).mkpath(d);
        QDir::setCurrent(root.path());
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }

    test::ShippedFont font;
    QTemporaryDir root;
    QString oldCurrent;
    FilePickerState state;
    ViewOptions view;
};

// A list line shows its whole name, or, in a list with less room than the name needs, both its
// start and its end, where the scenario names of one baseline differ: the list leaves out the
// middle and never scrolls sideways.
::testing::AssertionResult wholeOrBothEnds(const QListWidget* list) {
    if (test::namesShowWhole(list))
        return ::testing::AssertionSuccess();
    if (list->textElideMode() == Qt::ElideMiddle && list->horizontalScrollBar()->maximum() == 0)
        return ::testing::AssertionSuccess();
    return test::namesShowWhole(list);
}

// The picker lies wholly within the screen, also over a window in the middle of it.
::testing::AssertionResult withinTheScreen(const QWidget* picker) {
    const QRect available = picker->screen()->availableGeometry();
    const QRect shown(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    if (available.contains(shown))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the picker at " << test::rectText(shown) << " on " << test::rectText(available);
}

// The lists show the names whole, in a folder of short names and one of longer names; the picker
// and its window lie within the screen.
TEST_F(FilePickerOnScreen, EachFileAndFolderNameShowsWholeAndTheWindowStaysOnTheScreen) {
    PickerWindow w(state, view);
    FilePicker* picker = w.picker;
    for (const char* pattern : {"*.SIM", "*.x", "*.sim"}) {
        SCOPED_TRACE(pattern);
        w.open(pattern);
        QApplication::processEvents();
        EXPECT_EQ(picker->fileList()->count(), std::string(pattern) == "*.x" ? 0 : 6);
        EXPECT_TRUE(test::namesShowWhole(picker->fileList()));
        EXPECT_TRUE(test::namesShowWhole(picker->folderList()));
        EXPECT_TRUE(withinTheScreen(picker));
        const QRect available = w.host.screen()->availableGeometry();
        EXPECT_TRUE(available.contains(w.host.frameGeometry()))
            << "the window at " << test::rectText(w.host.frameGeometry()) << " on "
            << test::rectText(available);
        for (QLineEdit* box : w.boxes)
            EXPECT_TRUE(test::fits(box, kTypicalPath));
        picker->close();
    }
    // Into a folder of longer names and back.
    w.open("*.SIM");
    ASSERT_TRUE(picker->setFolderPath(root.filePath("capacity_plans_2027_second_half")));
    QApplication::processEvents();
    EXPECT_TRUE(test::namesShowWhole(picker->folderList()));
    ASSERT_TRUE(picker->setFolderPath(root.path()));
    QApplication::processEvents();
    EXPECT_TRUE(test::namesShowWhole(picker->fileList()));
    EXPECT_TRUE(test::namesShowWhole(picker->folderList()));
    EXPECT_TRUE(withinTheScreen(picker));
}

// The run wizard names its scenario files after the baseline's path, the processor and the growth:
// 105 to 122 characters, the names of one baseline differing only at their ends. Opened on such a
// folder or on one of short names, the picker moves nothing on its window, and neither does
// folding it; the window and the picker lie within the screen all along, and each name shows whole
// or keeps its end in sight.
TEST_F(FilePickerOnScreen, OpeningAndFoldingMovesNothingOnTheWindow) {
    const QString longFolder = root.filePath("scenarios");
    QDir(root.path()).mkpath("scenarios");
    const QString stem = "capacity_plan_production_baseline_2027.CPU#1.Q334-V20 XETA MODEL 4 EXTENDED";
    for (const QString& name :
         {stem + ".Quarterly4@12.5%-Growth #1.SIM", stem + ".Quarterly4@12.5%-Growth #2.SIM",
          stem + " MEMORY FEATURE.Quarterly4@12.5%-Growth #5.SIM", stem + ".Base.SIM"})
        touch(QDir(longFolder).filePath(name));
    for (const QString& folder : {root.path(), longFolder}) {
        SCOPED_TRACE(folder.toStdString());
        PickerWindow w(state, view);
        const test::ShownPlaces closed = test::shownPlaces(&w.host);
        ASSERT_TRUE(w.picker->setFolderPath(folder));
        w.open("*.SIM");
        EXPECT_TRUE(test::nothingMoved(closed, &w.host)) << "at the opening";
        EXPECT_TRUE(test::withinScreen(&w.host));
        EXPECT_TRUE(withinTheScreen(w.picker));
        QListWidget* files = w.picker->fileList();
        EXPECT_GE(files->count(), 4);
        EXPECT_TRUE(wholeOrBothEnds(files));
        EXPECT_EQ(files->textElideMode(), Qt::ElideMiddle);
        const test::ShownPlaces open = test::shownPlaces(&w.host);
        // Into another folder and back: the window keeps its places whatever names the picker shows.
        ASSERT_TRUE(w.picker->setFolderPath(folder == root.path() ? longFolder : root.path()));
        EXPECT_TRUE(withinTheScreen(w.picker));
        ASSERT_TRUE(w.picker->setFolderPath(folder));
        EXPECT_TRUE(test::nothingMoved(open, &w.host)) << "after another folder";
        QTest::keyClick(files, Qt::Key_Escape);
        EXPECT_FALSE(w.picker->isVisible());
        EXPECT_TRUE(test::nothingMoved(closed, &w.host)) << "at the folding";
    }
}

TEST(FilePickerPaths, OneSeparatorBetweenFolderAndName) {
    EXPECT_EQ(FilePicker::joinPath("/", "a.txt"), "/a.txt");
    EXPECT_EQ(FilePicker::joinPath("/data/models", "a.sim"), "/data/models/a.sim");
    EXPECT_EQ(FilePicker::joinPath("/data/models/", "a.sim"), "/data/models/a.sim");
}

TEST(FilePickerPaths, AFolderLiesOnTheLongestDriveHoldingIt) {
    const QString home = QDir::cleanPath(QDir::homePath());
    EXPECT_EQ(FilePicker::driveOf("/"), "/");
    if (home != "/") {
        EXPECT_EQ(FilePicker::driveOf(home + "/models"), home);
        EXPECT_EQ(FilePicker::driveOf(home), home);
        EXPECT_EQ(FilePicker::driveOf(home + "x"), "/"); // a sibling sharing the prefix
    }
}

} // namespace
} // namespace quellsim
