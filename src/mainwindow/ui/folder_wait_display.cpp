/*
 * Implements the folder lock wait host. Construction installs it and keeps the host it replaced;
 * destruction puts that host back and ends any wait still open. A wait runs waitBegins, then
 * stillWaiting any number of times, then waitEnds. Each step acts only on the application's main
 * thread, and only waitBegins opens a wait, so calls from other threads or out of order do
 * nothing.
 */
#include "mainwindow/ui/folder_wait_display.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

namespace quellsim {

namespace {

// A wait shorter than this shows only the cursor: most waits are another save's few renames.
constexpr qint64 kShowAfterMs = 300;

} // namespace

FolderWaitDisplay::FolderWaitDisplay(QWidget* window) : window_(window) {
    previous_ = replacement::setLockWaitHost(this);
}

FolderWaitDisplay::~FolderWaitDisplay() {
    replacement::setLockWaitHost(previous_);
    // A wait still open here would otherwise leave the busy cursor pushed.
    if (waiting_)
        waitEnds();
}

QString FolderWaitDisplay::waitText(const std::filesystem::path& folder) {
    return QString("Waiting for the folder %1, in use by another save (at most %2 seconds)...")
        .arg(QString::fromStdString(folder.string()))
        .arg(std::chrono::duration_cast<std::chrono::seconds>(replacement::kLockWait).count());
}

bool FolderWaitDisplay::onWindowThread() const {
    // False before the application object exists, so no cursor or window call is made without it.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void FolderWaitDisplay::waitBegins(const std::filesystem::path& folder) {
    // A second begin is ignored, so each pushed cursor is matched by exactly one restore.
    if (!onWindowThread() || waiting_)
        return;
    waiting_ = true;
    text_ = waitText(folder);
    since_.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void FolderWaitDisplay::stillWaiting() {
    if (!waiting_ || !onWindowThread())
        return;
    // The window appears on the first call at or past 300 ms: calls at 100, 250 and 320 ms show it
    // only on the third.
    if (!dialog_ && since_.elapsed() >= kShowAfterMs) {
        dialog_ = new QProgressDialog(window_);
        dialog_->setObjectName("folderWait");
        dialog_->setWindowTitle("Quellsim");
        dialog_->setLabelText(text_);
        dialog_->setCancelButton(nullptr);
        dialog_->setRange(0, 0); // no end known: a moving bar
        dialog_->setMinimumDuration(0);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FolderWaitDisplay::waitEnds() {
    if (!waiting_ || !onWindowThread())
        return;
    waiting_ = false;
    // dialog_ is a QPointer, so deleting it also clears it and the next wait builds a fresh
    // window; if the wait ended before the window appeared, it is null and the delete does
    // nothing.
    delete dialog_;
    QApplication::restoreOverrideCursor();
}

} // namespace quellsim
