// The lock file found in a folder, with any text. Its text is read only to tell whether it belongs
// to the folder it lies in and was written into that very file, and whether it is a lock file of the
// program's at all. Properties: a read in the folder either tidies it (removes a gone writer's
// temporary file), leaving the lock file with the text a save writes there, or (where the text names
// another folder, a copy's, or is none the program writes) changes nothing at all; it tidies whenever
// the text is the one a save wrote; a save there succeeds, and either tidies and gives the lock file
// that text again for good, or (a file that is not the program's) leaves it as it is and tidies
// nothing, and it takes for its own at least every beginning of that text (a file just made, or cut
// short); the person's files keep their content throughout.
//
// In the input, "@I" stands for the inode number of the folder and "@L" for the lock file's, so
// that an input can name them.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "fuzz_check.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> texts(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        found[e.path().filename().string()] = readWholeFile(e.path()).bytes;
    return found;
}

void plant(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = fuzz::scratchFolder() / "folder";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    struct stat st {};
    FUZZ_CHECK(::stat(folder.c_str(), &st) == 0);

    plant(folder / "m.sim", "the person's model");
    FUZZ_CHECK(!writeFileAtomically(folder / "n.sim", "saved"));
    const fs::path lock = folder / replacement::lockFileName();
    const std::string own = readWholeFile(lock).bytes;
    struct stat lockSt {};
    FUZZ_CHECK(::stat(lock.c_str(), &lockSt) == 0);
    std::string text(fuzz::asText(data, size));
    for (const auto& [mark, ino] : {std::pair{"@I", st.st_ino}, std::pair{"@L", lockSt.st_ino}})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, 2, std::to_string(ino));
    plant(lock, text); // the same file, rewritten
    const fs::path gone = folder / replacement::partialName("m.sim", "a0000000000000a1");
    plant(gone, "a gone writer's new file");

    auto before = texts(folder);
    FUZZ_CHECK(tidyBeforeReading(folder / "m.sim").mayRead());
    auto after = texts(folder);
    const bool tidied = after.count(gone.filename().string()) == 0;
    FUZZ_CHECK(tidied || text != own);
    // Tidied, the lock file is the folder's again; else nothing changed at all.
    if (tidied) {
        FUZZ_CHECK(after[lock.filename().string()] == own);
        after[lock.filename().string()] = text;
    }
    before.erase(gone.filename().string());
    after.erase(gone.filename().string());
    FUZZ_CHECK(after == before);

    FUZZ_CHECK(!writeFileAtomically(folder / "n.sim", "saved again"));
    const bool taken = readWholeFile(lock).bytes == own;
    FUZZ_CHECK(taken || readWholeFile(lock).bytes == text);
    FUZZ_CHECK(taken != fs::exists(gone));
    FUZZ_CHECK(taken || !own.starts_with(text));
    FUZZ_CHECK(!writeFileAtomically(folder / "n.sim", "saved once more"));
    FUZZ_CHECK(readWholeFile(lock).bytes == (taken ? own : text));
    FUZZ_CHECK(readWholeFile(folder / "m.sim").bytes == "the person's model");
    FUZZ_CHECK(readWholeFile(folder / "n.sim").bytes == "saved once more");
    return 0;
}
