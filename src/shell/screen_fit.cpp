#include "shell/screen_fit.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/tool_window.h"

namespace quellsim {

namespace {
// The window manager's frame at each side of a window.
constexpr int kSideFrame = 4;
// Set on a definition screen's child window while it is the one in front of the work area.
constexpr const char* kInFront = "quellsimInFront";
} // namespace

int captionWidth(const QWidget* window) {
    const QString caption = window->windowTitle();
    if (caption.isEmpty())
        return 0;
    // The window manager's title font is not ours to know; title bars draw captions bold, and the
    // program's font in bold is at least as wide as the usual title fonts.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarAllowance;
}

void fitWindowToScreen(QWidget* window, const ScreenScale& scale) {
    if (!window || scale.availableWidth <= 0 || scale.availableHeight <= 0)
        return;
    const int width = static_cast<int>(scale.availableWidth) - 2 * kSideFrame;
    const int height = static_cast<int>(scale.availableHeight) - kWindowFrameAllowance;
    const QSize wanted =
        window->size().expandedTo(window->minimumSizeHint()).expandedTo({captionWidth(window), 0});
    window->resize(std::min(wanted.width(), width), std::min(wanted.height(), height));
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window never sized takes its layout's size when first shown; it is placed at that size.
    // The layout keeps it at least at its minimum, which that size (at most two thirds of the
    // screen) may fall short of: placed smaller, it would grow past the screen's lower edge.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    window->resize(window->size().expandedTo(window->minimumSizeHint()));
    const int sideFrames =
        window->isVisible() ? currentFrameGeometry(window).width() - window->width() : 2 * kSideFrame;
    const int caption = std::min(captionWidth(window), screen->availableGeometry().width() - sideFrames);
    if (window->width() < caption)
        window->resize(caption, window->height());
    // Before the first show the frame is not known: the title bar's usual allowance stands in.
    const QRect frame = currentFrameGeometry(window);
    const int titleBar = window->isVisible() ? window->geometry().top() - frame.top() : kWindowFrameAllowance;
    const int frameWidth = window->isVisible() ? frame.width() : window->width();
    const int frameHeight = window->isVisible() ? frame.height() : window->height() + titleBar;
    const QRect available = usableAreaFor(window, frameHeight);
    const int x = available.left() + std::max(0, (available.width() - frameWidth) / 2);
    const int y = available.top() + std::max(0, (available.height() - frameHeight) / 2);
    // Shown, it moves by the frame the window system has now: its own pos() may count the frame of
    // its last move, none where the window manager framed it later.
    if (window->isVisible())
        window->move(window->pos() + QPoint(x, y) - frame.topLeft());
    else
        window->move(x, y);
}

void useShippedFont() {
    QFont font("Liberation Sans");
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

namespace {

// The main window coming back after a window of the program that a person types in (the Build's
// windows, a run wizard, Merge, a multiplication factor), the definition screen in front comes up
// on its first field, as a screen shown again after another window does: what was typed there
// meanwhile may have refilled the screens, and the control left before stands for nothing now
// (after a Build, another LPAR's MIPS). Set on the main window's activation, before the toolkit
// gives the focus back to the window's control, so that control never takes it. A help window,
// a message box, a file dialog or another program in between leave the screen as it was.
class ComingBack : public QObject {
  public:
    static constexpr const char* kName = "quellsimComingBack";
    explicit ComingBack(QMdiArea* area) : QObject(area), area_(area) {
        setObjectName(kName);
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow())
            return false;
        if (window != area_->window()) {
            if (isProgramWindow(window) && firstField(window)) {
                windowWithFields_ = window;
                afterWindowWithFields_ = true;
            }
            return false;
        }
        // The window still open beside the main window (a click back on the main window, or the
        // window manager passing the activation on for a moment), nothing comes back: the person
        // goes on where the keys were.
        if (!std::exchange(afterWindowWithFields_, false) ||
            (windowWithFields_ && windowWithFields_->isVisible()))
            return false;
        if (QMdiSubWindow* front = area_->activeSubWindow())
            startOnFirstField(front->widget());
        return false;
    }

  private:
    QMdiArea* area_;
    QPointer<QWidget> windowWithFields_;
    bool afterWindowWithFields_ = false;
};

} // namespace

QMdiSubWindow* addDefinitionWindow(QMdiArea* area, QWidget* screen) {
    if (!area->findChild<QObject*>(ComingBack::kName, Qt::FindDirectChildrenOnly))
        new ComingBack(area);
    auto* sub = new QMdiSubWindow;
    // As the area's own child windows: closed and accepted, it goes (a definition screen never
    // accepts its close).
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(screen);
    // A screen that comes forward (from its menu item, after another window, by Ctrl+Tab) comes up
    // ready to type, on its first field, and no other control takes the focus on the way: a
    // control passed through runs its rules as if the person had gone there (a weight's marks the
    // model changed, a count box's applies its count). A click into one of its fields puts the
    // focus there first, and that stays. The main window coming back from a field's help, a message
    // or another program brings forward nothing new: the screen in front keeps its control (coming
    // back after a window of the program with fields, see ComingBack).
    //
    // The child window in front is disabled before another one comes forward, and so lets go of
    // the focus itself, keeping no control in mind: the toolkit would give the focus back to that
    // control whenever the window comes forward or changes size again, and a window hidden with
    // the focus inside passes it on to its next control, a row's Delete in the end. The area then
    // puts that window back to its normal size behind the other and maximises the one coming
    // forward, and the toolkit activates a window it so resizes, giving the focus to its first
    // control (a caption box) or to the next one when it hides it for a moment: both are held
    // disabled until the area is done, so that neither takes the focus, and the one coming forward
    // then gets it on its first field. The first part runs before the area's own answer to the
    // activation (connected before the area adds the window), the second after it.
    struct Coming {
        QPointer<QMdiSubWindow> heldBack;
        bool forward = false;
    };
    auto coming = std::make_shared<Coming>();
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, area, [area, sub, coming] {
        QMdiSubWindow* front = area->activeSubWindow();
        if (front && front != sub && front->isEnabled()) {
            front->setEnabled(false);
            coming->heldBack = front;
        }
        coming->forward =
            !sub->property(kInFront).toBool() && !sub->isAncestorOf(QApplication::focusWidget());
        if (coming->forward)
            sub->setEnabled(false);
    });
    QObject::connect(area, &QMdiArea::subWindowActivated, sub, [sub](QMdiSubWindow* now) {
        // Only another child window takes the place of the one in front: the area is left without
        // one while the main window is inactive.
        if (now)
            sub->setProperty(kInFront, now == sub);
    });
    area->addSubWindow(sub);
    // Sent on every activation, after the area's answer to it.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, area, [sub, coming] {
        if (QMdiSubWindow* front = coming->heldBack)
            front->setEnabled(true);
        coming->heldBack = nullptr;
        if (!coming->forward)
            return;
        coming->forward = false;
        sub->setEnabled(true);
        startOnFirstField(sub->widget());
    });
    return sub;
}

void showDefinitionScreen(QWidget* screen, bool maximized) {
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    screen->show();
    if (!sub) {
        maximized ? screen->showMaximized() : screen->show();
        screen->raise();
        return;
    }
    maximized ? sub->showMaximized() : sub->show();
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
    // Brought up while it is already in front, it does not come forward: it starts on its first
    // field all the same. At start-up, while the main window is not yet active, the focus goes
    // there once it is.
    startOnFirstField(screen);
}

} // namespace quellsim
