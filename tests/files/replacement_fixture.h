#pragma once
// What the tests of file replacement share: a folder of their own for each test, the helpers that
// plant and look at files there, and a set replaced in one go.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/set_record.h"
#include "files/text_file.h"
#include "held_in_child.h"

namespace quellsim::test {

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// What `path` holds, as the program reads it; empty where it cannot be read.
inline std::string textOf(const std::filesystem::path& path) {
    return readWholeFile(path).bytes;
}

// Binds a socket at `name` in the current folder (a socket's path is short), leaving it there as a
// socket file once it is closed: something at a name the program uses that is no regular file.
inline bool makeSocket(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

inline unsigned long long inodeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The names in `folder` that begin with a dot: what a replacement leaves while it works. The lock
// file, which stays for good in every folder saved into, is not among them.
inline std::set<std::string> hiddenFiles(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (const std::string name = e.path().filename().string();
            name.front() == '.' && !replacement::isLockFileName(name))
            names.insert(name);
    return names;
}

// The names of the records of sets in `folder`.
inline std::set<std::string> recordNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> records;
    for (const std::string& name : hiddenFiles(folder))
        if (name.starts_with(".quellsim-set."))
            records.insert(name);
    return records;
}

// A writer at work on `file`: a child process that holds it as a writer holds every file it makes
// (a write lock on its first byte), until this object goes.
class LiveWriter {
  public:
    explicit LiveWriter(const std::filesystem::path& file)
        : child_([&] {
              const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
              // Left to the child's end, which holds the lock until then.
              const auto* held = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
              return held && held->held() ? 1 : 0;
          }) {}
    LiveWriter(const LiveWriter&) = delete;
    LiveWriter& operator=(const LiveWriter&) = delete;
    bool holding() const { return child_.answer() == 1; }

  private:
    HeldInChild child_;
};

// The folder `f`, made anew with `mode`, of `owner` and group `group`, holding x and z ("old"),
// files of `fileOwner` in `fileGroup` with `fileMode`: a folder several people save into, made by
// a test that runs as root.
inline std::filesystem::path peoplesFolder(const std::filesystem::path& f, mode_t mode, uid_t owner,
                                           gid_t group, uid_t fileOwner, gid_t fileGroup, mode_t fileMode) {
    std::filesystem::remove_all(f);
    std::filesystem::create_directory(f);
    for (const char* file : {"x", "z"}) {
        writeText(f / file, "old");
        EXPECT_EQ(::chown((f / file).c_str(), fileOwner, fileGroup), 0);
        EXPECT_EQ(::chmod((f / file).c_str(), fileMode), 0);
    }
    EXPECT_EQ(::chown(f.c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(f.c_str(), mode), 0);
    return f;
}

// Replaces `targets` with `text` as one set: the refusal of its beginning or of its commit, if any.
inline std::optional<FileSetReplacement::Failure>
replaceSet(const std::vector<std::filesystem::path>& targets, const std::string& text) {
    FileSetReplacement set;
    for (const std::filesystem::path& t : targets)
        set.add(t);
    if (auto refused = set.begin())
        return refused;
    for (std::size_t i = 0; i < targets.size(); ++i)
        set.write(i, text);
    return set.commit();
}

// What a set over `targets` (real paths, the first one's folder first) leaves when its writer is
// killed once its records are written: the lock file it made in each folder, each target's new file
// ("new " and the target's name) waiting under a name of its own, a journal in every folder but
// the first, and, when `committed`, the commit record in the first. Gives the record, which
// plantRecords writes again after a test has changed it.
inline void plantRecords(const replacement::SetRecord& record, bool committed) {
    for (const replacement::SetFolder& f : record.folders)
        EXPECT_TRUE(replacement::FolderLock(f.path, std::chrono::milliseconds{0}).tidies()) << f.path;
    const std::string text = replacement::recordText(record);
    for (std::size_t j = 1; j < record.folders.size(); ++j)
        writeText(record.folders[j].path / replacement::journalName(record.folders[j].journalTag), text);
    if (committed)
        writeText(record.folders[0].path / replacement::commitName(record.commitTag), text);
}

inline replacement::SetRecord leaveKilledSet(const std::vector<std::filesystem::path>& targets,
                                             bool committed) {
    replacement::SetRecord record;
    record.commitTag = replacement::newTag();
    for (const std::filesystem::path& t : targets) {
        const std::filesystem::path folder = t.parent_path();
        std::size_t at = 0;
        while (at < record.folders.size() && record.folders[at].path != folder)
            ++at;
        if (at == record.folders.size())
            record.folders.push_back({folder, *replacement::folderIdOf(folder),
                                      record.folders.empty() ? "" : replacement::newTag()});
        replacement::SetEntry e;
        e.folder = at;
        e.name = t.filename().string();
        e.tempTag = replacement::newTag();
        const std::filesystem::path temp = folder / replacement::partialName(e.name, e.tempTag);
        writeText(temp, "new " + e.name);
        e.temp = *replacement::stampOf(temp);
        if (const auto old = replacement::stampOf(t)) {
            e.hadOld = true;
            e.old = *old;
        }
        record.entries.push_back(std::move(e));
    }
    plantRecords(record, committed);
    return record;
}

// A fresh folder `dir` for each test, named after the test so that two runs never share one, and
// the current folder as it was before the test changed it.
class ReplacementFolderTest : public ::testing::Test {
  protected:
    explicit ReplacementFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        home = std::filesystem::current_path();
    }
    void TearDown() override {
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::filesystem::path home;

  private:
    std::string prefix_;
};

} // namespace quellsim::test
