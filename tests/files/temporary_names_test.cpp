// The name a new file is written under before it takes the target's place: it fits beside any name
// the folder takes, by the folder's own limit (not the system's usual one), and a target's part cut
// to fit is cut between characters, never inside one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

// The length of the UTF-8 character whose first byte is `lead`; 0 for a byte that begins none.
std::size_t characterLength(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
}

// Whether `text` is whole UTF-8 characters: no character begun and left unended, no byte that
// continues a character standing where one begins.
bool wholeCharacters(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = characterLength(text[i]);
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

std::string times(const std::string& character, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += character;
    return text;
}

class TemporaryNamesTest : public ReplacementFolderTest {
  protected:
    TemporaryNamesTest() : ReplacementFolderTest("quellsim_temporary_names_") {}
};

} // namespace

// Targets of one-, two-, three- and four-byte characters, the cut falling on every byte of a
// character in turn, against the longest name a folder takes: the temporary name is no longer, its
// target part is whole characters from the target's start, and it keeps the tag it was given.
TEST(TemporaryNames, ATargetCutToFitIsCutBetweenCharacters) {
    const std::string tag = "1234567890abcdef";
    const std::string around = ".quellsim-" + tag + ".partial";
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"240 letters", std::string(240, 'm')},
        {"120 two-byte characters", times("\xc3\xa9", 120)}, // é
        {"a letter, then 120 two-byte characters", "m" + times("\xc3\xa9", 120)},
        {"80 three-byte characters", times("\xe2\x82\xac", 80)}, // €
        {"two letters, then 80 three-byte characters", "mm" + times("\xe2\x82\xac", 80)},
        {"60 four-byte characters", times("\xf0\x9d\x84\x9e", 60)}, // a G clef
        {"three letters, then 60 four-byte characters", "mmm" + times("\xf0\x9d\x84\x9e", 60)},
        {"a short name", "model.sim"},
    };
    for (const std::size_t nameMax :
         {std::size_t{255}, std::size_t{100}, std::size_t{101}, std::size_t{102}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", names of at most " + std::to_string(nameMax) + " bytes");
            const std::string name = replacement::partialName(c.name, tag, nameMax);
            EXPECT_LE(name.size(), nameMax);
            ASSERT_TRUE(name.starts_with(".") && name.ends_with(around)) << name;
            const std::string kept = name.substr(1, name.size() - 1 - around.size());
            EXPECT_TRUE(wholeCharacters(kept)) << "the target's part was cut inside a character";
            EXPECT_TRUE(c.name.starts_with(kept));
            EXPECT_FALSE(kept.empty());
            if (1 + c.name.size() + around.size() <= nameMax) {
                EXPECT_EQ(kept, c.name) << "a name that fits was cut";
            } else {
                // As much as fits: one more character would not.
                const std::size_t next = kept.size() + characterLength(c.name[kept.size()]);
                EXPECT_GT(1 + next + around.size(), nameMax) << "more of the target would have fitted";
            }
        }
    }
}

// A folder on a file system whose names are shorter than the system's usual limit (100 bytes
// here): a file whose name is as long as the folder takes is saved in place, alone and in a set,
// its new file written under a name that folder takes.
TEST_F(TemporaryNamesTest, ANewFilesTemporaryNameFitsTheFoldersOwnLimit) {
    constexpr long kLimit = 100;
    const fs::path folder = fs::canonical(dir), other = folder / "other";
    fs::create_directory(other);
    const std::string name(kLimit, 'm');
    writeText(folder / name, "old");
    const FolderNameLimit limit(folder, kLimit);
    const FailedLooks tooLong(
        LookCall::Open, folder, [](const std::string& n) { return n.size() > kLimit; }, ENAMETOOLONG);
    EXPECT_EQ(writeFileAtomically(folder / name, "saved"), std::nullopt);
    EXPECT_EQ(readWholeFile(folder / name).bytes, "saved");
    const auto set = replaceSet({folder / name, other / "z"}, "set");
    EXPECT_EQ(set, std::nullopt) << set->text;
    EXPECT_EQ(readWholeFile(folder / name).bytes, "set");
    EXPECT_EQ(tooLong.failed(), 0) << "a name longer than the folder takes was tried";
    EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
}
