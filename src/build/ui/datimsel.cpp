/*
 * Shows an extract's LPAR busy figures as a grid of intervals and records the cell the user picks
 * into the build state. load turns the first line into column names and each later line into a
 * row. System id, date and time stay text, and every other cell is shown as a two-decimal number.
 * pick runs on a click, a double click or the space bar. It reads the row back from the grid and
 * the names from header_, fills the interval selection and LPAR table, refreshes the build screen
 * and closes. load has to run first, because pick relies on header_ and the grid it fills.
 */
#include "build/ui/datimsel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "build/build_state.h"
#include "build/ui/build2.h"
#include "common/fixed_text.h"
#include "screens/general/field_conventions.h"
#include "screens/general/screen_text.h"
#include "shell/app_context.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

// Data rows the grid shows at most; the next data line is refused with a message.
constexpr int kMaxDataRows = 998;

// The fields of an extract line: double quotes dropped, every comma starts a new field (also one
// between quotes). Fields beyond the last one the build reads are not kept.
std::vector<std::string> splitFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives a single empty field. As an example,
    // "A","B,C" gives A, B and C: the quotes are dropped, and the comma between them still splits.
    std::vector<std::string> fields(1);
    for (char ch : line) {
        if (ch == '"')
            continue;
        if (ch == ',') {
            // Once kMaxExtractFields fields exist, the rest of the line is dropped from that comma
            // on.
            if (static_cast<int>(fields.size()) == kMaxExtractFields)
                break;
            fields.emplace_back();
            continue;
        }
        fields.back() += ch;
    }
    return fields;
}

QString field(const std::vector<std::string>& fields, std::size_t i) {
    // A row shorter than the header yields empty text for its missing columns.
    return i < fields.size() ? QString::fromStdString(fields[i]) : QString();
}

} // namespace

Datimsel::Datimsel(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("datimsel");
    setWindowTitle("Date/Time Selection Screen");
    // Every close, whether from Cancel or after a pick, deletes the screen.
    setAttribute(Qt::WA_DeleteOnClose);
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    auto* label1 = makeLabelBox(
        "label1", "Choose Date/Time and Image by selecting cell under LPAR to be modeled.", this);
    QPalette red = label1->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    label1->setPalette(red);
    fitBoxToText(label1, label1->text());
    setTabStop(label1, app_.view.expandedTab != 0);

    datim_ = new QTableWidget(this);
    datim_->setObjectName("datim");
    datim_->verticalHeader()->hide();
    datim_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    datim_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont gridFont = datim_->font();
    gridFont.setBold(false);
    datim_->setFont(gridFont);
    datim_->installEventFilter(this);
    FieldConventions::attach(
        datim_,
        [] {
            return HelpLines{"Field Name => Date/Time Selection Table", " ",
                             "Description => Select LPAR, Date, and Time for modeling from these choices.",
                             "Left click on selected cell, or place cursor in cell and press the space bar."};
        },
        &app_);
    // The grid's rows are 0-based but pick takes them 1-based, while columns pass through
    // unchanged.
    connect(datim_, &QTableWidget::cellClicked, this, [this](int row, int column) { pick(row + 1, column); });
    connect(datim_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { pick(row + 1, column); });

    auto* cancel = makeScreenButton(this, "Command2", "Cancel");
    auto* help = makeScreenButton(this, "Help", "Help");
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "Date/Tim", this); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(datim_, 1);
    layout->addLayout(buttons);
}

bool Datimsel::load(const std::vector<std::string>& lines) {
    if (lines.empty())
        return false;
    // Trailing blanks are trimmed because these names become the LPAR names that pick records.
    header_ = splitFields(lines[0]);
    for (std::string& h : header_)
        h = TrimTrailingBlanks(h);
    const int columns = static_cast<int>(header_.size());
    // System id, date, time, the LPARs and the total: fewer offers nothing to pick, more LPARs
    // than the tables hold cannot be recorded.
    if (columns < 4 || columns - 4 > kMaxIntervalLpars)
        return false;
    datim_->setColumnCount(columns);
    QStringList labels;
    for (const std::string& h : header_)
        labels << QString::fromStdString(h);
    datim_->setHorizontalHeaderLabels(labels);
    for (int c = 0; c < columns; ++c)
        if (auto* item = datim_->horizontalHeaderItem(c))
            item->setTextAlignment(c < 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);

    int rows = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // The quoted blank under the header, and empty lines, are no interval.
        if (lines[i].size() < 4)
            continue;
        // The check runs before a row is added, so the 999th data line raises the message. The 998
        // rows already shown are kept, and load still succeeds.
        if (rows == kMaxDataRows) {
            app_.port->message("Row Count Too Large", "Maximum # of Rows exceeds limit of 1000");
            break;
        }
        const std::vector<std::string> fields = splitFields(lines[i]);
        datim_->setRowCount(rows + 1);
        for (int c = 0; c < columns; ++c) {
            QTableWidgetItem* item;
            if (c < 3) {
                item = new QTableWidgetItem(field(fields, static_cast<std::size_t>(c)));
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                // The system id, date and time are not for picking.
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                // For example, a field "12.345" becomes a number and is shown rounded to two
                // decimals.
                item =
                    new QTableWidgetItem(masked(val(field(fields, static_cast<std::size_t>(c))), "##0.00"));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            datim_->setItem(rows, c, item);
        }
        ++rows;
    }
    // A file with a header and no data rows is refused; the caller then unloads the screen.
    if (rows == 0)
        return false;
    datim_->resizeColumnsToContents();
    // The cursor starts on the first LPAR column of the first row, so the space bar alone can pick
    // it.
    datim_->setCurrentCell(0, 3);
    return true;
}

void Datimsel::pick(int row, int column) {
    const int columns = datim_->columnCount();
    // Columns 0 to 2 are text. With 6 columns (2 LPARs) only columns 3 and 4 are accepted, and the
    // total in column 5 beeps. With 4 columns there is no LPAR column, and column 3, the total, is
    // the only pick.
    if (row < 1 || row > datim_->rowCount() || column < 3 || column >= columns ||
        (column == columns - 1 && columns > 4)) {
        beep(app_);
        return;
    }
    auto text = [this](int r, int c) {
        const QTableWidgetItem* item = datim_->item(r - 1, c);
        return item ? item->text() : QString();
    };
    IntervalSelection& s = app_.build.interval;
    IntervalLparTable& lpars = app_.build.intervalLpars[kGeneralType];
    s.gridRow = static_cast<float>(row);
    s.lparName = header_[static_cast<std::size_t>(column)];
    s.lparCount = static_cast<std::int16_t>(columns - 4);
    // The LPAR table is 1-based, so header_[3] onward fills entries 1 to lparCount; with 2 LPARs
    // these are header_[3] and header_[4].
    for (int i = 1; i <= s.lparCount; ++i)
        lpars[static_cast<std::size_t>(i)].name = header_[static_cast<std::size_t>(i + 2)];
    s.date = text(row, 1).toStdString();
    s.time = text(row, 2).toStdString();
    // The busy figures as the grid shows them, rounded to two decimals.
    s.lparBusyPercent = val(text(row, column));
    s.totalBusyPercent = val(text(row, columns - 1));
    for (int i = 1; i <= s.lparCount; ++i)
        lpars[static_cast<std::size_t>(i)].busyPercent = static_cast<float>(val(text(row, i + 2)));
    // The build screen is refreshed only when it is already open. close then deletes this screen.
    if (app_.screens)
        if (Build2* b = app_.screens->find<Build2>()) {
            b->showInterval();
            b->show();
            b->raise();
            b->activateWindow();
        }
    close();
}

bool Datimsel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == datim_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Acting on the release of a key that is not auto-repeating means a held space bar picks
        // only once. With no current cell the row becomes 0, and pick beeps.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            pick(datim_->currentRow() + 1, datim_->currentColumn());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellsim
