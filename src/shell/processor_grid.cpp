#include "shell/processor_grid.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "model/processor_table.h"
#include "shell/drop_down.h"

namespace quellsim {

ProcessorGrid::ProcessorGrid(QWidget* parent, double fontSize) : PickGrid(parent) {
    setObjectName("cputable");
    setColumnCount(3);
    setHorizontalHeaderLabels({"Processor", "# Of CPUs", "Total MIPS"});
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QFont gridFont = font();
    gridFont.setBold(false);
    if (fontSize > 0)
        gridFont.setPointSizeF(fontSize);
    setFont(gridFont);
    // Shown in its window (a definition screen's), it folds as the keys go to another application,
    // as a drop-down does: left open, it would lie over the window's fields, the person having gone.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](const QWindow* focus) {
        if (!focus && isVisible() && !isDropDown(this))
            hide();
    });
}

namespace {
// The designed widths are 7.2, 3.1 and 3.5 twips per pixel of the grid's width, at 15 twips
// to the pixel.
constexpr double kColumnShare[3] = {0.48, 0.207, 0.233};
} // namespace

int ProcessorGrid::neededColumnWidth(int column) const {
    // The header and the cells keep a few pixels of padding each side of their text.
    constexpr int kPadding = 2 * 6;
    // The heading of a column with a selected cell is drawn bold.
    QFont headingFont = horizontalHeader()->font();
    headingFont.setBold(true);
    int widest =
        QFontMetrics(headingFont).horizontalAdvance(model()->headerData(column, Qt::Horizontal).toString());
    const QFontMetrics cellMetrics(font());
    for (int r = 0; r < rowCount(); ++r)
        if (const QTableWidgetItem* it = item(r, column))
            widest = std::max(widest, cellMetrics.horizontalAdvance(it->text()));
    return widest + kPadding;
}

void ProcessorGrid::fitColumns() {
    const int room = viewport()->width();
    int needed[3];
    int total = 0;
    bool designFits = true;
    const double shares = kColumnShare[0] + kColumnShare[1] + kColumnShare[2];
    for (int c = 0; c < 3; ++c) {
        needed[c] = neededColumnWidth(c);
        total += needed[c];
        designFits = designFits && static_cast<int>(room * kColumnShare[c] / shares) >= needed[c];
    }
    // The designed proportions while they leave every text whole; else each column gets what it
    // needs and a share of what room is left. The columns fill the grid: the last one takes what
    // the rounding of the others leaves, so no empty strip stays right of them.
    const int left = std::max(0, room - total);
    int used = 0;
    for (int c = 0; c < 3; ++c) {
        int width = designFits ? static_cast<int>(room * kColumnShare[c] / shares)
                               : needed[c] + static_cast<int>(left * kColumnShare[c] / shares);
        if (c == 2)
            width = std::max(needed[c], room - used);
        setColumnWidth(c, width);
        used += width;
    }
    // The frame and a vertical scroll bar besides the columns.
    const int wanted = total + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    scrollsSideways_ = wanted > widthLimit_;
    setMinimumWidth(std::min(wanted, widthLimit_));
}

int ProcessorGrid::heightForRows(int rows) const {
    const int shown = std::clamp(rows, 0, rowCount());
    int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height();
    if (scrollsSideways())
        height += horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < shown; ++r)
        height += rowHeight(r);
    return height;
}

void ProcessorGrid::limitWidth(int most) {
    widthLimit_ = std::max(0, most);
    fitColumns();
}

namespace {
// Whole rows a drop-down grid shows: enough to choose among neighbours, few enough to find the one
// wanted.
constexpr int kFewestRows = 3;
constexpr int kMostRows = 10;
} // namespace

void ProcessorGrid::makeDropDown() {
    quellsim::makeDropDown(this);
    followItsControl(this, [this] { place(); });
    clickGuard_ = new DoubleClickGuard(this);
    connect(this, &QTableWidget::cellClicked, clickGuard_, [this] { clickGuard_->guard(ownerWindow(this)); });
}

QSize ProcessorGrid::sizeForRows(int rows) {
    const QWidget* at = opener_ ? opener_.data() : ownerWindow(this);
    const QScreen* screen = at && at->screen() ? at->screen() : QGuiApplication::primaryScreen();
    // A table of wide descriptions scrolls sideways rather than reach past the screen.
    if (screen)
        limitWidth(screen->availableGeometry().width());
    // A grid whose columns may be wider than it keeps its scroll bar under them: the height counts
    // it, and whole rows stay in sight above it.
    setHorizontalScrollBarPolicy(scrollsSideways() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    return {minimumWidth(), heightForRows(rows)};
}

void ProcessorGrid::openUnder(QWidget* opener) {
    if (opener) {
        opener_ = opener;
    } else if (isHidden()) {
        QWidget* focus = QApplication::focusWidget();
        opener_ = focus && ownerWindow(focus) == ownerWindow(this) && focus != this ? focus : nullptr;
    }
    // Between the control that opened it and the one after that control, as a combo box's list is.
    putDropDownInTabOrderAfter(this, opener_);
    place();
    setFocus(Qt::OtherFocusReason);
    // Opened again while it is open, it takes the keys back.
    giveKeysToDropDown(this);
}

void ProcessorGrid::place() {
    const int most = std::clamp(rowCount(), 1, kMostRows);
    rowsInSight_ = openDropDown(
        this, opener_, [this](int rows) { return sizeForRows(rows); }, most, std::min(kFewestRows, most));
}

namespace {
bool isPlainEscape(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}
} // namespace

bool ProcessorGrid::event(QEvent* event) {
    // Escape belongs to the open grid: no shortcut of the window may take it first.
    if (event->type() == QEvent::ShortcutOverride && isVisible() && isPlainEscape(event)) {
        event->accept();
        return true;
    }
    return PickGrid::event(event);
}

void ProcessorGrid::keyPressEvent(QKeyEvent* event) {
    // The key stops here: a dialog around the grid would take an Escape that reaches it as its
    // own Cancel.
    if (isPlainEscape(event)) {
        if (isDropDown(this))
            foldDropDown(this);
        else
            hide();
        event->accept();
        return;
    }
    PickGrid::keyPressEvent(event);
}

bool ProcessorGrid::focusNextPrevChild(bool next) {
    return passFocusOutOfDropDown(this, next) || leave(next) || PickGrid::focusNextPrevChild(next);
}

void ProcessorGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    fitColumns();
}

bool ProcessorGrid::viewportEvent(QEvent* event) {
    if (clickGuard_)
        clickGuard_->noteMouse(event);
    const bool handled = PickGrid::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void ProcessorGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

void ProcessorGrid::load(const ProcessorList& list) {
    setRowCount(list.rowCount());
    for (int i = 1; i <= list.rowCount(); ++i) {
        const ProcessorRow& p = list.row(i);
        const QString cells[3] = {QString::fromStdString(p.description.str()),
                                  QString::fromStdString(p.cpuCount.str()),
                                  QString::fromStdString(p.totalMips.str())};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment((c == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            setItem(i - 1, c, item);
        }
    }
    fitColumns();
    rowsLoaded();
}

void ProcessorGrid::putAtTop(int row, bool makeCurrent) {
    if (row < 1 || row > rowCount())
        return;
    if (makeCurrent)
        setCurrentCell(row - 1, 0);
    // A hidden grid has not the height it opens with, in which the row is to stand at the top, and
    // on showing the toolkit would only bring its current row into sight, as the last row in
    // sight where it lay below.
    if (!isVisible()) {
        topWhenShown_ = row;
        return;
    }
    scrollToItem(item(row - 1, 0), QAbstractItemView::PositionAtTop);
}

void ProcessorGrid::showEvent(QShowEvent* event) {
    PickGrid::showEvent(event);
    const int row = std::exchange(topWhenShown_, 0);
    if (row >= 1 && row <= rowCount())
        scrollToItem(item(row - 1, 0), QAbstractItemView::PositionAtTop);
}

QString ProcessorGrid::cell(int row, int column) const {
    const QTableWidgetItem* it = item(row - 1, column);
    return it ? it->text() : QString();
}

} // namespace quellsim
