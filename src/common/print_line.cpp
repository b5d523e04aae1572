#include "common/print_line.h"

#include "common/fixed_text.h"
#include "common/number_format.h"

namespace quellsim {

PrintLine& PrintLine::text(std::string_view item) {
    current_ += item;
    return *this;
}

PrintLine& PrintLine::number(double value) {
    return text(printNumber(value));
}
PrintLine& PrintLine::number(float value) {
    return text(printNumber(value));
}

PrintLine& PrintLine::masked(double value, std::string_view mask, std::size_t width) {
    return text(alignRight(formatMask(value, mask), width));
}

PrintLine& PrintLine::column(std::size_t column) {
    const std::size_t before = column > 0 ? column - 1 : 0; // characters in front of the column
    // Columns count characters: a name with accented letters takes as many columns as letters.
    std::size_t used = characterCount(current_);
    if (used > before) {
        done_.push_back(std::move(current_));
        current_.clear();
        used = 0;
    }
    current_.append(before - used, ' ');
    return *this;
}

std::vector<std::string> PrintLine::take() {
    done_.push_back(std::move(current_));
    current_.clear();
    std::vector<std::string> out = std::move(done_);
    done_.clear();
    return out;
}

} // namespace quellsim
