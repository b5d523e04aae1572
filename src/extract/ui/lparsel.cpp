#include "extract/ui/lparsel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/app_context.h"
#include "shell/fieldhlp.h"
#include "shell/label_box.h"
#include "shell/screen_fit.h"

namespace quellsim {

namespace {
const char* const kInstructions =
    "Processor Includes LPARs \nwith Dedicated CPUs - \nSelect Extraction Option. \n"
    "Choose LPAR for Data \nExtraction by Left Clicking \nLPAR Name. If LPAR chosen \n"
    "is a Shared LPAR, then all \nShared LPARs will be Extracted.\n";
}

Lparsel::Lparsel(LparChooserResult& result, const ScreenScale* scale, const ViewOptions& view,
                 QWidget* parent)
    : QDialog(parent), result_(result), scale_(scale) {
    setObjectName("lparsel");
    setWindowTitle(" ");
    setModal(true);
    if (scale && scale->fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(scale->fontSize);
        setFont(f);
    }
    const bool expanded = view.expandedTab != 0;

    title_ = makeLabelBox("labels_5", "For General Purpose CPs", this);
    title_->setProperty("index", 5);
    auto* instructions = new QPlainTextEdit(kInstructions, this);
    instructions->setObjectName("labels_0");
    instructions->setProperty("index", 0);
    instructions->setReadOnly(true);
    instructions->setFrameShape(QFrame::NoFrame);
    instructions->setFocusPolicy(expanded ? Qt::StrongFocus : Qt::ClickFocus);

    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    auto columnTitle = [&](int index, const char* text, int row, int column) {
        QLineEdit* box = makeLabelBox(QString("labels_%1").arg(index), text, rows);
        box->setProperty("index", index);
        setTabStop(box, expanded);
        grid->addWidget(box, row, column);
        return box;
    };
    columnTitle(1, "LPAR Name", 0, 1);
    columnTitle(2, "DED/SHR", 0, 2);
    rightName_ = columnTitle(3, "LPAR Name", 0, 4);
    rightMark_ = columnTitle(4, "DED/SHR", 0, 5);
    QWidget* previous = nullptr;
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        label2_[i] = makeLabelBox(QString("label2_%1").arg(r), QString::number(r + 1), rows);
        lpnames_[i] = new QLineEdit(rows);
        lpnames_[i]->setObjectName(QString("lpnames_%1").arg(r));
        lpnames_[i]->installEventFilter(this);
        label3_[i] = makeLabelBox(QString("label3_%1").arg(r), "1", rows);
        const int column = r < 30 ? 0 : 3;
        for (QLineEdit* box : {label2_[i], lpnames_[i], label3_[i]}) {
            box->setProperty("index", r);
            grid->addWidget(box, 1 + r % 30, column + (box == label2_[i] ? 0 : box == lpnames_[i] ? 1 : 2));
            if (box != lpnames_[i])
                setTabStop(box, expanded);
            else if (!expanded)
                box->setFocusPolicy(Qt::ClickFocus);
            if (previous)
                setTabOrder(previous, box);
            previous = box;
        }
        label2_[i]->setMaximumWidth(40);
        label3_[i]->setMaximumWidth(50);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] {
        result_.cancelled = 1;
        reject();
    });
    // Escape and the close box end the dialog without a choice: that is a Cancel too.
    connect(this, &QDialog::rejected, this, [this] {
        if (!chosen_)
            result_.cancelled = 1;
    });

    auto* left = new QVBoxLayout;
    left->addWidget(title_);
    left->addWidget(instructions, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(scroll, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    setTabStop(title_, expanded);
    const ScreenScale s = scale ? *scale : ScreenScale{};
    resize(qRound(s.pixels(12000, s.horizontalFactor)), qRound(s.pixels(9500, s.verticalFactor)));
    // The design is a little taller than the screen it is scaled to; the rows scroll instead.
    fitWindowToScreen(this, s);
}

void Lparsel::fill(ProcessorType type, const std::vector<ExtractedLpar>& lpars) {
    const int n = static_cast<int>(std::min<std::size_t>(lpars.size(), kRows));
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const bool shown = r < n;
        if (shown) {
            lpnames_[i]->setText(QString::fromStdString(lpars[i].name));
            label3_[i]->setText(QString::fromStdString(lpars[i].sharing));
        }
        label2_[i]->setVisible(shown);
        lpnames_[i]->setVisible(shown);
        label3_[i]->setVisible(shown);
    }
    rightName_->setVisible(n > 30);
    rightMark_->setVisible(n > 30);
    title_->setText(lparChooserTitle(type));
}

void Lparsel::chooseRow(int row) {
    const auto i = static_cast<std::size_t>(row);
    chooseLparRow(lpnames_[i]->text().toStdString(), label3_[i]->text().toStdString(), result_);
    chosen_ = true;
    accept();
}

bool Lparsel::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    const int row = box ? box->property("index").toInt() : -1;
    if (box && row >= 0 && row < kRows && lpnames_[static_cast<std::size_t>(row)] == box) {
        if (event->type() == QEvent::MouseButtonPress) {
            chooseRow(row);
            return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                chooseRow(row);
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F1) {
                ShowFieldHelp({"Field Name => LPAR Name - (LPAR # " + std::to_string(row + 1) + ")", " ",
                               "Description => The name of the LPAR"},
                              this, scale_);
                return true;
            }
            // Enter acts on its release; its press must not reach the dialog's default button.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QtLparChooser::choose(ProcessorType type, const std::vector<ExtractedLpar>& lpars,
                           LparChooserResult& result) {
    Lparsel dialog(result, scale_, view_, parent_);
    dialog.fill(type, lpars);
    dialog.exec();
}

} // namespace quellsim
