#pragma once
// The page writer on a real printer (or a PDF file chosen in the printer dialog). It paints
// fixed-pitch lines top-down and starts a new sheet itself when the next line would run off
// the printable area. A page break takes effect with the next line, so breaks with nothing
// printed between them, or a break at the very end, never leave an empty sheet.

#include <QFont>
#include <QPainter>
#include <QStringList>
#include <memory>

#include "reports/page_writer.h"

class QPrinter;

namespace quellsim {

class PrinterPageWriter : public PageWriter {
  public:
    explicit PrinterPageWriter(QPrinter& printer);
    ~PrinterPageWriter() override;

    int fontCount() const override;
    std::string fontName(int index) const override;
    bool setFontName(const std::string& name) override;
    void setFontSize(double points) override;
    void printLine(const std::string& text) override;
    void newPage() override;
    bool endDocument() override;

    int pagesStarted() const { return pages_; }

  private:
    bool begin();
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    QStringList families_;
    QFont font_;
    double y_ = 0;
    bool pageHasLines_ = false;
    bool breakPending_ = false;
    bool failed_ = false;
    int pages_ = 0;
};

} // namespace quellsim
