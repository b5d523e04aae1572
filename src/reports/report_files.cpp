#include "reports/report_files.h"

#include <cerrno>
#include <system_error>

namespace quellsim {

std::string systemErrorText(int err) {
    return std::to_string(err) + " " + std::generic_category().message(err);
}

bool ReportFile::open(const std::string& path, std::string& errorText) {
    close();
    failed_ = false;
    error_.clear();
    path_ = path;
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        int err = errno != 0 ? errno : EIO;
        errorText = systemErrorText(err);
        return false;
    }
    return true;
}

void ReportFile::fail(int err) {
    if (!failed_)
        error_ = systemErrorText(err != 0 ? err : EIO);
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
