#include "shell/screen_fit.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "shell/app_context.h"
#include "shell/drop_down.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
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
    keepGrowingWindowsOnScreen();
    if (!window || scale.availableWidth <= 0 || scale.availableHeight <= 0)
        return;
    const int width = static_cast<int>(scale.availableWidth) - 2 * kSideFrame;
    const int height = static_cast<int>(scale.availableHeight) - kWindowFrameAllowance;
    const QSize wanted =
        window->size().expandedTo(window->minimumSizeHint()).expandedTo({captionWidth(window), 0});
    window->resize(std::min(wanted.width(), width), std::min(wanted.height(), height));
}

void centreOnScreen(QWidget* window) {
    keepGrowingWindowsOnScreen();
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

namespace {

// Moves a window of its own that has grown back within the screen, and shrinks it again as what it
// grew for goes (keepGrowingWindowsOnScreen). A layout grows its window as rows or parts come up,
// keeping the window's top left where it stood: the window manager would leave the lower part, with
// the window's buttons, beyond the screen's edge. As they go, the layout only lowers the window's
// least size, which would leave an empty area under the last row.
class GrowingWindows : public QObject {
  public:
    explicit GrowingWindows(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // Opened anew (not given back by the window system after it was minimised), a window starts
        // from the size it opens at: a form shown again may open with other rows than before.
        if (event->type() == QEvent::Show && !event->spontaneous() && window->isWindow()) {
            window->setProperty(kOwnSize, QVariant());
            return false;
        }
        if (event->type() == QEvent::LayoutRequest) {
            shrinkWithItsLayout(window);
            return false;
        }
        // The program's own resizing (a layout grown by rows or parts shown); a size the window
        // system gives the window (the person dragging its edge, the window manager maximising it)
        // is the person's or the window manager's to place.
        if (event->type() != QEvent::Resize || event->spontaneous())
            return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        const QSize old = resize->oldSize();
        if (!placedByProgram(window) || !old.isValid() ||
            (resize->size().height() <= old.height() && resize->size().width() <= old.width()))
            return false;
        keepOnScreen(window);
        return false;
    }

  private:
    // Set on a shown window, in each direction: the size it has of its own, apart from its rows, that
    // it keeps as they go (a QSize). That is the size it stood at above its layout's least size,
    // which its rows set: opened larger than they need (at its design size, or as wide as its
    // caption), or made larger by the person. 0 where its rows alone have set its size since it
    // opened, however many it opened with.
    static constexpr const char* kOwnSize = "quellsimOwnSize";

    // A shown window of its own that the program places and sizes: the window manager places
    // maximised windows, and a drop-down or a popup places itself.
    static bool placedByProgram(const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return window->isWindow() && window->isVisible() && !window->isMaximized() &&
               !window->isFullScreen() && !window->isMinimized() && type != Qt::Popup &&
               type != Qt::ToolTip && !isDropDown(window) &&
               !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    }

    // A window held at its layout's least size is sized to its rows, and shrinks with them as its
    // layout needs less, down to the size it has of its own (kOwnSize). One that stands larger than its
    // rows need keeps its size, and takes it as its own: the rows that grow it past that size later
    // give it back as they go, and no more.
    static void shrinkWithItsLayout(QWidget* window) {
        if (!window->isWindow())
            return;
        QLayout* layout = window->layout();
        if (!layout || !placedByProgram(window))
            return;
        // The layout sets the window's new least size as it handles the request, growing the window
        // to it where need be; done here first, the size and least size from before are still known.
        const QSize size = window->size();
        const QSize before = window->minimumSize();
        QSize own = window->property(kOwnSize).toSize().expandedTo(QSize(0, 0));
        layout->activate();
        const QSize after = window->minimumSize();
        // Where the layout grew the window, that stands: only its shrinking is done here.
        const QSize now = window->size();
        const auto next = [](int size, int now, int leastBefore, int leastAfter, int& own) {
            if (size == leastBefore)
                return leastAfter < leastBefore ? std::max(leastAfter, std::min(own, size)) : now;
            own = size;
            return now;
        };
        const QSize shrunk(next(size.width(), now.width(), before.width(), after.width(), own.rwidth()),
                           next(size.height(), now.height(), before.height(), after.height(), own.rheight()));
        window->setProperty(kOwnSize, own);
        if (shrunk != now)
            window->resize(shrunk);
    }

    static void keepOnScreen(QWidget* window) {
        // Where the window system has the frame, at least as large as the usual allowance for one (the
        // title bar and the frame's edges): before the window manager framed the window it has none,
        // and a platform without a window manager tells of a frame thinner than any a window manager
        // puts round a window.
        const QRect told = currentFrameGeometry(window);
        const QSize least = window->size() + QSize(2 * kSideFrame, kWindowFrameAllowance);
        const QRect frame(told.topLeft(), told.size().expandedTo(least));
        const QRect area = usableAreaFor(window, frame.height());
        if (area.isEmpty() || area.contains(frame))
            return;
        const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
        const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
        const QPoint by = QPoint(x, y) - frame.topLeft();
        if (!by.isNull())
            window->move(window->pos() + by);
    }
};

} // namespace

void keepGrowingWindowsOnScreen() {
    static QPointer<GrowingWindows> growing;
    QCoreApplication* app = QCoreApplication::instance();
    if (growing || !app)
        return;
    growing = new GrowingWindows(app);
    app->installEventFilter(growing);
}

void useShippedFont() {
    QFont font("Liberation Sans");
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

namespace {

// Where the person left a definition screen, and whether the screen has shown another model since.
// A screen comes up again where the person left it, as every window a person switches back to
// does, the field there drawn red and its text selected; it starts on its first field, its text
// selected, when it opens for the first time or shows another model (one read or built) than when
// the person was last on it: the control left then stood for the model gone (after a Build, another
// LPAR's MIPS).
class ScreenPlace : public QObject {
  public:
    static constexpr const char* kName = "quellsimScreenPlace";
    explicit ScreenPlace(QWidget* screen) : QObject(screen), screen_(screen) {
        setObjectName(kName);
        // Every control of the screen that gets the focus is the person's place: the ways a screen
        // comes up put it on none but the one they mean (see addDefinitionWindow). A caption clicked on
        // the screen behind another is none: the screen comes forward to the place the person left.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now != screen_ && screen_->isAncestorOf(now) && !(isLabelBox(now) && behind())) {
                place_ = now;
                afresh_ = false;
            }
        });
    }
    static ScreenPlace* of(const QWidget* screen) {
        return screen ? screen->findChild<ScreenPlace*>(kName, Qt::FindDirectChildrenOnly) : nullptr;
    }

    bool afresh() const { return afresh_; }
    void showAnotherModel() { afresh_ = true; }
    // The focus to the place the person left, or to the first field when the screen starts afresh
    // or that place can no longer take it (a row a refill hid).
    void comeUp() {
        QWidget* place = place_;
        if (afresh_ || !place || !place->isVisibleTo(screen_) || !place->isEnabled() ||
            place->focusPolicy() == Qt::NoFocus) {
            if (startOnFirstField(screen_))
                afresh_ = false;
            return;
        }
        // From another window the focus passes as between windows, as startOnFirstField passes it.
        const QWidget* had = QApplication::focusWidget();
        place->setFocus(had && had->window() != place->window() ? Qt::ActiveWindowFocusReason
                                                                : Qt::OtherFocusReason);
        // Its text selected, as on the screen's first coming up: the person comes to the screen to
        // type a figure, and keys added to the end of the one shown (".0000.2") would make another
        // that reads as 0 without a word.
        selectFieldText(place);
    }

  private:
    bool behind() const {
        const QWidget* sub = screen_->parentWidget();
        return sub && !sub->property(kInFront).toBool();
    }

    QWidget* screen_;
    QPointer<QWidget> place_;
    bool afresh_ = true;
};

// The main window coming back after another window, the definition screen in front comes up on
// its first field when it shows another model than when the person left it (a Build, a run wizard
// or a multi-image Run read or built one meanwhile); otherwise the toolkit gives the focus back to
// the control the person left. Set on the main window's activation, before the toolkit gives the
// focus back to that control, so that the control never takes it.
class ComingBack : public QObject {
  public:
    static constexpr const char* kName = "quellsimComingBack";
    explicit ComingBack(QMdiArea* area) : QObject(area), area_(area) {
        setObjectName(kName);
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || watched != area_->window())
            return false;
        if (QMdiSubWindow* front = area_->activeSubWindow())
            if (ScreenPlace* place = ScreenPlace::of(front->widget()); place && place->afresh())
                place->comeUp();
        return false;
    }

  private:
    QMdiArea* area_;
};

// A click on a screen behind the one in front (the screens side by side) where no control takes the
// focus from the click (its grey, its title bar, its frame) brings it forward as its menu item does,
// to the place the person left there. Its child window takes no focus from a click: it passed the
// focus on to a control of its choosing as it took it (a caption, or the field left there without its
// text selected) before the area brought it forward, or kept it, where the keys went nowhere. A click
// on one of its controls gives that control the focus, and the focus coming to it brings the window
// forward before the click gets here.
class ClickedForward : public QObject {
  public:
    static constexpr const char* kName = "quellsimClickedForward";
    explicit ClickedForward(QMdiArea* area) : QObject(area), area_(area) {
        setObjectName(kName);
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        for (auto* w = static_cast<QWidget*>(watched); w && !w->isWindow(); w = w->parentWidget()) {
            auto* sub = qobject_cast<QMdiSubWindow*>(w);
            if (!sub)
                continue;
            if (sub->mdiArea() == area_ && ScreenPlace::of(sub->widget()) &&
                !sub->property(kInFront).toBool())
                area_->setActiveSubWindow(sub);
            break;
        }
        return false;
    }

  private:
    QMdiArea* area_;
};

// A definition screen's child window keeps the focus where it is as it is restored or maximised
// (its title-bar buttons, the area bringing another forward): the toolkit hides it for a moment as
// it changes its size, and a window hidden with the focus inside passes the focus on to its next
// control, running the leaving rules of the field left and making the next one the person's place.
// (Minimised, the child window takes the focus from its hidden screen itself.)
class DefinitionWindow : public QMdiSubWindow {
  protected:
    void changeEvent(QEvent* event) override {
        const QScopedValueRollback keeping(keepingFocus_, event->type() == QEvent::WindowStateChange);
        QMdiSubWindow::changeEvent(event);
    }
    bool focusNextPrevChild(bool next) override {
        return keepingFocus_ || QMdiSubWindow::focusNextPrevChild(next);
    }

  private:
    bool keepingFocus_ = false;
};

} // namespace

QMdiSubWindow* addDefinitionWindow(QMdiArea* area, QWidget* screen) {
    if (!area->findChild<QObject*>(ComingBack::kName, Qt::FindDirectChildrenOnly)) {
        new ComingBack(area);
        new ClickedForward(area);
    }
    new ScreenPlace(screen);
    auto* sub = new DefinitionWindow;
    // Never the focus of a click (ClickedForward): a click on the grey of the screen in front leaves
    // the focus in the field the person was in, where the child window took it from the field (running
    // the field's leaving rules) and gave it back. A Tab stop, through which Tab from the screen's last
    // field comes round to its first rather than going on into a screen behind.
    sub->setFocusPolicy(Qt::TabFocus);
    // As the area's own child windows: closed and accepted, it goes (a definition screen never
    // accepts its close).
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(screen);
    // A screen that comes forward (from its menu item, after another window, by Ctrl+Tab) comes up
    // where the person left it (ScreenPlace), and no other control takes the focus on the way: a
    // control passed through runs its rules as if the person had gone there (a weight's marks the
    // model changed, a count box's applies its count), and would be taken for the person's place.
    // A click into one of its fields puts the focus there first, and that stays. The main window
    // coming back from a field's help, a message or another window brings forward nothing new: the
    // screen in front keeps its control, unless it shows another model now (see ComingBack).
    //
    // The child window in front is disabled before another one comes forward, and so lets go of
    // the focus itself, keeping no control in mind: the toolkit would give the focus back to that
    // control whenever the window comes forward or changes size again, and a window hidden with
    // the focus inside passes it on to its next control, a row's Delete in the end. The area then
    // puts that window back to its normal size behind the other and maximises the one coming
    // forward, and the toolkit activates a window it so resizes, giving the focus to its first
    // control (a caption box) or to the next one when it hides it for a moment: both are held
    // disabled until the area is done, so that neither takes the focus, and the one coming forward
    // then gets it where the person left it. The first part runs before the area's own answer to
    // the activation (connected before the area adds the window), the second after it.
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
        // A click into one of its controls gave that control the focus: it keeps it. A caption clicked
        // is no place of the person's.
        const QWidget* clicked = QApplication::focusWidget();
        coming->forward =
            !sub->property(kInFront).toBool() && !(sub->isAncestorOf(clicked) && !isLabelBox(clicked));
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
        if (ScreenPlace* place = ScreenPlace::of(sub->widget()))
            place->comeUp();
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
    // Brought up while it is already in front, it does not come forward: it keeps the focus where
    // it is, and starts on its first field only when it shows another model. At start-up, while
    // the main window is not yet active, the focus goes there once it is.
    if (ScreenPlace* place = ScreenPlace::of(screen); place && place->afresh())
        place->comeUp();
}

void showAnotherModel(QMdiArea* area) {
    for (QMdiSubWindow* sub : area->subWindowList())
        if (ScreenPlace* place = ScreenPlace::of(sub->widget()))
            place->showAnotherModel();
}

} // namespace quellsim
