#pragma once
// Reading text files line by line (CR LF, CR and LF all end a line) and replacing files safely.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// Only regular files are read: a FIFO, a device or a socket is refused before anything is read
// from it (opening a FIFO would wait for a writer, a device may never end), with the error
// kNotARegularFile; a folder gives "Path/File access error: it is a folder".
inline constexpr std::string_view kNotARegularFile = "Path/File access error: not a regular file";

// A file read whole. `error` is empty on success and otherwise holds a description such as
// "File not found" or "Permission denied". The files read whole (models, parameter files, help
// text, extracts) are far below kMaxWholeFileBytes; a longer file is refused rather than held in
// memory.
struct FileContent {
    std::string bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{1} << 30;
FileContent readWholeFile(const std::filesystem::path& path);

// True when both paths name the same file: the same existing file, or the same path once made
// absolute and normal, so that a file that does not exist yet is caught too. An empty path
// names no file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Splits a text into lines, accepting CR LF, CR and LF. A line end at the very end of the text does
// not start another line; an empty text has no lines. At most `maxLines` lines are returned; when
// the text holds more, `truncated` is set and the lines returned are the first maxLines.
struct TextLines {
    std::vector<std::string> lines;
    bool truncated = false;
};
TextLines splitLines(std::string_view text, std::size_t maxLines = static_cast<std::size_t>(-1));

// The lines of a file, at most maxLines + 1 of them: a reader with a line limit sees the first line
// beyond it without reading all of a huge file. `truncated` is set when the file has more than
// maxLines lines. A line longer than kMaxLineLength ends the read with the error of FileLineReader.
struct FileLines {
    std::vector<std::string> lines;
    bool truncated = false;
    std::string error;
    bool ok() const { return error.empty(); }
};
FileLines readFileLines(const std::filesystem::path& path, std::size_t maxLines);

// The longest line a line reader takes. Every text file the program reads has lines of a few
// hundred characters at most (a monitor's report line, an extract row); a longer one is no such
// file, and holding it whole would let a file without line ends take any amount of memory.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// Lines read one at a time from a file or an open descriptor, with the line ends of splitLines:
// memory holds one chunk of the file and the line being read, whatever the file's length. A line
// longer than kMaxLineLength ends the reading: next() gives no more lines, and error() says
// "Line <n> is too long: more than 65536 characters" with lineNumber() the number of that line.
class FileLineReader {
  public:
    // Opens the file; error() says why when it cannot be read (kNotARegularFile for anything but
    // a regular file, found before any reading).
    explicit FileLineReader(const std::filesystem::path& path);
    // Reads from an open descriptor from where it stands; the descriptor stays the caller's.
    explicit FileLineReader(int fd);
    FileLineReader(const FileLineReader&) = delete;
    FileLineReader& operator=(const FileLineReader&) = delete;
    ~FileLineReader();
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // The next line, without its line end, into `line`; false at the end of the file. A read
    // error ends the file early and sets error().
    bool next(std::string& line);
    // True when no line is left.
    bool atEnd();
    // Back to the first line of the file (to offset 0 of a descriptor).
    void rewind();
    // 1-based number of the line given by next() last, or of the line too long to be read.
    std::size_t lineNumber() const { return lineNumber_; }

  private:
    bool fill();
    bool tooLong();
    int fd_ = -1;
    bool owned_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool pendingCr_ = false; // the last line ended with CR: a LF right after it belongs to it
    std::size_t lineNumber_ = 0;
    std::string error_;
};

} // namespace quellsim
