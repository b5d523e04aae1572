#include "shell/drop_down.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace quellsim {

namespace {

// Folds a drop-down when its window hides (a popup is a window of its own and would stay on the
// screen), and opens it again with the window where it stays open across the hiding; folds it when
// a click outside it reaches it.
class DropDownKeeper : public QObject {
  public:
    explicit DropDownKeeper(QWidget* part) : QObject(part), part_(part) { part->installEventFilter(this); }

    void reopenWith(std::function<void()> reopen) { reopen_ = std::move(reopen); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == part_) {
            switch (event->type()) {
            case QEvent::Show:
                watchOwner();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // A click outside an open popup reaches the popup itself; a control that takes its
                // own clicks (a grid) would not fold for it as a plain popup does.
                if (!part_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                    part_->close();
                    return true;
                }
                break;
            default:
                break;
            }
        } else if (watched == owner_ && part_) {
            if (event->type() == QEvent::Hide) {
                reopenPending_ = reopen_ && part_->isVisible();
                part_->hide();
            } else if (event->type() == QEvent::WindowActivate && reopenPending_ && owner_->isVisible()) {
                reopenPending_ = false;
                // Once the window shown again has the keys: opened before, the drop-down would keep
                // the toolkit from making the window active, and the keys would go nowhere once it
                // folds.
                QTimer::singleShot(0, this, [this] {
                    if (part_ && owner_ && owner_->isVisible() && !part_->isVisible())
                        reopen_();
                });
            } else if (event->type() == QEvent::Move && reopen_ && part_->isVisible()) {
                // A window shown again may yet be placed by the window manager once the drop-down
                // has opened with it: the drop-down goes where the window went.
                reopen_();
            }
        }
        return false;
    }

  private:
    void watchOwner() {
        QWidget* owner = ownerWindow(part_);
        if (owner == owner_)
            return;
        if (owner_)
            owner_->removeEventFilter(this);
        owner_ = owner;
        if (owner_)
            owner_->installEventFilter(this);
    }

    QPointer<QWidget> part_;
    QPointer<QWidget> owner_;
    std::function<void()> reopen_;
    // The drop-down was open when its window hid: it opens again once the window is back and active.
    bool reopenPending_ = false;
};

} // namespace

DropDownPlace dropDownPlace(const QRect& opener, const QRect& screen, const DropDownSizer& sizeFor, int most,
                            int least) {
    least = std::clamp(least, 1, std::max(1, most));
    most = std::max(most, least);
    DropDownPlace place;
    place.lines = most;
    QSize size = sizeFor(most);
    const int below = screen.bottom() - opener.bottom();
    const int above = opener.top() - screen.top();
    if (size.height() > below) {
        if (size.height() <= above) {
            place.above = true;
        } else {
            // Neither side has room for every line: the side with more room, and the most whole
            // lines it holds.
            place.above = above > below;
            const int room = place.above ? above : below;
            place.lines = least;
            for (int n = most - 1; n >= least; --n)
                if (sizeFor(n).height() <= room) {
                    place.lines = n;
                    break;
                }
            size = sizeFor(place.lines);
        }
    }
    const int width = std::min(size.width(), screen.width());
    const int height = std::min(size.height(), screen.height());
    const int x = std::clamp(opener.left(), screen.left(), screen.right() + 1 - width);
    int y = place.above ? opener.top() - height : opener.bottom() + 1;
    y = std::clamp(y, screen.top(), screen.bottom() + 1 - height);
    place.geometry = QRect(x, y, width, height);
    return place;
}

void makeDropDown(QWidget* part) {
    // The window of the control it was made on stays its parent: the window manager keeps it over
    // that window, and it goes with it.
    // No frame: a drop-down lies flush under its control, as a combo box's list does (a platform
    // that frames its windows would otherwise frame this one too).
    part->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A window of its own takes the font and colours of the window it opens over, as its children
    // would.
    part->setAttribute(Qt::WA_WindowPropagation);
    new DropDownKeeper(part);
    part->hide();
}

void reopenWithItsWindow(QWidget* part, std::function<void()> reopen) {
    if (!part)
        return;
    for (QObject* child : part->children())
        if (auto* keeper = dynamic_cast<DropDownKeeper*>(child)) {
            keeper->reopenWith(std::move(reopen));
            return;
        }
}

bool isDropDown(const QWidget* part) {
    return part && part->isWindow() && part->windowType() == Qt::Popup && part->parentWidget();
}

QWidget* ownerWindow(const QWidget* part) {
    if (!part)
        return nullptr;
    QWidget* window = part->window();
    while (isDropDown(window))
        window = window->parentWidget()->window();
    return window;
}

void runOverDropDown(QWidget* control, const std::function<void()>& runModal) {
    QPointer<QWidget> part = control ? control->window() : nullptr;
    if (!isDropDown(part) || !part->isVisible()) {
        runModal();
        return;
    }
    const QRect place = part->geometry();
    const QPointer<QWidget> focus = part->focusWidget();
    runModal();
    QWidget* owner = part ? ownerWindow(part) : nullptr;
    if (!part || part->isVisible() || !owner || !owner->isVisible())
        return;
    part->setGeometry(place);
    part->show();
    part->raise();
    if (focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    else
        part->setFocus(Qt::OtherFocusReason);
}

int openDropDown(QWidget* part, const QWidget* opener, const DropDownSizer& sizeFor, int most, int least) {
    const QWidget* at = opener ? opener : ownerWindow(part);
    QScreen* screen = at && at->screen() ? at->screen() : QGuiApplication::primaryScreen();
    // Without a control to open under, the drop-down opens over the top of its window.
    const QRect openerRect = opener ? QRect(opener->mapToGlobal(QPoint(0, 0)), opener->size())
                             : at   ? QRect(at->mapToGlobal(QPoint(0, 0)), QSize(at->width(), 0))
                                    : QRect();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), part->size());
    const DropDownPlace place = dropDownPlace(openerRect, area, sizeFor, most, least);
    part->setGeometry(place.geometry);
    if (!part->isVisible()) {
        part->show();
        part->raise();
    }
    return place.lines;
}

} // namespace quellsim
