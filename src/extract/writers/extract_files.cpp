#include "extract/writers/extract_files.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "common/text_file.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/readers/report_reader.h"

namespace quellsim {

namespace fs = std::filesystem;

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

// The temporary file of an extract written through; made when the first chunk is written.
struct ExtractOutput::Stream {
    explicit Stream(const std::string& path) : file(path) {}
    FileReplacement file;
    bool begun = false;
    std::optional<std::string> failure; // why the temporary file could not be made
};

ExtractOutput::ExtractOutput(std::string path) : path_(std::move(path)) {}
ExtractOutput::ExtractOutput(ExtractOutput&&) noexcept = default;
ExtractOutput& ExtractOutput::operator=(ExtractOutput&&) noexcept = default;
ExtractOutput::~ExtractOutput() = default;

void ExtractOutput::writeThrough() {
    if (!stream_)
        stream_ = std::make_unique<Stream>(path_);
}

void ExtractOutput::flush() {
    Stream& s = *stream_;
    if (!s.begun) {
        s.begun = true;
        s.failure = s.file.begin();
    }
    if (!s.failure)
        s.file.write(content_);
    content_.clear();
}

void ExtractOutput::endRow() {
    if (!rowOpen_)
        return;
    rowOpen_ = false;
    row_ += "\r\n";
    append(row_);
    row_.clear();
}

std::optional<std::string> ExtractOutput::commit() const {
    if (!stream_ || !stream_->begun)
        return writeFileAtomically(path_, content_);
    if (stream_->failure)
        return stream_->failure;
    stream_->file.write(content_);
    return stream_->file.commit();
}

std::optional<std::string> outputProblem(const fs::path& path) {
    std::error_code ec;
    if (path.empty())
        return "File not found";
    if (fs::is_directory(path, ec))
        return "Path/File access error: it is a folder";
    if (fs::exists(path, ec)) {
        // Opened for appending and closed again at once: the file keeps its content.
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe)
            return "Permission denied";
    }
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(folder, ec))
        return "Path not found";
    // The new content is written beside the file and renamed over it, so the folder must be writable.
    if (::access(folder.c_str(), W_OK) != 0)
        return "Permission denied";
    return std::nullopt;
}

bool checkOutputs(const std::string& input, const std::vector<const ExtractOutput*>& outputs,
                  UserPort& port) {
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

bool commitOutputs(const std::vector<const ExtractOutput*>& outputs, UserPort& port) {
    for (const ExtractOutput* out : outputs) {
        if (auto failure = out->commit()) {
            port.message("ERROR", "Error while Writing " + out->path() + " - " + *failure);
            return false;
        }
    }
    return true;
}

void extractReportFile(const std::string& input, const std::vector<const ExtractOutput*>& outputs,
                       UserPort& port, const std::function<bool(ReportCursor&)>& extract) {
    FileLineReader report(input);
    if (!report.ok()) {
        ShowOpenError(port, input, report.error());
        return;
    }
    ReportCursor cursor(report);
    if (!extract(cursor))
        return;
    if (!report.ok()) {
        ShowOpenError(port, input, report.error());
        return;
    }
    if (commitOutputs(outputs, port))
        ShowProcessingCompleted(port);
}

std::optional<ScratchFolder> ScratchFolder::create(std::string& error) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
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
    if (path_.empty())
        return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace quellsim
