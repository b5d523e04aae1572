/*
 * Keeps scratch rows in an unnamed temporary file when one can be made, reads them back line by
 * line with the in-memory rest after them, and parses the fixed leading items of extract rows.
 * ScratchSpill owns a descriptor that keepSmall fills by appending whole chunks; ScratchRows later
 * rewinds that descriptor and reads it before the text left in memory.
 */
#include "extract/passes/scratch_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/number_format.h"

namespace quellsim {

namespace fs = std::filesystem;

ScratchSpill& ScratchSpill::operator=(ScratchSpill&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // The other spill is left closed, so its destructor does not close the descriptor that is
        // now owned here.
        fd_ = std::exchange(other.fd_, -1);
        full_ = std::exchange(other.full_, false);
    }
    return *this;
}

ScratchSpill::~ScratchSpill() {
    if (fd_ >= 0)
        ::close(fd_);
}

void ScratchSpill::open(const fs::path& folder) {
    if (fd_ >= 0)
        return;
    // The extracts' own folder first: the scratch rows are about as long as the extracts, and a
    // temporary folder in memory would hold them there.
    const fs::path here = folder.empty() ? fs::path(".") : folder;
    fd_ = ::open(here.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        return;
    // If the folder takes no unnamed file, a named one is made in the temporary folder and
    // unlinked at once, so it too vanishes on close; if both attempts fail, fd_ stays -1 and the
    // rows stay in memory.
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "quellsim-scratch-XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0)
        ::unlink(pattern.c_str());
}

void ScratchSpill::spill(std::string& text) {
    // The file's end before this write, so that a failed write can be taken back to it.
    const off_t start = ::lseek(fd_, 0, SEEK_END);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        // An interrupted write is tried again, and a short write goes on with what is left.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The file takes nothing more (a full disk): what it took of this text is taken back,
            // and this text and the rows after it stay in memory.
            if (start < 0 || ::ftruncate(fd_, start) != 0)
                ::lseek(fd_, start, SEEK_SET);
            // full_ keeps keepSmall from trying this file again.
            full_ = true;
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    text.clear();
}

void writeWorkloadOutputsThrough(ExtractOutput& workload, ExtractOutput& report, ScratchSpill& workloadSpill,
                                 ScratchSpill& reportSpill) {
    const fs::path folder = fs::path(workload.path()).parent_path();
    workloadSpill.open(folder);
    reportSpill.open(folder);
    workload.writeThrough();
    report.writeThrough();
}

namespace {

template <class T> bool rereads(T value, std::string_view text) {
    const double back = LeadingNumber(text);
    T again;
    if constexpr (std::is_same_v<T, float>)
        again = toSingle(back);
    else
        again = back;
    // Bit for bit, so that a -0 (written "0", read back +0) takes the long way too.
    if (std::memcmp(&again, &value, sizeof value) == 0)
        return true;
    // Otherwise the value read back must print as the very same text.
    return generalNumber(again) == text;
}

} // namespace

bool rereadsAsWritten(float value, std::string_view text) {
    return rereads(value, text);
}

bool rereadsAsWritten(double value, std::string_view text) {
    return rereads(value, text);
}

ExtractLine readExtractLine(std::string_view line) {
    ExtractLine r;
    r.line = line;
    // The null slot lets the fourth quoted text be passed over without being kept.
    std::string_view* texts[] = {&r.sysid, &r.date, &r.time, nullptr};
    std::size_t pos = 0;
    for (std::string_view* text : texts) {
        const std::size_t open = line.find('"', pos);
        if (open == std::string_view::npos)
            return r;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos)
            return r;
        if (text)
            *text = line.substr(open + 1, close - open - 1);
        pos = close + 1;
    }
    std::int16_t* numbers[] = {&r.member.first, &r.member.second};
    // Each integer must follow a comma, and from_chars's end is where the next one is looked for.
    // For example, "S","D","T","W",1,2 gives member (1, 2), while a missing comma leaves the rest
    // at 0.
    for (std::int16_t* number : numbers) {
        if (pos >= line.size() || line[pos] != ',')
            return r;
        const auto [end, ec] = std::from_chars(line.data() + pos + 1, line.data() + line.size(), *number);
        pos = static_cast<std::size_t>(end - line.data());
    }
    return r;
}

ScratchRows::ScratchRows(std::string_view scratch) : lines_(splitLines(scratch).lines) {}

ScratchRows::ScratchRows(const ScratchSpill& spill, std::string_view rest) : lines_(splitLines(rest).lines) {
    if (spill.isOpen()) {
        ::lseek(spill.fd(), 0, SEEK_SET);
        file_ = std::make_unique<FileLineReader>(spill.fd());
    }
}

bool ScratchRows::nextLine(std::string& line) {
    if (file_ && file_->next(line))
        return true;
    if (index_ >= lines_.size())
        return false;
    // Memory lines are moved out, so the rows can be read only once.
    line = std::move(lines_[index_++]);
    return true;
}

bool ScratchRows::next(std::string& row) {
    while (nextLine(row)) {
        // The first two lines of the whole text, spilled or not, are the headers.
        if (skip_ > 0) {
            --skip_;
            continue;
        }
        if (!row.empty())
            return true;
    }
    return false;
}

} // namespace quellsim
