#include "common/text_file.h"

#include <atomic>
#include <chrono>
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

std::optional<std::string> writeFileAtomically(const fs::path& path, std::string_view content) {
    std::error_code ec;
    const fs::path target = path;
    if (fs::is_directory(target, ec))
        return "Path/File access error: it is a folder";
    // A file the user may not write stays as it is, even though the folder would allow a rename.
    if (fs::exists(target, ec)) {
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe)
            return "Permission denied";
    }
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path temp = target;
    temp += ".tmp" + std::to_string(stamp % 1000000007) + "-" + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
            if (!fs::is_directory(folder, ec))
                return "Path not found";
            return "Permission denied";
        }
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return "Device I/O error: the file could not be written completely";
        }
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return "Device I/O error: the file could not be written completely";
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "The file could not be replaced: " + ec.message();
    }
    return std::nullopt;
}

} // namespace quellsim
