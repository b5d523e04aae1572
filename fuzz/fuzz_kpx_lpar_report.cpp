// Fuzz target: the KPX CPU activity report extraction over any bytes.
// Properties: it never crashes or hangs; when it completes, every extract it would write holds
// whole lines only (no row cut short), each busy extract starts with its two header lines, every
// row has the items its header calls for (busy extracts and companions), and the model build
// reads back the names and figures written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "extract/readers/kpx_lpar_extract.h"
#include "extraction_fuzz.h"
#include "lpar_extract_checks.h"

namespace {

// Answers the chooser from the input's first byte: Cancel, or one of the rows.
class ByteChooser : public quellsim::LparChooser {
  public:
    explicit ByteChooser(unsigned char seed) : seed_(seed) {}
    void choose(quellsim::ProcessorType, const std::vector<quellsim::ExtractedLpar>& lpars,
                quellsim::LparChooserResult& result) override {
        if (lpars.size() > static_cast<std::size_t>(quellsim::kMaxExtractedLpars))
            std::abort();
        if (lpars.empty() || seed_ % 4 == 0) {
            result.cancelled = 1;
            return;
        }
        const auto& row = lpars[seed_ % lpars.size()];
        quellsim::chooseLparRow(row.name, row.sharing, result);
        seed_ = static_cast<unsigned char>(seed_ * 31 + 7);
    }

  private:
    unsigned char seed_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    quellsim::ExtractionOptions options;
    options.output1FileName = "LPAR.RPT";
    options.output2FileName = "XETA.RPT";
    options.output3FileName = "YOTA.RPT";
    options.sysidFilterOn = data[0] & 1;
    options.sysid = "SYS1";
    options.timeFilterOn = (data[0] >> 1) & 1;
    options.startMinute = 480;
    options.stopMinute = 1020;
    quellsim::fuzz::QuietPort port;
    ByteChooser chooser(data[0]);
    quellsim::LparChooserResult result;
    quellsim::LparExtractOutputs outputs(options);
    const std::string_view report = quellsim::fuzz::reportAfterOptionByte(data, size);
    const auto end = quellsim::extractKpxLparText(report, options, port, chooser, result, outputs);
    if (end != quellsim::ExtractionEnd::Completed)
        return 0;
    for (const quellsim::ExtractOutput* out : outputs.all()) {
        const std::string& text = out->content();
        FUZZ_CHECK(text.empty() || quellsim::fuzz::endsWithLineEnd(text));
    }
    const std::string& general = outputs.busy[0].content();
    if (general.rfind("\"Sysid\",\"Date\",\"Time\",", 0) != 0 ||
        general.find("\r\n\" \"\r\n") == std::string::npos)
        std::abort();
    for (std::size_t t = 0; t < outputs.busy.size(); ++t) {
        quellsim::fuzz::checkLparBusyExtract(outputs.busy[t].content());
        if (outputs.companion[t])
            quellsim::fuzz::checkLparCompanion(outputs.companion[t]->content());
    }
    return 0;
}
