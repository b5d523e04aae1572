#pragma once
// Names and titles of the run wizard's scenario model files.

#include <string>
#include <string_view>

namespace quellsim {

// The baseline path from the text typed on the wizard: cut after its last non-blank character;
// ".SIM" appended when it holds no "." anywhere; `previousFileName` when it is empty or blank.
std::string wizardBaselinePath(std::string_view typed, const std::string& previousFileName);

// The stem of the scenario names: the baseline path without leading and trailing blanks and
// without a last ".SIM" in any case.
std::string scenarioStem(std::string_view baselinePath);

// A text made safe for a file name as it stands (no trimming): every character that would name
// another folder or that a file system refuses replaced by "-".
std::string fileNameSafe(std::string_view text);

// A text that goes into a scenario file name: blanks at both ends removed, and every character
// that would name another folder or that a file system refuses (separators, < > : " | ? *,
// control characters) replaced by "-", so every scenario lands in the baseline's folder.
std::string fileNamePart(std::string_view text);

// The processor description as growth titles write it: blanks at both ends removed, every "/"
// and "\" replaced by "-".
std::string titleDescription(std::string_view description);

// The growth tag: interval type + k + "@" + g + "%-Growth #" + j ("Yearly1@10%-Growth #1").
std::string growthTag(std::string_view intervalType, int interval, float percent, int rate);

// stem + ".CPU#" + i + "." + descr + "." + suffix + ".SIM", descr and suffix made file-name safe.
std::string scenarioFileName(const std::string& stem, int processor, std::string_view description,
                             std::string_view suffix);

// Titles: "Wiz Created " + description + "-Base" (the description only trimmed), and
// "Wiz Created " + titleDescription + "-" + tag.
std::string baseScenarioTitle(std::string_view description);
std::string growthScenarioTitle(std::string_view description, std::string_view tag);

} // namespace quellsim
