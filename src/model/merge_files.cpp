#include "model/merge_files.h"

#include <filesystem>
#include <system_error>

#include "common/file_replacement.h"
#include "common/text_file.h"

namespace quellsim {

namespace fs = std::filesystem;

namespace {

// Calls `take` with each line of `text` as the merge sees them, in place.
template <class Take> void forEachMergeLine(std::string_view text, Take take) {
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find('\r', from)) != std::string_view::npos;) {
        take(text.substr(from, cr - from));
        from = cr + 1;
        if (from < text.size() && text[from] == '\n')
            ++from;
    }
    if (from < text.size())
        take(text.substr(from));
}

// The merged lines go to the output's temporary file in pieces of this size.
constexpr std::size_t kMergeWritePiece = std::size_t{1} << 20;

} // namespace

std::vector<std::string> mergeLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachMergeLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> mergeInputsInUse(const std::vector<std::string>& names) {
    std::vector<std::string> used;
    for (const std::string& n : names) {
        if (n.empty() || used.size() == static_cast<std::size_t>(kMergeInputs))
            break;
        used.push_back(n);
    }
    return used;
}

MergeOutcome mergeTextFiles(const std::vector<std::string>& inputs, const std::string& output) {
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (sameFile(inputs[i], output))
            return {MergeOutcome::Status::OutputIsInput, static_cast<int>(i)};

    // The inputs are read one at a time and their lines go straight to the output's temporary
    // file, so the merge holds one input and a piece of the output, never all of them. An input
    // that fails is still reported before an output that cannot be made, as when every input was
    // read first: the inputs are read on to find one.
    FileReplacement out(output);
    const bool outputMade = !out.begin();
    std::string piece;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code ec;
        if (fs::is_directory(inputs[i], ec))
            return {MergeOutcome::Status::InputFailed, static_cast<int>(i)};
        const FileContent content = readWholeFile(inputs[i]);
        if (!content.ok())
            return {MergeOutcome::Status::InputFailed, static_cast<int>(i)};
        if (!outputMade)
            continue;
        forEachMergeLine(content.bytes, [&](std::string_view line) {
            piece += line;
            piece += "\r\n";
            if (piece.size() >= kMergeWritePiece) {
                out.write(piece);
                piece.clear();
            }
        });
    }
    if (!outputMade)
        return {MergeOutcome::Status::OutputFailed, -1};
    out.write(piece);
    if (out.commit())
        return {MergeOutcome::Status::OutputFailed, -1};
    return {};
}

} // namespace quellsim
