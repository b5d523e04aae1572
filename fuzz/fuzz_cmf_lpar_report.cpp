// Fuzz target: the CMF partition report extraction over any bytes, with a chooser that answers
// from the first byte. Properties: no crash or hang; a completed extraction's extract holds whole
// lines only, its header and at least one row, every row as many items as its header, and the
// model build reads back the names and figures written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/readers/cmf_lpar_extract.h"
#include "extraction_fuzz.h"
#include "lpar_extract_checks.h"

namespace {
class ByteChooser : public quellsim::LparChooser {
  public:
    explicit ByteChooser(std::uint8_t b) : b_(b) {}
    void choose(quellsim::ProcessorType, const std::vector<quellsim::ExtractedLpar>& lpars,
                quellsim::LparChooserResult& result) override {
        FUZZ_CHECK(lpars.size() <= static_cast<std::size_t>(quellsim::kMaxExtractedLpars));
        if (lpars.empty() || b_ % 7 == 0) {
            result.cancelled = 1;
            return;
        }
        const auto& row = lpars[b_ % lpars.size()];
        quellsim::chooseLparRow(row.name, row.sharing, result);
    }

  private:
    std::uint8_t b_;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    quellsim::ExtractionOptions options;
    options.timeFilterOn = data[0] & 1;
    options.sysidFilterOn = (data[0] >> 1) & 1;
    options.sysid = "SYS1";
    options.stopMinute = 720;
    quellsim::fuzz::QuietPort port;
    ByteChooser chooser(data[0]);
    quellsim::LparChooserResult result;
    quellsim::ExtractOutput busy("LPAR.RPT");
    const std::string_view report = quellsim::fuzz::reportAfterOptionByte(data, size);
    if (quellsim::extractCmfLparText(report, options, port, chooser, result, busy) !=
        quellsim::ExtractionEnd::Completed)
        return 0;
    const std::string& text = busy.content();
    FUZZ_CHECK(!busy.rowOpen());
    FUZZ_CHECK(quellsim::fuzz::endsWithLineEnd(text));
    FUZZ_CHECK(text.rfind("\"Sysid\",\"Date\",\"Time\",", 0) == 0);
    FUZZ_CHECK(std::count(text.begin(), text.end(), '\n') >= 3);
    quellsim::fuzz::checkLparBusyExtract(text);
    return 0;
}
