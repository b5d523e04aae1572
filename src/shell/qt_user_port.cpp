#include "shell/qt_user_port.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

#include "shell/tool_window.h"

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

// A word wider than `room` at `fm` (a long path, a name of hundreds of characters) with places
// where a line may break: after each folder of a path, and where a part of it is wider still, after
// each character. A message box breaks lines between words only and cuts a longer word at its edge,
// where the file's name at the end of a path is lost. The places are zero-width spaces: nothing
// shows of them.
QString breakable(const QString& word, const QFontMetrics& fm, int room) {
    static const QChar kBreak(0x200B);
    if (fm.horizontalAdvance(word) <= room)
        return word;
    QString out;
    QString part;
    const auto endPart = [&](bool separator) {
        if (fm.horizontalAdvance(part) > room) {
            for (const QChar c : std::as_const(part))
                out += QString(c) + kBreak;
        } else {
            out += part;
            if (separator)
                out += kBreak;
        }
        part.clear();
    };
    for (const QChar c : word) {
        part += c;
        if (c == '/' || c == '\\')
            endPart(true);
    }
    endPart(false);
    return out;
}

// A text whose every word fits `room` at `fm`, breaking those that are wider (breakable).
QString withBreakableWords(const QString& text, const QFontMetrics& fm, int room) {
    static const QRegularExpression word("\\S+");
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += breakable(m.captured(), fm, room);
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// Room a window manager's title bar takes beside the title: the window's icon and buttons.
constexpr int kTitleBarButtons = 110;

// The room a message box's lines have on `screen`: the widest a message box lets itself be (beyond
// it, it cuts lines anywhere) less the icon, the margins and the frame.
int lineRoom(QScreen* screen) {
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int widest = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    return widest - 120;
}

// The title of a message box as it fits the box: a box as wide as its title would run past the
// screen's edge with its frame, and the window manager cuts a title wider than the box at its end,
// where the name of the file a title names stands. A longer title leaves out the middle of what
// it says (the file is named in full within the box).
QString titleThatFits(const QString& title, const QFont& font, QScreen* screen) {
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).elidedText(title, Qt::ElideMiddle, lineRoom(screen) - kTitleBarButtons);
}

// A message box wraps its text beyond a width it chooses itself, even where the screen has room
// for the line, breaking it where a reader would not (".010" into "." and "010"), and the window
// manager cuts a title wider than the box. The text's lines and the title get their whole width,
// up to the widest box the screen allows; a word wider than that (a long path) breaks within.
void widenForTitleAndLines(QMessageBox& box, const QString& title, QScreen* screen) {
    const int room = lineRoom(screen);
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box.findChild<QLabel*>(name);
        if (!label)
            continue;
        const QFontMetrics fm = label->fontMetrics();
        if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            label->setText(withBreakableWords(label->text(), fm, room));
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

// Where a message box stands, its frame `frame` around it, centred over the window it speaks for
// within the usable screen area: the box is read where the person is looking and shows by where
// it stands which window it speaks for; at an edge of a large window it would cover that window's
// last rows or its buttons, and the window it belongs to would be less plain. Without such a
// window it is centred on the screen. Its place on the screen without the frame.
std::optional<QRect> centredOver(const QWidget* box, const QWidget* window, const QMargins& frame) {
    const bool over = window && window->isVisible() && !window->isMinimized();
    QScreen* screen = over && window->screen() ? window->screen() : box->screen();
    if (!screen)
        return std::nullopt;
    // The box's own size: while the window manager frames it, the toolkit may for a moment see it
    // at another.
    const QSize size = box->minimumSize() == box->maximumSize() ? box->minimumSize() : box->size();
    const QSize framed = size.grownBy(frame);
    const QRect available = screen->availableGeometry();
    const QPoint centre = over ? currentFrameGeometry(window).center() : available.center();
    const int left = std::clamp(centre.x() - framed.width() / 2, available.left(),
                                std::max(available.left(), available.right() + 1 - framed.width()));
    const int top = std::clamp(centre.y() - framed.height() / 2, available.top(),
                               std::max(available.top(), available.bottom() + 1 - framed.height()));
    return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

// Keeps a message box centred over its window while it is up: the window manager carries out the
// window's maximising, and frames the box with its title bar, in its own time, which may be after
// the box came up (long after, on a busy machine). The box is placed again whenever the window's
// geometry changes, and, until it stands framed where it belongs, whenever it moves, changes size
// or is activated, and at every look meanwhile: the toolkit learns of the frame without telling
// anyone, and a box placed before its frame was known stands off by its title bar. Once it stands
// there, its moves are the analyst's own.
class KeepCentred : public QObject {
  public:
    KeepCentred(QWidget* box, QWidget* window) : QObject(box), box_(box), window_(window) {
        box->installEventFilter(this);
        if (window)
            window->installEventFilter(this);
        look_.setInterval(kLookInterval);
        connect(&look_, &QTimer::timeout, this, [this] { place(); });
        placeSoon();
    }
    ~KeepCentred() override {
        if (window_)
            window_->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == window_ && (type == QEvent::Resize || type == QEvent::Move))
            placeSoon();
        else if (watched == box_ && !settled_ &&
                 (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ActivationChange))
            placeSoon();
        return false;
    }

  private:
    // How often an unsettled box looks for its frame: soon enough not to be seen off its place.
    static constexpr int kLookInterval = 10;

    void placeSoon() {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            place();
        });
    }
    void place() {
        if (!box_->isVisible()) {
            look_.stop();
            return;
        }
        const std::optional<QMargins> frame = windowFrame(box_);
        if (frame)
            frame_ = *frame;
        const std::optional<QRect> place = centredOver(box_, window_, frame_);
        if (!place)
            return;
        settled_ = frame && box_->geometry() == *place;
        if (settled_)
            look_.stop();
        else if (!look_.isActive())
            look_.start();
        // Placed by its place without the frame: the toolkit's own placing by the frame counts
        // the frame it now sees, which may be a passing one.
        if (box_->geometry() != *place)
            box_->setGeometry(*place);
    }

    QWidget* box_;
    QPointer<QWidget> window_;
    QTimer look_;
    QMargins frame_;
    bool settled_ = false;
    bool pending_ = false;
};

} // namespace

QtUserPort::QtUserPort(QWidget* fallbackParent) : fallbackParent_(fallbackParent) {
    WindowTracker::instance();
}

namespace {
QPointer<QWidget>& messageOwner() {
    static QPointer<QWidget> owner;
    return owner;
}
} // namespace

MessageOwner::MessageOwner(QWidget* window) : previous_(messageOwner()) {
    messageOwner() = window;
}

MessageOwner::~MessageOwner() {
    messageOwner() = previous_;
}

QWidget* workingWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* owner = messageOwner(); owner && owner->isVisible() && !owner->isMinimized())
        return owner;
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
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QString fullTitle =
        titleThatFits(QString::fromStdString(title), QApplication::font("QMessageBox"), screen);
    QMessageBox box(boxIcon(icon), fullTitle, QString::fromStdString(text), standardButtons(buttons), parent);
    box.setObjectName("messageBox");
    // The title may be cut by the window manager; the file it names is also in the box, in full.
    const QString file = fileNamedBy(title);
    if (!file.isEmpty())
        box.setInformativeText(file);
    widenForTitleAndLines(box, fullTitle, screen);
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
    // The box takes its size when it is shown; then it is centred over the window.
    QPointer<QWidget> working = parent;
    new KeepCentred(&box, parent);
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
