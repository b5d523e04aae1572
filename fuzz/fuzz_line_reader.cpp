// The line reader of report files. Properties: a file read line by line gives the lines of the
// whole text (splitLines) as long as no line is longer than kMaxLineLength; the first longer line
// ends the reading with the error that gives its number, after every line before it; no line given
// is longer than the bound, and a rewind reads the same again. A bound on the file's length refuses
// a longer file before any line, whole or line by line, and changes nothing for a file within it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "fuzz_check.h"

using namespace quellsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(fuzz::asText(data, size));
    // Inputs are short: an odd first byte puts a run of about the bound's length into the text, so
    // that lines at, just below and just above the bound are met.
    if (size >= 2 && (data[0] & 1)) {
        const std::size_t length = kMaxLineLength - 2 + (data[0] >> 1) % 5;
        text.insert(data[1] % text.size(), std::string(length, 'y'));
    }
    const std::filesystem::path path = fuzz::scratchFolder() / "report.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    const std::vector<std::string> all = splitLines(text).lines;
    std::size_t tooLong = 0; // the number of the first line beyond the bound, 0 when none
    for (std::size_t i = 0; i < all.size() && !tooLong; ++i)
        if (all[i].size() > kMaxLineLength)
            tooLong = i + 1;

    FileLineReader reader(path);
    FUZZ_CHECK(reader.ok());
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> lines;
        for (std::string line; reader.next(line);) {
            FUZZ_CHECK(line.size() <= kMaxLineLength);
            FUZZ_CHECK(reader.lineNumber() == lines.size() + 1);
            lines.push_back(line);
        }
        FUZZ_CHECK(reader.atEnd());
        if (!tooLong) {
            FUZZ_CHECK(reader.ok());
            FUZZ_CHECK(lines == all);
        } else {
            FUZZ_CHECK(reader.error() == "Line " + std::to_string(tooLong) + " is too long: more than " +
                                             std::to_string(kMaxLineLength) + " characters");
            FUZZ_CHECK(reader.lineNumber() == tooLong);
            FUZZ_CHECK(lines.size() == tooLong - 1);
            FUZZ_CHECK(std::equal(lines.begin(), lines.end(), all.begin()));
            break; // a failed reading stays ended
        }
        reader.rewind();
    }

    // A bound on the file's length just below, at or just above it: a longer file is refused
    // before any line, read whole or line by line; one within it reads as without a bound.
    if (!text.empty()) {
        const std::size_t bound = text.size() - 1 + data[size - 1] % 3;
        const FileContent whole = readWholeFile(path, bound);
        FileLineReader bounded(path, bound);
        std::string line;
        if (text.size() > bound) {
            FUZZ_CHECK(whole.error == fileTooLargeText(bound) && whole.bytes.empty());
            FUZZ_CHECK(!bounded.next(line) && bounded.error() == fileTooLargeText(bound));
        } else {
            FUZZ_CHECK(whole.ok() && whole.bytes == text);
            std::size_t n = 0;
            for (; bounded.next(line); ++n)
                FUZZ_CHECK(n < all.size() && line == all[n]);
            FUZZ_CHECK(tooLong ? n == tooLong - 1 : bounded.ok() && n == all.size());
        }
    }
    return 0;
}
