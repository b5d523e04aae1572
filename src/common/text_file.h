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

// Writes `content` to a temporary file in the target's folder and renames it over the target, so
// the old file survives any failure. A symbolic link is saved through to the file it names, and a
// replaced file keeps its permission bits and, where the process may set them, its owner and group.
// A file with other hard links is not replaced (the other names would keep the old content): the
// write fails and says so. Temporary files left by saves of the same target that died are removed.
// No value on success, else a description of the failure.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace quellsim
