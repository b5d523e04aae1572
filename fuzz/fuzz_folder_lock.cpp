// The person's lock file found in a folder, with any text. Its text is read only to tell whether it
// belongs to the folder it lies in. Properties: a read in the folder tidies it (removes a gone
// writer's temporary file) exactly when the text is the one the first save there wrote, and
// changes nothing else; a save there succeeds, tidies, and gives the lock file that text again for
// good; the person's files keep their content throughout.
//
// In the input, "@I" stands for the inode number of the folder, so that an input can name it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/file_replacement.h"
#include "common/replacement_folder.h"
#include "common/text_file.h"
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

    std::string text(fuzz::asText(data, size));
    for (std::size_t at = text.find("@I"); at != std::string::npos; at = text.find("@I", at))
        text.replace(at, 2, std::to_string(st.st_ino));
    plant(folder / "m.sim", "the person's model");
    FUZZ_CHECK(!writeFileAtomically(folder / "n.sim", "saved"));
    const fs::path lock = folder / replacement::lockFileName();
    const std::string own = readWholeFile(lock).bytes;
    plant(lock, text);
    const fs::path gone = folder / replacement::partialName("m.sim", "a0000000000000a1");
    plant(gone, "a gone writer's new file");

    auto before = texts(folder);
    FUZZ_CHECK(tidyBeforeReading(folder / "m.sim").mayRead());
    auto after = texts(folder);
    FUZZ_CHECK(after.count(gone.filename().string()) == (text == own ? 0u : 1u));
    before.erase(gone.filename().string());
    after.erase(gone.filename().string());
    FUZZ_CHECK(after == before);

    FUZZ_CHECK(!writeFileAtomically(folder / "n.sim", "saved again"));
    FUZZ_CHECK(!fs::exists(gone));
    FUZZ_CHECK(readWholeFile(lock).bytes == own);
    FUZZ_CHECK(!writeFileAtomically(folder / "n.sim", "saved once more"));
    FUZZ_CHECK(readWholeFile(lock).bytes == own);
    FUZZ_CHECK(readWholeFile(folder / "m.sim").bytes == "the person's model");
    FUZZ_CHECK(readWholeFile(folder / "n.sim").bytes == "saved once more");
    return 0;
}
