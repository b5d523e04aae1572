// What a save, a set or a read is refused with when the file machinery meets a cause the person can
// act on: the cause in the program's words, never the system's own text, and a remedy that very
// person can carry out (what to close, where to save instead, whom to ask), not one only someone
// else could.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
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

// Runs a table of cases, each of which provokes one refusal from the file machinery and gives back
// its text. A case provokes it by failing one call with a chosen error number, by planting a file,
// FIFO or link at a name the program uses, by changing owners and modes, or by mounting a folder
// read-only in a child process. Before each case the test makes folders a and b anew and, where no
// second user is needed, saves into each once. It checks that each text holds the cause and then
// the remedy, holds no remedy the person could not carry out, and holds no error text of the
// system's own. Cases that need root are skipped when the test does not run as root.
class RefusalTextsTest : public ReplacementFolderTest {
  protected:
    RefusalTextsTest() : ReplacementFolderTest("quellsim_refusal_texts_") {}
};

// The wanted name is captured by copy, so the test stays valid after the string it was made from
// is gone.
std::function<bool(const std::string&)> named(const std::string& wanted) {
    return [wanted](const std::string& name) { return name == wanted; };
}

// Matches the new file whatever tag comes before ".partial", so the failure reaches the new file
// and not the lock file or the target.
bool isNewFile(const std::string& name) {
    return name.ends_with(".partial");
}

// The set's refusal, or "" where it went through.
std::string refusalOf(const std::optional<FileSetReplacement::Failure>& failure) {
    return failure ? failure->text : std::string();
}

// What `work` gives, done in a child process, whose mounts are its own and go with it.
std::string inChild(const std::function<std::string()>& work) {
    // The child's memory is its own, so its text comes back through a pipe.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    // When fork fails, `child` is -1 and only the parent goes on: the read below finds end of file
    // at once, and "no child" is given.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The write end is the child's only way back; its read end is closed just above.
        const std::string text = work();
        // A write may take less than it is given, so the text goes in pieces until all is written
        // or a write fails, which leaves the text cut short.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(pipeFds[1], text.data() + at, text.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // End of file comes only once both write ends are closed: the parent's own just above, and the
    // child's when it exits.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    // Reaping the child ends it for good, and its mounts go with it.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child > 0 ? text : "no child";
}

// Told where the folder could not be mounted read-only (no rights to mount): the case is left out.
constexpr const char* kNoMount = "no read-only mount";

// Folder `a`, in a mount namespace of the calling process's own, mounted read-only on itself.
bool mountedReadOnly(const fs::path& a) {
    // Each step runs only if the one before it succeeded. Making "/" recursively private keeps the
    // mounts that follow from spreading to the system's other mount namespaces. A bind mount of a
    // onto itself only takes the read-only flag through the remount that follows. Called inside
    // inChild, so the namespace ends with that child.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(a.c_str(), a.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, a.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

} // namespace

TEST_F(RefusalTextsTest, EachRefusalNamesItsCauseAndARemedyItsReaderCanCarryOut) {
    // The lock file's name, used both to aim failures at it and to plant files under it.
    const std::string lock = replacement::lockFileName();
    const struct {
        const char* what;
        bool rootOnly; // the person an ordinary user, in a folder of root's where others may add files
        // What the person is told, in folders a (holding x and m.sim) and b (holding z), each saved
        // into once.
        std::function<std::string(const fs::path& a, const fs::path& b)> told;
        // Each is looked for as a part of the text, and the cause must come first.
        std::string cause, remedy;
        // Left empty where there is nothing the text must leave out.
        std::string notTold = {}; // a remedy the person could not carry out
    } cases[] = {
        {"too many files open at the lock file", false,
         [&](const fs::path& a, const fs::path&) {
             // Kept in a named local, so it lasts until the save below has finished.
             const FailedLooks failing(LookCall::Open, a, named(lock), EMFILE);
             // A save that goes through gives "", in which neither cause nor remedy is found, so
             // the case fails.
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
        {"a read-only disk at a rename", false,
         [&](const fs::path&, const fs::path&) { return replacement::notReplaced(EROFS); },
         "the disk is read-only", "save into a folder on a disk that can be written"},
        {"an error the program has no words of its own for", false,
         [&](const fs::path& a, const fs::path&) {
             const FailedLooks failing(LookCall::Open, a, isNewFile, EXDEV);
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "the system refused it (error " + std::to_string(EXDEV) + ")", "Try again, or use another folder"},
        {"a folder the reader may not list", false,
         [&](const fs::path& a, const fs::path&) {
             // Built by hand with EACCES, so that only its refusal's text is tested.
             replacement::BeforeReading told;
             told.file = a / "x";
             told.error = EACCES;
             return told.refusal();
         },
         "its folder cannot be listed: you have no permission for it",
         "Ask the folder's owner to let you list it, then read again"},
        {"a file at the lock file's name the program did not make", false,
         [&](const fs::path& a, const fs::path& b) {
             // A file that the program did not make as a lock file, planted at the lock file's
             // name before the set begins.
             writeText(a / lock, "a note of the person's");
             return refusalOf(replaceSet({a / "x", b / "z"}, "new"));
         },
         "its file " + lock + " there is not a lock file of the program's",
         "Rename " + lock + " (it may be a file of yours under a second name"},
        {"the folder held by another save", false,
         [&](const fs::path& a, const fs::path&) {
             // `holding` stays alive through the whole return statement, so the second lock on the
             // same folder is made while the first is still held.
             const replacement::FolderLock holding(a, 0ms);
             return replacement::FolderLock(a, 0ms).refusal(a, true).value_or("");
         },
         "in use by another save that has not ended", "Wait for that save to end, then save again"},
        {"another user's FIFO at the person's lock file name in a sticky folder", true,
         [&](const fs::path& a, const fs::path& b) {
             // Each person has a lock file name of their own, ending in their user id.
             const std::string own = ".quellsim-lock." + std::to_string(OrdinaryUser::kUid);
             EXPECT_EQ(::mkfifo((a / own).c_str(), 0666), 0); // root's
             EXPECT_EQ(::chmod((a / own).c_str(), 0666), 0);  // whatever the umask took away
             // `user` is made only after the planting above, which is done as root.
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "there is not a regular file", "Ask root, whose file it is, or the folder's owner to remove it"},
        {"another user's link at the person's lock file name in a sticky folder", true,
         [&](const fs::path& a, const fs::path& b) {
             const std::string own = ".quellsim-lock." + std::to_string(OrdinaryUser::kUid);
             // The link points at b/z, a file that is the person's.
             fs::create_symlink(b / "z", a / own); // root's
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "there is a link", "Ask root, whose file it is, or the folder's owner to remove it"},
        {"another user's file at the person's lock file name in a sticky folder", true,
         [&](const fs::path& a, const fs::path& b) {
             const std::string own = ".quellsim-lock." + std::to_string(OrdinaryUser::kUid);
             writeText(a / own, ""); // root's
             // Others may read it but not write it.
             EXPECT_EQ(::chmod((a / own).c_str(), 0644), 0);
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "there is root's, and only they or the folder's owner may remove it",
         "Ask them to remove it, or save into another folder", "Remove "},
        {"another user's file at the person's lock file name in the person's own sticky folder", true,
         [&](const fs::path& a, const fs::path& b) {
             // This case bans "Ask " where the one before bans "Remove ". The person may remove
             // the file only when the folder is theirs.
             const std::string own = ".quellsim-lock." + std::to_string(OrdinaryUser::kUid);
             writeText(a / own, ""); // root's
             EXPECT_TRUE(OrdinaryUser::handOver(a));
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "there is root's, and only they or the folder's owner may remove it",
         "Remove .quellsim-lock." + std::to_string(OrdinaryUser::kUid) + " (the next save makes it again)",
         "Ask "},
        {"a user who may not write the team's file, in a folder they may not write", true,
         [&](const fs::path& a, const fs::path& b) {
             // The team's folder (root's group), its lock file made by a member's save.
             EXPECT_EQ(::chmod(a.c_str(), 0775), 0);
             // The save must go through here, made as root, before `user` is made.
             EXPECT_EQ(writeFileAtomically(a / "x", "the team's x"), std::nullopt);
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return refusalOf(replaceSet({a / "x", b / "z"}, "new"));
         },
         "The file is root's and you may not write it",
         "ask them to let you write it, or save it under another name", lock},
        {"a user who may not write the folder", true,
         [&](const fs::path& a, const fs::path& b) {
             EXPECT_EQ(::chmod(a.c_str(), 0775), 0);
             EXPECT_EQ(writeFileAtomically(a / "x", "the team's x"), std::nullopt);
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             // The target is y, which a does not hold, so the cause asked for is about the folder
             // and not about an existing file.
             return refusalOf(replaceSet({a / "y", b / "z"}, "new"));
         },
         "You may not save into the folder " + (fs::canonical(dir) / "a").string() + ", which is root's",
         "ask them to let you save there, or save into another folder", lock},
        {"the person's own read-only file", false,
         [&](const fs::path& a, const fs::path&) {
             // Lets others into the test's folder, so that the person can reach a.
             fs::permissions(a.parent_path(),
                             fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
             // The folder, the file and the lock file made by the save before the case are all
             // handed over, so nothing in a is root's.
             for (const fs::path& p : {a, a / "m.sim", a / lock})
                 EXPECT_TRUE(OrdinaryUser::handOver(p));
             // Only the owner may read it, and no one may write it, so a file of the person's own
             // is read-only to them.
             fs::permissions(a / "m.sim", fs::perms::owner_read);
             const OrdinaryUser user;
             EXPECT_TRUE(user.ok());
             return writeFileAtomically(a / "m.sim", "saved").value_or("");
         },
         "The file is read-only", "make it writable, or save it under another name"},
        {"a read-only file system", true,
         [&](const fs::path& a, const fs::path& b) {
             // Run in a child, so the read-only mount and its namespace never reach the test's
             // process or the folders later cases make.
             return inChild([&] {
                 if (!mountedReadOnly(a))
                     return std::string(kNoMount);
                 // Both refusals are joined; `find` takes the first place each part appears, in
                 // either of them.
                 return writeFileAtomically(a / "x", "saved").value_or("") + "\n" +
                        refusalOf(replaceSet({a / "x", b / "z"}, "new"));
             });
         },
         "the disk is read-only", "Save into a folder on a disk that can be written"},
    };
    // Decides which cases run: those marked rootOnly need root's rights.
    const bool asRoot = ::geteuid() == 0;
    // Links in the temporary folder's path are resolved, so paths in a refusal match the folder
    // the table names with fs::canonical.
    const fs::path root = fs::canonical(dir);
    for (const auto& c : cases) {
        if (c.rootOnly && !asRoot)
            continue; // another user's file needs a second user id, a mount root's rights
        SCOPED_TRACE(c.what);
        const fs::path a = root / "a", b = root / "b";
        // Each case gets a and b made anew, so no file, lock or mode of an earlier case stays
        // behind.
        for (const fs::path& f : {a, b}) {
            fs::remove_all(f);
            fs::create_directory(f);
        }
        writeText(a / "x", "old x");
        writeText(a / "m.sim", "old m.sim");
        writeText(b / "z", "old z");
        // Gives the test's folder read and exec for others, and makes a writable by everyone with
        // the sticky bit set.
        if (c.rootOnly) {
            // A folder of root's that anyone may add files to, as /tmp is; b is the person's.
            fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
            fs::permissions(a, fs::perms::all | fs::perms::sticky_bit);
            for (const fs::path& p : {b, b / "z"})
                ASSERT_TRUE(OrdinaryUser::handOver(p));
        } else {
            // Saves once into a and b, so each holds its lock file before the case begins.
            ASSERT_EQ(writeFileAtomically(a / "m.sim", "old m.sim"), std::nullopt);
            ASSERT_EQ(writeFileAtomically(b / "z", "old z"), std::nullopt);
        }

        const std::string text = c.told(a, b);
        // A case that could not mount is reported and skipped, not failed.
        if (text == kNoMount) {
            std::cout << "left out (no rights to mount): " << c.what << "\n";
            continue;
        }
        // Both are searched for even when notTold is checked, so each check reports on its own.
        const std::size_t cause = text.find(c.cause), remedy = text.find(c.remedy);
        if (!c.notTold.empty()) {
            EXPECT_EQ(text.find(c.notTold), std::string::npos) << text;
        }
        EXPECT_NE(cause, std::string::npos) << text;
        EXPECT_NE(remedy, std::string::npos) << text;
        // The order is checked only when both were found, so a missing part gives one failure, not
        // two.
        if (cause != std::string::npos && remedy != std::string::npos) {
            EXPECT_LT(cause, remedy) << "the remedy comes before its cause: " << text;
        }
        // Checks every error number from 1 to 133, so no text of the system's own shows through
        // the refusal.
        for (int error = 1; error < 134; ++error)
            EXPECT_EQ(text.find(std::strerror(error)), std::string::npos)
                << "the system's own text \"" << std::strerror(error) << "\": " << text;
    }
}
