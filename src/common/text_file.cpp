#include "common/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

namespace quellsim {

namespace fs = std::filesystem;

namespace {

// The reason a file cannot be opened for reading, in the words the user sees.
std::string openFailure(const fs::path& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st))
        return "File not found";
    if (fs::is_directory(st))
        return "Path/File access error: it is a folder";
    return "Permission denied";
}

// Feeds bytes and collects lines; CR LF, CR and LF each end one line.
class LineSplitter {
  public:
    explicit LineSplitter(std::size_t maxLines) : max_(maxLines) {}
    // False once more than max_ lines were seen.
    bool feed(std::string_view chunk) {
        for (char c : chunk) {
            if (pendingCr_) {
                pendingCr_ = false;
                if (c == '\n')
                    continue; // second half of CR LF
            }
            if (c == '\r' || c == '\n') {
                if (!push())
                    return false;
                pendingCr_ = c == '\r';
                lineOpen_ = false;
            } else {
                current_ += c;
                lineOpen_ = true;
            }
        }
        return true;
    }
    // The last line when the text does not end with a line end.
    bool finish() {
        if (lineOpen_)
            return push();
        return true;
    }
    std::vector<std::string> lines;
    bool truncated = false;

  private:
    bool push() {
        if (lines.size() >= max_) {
            truncated = true;
            return false;
        }
        lines.push_back(std::move(current_));
        current_.clear();
        return true;
    }
    std::size_t max_;
    std::string current_;
    bool pendingCr_ = false;
    bool lineOpen_ = false;
};

} // namespace

FileContent readWholeFile(const fs::path& path) {
    FileContent out;
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) {
        out.error = openFailure(path);
        return out;
    }
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        out.bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        out.bytes.clear();
        out.error = "Device I/O error";
    }
    return out;
}

TextLines splitLines(std::string_view text, std::size_t maxLines) {
    LineSplitter s(maxLines);
    if (s.feed(text))
        s.finish();
    return {std::move(s.lines), s.truncated};
}

FileLines readFileLines(const fs::path& path, std::size_t maxLines) {
    FileLines out;
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) {
        out.error = openFailure(path);
        return out;
    }
    // One line more than the limit, so that the caller sees that the file exceeds it.
    LineSplitter s(maxLines == static_cast<std::size_t>(-1) ? maxLines : maxLines + 1);
    char buf[65536];
    bool more = true;
    while (more && (in.read(buf, sizeof buf) || in.gcount() > 0))
        more = s.feed(std::string_view(buf, static_cast<std::size_t>(in.gcount())));
    if (more)
        s.finish();
    if (in.bad())
        out.error = "Device I/O error";
    out.lines = std::move(s.lines);
    out.truncated = out.lines.size() > maxLines;
    return out;
}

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

// Temporary files of a save are named ".<file name>.<process>-<count>.partial" in the file's own
// folder (a rename only replaces atomically within one file system), hidden from the file lists.
constexpr std::string_view kPartialSuffix = ".partial";

std::string partialPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

bool isPartialOf(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() + kPartialSuffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        !std::string_view(name).ends_with(kPartialSuffix))
        return false;
    const std::string_view middle =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - kPartialSuffix.size());
    return middle.find_first_not_of("0123456789-") == std::string_view::npos;
}

// A save holds an exclusive lock on its temporary file from creation to rename, and the system
// drops the lock when the process dies. So a partial file of this target that can be locked, and
// has not been written to for a while (which covers the moment between a save's create and its
// lock), belongs to a save that was killed or crashed: it is removed. Anything else is left alone.
void removeDeadPartials(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = partialPrefix(target);
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isPartialOf(name, prefix) || !it->is_regular_file(ec))
            continue;
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (timeError || now - written < std::chrono::seconds(10))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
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

// A file saved by someone other than its owner (root, say) stays its owner's, in its group, so
// that the owner can still read it. Where the system does not allow that (an ordinary user may give
// a file only a group of his own), the file keeps what it may: the save still goes on. Done before
// the permission bits are set, since a change of owner clears the set-user and set-group bits.
void keepOwner(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return;
    [[maybe_unused]] const bool groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

} // namespace

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

std::optional<std::string> FileReplacement::begin() {
    std::error_code ec;
    target_ = fileNamedBy(path_);
    if (fs::is_symlink(fs::symlink_status(target_, ec)))
        return "Path/File access error: too many levels of symbolic links";
    if (fs::is_directory(target_, ec))
        return "Path/File access error: it is a folder";
    // A file the user may not write stays as it is, even though the folder would allow a rename.
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && ::access(target_.c_str(), W_OK) != 0)
        return "Permission denied";
    // The rename gives the name a new file, while the file's other hard links would go on naming
    // the old one: the names would silently part, the others keeping the old content. Such a file
    // is left as it is and the save says why; it can be saved under another name.
    if (replacing && S_ISREG(old.st_mode) && old.st_nlink > 1)
        return "The file has other names (hard links) that would keep the old content: save it under "
               "another name";

    removeDeadPartials(target_);

    static std::atomic<unsigned> counter{0};
    temp_ = target_.parent_path() / (partialPrefix(target_) + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter++) + std::string(kPartialSuffix));
    // A new file is made as any other (the umask decides); a replaced one keeps its permission bits,
    // set before any content is written so that a private model is never readable by others.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd_ < 0) {
        fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
        if (!fs::is_directory(folder, ec))
            return "Path not found";
        return "Permission denied";
    }
    ::flock(fd_, LOCK_EX);
    if (replacing)
        keepOwner(fd_, old);
    failed_ = replacing && ::fchmod(fd_, old.st_mode & 07777) != 0;
    return std::nullopt;
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ >= 0 && !failed_)
        failed_ = !writeAll(fd_, bytes);
}

std::optional<std::string> FileReplacement::commit() {
    if (fd_ < 0)
        return "Device I/O error: the file could not be written completely";
    const bool written = !failed_ && ::fsync(fd_) == 0;
    // The lock goes with the close; the rename follows, so a save killed in between leaves a
    // complete partial file that the next save of the target removes.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || !written) {
        ::unlink(temp_.c_str());
        return "Device I/O error: the file could not be written completely";
    }
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        ::unlink(temp_.c_str());
        return "The file could not be replaced: " + ec.message();
    }
    return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const fs::path& path, std::string_view content) {
    FileReplacement file(path);
    if (auto failure = file.begin())
        return failure;
    file.write(content);
    return file.commit();
}

namespace {
constexpr std::size_t kReadChunk = 1 << 18;
}

FileLineReader::FileLineReader(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::error_code ec;
    if (fd_ < 0 || fs::is_directory(path, ec)) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        error_ = openFailure(path);
        return;
    }
    owned_ = true;
}

FileLineReader::FileLineReader(int fd) : fd_(fd) {}

FileLineReader::~FileLineReader() {
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

bool FileLineReader::fill() {
    if (fd_ < 0 || !error_.empty())
        return false;
    if (buffer_.empty())
        buffer_.resize(kReadChunk);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = "Device I/O error";
        pos_ = 0;
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n > 0;
    }
}

bool FileLineReader::next(std::string& line) {
    line.clear();
    bool started = false;
    for (;;) {
        if (pos_ == end_ && !fill())
            return started;
        if (pendingCr_) {
            pendingCr_ = false;
            if (buffer_[pos_] == '\n') {
                ++pos_;
                continue; // second half of CR LF
            }
        }
        const char* first = buffer_.data() + pos_;
        const char* last = buffer_.data() + end_;
        // A line feed ends most lines; a carriage return before it (or alone) ends the line there.
        const auto length = static_cast<std::size_t>(last - first);
        const char* lf = static_cast<const char*>(std::memchr(first, '\n', length));
        const char* cr = static_cast<const char*>(std::memchr(first, '\r', (lf ? lf : last) - first));
        const char* p = cr ? cr : lf ? lf : last;
        line.append(first, p);
        if (p != last) {
            pendingCr_ = *p == '\r';
            pos_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
            return true;
        }
        pos_ = end_;
        started = true;
    }
}

bool FileLineReader::atEnd() {
    for (;;) {
        if (pos_ == end_ && !fill())
            return true;
        if (!pendingCr_)
            return false;
        pendingCr_ = false;
        if (buffer_[pos_] != '\n')
            return false;
        ++pos_;
    }
}

void FileLineReader::rewind() {
    if (fd_ >= 0 && error_.empty())
        ::lseek(fd_, 0, SEEK_SET);
    pos_ = end_ = 0;
    pendingCr_ = false;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    auto comparable = [](const std::filesystem::path& p) {
        std::error_code e;
        std::filesystem::path c = std::filesystem::weakly_canonical(std::filesystem::absolute(p, e), e);
        if (e)
            c = std::filesystem::absolute(p, e).lexically_normal();
        return c;
    };
    return comparable(a) == comparable(b);
}

} // namespace quellsim
