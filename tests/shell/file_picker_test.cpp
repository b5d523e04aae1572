#include "shell/file_picker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "support/qt_print.h"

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
