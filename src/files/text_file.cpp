// Reading text files within a bound (whole, piece by piece or line by line), only regular files,
// and the one text for why any file the program reads or writes cannot be opened or made.

#include "files/text_file.h"

#include "files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

namespace quellsim {

namespace fs = std::filesystem;

namespace {

// Opens a file for reading only when it is a regular file. A name that is not one is refused
// from what stat says, without opening it (opening a device may act on it); the descriptor is
// checked again, since the name may have been replaced in between. A FIFO opened without
// O_NONBLOCK would wait for a writer before fstat could see it. -1 with `error` set on refusal.
int openRegularFile(const fs::path& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = std::string(S_ISDIR(st.st_mode) ? kItIsAFolder : kNotARegularFile);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = fileFailureText(errno, path);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = std::string(S_ISDIR(st.st_mode) ? kItIsAFolder : kNotARegularFile);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int fileFailureCause(int error, const fs::path& path) {
    if (error != EISDIR)
        return error;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return error;
}

std::string fileFailureText(int error, const fs::path& path) {
    // An empty name names no file: the system says only that nothing is there.
    if (path.empty())
        return std::string(kNoFileName);
    error = fileFailureCause(error, path);
    if (error == ENOENT) {
        // Not there: the file itself where its folder is, else the folder on the way to it.
        struct stat st {};
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return "File not found";
    }
    if (error == EISDIR)
        return std::string(kItIsAFolder);
    return whatFailed(error);
}

std::string fileTooLargeText(std::size_t maxBytes) {
    const auto in = [&](std::size_t unit, const char* name) {
        return "Path/File access error: the file is larger than " + std::to_string(maxBytes / unit) + name;
    };
    if (maxBytes != 0 && maxBytes % (std::size_t{1} << 20) == 0)
        return in(std::size_t{1} << 20, " MiB");
    if (maxBytes != 0 && maxBytes % 1024 == 0)
        return in(1024, " KiB");
    return in(1, " bytes");
}

FileContent readWholeFile(const fs::path& path, std::size_t maxBytes) {
    FileContent out;
    const int fd = openRegularFile(path, out.error);
    if (fd < 0)
        return out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        out.error = fileTooLargeText(maxBytes);
        return out;
    }
    out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The size may still change while the file is read (and a file of the system's says 0 and
    // gives text): the bound holds on what is read.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.error = "Device I/O error";
            break;
        }
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > maxBytes - out.bytes.size()) {
            out.error = fileTooLargeText(maxBytes);
            break;
        }
        out.bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!out.error.empty())
        std::string().swap(out.bytes);
    return out;
}

std::string readFilePieces(const fs::path& path, const std::function<void(std::string_view)>& take) {
    std::string error;
    const int fd = openRegularFile(path, error);
    if (fd < 0)
        return error;
    std::vector<char> piece(std::size_t{1} << 18);
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = "Device I/O error";
        if (n <= 0)
            break;
        take(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return error;
}

bool TextLineCursor::next(std::string_view& line) {
    if (pos_ >= text_.size())
        return false;
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
        return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
        ++pos_; // CR LF ends one line
    return true;
}

TextLines splitLines(std::string_view text, std::size_t maxLines) {
    TextLines out;
    TextLineCursor cursor(text);
    for (std::string_view line; cursor.next(line);) {
        if (out.lines.size() >= maxLines) {
            out.truncated = true;
            break;
        }
        out.lines.emplace_back(line);
    }
    return out;
}

FileLines readFileLines(const fs::path& path, std::size_t maxLines, std::size_t maxBytes) {
    FileLines out;
    FileLineReader reader(path, maxBytes);
    // One line more than the limit, so that the caller sees that the file exceeds it.
    for (std::string line; out.lines.size() <= maxLines && reader.next(line);)
        out.lines.push_back(std::move(line));
    out.error = reader.error();
    out.truncated = out.lines.size() > maxLines;
    return out;
}

namespace {
constexpr std::size_t kReadChunk = 1 << 18;
}

FileLineReader::FileLineReader(const fs::path& path, std::size_t maxBytes) : maxBytes_(maxBytes) {
    fd_ = openRegularFile(path, error_);
    owned_ = fd_ >= 0;
    struct stat st {};
    if (owned_ && ::fstat(fd_, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes_)
        error_ = fileTooLargeText(maxBytes_);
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
        // The size seen at the opening may have grown since: the bound holds on what is read.
        if (end_ > maxBytes_ - bytesRead_) {
            error_ = fileTooLargeText(maxBytes_);
            pos_ = end_ = 0;
            return false;
        }
        bytesRead_ += end_;
        return n > 0;
    }
}

bool FileLineReader::tooLong() {
    error_ = "Line " + std::to_string(lineNumber_) + " is too long: more than " +
             std::to_string(kMaxLineLength) + " characters";
    pos_ = end_ = 0;
    return false;
}

bool FileLineReader::next(std::string& line) {
    line.clear();
    bool started = false;
    for (;;) {
        if (pos_ == end_ && !fill()) {
            if (!error_.empty()) {
                line.clear(); // a reading that failed gives no part of a line
                return false;
            }
            if (started)
                ++lineNumber_;
            return started;
        }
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
        // The line is never held beyond the bound: a file without line ends ends here, having taken
        // one chunk and the bound.
        if (line.size() + static_cast<std::size_t>(p - first) > kMaxLineLength) {
            ++lineNumber_;
            line.clear();
            return tooLong();
        }
        line.append(first, p);
        if (p != last) {
            pendingCr_ = *p == '\r';
            pos_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
            ++lineNumber_;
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
    if (!error_.empty())
        return; // a failed read stays ended
    if (fd_ >= 0)
        ::lseek(fd_, 0, SEEK_SET);
    pos_ = end_ = 0;
    pendingCr_ = false;
    lineNumber_ = 0;
    bytesRead_ = 0;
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
