// What a save, a set or a read is refused with when the file machinery meets a cause the person can
// act on: the cause in the program's words, never the system's own text, and a remedy that very
// person can carry out (what to close, where to save instead, whom to ask), not one only someone
// else could.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class RefusalTextsTest : public ReplacementFolderTest {
  protected:
    RefusalTextsTest() : ReplacementFolderTest("quellsim_refusal_texts_") {}
};

std::function<bool(const std::string&)> named(const std::string& wanted) {
    return [wanted](const std::string& name) { return name == wanted; };
}

bool isNewFile(const std::string& name) {
    return name.ends_with(".partial");
}

// The set's refusal, or "" where it went through.
std::string refusalOf(const std::optional<FileSetReplacement::Failure>& failure) {
    return failure ? failure->text : std::string();
}

} // namespace

TEST_F(RefusalTextsTest, EachRefusalNamesItsCauseAndARemedyItsReaderCanCarryOut) {
    const std::string lock = replacement::lockFileName();
    const struct {
        const char* what;
        bool rootOnly; // the person an ordinary user, in a folder of root's where others may add files
        // What the person is told, in folders a (holding x and m.sim) and b (holding z), each saved
        // into once.
        std::function<std::string(const fs::path& a, const fs::path& b)> told;
        std::string cause, remedy;
    } cases[] = {
        {"too many files open at the lock file", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::Open, a, named(lock), EMFILE);
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "too many files are open", "Close some windows or programs, then save again"},
        {"too many files open at the new file", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::Open, a, isNewFile, EMFILE);
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "too many files are open", "Close some windows or programs, then try again"},
        {"too many files open at a rename", false,
         [&](const fs::path&, const fs::path&) { return replacement::notReplaced(EMFILE); },
         "too many files are open", "close some windows or programs, then save again"},
        {"too many files open at the listing before a read", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::List, a, named("."), EMFILE);
             return tidyBeforeReading(a / "x").refusal();
         },
         "its folder cannot be listed: too many files are open",
         "Close some windows or programs, then read again"},
        {"no lock to spare for the new file", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::Lock, a, isNewFile, ENOLCK);
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "the system has no locks to spare", "Close some windows or programs, then try again"},
        {"no lock to spare at the lock file", false,
         [&](const fs::path& a, const fs::path& b) {
             const FailedLooks failing(LookCall::Lock, a, named(lock), ENOLCK);
             return refusalOf(replaceSet({a / "x", b / "z"}, "new"));
         },
         "the system has no locks to spare", "Close some programs, then save again"},
        {"a read-only disk", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::Open, a, isNewFile, EROFS);
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "the disk is read-only", "Save into a folder on a disk that can be written"},
        {"a file system that refuses locks", false,
         [&](const fs::path& a, const fs::path& b) {
             const FailedLooks failing(LookCall::Lock, a, named(lock), EINVAL);
             return refusalOf(replaceSet({a / "x", b / "z"}, "new"));
         },
         "the file system refuses locks", "Save into a folder on another disk"},
        {"an I/O error at a rename", false,
         [&](const fs::path&, const fs::path&) { return replacement::notReplaced(EIO); },
         "the disk answered with an I/O error",
         "try again once the folder can be reached, or save into another folder"},
        {"an error the program has no words of its own for", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::Open, a, isNewFile, EXDEV);
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "the system refused it (error " + std::to_string(EXDEV) + ")", "Try again, or use another folder"},
        {"a folder the reader may not list", false,
         [&](const fs::path& a, const fs::path&) {
             replacement::BeforeReading told;
             told.file = a / "x";
             told.error = EACCES;
             return told.refusal();
         },
         "its folder cannot be listed: you have no permission for it",
         "Ask the folder's owner to let you list it, then read again"},
        {"a file at the lock file's name the program did not make", false,
         [&](const fs::path& a, const fs::path& b) {
             writeText(a / lock, "a note of the person's");
             return refusalOf(replaceSet({a / "x", b / "z"}, "new"));
         },
         "its file " + lock + " there is not a lock file of the program's",
         "Rename " + lock + " (it may be a file of yours under a second name"},
        {"the folder held by another save", false,
         [&](const fs::path& a, const fs::path&) {
             const replacement::FolderLock holding(a, 0ms);
             return replacement::FolderLock(a, 0ms).refusal(a, true).value_or("");
         },
         "in use by another save that has not ended", "Wait for that save to end, then save again"},
        {"another user's FIFO at the person's lock file name in a sticky folder", true,
         [&](const fs::path& a, const fs::path& b) {
             const std::string own = ".quellsim-lock." + std::to_string(OrdinaryUser::kUid);
             EXPECT_EQ(::mkfifo((a / own).c_str(), 0666), 0); // root's
             EXPECT_EQ(::chmod((a / own).c_str(), 0666), 0);  // whatever the umask took away
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "there is not a regular file", "Ask user 0, whose file it is, or the folder's owner to remove it"},
        {"another user's link at the person's lock file name in a sticky folder", true,
         [&](const fs::path& a, const fs::path& b) {
             const std::string own = ".quellsim-lock." + std::to_string(OrdinaryUser::kUid);
             fs::create_symlink(b / "z", a / own); // root's
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "there is a link", "Ask user 0, whose file it is, or the folder's owner to remove it"},
    };
    const bool asRoot = ::geteuid() == 0;
    const fs::path root = fs::canonical(dir);
    for (const auto& c : cases) {
        if (c.rootOnly && !asRoot)
            continue; // another user's file needs a second user id
        SCOPED_TRACE(c.what);
        const fs::path a = root / "a", b = root / "b";
        for (const fs::path& f : {a, b}) {
            fs::remove_all(f);
            fs::create_directory(f);
        }
        writeText(a / "x", "old x");
        writeText(a / "m.sim", "old m.sim");
        writeText(b / "z", "old z");
        if (c.rootOnly) {
            // A folder of root's that anyone may add files to, as /tmp is; b is the person's.
            fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
            fs::permissions(a, fs::perms::all | fs::perms::sticky_bit);
            for (const fs::path& p : {b, b / "z"})
                ASSERT_TRUE(OrdinaryUser::handOver(p));
        } else {
            ASSERT_EQ(writeFileAtomically(a / "m.sim", "old m.sim"), std::nullopt);
            ASSERT_EQ(writeFileAtomically(b / "z", "old z"), std::nullopt);
        }

        const std::string text = c.told(a, b);
        const std::size_t cause = text.find(c.cause), remedy = text.find(c.remedy);
        EXPECT_NE(cause, std::string::npos) << text;
        EXPECT_NE(remedy, std::string::npos) << text;
        if (cause != std::string::npos && remedy != std::string::npos) {
            EXPECT_LT(cause, remedy) << "the remedy comes before its cause: " << text;
        }
        for (int error = 1; error < 134; ++error)
            EXPECT_EQ(text.find(std::strerror(error)), std::string::npos)
                << "the system's own text \"" << std::strerror(error) << "\": " << text;
    }
}
