/*
 * Builds extract headers, checks extract outputs, replaces them as a set and runs the file level
 * every report extraction shares. An ExtractOutput keeps its text in memory until
 * ExtractOutputSet::start() gives it the set's FileSetReplacement and its index; from then on
 * flush() sends the text to that file. The set's commit() flushes what is left and then detaches
 * every output. extractReportFile begins the set before it opens the report and runs the
 * extraction through a ReadingPort that falls silent once the report reader fails. It commits only
 * when the extraction completed and the whole report was read.
 */
#include "extract/writers/extract_files.h"

#include <cstdlib>
#include <unistd.h>

#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/readers/report_reader.h"
#include "files/text_file.h"

namespace quellsim {

namespace fs = std::filesystem;

// For {"Sysid", "Date"} the result is the line "Sysid","Date" with CR LF, then the quoted blank
// line.
std::string extractHeader(std::initializer_list<std::string_view> columns) {
    ExtractRecord r;
    for (std::string_view c : columns)
        r.text(c);
    return r.line() + std::string(kQuotedBlankLine);
}

std::string extractHeader(const std::vector<std::string>& columns) {
    ExtractRecord r;
    for (const std::string& c : columns)
        r.text(c);
    return r.line() + std::string(kQuotedBlankLine);
}

ExtractOutput::ExtractOutput(std::string path) : path_(std::move(path)) {}
ExtractOutput::ExtractOutput(ExtractOutput&&) noexcept = default;
ExtractOutput& ExtractOutput::operator=(ExtractOutput&&) noexcept = default;
ExtractOutput::~ExtractOutput() = default;

// Both callers check files_ first. Clearing content_ afterwards is what keeps memory down to the
// unwritten end.
void ExtractOutput::flush() {
    files_->write(index_, content_);
    content_.clear();
}

void ExtractOutput::endRow() {
    if (!rowOpen_)
        return;
    // rowOpen_ must be cleared before append(row_), or append would add the row to row_ itself
    // instead of to the content.
    rowOpen_ = false;
    row_ += "\r\n";
    append(row_);
    row_.clear();
}

std::optional<std::string> ExtractOutput::commit() const {
    // This writes content_ as it stands, so it holds the whole extract only for an output that was
    // never written through.
    return writeFileAtomically(path_, content_);
}

std::optional<std::string> outputProblem(const fs::path& path) {
    // An empty name is refused before the file system is asked.
    if (path.empty())
        return std::string(kNoFileName);
    return replacementProblem(path);
}

bool checkOutputs(const std::string& input, const std::vector<const ExtractOutput*>& outputs,
                  UserPort& port) {
    // Each output is compared with the input (skipped when no input name is given) and with every
    // output before it, so a duplicate is reported under the later one's name.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const ExtractOutput* out = outputs[i];
        if (!input.empty() && sameFile(input, out->path())) {
            port.message("ERROR", "Output File is also the Input File: " + out->path());
            return false;
        }
        // Two extracts in one file: the one written last would be all the file holds.
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(outputs[j]->path(), out->path())) {
                port.message("ERROR", "Output File is also another Output File: " + out->path());
                return false;
            }
        }
        if (auto problem = outputProblem(out->path())) {
            ShowOpenError(port, out->path(), *problem);
            return false;
        }
    }
    return true;
}

// The paths are added in the outputs' order, so a Failure's index picks the same output in
// outputs_.
ExtractOutputSet::ExtractOutputSet(std::vector<ExtractOutput*> outputs) : outputs_(std::move(outputs)) {
    for (ExtractOutput* out : outputs_)
        files_.add(out->path());
}

ExtractOutputSet::~ExtractOutputSet() {
    // Only outputs still attached to this set are detached, so none keeps a pointer to files_ once
    // the set is gone.
    for (ExtractOutput* out : outputs_)
        if (out->files_ == &files_)
            out->files_ = nullptr;
}

std::optional<FileSetReplacement::Failure> ExtractOutputSet::start() {
    // Every name is checked before files_.begin(), so a missing name stops the set before any
    // temporary file is made. Outputs are attached only after begin succeeds.
    for (std::size_t i = 0; i < outputs_.size(); ++i)
        if (outputs_[i]->path().empty())
            return FileSetReplacement::Failure{i, std::string(kNoFileName)};
    if (auto failure = files_.begin())
        return failure;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        outputs_[i]->files_ = &files_;
        outputs_[i]->index_ = i;
    }
    return std::nullopt;
}

bool ExtractOutputSet::begin(UserPort& port) {
    if (auto failure = start()) {
        ShowOpenError(port, outputs_[failure->index]->path(), failure->text);
        return false;
    }
    return true;
}

void ExtractOutputSet::reportWriteFailure(const FileSetReplacement::Failure& failure, UserPort& port) const {
    port.message("ERROR", "Error while Writing " + outputs_[failure.index]->path() + " - " + failure.text);
}

bool ExtractOutputSet::commit(UserPort& port) {
    for (ExtractOutput* out : outputs_)
        if (out->files_ == &files_)
            out->flush();
    auto failure = files_.commit();
    // Outputs are detached whether or not the commit failed, so later appends stay in memory.
    for (ExtractOutput* out : outputs_)
        out->files_ = nullptr;
    if (failure) {
        reportWriteFailure(*failure, port);
        return false;
    }
    return true;
}

bool commitOutputs(const std::vector<ExtractOutput*>& outputs, UserPort& port) {
    ExtractOutputSet set(outputs);
    // Here a failure to start is reported as a write error, not as an open error, since the
    // outputs were built in memory.
    if (auto failure = set.start()) {
        set.reportWriteFailure(*failure, port);
        return false;
    }
    return set.commit(port);
}

namespace {

// The port an extraction speaks through: once its report could not be read on, what the
// extraction says of the report's end (a key not found, no records) is not so, and is not shown.
class ReadingPort : public UserPort {
  public:
    ReadingPort(UserPort& port, const FileLineReader& report) : port_(port), report_(report) {}
    Answer message(const std::string& title, const std::string& text, MessageButtons buttons,
                   MessageIcon icon) override {
        // The extraction is answered Ok as if the message had been shown, so it runs on to its end
        // without the user seeing the message.
        if (!report_.ok())
            return Answer::Ok;
        return port_.message(title, text, buttons, icon);
    }
    void beep() override {
        if (report_.ok())
            port_.beep();
    }

  private:
    UserPort& port_;
    const FileLineReader& report_;
};

} // namespace

void extractReportFile(const std::string& input, const std::vector<ExtractOutput*>& outputs, UserPort& port,
                       const std::function<bool(ReportCursor&, UserPort&)>& extract) {
    // The outputs' temporary files are made before the report is opened, so that whatever can
    // refuse an output does so before any reading.
    ExtractOutputSet set(outputs);
    if (!set.begin(port))
        return;
    FileLineReader report(input);
    if (!report.ok()) {
        ShowOpenError(port, input, report.error());
        return;
    }
    ReportCursor cursor(report);
    ReadingPort reading(port, report);
    const bool completed = extract(cursor, reading);
    // A read failure outweighs whatever the extraction returned: only the open error is shown and
    // the set is not committed.
    if (!report.ok()) {
        ShowOpenError(port, input, report.error());
        return;
    }
    // The set is committed only when the extraction completed, and the completion message follows
    // only a successful commit.
    if (completed && set.commit(port))
        ShowProcessingCompleted(port);
}

std::optional<ScratchFolder> ScratchFolder::create(std::string& error) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // When the system's temporary folder cannot be found, "/tmp" is used instead.
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "quellsim-extract-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700 under a name nobody could have prepared.
    if (!::mkdtemp(pattern.data())) {
        error = "Path/File access error: no temporary folder";
        return std::nullopt;
    }
    return ScratchFolder(fs::path(pattern));
}

ScratchFolder::~ScratchFolder() {
    // A moved-from folder has an empty path and removes nothing. Errors from remove_all are caught
    // in ec and ignored.
    if (path_.empty())
        return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace quellsim
