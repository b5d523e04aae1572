#pragma once
// Writing extract files, shared by every report extraction.
//
//   ExtractRecord r; r.text("A1").integer(3).single(45.6f).empty();   WriteExtractRecord's form:
//   out.append(r.line());                                             "A1",3,45.6,  + CR LF
//   extractHeader({"Sysid", "Date"})     line 1 (column names) and line 2 (the quoted blank)
//
//   ExtractOutput out(path)   an extract, built in memory unless out.writeThrough() sends it on
//                             to its file as it grows (once it belongs to a set). Rows go through
//                             beginRow() .. endRow(), so a row the end of the report cuts short is
//                             dropped, never kept half written.
//   checkOutputs(input, outputs, port)   before any reading: refuses an output that names the
//                             input report or another output and reports an output that cannot
//                             be written
//   ExtractOutputSet set(outputs)        an extraction's outputs replaced as one set: begin()
//                             before the report is read makes every temporary file, commit() puts
//                             every new extract in place or leaves every old one (FileSetReplacement)
//   commitOutputs(outputs, port)         the same at once for extracts built in memory
//   extractReportFile(input, outputs, port, extract)   the file level every extraction shares
//   ScratchFolder                        a private temporary folder for scratch files, removed
//                             with everything in it when the extraction is done

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/comma_items.h"
#include "files/file_set_replacement.h"
#include "files/text_file.h"

namespace quellsim {

class UserPort;
class ReportCursor;

// One record of the comma-separated form: texts quoted, numbers in their shortest form (7
// significant digits for a single, 15 for a double), an empty item as nothing between commas.
class ExtractRecord {
  public:
    ExtractRecord() : writer_(NumberText::General) {}
    ExtractRecord& text(std::string_view item) {
        writer_.text(item);
        return *this;
    }
    ExtractRecord& integer(std::int16_t value) {
        writer_.integer(value);
        return *this;
    }
    ExtractRecord& single(float value) {
        writer_.number(value);
        return *this;
    }
    ExtractRecord& number(double value) {
        writer_.number(value);
        return *this;
    }
    // A number already in the text form above.
    ExtractRecord& numberText(std::string_view text) {
        writer_.numberText(text);
        return *this;
    }
    ExtractRecord& empty() {
        writer_.empty();
        return *this;
    }
    // The record with its CR LF.
    std::string line() const { return writer_.str() + "\r\n"; }
    // The same appended to `out`.
    void appendLineTo(std::string& out) const {
        out += writer_.str();
        out += "\r\n";
    }

  private:
    CommaItemWriter writer_;
};

// Line 1 (the column names as texts) and line 2 (the quoted blank) of an extract.
std::string extractHeader(std::initializer_list<std::string_view> columns);
std::string extractHeader(const std::vector<std::string>& columns);
inline constexpr std::string_view kQuotedBlankLine = "\" \"\r\n";

class ExtractOutputSet;

class ExtractOutput {
  public:
    explicit ExtractOutput(std::string path);
    ExtractOutput(ExtractOutput&&) noexcept;
    ExtractOutput& operator=(ExtractOutput&&) noexcept;
    ~ExtractOutput();
    const std::string& path() const { return path_; }

    // From now on the content goes to the output's temporary file in its set whenever it has grown
    // past a chunk, so that memory holds one chunk of the extract, however long it gets. A failure
    // to write it is reported by the set's commit(). Until the output belongs to a begun set, the
    // content stays in memory.
    void writeThrough() { through_ = true; }

    // Text outside a row (headers) goes straight to the content; inside a row it waits for endRow.
    void append(std::string_view text) {
        if (rowOpen_) {
            row_ += text;
            return;
        }
        content_ += text;
        if (through_ && files_ && content_.size() >= kChunk)
            flush();
    }
    void beginRow() {
        row_.clear();
        rowOpen_ = true;
    }
    // Ends the row with CR LF and keeps it.
    void endRow();
    // Drops a row that was begun but not ended.
    void discardRow() {
        row_.clear();
        rowOpen_ = false;
    }
    bool rowOpen() const { return rowOpen_; }
    // The whole extract while it is built in memory; only its unwritten end once written through.
    const std::string& content() const { return content_; }

    // Writes the content, built in memory, over the file on its own; no value on success, else the
    // system's text. An output of a set is put in place by its set.
    std::optional<std::string> commit() const;

  private:
    friend class ExtractOutputSet;
    static constexpr std::size_t kChunk = 1 << 18;
    void flush();

    FileSetReplacement* files_ = nullptr; // the set the output belongs to, once begun
    std::size_t index_ = 0;               // its target in that set
    bool through_ = false;
    std::string path_;
    std::string content_;
    std::string row_;
    bool rowOpen_ = false;
};

// Why an output could not be written or replaced (a folder, a missing folder, no permission, a
// name that is not a regular file, a file with other hard links), found without touching the
// file; no value when it can be written.
std::optional<std::string> outputProblem(const std::filesystem::path& path);

// The checks an extraction makes before it reads its report, in the order of its outputs: an
// output naming the input report gives "Output File is also the Input File: " + name; one naming
// an output before it (the same file however the names are written) gives "Output File is also
// another Output File: " + name; an output that cannot be written gives the open-error message.
// False after such a message.
bool checkOutputs(const std::string& input, const std::vector<const ExtractOutput*>& outputs, UserPort& port);

// An extraction's outputs, replaced together: the new extracts all or none. The outputs must
// outlive the set and are not moved while it lives.
class ExtractOutputSet {
  public:
    explicit ExtractOutputSet(std::vector<ExtractOutput*> outputs);
    ExtractOutputSet(const ExtractOutputSet&) = delete;
    ExtractOutputSet& operator=(const ExtractOutputSet&) = delete;
    ~ExtractOutputSet();
    // Before the report is read: every output checked again and given its temporary file, from
    // then on written through where the output asks for it. On a refusal shows the open-error
    // message of that output and returns false; no file is made.
    bool begin(UserPort& port);
    // Writes the rest of every output, and every one completely, before the first is renamed into
    // place; on a failure shows "Error while Writing " + name + " - " + the system's text titled
    // "ERROR", returns false and every old extract stays as it was.
    bool commit(UserPort& port);

  private:
    friend bool commitOutputs(const std::vector<ExtractOutput*>& outputs, UserPort& port);
    std::optional<FileSetReplacement::Failure> start();
    void reportWriteFailure(const FileSetReplacement::Failure& failure, UserPort& port) const;
    std::vector<ExtractOutput*> outputs_;
    FileSetReplacement files_;
};

// The outputs, built in memory, replaced as one set; a failure (whether found before or while
// writing) shows "Error while Writing " + name + " - " + the system's text titled "ERROR" and
// returns false, and every old extract stays.
bool commitOutputs(const std::vector<ExtractOutput*>& outputs, UserPort& port);

// The file level every extraction shares once its outputs are checked: the outputs begun as a set
// (ExtractOutputSet::begin), the report opened (the open-error message when it cannot be),
// `extract` run over its lines, and when it returns true and the whole report could be read, every
// output written in place of the old one and "Processing Completed". `extract` says why itself
// when it returns false, through the port it is given. A report that cannot be read to its end
// (a line too long to be a report's, a read error) ends the extraction with the open-error
// message naming the report and the reason; what the extraction would say after that is not
// shown, and the old extracts stay.
void extractReportFile(const std::string& input, const std::vector<ExtractOutput*>& outputs, UserPort& port,
                       const std::function<bool(ReportCursor&, UserPort&)>& extract);

class ScratchFolder {
  public:
    // A new folder only this user may enter, in the system's temporary folder. No value (and
    // `error` set) when it cannot be made.
    static std::optional<ScratchFolder> create(std::string& error);
    ScratchFolder(ScratchFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    ScratchFolder& operator=(ScratchFolder&&) = delete;
    ScratchFolder(const ScratchFolder&) = delete;
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view name) const { return path_ / name; }

  private:
    explicit ScratchFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

} // namespace quellsim
