/*
 * Checks how noteModelRead and noteModelSaved keep the recent-files list. New paths go on top, the
 * check mark follows the model just read or saved, suppressAdd keeps reads off the list, and a
 * bare default.sim is completed with the program folder.
 */
#include <gtest/gtest.h>

#include "model/recent_files.h"

using namespace quellsim;

namespace {
// Lists the visible entries from top to bottom, marking the checked one with a trailing asterisk.
std::vector<std::string> shown(const RecentFiles& r) {
    std::vector<std::string> out;
    for (int k = 0; k < kRecentFileItems; ++k)
        if (r.visible(k))
            out.push_back(r.captions[k] + (r.checked[k] ? " *" : ""));
    return out;
}
} // namespace

// Paths compare with case, so /m/A.sim is a new entry, and after five distinct paths the oldest
// one, /m/a.sim, falls off. Reading a path already listed reports no change and keeps the order,
// moving only the mark.
TEST(RecentFiles, ReadsPutNewPathsOnTopAndDropTheOldest) {
    struct Step {
        std::string path;
        bool changed;
        std::vector<std::string> shown;
    } steps[] = {
        {"/m/a.sim", true, {"/m/a.sim *"}},
        {"/m/a.sim", false, {"/m/a.sim *"}},
        {"/m/b.sim", true, {"/m/b.sim *", "/m/a.sim"}},
        {"/m/A.sim", true, {"/m/A.sim *", "/m/b.sim", "/m/a.sim"}}, // case counts
        {"/m/c.sim", true, {"/m/c.sim *", "/m/A.sim", "/m/b.sim", "/m/a.sim"}},
        {"/m/d.sim", true, {"/m/d.sim *", "/m/c.sim", "/m/A.sim", "/m/b.sim"}},
        {"/m/b.sim", false, {"/m/d.sim", "/m/c.sim", "/m/A.sim", "/m/b.sim *"}},
    };
    RecentFiles recent;
    Model model;
    for (const auto& s : steps) {
        model.fileName = s.path;
        EXPECT_EQ(noteModelRead(recent, model, "/prog"), s.changed) << s.path;
        EXPECT_EQ(shown(recent), s.shown) << s.path;
    }
}

TEST(RecentFiles, TheCheckMarkFollowsTheModelReadEvenWhenTheListStays) {
    RecentFiles recent;
    Model model;
    for (const char* p : {"/a", "/b", "/a"}) {
        model.fileName = p;
        noteModelRead(recent, model, "/prog");
    }
    EXPECT_EQ(shown(recent), (std::vector<std::string>{"/b", "/a *"}));
    // A read chosen from the list itself leaves the list but still moves the mark.
    recent.suppressAdd = 1;
    model.fileName = "/b";
    EXPECT_FALSE(noteModelRead(recent, model, "/prog"));
    EXPECT_EQ(shown(recent), (std::vector<std::string>{"/b *", "/a"}));
    // The flag is still set for this read, so /elsewhere is not added, and since no entry matches
    // it, no entry stays marked.
    model.fileName = "/elsewhere";
    noteModelRead(recent, model, "/prog");
    EXPECT_EQ(shown(recent), (std::vector<std::string>{"/b", "/a"}));
}

TEST(RecentFiles, BareDefaultSimGetsTheProgramFolder) {
    RecentFiles recent;
    Model model;
    model.fileName = "default.sim";
    EXPECT_TRUE(noteModelRead(recent, model, std::filesystem::path("/opt/quellsim/bin")));
    EXPECT_EQ(model.fileName, "/opt/quellsim/bin/default.sim");
    EXPECT_EQ(recent.captions[0], model.fileName);
    model.fileName = "sub/default.sim"; // only the bare name is completed
    noteModelRead(recent, model, "/opt/quellsim/bin");
    EXPECT_EQ(model.fileName, "sub/default.sim");
}

TEST(RecentFiles, SuppressedReadsLeaveTheListAndTheNameAlone) {
    RecentFiles recent;
    recent.suppressAdd = 1;
    Model model;
    model.fileName = "default.sim";
    EXPECT_FALSE(noteModelRead(recent, model, "/prog"));
    // A suppressed read neither lists the path nor completes the bare name.
    EXPECT_EQ(recent.count, 0);
    EXPECT_EQ(model.fileName, "default.sim");
    EXPECT_TRUE(noteModelSaved(recent, "/saved.sim")); // Save As ignores the flag
    EXPECT_EQ(shown(recent), std::vector<std::string>{"/saved.sim *"});
    // Saving the same path again changes nothing and returns false.
    EXPECT_FALSE(noteModelSaved(recent, "/saved.sim"));
}
