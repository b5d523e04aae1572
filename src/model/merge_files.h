#pragma once
// The merge tool's work: up to 25 text files joined, one after another, into one output file.

#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

inline constexpr int kMergeInputs = 25;

// The lines of a text as the merge sees them: a line ends at CR LF or at a lone CR; a lone LF
// stays inside its line; a last line without an ending still counts.
std::vector<std::string> mergeLines(std::string_view text);

struct MergeOutcome {
    enum class Status { Done, InputFailed, OutputIsInput, OutputFailed };
    Status status = Status::Done;
    int input = -1; // the input (0-based) that failed or that is the output file
};

// The inputs used: the names from the first one down to the first empty name.
std::vector<std::string> mergeInputsInUse(const std::vector<std::string>& names);

// Writes every line of each input, in order, each followed by CR LF, to `output`, replacing
// its contents. The inputs may be of any length: each is read piece by piece, so the merge's
// memory does not grow with them. The output is written in full or not at all: after any failure
// the file that was there before is left as it was. An output that is one of the inputs is refused before
// anything is read or written.
MergeOutcome mergeTextFiles(const std::vector<std::string>& inputs, const std::string& output);

} // namespace quellsim
