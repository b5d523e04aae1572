#include "model/recent_files.h"

namespace quellsim {

void RecentFiles::checkOnly(int k) {
    for (int i = 0; i < kRecentFileItems; ++i)
        checked[static_cast<std::size_t>(i)] = i == k;
}

namespace {
bool addAtTop(RecentFiles& recent, const std::string& path) {
    for (int k = 0; k < recent.count && k < kRecentFileItems; ++k)
        if (recent.captions[static_cast<std::size_t>(k)] == path)
            return false;
    for (int k = kRecentFileItems - 1; k > 0; --k)
        recent.captions[static_cast<std::size_t>(k)] = recent.captions[static_cast<std::size_t>(k - 1)];
    recent.captions[0] = path;
    if (recent.count < kRecentFileItems)
        ++recent.count;
    recent.checkOnly(0);
    return true;
}
} // namespace

bool noteModelRead(RecentFiles& recent, Model& model, const std::filesystem::path& programFolder) {
    if (recent.suppressAdd == 1)
        return false;
    if (model.fileName == "default.sim")
        model.fileName = (programFolder / "default.sim").string();
    return addAtTop(recent, model.fileName);
}

bool noteModelSaved(RecentFiles& recent, const std::string& path) {
    return addAtTop(recent, path);
}

} // namespace quellsim
