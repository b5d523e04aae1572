#pragma once
// Reading text files line by line (CR LF, CR and LF all end a line) and replacing files safely.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// A file read whole. `error` is empty on success and otherwise holds a description such as
// "File not found" or "Permission denied".
struct FileContent {
    std::string bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};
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
// maxLines lines.
struct FileLines {
    std::vector<std::string> lines;
    bool truncated = false;
    std::string error;
    bool ok() const { return error.empty(); }
};
FileLines readFileLines(const std::filesystem::path& path, std::size_t maxLines);

// Lines read one at a time from a file or an open descriptor, with the line ends of splitLines:
// memory holds one chunk of the file and the line being read, whatever the file's length.
class FileLineReader {
  public:
    // Opens the file; error() says why when it cannot be read.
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

  private:
    bool fill();
    int fd_ = -1;
    bool owned_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool pendingCr_ = false; // the last line ended with CR: a LF right after it belongs to it
    std::string error_;
};

// A file replaced safely and written piece by piece: the pieces go to a temporary file in the
// target's folder, and commit() renames it over the target, so the old file survives any failure
// and an abandoned replacement (destroyed without commit) leaves no trace. A symbolic link is
// saved through to the file it names, and a replaced file keeps its permission bits. Temporary
// files left by saves of the same target that died are removed.
class FileReplacement {
  public:
    explicit FileReplacement(std::filesystem::path path) : path_(std::move(path)) {}
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();
    // Makes the temporary file; no value on success, else a description of the failure.
    std::optional<std::string> begin();
    // Appends to the temporary file; after a failure the rest is dropped and commit() reports it.
    void write(std::string_view bytes);
    // Completes the file and puts it in place of the target; no value on success.
    std::optional<std::string> commit();

  private:
    std::filesystem::path path_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool failed_ = false;
};

// Writes `content` to a temporary file in the target's folder and renames it over the target, so
// the old file survives any failure. A symbolic link is saved through to the file it names, and a
// replaced file keeps its permission bits and, where the process may set them, its owner and group.
// A file with other hard links is not replaced (the other names would keep the old content): the
// write fails and says so. Temporary files left by saves of the same target that died are removed.
// No value on success, else a description of the failure.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace quellsim
