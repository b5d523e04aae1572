/*
 * Turns a model file name typed by the user into the name that is opened or saved: trailing blanks
 * go, a name without an extension gets ".SIM", and on a file system that tells case apart an
 * existing file whose extension differs only in case is taken instead. The two completion
 * functions work on the typed text alone, while matchExtensionCase looks at the folder.
 */
#include "model/model_names.h"

#include <algorithm>
#include <filesystem>

#include "common/fixed_text.h"

namespace quellsim {

std::string completeSaveAsName(const std::string& name, const std::string& previousFileName) {
    const std::string trimmed = TrimTrailingBlanks(name);
    if (trimmed.empty())
        return previousFileName;
    // Only the position of the dot counts, so "PLAN.SIM  " comes back with its blanks, while "A.B"
    // (dot third from the end) becomes "A.B.SIM".
    if (trimmed.size() >= 4 && trimmed[trimmed.size() - 4] == '.')
        return name;
    return trimmed + ".SIM";
}

std::string completeOpenName(const std::string& name, const std::string& previousFileName) {
    const std::string trimmed = TrimTrailingBlanks(name);
    if (trimmed.empty())
        return previousFileName;
    // A dot anywhere counts, also one in a folder name, so "old.d/plan" gets no ".SIM".
    if (trimmed.find('.') == std::string::npos)
        return trimmed + ".SIM";
    return trimmed;
}

namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    // Only A to Z are folded; any other byte must match exactly.
    const auto lower = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string matchExtensionCase(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(name);
    // An existing file or a name without an extension leaves nothing to match.
    if (name.empty() || fs::exists(path, ec) || !path.has_extension())
        return name;
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string found;
    int matches = 0;
    // A listing error ends the loop and leaves ec set, which then returns the name unchanged.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path candidate = it->path().filename();
        // The stem must match exactly and only the extension may differ in case; folders never
        // match.
        if (candidate.stem().string() == stem &&
            sameIgnoringAsciiCase(candidate.extension().string(), extension) && !it->is_directory(ec)) {
            found = candidate.string();
            ++matches;
        }
    }
    // Two candidates such as "plan.sim" and "plan.Sim" are ambiguous, so neither is chosen.
    if (ec || matches != 1)
        return name;
    return (path.parent_path() / found).string();
}

std::string replaceFileQuestion(const std::string& name) {
    return "File " + TrimTrailingBlanks(name) + " already exists, replace it anyway?";
}

} // namespace quellsim
