#pragma once
// The rest of a double click whose first click picked. A pick by the first click folds a
// drop-down that lay over its window (a file picker, a processor grid); the second click would
// then land on whatever the window shows under the mouse: a field of another row, which would take
// the focus. The guard keeps that second click from the window, and tells when the double click is
// over.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>

class QEvent;
class QWidget;

namespace quellsim {

class DoubleClickGuard : public QObject {
    Q_OBJECT
  public:
    explicit DoubleClickGuard(QObject* parent) : QObject(parent) {}

    // Notes a mouse button event on the control that picks (its viewport); other events are
    // ignored.
    void noteMouse(const QEvent* event);
    // After a pick by the mouse event last noted: keeps the rest of that double click from
    // `window`'s window for the double-click interval. Returns whether it watches (not after a
    // pick a program made, which no mouse event came before).
    bool guard(const QWidget* window);
    bool guarding() const { return guarded_ != nullptr; }
    // Ends the watch; ended() follows when it was on.
    void stop();

  signals:
    // The double click is over (its rest seen, another click, or the interval passed); the event
    // that ended it has reached the window as it stands.
    void ended();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether the mouse event reaching the window belongs to the double click that picked.
    bool isRestOfPickingClick(QEvent* event);

    QPointF mouseAt_;
    unsigned long mouseTime_ = 0;
    bool mouseWasDoubleClick_ = false;
    bool mouseSeen_ = false;
    QPointer<QWindow> guarded_;
    QPointF pickAt_;
    unsigned long pickTime_ = 0;
    bool swallowRelease_ = false;
    // Tells a watch's interval from the next one's.
    int watch_ = 0;
};

} // namespace quellsim
