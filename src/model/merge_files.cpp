#include "model/merge_files.h"

#include "files/file_replacement.h"
#include "files/text_file.h"

namespace quellsim {

namespace {

// Calls `take` with each line of `text` as the merge sees them, in place.
template <class Take> void forEachMergeLine(std::string_view text, Take take) {
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find('\r', from)) != std::string_view::npos;) {
        take(text.substr(from, cr - from));
        from = cr + 1;
        if (from < text.size() && text[from] == '\n')
            ++from;
    }
    if (from < text.size())
        take(text.substr(from));
}

// The merged lines go to the output's temporary file in pieces of this size.
constexpr std::size_t kMergeWritePiece = std::size_t{1} << 20;

// An input's lines as the merge writes them, made from the input piece by piece: each line
// followed by CR LF, where the input ended it with CR LF, a lone CR or nothing at all. A CR LF may
// be cut between two pieces; all that is kept from one piece to the next is how the last ended.
class MergeLineEnds {
  public:
    // Appends the lines of `piece` to `out`.
    void add(std::string_view piece, std::string& out) {
        for (std::size_t from = 0; from < piece.size();) {
            if (afterCr_) {
                afterCr_ = false;
                if (piece[from] == '\n') {
                    ++from; // second half of CR LF
                    continue;
                }
            }
            const std::size_t cr = piece.find('\r', from);
            if (cr == std::string_view::npos) {
                out.append(piece.substr(from));
                lineOpen_ = true;
                return;
            }
            out.append(piece.substr(from, cr - from));
            out += "\r\n";
            afterCr_ = true;
            lineOpen_ = false;
            from = cr + 1;
        }
    }
    // A last line without an ending still counts.
    void end(std::string& out) const {
        if (lineOpen_)
            out += "\r\n";
    }

  private:
    bool afterCr_ = false;
    bool lineOpen_ = false;
};

} // namespace

std::vector<std::string> mergeLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachMergeLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> mergeInputsInUse(const std::vector<std::string>& names) {
    std::vector<std::string> used;
    for (const std::string& n : names) {
        if (n.empty() || used.size() == static_cast<std::size_t>(kMergeInputs))
            break;
        used.push_back(n);
    }
    return used;
}

MergeOutcome mergeTextFiles(const std::vector<std::string>& inputs, const std::string& output) {
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (sameFile(inputs[i], output))
            return {MergeOutcome::Status::OutputIsInput, static_cast<int>(i)};

    // The inputs are read piece by piece and their lines go straight to the output's temporary
    // file, so the merge holds a piece of an input and a piece of the output whatever their
    // lengths: an output of the merge can be merged again. An input that fails is still reported
    // before an output that cannot be made, as when every input was read first: the inputs are
    // read on to find one.
    FileReplacement out(output);
    const bool outputMade = !out.begin();
    std::string piece;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        MergeLineEnds lines;
        const std::string error = readFilePieces(inputs[i], [&](std::string_view in) {
            if (!outputMade)
                return;
            lines.add(in, piece);
            if (piece.size() >= kMergeWritePiece) {
                out.write(piece);
                piece.clear();
            }
        });
        if (!error.empty())
            return {MergeOutcome::Status::InputFailed, static_cast<int>(i)};
        lines.end(piece);
    }
    if (!outputMade)
        return {MergeOutcome::Status::OutputFailed, -1};
    out.write(piece);
    if (out.commit())
        return {MergeOutcome::Status::OutputFailed, -1};
    return {};
}

} // namespace quellsim
