#pragma once
// The results report files. The print option screen opens them (created, or emptied when
// they exist); a single run writes into them and closes them at once, a run list keeps them
// open and the multiple-run driver adds each run's results, until the program next closes
// every file.

#include <cstdio>
#include <string>
#include <string_view>

namespace quellsim {

// One report file open for output. Lines end with CR LF. A failed write is remembered, so
// a caller can tell the user the results were not written instead of claiming success.
class ReportFile {
  public:
    ReportFile() = default;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile() { close(); }

    // Creates or empties the file. On failure returns false and sets errorText to the
    // system's error number, one blank and its description; a name that exists and is not a
    // regular file (a FIFO, a device, a folder) is refused before it is opened, with the text a
    // reader gives for it (kNotARegularFile, kItIsAFolder) after the number EISDIR for a folder,
    // ENXIO for the others.
    bool open(const std::string& path, std::string& errorText);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // Writes one line and its line end; false (and failed() from then on) when the write
    // did not reach the file or no file is open.
    bool writeLine(std::string_view line);
    // Pushes what was written to the system; false when that failed.
    bool flush();
    bool failed() const { return failed_; }
    // The error of the first failed write, in the form of open's errorText.
    const std::string& errorText() const { return error_; }

    // Closes the file; false when the last buffered lines could not be written.
    bool close();

  private:
    void fail(int err);
    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    std::string error_;
};

// The text report file (SIM.PRT) and the numeric report file (SIM.NUM).
struct ReportFiles {
    ReportFile text;
    ReportFile numeric;
    // Closes both; false when either close lost data.
    bool closeAll();
};

// The form of an error shown to the user: the error number, one blank, its description, the
// system's text for a file that cannot be opened or made (fileFailureText) for the file `path`;
// the number is that of the cause the text tells (fileFailureCause).
std::string systemErrorText(int err, const std::string& path);

} // namespace quellsim
