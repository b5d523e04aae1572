#pragma once
// What the person sees while a save waits for a folder another save holds: a busy cursor at once
// and, when the wait lasts, a small window saying which folder and for how long at most. The window
// is drawn and its timers run during the wait; input waits until it ends, so that no second
// command starts in the middle of a save.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "files/replacement_folder.h"

class QProgressDialog;
class QWidget;

namespace quellsim {

class FolderWaitDisplay final : public replacement::LockWaitHost {
  public:
    // Installs itself as the program's lock wait host over `window`, until destroyed.
    explicit FolderWaitDisplay(QWidget* window);
    ~FolderWaitDisplay() override;
    FolderWaitDisplay(const FolderWaitDisplay&) = delete;
    FolderWaitDisplay& operator=(const FolderWaitDisplay&) = delete;

    void waitBegins(const std::filesystem::path& folder) override;
    void stillWaiting() override;
    void waitEnds() override;

    // The text of the small window, as the person reads it.
    static QString waitText(const std::filesystem::path& folder);

  private:
    bool onWindowThread() const;
    QPointer<QWidget> window_;
    replacement::LockWaitHost* previous_ = nullptr;
    QPointer<QProgressDialog> dialog_;
    QString text_;
    QElapsedTimer since_;
    bool waiting_ = false;
};

} // namespace quellsim
