#include "shell/screen_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/tool_window.h"

namespace quellsim {

namespace {
// The window manager's frame at each side of a window.
constexpr int kSideFrame = 4;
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

QMdiSubWindow* addDefinitionWindow(QMdiArea* area, QWidget* screen) {
    auto* sub = new QMdiSubWindow;
    // As the area's own child windows: closed and accepted, it goes (a definition screen never
    // accepts its close).
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(screen);
    // The child window in front lets go of the focus before another one comes forward. Were it
    // still holding it, the area would put it back to its normal size behind the other, hiding
    // it for a moment, and a window hidden with the focus inside passes the focus on to its next
    // control: each visit would move the focus one control further, onto a row's Delete button
    // in the end. Let go of first, the child window keeps its control in mind and gives the
    // focus back to it when it comes forward again. Connected before the area adds the window,
    // this runs before the area's own answer to the signal, which puts the others back.
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, area, [area, sub] {
        QMdiSubWindow* front = area->activeSubWindow();
        if (front && front != sub)
            area->setActiveSubWindow(nullptr);
    });
    area->addSubWindow(sub);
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
    // Coming forward, a child window gives the focus back to the control a person left it on. One
    // left on none gives it to the first control that takes any focus (a caption box, or the screen
    // itself), where typed keys are lost: it starts on its first field instead, also while the
    // main window is not yet active (at start-up the main window's activation then gives the focus
    // there).
    const QWidget* held = screen->focusWidget();
    const bool personLeftIt = held && held != screen && screen->isAncestorOf(held) &&
                              held->isVisibleTo(screen) &&
                              (isField(held) || qobject_cast<const QAbstractButton*>(held));
    if (!personLeftIt)
        if (QWidget* field = firstField(screen))
            field->setFocus(Qt::OtherFocusReason);
}

} // namespace quellsim
