#include "model/model_names.h"

#include "common/fixed_text.h"

namespace quellsim {

std::string completeSaveAsName(const std::string& name, const std::string& previousFileName) {
    const std::string trimmed = TrimTrailingBlanks(name);
    if (trimmed.empty())
        return previousFileName;
    if (trimmed.size() >= 4 && trimmed[trimmed.size() - 4] == '.')
        return name;
    return trimmed + ".SIM";
}

std::string completeOpenName(const std::string& name, const std::string& previousFileName) {
    const std::string trimmed = TrimTrailingBlanks(name);
    if (trimmed.empty())
        return previousFileName;
    if (trimmed.find('.') == std::string::npos)
        return trimmed + ".SIM";
    return trimmed;
}

std::string replaceFileQuestion(const std::string& name) {
    return "File " + TrimTrailingBlanks(name) + " already exists, replace it anyway?";
}

} // namespace quellsim
