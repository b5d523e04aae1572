// The file pickers of the program's windows as a person meets them: which controls each has and
// what its file type box takes, and, in Expanded Tab mode, how Tab and Shift+Tab go through an open
// picker and on to its window's fields.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "modelbuild/ui/build2.h"
#include "picker_windows.h"
#include "shell/file_picker.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

using Case = PickerWindowCase;

class PickerControlsTest : public PickerWindowTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        folder = root / "files";
        std::filesystem::create_directories(folder);
        for (const char* name : {"a.SIM", "b.sim", "c.txt", "d.RPT", "e.dat"})
            writeFile(folder / name, "");
        start();
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // Opens the case's picker with its S button from the keyboard, its window active, on the
    // folder of the test's files.
    FilePicker* openPicker(QWidget* w, const Case& c) {
        EXPECT_TRUE(makeActive(w));
        auto* s = named<QPushButton>(w, c.button, c.index);
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        s->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s, Qt::Key_Space);
        auto* picker = w->findChild<FilePicker*>();
        EXPECT_TRUE(picker && picker->isVisible());
        if (!picker || !picker->isVisible())
            return nullptr;
        EXPECT_TRUE(picker->setFolderPath(QString::fromStdString(folder.string())));
        return picker;
    }

    std::filesystem::path folder;
};

QStringList listed(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The pickers of the run wizard, the multi-image screen and the multi-image run wizard are the
// drive, folder and file lists under their "Vol", "Path" and "File Name" labels: no file type box
// through which to list other files, only model files in the file list.
TEST_F(PickerControlsTest, ThePickersForModelFilesListModelFilesOnlyAndHaveNoFileTypeBox) {
    const Case cases[] = {
        {"mnuwiz", nullptr, "runwizard", false, "fileptr", -1},
        {"mnumi", nullptr, "multiim", false, "infptr", 0},
        {"mnumi", nullptr, "multiim", false, "outfptr", 1},
        {"mnmiwiz", nullptr, "mirunwiz1", false, "infptr", 0},
    };
    for (const Case& c : cases)
        inWindow(c, [&](QWidget* w) {
            FilePicker* picker = openPicker(w, c);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(listed(picker->fileList()), (QStringList{"a.SIM", "b.sim"}));
            EXPECT_EQ(picker->findChild<QWidget*>("fttext"), nullptr);
            EXPECT_EQ(picker->findChild<QWidget*>("ftlabel"), nullptr);
            QStringList labels;
            for (const QLineEdit* label : picker->findChildren<QLineEdit*>())
                if (label->isVisible())
                    labels << label->text();
            EXPECT_EQ(labels, (QStringList{"Vol", "Path", "File Name"}));
            QTest::keyClick(picker->fileList(), Qt::Key_Escape);
        });
}

// The file type box of the extraction screen, the build screen and its XETA and YOTA steps takes
// eight characters: a ninth typed is refused.
TEST_F(PickerControlsTest, TheFileTypeBoxRefusesANinthCharacter) {
    const Case cases[] = {
        {"mnextract", nullptr, "extract", false, "kpxin", -1},
        {"mnbuild", nullptr, "build2", false, "cpureport", -1},
        {"mnbuild", "xreport", "xetaopt", true, "xreport", -1},
        {"mnbuild", "yreport", "yotaopt", true, "xreport", -1},
    };
    for (const Case& c : cases)
        inWindow(c, [&](QWidget* w) {
            FilePicker* picker = openPicker(w, c);
            ASSERT_NE(picker, nullptr);
            QLineEdit* box = picker->patternBox();
            ASSERT_NE(box, nullptr);
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            QTest::keyClicks(box, "*.ABCDEFG");
            EXPECT_EQ(box->text().toStdString(), "*.ABCDEF");
            QTest::keyClick(box, Qt::Key_Escape);
        });
}

// Presses `key` on the control with the focus and gives the name of the control, one a person
// sees, that the focus goes to, once the window it goes to has the keys.
std::string focusAfter(Qt::Key key) {
    QWidget* at = QApplication::focusWidget();
    if (!at)
        return "nothing";
    QTest::keyClick(at, key);
    (void)QTest::qWaitFor(
        [at] {
            const QWidget* f = QApplication::focusWidget();
            return f != at && f && !f->rect().isEmpty();
        },
        2000);
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName().toStdString() : "nothing";
}

// In Expanded Tab mode, in the windows that make a picker's labels, lists and file type box Tab
// stops there, the open picker is in the window's Tab order: it opens with the focus where the
// window puts it, Tab goes through its controls left to right and from its last control on to the
// window's field after it, with the picker still open (in Multiple Run, row 1's number: the rows come
// after the picker), and Shift+Tab comes back to that last control.
TEST_F(PickerControlsTest, InExpandedTabModeTabGoesFromTheOpenPickerToItsWindowAndBack) {
    action("mntab")->trigger();
    ASSERT_EQ(app().view.expandedTab, 1);
    const std::vector<std::string> typed = {"vollab",  "Drive1", "pathlab", "Dir1",
                                            "filelab", "File1",  "ftlabel", "fttext"};
    const std::vector<std::string> fixed = {"vollab", "Drive1", "pathlab", "Dir1", "filelab", "File1"};
    const struct {
        Case c;
        const char* first;                     // where the focus is as the picker opens
        const std::vector<std::string>* stops; // the picker's Tab stops
        const char* after;                     // the window's control Tab reaches from the last
    } cases[] = {
        {{"mnmrun", nullptr, "smultiru", true, "fileptr", 2}, "vollab", &typed, "label2_0"},
        {{"mnextract", nullptr, "extract", false, "kpxin", -1}, "File1", &typed, "kpxinf"},
        {{"mnbuild", nullptr, "build2", false, "cpureport", -1}, "vollab", &typed, "label1_0"},
        {{"mnbuild", "xreport", "xetaopt", true, "xreport", -1}, "vollab", &typed, "OK"},
        {{"mnmerge", nullptr, "merge", false, "fileptr", 3}, "File1", &typed, "Command1"},
        {{"mnmiwiz", nullptr, "mirunwiz1", false, "infptr", 0}, "vollab", &fixed, "label1_2"},
    };
    for (const auto& tc : cases)
        inWindow(tc.c, [&](QWidget* w) {
            FilePicker* picker = openPicker(w, tc.c);
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->isActiveWindow(); }, 2000));
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), tc.first);
            // From the first Tab stop to the last, and on.
            picker->findChild<QWidget*>(QString::fromStdString(tc.stops->front()))
                ->setFocus(Qt::OtherFocusReason);
            std::vector<std::string> reached = {tc.stops->front()};
            for (std::size_t i = 1; i <= tc.stops->size(); ++i)
                reached.push_back(focusAfter(Qt::Key_Tab));
            std::vector<std::string> expected = *tc.stops;
            expected.push_back(tc.after);
            EXPECT_EQ(reached, expected);
            EXPECT_TRUE(picker->isVisible()) << "Tab out of the picker folded it";
            EXPECT_EQ(focusAfter(Qt::Key_Backtab), tc.stops->back());
            EXPECT_TRUE(picker->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(picker->isVisible());
        });
}

} // namespace
} // namespace quellsim::test
