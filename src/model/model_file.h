#pragma once
// Model files (*.SIM): the current layout, whose first line is "Version 01", and the older layout
// without that line, which is converted to the current layout as soon as it is read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/user_port.h"
#include "model/model.h"

namespace quellsim {

// The file text of the model in the current layout, CR LF line ends. Sets the rows in use of the
// XETA and YOTA tables to their LPAR count (1 when it is 0) on the way, as the file requires.
std::string modelFileText(Model& model);

// Writes the model to `path` in the current layout: a temporary file in the same folder is written
// and renamed over the target, so a failure never destroys the old file. On success clears
// Model.changed and returns no value; on failure returns a description and leaves Model.changed.
std::optional<std::string> writeModelFile(Model& model, const std::filesystem::path& path);

// Result of parsing a model file's text into a model.
struct ModelParse {
    bool ok = false;
    bool legacyLayout = false;
    bool defaultsApplied = false; // a specialty part was missing or unreadable: rewrite the file
    std::string error;            // description of the failure when !ok
};

// Parses file text into `model`, which should be a copy of the model in memory: rows and fields
// that the file does not hold keep the values of that copy, as the reader's defaults require.
// Touches nothing but `model`.
ModelParse parseModelText(const std::string& text, Model& model);

// The outcome of ReadModelFile.
struct ModelReadResult {
    bool ok = false;        // the model in memory was replaced by the file's model
    bool rewritten = false; // the file was converted or completed and written back
    // The run's status code for the read, for callers that keep one: 0 read, 1 not read.
    std::int16_t statusCode() const { return ok ? 0 : 1; }
};

// The longest model file read. The largest model this program writes is about 40 KB: the version
// line; the configuration line (texts of 60 and 20 characters and nine numbers); a line for each of
// at most 40 workloads (texts of 8 and 1 characters and eight numbers); three tables of at most 60
// LPAR lines (a name typed in a box of 16 characters, a text of 1 character and three numbers); the
// overhead and specialty configuration lines and 40 path lengths for each specialty type; every
// number at most 24 characters written back exactly ("-2.2250738585072014e-308"), every character at
// most 4 bytes. 1 MiB leaves room 25 times over for what a person may add by hand (longer names,
// blanks, comments after the items); a longer file is no model, and is refused before it is read.
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{1} << 20;

// Reads the file named by Model.fileName. The file is read into a copy of the model, which replaces
// the model only when the whole read succeeded; on success Model.changed is 0 and every
// Workload.simulatedUserCount equals Workload.userCount. Files of the older layout and current
// files without a YOTA part get the defaults and are written back at once.
// On failure: a beep and a message titled "ERROR OPENING <path>" with an OK button through `port`,
// and the model untouched; a file longer than kMaxModelFileBytes fails so. The read holds the
// file's text and at most one item of it beside the model.
// What follows the read belongs to the caller: RunState.statusCode from the result's statusCode,
// and after a successful read row selections to -1, the screen fills,
// Model.changed = 0 again after the fills, and noteModelRead on the recent-file list.
// With writeBack false the file is only read, never written, whatever its layout (a wizard's
// baseline stays as the analyst keeps it).
ModelReadResult ReadModelFile(Model& model, UserPort& port, bool writeBack = true);

// The title of the read failure message.
std::string modelReadErrorTitle(const std::string& fileName);

} // namespace quellsim
