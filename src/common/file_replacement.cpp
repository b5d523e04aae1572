#include "common/file_replacement.h"

#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <limits>
#include <system_error>

namespace quellsim {

namespace fs = std::filesystem;

namespace {

// Symbolic links are followed to the file they finally name, so that a save replaces that file
// and leaves the link a link. A relative link is taken from the folder of the link. A loop, or a
// chain too long to be meant, ends on a link, which the caller refuses to replace.
fs::path fileNamedBy(const fs::path& path) {
    fs::path p = path;
    std::error_code ec;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hop) {
        fs::path next = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p;
}

fs::path folderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// Temporary files of a save are named ".<file name>.<process>-<count>.partial" in the file's own
// folder (a rename only replaces atomically within one file system), hidden from the file lists.
// The old files a set replacement keeps until it is done are named the same way, and so are the
// journals while they are written.
constexpr std::string_view kPartialSuffix = ".partial";
constexpr std::string_view kJournalPrefix = ".quellsim-set.";
constexpr std::string_view kJournalSuffix = ".journal";

std::string processTag() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

fs::path partialFor(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + "." + processTag() + std::string(kPartialSuffix));
}

// The process of a "<process>-<count>" tag; no value when the text is not one.
std::optional<pid_t> processOfTag(std::string_view tag) {
    const std::size_t dash = tag.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == tag.size() ||
        tag.find_first_not_of("0123456789-") != std::string_view::npos || tag.find('-', dash + 1) != tag.npos)
        return std::nullopt;
    long long pid = 0;
    const auto [end, ec] = std::from_chars(tag.data(), tag.data() + dash, pid);
    if (ec != std::errc() || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

std::optional<pid_t> partialProcess(std::string_view name) {
    if (name.size() <= kPartialSuffix.size() || name[0] != '.' || !name.ends_with(kPartialSuffix))
        return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - kPartialSuffix.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot < 2)
        return std::nullopt;
    return processOfTag(stem.substr(dot + 1));
}

std::optional<pid_t> journalProcess(std::string_view name) {
    if (name.size() <= kJournalPrefix.size() + kJournalSuffix.size() || !name.starts_with(kJournalPrefix) ||
        !name.ends_with(kJournalSuffix))
        return std::nullopt;
    return processOfTag(
        name.substr(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - kJournalSuffix.size()));
}

// A process id names no process (a process of another user still counts as running).
bool processGone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A set's journal: a first line, then for every target four texts each ended by a NUL (a file name
// holds no NUL): the temporary file, the target, the name keeping the old file (empty when there
// is none) and the temporary file's inode number, which the target has once it was renamed.
constexpr std::string_view kJournalHead = "quellsim file set 1\n";

struct JournalEntry {
    fs::path temp, target, backup;
    unsigned long long inode = 0;
};

std::string journalText(const std::vector<JournalEntry>& entries) {
    std::string text(kJournalHead);
    for (const JournalEntry& e : entries)
        for (const std::string& field :
             {e.temp.string(), e.target.string(), e.backup.string(), std::to_string(e.inode)}) {
            text += field;
            text += '\0';
        }
    return text;
}

std::optional<std::vector<JournalEntry>> readJournal(std::string_view text) {
    if (!text.starts_with(kJournalHead))
        return std::nullopt;
    text.remove_prefix(kJournalHead.size());
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (fields.empty() || fields.size() % 4 != 0)
        return std::nullopt;
    std::vector<JournalEntry> entries;
    for (std::size_t i = 0; i < fields.size(); i += 4) {
        JournalEntry e{fs::path(fields[i]), fs::path(fields[i + 1]), fs::path(fields[i + 2]), 0};
        const auto [end, ec] =
            std::from_chars(fields[i + 3].data(), fields[i + 3].data() + fields[i + 3].size(), e.inode);
        if (ec != std::errc() || end != fields[i + 3].data() + fields[i + 3].size() || e.temp.empty() ||
            e.target.empty())
            return std::nullopt;
        entries.push_back(std::move(e));
    }
    return entries;
}

// The folders of a set's targets, each once, in the order of the targets.
std::vector<fs::path> foldersOf(const std::vector<JournalEntry>& entries) {
    std::vector<fs::path> folders;
    for (const JournalEntry& e : entries)
        if (std::find(folders.begin(), folders.end(), folderOf(e.target)) == folders.end())
            folders.push_back(folderOf(e.target));
    return folders;
}

// Writes a journal under its name, whole or not at all.
std::optional<std::string> writeJournal(const fs::path& path, std::string_view text) {
    const fs::path temp = partialFor(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string(std::strerror(errno));
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int why = written ? errno : error;
        ::unlink(temp.c_str());
        return std::string(std::strerror(why));
    }
    return std::nullopt;
}

void removeJournals(const std::vector<fs::path>& folders, const std::string& name) {
    for (const fs::path& folder : folders) {
        ::unlink((folder / name).c_str());
        syncFolder(folder);
    }
}

// Completes the set of a process that died between its first and its last rename. Every
// temporary file still there is renamed over its target; one that is gone was renamed already when
// its target is that file (the same inode), so the set ends wholly new. A temporary file gone
// otherwise means the renames never began (the journal was still being written in another folder,
// whose tidying removed the temporary file there): the other temporary files are removed too and
// the old set stays whole. The temporary files of a journal that cannot be completed now are kept
// from the partial files' removal, `kept`, with the journal, for a later try.
void completeJournal(const fs::path& journal, std::vector<fs::path>& kept) {
    const FileContent content = readWholeFile(journal);
    if (!content.ok())
        return;
    const auto entries = readJournal(content.bytes);
    if (!entries) {
        ::unlink(journal.c_str()); // not written by this program: journals appear only whole
        return;
    }
    bool lost = false;
    std::vector<bool> pending;
    for (const JournalEntry& e : *entries) {
        struct stat st {};
        pending.push_back(::lstat(e.temp.c_str(), &st) == 0);
        if (!pending.back())
            lost = lost || ::stat(e.target.c_str(), &st) != 0 || st.st_ino != e.inode;
    }
    bool complete = true;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        if (!pending[i])
            continue;
        const JournalEntry& e = (*entries)[i];
        if (lost)
            ::unlink(e.temp.c_str());
        else if (::rename(e.temp.c_str(), e.target.c_str()) != 0)
            complete = false;
    }
    if (!complete) {
        for (const JournalEntry& e : *entries)
            kept.push_back(e.temp);
        return;
    }
    for (const JournalEntry& e : *entries)
        if (!e.backup.empty())
            ::unlink(e.backup.c_str());
    removeJournals(foldersOf(*entries), journal.filename().string());
}

// What replacements killed in a folder left there: the journals of sets first, since they need
// their temporary files, then the partial files of processes that are gone.
void tidyFolder(const fs::path& folder) {
    std::vector<fs::path> journals;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (auto pid = journalProcess(name); pid && processGone(*pid))
            journals.push_back(it->path());
    }
    std::vector<fs::path> kept;
    for (const fs::path& journal : journals)
        completeJournal(journal, kept);
    std::vector<fs::path> dead;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (auto pid = partialProcess(name); pid && processGone(*pid))
            dead.push_back(it->path());
    }
    for (const fs::path& p : dead) {
        struct stat st {};
        const bool keep = std::any_of(kept.begin(), kept.end(),
                                      [&](const fs::path& k) { return k.filename() == p.filename(); });
        if (!keep && ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(p.c_str());
    }
}

// A file saved by someone other than its owner (root, say) stays its owner's, in its group, so
// that the owner can still read it. Where the system does not allow that (an ordinary user may give
// a file only a group of his own), the file keeps what it may: the save still goes on. Done before
// the permission bits are set, since a change of owner clears the set-user and set-group bits.
void keepOwner(int fd, uid_t owner, gid_t group) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == owner && now.st_gid == group))
        return;
    if (::fchown(fd, owner, group) == 0)
        return;
    [[maybe_unused]] const bool groupKept = ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
}

constexpr std::string_view kNotWrittenCompletely =
    "Device I/O error: the file could not be written completely";

std::string notReplaced(int error) {
    return "The file could not be replaced: " + std::string(std::strerror(error));
}

bool (*renameCheck)(std::size_t) = nullptr;

} // namespace

void tidyKilledReplacements(const fs::path& folder) {
    tidyFolder(folder);
}

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (tempMade_)
        ::unlink(temp_.c_str());
    tempMade_ = false;
}

std::optional<std::string> FileReplacement::check() {
    target_ = fileNamedBy(path_);
    struct stat old {};
    replacing_ = ::lstat(target_.c_str(), &old) == 0;
    if (replacing_) {
        if (S_ISLNK(old.st_mode))
            return "Path/File access error: too many levels of symbolic links";
        if (S_ISDIR(old.st_mode))
            return "Path/File access error: it is a folder";
        // A device or a FIFO is never replaced by a regular file (naming /dev/null must not
        // replace it), nor written to.
        if (!S_ISREG(old.st_mode))
            return std::string(kNotARegularFile);
        // A file the user may not write stays as it is, even though the folder would allow a rename.
        if (::access(target_.c_str(), W_OK) != 0)
            return "Permission denied";
        // The rename gives the name a new file, while the file's other hard links would go on
        // naming the old one: the names would silently part, the others keeping the old content.
        // Such a file is left as it is and the save says why; it can be saved under another name.
        if (old.st_nlink > 1)
            return "The file has other names (hard links) that would keep the old content: save it under "
                   "another name";
        mode_ = old.st_mode & 07777;
        owner_ = old.st_uid;
        group_ = old.st_gid;
    }
    const fs::path folder = folderOf(target_);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return "Path not found";
    // The new content is written beside the file and renamed over it.
    if (::access(folder.c_str(), W_OK) != 0)
        return "Permission denied";
    return std::nullopt;
}

std::optional<std::string> FileReplacement::create() {
    temp_ = partialFor(target_);
    // A new file is made as any other (the umask decides); a replaced one keeps its permission bits,
    // set before any content is written so that a private model is never readable by others.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing_ ? 0600 : 0666);
    if (fd_ < 0) {
        std::error_code ec;
        if (!fs::is_directory(folderOf(target_), ec))
            return "Path not found";
        return "Permission denied";
    }
    tempMade_ = true;
    if (replacing_) {
        keepOwner(fd_, owner_, group_);
        failed_ = ::fchmod(fd_, mode_) != 0;
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::begin() {
    tidyFolder(folderOf(fileNamedBy(path_)));
    if (auto problem = check())
        return problem;
    return create();
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ >= 0 && !failed_)
        failed_ = !writeAll(fd_, bytes);
}

std::optional<std::string> FileReplacement::finish() {
    if (fd_ < 0)
        return std::string(kNotWrittenCompletely);
    struct stat st {};
    const bool written = !failed_ && ::fsync(fd_) == 0 && ::fstat(fd_, &st) == 0;
    tempInode_ = st.st_ino;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || !written) {
        abandon();
        return std::string(kNotWrittenCompletely);
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::commit() {
    if (auto failure = finish())
        return failure;
    return putInPlace();
}

std::optional<std::string> FileReplacement::putInPlace() {
    // Killed between the close and the rename, the save leaves a complete partial file, which the
    // next save into the folder removes.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        abandon();
        return notReplaced(error);
    }
    tempMade_ = false;
    return std::nullopt;
}

std::optional<std::string> replacementProblem(const fs::path& path) {
    // A set killed part way leaves the old files it kept as second hard links: they would be taken
    // for the user's own until the folder is tidied.
    tidyFolder(folderOf(fileNamedBy(path)));
    FileReplacement probe(path);
    return probe.check();
}

std::optional<std::string> writeFileAtomically(const fs::path& path, std::string_view content) {
    FileReplacement file(path);
    if (auto failure = file.begin())
        return failure;
    file.write(content);
    return file.commit();
}

FileSetReplacement::~FileSetReplacement() {
    abandon();
}

void FileSetReplacement::abandon() {
    for (auto& f : files_) {
        f->abandon();
        if (!f->backup_.empty())
            ::unlink(f->backup_.c_str());
        f->backup_.clear();
    }
}

void FileSetReplacement::setRenameCheckForTesting(bool (*check)(std::size_t index)) {
    renameCheck = check;
}

std::size_t FileSetReplacement::add(fs::path path) {
    files_.push_back(std::make_unique<FileReplacement>(std::move(path)));
    return files_.size() - 1;
}

std::optional<FileSetReplacement::Failure> FileSetReplacement::begin() {
    std::vector<fs::path> folders;
    for (const auto& f : files_) {
        const fs::path folder = folderOf(fileNamedBy(f->path_));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const fs::path& folder : folders)
        tidyFolder(folder);
    // Every target is checked before any temporary file is made, so that a refusal leaves no trace.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto problem = files_[i]->check())
            return Failure{i, *problem};
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto problem = files_[i]->create()) {
            abandon();
            return Failure{i, *problem};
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
        return Failure{0, std::string(kNotWrittenCompletely)};
    begun_ = false;
    // Every new file complete and on the disk before any old one is touched.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (auto failure = files_[i]->finish()) {
            abandon();
            return Failure{i, *failure};
        }
    // One file is replaced by one rename: nothing to undo, nothing to complete.
    if (files_.size() == 1) {
        if (auto failure = files_[0]->putInPlace())
            return Failure{0, *failure};
        return std::nullopt;
    }
    // Each old file kept under a second name, so that a failed rename can put it back. A file system
    // without hard links cannot keep one: there a failed rename leaves that target new.
    std::vector<JournalEntry> entries;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        FileReplacement& f = *files_[i];
        struct stat st {};
        if (::lstat(f.target_.c_str(), &st) == 0) {
            const fs::path backup = partialFor(f.target_);
            if (::link(f.target_.c_str(), backup.c_str()) == 0) {
                f.backup_ = backup;
            } else if (errno != EPERM && errno != EOPNOTSUPP) {
                const int error = errno;
                abandon();
                return Failure{i, notReplaced(error)};
            }
        }
        entries.push_back({f.temp_, f.target_, f.backup_, f.tempInode_});
    }
    const std::vector<fs::path> folders = foldersOf(entries);
    const std::string journalName = std::string(kJournalPrefix) + processTag() + std::string(kJournalSuffix);
    const std::string journal = journalText(entries);
    for (const fs::path& folder : folders)
        if (auto failure = writeJournal(folder / journalName, journal)) {
            removeJournals(folders, journalName);
            abandon();
            return Failure{0, "The file could not be replaced: " + *failure};
        }
    for (std::size_t i = 0; i < files_.size(); ++i) {
        FileReplacement& f = *files_[i];
        const bool allowed = !renameCheck || renameCheck(i);
        if (allowed && ::rename(f.temp_.c_str(), f.target_.c_str()) == 0) {
            f.tempMade_ = false;
            continue;
        }
        const int error = allowed ? errno : EIO;
        // The ones replaced already get their old files back; a target that had none goes again.
        for (std::size_t j = i; j-- > 0;) {
            FileReplacement& done = *files_[j];
            if (!done.backup_.empty() && ::rename(done.backup_.c_str(), done.target_.c_str()) == 0)
                done.backup_.clear();
            else if (!done.replacing_)
                ::unlink(done.target_.c_str());
        }
        abandon();
        removeJournals(folders, journalName);
        return Failure{i, notReplaced(error)};
    }
    removeJournals(folders, journalName);
    for (auto& f : files_) {
        if (!f->backup_.empty())
            ::unlink(f->backup_.c_str());
        f->backup_.clear();
    }
    return std::nullopt;
}

} // namespace quellsim
