#include "extract/ui/lparsel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/label_box.h"
#include "shell/screen_fit.h"

namespace quellsim {

namespace {
const char* const kInstructions =
    "Processor Includes LPARs \nwith Dedicated CPUs - \nSelect Extraction Option. \n"
    "Choose LPAR for Data \nExtraction by Left Clicking \nLPAR Name. If LPAR chosen \n"
    "is a Shared LPAR, then all \nShared LPARs will be Extracted.\n";

// The widest texts of a row: its number, an LPAR name of eight wide letters and its mark.
const QString kWidestRowNumber = QStringLiteral("60");
const QString kWidestLparName = QStringLiteral("WWWWWWWW");
const QString kWidestMark = QStringLiteral("DED");

// The rows' area asks for the room all shown rows need, so that the window takes that height and
// scrolls only on a screen too short for it; it never narrows the rows.
class RowArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        const QSize rows = widget() ? widget()->sizeHint() : QSize(0, 0);
        return {rows.width() + frame + verticalScrollBar()->sizeHint().width(), rows.height() + frame};
    }
    QSize minimumSizeHint() const override {
        return {sizeHint().width(), QScrollArea::minimumSizeHint().height()};
    }
};

// The instruction text breaks only where its lines end: the box shows its longest line whole and
// all its lines.
void fitToLines(QPlainTextEdit* text) {
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A label has no scroll bars; one shown while the window settles could keep the other shown.
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines are laid out at fractional widths, and each at a whole number of pixels high.
    const QFontMetricsF fm(text->font());
    qreal widest = 0;
    const QStringList lines = text->toPlainText().split('\n');
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int margins = 2 * qCeil(text->document()->documentMargin()) + 2 * text->frameWidth();
    // A pixel for the cursor at the end of the longest line, and one below the last line, which
    // the box keeps free before it counts the line as shown.
    text->setMinimumWidth(qCeil(widest) + margins + 1);
    text->setMinimumHeight(static_cast<int>(lines.size()) * qCeil(fm.lineSpacing()) + margins + 1);
}
} // namespace

Lparsel::Lparsel(LparChooserResult& result, const ScreenScale* scale, const ViewOptions& view,
                 QWidget* parent)
    : QDialog(parent), result_(result), scale_(scale) {
    setObjectName("lparsel");
    // The chooser has no caption; rather than an empty title bar it has none at all, only a frame
    // (its processor-type title inside says what it is for).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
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
    fitBoxToText(title_, title_->text());
    auto* instructions = new QPlainTextEdit(kInstructions, this);
    instructions->setObjectName("labels_0");
    instructions->setProperty("index", 0);
    instructions->setReadOnly(true);
    instructions->setFrameShape(QFrame::NoFrame);
    instructions->setFocusPolicy(expanded ? Qt::StrongFocus : Qt::ClickFocus);
    fitToLines(instructions);

    // Made on the dialog, so that its rows take the dialog's font from the start.
    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    auto columnTitle = [&](int index, const char* text, int row, int column) {
        QLineEdit* box = makeLabelBox(QString("labels_%1").arg(index), text, rows);
        box->setProperty("index", index);
        setTabStop(box, expanded);
        fitBoxToText(box, box->text());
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
        // The name a person's Enter would choose is drawn red, as a field with the keys is.
        useFocusColours(lpnames_[i]);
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
        fitBoxToText(label2_[i], kWidestRowNumber);
        label2_[i]->setMaximumWidth(boxWidthFor(label2_[i], kWidestRowNumber) + 4);
        fitBoxToText(lpnames_[i], kWidestLparName);
        fitBoxToText(label3_[i], kWidestMark);
        label3_[i]->setMaximumWidth(boxWidthFor(label3_[i], kWidestMark) + 4);
    }
    // Rows stand one under the other from the top, however tall the area beside the instructions.
    grid->setRowStretch(31, 1);
    auto* scroll = new RowArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    cancel->setAutoDefault(false);
    setCancelButton(cancel);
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
    fitBoxToText(title_, title_->text());
    // The window takes the room its rows need, within the screen; where the screen is shorter,
    // the rows scroll.
    layout()->activate();
    resize(sizeHint());
    fitWindowToScreen(this, scale_ ? *scale_ : ScreenScale{});
    centreOnScreen(this);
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
