#pragma once
// Reading text files whole, piece by piece or line by line (CR LF, CR and LF all end a line), within
// a bound; and the one text for why a file the program reads or writes cannot be opened or made.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// Only regular files are read: a FIFO, a device or a socket is refused before anything is read
// from it (opening a FIFO would wait for a writer, a device may never end), with the error
// kNotARegularFile; a folder gives kItIsAFolder.
inline constexpr std::string_view kNotARegularFile = "Path/File access error: not a regular file";
inline constexpr std::string_view kItIsAFolder = "Path/File access error: it is a folder";
// An empty name, which names no file to open or make.
inline constexpr std::string_view kNoFileName = "Bad file name: no name given";

// The system's text for why the file named `path` cannot be opened or made, from the error of the
// call that failed; the one rule for every file the program reads or writes (a model, an extract,
// a monitor's report, a results report), so that one cause reads the same wherever it is met:
// - "File not found": the name is not there, in a folder that is;
// - "Path not found": a folder on the way is not there, or is a file (then saying so);
// - "Bad file name: ...": no name at all, or one longer than the system takes;
// - "Permission denied", "Device I/O error", a link loop or a folder named for a file as such;
// - any other error in the system's own words, after "Path/File access error: ".
// The error is first taken for what it stands for (fileFailureCause).
std::string fileFailureText(int error, const std::filesystem::path& path);

// The error a failure to open or make `path` stands for. The system says "is a folder" (EISDIR)
// of a name ending in "/" that a file was to be made at whether or not that folder is there: it is
// a folder's name only where the folder is, and elsewhere the path is not found (ENOENT, or why
// the folder cannot be looked at). Any other error stands for itself. A message that shows the
// error's number shows this one, so that the number and the text tell the same cause.
int fileFailureCause(int error, const std::filesystem::path& path);

// A file read whole. `error` is empty on success and otherwise holds a description such as
// "File not found" or "Permission denied" (fileFailureText). A file longer than `maxBytes` is refused with
// "Path/File access error: the file is larger than <maxBytes>" (the bound in MiB, KiB or bytes,
// whichever gives a whole number), found from its size before anything is read and checked again
// on what is read, so that a file that grows while it is read cannot pass it either. Each reader
// passes the bound of what its kind of file can hold; kMaxWholeFileBytes bounds a caller that
// names none. A reader of files of any length (the merge tool's inputs, the extracts) reads them
// piece by piece or line by line instead. Reading takes the file's length, once.
struct FileContent {
    std::string bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{1} << 30;
FileContent readWholeFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxWholeFileBytes);

// A file of any length read piece by piece, in order, each piece given to `take`: memory holds
// one piece, whatever the file's length. Empty on success, else the error readWholeFile gives for a
// file that cannot be read (a read that fails part way has given the pieces before it).
std::string readFilePieces(const std::filesystem::path& path,
                           const std::function<void(std::string_view)>& take);

// The refusal of a file longer than `maxBytes`, as readWholeFile and FileLineReader give it.
std::string fileTooLargeText(std::size_t maxBytes);

// No bound on a file's length: a line reader's memory does not grow with it.
inline constexpr std::size_t kAnyFileLength = static_cast<std::size_t>(-1);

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

// The lines of a text one at a time, with the line ends of splitLines, each a view into the text:
// going through a text read whole costs nothing beside it (a vector of copies of its lines would
// cost the text again and a string for each line, many times a text of short lines).
class TextLineCursor {
  public:
    explicit TextLineCursor(std::string_view text) : text_(text) {}
    // The next line without its line end; false at the end of the text.
    bool next(std::string_view& line);

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The lines of a file, at most maxLines + 1 of them: a reader with a line limit sees the first line
// beyond it without reading all of a huge file. `truncated` is set when the file has more than
// maxLines lines. A line longer than kMaxLineLength, or a file longer than maxBytes, ends the read
// with the error of FileLineReader.
struct FileLines {
    std::vector<std::string> lines;
    bool truncated = false;
    std::string error;
    bool ok() const { return error.empty(); }
};
FileLines readFileLines(const std::filesystem::path& path, std::size_t maxLines,
                        std::size_t maxBytes = kAnyFileLength);

// The longest line a line reader takes. Every text file the program reads has lines of a few
// hundred characters at most (a monitor's report line, an extract row); a longer one is no such
// file, and holding it whole would let a file without line ends take any amount of memory.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// Lines read one at a time from a file or an open descriptor, with the line ends of splitLines:
// memory holds one chunk of the file and the line being read, whatever the file's length. A line
// longer than kMaxLineLength ends the reading: next() gives no more lines, and error() says
// "Line <n> is too long: more than 65536 characters" with lineNumber() the number of that line.
// A reader of a file that can only be short gives a bound on its length: a longer file is
// refused as readWholeFile refuses it, before any line when its size shows it, else when the
// reading passes the bound (next() then gives no more lines).
class FileLineReader {
  public:
    // Opens the file; error() says why when it cannot be read (kNotARegularFile for anything but
    // a regular file, found before any reading).
    explicit FileLineReader(const std::filesystem::path& path, std::size_t maxBytes = kAnyFileLength);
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
    std::size_t maxBytes_ = kAnyFileLength;
    std::size_t bytesRead_ = 0;
    std::string error_;
};

} // namespace quellsim
