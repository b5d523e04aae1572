#include "shell/helpform.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/screen_fit.h"

namespace quellsim {

namespace {

QPointer<Helpform> g_viewer;

} // namespace

Helpform::Helpform(const ScreenScale* scale, QWidget* parent) : QDialog(parent), scale_(scale) {
    setObjectName("helpform");
    setWindowTitle("Help Screen");
    setAttribute(Qt::WA_DeleteOnClose);
    const double h = scale ? scale->horizontalFactor : 0;
    const double v = scale ? scale->verticalFactor : 0;
    // Designed in twips; the start-up factors stretch it.
    const ScreenScale unit = scale ? *scale : ScreenScale{};
    auto designPixels = [&unit](double twips, double factor) { return qRound(unit.pixels(twips, factor)); };
    const double fontSize = scale && scale->fontSize > 0 ? scale->fontSize : 0;

    helpbox_ = new QListWidget(this);
    helpbox_->setObjectName("helpbox");
    QPalette pal = helpbox_->palette();
    pal.setColor(QPalette::Base, QColor(224, 224, 224));
    helpbox_->setPalette(pal);
    // The help file lines up its columns with blanks, which only a fixed-pitch face keeps.
    QFont listFont("Liberation Mono");
    listFont.setStyleHint(QFont::Monospace);
    listFont.setFixedPitch(true);
    listFont.setPointSizeF(fontSize > 0 ? fontSize : 7.5);
    helpbox_->setFont(listFont);
    helpbox_->setWordWrap(false);
    listLeft_ = designPixels(120, h);
    helpbox_->move(listLeft_, designPixels(240, v));

    helpquit_ = new QPushButton("Cancel", this);
    helpquit_->setObjectName("helpquit");
    setCancelButton(helpquit_);
    helpquit_->setGeometry(designPixels(3360, h), designPixels(6720, v), designPixels(855, h),
                           designPixels(375, v));
    helpquit_->setDefault(true);
    connect(helpquit_, &QPushButton::clicked, this, &QDialog::close);

    if (fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(fontSize);
        setFont(f);
        helpquit_->setFont(f);
    }
    resize(designPixels(9540, h), designPixels(7155, v));
    if (scale)
        fitWindowToScreen(this, *scale);
}

void Helpform::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list takes the width of the window less its margin on either side, and Cancel stands
    // in the middle under it, however wide its lines made the window.
    helpbox_->resize(std::max(0, width() - 2 * listLeft_), qRound(0.8 * height()));
    helpquit_->move(helpbox_->x() + (helpbox_->width() - helpquit_->width()) / 2, helpquit_->y());
}

void Helpform::fitWidthToLines() {
    const QFontMetrics fm = helpbox_->fontMetrics();
    int widest = 0;
    for (int i = 0; i < helpbox_->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(helpbox_->item(i)->text()));
    const int itemMargin =
        2 * (helpbox_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, helpbox_) + 1);
    const int scrollBar = helpbox_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, helpbox_);
    const int listWidth = widest + itemMargin + scrollBar + 2 * helpbox_->frameWidth() + 1;
    if (listWidth + 2 * listLeft_ > width())
        resize(listWidth + 2 * listLeft_, height());
    if (scale_)
        fitWindowToScreen(this, *scale_);
}

Helpform* openHelpform() {
    return g_viewer.data();
}

namespace {
void discardViewer() {
    if (g_viewer)
        delete g_viewer.data();
}
} // namespace

void showHelpLines(const std::vector<std::string>& lines, const ScreenScale* scale, QWidget* parent) {
    discardViewer();
    QWidget* modal = QApplication::activeModalWidget();
    auto* viewer = new Helpform(scale, modal ? modal : (parent ? parent->window() : nullptr));
    g_viewer = viewer;
    for (const std::string& line : lines)
        viewer->helpbox()->addItem(QString::fromStdString(line));
    viewer->fitWidthToLines();
    // Placed by the program, below the main window's menu bar: centred over the window it was
    // opened from, a tall viewer over a small dialog reached above the menu bar.
    centreOnScreen(viewer);
    if (modal) {
        viewer->exec();
    } else {
        viewer->show();
        viewer->raise();
    }
}

// A new request discards the open viewer even when the help is then not found.
void showHelpCategory(AppContext& app, const std::string& key, QWidget* parent) {
    discardViewer();
    if (auto lines = ShowHelpCategory(app.help, key, *app.port))
        showHelpLines(*lines, &app.scale, parent);
}

void showHelpItem(AppContext& app, int number, QWidget* parent) {
    discardViewer();
    if (auto lines = ShowHelpItem(app.help, number, *app.port))
        showHelpLines(*lines, &app.scale, parent);
}

} // namespace quellsim
