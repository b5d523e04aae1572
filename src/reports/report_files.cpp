#include "reports/report_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/text_file.h"

namespace quellsim {

std::string systemErrorText(int err, const std::string& path) {
    return std::to_string(fileFailureCause(err, path)) + " " + fileFailureText(err, path);
}

bool ReportFile::open(const std::string& path, std::string& errorText) {
    close();
    failed_ = false;
    error_.clear();
    path_ = path;
    // Only a regular file (or a new one) takes a report: opening a FIFO for writing waits for a
    // reader, and a device or a folder is no place for one. The refusal has a number as every
    // other cause has: the system's for a folder opened for writing, and for a FIFO or socket
    // opened so (a device without its driver gives it too).
    const auto notARegularFile = [](const struct stat& st) {
        return S_ISDIR(st.st_mode) ? std::to_string(EISDIR) + " " + std::string(kItIsAFolder)
                                   : std::to_string(ENXIO) + " " + std::string(kNotARegularFile);
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errorText = notARegularFile(st);
        return false;
    }
    // The name may change between that look and the open: the open never waits (a FIFO without
    // a reader fails at once), and the file is emptied only once it proves to be a regular one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        errorText = systemErrorText(errno != 0 ? errno : EIO, path);
        return false;
    }
    const auto refuse = [&](const std::string& text) {
        ::close(fd);
        errorText = text;
        return false;
    };
    if (::fstat(fd, &st) != 0)
        return refuse(systemErrorText(errno != 0 ? errno : EIO, path));
    if (!S_ISREG(st.st_mode))
        return refuse(notARegularFile(st));
    const int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(systemErrorText(errno != 0 ? errno : EIO, path));
    errno = 0;
    file_ = ::fdopen(fd, "wb");
    if (!file_)
        return refuse(systemErrorText(errno != 0 ? errno : EIO, path));
    return true;
}

void ReportFile::fail(int err) {
    if (!failed_)
        error_ = systemErrorText(err != 0 ? err : EIO, path_);
    failed_ = true;
}

bool ReportFile::writeLine(std::string_view line) {
    if (!file_) {
        fail(EBADF);
        return false;
    }
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
        std::fwrite("\r\n", 1, 2, file_) != 2) {
        fail(errno);
        return false;
    }
    return true;
}

bool ReportFile::flush() {
    if (!file_)
        return !failed_;
    errno = 0;
    if (std::fflush(file_) != 0)
        fail(errno);
    return !failed_;
}

bool ReportFile::close() {
    if (!file_)
        return true;
    errno = 0;
    bool ok = std::fflush(file_) == 0;
    if (!ok)
        fail(errno);
    if (std::fclose(file_) != 0 && ok) {
        fail(errno);
        ok = false;
    }
    file_ = nullptr;
    return ok;
}

bool ReportFiles::closeAll() {
    bool a = text.close();
    bool b = numeric.close();
    return a && b;
}

} // namespace quellsim
