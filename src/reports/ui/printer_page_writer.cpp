#include "reports/ui/printer_page_writer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrinter>

namespace quellsim {

PrinterPageWriter::PrinterPageWriter(QPrinter& printer)
    : printer_(printer), families_(QFontDatabase::families()),
      // A fixed-pitch font from the start: a refused font name keeps the columns aligned.
      font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPointSizeF(10);
}

PrinterPageWriter::~PrinterPageWriter() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

int PrinterPageWriter::fontCount() const {
    return static_cast<int>(families_.size());
}

std::string PrinterPageWriter::fontName(int index) const {
    if (index < 0 || index >= families_.size())
        return {};
    return families_[index].toStdString();
}

bool PrinterPageWriter::setFontName(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (const QString& family : families_)
        if (family.compare(wanted, Qt::CaseInsensitive) == 0) {
            font_.setFamily(family);
            if (painter_)
                painter_->setFont(font_);
            return true;
        }
    return false;
}

void PrinterPageWriter::setFontSize(double points) {
    if (points > 0)
        font_.setPointSizeF(points);
    if (painter_)
        painter_->setFont(font_);
}

bool PrinterPageWriter::begin() {
    if (painter_)
        return painter_->isActive();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        failed_ = true;
        return false;
    }
    painter_->setFont(font_);
    painter_->setPen(Qt::black);
    y_ = 0;
    pages_ = 1;
    return true;
}

void PrinterPageWriter::printLine(const std::string& text) {
    if (failed_ || !begin())
        return;
    const QFontMetricsF metrics(font_, &printer_);
    const double height = metrics.lineSpacing();
    const double pageHeight = printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
    // A break asked for, or a sheet too full for this line: the line starts the next sheet.
    if (breakPending_ || (pageHasLines_ && y_ + height > pageHeight)) {
        if (!printer_.newPage())
            failed_ = true;
        ++pages_;
        y_ = 0;
        breakPending_ = false;
    }
    painter_->drawText(QPointF(0, y_ + metrics.ascent()), QString::fromStdString(text));
    y_ += height;
    pageHasLines_ = true;
}

void PrinterPageWriter::newPage() {
    // The sheet is started by the next line, so breaks with nothing printed between them, or
    // a break at the end, leave no empty sheet.
    if (pageHasLines_) {
        breakPending_ = true;
        pageHasLines_ = false;
    }
}

bool PrinterPageWriter::endDocument() {
    if (!begin())
        return false;
    const bool ended = painter_->end();
    return ended && !failed_ && printer_.printerState() != QPrinter::Error;
}

} // namespace quellsim
