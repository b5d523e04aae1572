#pragma once
// The printed reports are written through this small page interface: the printer adapter
// of the user interface puts the lines on paper, and tests record them.

#include <string>

namespace quellsim {

class PageWriter {
  public:
    virtual ~PageWriter() = default;
    // The fonts the printer offers, by index from 0.
    virtual int fontCount() const = 0;
    virtual std::string fontName(int index) const = 0;
    // Sets the font by name; false when the printer refuses the name (its font stays).
    virtual bool setFontName(const std::string& name) = 0;
    virtual void setFontSize(double points) = 0;
    // Prints one line of fixed-pitch text; its blanks place the items at their columns.
    virtual void printLine(const std::string& text) = 0;
    virtual void newPage() = 0;
    // Ends the document and hands it to the printer; false when the printer failed.
    virtual bool endDocument() = 0;
};

} // namespace quellsim
