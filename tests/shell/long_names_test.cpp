// A name longer than the system takes, wherever a person gives one: File > Open and Save As, an
// extraction's output, a results report. Each says why it is refused, in the words the program
// uses for such a name everywhere, and a message that names the long path shows all of it, its
// end (the file's name) included, whether the path is long for a long name in it or for its many
// folders.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "extract/writers/extract_files.h"
#include "files/file_replacement.h"
#include "mainwindow/ui/shell_fixture.h"
#include "reports/results_destination.h"
#include "shell/file_dialogs.h"
#include "shell/qt_user_port.h"
#include "support/qt_print.h"

namespace quellsim {
namespace {

constexpr const char* kTooLong = "Bad file name: the name is too long";

// Whether every line of each text of `box` fits its label, and the label the box within the
// screen: a word wider than the box would run past its edge, and what stands there is not seen.
::testing::AssertionResult showsAllOfItsText(const QMessageBox* box) {
    const QRect screen = box->screen()->availableGeometry();
    if (!screen.contains(box->frameGeometry()))
        return ::testing::AssertionFailure()
               << "the box runs past the screen: " << box->geometry().x() << "," << box->geometry().y() << " "
               << box->width() << "x" << box->height();
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto* label = box->findChild<QLabel*>(name);
        if (!label || !label->isVisible())
            continue;
        if (!box->rect().contains(label->geometry()))
            return ::testing::AssertionFailure() << name << " runs past the box";
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), INT_MAX),
                                                               Qt::TextWordWrap, label->text());
        if (needed.width() > label->width() || needed.height() > label->height())
            return ::testing::AssertionFailure()
                   << name << " needs " << needed.width() << "x" << needed.height()
                   << " px for its text, has " << label->width() << "x" << label->height();
    }
    return ::testing::AssertionSuccess();
}

// The texts of the box, as a person reads them: the places where a line may break show nothing.
QString shownText(const QMessageBox* box) {
    QString text = box->text() + "\n" + box->informativeText();
    return text.remove(QChar(0x200B));
}

struct Shown {
    bool came = false;
    QString title;
    QString text;
    QString whyRefused; // the file dialog's word on the name
    bool acceptEnabled = true;
    QString folder; // the folder the file dialog shows
    QString seen;   // what the file dialog showed once the name was typed, for a failure message
};

// Runs `show`, which brings up a modal window; `look` notes what it shows once it is up and closes it.
Shown whileUp(const std::function<void()>& show, const std::function<void(QWidget*, Shown&)>& look) {
    Shown shown;
    std::function<void()> poll = [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (!up || !up->isVisible()) {
            QTimer::singleShot(5, poll);
            return;
        }
        // Laid out and placed at the next turn after it is shown.
        QTimer::singleShot(50, [&, up] {
            shown.came = true;
            look(up, shown);
        });
    };
    QTimer::singleShot(0, poll);
    show();
    return shown;
}

void lookAtMessage(QWidget* up, Shown& shown) {
    auto* box = qobject_cast<QMessageBox*>(up);
    if (!box)
        return;
    shown.title = box->windowTitle();
    shown.text = shownText(box);
    EXPECT_TRUE(showsAllOfItsText(box));
    box->buttons().back()->click();
}

// Types `name` into the file dialog's name box as a person does, then cancels the dialog or, with
// `press`, presses its Open or Save button where it can be pressed.
void lookAtFileDialog(QWidget* up, const QString& name, Shown& shown, bool press = false) {
    auto* dialog = qobject_cast<QFileDialog*>(up);
    if (!dialog)
        return;
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    shown.acceptEnabled = buttons->buttons().front()->isEnabled();
    auto* why = dialog->findChild<QLabel*>("nameProblem");
    shown.whyRefused = why && why->isVisible() ? why->text() : QString();
    shown.folder = dialog->directory().absolutePath();
    shown.seen = "name box \"" + edit->text() + "\" (focus " + (edit->hasFocus() ? "in" : "not in") +
                 " it), chosen \"" + dialog->selectedFiles().join("\", \"") + "\"";
    if (press && shown.acceptEnabled)
        QTest::mouseClick(buttons->buttons().front(), Qt::LeftButton);
    else
        dialog->reject();
}

// The places that tell in a message box of a file they cannot make at `path`, naming the path.
struct MessagePlace {
    const char* where;
    std::function<void(const std::string& folder, const std::string& path, UserPort& port)> give;
};
const MessagePlace kMessagePlaces[] = {
    {"an extraction's output",
     [](const std::string& folder, const std::string& path, UserPort& port) {
         ExtractOutput out(path);
         extractReportFile(folder + "/report.txt", {&out}, port,
                           [](ReportCursor&, UserPort&) { return true; });
     }},
    {"a results report",
     [](const std::string&, const std::string& path, UserPort& port) {
         ReportFiles files;
         RunState run;
         openResultsFiles(kToTextFile, path, "", files, port, run);
     }},
};

TEST(LongNames, EachPlaceANameIsGivenSaysItIsTooLongAndShowsTheWholePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string name = std::string(300, 'n') + ".SIM";
    const std::string path = folder + "/" + name;
    QtUserPort port;
    QtFileDialogs dialogs(nullptr);
    const struct Case {
        const char* where;
        std::function<Shown()> give;
        bool message; // told in a message box naming the path (else in the file dialog)
    } cases[] = {
        {"File > Open",
         [&] {
             return whileUp(
                 [&] { dialogs.openModelFile(folder); },
                 [&](QWidget* up, Shown& s) { lookAtFileDialog(up, QString::fromStdString(name), s); });
         },
         false},
        {"File > Save As",
         [&] {
             return whileUp(
                 [&] { dialogs.saveModelFile(folder, folder + "/plan.SIM"); },
                 [&](QWidget* up, Shown& s) { lookAtFileDialog(up, QString::fromStdString(name), s); });
         },
         false},
    };
    std::vector<Case> places(std::begin(cases), std::end(cases));
    for (const MessagePlace& place : kMessagePlaces)
        places.push_back(
            {place.where,
             [&, p = &place] { return whileUp([&] { p->give(folder, path, port); }, lookAtMessage); }, true});
    for (const Case& c : places) {
        SCOPED_TRACE(c.where);
        const Shown shown = c.give();
        ASSERT_TRUE(shown.came) << "nothing came up";
        if (!c.message) {
            EXPECT_FALSE(shown.acceptEnabled);
            EXPECT_EQ(shown.whyRefused.toStdString(), kTooLong) << "the dialog does not say why";
            continue;
        }
        EXPECT_TRUE(shown.text.contains(kTooLong)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(QString::fromStdString(name))) << "the file's name is not in the box";
        // A title that names the file keeps its end, the file's name, where it cannot show all.
        if (shown.title.startsWith("ERROR OPENING")) {
            EXPECT_TRUE(shown.title.endsWith(QString::fromStdString(name.substr(name.size() - 20))))
                << shown.title.toStdString();
        }
    }
}

// A path far wider than the box made of many short folders, none of them near the width of the
// box: the box breaks it after its folders, and every line of it is seen, the file's name included.
// Between numbered folders (dated ones, say) the text's own line breaking finds no place at all: a
// "/" between numbers keeps them together as one number.
TEST(LongNames, APathOfManyShortFoldersIsShownWholeInTheBox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const struct Case {
        const char* folders;
        std::function<std::string(int)> name; // of the i-th folder
    } cases[] = {
        {"named folders", [](int i) { return "f" + std::to_string(i % 10); }},
        {"numbered folders", [](int i) { return std::to_string(10 + i % 90); }},
    };
    QtUserPort port;
    for (const Case& c : cases)
        for (const MessagePlace& place : kMessagePlaces) {
            SCOPED_TRACE(std::string(c.folders) + ", " + place.where);
            std::string path = folder;
            for (int i = 0; i < 120; ++i)
                path += "/" + c.name(i);
            path += "/plan.txt";
            const Shown shown = whileUp(
                [&] { place.give(folder, path, port); },
                [&](QWidget* up, Shown& s) {
                    // Too wide for one line of the box: it must break.
                    EXPECT_GT(up->fontMetrics().horizontalAdvance(QString::fromStdString(path)), up->width());
                    lookAtMessage(up, s);
                });
            ASSERT_TRUE(shown.came) << "nothing came up";
            EXPECT_TRUE(shown.text.contains("Path not found")) << shown.text.toStdString();
            EXPECT_TRUE(shown.text.contains(QString::fromStdString(path))) << "the path is not in the box";
        }
}

// The longest name without an extension that a save writes in `folder` once ".SIM" is added, found
// by saving there.
int longestNameSaved(const std::filesystem::path& folder) {
    for (long length = ::pathconf(folder.c_str(), _PC_NAME_MAX) - 4; length > 0; --length) {
        const std::filesystem::path file =
            folder / (std::string(static_cast<std::size_t>(length), 'p') + ".SIM");
        if (!writeFileAtomically(file, "saved\r\n")) {
            std::filesystem::remove(file);
            return static_cast<int>(length);
        }
    }
    return 0;
}

// Save As adds ".SIM" to a name without an extension of its own, and the dialog counts the name as
// it will be written: a save writes every name the folder takes, so the longest name that is as
// long as the folder takes once ".SIM" is added is taken and saved under it; one character more,
// which the folder takes only without ".SIM", is refused at the dialog, its note saying why and its
// button greyed, and nothing is saved.
using SaveAsLongName = test::ShellTest;

TEST_F(SaveAsLongName, TheDialogCountsTheNameAsTheSaveWritesIt) {
    window =
        std::make_unique<Mdistart>(StartupOptions{programFolder, dataFolder, &port, nullptr, std::nullopt});
    window->show();
    const std::filesystem::path probes = root / "probes";
    std::filesystem::create_directories(probes);
    const int longest = longestNameSaved(probes);
    const long nameMax = ::pathconf(programFolder.c_str(), _PC_NAME_MAX);
    ASSERT_EQ(longest, nameMax - 4) << "a name the folder takes cannot be saved";
    const struct Case {
        int length;
        bool saved;
    } cases[] = {{longest, true}, {longest + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        port.messages.clear();
        const std::string before = app().model.fileName;
        const QString name(c.length, 'm');
        const Shown shown = whileUp([&] { action("mnas")->trigger(); },
                                    [&](QWidget* up, Shown& s) { lookAtFileDialog(up, name, s, true); });
        ASSERT_TRUE(shown.came) << "no dialog came up";
        EXPECT_EQ(shown.acceptEnabled, c.saved) << shown.seen.toStdString();
        EXPECT_EQ(shown.whyRefused.toStdString(), c.saved ? "" : kTooLong);
        const std::filesystem::path written =
            std::filesystem::path(shown.folder.toStdString()) / (name.toStdString() + ".SIM");
        std::error_code ec;
        EXPECT_EQ(std::filesystem::exists(written, ec), c.saved);
        if (c.saved) {
            EXPECT_EQ(app().model.fileName, written.string());
            ASSERT_EQ(port.messages.size(), 1u);
            EXPECT_EQ(port.messages.front().text, "Model Successfully Saved as " + written.string());
        } else {
            EXPECT_EQ(app().model.fileName, before);
            EXPECT_TRUE(port.messages.empty()) << port.messages.front().text;
        }
    }
}

// A name the folder takes says nothing, and the dialog's button is there to press.
TEST(LongNames, ANameOfAnAllowedLengthIsNotRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtFileDialogs dialogs(nullptr);
    const QString name = QString(251, 'n') + ".SIM"; // 255 characters, the most a folder takes
    const Shown shown = whileUp([&] { dialogs.openModelFile(dir.path().toStdString()); },
                                [&](QWidget* up, Shown& s) { lookAtFileDialog(up, name, s); });
    ASSERT_TRUE(shown.came);
    EXPECT_TRUE(shown.acceptEnabled);
    EXPECT_EQ(shown.whyRefused.toStdString(), "");
}

} // namespace
} // namespace quellsim
