// A set's record found in a folder, as its commit record and as a journal. Properties: a text the
// record reader takes is written back by the record writer as it was; and a tidy of the folder
// where the record lies leaves every file outside that folder as it was, and in it every file that
// is not the program's: a target may only get the new file that waits for it, and a person's files
// (look-alike names included) keep their content.
//
// In the input, "@F" stands for the folder of the record and "@O" for a folder beside it; "@D" and
// "@I" for the first one's device and inode, "@d" and "@i" for the other's; "@A" and "@B" for the
// stamps of the new files waiting there for A.RPT and B.LPR, and "@a" for the stamp of A.RPT
// itself, so that an input can describe the files as they are.

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "files/set_record.h"
#include "files/text_file.h"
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

std::string fields(const replacement::FileStamp& s) {
    std::string text;
    for (const long long n :
         {static_cast<long long>(s.ino), static_cast<long long>(s.size), s.mtimeSec, s.mtimeNsec})
        text += std::to_string(n) + '\0';
    text.pop_back(); // the input gives the last field's end
    return text;
}

std::string stampText(const fs::path& path) {
    return fields(replacement::stampOf(path).value_or(replacement::FileStamp{}));
}

std::string idText(const fs::path& folder, bool dev) {
    const auto id = replacement::folderIdOf(folder).value_or(replacement::FolderId{});
    return std::to_string(dev ? id.dev : id.ino);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path found = fuzz::scratchFolder() / "found", outside = fuzz::scratchFolder() / "outside";
    std::error_code ec;
    fs::remove_all(found, ec);
    fs::remove_all(outside, ec);
    fs::create_directories(found);
    fs::create_directories(outside);
    // The person's lock files, as the writer of a set over both folders would have made them.
    for (const fs::path& folder : {found, outside})
        FUZZ_CHECK(replacement::FolderLock(folder, std::chrono::milliseconds{0}).tidies());

    // The tags the seeds use: the commit record's, a journal's and the two new files'.
    const std::string commitTag = "c0000000000000c1", journalTag = "d0000000000000d1",
                      tagA = "a0000000000000a1", tagB = "b0000000000000b1";
    for (const fs::path& folder : {found, outside})
        for (const char* name : {"A.RPT", "B.LPR"})
            plant(folder / name, folder.filename().string() + " " + name);
    const std::string newA = replacement::partialName("A.RPT", tagA),
                      newB = replacement::partialName("B.LPR", tagB);
    plant(found / newA, "new A");
    plant(found / newB, "new B");
    for (const std::string& name : {newA, newB})
        plant(outside / name, "outside's " + name);
    // A person's files that look like the program's.
    for (const char* name :
         {".A.RPT.quellsim-0123456789abcdef.partial", ".A.RPT.quellsim-12345-0-5eed5eed.old",
          ".quellsim-set.C0000000000000C1.commit", ".B.LPR.quellsim-b0000000000000b1.old"})
        plant(found / name, std::string("a person's ") + name);

    std::string text(fuzz::asText(data, size));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"@F", found.string()},
                                   {"@O", outside.string()},
                                   {"@D", idText(found, true)},
                                   {"@I", idText(found, false)},
                                   {"@d", idText(outside, true)},
                                   {"@i", idText(outside, false)},
                                   {"@A", stampText(found / newA)},
                                   {"@B", stampText(found / newB)},
                                   {"@a", stampText(found / "A.RPT")}})
        text = replaced(text, from, to);

    if (const auto record = replacement::readRecordText(text))
        FUZZ_CHECK(replacement::recordText(*record) == text);

    const std::string records[] = {replacement::commitName(commitTag), replacement::journalName(journalTag)};
    for (const std::string& name : records)
        plant(found / name, text);
    const auto outsideBefore = texts(outside);
    auto foundBefore = texts(found);
    tidyKilledReplacements(found);
    FUZZ_CHECK(texts(outside) == outsideBefore);
    auto foundAfter = texts(found);
    // A target may get the new file that waited for it, and nothing else.
    for (const auto& [target, fresh] :
         {std::pair<std::string, std::string>{"A.RPT", "new A"}, {"B.LPR", "new B"}})
        if (foundAfter[target] == fresh)
            foundAfter[target] = foundBefore[target];
    for (auto* files : {&foundBefore, &foundAfter})
        for (const std::string& own : {records[0], records[1], newA, newB})
            files->erase(own);
    FUZZ_CHECK(foundAfter == foundBefore);
    return 0;
}
