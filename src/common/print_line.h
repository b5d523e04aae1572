#pragma once
// Print-style report lines: items follow each other with nothing between them; a column stop pads
// the line with blanks up to a column, and when the line is already at or past that column it ends
// the line and pads the next one instead. One line may be built by several writes.

#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

class PrintLine {
  public:
    // A text item, written unchanged (a fixed-width text keeps its trailing blanks).
    PrintLine& text(std::string_view item);
    // A number item without a mask (see printNumber): sign position, digits, one blank.
    PrintLine& number(double value);
    PrintLine& number(float value);
    // A number formatted with a mask (see formatMask), optionally right-aligned in `width` characters.
    PrintLine& masked(double value, std::string_view mask, std::size_t width = 0);
    // Column stop: the next item starts in `column` (columns count from 1).
    PrintLine& column(std::size_t column);

    // The text of the line being built so far.
    const std::string& current() const { return current_; }
    // Ends the line being built and returns every line finished since the last take, in order.
    std::vector<std::string> take();

  private:
    std::vector<std::string> done_;
    std::string current_;
};

} // namespace quellsim
