#include "model/merge_files.h"

#include <filesystem>
#include <system_error>

#include "common/file_replacement.h"
#include "common/text_file.h"

namespace quellsim {

namespace fs = std::filesystem;

std::vector<std::string> mergeLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false; // characters seen since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
            open = true;
        }
    }
    if (open)
        lines.push_back(std::move(line));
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

    std::string merged;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code ec;
        if (fs::is_directory(inputs[i], ec))
            return {MergeOutcome::Status::InputFailed, static_cast<int>(i)};
        const FileContent content = readWholeFile(inputs[i]);
        if (!content.ok())
            return {MergeOutcome::Status::InputFailed, static_cast<int>(i)};
        for (const std::string& line : mergeLines(content.bytes)) {
            merged += line;
            merged += "\r\n";
        }
    }
    if (writeFileAtomically(output, merged))
        return {MergeOutcome::Status::OutputFailed, -1};
    return {};
}

} // namespace quellsim
