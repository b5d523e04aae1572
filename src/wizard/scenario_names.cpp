/*
 * Builds the scenario file names and titles from text typed on the run wizard. The typed baseline
 * is completed to a path, and its stem loses one trailing ".SIM". Descriptions and suffixes lose
 * their outer blanks and have unsafe characters replaced by "-", then everything is joined with
 * dots. Two local helpers, blank trimming and the unsafe-character test, are shared by the
 * exported functions.
 */
#include "wizard/scenario_names.h"

#include <algorithm>
#include <cctype>

#include "wizard/growth_plan.h"

namespace quellsim {

namespace {

// Only spaces count as blanks, not tabs, so "  A B  " gives "A B". A text of nothing but spaces
// gives an empty string.
std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Control characters below 0x20 and DEL are unsafe, as are the separators and the characters
// listed. Bytes above 0x7f pass unchanged.
bool unsafeInFileName(unsigned char c) {
    return c < 0x20 || c == 0x7f ||
           std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string wizardBaselinePath(std::string_view typed, const std::string& previousFileName) {
    // Only trailing spaces are cut; leading spaces stay in the path. "MYMODEL  " gives
    // "MYMODEL.SIM". "dir.v2/base" stays as it is, because a dot anywhere, even in a folder name,
    // counts as an extension.
    const auto last = typed.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return previousFileName;
    std::string path(typed.substr(0, last + 1));
    if (path.find('.') == std::string::npos)
        path += ".SIM";
    return path;
}

std::string scenarioStem(std::string_view baselinePath) {
    std::string stem = trimBlanks(baselinePath);
    // The test is case-blind on a copy of the last four characters, so "base.sim" gives "base".
    // Only one ".SIM" goes: "a.SIM.SIM" gives "a.SIM". A stem shorter than four characters is kept
    // whole.
    if (stem.size() >= 4) {
        std::string tail = stem.substr(stem.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (tail == ".SIM")
            stem.resize(stem.size() - 4);
    }
    return stem;
}

std::string fileNameSafe(std::string_view text) {
    std::string part(text);
    for (char& c : part)
        if (unsafeInFileName(static_cast<unsigned char>(c)))
            c = '-';
    return part;
}

std::string fileNamePart(std::string_view text) {
    return fileNameSafe(trimBlanks(text));
}

std::string titleDescription(std::string_view description) {
    std::string d = trimBlanks(description);
    std::replace(d.begin(), d.end(), '/', '-');
    std::replace(d.begin(), d.end(), '\\', '-');
    return d;
}

std::string growthTag(std::string_view intervalType, int interval, float percent, int rate) {
    return std::string(intervalType) + std::to_string(interval) + "@" + growthPercentText(percent) +
           "%-Growth #" + std::to_string(rate);
}

std::string scenarioFileName(const std::string& stem, int processor, std::string_view description,
                             std::string_view suffix) {
    // The suffix is made safe whole, not trimmed: an interval type such as "3 Mons" keeps its blank.
    return stem + ".CPU#" + std::to_string(processor) + "." + fileNamePart(description) + "." +
           fileNameSafe(suffix) + ".SIM";
}

std::string baseScenarioTitle(std::string_view description) {
    return "Wiz Created " + trimBlanks(description) + "-Base";
}

std::string growthScenarioTitle(std::string_view description, std::string_view tag) {
    return "Wiz Created " + titleDescription(description) + "-" + std::string(tag);
}

} // namespace quellsim
