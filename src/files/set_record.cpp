// The text of a set's record, written and read back strictly (only what recordText writes is a
// record), and the identities by which its folders and files are known again.

#include "files/set_record.h"

#include "files/replacement_folder.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

namespace quellsim::replacement {

namespace {

// A record whose entries name new files of earlier sets; one that names none is written as the
// earlier build wrote it, so that a record of a set nobody overtook reads the same in either.
constexpr std::string_view kOvertakingHead = "quellsim file set 6\n";
constexpr std::string_view kRecordHead = "quellsim file set 5\n";
// The build before that: the same fields but the writer.
constexpr std::string_view kEarlierRecordHead = "quellsim file set 4\n";

// A number as std::to_chars writes it: no sign but a minus, no leading zero, no "-0".
template <typename Number> bool number(std::string_view f, Number& out) {
    if (f.empty() || f == "-0" || (f.front() == '0' && f.size() > 1) || f.starts_with("-0"))
        return false;
    const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), out);
    return ec == std::errc() && end == f.data() + f.size();
}

bool stampNumbers(const FileStamp& s) {
    return s.mtimeNsec >= 0 && s.mtimeNsec < 1000000000;
}

// A folder as this program writes it: absolute and already in its plainest spelling.
bool plainFolder(const fs::path& folder) {
    if (!folder.is_absolute() || folder.lexically_normal() != folder)
        return false;
    const std::string text = folder.string();
    if (text.size() > 1 && text.back() == '/')
        return false;
    for (const fs::path& part : folder)
        if (part == "..")
            return false;
    return true;
}

// One name in a folder.
bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

class Fields {
  public:
    explicit Fields(std::string_view text) : text_(text) {}
    std::optional<std::string_view> next() {
        const std::size_t end = text_.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view f = text_.substr(0, end);
        text_.remove_prefix(end + 1);
        return f;
    }
    template <typename Number> bool next(Number& out) {
        const auto f = next();
        return f && number(*f, out);
    }
    bool stamp(FileStamp& s) {
        return next(s.ino) && next(s.size) && next(s.mtimeSec) && next(s.mtimeNsec) && stampNumbers(s);
    }
    bool empty() const { return text_.empty(); }

  private:
    std::string_view text_;
};

void add(std::string& text, std::string_view field) {
    text += field;
    text += '\0';
}

template <typename Number> void addNumber(std::string& text, Number n) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    add(text, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Whether an entry of the record names new files of earlier sets.
bool overtakes(const SetRecord& record) {
    return std::any_of(record.entries.begin(), record.entries.end(),
                       [](const SetEntry& e) { return !e.earlier.empty(); });
}

void addStamp(std::string& text, const FileStamp& s) {
    addNumber(text, s.ino);
    addNumber(text, s.size);
    addNumber(text, s.mtimeSec);
    addNumber(text, s.mtimeNsec);
}

} // namespace

FolderId folderIdOf(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

std::optional<FolderId> folderIdOf(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return folderIdOf(st);
}

FileStamp stampOf(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_ino), static_cast<unsigned long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
}

std::optional<FileStamp> stampOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::string recordText(const SetRecord& record) {
    const bool overtaking = record.writer && overtakes(record);
    std::string text(overtaking ? kOvertakingHead : record.writer ? kRecordHead : kEarlierRecordHead);
    if (record.writer)
        addNumber(text, *record.writer);
    add(text, record.commitTag);
    addNumber(text, record.folders.size());
    for (const SetFolder& f : record.folders) {
        add(text, f.path.string());
        addNumber(text, f.id.dev);
        addNumber(text, f.id.ino);
        add(text, f.journalTag);
    }
    addNumber(text, record.entries.size());
    for (const SetEntry& e : record.entries) {
        addNumber(text, e.folder);
        add(text, e.name);
        add(text, e.tempTag);
        addStamp(text, e.temp);
        addNumber(text, e.hadOld ? 1 : 0);
        addStamp(text, e.old);
        if (overtaking) {
            addNumber(text, e.earlier.size());
            for (const FileStamp& s : e.earlier)
                addStamp(text, s);
        }
    }
    return text;
}

std::optional<SetRecord> readRecordText(std::string_view text) {
    const bool earlier = text.starts_with(kEarlierRecordHead), overtaking = text.starts_with(kOvertakingHead);
    if (text.size() > kMaxRecordBytes || (!earlier && !overtaking && !text.starts_with(kRecordHead)))
        return std::nullopt;
    Fields fields(text.substr((earlier      ? kEarlierRecordHead
                               : overtaking ? kOvertakingHead
                                            : kRecordHead)
                                  .size()));
    SetRecord record;
    if (!earlier && !fields.next(record.writer.emplace()))
        return std::nullopt;
    std::set<std::string_view> tags;
    const auto commitTag = fields.next();
    if (!commitTag || !isTag(*commitTag))
        return std::nullopt;
    record.commitTag = std::string(*commitTag);
    tags.insert(*commitTag);
    std::size_t folders = 0;
    if (!fields.next(folders) || folders == 0 || folders > kMaxSetEntries)
        return std::nullopt;
    for (std::size_t i = 0; i < folders; ++i) {
        SetFolder f;
        const auto path = fields.next();
        if (!path || !fields.next(f.id.dev) || !fields.next(f.id.ino))
            return std::nullopt;
        const auto journalTag = fields.next();
        f.path = fs::path(*path);
        // The first folder holds the commit record; every other its journal, each of its own tag.
        if (!journalTag || !plainFolder(f.path) || (i == 0) != journalTag->empty() ||
            (i > 0 && (!isTag(*journalTag) || !tags.insert(*journalTag).second)))
            return std::nullopt;
        for (const SetFolder& before : record.folders)
            if (before.path == f.path || before.id == f.id)
                return std::nullopt;
        f.journalTag = std::string(*journalTag);
        record.folders.push_back(std::move(f));
    }
    std::size_t entries = 0;
    if (!fields.next(entries) || entries == 0 || entries > kMaxSetEntries)
        return std::nullopt;
    std::vector<bool> used(folders, false);
    for (std::size_t i = 0; i < entries; ++i) {
        SetEntry e;
        if (!fields.next(e.folder) || e.folder >= folders)
            return std::nullopt;
        const auto name = fields.next();
        const auto tempTag = fields.next();
        unsigned hadOld = 0;
        if (!name || !plainName(*name) || !tempTag || !isTag(*tempTag) || !tags.insert(*tempTag).second ||
            !fields.stamp(e.temp) || !fields.next(hadOld) || hadOld > 1 || !fields.stamp(e.old))
            return std::nullopt;
        e.name = std::string(*name);
        e.tempTag = std::string(*tempTag);
        e.hadOld = hadOld == 1;
        if (e.temp.ino == 0 || (e.hadOld ? e.old.ino == 0 : e.old != FileStamp{}))
            return std::nullopt;
        std::size_t earlierFiles = 0;
        if (overtaking && (!fields.next(earlierFiles) || earlierFiles > kMaxEarlierNewFiles))
            return std::nullopt;
        for (std::size_t k = 0; k < earlierFiles; ++k) {
            FileStamp s;
            // Each a new file, other than the set's own and the old file, named once.
            if (!fields.stamp(s) || s.ino == 0 || s == e.temp || (e.hadOld && s == e.old) ||
                std::find(e.earlier.begin(), e.earlier.end(), s) != e.earlier.end())
                return std::nullopt;
            e.earlier.push_back(s);
        }
        for (const SetEntry& before : record.entries)
            if (before.folder == e.folder && before.name == e.name)
                return std::nullopt;
        used[e.folder] = true;
        record.entries.push_back(std::move(e));
    }
    // Every folder is in the set for a target of its own; a record that overtakes no set is written
    // in the other layout.
    if (!fields.empty() || std::find(used.begin(), used.end(), false) != used.end() ||
        (overtaking && !overtakes(record)))
        return std::nullopt;
    return record;
}

} // namespace quellsim::replacement
