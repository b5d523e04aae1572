// A name longer than the system takes, wherever a person gives one: File > Open and Save As, an
// extraction's output, a results report. Each says why it is refused, in the words the program
// uses for such a name everywhere, and a message that names the long path shows all of it, its
// end (the file's name) included.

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
#include <functional>
#include <gtest/gtest.h>

#include "extract/writers/extract_files.h"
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

// Types `name` into the file dialog's name box as a person does.
void lookAtFileDialog(QWidget* up, const QString& name, Shown& shown) {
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
    dialog->reject();
}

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
        {"an extraction's output",
         [&] {
             ExtractOutput out(path);
             return whileUp(
                 [&] {
                     extractReportFile(folder + "/report.txt", {&out}, port,
                                       [](ReportCursor&, UserPort&) { return true; });
                 },
                 lookAtMessage);
         },
         true},
        {"a results report",
         [&] {
             ReportFiles files;
             RunState run;
             return whileUp([&] { openResultsFiles(kToTextFile, path, "", files, port, run); },
                            lookAtMessage);
         },
         true},
    };
    for (const Case& c : cases) {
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

// A name the folder takes says nothing, and the dialog's button is there to press.
TEST(LongNames, ANameOfAnAllowedLengthIsNotRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtFileDialogs dialogs(nullptr);
    const QString name = QString(251, 'n') + ".SIM"; // 255 characters, the most a folder takes
    const Shown shown = whileUp([&] { dialogs.saveModelFile(dir.path().toStdString(), ""); },
                                [&](QWidget* up, Shown& s) { lookAtFileDialog(up, name, s); });
    ASSERT_TRUE(shown.came);
    EXPECT_TRUE(shown.acceptEnabled);
    EXPECT_EQ(shown.whyRefused.toStdString(), "");
}

} // namespace
} // namespace quellsim
