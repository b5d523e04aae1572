// A save into a folder that another save holds: the person sees that the program waits and for
// which folder, and the window is drawn and its timers run while it waits.

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QTimer>

#include "files/replacement_folder.h"
#include "shell_fixture.h"

namespace quellsim::test {
namespace {

TEST_F(ShellTest, ASaveWaitingForAHeldFolderShowsItAndTheWindowAnswers) {
    Mdistart& w = start();
    w.show();
    const std::filesystem::path held = root / "held";
    std::filesystem::create_directories(held);
    // Held through a lock of its own, as another program of the person's would hold it.
    replacement::FolderLock lock(held, std::chrono::milliseconds{0});
    ASSERT_TRUE(lock.held());
    app().model.fileName = (held / "m.sim").string();

    int ticks = 0;
    bool busyCursor = false;
    QString shown;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (const QCursor* cursor = QApplication::overrideCursor();
            cursor && cursor->shape() == Qt::WaitCursor)
            busyCursor = true;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(top); dialog && dialog->isVisible())
                shown = dialog->labelText();
        if (ticks == 20) // the other save ends a second into the wait
            lock.release();
    });
    timer.start();
    action("mnsave")->trigger();
    timer.stop();
    lock.release();

    EXPECT_GE(ticks, 20) << "the window did not answer while the save waited";
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(shown.contains(QString::fromStdString(std::filesystem::canonical(held).string())))
        << qPrintable(shown);
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back().title, "Save Model") << port.messages.back().text;
    EXPECT_FALSE(readFile(held / "m.sim").empty());
    // Nothing of the wait is left once it is over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(top) && top->isVisible());
}

} // namespace
} // namespace quellsim::test
