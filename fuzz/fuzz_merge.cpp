// The merge tool, on files. The input is cut at NUL bytes into up to 25 input files.
// Properties: the output is every input's lines in order, each ended by CR LF, where a line ends at
// CR LF or a lone CR and a last line without an ending counts; merging the output alone gives it
// back unchanged; naming an input as the output is refused and changes no file.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "fuzz_check.h"
#include "model/merge_files.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

// The lines of a text, found another way than the merge finds them: CR LF first becomes CR.
std::string expectedOutput(std::string text) {
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; ++at)
        text.erase(at + 1, 1);
    std::string out;
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find('\r', from)) != std::string::npos; from = cr + 1)
        out += text.substr(from, cr - from) + "\r\n";
    if (from < text.size())
        out += text.substr(from) + "\r\n";
    return out;
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all = fuzz::asText(data, size);
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t nul = all.find('\0', from);
        parts.emplace_back(
            all.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
        if (nul == std::string_view::npos || parts.size() == static_cast<std::size_t>(kMergeInputs))
            break;
        from = nul + 1;
    }
    const fs::path folder = fuzz::scratchFolder();
    std::vector<std::string> inputs;
    std::string expected;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        inputs.push_back((folder / ("in" + std::to_string(i) + ".txt")).string());
        writeFile(inputs.back(), parts[i]);
        expected += expectedOutput(parts[i]);
    }
    const fs::path output = folder / "merged.txt";
    writeFile(output, "old output");

    // An input spelled another way is still the output.
    const std::string sameAsLast = (folder / "." / fs::path(inputs.back()).filename()).string();
    const MergeOutcome refused = mergeTextFiles(inputs, sameAsLast);
    FUZZ_CHECK(refused.status == MergeOutcome::Status::OutputIsInput);
    FUZZ_CHECK(refused.input == static_cast<int>(inputs.size()) - 1);
    FUZZ_CHECK(readWholeFile(inputs.back()).bytes == parts.back());
    FUZZ_CHECK(readWholeFile(output).bytes == "old output");

    const MergeOutcome done = mergeTextFiles(inputs, output.string());
    FUZZ_CHECK(done.status == MergeOutcome::Status::Done);
    const std::string merged = readWholeFile(output).bytes;
    FUZZ_CHECK(merged == expected);
    for (std::size_t i = 0; i < parts.size(); ++i)
        FUZZ_CHECK(readWholeFile(inputs[i]).bytes == parts[i]);

    const fs::path again = folder / "again.txt";
    FUZZ_CHECK(mergeTextFiles({output.string()}, again.string()).status == MergeOutcome::Status::Done);
    FUZZ_CHECK(readWholeFile(again).bytes == merged);
    return 0;
}
