#include "common/file_set_replacement.h"

#include "common/replacement_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quellsim {

namespace fs = std::filesystem;
using replacement::FolderLock;
using replacement::FolderLocks;

namespace {

constexpr std::string_view kLeftAsTheyWere = "; the files were left as they were";

bool (*renameCheck)(std::size_t) = nullptr;
int (*linkCall)(const char*, const char*) = nullptr;

int keepAsSecondName(const char* from, const char* to) {
    return linkCall ? linkCall(from, to) : ::link(from, to);
}

// A file system that has no second names for a file (FAT, some network shares) says so with one
// of these.
bool noSecondNames(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

} // namespace

// The old file of a target while the set is committed.
struct FileSetReplacement::Kept {
    fs::path path;        // ".<name>.<tag>.old" beside the target
    bool exists = false;  // the target had an old file
    bool aside = false;   // no second name: the old file is moved aside just before the new one
    bool inPlace = false; // the kept name holds the old file now
    unsigned long long inode = 0;
};

FileSetReplacement::~FileSetReplacement() {
    abandon();
}

void FileSetReplacement::abandon() {
    for (auto& f : files_)
        f->abandon();
}

void FileSetReplacement::setRenameCheckForTesting(bool (*check)(std::size_t index)) {
    renameCheck = check;
}

void FileSetReplacement::setLinkForTesting(int (*link)(const char* from, const char* to)) {
    linkCall = link;
}

std::size_t FileSetReplacement::add(fs::path path) {
    files_.push_back(std::make_unique<FileReplacement>(std::move(path)));
    return files_.size() - 1;
}

namespace {

std::vector<fs::path> foldersOfFiles(const std::vector<std::unique_ptr<FileReplacement>>& files,
                                     fs::path (*folderOf)(const FileReplacement&)) {
    std::vector<fs::path> folders;
    for (const auto& f : files)
        if (std::find(folders.begin(), folders.end(), folderOf(*f)) == folders.end())
            folders.push_back(folderOf(*f));
    return folders;
}

} // namespace

std::optional<FileSetReplacement::Failure> FileSetReplacement::begin() {
    for (auto& f : files_)
        f->fixTarget();
    const auto folders = foldersOfFiles(files_, [](const FileReplacement& f) { return f.folder(); });
    auto indexIn = [this](const fs::path& folder) {
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i]->folder() == folder)
                return i;
        return std::size_t{0};
    };
    // Tidied, checked and made under the folders' locks, taken once for all of it: another set's
    // kept old files exist only while it holds them, so they are never taken for other names of a
    // target here.
    FolderLocks locks(folders, budget_);
    if (locks.busy())
        return Failure{indexIn(locks.busyFolder()), replacement::folderInUse(locks.busyFolder(), true)};
    for (const fs::path& folder : folders)
        if (const int fd = locks.fdOf(folder); fd >= 0)
            replacement::tidyLockedFolder(folder, fd, budget_, locks.heldFds());
    // Every target is checked before any temporary file is made, so that a refusal leaves no trace.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto problem = files_[i]->check())
            return Failure{i, *problem};
    // One tag for the whole set: its temporary and kept files and its journal are named by it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        tag_ = replacement::newTag();
        bool taken = false;
        for (std::size_t i = 0; i < files_.size() && !taken; ++i)
            if (auto problem = files_[i]->create(tag_, taken); problem && !taken) {
                abandon();
                return Failure{i, *problem};
            }
        if (!taken) {
            begun_ = true;
            return std::nullopt;
        }
        abandon();
    }
    return Failure{0, "Permission denied"};
}

void FileSetReplacement::write(std::size_t index, std::string_view bytes) {
    if (index < files_.size())
        files_[index]->write(bytes);
}

std::optional<FileSetReplacement::Failure> FileSetReplacement::renameAll(std::vector<Kept>& kept) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        FileReplacement& f = *files_[i];
        Kept& k = kept[i];
        const bool allowed = !renameCheck || renameCheck(i);
        int error = allowed ? 0 : EIO;
        if (!error && k.aside) {
            if (::rename(f.target_.c_str(), k.path.c_str()) == 0)
                k.inPlace = true;
            else
                error = errno;
        }
        if (!error) {
            if (::rename(f.temp_.c_str(), f.target_.c_str()) == 0) {
                f.tempMade_ = false;
                continue;
            }
            error = errno;
        }
        // This target and the ones replaced already get their old files back; a target that had
        // none goes again.
        if (k.aside && k.inPlace && ::rename(k.path.c_str(), f.target_.c_str()) == 0)
            k.inPlace = false;
        for (std::size_t j = i; j-- > 0;) {
            FileReplacement& done = *files_[j];
            if (kept[j].inPlace && ::rename(kept[j].path.c_str(), done.target_.c_str()) == 0)
                kept[j].inPlace = false;
            else if (!kept[j].exists)
                ::unlink(done.target_.c_str());
        }
        return Failure{i, replacement::notReplaced(error)};
    }
    return std::nullopt;
}

std::optional<FileSetReplacement::Failure> FileSetReplacement::commit() {
    if (!begun_)
        return Failure{0, std::string(replacement::kNotWrittenCompletely)};
    begun_ = false;
    // Every new file complete and on the disk before any old one is touched.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto failure = files_[i]->finish()) {
            abandon();
            return Failure{i, *failure};
        }
    const auto folders = foldersOfFiles(files_, [](const FileReplacement& f) { return f.folder(); });
    FolderLocks locks(folders, budget_);
    if (locks.busy()) {
        abandon();
        std::size_t index = 0;
        while (index + 1 < files_.size() && files_[index]->folder() != locks.busyFolder())
            ++index;
        return Failure{index, replacement::folderInUse(locks.busyFolder(), true)};
    }
    // One file is replaced by one rename: nothing to undo, nothing to complete.
    if (files_.size() == 1) {
        if (auto failure = files_[0]->putInPlace())
            return Failure{0, *failure};
        return std::nullopt;
    }
    // Each old file kept under a second name, so that a failed rename can put it back. Where the
    // file system has none, it is moved aside at its turn instead.
    std::vector<Kept> kept(files_.size());
    auto dropKept = [&kept] {
        for (Kept& k : kept)
            if (k.inPlace && !k.aside)
                ::unlink(k.path.c_str());
    };
    std::vector<replacement::JournalEntry> entries;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        FileReplacement& f = *files_[i];
        Kept& k = kept[i];
        struct stat st {};
        if (::lstat(f.target_.c_str(), &st) == 0) {
            k.exists = true;
            k.inode = st.st_ino;
            k.path = f.folder() / replacement::keptName(f.target_, tag_);
            if (keepAsSecondName(f.target_.c_str(), k.path.c_str()) == 0) {
                k.inPlace = true;
            } else if (noSecondNames(errno)) {
                k.aside = true;
            } else {
                const int error = errno;
                dropKept();
                abandon();
                return Failure{i, replacement::notReplaced(error) + std::string(kLeftAsTheyWere)};
            }
        }
        entries.push_back({f.folder(), f.target_.filename().string(), f.tempInode_, k.exists ? k.inode : 0});
    }
    const std::string journalName = replacement::journalName(tag_);
    const std::string journal = replacement::journalText(entries);
    std::vector<int> journals;
    auto dropJournals = [&] {
        for (std::size_t n = 0; n < journals.size(); ++n) {
            ::unlink((folders[n] / journalName).c_str());
            replacement::syncFolder(folders[n]);
            ::close(journals[n]);
        }
        journals.clear();
    };
    for (const fs::path& folder : folders) {
        std::string error;
        const int fd = replacement::writeJournal(folder, journalName, journal, error);
        if (fd < 0) {
            dropJournals();
            dropKept();
            abandon();
            return Failure{0, "The file could not be replaced: " + error + std::string(kLeftAsTheyWere)};
        }
        journals.push_back(fd);
    }
    if (auto failure = renameAll(kept)) {
        for (const fs::path& folder : folders)
            replacement::syncFolder(folder);
        dropKept();
        dropJournals();
        abandon();
        return failure;
    }
    // The kept old files go before the journals: a kill in between leaves a journal whose set is
    // complete, never a kept file without its journal.
    for (Kept& k : kept)
        if (k.inPlace)
            ::unlink(k.path.c_str());
    for (const fs::path& folder : folders)
        replacement::syncFolder(folder);
    dropJournals();
    abandon();
    return std::nullopt;
}

} // namespace quellsim
