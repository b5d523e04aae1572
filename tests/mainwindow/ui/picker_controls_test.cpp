// The file pickers of the program's windows as a person meets them: which controls each has and
// what its file type box takes. How the keys go through them is drop_down_keys_test.cpp's.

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

} // namespace
} // namespace quellsim::test
