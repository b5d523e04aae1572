/*
 * Builds the shared body of the print option screens and carries out the first part of OK. The
 * constructor lays out a read-only heading, a box of four radio buttons with the text and numeric
 * name fields beside the second and third, and OK and Cancel. It checks kind.optionAtLoad and
 * fills the name fields as a click on that option would. Clicking an option refills the names from
 * the current folder and moves focus to them. prepareDestination closes every report file, records
 * the checked option and then either runs choosePrinter on the shared results printer or opens the
 * named files.
 */
#include "reports/ui/print_option_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "reports/results_destination.h"
#include "reports/ui/results_output.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/screen_fit.h"

namespace quellsim {

PrintOptionScreen::PrintOptionScreen(AppContext& app, const PrintOptionScreenKind& kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), app_(app), kind_(kind) {
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
    // The default chooser runs a QPrintDialog on the printer passed in. Replacing choosePrinter
    // changes only what prepareDestination does for the printer option.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };

    // The heading is a read-only, frameless line edit. It takes keyboard focus only when
    // app_.view.expandedTab is set; otherwise it takes focus on click only.
    label1_ = new QLineEdit("Select Print Destination: Printer or File Name", this);
    label1_->setObjectName("label1");
    label1_->setReadOnly(true);
    label1_->setFrame(false);
    label1_->setStyleSheet("background: transparent;");
    label1_->setFocusPolicy(app_.view.expandedTab ? Qt::StrongFocus : Qt::ClickFocus);

    auto* frame = new QFrame(this);
    frame->setObjectName("Picture1");
    frame->setFrameShape(QFrame::Box);
    // A doubled ampersand shows as one.
    static const char* const kOptions[4] = {"Printer", "Disk File (text)", "Disk File (numeric)",
                                            "Disk File (text && numeric)"};
    auto* grid = new QGridLayout(frame);
    // Button order must follow the destination codes, because prepareDestination stores the
    // checked index directly as resultsDestination and compares it with kToPrinter and the others.
    for (int i = 0; i < 4; ++i) {
        proption_[i] = new QRadioButton(QString(kOptions[i]), frame);
        proption_[i]->setObjectName(QStringLiteral("proption_%1").arg(i));
        proption_[i]->setProperty("index", i);
        grid->addWidget(proption_[i], i, 0);
        // setChecked from code does not emit clicked, so the names for the option at load are
        // filled by an explicit fillNames call.
        connect(proption_[i], &QRadioButton::clicked, this, [this, i] { optionClicked(i); });
    }
    fntext_ = new QLineEdit(frame);
    fntext_->setObjectName("fntext");
    fnnumeric_ = new QLineEdit(frame);
    fnnumeric_->setObjectName("fnnumeric");
    // The text name sits on row 1 beside "Disk File (text)" and the numeric name on row 2 beside
    // "Disk File (numeric)". The both-files option uses both.
    grid->addWidget(fntext_, 1, 1);
    grid->addWidget(fnnumeric_, 2, 1);
    // The filter sends F1 on these two fields to eventFilter, which shows each field's own help.
    fntext_->installEventFilter(this);
    fnnumeric_->installEventFilter(this);
    useFocusColours(fntext_);
    useFocusColours(fnnumeric_);
    // kind.optionAtLoad indexes proption_ directly, so it must be 0 to 3.
    proption_[kind.optionAtLoad]->setChecked(true);
    fillNames(kind.optionAtLoad);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Command1");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Command2");
    setCancelButton(cancel_);
    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancel_, &QPushButton::clicked, this, &PrintOptionScreen::reject);

    // A positive fontSize sets the point size of every widget listed, the four radio buttons
    // included. Zero or less keeps the default fonts.
    if (app_.scale.fontSize > 0) {
        for (QWidget* w :
             {static_cast<QWidget*>(label1_), static_cast<QWidget*>(fntext_),
              static_cast<QWidget*>(fnnumeric_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_),
              static_cast<QWidget*>(proption_[0]), static_cast<QWidget*>(proption_[1]),
              static_cast<QWidget*>(proption_[2]), static_cast<QWidget*>(proption_[3])}) {
            QFont f = w->font();
            f.setPointSizeF(app_.scale.fontSize);
            w->setFont(f);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label1_);
    outer->addWidget(frame);
    outer->addLayout(buttons);
    // The base size of 560 by 260 is scaled by each factor only when that factor is positive. For
    // example, a horizontalFactor of 1.5 gives a width of 840.
    resize(qRound(560 * (app_.scale.horizontalFactor > 0 ? app_.scale.horizontalFactor : 1)),
           qRound(260 * (app_.scale.verticalFactor > 0 ? app_.scale.verticalFactor : 1)));
    fitWindowToScreen(this, app_.scale);
}

QString PrintOptionScreen::defaultName(const char* fileName) const {
    // A failure of current_path is not reported: ec is dropped and the folder is an empty path.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return QString::fromStdString(defaultReportPath(folder.string(), fileName));
}

void PrintOptionScreen::fillNames(int option) {
    // An option that does not use a box clears it. Printer empties both boxes, while the text file
    // option fills only the text box.
    const bool text = option == kToTextFile || option == kToBothFiles;
    const bool numeric = option == kToNumericFile || option == kToBothFiles;
    fntext_->setText(text ? defaultName(kind_.textFileName) : QString());
    fnnumeric_->setText(numeric ? defaultName(kind_.numericFileName) : QString());
}

void PrintOptionScreen::optionClicked(int option) {
    fillNames(option);
    const bool text = option == kToTextFile || option == kToBothFiles;
    const bool numeric = option == kToNumericFile || option == kToBothFiles;
    // The text box is tried first, so the both-files option puts focus on the text name.
    if (text)
        fntext_->setFocus();
    else if (numeric)
        fnnumeric_->setFocus();
}

bool PrintOptionScreen::prepareDestination() {
    // Every report file is closed first, even when the printer dialog is then cancelled.
    app_.reportFiles.closeAll();
    // The first checked button wins. With none checked, the previous resultsDestination is kept.
    for (int i = 0; i < 4; ++i)
        if (proption_[i]->isChecked()) {
            app_.run.resultsDestination = static_cast<std::int16_t>(i);
            break;
        }
    const int destination = app_.run.resultsDestination;
    if (destination == kToPrinter) {
        // The printer is the program's own; the dialog never touches the system default.
        if (!choosePrinter || !choosePrinter(resultsPrinter()))
            return false;
        // Only a confirmed printer choice restarts the document numbering used by printRunResults.
        resultsPrinterChosen();
        return true;
    }
    // Without app_.port no file is opened and OK stops with the screen open. Otherwise
    // openResultsFiles gets the texts of both boxes along with the destination.
    return app_.port &&
           openResultsFiles(destination, fntext_->text().toStdString(), fnnumeric_->text().toStdString(),
                            app_.reportFiles, *app_.port, app_.run);
}

bool PrintOptionScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only F1 on the two name fields is consumed; every other event goes on to QDialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (watched == fntext_) {
            ShowFieldHelp(
                {"Field Name => Disk File Name for Text Report", " ",
                 "Description => Location of file that will contain the output results in Text Format"},
                this, &app_.scale);
            return true;
        }
        if (watched == fnnumeric_) {
            ShowFieldHelp(
                {"Field Name => Disk File Name for Numeric Report", " ",
                 "Description => Location of file that will contain the output results in Numeric Format"},
                this, &app_.scale);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellsim
