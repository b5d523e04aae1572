/*
 * Keeps the recent model paths newest first, shifting the others down when a new one goes on top
 * and dropping the oldest past four. After every read or save, the check mark is recomputed
 * against the loaded path.
 */
#include "model/recent_files.h"

namespace quellsim {

void RecentFiles::markLoaded(const std::string& loaded) {
    for (int i = 0; i < kRecentFileItems; ++i)
        checked[static_cast<std::size_t>(i)] = visible(i) && captions[static_cast<std::size_t>(i)] == loaded;
}

namespace {
bool addAtTop(RecentFiles& recent, const std::string& path) {
    // Only the shown captions are searched; a path already there keeps its place and is not moved
    // to the top.
    for (int k = 0; k < recent.count && k < kRecentFileItems; ++k)
        if (recent.captions[static_cast<std::size_t>(k)] == path)
            return false;
    // Copying runs from the bottom up, so each caption moves before it is overwritten; the fourth
    // one falls off.
    for (int k = kRecentFileItems - 1; k > 0; --k)
        recent.captions[static_cast<std::size_t>(k)] = recent.captions[static_cast<std::size_t>(k - 1)];
    recent.captions[0] = path;
    if (recent.count < kRecentFileItems)
        ++recent.count;
    return true;
}
} // namespace

bool noteModelRead(RecentFiles& recent, Model& model, const std::filesystem::path& programFolder) {
    bool changed = false;
    if (recent.suppressAdd != 1) {
        // Only the exact bare name is prefixed; any other relative name is added as it stands.
        if (model.fileName == "default.sim")
            model.fileName = (programFolder / "default.sim").string();
        changed = addAtTop(recent, model.fileName);
    }
    recent.markLoaded(model.fileName);
    return changed;
}

bool noteModelSaved(RecentFiles& recent, const std::string& path) {
    const bool changed = addAtTop(recent, path);
    recent.markLoaded(path);
    return changed;
}

} // namespace quellsim
