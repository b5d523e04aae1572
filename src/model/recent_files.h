#pragma once
// The four most recent model files of the File menu, newest first, kept only while the program runs.
// The menu items show captions[0..count-1]; the item of the current model carries the check mark.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/model.h"

namespace quellsim {

inline constexpr int kRecentFileItems = 4;

struct RecentFiles {
    std::array<std::string, kRecentFileItems> captions;
    std::array<bool, kRecentFileItems> checked{};
    std::int16_t count = 0;
    // 1 while the model being read was chosen from the list itself: reads leave the list alone.
    std::int16_t suppressAdd = 0;

    // Whether the k-th item (0-based) is shown.
    bool visible(int k) const { return k >= 0 && k < count; }
    // The check mark goes to the shown item whose path is `loaded` (the model in memory), and to
    // no item when none is. Every read, failed or not, and every Save As ends with this, so the
    // mark never points at a file other than the one loaded.
    void markLoaded(const std::string& loaded);
};

// After a successful model read: unless suppressAdd is set, a bare "default.sim" in Model.fileName
// gets the program's folder in front (in the model itself), and a path not yet among the shown
// captions goes to the top; the check mark goes to the item of the model read. Returns true when
// the list changed.
bool noteModelRead(RecentFiles& recent, Model& model, const std::filesystem::path& programFolder);

// After Save As: a path not yet among the shown captions goes to the top; the check mark goes to
// the item of the path saved; suppressAdd plays no part. Returns true when the list changed.
bool noteModelSaved(RecentFiles& recent, const std::string& path);

} // namespace quellsim
