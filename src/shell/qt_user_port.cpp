#include "shell/qt_user_port.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace quellsim {

namespace {

QMessageBox::StandardButtons standardButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Remembers the program's windows in the order the user last met them: activated, raised or
// shown. A message box that comes up while no window is active (the window manager has not yet
// passed on the activation, or a window just closed) belongs to the first of them still shown.
class WindowTracker : public QObject {
  public:
    static WindowTracker* instance() {
        static QPointer<WindowTracker> tracker;
        if (!tracker && qApp) {
            tracker = new WindowTracker(qApp);
            qApp->installEventFilter(tracker);
        }
        return tracker;
    }

    QWidget* front() const {
        for (const QPointer<QWidget>& w : recent_)
            if (w && w->isVisible() && !w->isMinimized())
                return w;
        return nullptr;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::Show && type != QEvent::ZOrderChange)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && counts(w))
            note(w);
        return false;
    }

  private:
    explicit WindowTracker(QObject* parent) : QObject(parent) {}

    static bool counts(const QWidget* w) {
        const Qt::WindowType type = w->windowType();
        return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
               !qobject_cast<const QMessageBox*>(w) && !qobject_cast<const QMenu*>(w);
    }

    void note(QWidget* w) {
        recent_.erase(std::remove_if(recent_.begin(), recent_.end(),
                                     [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                      recent_.end());
        recent_.insert(recent_.begin(), w);
        if (recent_.size() > 16)
            recent_.pop_back();
    }

    std::vector<QPointer<QWidget>> recent_;
};

// The file a message about opening or writing a file names in its title ("ERROR OPENING
// <name>"), with its full path; empty for other titles.
QString fileNamedBy(const std::string& title) {
    static const QRegularExpression named("^ERROR (?:OPENING|WRITING) <?(.*?)>?\\s*$");
    const QRegularExpressionMatch m = named.match(QString::fromStdString(title));
    const QString name = m.hasMatch() ? m.captured(1).trimmed() : QString();
    if (name.isEmpty())
        return {};
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

// Room a window manager's title bar takes beside the title: the window's icon and buttons.
constexpr int kTitleBarButtons = 110;

// A message box wraps its text beyond a width it chooses itself, even where the screen has room
// for the line, breaking it where a reader would not (".010" into "." and "010"), and the window
// manager cuts a title wider than the box. The text's lines and the title get their whole width,
// up to the widest box the screen allows.
void widenForTitleAndLines(QMessageBox& box, const QString& title, QScreen* screen) {
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // The widest a message box lets itself be; beyond it, it cuts lines anywhere.
    const int widest = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    // Less the icon, the margins and the frame.
    const int room = widest - 120;
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box.findChild<QLabel*>(name);
        if (!label)
            continue;
        const QFontMetrics fm = label->fontMetrics();
        int needed = 0;
        for (const QString& line : label->text().split('\n'))
            needed = std::max(needed, fm.horizontalAdvance(line) + 1);
        if (label->objectName() == "qt_msgbox_label") {
            QFont titleFont = label->font();
            titleFont.setBold(true);
            needed = std::max(needed, QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarButtons);
        }
        label->setMinimumWidth(std::min(room, needed));
    }
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

// Moves a shown message box off the controls of the window it belongs to: into the room below
// them when it fits there, else to the window's lower edge; always within the usable screen.
void standClearOf(QWidget* box, QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized() || !box->isVisible())
        return;
    int lowest = 0;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || w->window() != window || !w->isVisible() || !isControl(w))
            continue;
        lowest = std::max(lowest, w->mapTo(window, QPoint(0, w->height())).y());
    }
    const QRect client = window->geometry();
    const QRect frame = box->frameGeometry();
    const int titleBar = box->geometry().top() - frame.top();
    const int controlsEnd = client.top() + lowest;
    if (frame.top() >= controlsEnd)
        return;
    const int margin = 8;
    int top = client.bottom() + 1 - frame.height() - margin;
    if (client.bottom() + 1 - controlsEnd >= frame.height() + 2 * margin)
        top = controlsEnd + (client.bottom() + 1 - controlsEnd - frame.height()) / 2;
    if (QScreen* screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        top = std::clamp(top, available.top(),
                         std::max(available.top(), available.bottom() + 1 - frame.height()));
    }
    box->move(box->x(), top + titleBar);
}

} // namespace

QtUserPort::QtUserPort(QWidget* fallbackParent) : fallbackParent_(fallbackParent) {
    WindowTracker::instance();
}

QWidget* workingWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && !qobject_cast<QMessageBox*>(active))
        return active;
    WindowTracker* tracker = WindowTracker::instance();
    return tracker ? tracker->front() : nullptr;
}

Answer QtUserPort::message(const std::string& title, const std::string& text, MessageButtons buttons,
                           MessageIcon icon) {
    QWidget* parent = workingWindow();
    if (!parent)
        parent = fallbackParent_;
    const QString fullTitle = QString::fromStdString(title);
    QMessageBox box(boxIcon(icon), fullTitle, QString::fromStdString(text), standardButtons(buttons), parent);
    box.setObjectName("messageBox");
    // The title may be cut by the window manager; the file it names is also in the box, in full.
    const QString file = fileNamedBy(title);
    if (!file.isEmpty())
        box.setInformativeText(file);
    widenForTitleAndLines(box, fullTitle, parent ? parent->screen() : QGuiApplication::primaryScreen());
    // The first button is the default, as in every message box of the program; Escape
    // answers with Cancel when there is one, else with the last button (No or OK).
    switch (buttons) {
    case MessageButtons::Ok:
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::RetryCancel:
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // The box takes its size when it is shown; then it can stand clear of the window.
    QPointer<QWidget> working = parent;
    QTimer::singleShot(0, &box, [&box, working] { standClearOf(&box, working); });
    box.exec();
    // The window the user was working in is in front again, not the window the box was
    // centred on last time or the main window.
    if (working && working->isVisible() && !working->isMinimized()) {
        working->raise();
        working->activateWindow();
    }
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        break;
    }
    // Closed without a button (the window manager's close): the safe answer.
    return buttons == MessageButtons::Ok      ? Answer::Ok
           : buttons == MessageButtons::YesNo ? Answer::No
                                              : Answer::Cancel;
}

void QtUserPort::beep() {
    QApplication::beep();
}

} // namespace quellsim
