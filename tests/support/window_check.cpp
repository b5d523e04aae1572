#include "support/window_check.h"

#include "support/double_click_end.h"
#include "support/text_room.h"
#include "support/x_window_manager.h"

#include "shell/drop_down.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <map>
#include <set>

namespace quellsim::test {

namespace {

// A grid that shows fewer whole rows than this and a part of another shows a sliver.
constexpr int kWholeGridRows = 3;
// The frame the offscreen platform draws around a window, in pixels.
constexpr int kFrameSlack = 2;
// A blank area this share of a window's inside or more reads as something missing: 1 in 5.
constexpr long long kBlankShare = 5;
// A blank rectangle less high or wide than this many text lines is spacing, not a room.
constexpr int kBlankLeastLines = 4;

std::string text(const QString& s) {
    return s.toStdString();
}

QString windowName(const QWidget* window) {
    return window->objectName().isEmpty() ? QString(window->metaObject()->className()) : window->objectName();
}

// A control as the problems name it: its object name, else its class and text.
QString controlName(const QWidget* w) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
        return w->objectName();
    QString shown;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        shown = b->text();
    else if (const auto* l = qobject_cast<const QLabel*>(w))
        shown = l->text();
    const QString parent = w->parentWidget() ? controlName(w->parentWidget()) : QString();
    return QString("%1%2 in %3")
        .arg(w->metaObject()->className(), shown.isEmpty() ? QString() : " \"" + shown + "\"", parent);
}

// The text a button or label shows: a single "&" marks the shortcut and is not drawn.
QString shownText(QString s) {
    s.replace("&&", QChar(0x1));
    s.remove('&');
    s.replace(QChar(0x1), "&");
    return s;
}

// Trailing blanks pad fixed-width texts; they need not be seen.
QString withoutTrailingBlanks(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1) == ' ')
        --n;
    return s.left(n);
}

int widestLine(const QFontMetrics& fm, const QString& s) {
    int widest = 0;
    for (const QString& line : s.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

bool isInside(const QWidget* w, const QWidget* ancestor) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == ancestor)
            return true;
    return false;
}

// The scroll area a control is shown in, if any, below the window.
const QAbstractScrollArea* scrollAreaOf(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            return area;
    return nullptr;
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

// A control inside another control (the line edit of a combo box, a table's scroll bars) is a
// part of it.
bool isPartOfControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p) && !qobject_cast<const QMdiSubWindow*>(p) &&
            !(qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QAbstractItemView*>(p) &&
              !qobject_cast<const QTextEdit*>(p) && !qobject_cast<const QPlainTextEdit*>(p)))
            return true;
    return false;
}

// The visible controls of the window, without the parts of other controls.
std::vector<QWidget*> controlsOf(QWidget* window) {
    std::vector<QWidget*> out;
    // A drop-down that is a control itself (a processor grid) is its own one control.
    if (window->isWindow() && window->windowType() == Qt::Popup && isControl(window))
        return {window};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || w->window() != window->window())
            continue;
        if (!isControl(w) || isPartOfControl(w, window))
            continue;
        // A generic scroll area holds controls; it is not one.
        if (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QAbstractItemView*>(w) &&
            !qobject_cast<QTextEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        out.push_back(w);
    }
    return out;
}

QRect rectIn(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The part of a control its parents leave visible, in the window's coordinates.
QRect visiblePart(const QWidget* w, const QWidget* window) {
    QRect r = rectIn(w, window);
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= rectIn(p, window);
    return r & window->rect();
}

QString needsHas(int needed, int has) {
    return QString(" needs %1 px, has %2").arg(needed).arg(has);
}

void labelText(const QLabel* l, const QString& who, Problems& out) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()))
        return;
    const QString s = l->buddy() ? shownText(l->text()) : l->text();
    const int m = l->margin() + std::max(l->indent(), 0);
    const QRect room = l->contentsRect().marginsRemoved(QMargins(m, l->margin(), m, l->margin()));
    const QFontMetrics fm = l->fontMetrics();
    if (l->wordWrap()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, s);
        if (needed.height() > room.height())
            out.push_back(text(who + QString(": \"%1\" needs %2 px of height, has %3")
                                         .arg(s)
                                         .arg(needed.height())
                                         .arg(room.height())));
        return;
    }
    // Blank lines above and below the words only place them; the words must be seen.
    QStringList lines = s.split('\n');
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    const int width = widestLine(fm, lines.join('\n'));
    const int height = fm.height() * static_cast<int>(lines.size());
    if (width > room.width())
        out.push_back(text(who + " \"" + s + "\"" + needsHas(width, room.width())));
    else if (height > room.height())
        out.push_back(text(who + " \"" + s + "\"" +
                           QString(" needs %1 px of height, has %2").arg(height).arg(room.height())));
}

// A text box shows its whole text when the text fits the room QLineEdit gives it (its width
// less the frame, the text margins and the 2 pixels it keeps each side). Else QLineEdit scrolls
// the text so far that the cursor stays in sight, and with the cursor at the end (as setText
// leaves it) a text loses its left part: "100.00" shows as "00.00". Blanks that pad a text
// need not be seen.
void lineEditText(const QLineEdit* box, const QString& who, Problems& out) {
    if (box->echoMode() != QLineEdit::Normal)
        return;
    const QString all = box->text();
    const QString s = withoutTrailingBlanks(all);
    if (s.trimmed().isEmpty())
        return;
    const QFontMetrics fm = box->fontMetrics();
    const int room = textRoom(box);
    const int cursorX = fm.horizontalAdvance(all.left(box->cursorPosition()));
    const int scrolled = fm.horizontalAdvance(all) > room && cursorX >= room ? cursorX - room + 1 : 0;
    const int start = fm.horizontalAdvance(s.left(s.size() - s.trimmed().size()));
    const int end = fm.horizontalAdvance(s);
    if (end - start > room)
        out.push_back(text(who + " \"" + s + "\"" + needsHas(end - start, room)));
    else if (start < scrolled || end > scrolled + room)
        out.push_back(text(who + " \"" + all + "\"" +
                           QString(" is scrolled %1 px: with its blanks it needs %2 px, has %3")
                               .arg(scrolled)
                               .arg(fm.horizontalAdvance(all))
                               .arg(room)));
    else if (fm.height() > box->height())
        out.push_back(text(who + " \"" + s + "\"" +
                           QString(" needs %1 px of height, has %2").arg(fm.height()).arg(box->height())));
}

void buttonText(const QAbstractButton* b, const QString& who, Problems& out) {
    const QString s = shownText(b->text());
    if (s.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton*>(b))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(b) && b->isCheckable())
        contents = QStyle::SE_CheckBoxContents;
    const QRect room = b->style()->subElementRect(contents, &option, b);
    const QFontMetrics fm = b->fontMetrics();
    const int width = widestLine(fm, s) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    if (width > room.width())
        out.push_back(text(who + " \"" + s + "\"" + needsHas(width, room.width())));
    else if (fm.height() > room.height())
        out.push_back(text(who + " \"" + s + "\"" +
                           QString(" needs %1 px of height, has %2").arg(fm.height()).arg(room.height())));
}

void headerText(const QHeaderView* header, const QString& who, Problems& out) {
    if (!header->isVisible() || !header->model())
        return;
    const QRect shown = header->viewport()->rect();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const int start = header->sectionViewportPosition(i);
        const int size = header->sectionSize(i);
        // Sections scrolled out of view are not read; a partly scrolled one is seen in part.
        if (start < 0 ||
            start + size > (header->orientation() == Qt::Horizontal ? shown.width() : shown.height()))
            continue;
        const QString s =
            withoutTrailingBlanks(header->model()->headerData(i, header->orientation()).toString());
        if (s.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = s;
        option.section = i;
        QFont font = header->font();
        const QVariant sectionFont = header->model()->headerData(i, header->orientation(), Qt::FontRole);
        if (sectionFont.isValid())
            font = sectionFont.value<QFont>();
        option.fontMetrics = QFontMetrics(font);
        const QSize needed =
            header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        const int has = header->orientation() == Qt::Horizontal ? size : header->width();
        const int wanted = needed.width();
        if (wanted > has)
            out.push_back(text(who + QString(" column %1 \"%2\"").arg(i).arg(s) + needsHas(wanted, has)));
    }
}

// A list that draws a line too long for it without its middle (or its start) and does not scroll
// sideways shows the line's end; one that cuts the end, or scrolls it out of sight, hides it.
bool keepsItsEnd(const QListView* list, const QRect& line, const QRect& port) {
    const Qt::TextElideMode mode = list->textElideMode();
    return (mode == Qt::ElideMiddle || mode == Qt::ElideLeft) && line.left() >= 0 &&
           line.right() <= port.right();
}

// How much wider the window could be on its screen, its frame included.
int screenRoomBeside(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return 0;
    // Where this platform draws no title bar, a window manager's borders stand in for its frame; a
    // drop-down has none.
    const QRect frame = shownFrame(window);
    const int sides = window->windowType() == Qt::Popup                    ? 0
                      : window->geometry().top() - frame.top() < kFrameTop ? kFrameLeft + kFrameRight
                                                                           : frame.width() - window->width();
    return std::max(0, screen->availableGeometry().width() - window->width() - sides);
}

// Every cell or line of an item view in sight shows its whole text; a list line too long for the
// screen shows at least its end.
void itemText(const QAbstractItemView* view, const QString& who, Problems& out) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QRect port = view->viewport()->rect();
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const auto* table = qobject_cast<const QTableView*>(view);
    const auto* list = qobject_cast<const QListView*>(view);
    if (!table && !list)
        return;
    const int columns = table ? model->columnCount(view->rootIndex()) : 1;
    int reported = 0;
    for (int r = 0; r < model->rowCount(view->rootIndex()) && reported < 3; ++r) {
        for (int c = 0; c < columns && reported < 3; ++c) {
            const QModelIndex index = model->index(r, c, view->rootIndex());
            if ((table && (table->isRowHidden(r) || table->isColumnHidden(c))) ||
                (list && list->isRowHidden(r)))
                continue;
            const QRect cell = view->visualRect(index);
            if (!cell.intersects(port))
                continue;
            const QString s = withoutTrailingBlanks(index.data(Qt::DisplayRole).toString());
            if (s.isEmpty())
                continue;
            QFont font = view->font();
            const QVariant cellFont = index.data(Qt::FontRole);
            if (cellFont.isValid())
                font = cellFont.value<QFont>();
            const int needed = QFontMetrics(font).horizontalAdvance(s) + margin;
            // A list line is cut where the list ends; a cell where its column ends, unless the
            // column is only partly scrolled into view.
            const int has = list ? port.width() - std::max(cell.left(), 0) : cell.width();
            if (table && (cell.left() < 0 || cell.right() > port.right()))
                continue;
            if (needed > has && list && keepsItsEnd(list, cell, port)) {
                // Shortened in its middle, the line keeps its start and its end, where names differ
                // ("...Growth #1.SIM", "...Growth #2.SIM"): enough only where the screen has no room
                // for the whole name. A file picker opens as wide as its names need, up to the
                // screen's width, as any other list's window may grow.
                const int spare = screenRoomBeside(view->window());
                if (needed - has <= spare) {
                    out.push_back(text(who + QString(" line %1").arg(r + 1) + " \"" + s + "\"" +
                                       needsHas(needed, has) +
                                       QString(": shortened, though the screen has %1 px more").arg(spare)));
                    ++reported;
                }
            } else if (needed > has) {
                out.push_back(text(who + QString(" line %1").arg(r + 1) +
                                   (table ? QString(" column %1").arg(c) : QString()) + " \"" + s + "\"" +
                                   needsHas(needed, has)));
                ++reported;
            }
        }
    }
}

// Radio buttons that form one choice: those of one button group, or the auto-exclusive ones
// of one parent.
const QObject* choiceOf(const QAbstractButton* b) {
    if (b->group())
        return b->group();
    if (b->autoExclusive() && qobject_cast<const QRadioButton*>(b))
        return b->parentWidget();
    return b;
}

// The control that takes the focus for `w`: combo boxes and spin boxes take it for their
// line edits.
const QWidget* focusOwner(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return p;
    return w;
}

const QObject* reachKey(const QWidget* w, const QWidget* window) {
    const QWidget* owner = focusOwner(w, window);
    if (const auto* b = qobject_cast<const QAbstractButton*>(owner))
        return choiceOf(b);
    return owner;
}

// The program's main window, when one is shown.
QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

// A button of a row: named with its row's index (`del_3`), as every row's controls are, in a
// window whose rows hold fields (a window of buttons alone numbers its commands the same way).
bool isRowButton(const QWidget* w, QWidget* window) {
    if (!qobject_cast<const QPushButton*>(w) || !w->property("index").isValid())
        return false;
    for (QWidget* c : controlsOf(window)) {
        const auto* edit = qobject_cast<const QLineEdit*>(c);
        if (c->isEnabled() && ((edit && !edit->isReadOnly()) || qobject_cast<const QComboBox*>(c)))
            return true;
    }
    return false;
}

// The control with the focus in the window, or the one its activation gives the focus to: the
// one that had it last, else the first in the Tab order.
QWidget* focusIn(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    if (f && isInside(f, window))
        return f;
    if ((f = window->focusWidget()) && f->isVisible())
        return f;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (isInside(w, window) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// Where the visible controls of a window stand on the screen, those inside `except` left out.
std::vector<std::pair<QPointer<QWidget>, QPoint>> placesOf(QWidget* window, const QWidget* except) {
    std::vector<std::pair<QPointer<QWidget>, QPoint>> places;
    for (QWidget* w : controlsOf(window))
        if (!isInside(w, except))
            places.emplace_back(w, w->mapToGlobal(QPoint(0, 0)));
    return places;
}

// How far a scroll area has scrolled its contents, sideways and down.
QPoint scrollOf(const QAbstractScrollArea* area) {
    return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
}

bool isPickerOrGrid(const QObject* o) {
    return o->inherits("quellsim::FilePicker") || o->inherits("quellsim::PickGrid");
}

// The window a widget belongs to: for a drop-down (a window of its own made on a control of
// another window) the window of that control.
QWidget* ownerOf(QWidget* w) {
    QWidget* window = w->window();
    while (isDropDown(window))
        window = window->parentWidget()->window();
    return window;
}

// The pickers and grids open as drop-downs over `window` (a window, or a screen in the work area).
std::vector<QWidget*> openDropDowns(QWidget* window) {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isDropDown(w) && isPickerOrGrid(w) && ownerOf(w) == window->window() &&
            (w->parentWidget() == window || window->isAncestorOf(w->parentWidget())))
            out.push_back(w);
    return out;
}

} // namespace

Problems placementProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    if (window->isWindow()) {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        const QRect frame = shownFrame(window);
        const bool framed = !(window->windowFlags() & Qt::FramelessWindowHint) && !window->isFullScreen() &&
                            window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
        // The frame this platform draws (the offscreen platform: 2 pixels, no title bar) stands
        // in for a window manager's title bar and borders.
        const int drawnTop = window->geometry().top() - frame.top();
        const QSize frameExtra(kFrameLeft + kFrameRight, kFrameTop + kFrameBottom);
        if (!available.contains(frame)) {
            out.push_back(text(name + QString(": the window (%1,%2 %3x%4) is not within the usable screen "
                                              "area %5x%6")
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(frame.width())
                                          .arg(frame.height())
                                          .arg(available.width())
                                          .arg(available.height())));
        } else if (framed && drawnTop < kFrameTop) {
            // This platform draws no title bar; a window manager adds one and borders, and shows
            // the window whole only where those fit as well.
            if (window->isMaximized()) {
                // The manager fits a maximised window and its title bar to the usable area; the
                // window's minimum size is as far as it can shrink.
                const QSize least = window->minimumSize().expandedTo(
                    window->layout() ? window->minimumSizeHint() : QSize(0, 0));
                const QSize needed = least + QSize(0, kMaximisedTitleBar);
                if (needed.width() > available.width() || needed.height() > available.height())
                    out.push_back(
                        text(name + QString(": maximised, the window cannot shrink below %1x%2; with "
                                            "its title bar it needs %3x%4 of the usable "
                                            "screen area %5x%6")
                                        .arg(least.width())
                                        .arg(least.height())
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(available.width())
                                        .arg(available.height())));
            } else {
                // Where the program placed the window, its frame starts there; elsewhere the
                // manager places it, whole if it fits.
                const QRect withFrame(frame.topLeft(), window->size() + frameExtra);
                const bool placed = window->testAttribute(Qt::WA_Moved);
                if (withFrame.width() > available.width() || withFrame.height() > available.height() ||
                    (placed && !available.contains(withFrame)))
                    out.push_back(
                        text(name + QString(": with its title bar and frame the window (%1,%2 %3x%4) "
                                            "is not within the usable screen area %5x%6")
                                        .arg(withFrame.x())
                                        .arg(withFrame.y())
                                        .arg(withFrame.width())
                                        .arg(withFrame.height())
                                        .arg(available.width())
                                        .arg(available.height())));
            }
        }
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QWidget* area = sub->parentWidget()) {
            const QRect r(sub->pos(), sub->size());
            if (!area->rect().contains(r))
                out.push_back(
                    text(name + QString(": the child window (%1x%2) is not within the work area %3x%4")
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(area->width())
                                    .arg(area->height())));
        }
    }
    for (QWidget* w : controlsOf(window)) {
        if (scrollAreaOf(w, window))
            continue;
        const QRect r = rectIn(w, window);
        if (!window->rect().contains(r))
            out.push_back(text(name + ": " + controlName(w) +
                               QString(" (%1,%2 %3x%4) lies outside the window (%5x%6)")
                                   .arg(r.x())
                                   .arg(r.y())
                                   .arg(r.width())
                                   .arg(r.height())
                                   .arg(window->width())
                                   .arg(window->height())));
    }
    return out;
}

Problems titleProblems(QWidget* window) {
    Problems out;
    const Qt::WindowFlags flags = window->windowFlags();
    const bool titleBar = !(flags & Qt::FramelessWindowHint) &&
                          (!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowTitleHint));
    if (!window->isWindow() || window->isFullScreen() || !titleBar || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
        return out;
    const QString name = windowName(window);
    QString title = window->windowTitle();
    title.replace("[*]", window->isWindowModified() ? "*" : "");
    if (title.trimmed().isEmpty()) {
        out.push_back(text(name + ": the window has no title"));
        return out;
    }
    // The caption stands between the icon and the buttons; a window manager cuts what does not
    // fit (openbox in its middle, others at its end), and the part that tells one window from
    // another ("Workload # 1") is the part lost.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + kMeasuredTitleBarRoom;
    if (needed > window->width())
        out.push_back(text(name + ": the title bar cuts the caption \"" + title + "\"" +
                           needsHas(needed, window->width())));
    return out;
}

// A pick grid in sight shows whole rows: one row and a part of the next reads as a list of one.
Problems gridRowProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    for (QWidget* w : controlsOf(window)) {
        auto* grid = qobject_cast<QTableView*>(w);
        if (!grid || !grid->inherits("quellsim::PickGrid") || !grid->model())
            continue;
        const int rows = grid->model()->rowCount(grid->rootIndex());
        const int port = grid->viewport()->height();
        int whole = 0;
        int part = -1;
        for (int r = 0; r < rows; ++r) {
            if (grid->isRowHidden(r))
                continue;
            const int top = grid->rowViewportPosition(r);
            const int bottom = top + grid->rowHeight(r);
            if (top >= port || bottom <= 0)
                continue;
            if (top >= 0 && bottom <= port)
                ++whole;
            else if (part < 0)
                part = std::min(bottom, port) - std::max(top, 0);
        }
        if (part > 0 && whole < kWholeGridRows)
            out.push_back(
                text(name + ": " + controlName(grid) +
                     QString(" shows %1 whole row(s) and %2 px of the next (its rows are %3 px high, "
                             "its viewport %4 px)")
                         .arg(whole)
                         .arg(part)
                         .arg(grid->rowHeight(0))
                         .arg(port)));
    }
    return out;
}

// A processor grid in sight ends with a whole row, or with the end of its list; its columns
// reach its right edge: a strip beside them reads as a column without a heading.
Problems processorGridProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    for (QWidget* w : controlsOf(window)) {
        auto* grid = qobject_cast<QTableView*>(w);
        if (!grid || !grid->inherits("quellsim::ProcessorGrid") || !grid->model())
            continue;
        const int rows = grid->model()->rowCount(grid->rootIndex());
        const int port = grid->viewport()->height();
        for (int r = 0; r < rows; ++r) {
            if (grid->isRowHidden(r))
                continue;
            const int top = grid->rowViewportPosition(r);
            const int bottom = top + grid->rowHeight(r);
            if (top >= 0 && top < port && bottom > port) {
                out.push_back(text(name + ": " + controlName(grid) +
                                   QString(" cuts its last row in sight, row %1: %2 px of its %3 shown")
                                       .arg(r + 1)
                                       .arg(port - top)
                                       .arg(grid->rowHeight(r))));
                break;
            }
        }
        const QHeaderView* header = grid->horizontalHeader();
        int columns = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                columns += header->sectionSize(c);
        const int strip = grid->viewport()->width() - columns;
        if (strip > 1)
            out.push_back(text(name + ": " + controlName(grid) +
                               QString(" leaves %1 px empty right of its columns (its columns are %2 "
                                       "px, its viewport %3 px)")
                                   .arg(strip)
                                   .arg(columns)
                                   .arg(grid->viewport()->width())));
    }
    return out;
}

Problems textProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    // The text boxes inside other controls: an editable combo box's, a grid cell's editor.
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!box->isVisible() || box->window() != window->window() || !isPartOfControl(box, window))
            continue;
        bool inSpinBox = false;
        for (const QWidget* p = box->parentWidget(); p && p != window; p = p->parentWidget())
            inSpinBox = inSpinBox || qobject_cast<const QAbstractSpinBox*>(p);
        if (!inSpinBox)
            lineEditText(box, name + ": " + controlName(box), out);
    }
    for (QWidget* w : controlsOf(window)) {
        const QString who = name + ": " + controlName(w);
        if (const auto* l = qobject_cast<const QLabel*>(w))
            labelText(l, who, out);
        else if (const auto* box = qobject_cast<const QLineEdit*>(w))
            lineEditText(box, who, out);
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            buttonText(b, who, out);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            if (const auto* table = qobject_cast<const QTableView*>(view))
                headerText(table->horizontalHeader(), who, out);
            itemText(view, who, out);
        }
    }
    return out;
}

Problems overlapProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    const std::vector<QWidget*> controls = controlsOf(window);
    std::vector<QRect> rects;
    std::vector<const QAbstractScrollArea*> areas;
    for (QWidget* w : controls) {
        rects.push_back(rectIn(w, window));
        areas.push_back(scrollAreaOf(w, window));
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            // Controls that share a border line (a box and the button drawn onto its edge, the
            // line 2 pixels wide on a large screen) do not hide each other.
            if (areas[i] != areas[j] || !rects[i].adjusted(2, 2, -2, -2).intersects(rects[j]))
                continue;
            if (isInside(controls[i], controls[j]) || isInside(controls[j], controls[i]))
                continue;
            // A pick grid opened over the fields covers them only while it is open, as a drop-down
            // list does.
            if (controls[i]->inherits("quellsim::PickGrid") || controls[j]->inherits("quellsim::PickGrid"))
                continue;
            const QRect both = rects[i] & rects[j];
            out.push_back(text(name + ": " + controlName(controls[i]) + " and " + controlName(controls[j]) +
                               QString(" overlap by %1x%2 px").arg(both.width()).arg(both.height())));
        }
    return out;
}

namespace {

// A window's blank area is the largest rectangle of its inside that nothing visible covers and that
// reads as a room of the window rather than as spacing:
// - What covers: every visible control (the part of it its parents leave in sight) and every drawn
//   frame (a box around a pair of options or a list of rows, a dividing line), which reads as part
//   of what the window shows.
// - A rectangle less than four text lines high or wide is spacing: the strip beside a row of
//   buttons, the margins, the gaps between fields.
// - Content centred across the window leaves two equal blank flanks; a flank whose mirror image on
//   the other side is blank as well is the window's margin around that content, not a missing part.
// The search runs over the grid the covering rectangles' edges cut the window into: a cell lies
// wholly inside a rectangle or wholly outside it. Row by row, the free heights above each cell form
// a histogram whose rectangles include every largest blank rectangle of the window.
QRect largestBlankRect(const QSize& inside, const std::vector<QRect>& covered, int leastSide) {
    std::vector<int> xs{0, inside.width()};
    std::vector<int> ys{0, inside.height()};
    const QRect all(QPoint(0, 0), inside);
    std::vector<QRect> rects;
    for (const QRect& r : covered) {
        const QRect c = r & all;
        if (c.isEmpty())
            continue;
        rects.push_back(c);
        xs.push_back(c.left());
        xs.push_back(c.right() + 1);
        ys.push_back(c.top());
        ys.push_back(c.bottom() + 1);
    }
    for (std::vector<int>* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    const std::size_t columns = xs.size() - 1;
    const std::size_t rows = ys.size() - 1;
    std::vector<char> taken(columns * rows, 0);
    const auto indexOf = [](const std::vector<int>& v, int at) {
        return static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), at) - v.begin());
    };
    for (const QRect& r : rects)
        for (std::size_t y = indexOf(ys, r.top()); y < indexOf(ys, r.bottom() + 1); ++y)
            for (std::size_t x = indexOf(xs, r.left()); x < indexOf(xs, r.right() + 1); ++x)
                taken[y * columns + x] = 1;
    // A flank of centred content: its mirror image across the window's middle is apart from it and
    // blank too (a pixel or two of a control reaching into it aside).
    const auto isCentringFlank = [&](const QRect& r) {
        const QRect mirror(inside.width() - r.x() - r.width(), r.y(), r.width(), r.height());
        if (mirror.intersects(r))
            return false;
        const QRect inner = mirror.adjusted(2, 2, -2, -2);
        return std::none_of(rects.begin(), rects.end(), [&](const QRect& c) { return c.intersects(inner); });
    };
    const auto area = [](const QRect& r) { return static_cast<long long>(r.width()) * r.height(); };
    QRect best;
    std::vector<int> free(columns, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        const int bottom = ys[y + 1];
        for (std::size_t x = 0; x < columns; ++x)
            free[x] = taken[y * columns + x] ? 0 : free[x] + ys[y + 1] - ys[y];
        std::vector<std::pair<int, int>> open; // left edge, height
        for (std::size_t x = 0; x <= columns; ++x) {
            const int height = x < columns ? free[x] : 0;
            int left = xs[x];
            while (!open.empty() && open.back().second >= height) {
                const auto [from, h] = open.back();
                open.pop_back();
                const QRect r(from, bottom - h, xs[x] - from, h);
                if (r.width() >= leastSide && r.height() >= leastSide && area(r) > area(best) &&
                    !isCentringFlank(r))
                    best = r;
                left = from;
            }
            open.emplace_back(left, height);
        }
    }
    return best;
}

// A drawn frame: a box or a line around or between controls, a framed area of rows.
bool isDrawnFrame(const QWidget* w) {
    const auto* frame = qobject_cast<const QFrame*>(w);
    return frame && frame->frameShape() != QFrame::NoFrame && frame->frameWidth() > 0;
}

} // namespace

Problems blankProblems(QWidget* window) {
    Problems out;
    const QWidget* frameOf = window->isWindow() ? window : window->parentWidget();
    if (window->isMaximized() || window->isFullScreen() || window->windowType() == Qt::Popup ||
        (frameOf && (frameOf->isMaximized() || frameOf->isFullScreen())))
        return out;
    std::vector<QRect> covered;
    for (QWidget* w : controlsOf(window))
        covered.push_back(visiblePart(w, window));
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && !w->isWindow() && w->window() == window->window() && isDrawnFrame(w))
            covered.push_back(visiblePart(w, window));
    const int leastSide = kBlankLeastLines * window->fontMetrics().height();
    const QRect blank = largestBlankRect(window->size(), covered, leastSide);
    const long long area = static_cast<long long>(blank.width()) * blank.height();
    const long long inside = static_cast<long long>(window->width()) * window->height();
    if (inside > 0 && area * kBlankShare >= inside)
        out.push_back(text(windowName(window) +
                           QString(": a blank area of %1x%2 px at (%3,%4), %5% of its inside (%6x%7)")
                               .arg(blank.width())
                               .arg(blank.height())
                               .arg(blank.x())
                               .arg(blank.y())
                               .arg(100 * area / inside)
                               .arg(window->width())
                               .arg(window->height())));
    return out;
}

Problems radioProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    std::vector<std::pair<QRadioButton*, QRect>> indicators;
    for (QWidget* w : controlsOf(window)) {
        auto* radio = qobject_cast<QRadioButton*>(w);
        if (!radio)
            continue;
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        const QRect local = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        const QRect indicator(radio->mapTo(window, local.topLeft()), local.size());
        if (!visiblePart(radio, window).contains(indicator))
            out.push_back(text(name + ": " + controlName(radio) +
                               QString(" shows no whole indicator (%1x%2 px of "
                                       "%3x%4 seen)")
                                   .arg((visiblePart(radio, window) & indicator).width())
                                   .arg((visiblePart(radio, window) & indicator).height())
                                   .arg(indicator.width())
                                   .arg(indicator.height())));
        indicators.emplace_back(radio, indicator);
    }
    for (std::size_t i = 0; i < indicators.size(); ++i)
        for (std::size_t j = i + 1; j < indicators.size(); ++j)
            if (indicators[i].second.intersects(indicators[j].second))
                out.push_back(text(name + ": " + controlName(indicators[i].first) + " and " +
                                   controlName(indicators[j].first) + " share one indicator's place"));
    return out;
}

Problems tabProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    // The fields Tab should reach, by the choice they belong to.
    std::map<const QObject*, QWidget*> wanted;
    std::vector<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!isInside(w, window) || w->isWindow() || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (focusOwner(w, window) != w && !(focusOwner(w, window)->focusPolicy() & Qt::TabFocus))
            continue;
        // The place of an open drop-down in the Tab order hands the focus on into the drop-down.
        if (w->objectName() == "dropDownTabPlace")
            continue;
        chain.push_back(w);
        wanted.emplace(reachKey(w, window), w);
    }
    if (chain.empty())
        return out;
    QApplication::setActiveWindow(window->window());
    chain.front()->setFocus(Qt::TabFocusReason);
    QWidget* first = QApplication::focusWidget();
    if (!first || !isInside(first, window)) {
        out.push_back(text(name + ": the first field " + controlName(chain.front()) + " takes no focus"));
        return out;
    }
    std::set<const QObject*> reached{reachKey(first, window)};
    const std::size_t limit = 2 * chain.size() + 20;
    for (std::size_t step = 0; step < limit; ++step) {
        QWidget* at = QApplication::focusWidget();
        // Tab walks a grid's cells before it leaves it: start at its last cell.
        if (auto* view = qobject_cast<QAbstractItemView*>(at);
            view && view->tabKeyNavigation() && view->model()) {
            const QAbstractItemModel* m = view->model();
            if (m->rowCount() > 0 && m->columnCount() > 0)
                view->setCurrentIndex(m->index(m->rowCount() - 1, m->columnCount() - 1));
        }
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // Tab goes through a drop-down open in the window's Tab order and out again.
        if (now && isDropDown(now->window()) && ownerOf(now) == window->window())
            continue;
        if (!now || !isInside(now, window)) {
            out.push_back(text(name + ": Tab from " + controlName(at) + " leaves the window"));
            break;
        }
        if (now == first)
            break;
        if (now == at) {
            out.push_back(text(name + ": Tab stays in " + controlName(at)));
            break;
        }
        reached.insert(reachKey(now, window));
    }
    for (const auto& [key, w] : wanted)
        // A control that hides itself when the focus leaves it (an open pick grid) is not a
        // field of the window.
        if (!reached.count(key) && w->isVisible())
            out.push_back(text(name + ": Tab from the first field never reaches " + controlName(w)));
    return out;
}

Problems buttonKeyProblems(QWidget* window) {
    Problems out;
    const QString name = windowName(window);
    std::vector<QPushButton*> buttons;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->window() == window->window() &&
            (b->focusPolicy() & Qt::TabFocus))
            buttons.push_back(b);
    if (buttons.empty())
        return out;
    // A button whose signals are blocked does no work when pressed, but a button group it is in
    // still tells of the click: each button lends itself to this group for the time of the check.
    QButtonGroup pressedGroup;
    pressedGroup.setExclusive(false);
    std::vector<QAbstractButton*> pressed;
    QObject::connect(&pressedGroup, &QButtonGroup::buttonClicked,
                     [&pressed](QAbstractButton* b) { pressed.push_back(b); });
    struct Kept {
        QButtonGroup* group;
        int id;
        bool blocked;
        bool checked;
    };
    std::vector<Kept> kept;
    for (QPushButton* b : buttons) {
        QButtonGroup* group = b->group();
        kept.push_back({group, group ? group->id(b) : -1, b->blockSignals(true), b->isChecked()});
        pressedGroup.addButton(b);
    }
    QApplication::setActiveWindow(window->window());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* said;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier, "Enter"},
                {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
                {Qt::Key_Space, Qt::NoModifier, "Space"}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        for (const auto& k : keys) {
            // A button an earlier press hid or disabled (a grid's S folding its grid) is left.
            if (!b->isVisible() || !b->isEnabled())
                break;
            pressed.clear();
            b->setFocus(Qt::TabFocusReason);
            if (QApplication::focusWidget() != b)
                break;
            QTest::keyClick(b, k.key, k.modifiers);
            b->setChecked(kept[i].checked);
            if (pressed.size() == 1 && pressed[0] == b)
                continue;
            QString what;
            for (QAbstractButton* p : pressed)
                what += (what.isEmpty() ? "" : ", ") + controlName(p);
            out.push_back(text(name + ": " + k.said + " on " + controlName(b) +
                               (pressed.empty() ? QString(" presses nothing") : " presses " + what)));
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        pressedGroup.removeButton(b);
        if (kept[i].group)
            kept[i].group->addButton(b, kept[i].id);
        b->setChecked(kept[i].checked);
        b->blockSignals(kept[i].blocked);
    }
    return out;
}

Problems frontProblems(QWidget* window) {
    Problems out;
    QMainWindow* main = mainWindow();
    if (!window->isWindow() || !main || window == main || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
        return out;
    const QString name = windowName(window);
    // The window manager keeps a dialog (and a tool window) in front of the window it belongs to
    // (WM_TRANSIENT_FOR); one without a window of its own to belong to, Qt makes belong to the
    // program as a whole, in front of all its windows. A plain window it stacks as any other: a
    // click on the maximised main window covers it.
    const Qt::WindowType type = window->windowType();
    const bool kept = type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
    if (!kept)
        out.push_back(text(name + ": a window of its own, not the main window's: a click on the main "
                                  "window puts it behind"));
    // A tool window of the main window leaves its menu bar in reach; a dialog of another window
    // stands over that window, and a maximised window covers the screen by its own choice.
    const QWindow* handle = window->windowHandle();
    const QWindow* owner = handle ? handle->transientParent() : nullptr;
    const QMenuBar* bar = qobject_cast<QMenuBar*>(main->menuWidget());
    if (!kept || owner != main->windowHandle() || !bar || !bar->isVisible() || !main->isMaximized() ||
        window->isMaximized() || window->isFullScreen() || !window->testAttribute(Qt::WA_Moved))
        return out;
    const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
    const QRect frame = shownFrame(window);
    if (frame.top() < barBottom && frame.bottom() >= main->geometry().top() &&
        frame.intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
        out.push_back(text(name + QString(": its title bar at y = %1 covers the main window's menu bar, "
                                          "which ends at y = %2")
                                      .arg(frame.top())
                                      .arg(barBottom)));
    return out;
}

// The first control of the window in the Tab order that a person types or chooses in (an editable
// text box, a combo box, a spin box, an option button or check box), or null.
QWidget* firstTypedIn(QWidget* window) {
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!isInside(w, window) || w->isWindow() || !w->isVisibleTo(window) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if ((edit && !edit->isReadOnly() && !qobject_cast<const QComboBox*>(w->parentWidget())) ||
            qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            (button && button->isCheckable() && !qobject_cast<const QPushButton*>(w) &&
             !qobject_cast<const QToolButton*>(w)))
            return w;
    }
    return nullptr;
}

Problems openingProblems(QWidget* window) {
    Problems out;
    QWidget* f = focusIn(window);
    if (!f)
        return out;
    const QWidget* owner = focusOwner(f, window);
    if (isRowButton(owner, window))
        out.push_back(
            text(windowName(window) + ": opens with the focus on a row's button " + controlName(owner)));
    // Ready to type: keys typed at once replace the first field's text. A window looked at first
    // with a picker or grid open has the focus there.
    QWidget* first = firstTypedIn(window);
    if (!first || isRowButton(owner, window) || !openDropDowns(window).empty())
        return out;
    if (owner != first) {
        out.push_back(text(windowName(window) + ": opens with the focus on " + controlName(owner) +
                           ", not on its first field " + controlName(first)));
        return out;
    }
    auto* combo = qobject_cast<QComboBox*>(first);
    const QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(first);
    if (edit && edit->selectedText() != edit->text())
        out.push_back(text(windowName(window) + ": opens with \"" + edit->selectedText() + "\" of " +
                           controlName(first) + "'s \"" + edit->text() + "\" selected"));
    return out;
}

Problems dropDownProblems(QWidget* window) {
    Problems out;
    for (QWidget* part : openDropDowns(window))
        for (auto check :
             {placementProblems, textProblems, gridRowProblems, processorGridProblems, overlapProblems}) {
            Problems found = check(part);
            out.insert(out.end(), found.begin(), found.end());
        }
    return out;
}

Problems windowProblems(QWidget* window) {
    Problems out;
    // The drop-downs first: the Tab round of the window folds them.
    for (auto check : {dropDownProblems, placementProblems, frontProblems, titleProblems, textProblems,
                       gridRowProblems, processorGridProblems, overlapProblems, radioProblems, blankProblems,
                       tabProblems, buttonKeyProblems}) {
        Problems found = check(window);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

PickerWatch::PickerWatch() {
    QApplication::instance()->installEventFilter(this);
}

PickerWatch::~PickerWatch() {
    QApplication::instance()->removeEventFilter(this);
}

bool PickerWatch::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        // A part folding before the event loop turns again folds by this click: the pick is made as
        // the click is handled.
        if (!clickTurn_) {
            clickTurn_ = true;
            QTimer::singleShot(0, this, [this] { clickTurn_ = false; });
        }
        return false;
    }
    if (event->type() == QEvent::Move) {
        // Qt lays a window out again before it shows a part that opens in it: the controls beside
        // the part have moved by the time the part's Show comes. Their moves of this turn of the
        // event loop are kept to tell where they stood before.
        if (widget->isVisible()) {
            const auto* move = static_cast<QMoveEvent*>(event);
            moves_.emplace_back(widget, move->pos() - move->oldPos());
            if (!resetDue_) {
                resetDue_ = true;
                QTimer::singleShot(0, this, [this] {
                    moves_.clear();
                    resetDue_ = false;
                });
            }
        }
        return false;
    }
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !isPickerOrGrid(watched))
        return false;
    // A drop-down is a window of its own: what it must not move is on the window it opens over.
    QWidget* window = ownerOf(widget);
    // A window showing or hiding as a whole takes its parts with it; that moves nothing.
    if (window == widget || !window->isVisible() || (event->type() == QEvent::Show && widget->isHidden()))
        return false;
    // A window a window manager has not framed yet moves when it does, whatever its parts do.
    if (!placedByWindowManager(window))
        return false;
    for (auto it = pending_.begin(); it != pending_.end();)
        if (it->window == window) {
            compare(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    // Folded by a click, a window keeps its room for a double click's second click.
    const bool folding = event->type() == QEvent::Hide;
    const bool byClick = folding && clickTurn_;
    auto places = placesOf(window, widget);
    // A drop-down lays nothing out again: what moved before it came moved for another reason.
    if (!widget->isWindow())
        for (auto& [w, at] : places)
            for (const auto& [moved, by] : moves_)
                if (moved && isInside(w, moved))
                    at -= by;
    moves_.clear();
    const int id = ++lastId_;
    std::vector<std::pair<QPointer<QWidget>, QPoint>> scrolls;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>())
        if (area->isVisible() && area->window() == window->window())
            scrolls.emplace_back(area, scrollOf(area));
    pending_.push_back({window, QString("%1 %2").arg(folding ? "folding" : "opening", controlName(widget)),
                        byClick, places, id, scrolls});
    // Measured once the window has settled, before anything else the person does changes it (a row
    // added grows a window that keeps no room): at once, or after a double click's second click (the
    // picker's or grid's watch for it, begun before the folding with a shorter timer, is over).
    QTimer::singleShot(byClick ? QApplication::doubleClickInterval() + 50 : 0, this, [this, id] {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->id == id) {
                const Before before = *it;
                pending_.erase(it);
                compare(before);
                return;
            }
    });
    return false;
}

void PickerWatch::compare(const Before& before) {
    if (!before.window || !before.window->isVisible())
        return;
    int reported = 0;
    for (const auto& [w, at] : before.places) {
        if (!w || !w->isVisible() || w->window() != before.window)
            continue;
        QPoint now = w->mapToGlobal(QPoint(0, 0));
        // A control in a scroll area moves as the area scrolls (the checks' Tab round scrolls it to
        // each field in turn): that is not a move the picker or grid made.
        if (const QAbstractScrollArea* area = scrollAreaOf(w, before.window))
            for (const auto& [scrolled, then] : before.scrolls)
                if (scrolled == area)
                    now += scrollOf(area) - then;
        // The offscreen platform's frame of 2 pixels, given to a window at its first showing,
        // is not a move a person would notice.
        const QPoint moved = now - at;
        if ((std::abs(moved.x()) <= kFrameSlack && std::abs(moved.y()) <= kFrameSlack) || reported++ >= 3)
            continue;
        found_.push_back(
            text(windowName(before.window) + ": " + before.what + " moves " + controlName(w) +
                 QString(" from (%1,%2) to (%3,%4)").arg(at.x()).arg(at.y()).arg(now.x()).arg(now.y())));
    }
}

Problems PickerWatch::problems() {
    QApplication::processEvents();
    // A window folded by a click is measured once the double click is over.
    if (std::any_of(pending_.begin(), pending_.end(), [](const Before& b) { return b.byClick; }) &&
        !waitForDoubleClickEnd())
        found_.push_back("a picker or grid folded by a click still keeps the rest of its double click");
    for (const Before& b : pending_)
        compare(b);
    pending_.clear();
    Problems out;
    out.swap(found_);
    return out;
}

std::string joined(const Problems& problems) {
    std::string s;
    for (const std::string& p : problems)
        s += p + "\n";
    return s;
}

} // namespace quellsim::test
