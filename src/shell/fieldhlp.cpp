#include "shell/fieldhlp.h"

#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "shell/app_context.h"
#include "shell/drop_down.h"
#include "shell/field_conventions.h"

namespace quellsim {

namespace {} // namespace

Fieldhlp::Fieldhlp(const ScreenScale* scale, QWidget* parent) : QDialog(parent) {
    setObjectName("fieldhlp");
    setWindowTitle("Help Screen");
    setModal(true);
    const double h = scale ? scale->horizontalFactor : 0;
    const double v = scale ? scale->verticalFactor : 0;
    // Designed in twips; the start-up factors stretch it.
    const ScreenScale unit = scale ? *scale : ScreenScale{};
    auto designPixels = [&unit](double twips, double factor) { return unit.pixels(twips, factor); };

    helpbox_ = new QListWidget(this);
    helpbox_->setObjectName("helpbox");
    QPalette pal = helpbox_->palette();
    pal.setColor(QPalette::Base, QColor(224, 224, 224));
    helpbox_->setPalette(pal);
    QFont listFont("Arial");
    listFont.setPointSizeF(7.5);
    helpbox_->setFont(listFont);
    // A long description line stays one line; the list scrolls instead of wrapping.
    helpbox_->setWordWrap(false);
    listLeft_ = designPixels(120, h);
    listTop_ = designPixels(240, v);

    helpquit_ = new QPushButton("Cancel", this);
    helpquit_->setObjectName("helpquit");
    setCancelButton(helpquit_);
    helpquit_->setGeometry(qRound(designPixels(4080, h)), qRound(designPixels(2040, v)),
                           qRound(designPixels(855, h)), qRound(designPixels(375, v)));
    helpquit_->setDefault(true);
    helpquit_->setAutoDefault(true);
    connect(helpquit_, &QPushButton::clicked, this, &QDialog::reject);

    if (scale && scale->fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(scale->fontSize);
        setFont(f);
        helpquit_->setFont(f);
        listFont.setPointSizeF(scale->fontSize);
        helpbox_->setFont(listFont);
    }
    setGeometry(qRound(designPixels(375, h)), qRound(designPixels(930, v)), qRound(designPixels(8595, h)),
                qRound(designPixels(2685, v)));
}

void Fieldhlp::addLine(const std::string& line) {
    helpbox_->addItem(QString::fromStdString(line));
}

void Fieldhlp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    helpbox_->setGeometry(qRound(listLeft_), qRound(listTop_), qRound(0.9 * width()), qRound(0.5 * height()));
}

void ShowFieldHelp(const std::vector<std::string>& lines, QWidget* parent, const ScreenScale* scale) {
    // Over the window the field is on; a field of a drop-down (a processor grid) belongs to the
    // window the drop-down opens over, which stays while the drop-down folds for the help's time
    // and opens again after it.
    Fieldhlp window(scale, parent ? ownerWindow(parent) : nullptr);
    for (const auto& line : lines)
        window.addLine(line);
    runOverDropDown(parent, [&window] { window.exec(); });
}

} // namespace quellsim
