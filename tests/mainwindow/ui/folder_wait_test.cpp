// A save into a folder that another save holds: the person sees that the program waits and for
// which folder, and the window is drawn and its timers run while it waits.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QTimer>

#include "shell_fixture.h"

namespace quellsim::test {
namespace {

TEST_F(ShellTest, ASaveWaitingForAHeldFolderShowsItAndTheWindowAnswers) {
    Mdistart& w = start();
    w.show();
    const std::filesystem::path held = root / "held";
    std::filesystem::create_directories(held);
    // Held through a descriptor of its own, as another program would hold it.
    int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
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
        if (ticks == 20 && lock >= 0) { // the other save ends a second into the wait
            ::close(lock);
            lock = -1;
        }
    });
    timer.start();
    action("mnsave")->trigger();
    timer.stop();
    if (lock >= 0)
        ::close(lock);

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
