#pragma once
// Writing extract files, shared by every report extraction.
//
//   ExtractRecord r; r.text("A1").integer(3).single(45.6f).empty();   WriteExtractRecord's form:
//   out.append(r.line());                                             "A1",3,45.6,  + CR LF
//   extractHeader({"Sysid", "Date"})     line 1 (column names) and line 2 (the quoted blank)
//
//   ExtractOutput out(path)   an extract, built in memory unless out.writeThrough() sends it on
//                             to its file as it grows. Rows go through beginRow() .. endRow(),
//                             so a row the end of the report cuts short is dropped, never kept
//                             half written. The file is written through a temporary file beside
//                             it that commit() renames over it: an extraction that fails or is
//                             cancelled leaves the old extract as it was.
//   checkOutputs(input, outputs, port)   before any reading: refuses an output that names the
//                             input report or another output and reports an output that cannot
//                             be written
//   commitOutputs(outputs, port)         writes them all; reports the first failure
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
#include "common/text_file.h"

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

class ExtractOutput {
  public:
    explicit ExtractOutput(std::string path);
    ExtractOutput(ExtractOutput&&) noexcept;
    ExtractOutput& operator=(ExtractOutput&&) noexcept;
    ~ExtractOutput();
    const std::string& path() const { return path_; }

    // From now on the content goes to the temporary file beside the target whenever it has grown
    // past a chunk, so that memory holds one chunk of the extract, however long it gets. A failure
    // to write it is reported by commit().
    void writeThrough();

    // Text outside a row (headers) goes straight to the content; inside a row it waits for endRow.
    void append(std::string_view text) {
        if (rowOpen_) {
            row_ += text;
            return;
        }
        content_ += text;
        if (stream_ && content_.size() >= kChunk)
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

    // Writes the content over the file; no value on success, else the system's text.
    std::optional<std::string> commit() const;

  private:
    static constexpr std::size_t kChunk = 1 << 18;
    struct Stream;
    void flush();

    std::unique_ptr<Stream> stream_;
    std::string path_;
    std::string content_;
    std::string row_;
    bool rowOpen_ = false;
};

// Why an output could not be written (a folder, a missing folder, no permission), found without
// touching the file; no value when it can be written.
std::optional<std::string> outputProblem(const std::filesystem::path& path);

// The checks an extraction makes before it reads its report, in the order of its outputs: an
// output naming the input report gives "Output File is also the Input File: " + name; one naming
// an output before it (the same file however the names are written) gives "Output File is also
// another Output File: " + name; an output that cannot be written gives the open-error message.
// False after such a message.
bool checkOutputs(const std::string& input, const std::vector<const ExtractOutput*>& outputs, UserPort& port);

// Commits every output in order; on the first failure shows "Error while Writing " + name + " - "
// + the system's text titled "ERROR" and returns false.
bool commitOutputs(const std::vector<const ExtractOutput*>& outputs, UserPort& port);

// The file level every extraction shares once its outputs are checked: the report opened (the
// open-error message when it cannot be), `extract` run over its lines, and when it returns true and
// the whole report could be read, every output written in place of the old one and "Processing
// Completed". `extract` says why itself when it returns false.
void extractReportFile(const std::string& input, const std::vector<const ExtractOutput*>& outputs,
                       UserPort& port, const std::function<bool(ReportCursor&)>& extract);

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
