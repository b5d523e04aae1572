// Replacing several files as one set: every new file written and the set's records committed
// before the first rename, so that a set cut short at any point is completed or dropped whole
// later (replacement_folder.cpp), never left mixed.

#include "files/file_set_replacement.h"

#include "files/replacement_folder.h"
#include "files/set_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace quellsim {

namespace fs = std::filesystem;
using replacement::FolderLocks;

namespace {

constexpr std::string_view kLeftAsTheyWere = "; the files were left as they were";
constexpr std::string_view kCompletedLater =
    "; the files replaced before it are new, and the next save or read in their folders puts the rest "
    "in place";

bool (*renameCheck)(std::size_t) = nullptr;

// In a folder with the sticky bit a set replaces only its saver's files: the refusal of root's or the
// folder owner's set over others' there (`theirs`: "FILE is NAME's").
std::string othersFilesInSticky(const std::string& theirs) {
    return "The files could not be replaced: in a folder with the sticky bit a set of files replaces only "
           "files of your own, and " +
           theirs +
           "; the files were left as they were. Save each of them by itself, or ask its owner to save it";
}

// The refusal of a set one of whose files, `file`, in a folder with the sticky bit, `maker` made (or
// saved) while the set was being written.
std::string madeMeanwhile(const fs::path& file, uid_t maker) {
    const std::string who = replacement::userName(maker);
    return "The files could not be replaced: " + who + " made " + file.string() +
           " while they were being saved, and in a folder with the sticky bit a set of files replaces only "
           "files of your own; the files were left as they were. Ask " +
           who + " to remove it, or save it under another name";
}

std::optional<replacement::FolderId> idOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return replacement::folderIdOf(st);
}

// A record written into one folder of the set, held as its writer's until it is removed.
struct WrittenRecord {
    int folderFd;
    std::string name;
    replacement::HeldFile held;
};

void removeRecords(std::vector<WrittenRecord>& records) {
    for (const WrittenRecord& r : records) {
        ::unlinkat(r.folderFd, r.name.c_str(), 0);
        ::fsync(r.folderFd);
    }
}

void closeRecords(std::vector<WrittenRecord>& records) {
    records.clear();
}

// Takes a commit back before anything was renamed: its commit record (written last) goes first, so
// that the journals a kill leaves behind say "never committed", then the journals.
void takeBack(std::vector<WrittenRecord>& records) {
    std::rotate(records.begin(), records.end() - 1, records.end());
    removeRecords(records);
    closeRecords(records);
}

} // namespace

FileSetReplacement::~FileSetReplacement() {
    abandon();
}

std::vector<fs::path> FileSetReplacement::folders() const {
    std::vector<fs::path> folders;
    for (const auto& f : files_)
        if (std::find(folders.begin(), folders.end(), f->folder()) == folders.end())
            folders.push_back(f->folder());
    return folders;
}

void FileSetReplacement::abandon() {
    for (auto& f : files_)
        f->abandon();
}

void FileSetReplacement::setRenameCheckForTesting(bool (*check)(std::size_t index)) {
    renameCheck = check;
}

std::size_t FileSetReplacement::add(fs::path path) {
    files_.push_back(std::make_unique<FileReplacement>(std::move(path)));
    return files_.size() - 1;
}

std::optional<FileSetReplacement::Failure> FileSetReplacement::begin() {
    for (auto& f : files_)
        f->fixTarget();
    const auto folders = this->folders();
    auto indexIn = [this](const fs::path& folder) {
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i]->folder() == folder)
                return i;
        return std::size_t{0};
    };
    // Root's or the folder owner's set over others' files in a sticky folder is refused (anyone
    // else is refused such a file by check()). A set refused makes nothing: where the person has no
    // lock file in a folder of it yet, its targets there are judged before one is made.
    const uid_t me = ::geteuid();
    std::string theirs;
    std::optional<std::size_t> first;
    std::vector<fs::path> unlocked;
    for (const fs::path& folder : folders) {
        struct stat st {};
        if (replacement::lockFileMissing(folder, &st))
            unlocked.push_back(folder);
        if (files_.size() < 2 || !replacement::sticky(st) || (me != 0 && st.st_uid != me))
            continue;
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (struct stat target{}; files_[i]->folder() == folder &&
                                      ::lstat(files_[i]->target_.c_str(), &target) == 0 &&
                                      target.st_uid != me) {
                theirs += (first ? ", " : "") + files_[i]->target_.string() + " is " +
                          replacement::userName(target.st_uid) + "'s";
                first = first.value_or(i);
            }
    }
    if (first)
        return Failure{*first, othersFilesInSticky(theirs)};
    for (const fs::path& folder : unlocked)
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i]->folder() == folder)
                if (auto problem = files_[i]->check())
                    return Failure{i, *problem};
    // Checked and made under the folders' locks, taken once for all of it. What killed saves left
    // there is settled at the commit, under the same locks as the records that follow.
    FolderLocks locks(folders, budget_);
    if (locks.busy())
        return Failure{indexIn(locks.busyFolder()), locks.refusal()};
    // Every target is checked before any temporary file is made, so that a refusal leaves no trace.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto problem = files_[i]->check())
            return Failure{i, *problem};
    folderIds_.clear();
    for (auto& f : files_) {
        const auto id = idOf(locks.fdOf(f->folder()));
        folderIds_.push_back(id.value_or(replacement::FolderId{}));
    }
    // Each temporary file under a tag of its own.
    for (std::size_t i = 0; i < files_.size(); ++i) {
        bool taken = true;
        std::optional<std::string> problem;
        for (int attempt = 0; attempt < 8 && taken; ++attempt)
            problem =
                files_[i]->create(*locks.lockOf(files_[i]->folder()), replacement::newTag(), taken, true);
        if (problem || taken) {
            abandon();
            return Failure{i, problem.value_or("Permission denied")};
        }
    }
    begun_ = true;
    return std::nullopt;
}

void FileSetReplacement::write(std::size_t index, std::string_view bytes) {
    if (index < files_.size())
        files_[index]->write(bytes);
}

std::optional<FileSetReplacement::Failure> FileSetReplacement::commit() {
    if (!begun_)
        return Failure{0, std::string(replacement::kNotWrittenCompletely)};
    begun_ = false;
    // Every new file complete and on the disk before anything else is written.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto failure = files_[i]->finish()) {
            abandon();
            return Failure{i, *failure};
        }
    const auto folders = this->folders();
    // A folder moved or replaced since begin() no longer holds the new files made there: it is not
    // locked, and no lock file is made in a folder put at a path since. In the folders that are
    // still the ones the files were made in, a lock file someone removed meanwhile is made again.
    std::vector<replacement::FolderId> expected;
    for (const fs::path& folder : folders)
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i]->folder() == folder) {
                expected.push_back(folderIds_[i]);
                break;
            }
    FolderLocks locks(folders, budget_, replacement::FolderLock::Use::Save, expected);
    if (locks.busy()) {
        abandon();
        std::size_t index = 0;
        while (index + 1 < files_.size() && files_[index]->folder() != locks.busyFolder())
            ++index;
        return Failure{index,
                       locks.lost() ? replacement::folderLost(locks.busyFolder(), true) : locks.refusal()};
    }
    // Its records are written only under every folder's lock, which no tidy can then find unmarked.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (const replacement::FolderLock* lock = locks.lockOf(files_[i]->folder()); !lock->held()) {
            abandon();
            return Failure{i, replacement::folderLockOutOfReach(files_[i]->folder(), lock->cause(),
                                                                lock->remedy(), true)};
        }
    // What killed saves left in each folder is settled, as every save does before it replaces
    // anything there; the sets before this one that are not yet whole, found in the same listing
    // under the locks its records are written under, may still put their new files over its targets,
    // whichever is completed first: this one comes after them, and takes any of those files in
    // place for a target still to be replaced.
    std::vector<replacement::CopiedRecords> copied;
    std::vector<std::vector<replacement::FileStamp>> earlierOf(files_.size());
    for (const fs::path& folder : folders) {
        std::vector<std::string> names, made;
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i]->folder() == folder) {
                names.push_back(files_[i]->target_.filename().string());
                made.push_back(files_[i]->temp_.filename().string());
                indices.push_back(i);
            }
        replacement::EarlierSets earlier;
        copied.push_back(replacement::tidyLockedFolder(folder, *locks.lockOf(folder), budget_,
                                                       locks.heldLocks(), &names, &earlier, &made));
        if (files_.size() == 1)
            continue; // one rename, which no earlier set can come between
        if (earlier.refusal) {
            abandon();
            return Failure{indices[earlier.refused], *earlier.refusal};
        }
        for (std::size_t k = 0; k < indices.size(); ++k)
            earlierOf[indices[k]] = std::move(earlier.newFiles[k]);
    }
    // What the person's copied records found in each folder say of the files renamed there is
    // superseded once they are in place.
    const auto supersede = [&](const fs::path& folder) {
        std::vector<std::string> saved;
        for (const auto& f : files_)
            if (f->folder() == folder)
                saved.push_back(f->target_.filename().string());
        const std::size_t at =
            static_cast<std::size_t>(std::find(folders.begin(), folders.end(), folder) - folders.begin());
        if (at < copied.size())
            replacement::supersedeCopies(*locks.lockOf(folder), copied[at], saved);
    };
    // One file is replaced by one rename: nothing to record.
    if (files_.size() == 1) {
        if (auto failure = files_[0]->putInPlace(locks.fdOf(files_[0]->folder()), true))
            return Failure{0, *failure};
        supersede(files_[0]->folder());
        return std::nullopt;
    }

    // The record: the folders, the first file's first; each target with its new file and the old
    // file it replaces, as they are now.
    replacement::SetRecord record;
    record.commitTag = replacement::newTag();
    record.writer = ::geteuid();
    std::vector<int> folderFds; // of the record's folders
    std::vector<const replacement::FolderLock*> folderLocks;
    std::vector<std::vector<uid_t>> owners; // of the files each of the record's folders replaces
    std::vector<std::size_t> folderOf(files_.size());
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const auto at = std::find_if(record.folders.begin(), record.folders.end(),
                                     [&](const replacement::SetFolder& f) { return f.id == folderIds_[i]; });
        folderOf[i] = static_cast<std::size_t>(at - record.folders.begin());
        if (at == record.folders.end()) {
            record.folders.push_back(
                {files_[i]->folder(), folderIds_[i], record.folders.empty() ? "" : replacement::newTag()});
            folderFds.push_back(locks.fdOf(files_[i]->folder()));
            folderLocks.push_back(locks.lockOf(files_[i]->folder()));
            owners.emplace_back();
        }
        FileReplacement& f = *files_[i];
        replacement::SetEntry e;
        e.folder = folderOf[i];
        e.name = f.target_.filename().string();
        e.tempTag = f.tempTag_;
        e.temp = f.tempStamp_;
        struct stat old {};
        e.hadOld = ::fstatat(folderFds[e.folder], e.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        // A target that cannot be looked at now would be recorded as not there, and the set later
        // taken for one saved over since.
        if (!e.hadOld && errno != ENOENT) {
            const int error = errno;
            abandon();
            return Failure{i, "The file could not be replaced: " + whatFailed(error) +
                                  std::string(kLeftAsTheyWere)};
        }
        // In a folder with the sticky bit the set replaces only the person's own files: one someone
        // else made or saved there since it began is theirs, and none of it is replaced.
        if (e.hadOld && old.st_uid != ::geteuid() && replacement::sticky(folderLocks[e.folder]->folder())) {
            abandon();
            return Failure{i, madeMeanwhile(files_[i]->target_, old.st_uid)};
        }
        if (e.hadOld) {
            e.old = replacement::stampOf(old);
            owners[e.folder].push_back(old.st_uid);
        }
        record.entries.push_back(std::move(e));
    }
    for (std::size_t i = 0; i < record.entries.size(); ++i) {
        replacement::SetEntry& e = record.entries[i];
        for (const replacement::FileStamp& waiting : earlierOf[i])
            if (!(e.hadOld && waiting == e.old))
                e.earlier.push_back(waiting);
        if (e.earlier.size() > replacement::kMaxEarlierNewFiles) {
            abandon();
            return Failure{i, replacement::tooManyEarlierSets(files_[i]->target_)};
        }
    }
    // The record is read back by the reader that judges it after a kill: a record it would refuse
    // would be ignored then, and the set's new files taken for abandoned ones.
    const std::string text = replacement::recordText(record);
    if (!replacement::readRecordText(text)) {
        abandon();
        for (std::size_t i = 0; i < record.entries.size(); ++i)
            for (std::size_t before = 0; before < i; ++before)
                if (record.entries[before].folder == record.entries[i].folder &&
                    record.entries[before].name == record.entries[i].name)
                    return Failure{
                        i, "The file could not be replaced: it is " + files_[before]->path_.string() +
                               " again, under another name of its folder" + std::string(kLeftAsTheyWere)};
        return Failure{0, replacement::notReplaced(ENAMETOOLONG) + std::string(kLeftAsTheyWere)};
    }

    // The journals, then the commit record: from then on the set is new.
    std::vector<WrittenRecord> written;
    const auto indexIn = [&](std::size_t folder) {
        return static_cast<std::size_t>(std::find(folderOf.begin(), folderOf.end(), folder) -
                                        folderOf.begin());
    };
    const auto replaced = [&](std::size_t folder) {
        return replacement::lockFileReplaced(record.folders[folder].path, folderLocks[folder]->name(), true,
                                             folderLocks[folder]->atName());
    };
    auto writeOne = [&](std::size_t at, const std::string& name) -> std::optional<Failure> {
        int error = 0;
        if (auto held = replacement::writeRecord(*folderLocks[at], name, text, owners[at], error)) {
            written.push_back({folderFds[at], name, std::move(*held)});
            return std::nullopt;
        }
        removeRecords(written);
        closeRecords(written);
        abandon();
        const fs::path& folder = record.folders[at].path;
        if (error == ESTALE)
            return Failure{indexIn(at), replaced(at)};
        if (error == replacement::kNotInTheFoldersGroup)
            return Failure{indexIn(at),
                           replacement::recordNotShared(folder, folderLocks[at]->folder().st_gid)};
        if (error == ENOENT && replacement::folderGone(folderFds[at], folder))
            return Failure{indexIn(at), replacement::folderLost(folder, true)};
        return Failure{indexIn(at), replacement::notReplaced(error) + std::string(kLeftAsTheyWere)};
    };
    for (std::size_t j = 1; j < record.folders.size(); ++j)
        if (auto refused = writeOne(j, replacement::journalName(record.folders[j].journalTag)))
            return refused;
    if (auto refused = writeOne(0, replacement::commitName(record.commitTag)))
        return refused;
    // Every record written and held: where each folder's lock file is still the one held, any
    // program that takes a lock file put there after now finds the records held and waits for this
    // set to end. Where one was removed or replaced meanwhile, another program may be committing
    // there under the new one: the commit is taken back, before anything is renamed.
    for (std::size_t j = 0; j < record.folders.size(); ++j)
        if (!folderLocks[j]->stillAtName()) {
            takeBack(written);
            abandon();
            return Failure{indexIn(j), replaced(j)};
        }

    // The new files at names nothing stood at go first: until an old file is replaced, a name someone
    // took meanwhile (in a sticky folder, a file the person may not replace) takes the commit back,
    // those new files going back to the names they waited under, so that every old file stays.
    std::vector<std::size_t> order, atFreeNames;
    for (const bool hadOld : {false, true})
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (record.entries[i].hadOld == hadOld)
                order.push_back(i);
    const auto putBack = [&] {
        for (; !atFreeNames.empty(); atFreeNames.pop_back()) {
            FileReplacement& f = *files_[atFreeNames.back()];
            const int fd = folderFds[folderOf[atFreeNames.back()]];
            if (replacement::stampOf(f.target_) != f.tempStamp_ ||
                ::renameat(fd, f.target_.filename().c_str(), fd, f.temp_.filename().c_str()) != 0)
                return false;
            f.tempMade_ = true;
        }
        return true;
    };
    // In a sticky folder a file made at a free name since the record was written is never renamed
    // over, where the disk can refuse to (EINVAL where it cannot).
    const auto renameIntoPlace = [&](std::size_t i, const std::string& temp, const std::string& name) {
        const int fd = folderFds[folderOf[i]];
        if (!record.entries[i].hadOld && replacement::sticky(folderLocks[folderOf[i]]->folder())) {
            const int done = ::renameat2(fd, temp.c_str(), fd, name.c_str(), RENAME_NOREPLACE);
            if (done == 0 || errno != EINVAL)
                return done == 0;
        }
        return ::renameat(fd, temp.c_str(), fd, name.c_str()) == 0;
    };
    std::optional<Failure> failure;
    std::vector<bool> renamedIn(record.folders.size(), false);
    bool committed = false; // an old file was replaced: the set can only be completed
    for (const std::size_t i : order) {
        FileReplacement& f = *files_[i];
        const int fd = folderFds[folderOf[i]];
        const std::string temp = f.temp_.filename().string(), name = f.target_.filename().string();
        const bool allowed = !renameCheck || renameCheck(i);
        if (allowed && renameIntoPlace(i, temp, name)) {
            f.tempMade_ = false;
            renamedIn[folderOf[i]] = true;
            if (record.entries[i].hadOld)
                committed = true;
            else
                atFreeNames.push_back(i);
            continue;
        }
        const int error = allowed ? errno : EIO;
        // A folder removed since its lock was taken took the new file with it.
        const fs::path& folder = record.folders[folderOf[i]].path;
        const bool lost = error == ENOENT && replacement::folderGone(fd, folder);
        if (!committed && putBack()) {
            // Nothing was replaced: the commit is taken back, and every old file stays.
            for (std::size_t j = 0; j < record.folders.size(); ++j)
                if (renamedIn[j])
                    replacement::syncFile(folderFds[j]);
            takeBack(written);
            abandon();
            struct stat taken {};
            if (::fstatat(fd, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 &&
                taken.st_uid != ::geteuid() && replacement::sticky(folderLocks[folderOf[i]]->folder()))
                return Failure{i, madeMeanwhile(f.target_, taken.st_uid)};
            return Failure{i, lost ? replacement::folderLost(folder, true)
                                   : replacement::notReplaced(error) + std::string(kLeftAsTheyWere)};
        }
        committed = true;
        if (!failure)
            failure = Failure{i, lost ? replacement::folderLost(folder, true, true)
                                      : replacement::notReplaced(error) + std::string(kCompletedLater)};
    }
    // Every rename on the disk before the records that describe them go.
    for (std::size_t j = 0; j < record.folders.size(); ++j)
        if (renamedIn[j])
            replacement::syncFile(folderFds[j]);
    if (failure) {
        // The set is new and cannot be undone: its records and the new files still waiting stay for
        // the next tidy of their folders, which completes it.
        for (auto& f : files_)
            if (f->tempMade_)
                f->leaveForLater();
        closeRecords(written);
        return failure;
    }
    // The journals first, each removal on the disk; the commit record last.
    for (const WrittenRecord& r : written) {
        ::unlinkat(r.folderFd, r.name.c_str(), 0);
        if (&r != &written.back())
            ::fsync(r.folderFd);
    }
    closeRecords(written);
    abandon();
    for (const fs::path& folder : folders)
        supersede(folder);
    return std::nullopt;
}

} // namespace quellsim
