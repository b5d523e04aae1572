// A set's journal found in a folder. Properties: a text the journal reader takes is written back
// by the journal writer as it was; and a tidy of the folder where the journal lies leaves every
// file outside that folder as it was, and in it every file that is not named as the program's own
// temporary, kept or journal files. In the input, "@F" stands for the folder of the journal and
// "@O" for a folder beside it, so that entries can name both.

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

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::map<std::string, std::string> texts(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        found[e.path().filename().string()] = e.is_regular_file() ? readWholeFile(e.path()).bytes : "?";
    return found;
}

void plant(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path found = fuzz::scratchFolder() / "found", outside = fuzz::scratchFolder() / "outside";
    std::error_code ec;
    fs::remove_all(found, ec);
    fs::remove_all(outside, ec);
    fs::create_directories(found);
    fs::create_directories(outside);
    const std::string text = replaced(replaced(std::string(fuzz::asText(data, size)), "@F", found.string()),
                                      "@O", outside.string());

    if (const auto entries = replacement::readJournalText(text))
        FUZZ_CHECK(replacement::journalText(*entries) == text);

    // The user's files; beside them, files named as the journal's own set's in the other folder and
    // as another set's in the journal's folder (none of them is the file a journal could record).
    const std::string ownTag = "1-0-1000000a", otherTag = "2-0-1000000b";
    for (const fs::path& folder : {found, outside})
        for (const char* name : {"A.RPT", "B.LPR"})
            plant(folder / name, folder.filename().string() + " " + name);
    const std::string tidied[] = {replacement::keptName("A.RPT", otherTag),
                                  replacement::partialName("B.LPR", otherTag),
                                  replacement::journalName(ownTag)};
    for (const std::string& name :
         {replacement::keptName("A.RPT", ownTag), replacement::partialName("B.LPR", ownTag)})
        plant(outside / name, name);
    for (const std::string& name : {tidied[0], tidied[1]})
        plant(found / name, name);
    plant(found / tidied[2], text);
    const auto outsideBefore = texts(outside);
    auto foundBefore = texts(found);
    tidyKilledReplacements(found);
    FUZZ_CHECK(texts(outside) == outsideBefore);
    auto foundAfter = texts(found);
    for (auto* files : {&foundBefore, &foundAfter})
        for (const std::string& own : tidied)
            files->erase(own);
    FUZZ_CHECK(foundAfter == foundBefore);
    return 0;
}
