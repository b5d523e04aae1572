// The lenient and strict number readers and the format masks. The input is a mask, a NUL byte and
// a number text (without a NUL, the whole input is the number text and the mask is "##0.00").
// Properties: the readers give finite values and agree where the strict one accepts; the file form
// of a value reads back exactly; general numbers read back within their 15 digits; a mask of digit
// places writes a plain number within half a unit of its last place of the value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "common/number_format.h"
#include "common/numbers.h"
#include "fuzz_check.h"

using namespace quellsim;

namespace {

bool onlyDigitPlaces(std::string_view mask) {
    return !mask.empty() && mask.find_first_not_of("#0.") == std::string_view::npos &&
           mask.find('.') == mask.rfind('.');
}

int placesAfterPoint(std::string_view mask) {
    const auto point = mask.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(mask.size() - point - 1);
}

// A plain number as a mask of digit places writes it: an optional minus, digits, at most one point.
bool plainNumber(const std::string& s) {
    const std::size_t from = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.find_first_not_of("0123456789.", from) == std::string::npos && s.find('.') == s.rfind('.');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const std::size_t nul = input.find('\0');
    const std::string_view mask =
        nul == std::string_view::npos ? std::string_view("##0.00") : input.substr(0, nul);
    const std::string_view text = nul == std::string_view::npos ? input : input.substr(nul + 1);

    const double lenient = LeadingNumber(text);
    FUZZ_CHECK(std::isfinite(lenient));
    bool overflow = false;
    if (const auto strict = strictNumber(text, overflow)) {
        FUZZ_CHECK(std::isfinite(*strict));
        FUZZ_CHECK(!overflow);
        FUZZ_CHECK(*strict == lenient);
    }

    // The file form gives the value back exactly, in double and in single precision.
    FUZZ_CHECK(strictNumber(roundTripNumber(lenient)) == lenient);
    const float single = toSingle(lenient);
    FUZZ_CHECK(std::isfinite(single));
    const auto singleBack = strictNumber(roundTripNumber(single));
    FUZZ_CHECK(singleBack && static_cast<float>(*singleBack) == single);

    // The general form keeps 15 significant digits.
    const double general = LeadingNumber(generalNumber(lenient));
    FUZZ_CHECK(std::fabs(general - lenient) <= std::fabs(lenient) * 1e-14);

    // Rounding into 16 bits: the checked form agrees with the saturating one where it gives a value.
    if (const auto checked = roundToInt16Checked(lenient))
        FUZZ_CHECK(*checked == roundToInt16(lenient));
    else
        FUZZ_CHECK(std::fabs(lenient) > 32767);

    const std::string masked = formatMask(lenient, mask);
    if (onlyDigitPlaces(mask)) {
        FUZZ_CHECK(plainNumber(masked));
        const double back = LeadingNumber(masked);
        const double unit = std::pow(10.0, -placesAfterPoint(mask));
        FUZZ_CHECK(std::fabs(back - lenient) <= 0.5 * unit * (1 + 1e-9) + std::fabs(lenient) * 4e-16);
    }

    const std::size_t width = size > 0 ? data[0] : 0;
    const std::string aligned = alignRight(text, width);
    FUZZ_CHECK(aligned.size() >= text.size());
    FUZZ_CHECK(aligned.compare(aligned.size() - text.size(), text.size(), text) == 0);
    return 0;
}
