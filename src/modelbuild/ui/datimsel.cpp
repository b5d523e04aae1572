/*
 * Builds the date/time selection screen and hands a pick on to the build screen. The constructor
 * lays out a red instruction line, the PickGrid and the Cancel and Help buttons. `load` copies an
 * LparExtractGrid into the grid and keeps it in `grid_`, so that a pick is judged against the same
 * rows the grid shows. A click, a double click and a Space on the grid all end in `pick`, which
 * passes a data row counted from 1 and a grid column to `pickInterval`. Only when that accepts the
 * cell is Build2 told and the screen closed; otherwise it beeps and stays open.
 */
#include "modelbuild/ui/datimsel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "modelbuild/build_state.h"
#include "modelbuild/interval_pick.h"
#include "modelbuild/ui/build2.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/pick_grid.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

Datimsel::Datimsel(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("datimsel");
    setWindowTitle("Date/Time Selection Screen");
    // Closing deletes the screen, so each selection needs a new Datimsel and a fresh `load`.
    setAttribute(Qt::WA_DeleteOnClose);
    // A font size of zero or less keeps the inherited font.
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    auto* label1 = makeLabelBox(
        "label1", "Choose Date/Time and Image by selecting cell under LPAR to be modeled.", this);
    setTextColour(label1, Qt::red);
    fitBoxToText(label1, label1->text());
    setTabStop(label1, app_.view.expandedTab != 0);

    datim_ = new PickGrid(this);
    datim_->setObjectName("datim");
    datim_->verticalHeader()->hide();
    datim_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    datim_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrow keys move within the grid; Tab goes on to Cancel and Help.
    datim_->setTabKeyNavigation(false);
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
    // The table counts rows from 0 and `pick` counts data rows from 1, hence the +1: a click on
    // the top row picks interval 1.
    connect(datim_, &QTableWidget::cellClicked, this, [this](int row, int column) { pick(row + 1, column); });
    connect(datim_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { pick(row + 1, column); });

    auto* cancel = makeScreenButton(this, "Command2", "Cancel");
    setCancelButton(cancel);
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

void Datimsel::load(LparExtractGrid grid) {
    grid_ = std::move(grid);
    // The column count comes from the extract, not from each row: a row with fewer cells than that
    // is padded with empty items below.
    const int columns = grid_.columnCount();
    datim_->setColumnCount(columns);
    QStringList labels;
    for (const std::string& h : grid_.header)
        labels << QString::fromStdString(h);
    datim_->setHorizontalHeaderLabels(labels);
    datim_->setRowCount(static_cast<int>(grid_.rows.size()));
    // The first three headers are left-aligned to match their columns; the LPAR columns are
    // centred.
    for (int c = 0; c < columns; ++c)
        if (auto* item = datim_->horizontalHeaderItem(c))
            item->setTextAlignment(c < 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    for (int r = 0; r < static_cast<int>(grid_.rows.size()); ++r) {
        const std::vector<std::string>& cells = grid_.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(c < static_cast<int>(cells.size())
                                                  ? QString::fromStdString(cells[static_cast<std::size_t>(c)])
                                                  : QString());
            // Flags of only ItemIsEnabled leave these cells unselectable, so the selection can
            // only sit on an LPAR cell.
            if (c < 3) {
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                // The system id, date and time are not for picking.
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            datim_->setItem(r, c, item);
        }
    }
    datim_->resizeColumnsToContents();
    // Row 0, column 3 is the first interval's first LPAR cell, so a Space picks something at once
    // without a click first.
    datim_->setCurrentCell(0, 3);
}

void Datimsel::pick(int row, int column) {
    // `pickInterval` records the pick in `app_.build`; a false return leaves the screen open for
    // another try.
    if (!pickInterval(grid_, row, column, app_.build)) {
        beep(app_);
        return;
    }
    // Build2 is told only when the registry has it loaded; the screen closes either way.
    if (app_.screens)
        if (Build2* b = app_.screens->find<Build2>())
            b->intervalPicked();
    close();
}

bool Datimsel::eventFilter(QObject* watched, QEvent* event) {
    // Space acts on release and ignores auto-repeat, so holding the key picks once. The event is
    // consumed so the table does not handle the Space itself. With no current cell, `currentRow()`
    // gives -1 and `pick` receives row 0.
    if (watched == datim_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            pick(datim_->currentRow() + 1, datim_->currentColumn());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellsim
