// The record a set commits by is outside input once a kill leaves it: the reader takes only the
// text the writer writes, every field in its one spelling and the set it describes one that the
// program could have made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/replacement_folder.h"
#include "files/set_record.h"

using namespace quellsim::replacement;

namespace {

// A set over two folders, a target in each: its commit record in the first, a journal in the
// second.
SetRecord twoFolders() {
    SetRecord r;
    r.commitTag = newTag();
    r.folders = {{"/data/reports", {2049, 131}, ""}, {"/data/lpars", {2049, 262}, newTag()}};
    SetEntry x, z;
    x.folder = 0;
    x.name = "WKL.RPT";
    x.tempTag = newTag();
    x.temp = {501, 70, 1700000000, 5};
    x.hadOld = true;
    x.old = {407, 68, 1690000000, 999999999};
    z.folder = 1;
    z.name = "LPAR.LPR";
    z.tempTag = newTag();
    z.temp = {502, 12, 1700000001, 0};
    r.entries = {x, z};
    return r;
}

// `text` with its field `field` (the whole text between two NULs) spelt `spelling` instead.
std::string respelt(std::string text, const std::string& field, const std::string& spelling) {
    const std::size_t at = text.find('\0' + field + '\0');
    EXPECT_NE(at, std::string::npos) << field;
    return at == std::string::npos ? text : text.replace(at + 1, field.size(), spelling);
}

} // namespace

TEST(SetRecord, ARecordIsReadBackAsWrittenAndRefusedWithAnyFieldSpoilt) {
    const SetRecord valid = twoFolders();
    const std::string text = recordText(valid);
    const auto read = readRecordText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(recordText(*read), text);

    const struct {
        const char* what;
        std::function<std::string()> spoilt;
    } cases[] = {
        {"a number with a leading zero", [&] { return respelt(text, "501", "0501"); }},
        {"nanoseconds of a whole second",
         [&] {
             SetRecord r = valid;
             r.entries[0].old.mtimeNsec = 1000000000;
             return recordText(r);
         }},
        {"one folder identity under two paths",
         [&] {
             SetRecord r = valid;
             r.folders[1].id = r.folders[0].id;
             return recordText(r);
         }},
        {"one target named twice",
         [&] {
             SetRecord r = valid;
             SetEntry again = r.entries[0];
             again.tempTag = newTag();
             r.entries.push_back(again);
             return recordText(r);
         }},
        {"one tag used twice",
         [&] {
             SetRecord r = valid;
             r.entries[1].tempTag = r.folders[1].journalTag;
             return recordText(r);
         }},
        {"an entry in a folder past the last",
         [&] {
             SetRecord r = valid;
             SetEntry past = r.entries[1];
             past.folder = r.folders.size();
             past.tempTag = newTag();
             r.entries.push_back(past);
             return recordText(r);
         }},
        {"a field after the last entry", [&] { return text + "0" + '\0'; }},
        {"a journal tag on the first folder",
         [&] {
             SetRecord r = valid;
             r.folders[0].journalTag = newTag();
             return recordText(r);
         }},
        {"a folder no target lies in",
         [&] {
             SetRecord r = valid;
             r.entries.pop_back();
             return recordText(r);
         }},
        {"an old file's stamp where there was no old file",
         [&] {
             SetRecord r = valid;
             r.entries[1].old = r.entries[0].old;
             return recordText(r);
         }},
        {"no old file's inode where there was an old file",
         [&] {
             SetRecord r = valid;
             r.entries[0].old.ino = 0;
             return recordText(r);
         }},
        {"a folder's path in another spelling than its plainest",
         [&] {
             SetRecord r = valid;
             r.folders[1].path = "/data/./lpars";
             return recordText(r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string spoilt = c.spoilt();
        EXPECT_NE(spoilt, text);
        EXPECT_FALSE(readRecordText(spoilt));
    }
}

// A set committed over files that earlier sets cut short still wait to replace names their new files
// in its record: read back as written, and refused where one of them is no other set's new file (the
// set's own, or the old file), is named twice, or there are more than a record may name. A record
// that names none is written in the earlier layout, which the earlier build reads too, and the later
// layout naming none is refused: each record has one spelling.
TEST(SetRecord, TheNewFilesOfEarlierSetsAreReadBackAsWrittenAndRefusedWhereNoneCouldBeSo) {
    SetRecord valid = twoFolders();
    valid.writer = 1003;
    const std::string plain = recordText(valid);
    EXPECT_TRUE(plain.starts_with("quellsim file set 5\n"));
    valid.entries[0].earlier = {{611, 70, 1700000002, 7}, {612, 71, 1700000003, 0}};
    const std::string text = recordText(valid);
    const auto read = readRecordText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries[0].earlier, valid.entries[0].earlier);
    EXPECT_TRUE(read->entries[1].earlier.empty());
    EXPECT_EQ(recordText(*read), text);

    const auto with = [&](const std::function<void(SetEntry&)>& change) {
        SetRecord r = valid;
        change(r.entries[0]);
        return recordText(r);
    };
    const struct {
        const char* what;
        std::string spoilt;
    } cases[] = {
        {"the set's own new file", with([](SetEntry& e) { e.earlier.push_back(e.temp); })},
        {"the old file", with([](SetEntry& e) { e.earlier.push_back(e.old); })},
        {"one named twice", with([](SetEntry& e) { e.earlier.push_back(e.earlier.front()); })},
        {"no inode", with([](SetEntry& e) {
             e.earlier.push_back({0, 1, 2, 3});
         })},
        {"more than a record names", with([](SetEntry& e) {
             for (unsigned long long ino = 700; e.earlier.size() <= kMaxEarlierNewFiles; ++ino)
                 e.earlier.push_back({ino, 1, 2, 3});
         })},
        {"the later layout naming none",
         [&] {
             std::string six = plain;
             six.replace(six.find('5'), 1, "6");
             // Each entry's count of earlier new files, 0, after its old file's stamp.
             for (const std::string& last : {std::string("999999999"), std::string("0\0"
                                                                                   "0\0"
                                                                                   "0\0"
                                                                                   "0",
                                                                                   7)})
                 six.insert(six.rfind('\0' + last + '\0') + last.size() + 2, std::string("0\0", 2));
             return six;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.spoilt, text);
        EXPECT_FALSE(readRecordText(c.spoilt));
    }
}
