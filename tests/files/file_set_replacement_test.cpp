// What a set replacement may touch, and when it counts a writer as gone: files found in a folder
// never steer it outside the set's own files, a process id never proves anything, two live writers
// never mix, and the set's folders are the folders of the real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "file_call_stops.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"
#include "support/peak_memory.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

// How long `work` takes.
template <typename F> std::chrono::milliseconds timed(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Every file and folder under `folder`, hidden ones included, with the text of each file and the
// target of each link: what a run must leave as it was.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            found[name] = "link to " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            found[name] = "folder";
        else
            found[name] = readWholeFile(it->path()).bytes;
    }
    return found;
}

// What the rename check of a child does at the chosen rename.
std::size_t stopAt = 0;
int stopSignal = -1; // -1: _exit, as the first process of a pid namespace must (it ignores its own kill)
bool dieAtTheChosenRename(std::size_t index) {
    if (index == stopAt) {
        if (stopSignal < 0)
            ::_exit(3);
        ::kill(::getpid(), stopSignal);
    }
    return true;
}

// Replaces `targets` with `text` as one set, dying between two renames (before rename `at`).
// Runs in a child process; it never returns.
[[noreturn]] void commitAndDie(const std::vector<fs::path>& targets, const std::string& text,
                               std::size_t at) {
    stopAt = at;
    FileSetReplacement::setRenameCheckForTesting(dieAtTheChosenRename);
    FileSetReplacement set;
    for (const fs::path& t : targets)
        set.add(t);
    if (set.begin())
        ::_exit(1);
    for (std::size_t i = 0; i < targets.size(); ++i)
        set.write(i, text);
    set.commit();
    ::_exit(2);
}

// A set killed between its renames, in a child process: true when it did die there.
bool killBetweenRenames(const std::vector<fs::path>& targets, const std::string& text, std::size_t at,
                        const fs::path& workFolder = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        stopSignal = SIGKILL;
        if (!workFolder.empty())
            fs::current_path(workFolder);
        commitAndDie(targets, text, at);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

class FileSetTest : public test::ReplacementFolderTest {
  protected:
    FileSetTest() : ReplacementFolderTest("quellsim_file_set_") {}
    void TearDown() override {
        FileSetReplacement::setRenameCheckForTesting(nullptr);
        replacement::setSyncForTesting(nullptr);
        ReplacementFolderTest::TearDown();
    }
};

} // namespace

// A record put into a folder by someone else (a folder copied from another machine, or made on
// purpose) names files outside the folder, or outside any folder of the set it claims, with new
// files of the program's names waiting beside them: the program's save there, an extraction there
// and the Build's read there leave every other file as it was, however the record spells the
// names, and the record acts neither then nor later. A record acts only where it lies in the
// folder it names (by identity), and in another folder only where that folder holds the set's
// record too.
TEST_F(FileSetTest, AJournalFoundInAFolderNeverTouchesFilesOutsideItsOwnSet) {
    const fs::path reads = fs::canonical(dir) / "reads", precious = fs::canonical(dir) / "home";
    fs::create_directories(reads);
    fs::create_directories(precious / "documents");
    fs::create_directory_symlink(reads, dir / "alias");
    writeText(precious / "precious.txt", "keep me");
    writeText(precious / "other.txt", "other");
    writeText(precious / "documents" / "letter.txt", "letter");
    writeText(reads / "LPAR.RPT", "extract");
    // A new file of the program's name beside the file a record would steer, and one in the
    // record's own folder.
    const std::string tag = replacement::newTag();
    const fs::path planted = precious / replacement::partialName("precious.txt", tag);
    writeText(planted, "planted");
    const fs::path plantedHere = reads / replacement::partialName("LPAR.RPT", tag);

    const std::string oldHead = "quellsim file set 1\n";
    auto fields = [](std::initializer_list<std::string> list) {
        std::string text;
        for (const std::string& f : list)
            text += f + '\0';
        return text;
    };
    const auto readsId = *replacement::folderIdOf(reads), homeId = *replacement::folderIdOf(precious);
    auto entry = [&](std::size_t folder, const std::string& name, const fs::path& temp, const fs::path& old) {
        replacement::SetEntry e;
        e.folder = folder;
        e.name = name;
        e.tempTag = tag;
        e.temp = replacement::stampOf(temp).value_or(replacement::FileStamp{1});
        if (const auto stamp = replacement::stampOf(old)) {
            e.hadOld = true;
            e.old = *stamp;
        }
        return e;
    };
    auto record = [&](std::vector<replacement::SetFolder> folders,
                      std::vector<replacement::SetEntry> entries) {
        return replacement::recordText(
            {replacement::newTag(), std::move(folders), std::move(entries), ::geteuid()});
    };
    const struct {
        const char* what;
        std::function<std::string()> text;
    } records[] = {
        {"absolute paths in the earlier form",
         [&] {
             return oldHead + fields({planted.string(), (precious / "precious.txt").string(),
                                      (precious / "other.txt").string(), std::to_string(inodeOf(planted))});
         }},
        {"parent-folder paths in the earlier form",
         [&] {
             return oldHead + fields({"../home/other.txt", "../home/precious.txt", "../home/documents", "1"});
         }},
        {"another folder only",
         [&] {
             return record({{precious, homeId, ""}},
                           {entry(0, "precious.txt", planted, precious / "precious.txt")});
         }},
        {"another folder only, under this folder's name",
         [&] {
             return record({{reads, homeId, ""}},
                           {entry(0, "precious.txt", planted, precious / "precious.txt")});
         }},
        {"a parent-folder spelling",
         [&] {
             return record({{reads / ".." / "home", homeId, ""}},
                           {entry(0, "precious.txt", planted, precious / "precious.txt")});
         }},
        {"a name with a folder in it",
         [&] {
             writeText(plantedHere, "planted here");
             return record({{reads, readsId, ""}},
                           {entry(0, "../home/precious.txt", plantedHere, precious / "precious.txt")});
         }},
        {"this folder and another that holds no journal of the set",
         [&] {
             // This folder's own new file is gone, so that only the other folder's could act.
             return record({{reads, readsId, ""}, {precious, homeId, replacement::newTag()}},
                           {entry(0, "LPAR.RPT", reads / "gone", reads / "LPAR.RPT"),
                            entry(1, "precious.txt", planted, precious / "precious.txt")});
         }},
        {"this folder's own commit record, naming another folder that holds no journal of the set",
         [&] {
             // The other folder, never saved into, has no lock file either: none is made there.
             replacement::SetEntry here = entry(0, "LPAR.RPT", reads / "gone", reads / "LPAR.RPT"),
                                   there = entry(1, "precious.txt", planted, precious / "precious.txt");
             here.tempTag = replacement::newTag();
             there.tempTag = replacement::newTag();
             return replacement::recordText(
                 {tag,
                  {{reads, readsId, ""}, {precious, homeId, replacement::newTag()}},
                  {here, there},
                  ::geteuid()});
         }},
        {"this folder under two spellings",
         [&] {
             writeText(plantedHere, "planted here");
             return record({{reads, readsId, ""}, {dir / "alias", readsId, replacement::newTag()}},
                           {entry(0, "LPAR.RPT", plantedHere, reads / "LPAR.RPT"),
                            entry(1, "precious.txt", planted, precious / "precious.txt")});
         }},
        {"a folder as the new file",
         [&] {
             fs::create_directory(plantedHere);
             return record({{reads, readsId, ""}}, {entry(0, "LPAR.RPT", plantedHere, reads / "LPAR.RPT")});
         }},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.what);
        for (int round = 0; round < 2; ++round) {
            // Found as a commit record here; the same text as this folder's journal of a set
            // whose commit record would be elsewhere.
            const std::string text = r.text();
            const std::string names[] = {replacement::commitName(tag), replacement::journalName(tag)};
            for (const std::string& name : names)
                writeText(reads / name, text);
            const auto before = snapshot(precious);
            auto readsBefore = snapshot(reads);
            // A save, an extraction's set and the Build's read, each in the folder of the record.
            // None of them waits on a lock the record made it take twice, which would cost it 2 s
            // however quick the machine.
            EXPECT_LT(timed([&] { EXPECT_FALSE(writeFileAtomically(reads / "model.sim", "model")); }),
                      std::chrono::seconds(2));
            EXPECT_LT(timed([&] {
                          EXPECT_FALSE(replaceSet({reads / "WKL.RPT", reads / "RWKL.RPT"}, "set"));
                      }),
                      std::chrono::seconds(2));
            EXPECT_LT(timed([&] { tidyBeforeReading(reads / "LPAR.RPT"); }), std::chrono::seconds(2));
            EXPECT_EQ(snapshot(precious), before);
            EXPECT_EQ(readWholeFile(reads / "LPAR.RPT").bytes, "extract");
            // Nothing of the folder's own went either, but what the runs wrote and a new file of
            // the program's name that no set keeps.
            auto readsAfter = snapshot(reads);
            for (const std::string& written :
                 {std::string("model.sim"), std::string("WKL.RPT"), std::string("RWKL.RPT"), names[0],
                  names[1], plantedHere.filename().string(), replacement::lockFileName()}) {
                readsAfter.erase(written);
                readsBefore.erase(written);
            }
            EXPECT_EQ(readsAfter, readsBefore);
        }
        for (const std::string& name : {replacement::commitName(tag), replacement::journalName(tag)})
            fs::remove(reads / name);
        fs::remove_all(plantedHere);
    }
}

// A journal is a handful of entries: one far larger is never read into memory, and does not stop
// a save in its folder.
TEST_F(FileSetTest, AHugeJournalIsNotReadAndDoesNotStopASave) {
    const fs::path journal = dir / replacement::journalName(replacement::newTag());
    writeText(journal, "quellsim file set 4\n");
    fs::resize_file(journal, std::uintmax_t{256} << 20);
    if (!test::kPeaksMeasurable) {
        EXPECT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
        return;
    }
    const long growth = test::peakGrowthKiB([&] { return !writeFileAtomically(dir / "model.sim", "model"); });
    ASSERT_GE(growth, 0) << "the save failed";
    EXPECT_LT(growth, 8 * 1024) << "KiB to save beside a journal of 256 MiB";
    EXPECT_EQ(readWholeFile(dir / "model.sim").bytes, "model");
}

// A set's record names each of its folders: one over so many folders of such long names that its
// record could not be read back is refused before anything is replaced, saying so, and leaves
// nothing; the same set over fewer of the folders is replaced.
TEST_F(FileSetTest, ASetWhoseRecordWouldBeTooLongIsRefusedBeforeAnyRename) {
    fs::path deep = dir;
    while (deep.string().size() < 3700)
        deep /= std::string(250, 'd');
    std::vector<fs::path> targets;
    for (int i = 0; i < 18; ++i) {
        const fs::path folder = deep / ("folder " + std::to_string(i));
        fs::create_directories(folder);
        targets.push_back(folder / "LPAR.RPT");
        writeText(targets.back(), "old");
    }
    const auto refused = replaceSet(targets, "new");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text,
              "The file could not be replaced: its name is too long (save under a shorter name, or "
              "into a folder with a shorter path); the files were left as they were");
    for (const fs::path& t : targets) {
        EXPECT_EQ(readWholeFile(t).bytes, "old") << t;
        EXPECT_TRUE(hiddenFiles(t.parent_path()).empty()) << t;
    }
    targets.resize(4);
    EXPECT_FALSE(replaceSet(targets, "new"));
    for (const fs::path& t : targets)
        EXPECT_EQ(readWholeFile(t).bytes, "new") << t;
}

// A set over so many folders of such long names that its records are exactly as long as a record
// may be, cut short once its commit record was in: the next read completes it in every folder, as
// any set, rather than taking the records for none of the program's and its new files for a gone
// writer's. The folders' last names are what brings the record to that length byte for byte.
TEST_F(FileSetTest, ARecordAsLongAsARecordMayBeIsCompleted) {
    constexpr std::size_t kFolders = 18, kDeep = 3388;
    fs::path deep = fs::canonical(dir);
    while (deep.string().size() + 1 + 250 + 1 < kDeep)
        deep /= std::string(250, 'd');
    deep /= std::string(kDeep - deep.string().size() - 1, 'd');
    ASSERT_EQ(deep.string().size(), kDeep);
    std::vector<fs::path> targets;
    for (std::size_t i = 0; i < kFolders; ++i) {
        const fs::path folder = deep / (std::to_string(100 + i) + std::string(125, 'f'));
        fs::create_directories(folder);
        targets.push_back(folder / "x");
        writeText(targets.back(), "old x");
    }
    replacement::SetRecord record = leaveKilledSet(targets, /*committed=*/true);
    // Each folder renamed to a name of between 4 and 250 bytes (the record, which knows it by what it
    // is, given its new path) until the record has that length.
    std::size_t size = replacement::recordText(record).size();
    for (replacement::SetFolder& f : record.folders) {
        const std::string name = f.path.filename().string();
        const long wanted = static_cast<long>(name.size()) + static_cast<long>(replacement::kMaxRecordBytes) -
                            static_cast<long>(size);
        const std::size_t length = static_cast<std::size_t>(std::clamp(wanted, 4L, 250L));
        const fs::path renamed = f.path.parent_path() / (name.substr(0, 3) + std::string(length - 3, 'f'));
        fs::rename(f.path, renamed);
        f.path = renamed;
        size = size - name.size() + length;
    }
    ASSERT_EQ(replacement::recordText(record).size(), replacement::kMaxRecordBytes);
    plantRecords(record, /*committed=*/true);

    const fs::path first = record.folders[0].path;
    const auto told = tidyBeforeReading(first / "x");
    EXPECT_TRUE(told.mayRead()) << told.refusal();
    for (std::size_t j = 0; j < record.folders.size(); ++j) {
        const fs::path& f = record.folders[j].path;
        EXPECT_EQ(readWholeFile(f / "x").bytes, "new x") << "in folder " << j;
        EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left in folder " << j;
    }
}

// Output names typed without a folder are taken from the current folder when the set begins; a
// change of the current folder afterwards, or before the next save after a kill, moves nothing.
TEST_F(FileSetTest, RelativeNamesAreFixedWhenTheSetBegins) {
    const fs::path out = dir / "out", elsewhere = dir / "elsewhere";
    fs::create_directories(out / "sub");
    fs::create_directories(elsewhere / "sub");
    for (const char* n : {"A.RPT", "B.RPT", "C.LPR"})
        writeText(out / "sub" / n, "old");
    const std::vector<fs::path> relative = {"sub/A.RPT", "sub/B.RPT", "sub/C.LPR"};

    // The current folder changes between the beginning and the commit.
    fs::current_path(out);
    FileSetReplacement set;
    for (const fs::path& t : relative)
        set.add(t);
    ASSERT_FALSE(set.begin());
    for (std::size_t i = 0; i < relative.size(); ++i)
        set.write(i, "new");
    fs::current_path(elsewhere);
    ASSERT_FALSE(set.commit());
    for (const char* n : {"A.RPT", "B.RPT", "C.LPR"})
        EXPECT_EQ(readWholeFile(out / "sub" / n).bytes, "new") << n;
    EXPECT_TRUE(fs::is_empty(elsewhere / "sub"));

    // Killed between its renames, the set is completed by a save from another current folder.
    ASSERT_TRUE(killBetweenRenames(relative, "newer", 1, out));
    fs::current_path(elsewhere);
    ASSERT_FALSE(writeFileAtomically(out / "sub" / "model.sim", "model"));
    for (const char* n : {"A.RPT", "B.RPT", "C.LPR"})
        EXPECT_EQ(readWholeFile(out / "sub" / n).bytes, "newer") << n;
    EXPECT_TRUE(hiddenFiles(out / "sub").empty());
}

// A temporary file is abandoned only when nobody holds it: a live writer's file stays, a file
// nobody holds goes, and a file of another form or in another folder stays.
TEST_F(FileSetTest, ATemporaryFileGoesOnlyWhenNobodyHoldsIt) {
    fs::create_directories(dir / "other");
    using replacement::newTag;
    const std::string heldTag = newTag();
    const fs::path held = dir / replacement::partialName("m.sim", heldTag);
    writeText(held, "a live writer's");
    std::optional<LiveWriter> writer;
    writer.emplace(held);
    ASSERT_TRUE(writer->holding());
    const std::string tag = newTag();
    const fs::path removed[] = {dir / replacement::partialName("m.sim", newTag()),
                                dir / replacement::partialName("other.rpt", newTag()),
                                dir / replacement::partialName(replacement::journalName(newTag()), newTag()),
                                dir / replacement::partialName(replacement::commitName(newTag()), newTag())};
    const fs::path kept[] = {held, dir / ".m.sim.backup.partial",
                             dir / replacement::partialName("m.sim", tag).substr(1),
                             dir / "other" / replacement::partialName("m.sim", tag)};
    for (const auto& p : removed)
        writeText(p, "left");
    for (const auto& p : kept)
        if (p != held)
            writeText(p, "left");

    ASSERT_FALSE(writeFileAtomically(dir / "m.sim", "new"));
    for (const fs::path& p : removed)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;

    // Once its writer has gone, the next save takes it too.
    writer.reset();
    ASSERT_FALSE(writeFileAtomically(dir / "n.sim", "newer"));
    EXPECT_FALSE(fs::exists(held));
}

namespace {

// Starts `work` in the first process of a new pid namespace, or, with `pid` given, in a process
// of that namespace whose id there is `pid`. Its ids mean nothing outside: id 1 is the system's
// first process here, and an id free here names no process at all. finishInPidNamespace waits for
// it: false when the system does not let the tests make a namespace.
pid_t startInPidNamespace(pid_t pid, const std::function<void()>& work) {
    const pid_t outer = ::fork();
    if (outer == 0) {
        if (::unshare(CLONE_NEWPID) != 0)
            ::_exit(77);
        const pid_t first = ::fork();
        if (first == 0) {
            if (pid <= 1) {
                work();
                ::_exit(0);
            }
            for (;;) {
                const pid_t p = ::fork();
                if (p == 0) {
                    if (::getpid() == pid)
                        work();
                    ::_exit(0);
                }
                ::waitpid(p, nullptr, 0);
                if (p < 0 || p >= pid)
                    ::_exit(0);
            }
        }
        ::waitpid(first, nullptr, 0);
        ::_exit(0);
    }
    return outer;
}

bool finishInPidNamespace(pid_t outer) {
    int status = 0;
    ::waitpid(outer, &status, 0);
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 77);
}

int atRename[2], carryOn[2];
bool waitAtTheSecondRename(std::size_t index) {
    if (index == 1) {
        (void)!::write(atRename[1], "x", 1);
        char c;
        (void)!::read(carryOn[0], &c, 1);
    }
    return true;
}

} // namespace

// Whether a set's writer is gone is never judged by its process id: a writer killed between its
// renames whose id now belongs to a live process (here the system's first) has its set completed
// by the next save; a live writer whose id names no process here (another pid namespace, another
// machine sharing the folder) keeps its set: the save waits for its commit, which succeeds.
TEST_F(FileSetTest, AProcessIdProvesNothingAboutASetsWriter) {
    const std::vector<fs::path> targets = {dir / "LPAR.RPT", dir / "LPAR.LPR", dir / "XETA.RPT"};
    for (const fs::path& t : targets)
        writeText(t, "old");

    // Killed with the id 1 in its namespace.
    const bool made = finishInPidNamespace(startInPidNamespace(1, [&] {
        stopSignal = -1;
        commitAndDie(targets, "new", 1);
    }));
    if (!made)
        GTEST_SKIP() << "no pid namespace for the tests here";
    ASSERT_EQ(readWholeFile(targets[0]).bytes, "new");
    ASSERT_EQ(readWholeFile(targets[1]).bytes, "old") << "the writer did not die between its renames";
    ASSERT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
    for (const fs::path& t : targets)
        EXPECT_EQ(readWholeFile(t).bytes, "new") << t;
    EXPECT_TRUE(hiddenFiles(dir).empty());
    // A new extraction over the set is not refused for the kept old files of the dead one.
    EXPECT_FALSE(replaceSet(targets, "again"));

    // Alive, with an id that names no process here.
    pid_t unseen = 2;
    while (::kill(unseen, 0) == 0 || errno != ESRCH)
        ++unseen;
    ASSERT_EQ(::pipe(atRename), 0);
    ASSERT_EQ(::pipe(carryOn), 0);
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t namespaceRun = startInPidNamespace(unseen, [&] {
        FileSetReplacement::setRenameCheckForTesting(waitAtTheSecondRename);
        const bool ok = !replaceSet(targets, "live");
        (void)!::write(result[1], ok ? "y" : "n", 1);
    });
    char c;
    ASSERT_EQ(::read(atRename[0], &c, 1), 1);
    auto save =
        std::async(std::launch::async, [&] { return writeFileAtomically(dir / "model.sim", "model 2"); });
    // The save waits while the set is being committed: it neither completes nor removes it.
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(readWholeFile(targets[2]).bytes, "again");
    (void)!::write(carryOn[1], "x", 1);
    ASSERT_EQ(::read(result[0], &c, 1), 1);
    EXPECT_EQ(c, 'y') << "the live writer's commit failed";
    finishInPidNamespace(namespaceRun);
    EXPECT_FALSE(save.get());
    for (const fs::path& t : targets)
        EXPECT_EQ(readWholeFile(t).bytes, "live") << t;
    EXPECT_TRUE(hiddenFiles(dir).empty());
}

namespace {

bool slowRenames(std::size_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

} // namespace

// Two extractions into one folder at the same time: each reports what happened to its own set,
// neither is refused for the other's kept old files, and the folder ends with one run's set whole.
TEST_F(FileSetTest, TwoLiveSetsInOneFolderNeverMix) {
    const std::vector<fs::path> targets = {dir / "LPAR.RPT", dir / "LPAR.LPR", dir / "XETA.RPT",
                                           dir / "XETA.LPR"};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (const fs::path& t : targets)
            writeText(t, "old");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t runs[2];
        for (int n = 0; n < 2; ++n) {
            runs[n] = ::fork();
            if (runs[n] == 0) {
                FileSetReplacement::setRenameCheckForTesting(slowRenames);
                FileSetReplacement set;
                for (const fs::path& t : targets)
                    set.add(t);
                char c;
                (void)!::read(go[0], &c, 1);
                if (set.begin())
                    ::_exit(1);
                for (std::size_t i = 0; i < targets.size(); ++i)
                    set.write(i, "run " + std::to_string(n));
                ::_exit(set.commit() ? 2 : 0);
            }
        }
        (void)!::write(go[1], "xx", 2);
        for (pid_t run : runs) {
            int status = 0;
            ::waitpid(run, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run failed: " << status;
        }
        ::close(go[0]);
        ::close(go[1]);
        const std::string first = readWholeFile(targets[0]).bytes;
        EXPECT_TRUE(first == "run 0" || first == "run 1") << first;
        for (const fs::path& t : targets)
            EXPECT_EQ(readWholeFile(t).bytes, first) << t;
        EXPECT_TRUE(hiddenFiles(dir).empty());
    }
}

// Outputs named by symbolic links into another folder: the set, its journal and the completion
// after a kill all live beside the real files, and a reader's tidy through the links finds them.
TEST_F(FileSetTest, ASetOfLinkedOutputsIsCompletedWhereTheRealFilesAre) {
    const fs::path links = dir / "links", real = dir / "real";
    fs::create_directories(links);
    fs::create_directories(real);
    std::vector<fs::path> targets;
    for (const char* n : {"WKL.RPT", "RWKL.RPT", "LPAR.RPT"}) {
        writeText(real / n, "old");
        fs::create_symlink(fs::path("..") / "real" / n, links / n);
        targets.push_back(links / n);
    }
    ASSERT_TRUE(killBetweenRenames(targets, "new", 2));
    EXPECT_TRUE(hiddenFiles(links).empty());
    tidyBeforeReading(links / "WKL.RPT");
    for (const fs::path& t : targets) {
        EXPECT_TRUE(fs::is_symlink(t)) << t;
        EXPECT_EQ(readWholeFile(t).bytes, "new") << t;
    }
    EXPECT_TRUE(hiddenFiles(real).empty());
}

namespace {

std::size_t renameToFail = static_cast<std::size_t>(-1);
bool failTheChosenRename(std::size_t index) {
    return index != renameToFail;
}

} // namespace

// A set needs no second name of any file: on a file system without hard links (a FAT stick) it is
// replaced as anywhere else. A rename refused before an old file was replaced keeps the whole old
// set; one refused after cannot be undone (no old file is kept): the failure says so, and the next
// read in the folder puts the rest in place. A kill between renames is completed.
TEST_F(FileSetTest, WithoutHardLinksTheOldSetIsStillKept) {
    const std::vector<fs::path> targets = {dir / "A.RPT", dir / "B.RPT", dir / "NEW.RPT", dir / "C.LPR"};
    auto reset = [&] {
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        for (const fs::path& t : {targets[0], targets[1], targets[3]})
            writeText(t, "old " + t.filename().string());
    };
    auto oldSet = [&] {
        return std::map<std::string, std::string>{
            {"A.RPT", "old A.RPT"}, {"B.RPT", "old B.RPT"}, {"C.LPR", "old C.LPR"}};
    };
    for (int error : {EPERM, EOPNOTSUPP}) {
        const test::RefusedLinks refused(error);
        for (std::size_t failing : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(failing);
            reset();
            renameToFail = failing;
            FileSetReplacement::setRenameCheckForTesting(failTheChosenRename);
            const auto failed = replaceSet(targets, "new");
            FileSetReplacement::setRenameCheckForTesting(nullptr);
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->index, failing);
            // NEW.RPT, at a name nothing stood at, is renamed first, then A.RPT: until an old file
            // is replaced, nothing is, and NEW.RPT goes again.
            if (failing == 0 || failing == 2) {
                EXPECT_EQ(
                    failed->text,
                    "The file could not be replaced: the disk answered with an I/O error (try again once the "
                    "folder can be reached, or save into another folder); the files were left as they were");
                auto left = snapshot(dir);
                left.erase(replacement::lockFileName());
                EXPECT_EQ(left, oldSet());
                continue;
            }
            EXPECT_NE(failed->text.find("the next save or read in their folders puts the rest in place"),
                      std::string::npos)
                << failed->text;
            for (std::size_t i : {0u, 2u})
                EXPECT_EQ(readWholeFile(targets[i]).bytes, "new") << targets[i];
            EXPECT_TRUE(tidyBeforeReading(targets[0]).mayRead());
            for (const fs::path& t : targets)
                EXPECT_EQ(readWholeFile(t).bytes, "new") << t;
            EXPECT_TRUE(hiddenFiles(dir).empty());
        }
        reset();
        EXPECT_FALSE(replaceSet(targets, "new"));
        for (const fs::path& t : targets)
            EXPECT_EQ(readWholeFile(t).bytes, "new") << t;
        EXPECT_TRUE(hiddenFiles(dir).empty());

        // Killed between the renames.
        for (std::size_t at : {1u, 3u}) {
            reset();
            ASSERT_TRUE(killBetweenRenames(targets, "killed", at));
            ASSERT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
            for (const fs::path& t : targets)
                EXPECT_EQ(readWholeFile(t).bytes, "killed") << t;
            EXPECT_TRUE(hiddenFiles(dir).empty());
        }
    }
}

namespace {

std::set<unsigned long long> syncedFiles;
std::set<unsigned long long> syncedAtFirstRename;
int recordSync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        syncedFiles.insert(st.st_ino);
    return ::fsync(fd);
}
bool noteSyncs(std::size_t index) {
    if (index == 0)
        syncedAtFirstRename = syncedFiles;
    return true;
}

} // namespace

// Every new file of a set is on the disk before the first old one is replaced; and a set tidies
// every one of its folders as it commits, not only the first.
TEST_F(FileSetTest, EveryNewFileIsSyncedBeforeTheFirstRenameAndEveryFolderIsTidied) {
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    const fs::path left[] = {dir / "one" / replacement::partialName("x.rpt", replacement::newTag()),
                             dir / "two" / replacement::partialName("y.rpt", replacement::newTag())};
    for (const fs::path& p : left)
        writeText(p, "left by a killed run");
    const std::vector<fs::path> targets = {dir / "one" / "A.RPT", dir / "two" / "B.RPT",
                                           dir / "one" / "C.RPT"};

    FileSetReplacement set;
    for (const fs::path& t : targets)
        set.add(t);
    ASSERT_FALSE(set.begin());
    std::set<unsigned long long> temporaries;
    for (const fs::path& folder : {dir / "one", dir / "two"})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".partial" &&
                std::find(std::begin(left), std::end(left), e.path()) == std::end(left))
                temporaries.insert(inodeOf(e.path()));
    ASSERT_EQ(temporaries.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        set.write(i, "new");
    replacement::setSyncForTesting(recordSync);
    FileSetReplacement::setRenameCheckForTesting(noteSyncs);
    ASSERT_FALSE(set.commit());
    for (unsigned long long inode : temporaries)
        EXPECT_TRUE(syncedAtFirstRename.count(inode)) << "a new file was not synced before the first rename";
    for (const fs::path& p : left)
        EXPECT_FALSE(fs::exists(p)) << p;
}

namespace {

// A folder's lock held by another save of the person's (here this process, through a lock of its
// own: the program's own locks wait on it as on another program's).
class HeldFolder {
  public:
    explicit HeldFolder(const fs::path& folder) : lock_(folder, std::chrono::milliseconds{0}) {}
    bool held() const { return lock_.held(); }
    void release() { lock_.release(); }

  private:
    replacement::FolderLock lock_;
};

// What the person would be shown while the program waits.
struct RecordingWaitHost : replacement::LockWaitHost {
    std::vector<fs::path> folders;
    int polls = 0;
    int ends = 0;
    void waitBegins(const fs::path& folder) override { folders.push_back(folder); }
    void stillWaiting() override { ++polls; }
    void waitEnds() override { ++ends; }
};

} // namespace

// A set over two folders killed after its first rename, with one of its folders out of reach at
// the next operation in the other (moved away, not mounted yet). The folder of the commit record
// (the first target's) completes its own part on its own; a folder whose journal cannot reach the
// commit record waits with its new file and journal. Nothing of the set is dropped while part of
// it cannot be seen, and a target saved again in between keeps that save. Once the folder is
// back, the next operation in either folder completes the set, leaving nothing behind.
TEST_F(FileSetTest, ASetWaitsWholeForAFolderOutOfReach) {
    const fs::path a = dir / "A", b = dir / "B";
    const std::vector<fs::path> targets = {a / "LPAR.RPT", b / "LPAR.LPR", a / "XETA.RPT"};
    const struct {
        const char* what;
        fs::path away, other;
        bool savedBetween;
        fs::path settledFrom;
        const char* xetaWhileAway; // what the operation in the other folder left
        std::size_t leftInOther;   // the program's files left there meanwhile
        const char* lprAtTheEnd;
    } cases[] = {
        {"the journal's folder away, settled from the first folder", b, a, false, a, "new", 1, "new"},
        {"the journal's folder away, settled from the folder that came back", b, a, false, b, "new", 1,
         "new"},
        {"the first folder away, a target saved again in between", a, b, true, b, "old", 2, "saved"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path away = c.away.string() + ".away";
        for (const fs::path& f : {a, b, away})
            fs::remove_all(f);
        fs::create_directories(a);
        fs::create_directories(b);
        for (const fs::path& t : targets)
            writeText(t, "old");
        ASSERT_TRUE(killBetweenRenames(targets, "new", 1));
        fs::rename(c.away, away);

        ASSERT_FALSE(writeFileAtomically(c.other / "model.sim", "model"));
        if (c.other == a) {
            EXPECT_EQ(textOf(a / "LPAR.RPT"), "new");
            EXPECT_EQ(textOf(a / "XETA.RPT"), c.xetaWhileAway);
        } else {
            EXPECT_EQ(textOf(b / "LPAR.LPR"), "old");
        }
        EXPECT_EQ(hiddenFiles(c.other).size(), c.leftInOther)
            << "the records and the new files waiting stay while a folder of the set is away";
        if (c.savedBetween) {
            EXPECT_FALSE(writeFileAtomically(b / "LPAR.LPR", "saved"));
        }

        fs::rename(away, c.away);
        ASSERT_FALSE(writeFileAtomically(c.settledFrom / "model.sim", "model 2"));
        EXPECT_EQ(textOf(a / "LPAR.RPT"), "new");
        EXPECT_EQ(textOf(b / "LPAR.LPR"), c.lprAtTheEnd);
        EXPECT_EQ(textOf(a / "XETA.RPT"), "new");
        EXPECT_TRUE(hiddenFiles(a).empty());
        EXPECT_TRUE(hiddenFiles(b).empty());
    }
}

// A folder moved (or mounted elsewhere) after a kill between a set's renames: the journal in it
// speaks for it under its new name, so the next operation there completes the set, and the target
// the set had kept an old file of can be saved again.
TEST_F(FileSetTest, AJournalSettlesTheFolderItLiesInWhateverItIsCalledNow) {
    enum class Next { Save, Check, Read };
    const fs::path from = dir / "reports", to = dir / "moved" / "reports 2";
    for (const Next next : {Next::Save, Next::Check, Next::Read}) {
        SCOPED_TRACE(static_cast<int>(next));
        fs::remove_all(dir / "moved");
        fs::create_directories(from);
        const std::vector<fs::path> targets = {from / "WKL.RPT", from / "RWKL.RPT"};
        for (const fs::path& t : targets)
            writeText(t, "old");
        ASSERT_TRUE(killBetweenRenames(targets, "new", 1));
        fs::create_directories(to.parent_path());
        fs::rename(from, to);

        if (next == Next::Save) {
            ASSERT_FALSE(writeFileAtomically(to / "model.sim", "model"));
        } else if (next == Next::Check) {
            EXPECT_EQ(replacementProblem(to / "RWKL.RPT"), std::nullopt);
        } else {
            EXPECT_TRUE(tidyBeforeReading(to / "WKL.RPT").mayRead());
        }
        EXPECT_EQ(textOf(to / "WKL.RPT"), "new");
        EXPECT_EQ(textOf(to / "RWKL.RPT"), "new");
        EXPECT_TRUE(hiddenFiles(to).empty());
        EXPECT_FALSE(writeFileAtomically(to / "RWKL.RPT", "saved again"));
        EXPECT_EQ(textOf(to / "RWKL.RPT"), "saved again");
    }
}

// Only names of exactly the program's shape are ever removed: a person's files that merely look
// like a temporary, kept or journal file stay, whatever they hold, while the program's own
// temporary file that nobody holds goes.
TEST_F(FileSetTest, APersonsFilesThatLookLikeTheProgramsOwnAreKept) {
    writeText(dir / "notes.txt", "my notes");
    const std::string lookAlikes[] = {
        ".backup.2024-06-01.partial",
        ".m.sim.12345-0.partial",
        ".m.sim.12345-0-5eed5eed.partial",
        ".m.sim.quellsim-12345-0-5eed.partial",
        ".m.sim.quellsim-012345-0-5eed5eed.partial",
        ".m.sim.quellsim-12345-0-5EED5EED.partial",
        ".m.sim.quellsim-12345-0-5eed5eed-1.partial",
        ".quellsim-12345-0-5eed5eed.partial",
        ".quellsim-set.2024-06-01.journal",
        ".quellsim-set.12345-0.journal",
    };
    for (const std::string& name : lookAlikes)
        writeText(dir / name, "a person's " + name);
    // A person's backup as a second name of the file it backs up.
    const std::string secondNames[] = {".notes.txt.2024-06-01.old", ".notes.txt.1-2.old",
                                       ".notes.txt.quellsim-1-2.old"};
    for (const std::string& name : secondNames)
        fs::create_hard_link(dir / "notes.txt", dir / name);
    const fs::path own = dir / replacement::partialName("m.sim", replacement::newTag());
    writeText(own, "left by a killed save");

    ASSERT_FALSE(writeFileAtomically(dir / "m.sim", "model"));
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(textOf(dir / name), "a person's " + name);
    for (const std::string& name : secondNames)
        EXPECT_EQ(textOf(dir / name), "my notes") << name;
    EXPECT_FALSE(fs::exists(own));
}

// A file named as the old file an earlier build kept while a set committed
// (".<target>.quellsim-<tag>.old") is no file of this program's: no set ever puts it in place of a
// target, nor removes it, whatever names it has and whoever owns it. Here a set over the missing
// WKL.RPT and another folder's RWKL.RPT, whose new WKL.RPT is gone, once committed and once not.
TEST_F(FileSetTest, AKeptFileWithOtherNamesOrAnotherOwnerIsNeverPutInPlace) {
    const fs::path here = fs::canonical(dir), other = here / "other";
    const struct {
        const char* what;
        bool secondName; // else another user's file
        bool committed;
    } cases[] = {{"a second name of the person's notes, the set committed", true, true},
                 {"a second name of the person's notes, the set not committed", true, false},
                 {"another user's file, the set committed", false, true},
                 {"another user's file, the set not committed", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        fs::create_directory(other);
        writeText(here / "notes.txt", "my notes");
        writeText(other / "RWKL.RPT", "old");
        const fs::path kept[] = {here / ".WKL.RPT.quellsim-12345-0-5eed5eed.old",
                                 here / (".WKL.RPT.quellsim-" + replacement::newTag() + ".old")};
        bool planted = true;
        for (const fs::path& k : kept) {
            if (c.secondName) {
                fs::create_hard_link(here / "notes.txt", k);
            } else {
                writeText(k, "someone else's");
                planted = planted && ::geteuid() == 0 && ::chown(k.c_str(), 65534, 65534) == 0;
            }
        }
        if (!planted)
            continue; // only root can give a file to another user
        const auto record = leaveKilledSet({here / "WKL.RPT", other / "RWKL.RPT"}, c.committed);
        fs::remove(here / replacement::partialName("WKL.RPT", record.entries[0].tempTag));

        ASSERT_FALSE(writeFileAtomically(here / "model.sim", "model"));
        ASSERT_FALSE(writeFileAtomically(other / "model.sim", "model"));
        EXPECT_FALSE(fs::exists(here / "WKL.RPT"));
        EXPECT_EQ(textOf(here / "notes.txt"), "my notes");
        for (const fs::path& k : kept)
            EXPECT_EQ(textOf(k), c.secondName ? "my notes" : "someone else's") << k;
        EXPECT_EQ(fs::hard_link_count(here / "notes.txt"), c.secondName ? 3u : 1u);
    }
}

// Folders held by someone else (any user who may read a folder can hold its lock): the person is
// shown what the program waits for, the whole set waits at most the stated time however many
// folders it spans, and the refusal says what the person can do. Nothing is left in the folders.
TEST_F(FileSetTest, HeldFoldersCostASetAtMostTheStatedWaitInAll) {
    std::vector<fs::path> targets;
    std::vector<std::unique_ptr<HeldFolder>> held;
    for (const char* name : {"one", "two", "three"}) {
        fs::create_directories(dir / name);
        targets.push_back(dir / name / "LPAR.RPT");
        writeText(targets.back(), "old");
        held.push_back(std::make_unique<HeldFolder>(dir / name));
        ASSERT_TRUE(held.back()->held());
    }
    RecordingWaitHost host;
    replacement::setLockWaitHost(&host);
    std::optional<FileSetReplacement::Failure> refused;
    const auto waited = timed([&] { refused = replaceSet(targets, "new"); });
    replacement::setLockWaitHost(nullptr);

    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find("is in use by another save"), std::string::npos) << refused->text;
    EXPECT_NE(refused->text.find("save into another folder"), std::string::npos) << refused->text;
    EXPECT_GE(waited, replacement::kLockWait - std::chrono::milliseconds(100));
    // A wait for each folder would take the whole wait twice at least.
    EXPECT_LT(waited, 2 * replacement::kLockWait);
    ASSERT_FALSE(host.folders.empty());
    // Folders are locked in the order of what they are: the first waited for is the one whose
    // inode number is lowest.
    fs::path first;
    for (const char* name : {"one", "two", "three"})
        if (first.empty() || inodeOf(dir / name) < inodeOf(first))
            first = fs::canonical(dir / name);
    EXPECT_EQ(host.folders.front(), first);
    EXPECT_EQ(host.ends, static_cast<int>(host.folders.size()));
    EXPECT_GT(host.polls, 100) << "the window would not be drawn while the program waits";
    for (const fs::path& t : targets) {
        EXPECT_EQ(textOf(t), "old");
        EXPECT_TRUE(hiddenFiles(t.parent_path()).empty()) << t;
    }
}

// Journals of killed sets whose other folder someone keeps locked: the first save in their folder
// tries each of them for a while; later saves in the same run only try them again, without
// waiting; once the folders are free, the next save completes both sets.
TEST_F(FileSetTest, AJournalWhoseOtherFolderIsHeldIsNotWaitedForAtEverySave) {
    for (const char* name : {"a", "b", "c"})
        fs::create_directories(dir / name);
    const std::vector<fs::path> first = {dir / "a" / "LPAR.RPT", dir / "b" / "LPAR.LPR"};
    const std::vector<fs::path> second = {dir / "a" / "XETA.RPT", dir / "c" / "XETA.LPR"};
    for (const fs::path& t : first)
        writeText(t, "old");
    for (const fs::path& t : second)
        writeText(t, "old");
    ASSERT_TRUE(killBetweenRenames(first, "new", 1));
    // The second set is made while b is held, so that it leaves the first one unsettled.
    auto holdB = std::make_unique<HeldFolder>(dir / "b");
    ASSERT_TRUE(killBetweenRenames(second, "new", 1));
    HeldFolder holdC(dir / "c");
    ASSERT_TRUE(holdB->held() && holdC.held());

    const auto firstSave = timed([&] { EXPECT_FALSE(writeFileAtomically(dir / "a" / "model.sim", "1")); });
    EXPECT_GE(firstSave, std::chrono::milliseconds(1500));
    for (int save = 2; save <= 3; ++save) {
        const auto later = timed([&] { EXPECT_FALSE(writeFileAtomically(dir / "a" / "model.sim", "2")); });
        // Trying a journal for a while again would take as long as the first save's wait.
        EXPECT_LT(later, std::chrono::milliseconds(1500)) << "save " << save;
    }
    holdB.reset();
    holdC.release();
    ASSERT_FALSE(writeFileAtomically(dir / "a" / "model.sim", "3"));
    for (const auto* set : {&first, &second})
        for (const fs::path& t : *set)
            EXPECT_EQ(textOf(t), "new") << t;
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(hiddenFiles(dir / name).empty()) << name;
}

// A set that a tidy cannot complete now, its other folder out of reach or its own folder
// read-only, is not read as if whole: a reader of one of its files is given every file of the set
// (a file outside it reads as ever). Once the set can be completed, the reader's tidy completes it.
TEST_F(FileSetTest, AReaderIsGivenTheFilesOfASetThatCannotBeCompletedNow) {
    enum class Cause { OutOfReach, ReadOnly };
    const fs::path a = dir / "A", b = dir / "B", away = dir / "B.away";
    for (const Cause cause : {Cause::OutOfReach, Cause::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(cause));
        for (const fs::path& f : {a, b, away})
            fs::remove_all(f);
        fs::create_directories(a);
        fs::create_directories(b);
        // A folder the user may not write is read-only only for a user without root's rights.
        std::optional<test::OrdinaryUser> user;
        if (cause == Cause::ReadOnly) {
            ASSERT_TRUE(test::OrdinaryUser::handOver(a) && test::OrdinaryUser::handOver(b));
            user.emplace();
            ASSERT_TRUE(user->ok());
        }
        const std::vector<fs::path> targets = {a / "LPAR.RPT", b / "LPAR.LPR", a / "XETA.RPT"};
        for (const fs::path& t : targets)
            writeText(t, "old");
        writeText(a / "notes.txt", "notes");
        const std::set<fs::path> set = {fs::canonical(a) / "LPAR.RPT", fs::canonical(b) / "LPAR.LPR",
                                        fs::canonical(a) / "XETA.RPT"};
        ASSERT_TRUE(killBetweenRenames(targets, "new", 1));
        if (cause == Cause::OutOfReach)
            fs::rename(b, away);
        else
            fs::permissions(a, fs::perms::owner_write, fs::perm_options::remove);

        for (const fs::path& read : {a / "LPAR.RPT", a / "XETA.RPT"}) {
            const auto unfinished = tidyBeforeReading(read).unfinished;
            EXPECT_EQ(std::set<fs::path>(unfinished.begin(), unfinished.end()), set) << read;
        }
        EXPECT_TRUE(tidyBeforeReading(a / "notes.txt").mayRead());

        if (cause == Cause::OutOfReach)
            fs::rename(away, b);
        else
            fs::permissions(a, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_TRUE(tidyBeforeReading(a / "XETA.RPT").mayRead());
        for (const fs::path& t : targets)
            EXPECT_EQ(textOf(t), "new") << t;
        EXPECT_TRUE(hiddenFiles(a).empty());
    }
}

namespace {

// What a look that fails is made of in a test: the call, where, at which names, with which error.
struct LookFault {
    LookCall call;
    fs::path folder;
    std::function<bool(const std::string&)> which;
    int error;
};

std::function<bool(const std::string&)> named(const std::string& wanted) {
    return [wanted](const std::string& name) { return name == wanted; };
}

} // namespace

// A set over a/x and b/z refused at its beginning or at its commit, by a look or a call that
// failed, or by a folder moved or replaced in between: the refusal names the target and says what
// failed (a missing folder, a permission, an I/O error), and every file is as it was, with nothing
// of the set's left in the folders at the targets' paths.
TEST_F(FileSetTest, ARefusedSetSaysWhatFailedAndLeavesEveryFileAsItWas) {
    const fs::path here = fs::canonical(dir), a = here / "a", b = here / "b";
    const auto partial = [](const std::string& name) { return name.ends_with(".partial"); };
    const std::string left = "; the files were left as they were";
    const struct {
        const char* what;
        std::optional<LookFault> atBeginning, atCommit;
        int moved;     // the folder moved away between the beginning and the commit, or -1
        bool replaced; // and a new empty folder made at its path
        std::size_t index;
        std::string text;
    } cases[] = {
        {"an I/O error making b's new file",
         LookFault{LookCall::Open, b, partial, EIO},
         {},
         -1,
         false,
         1,
         "Device I/O error"},
        {"b's new file refused",
         LookFault{LookCall::Open, b, partial, EACCES},
         {},
         -1,
         false,
         1,
         "Permission denied"},
        {"an I/O error looking at b/z",
         LookFault{LookCall::Stat, b, named("z"), EIO},
         {},
         -1,
         false,
         1,
         "Device I/O error"},
        {"an I/O error looking at b",
         LookFault{LookCall::Stat, here, named("b"), EIO},
         {},
         -1,
         false,
         1,
         "Device I/O error"},
        {"an I/O error looking at b/z at the commit",
         {},
         LookFault{LookCall::Stat, b, named("z"), EIO},
         -1,
         false,
         1,
         "The file could not be replaced: Device I/O error" + left},
        {"an I/O error opening b at the commit",
         {},
         LookFault{LookCall::Open, here, named("b"), EIO},
         -1,
         false,
         1,
         "The lock that keeps saves into the folder " + b.string() +
             " apart cannot be had: the disk answered with an I/O error: the files were left as they were. "
             "Try again once the folder can be reached, or save into another folder"},
        {"b moved away before the commit",
         {},
         {},
         1,
         false,
         1,
         "The file could not be replaced: the folder " + b.string() + " is no longer there" + left},
        {"b replaced by a new folder before the commit",
         {},
         {},
         1,
         true,
         1,
         "The file could not be replaced: the folder " + b.string() +
             " was moved or replaced since the files were begun" + left},
        {"a replaced by a new folder before the commit",
         {},
         {},
         0,
         true,
         0,
         "The file could not be replaced: the folder " + a.string() +
             " was moved or replaced since the files were begun" + left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folders[] = {a, b};
        for (const fs::path& f : folders) {
            fs::remove_all(f);
            fs::remove_all(f.string() + ".away");
            fs::create_directory(f);
        }
        writeText(a / "x", "old x");
        writeText(b / "z", "old z");
        const auto fault = [](const std::optional<LookFault>& f) {
            return f ? std::make_unique<FailedLooks>(f->call, f->folder, f->which, f->error) : nullptr;
        };
        FileSetReplacement set;
        set.add(a / "x");
        set.add(b / "z");
        auto looks = fault(c.atBeginning);
        auto refused = set.begin();
        looks.reset();
        if (!refused) {
            set.write(0, "new x");
            set.write(1, "new z");
            if (c.moved >= 0) {
                fs::rename(folders[c.moved], folders[c.moved].string() + ".away");
                if (c.replaced)
                    fs::create_directory(folders[c.moved]);
            }
            looks = fault(c.atCommit);
            refused = set.commit();
            looks.reset();
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->index, c.index);
        EXPECT_EQ(refused->text, c.text);
        const auto real = [&](int f) {
            return f == c.moved ? fs::path(folders[f].string() + ".away") : folders[f];
        };
        EXPECT_EQ(textOf(real(0) / "x"), "old x");
        EXPECT_EQ(textOf(real(1) / "z"), "old z");
        for (const fs::path& f : folders)
            if (fs::exists(f)) {
                EXPECT_EQ(hiddenFiles(f), std::set<std::string>{}) << f;
            }
        if (c.replaced) {
            EXPECT_TRUE(fs::is_empty(folders[c.moved])) << "something was written into the new folder";
        }
    }
}

namespace {

// What the sync hook sees of a set over `watched` folders whose targets are to hold `newText`:
// the files synced while they still had a temporary name or none, and the folders synced once every
// target was new while every record of the set was still there.
struct SyncWatch {
    std::vector<fs::path> folders, targets;
    std::string newText;
    std::set<unsigned long long> underTemporaryNames, foldersBeforeTheRecordsWent;
} watched;

bool everyRecordThere() {
    for (const fs::path& f : watched.folders) {
        const auto names = hiddenFiles(f);
        if (std::none_of(names.begin(), names.end(),
                         [](const std::string& n) { return n.starts_with(".quellsim-set."); }))
            return false;
    }
    return true;
}

int watchSync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        char name[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        // Under a temporary name, or none yet (a file made without one shows as deleted).
        const std::string link(name, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (S_ISREG(st.st_mode) && (link.ends_with(".partial") || link.ends_with(" (deleted)")))
            watched.underTemporaryNames.insert(st.st_ino);
        const bool allNew = std::all_of(watched.targets.begin(), watched.targets.end(),
                                        [](const fs::path& t) { return textOf(t) == watched.newText; });
        if (S_ISDIR(st.st_mode) && allNew && everyRecordThere())
            watched.foldersBeforeTheRecordsWent.insert(st.st_ino);
    }
    return ::fsync(fd);
}

std::set<unsigned long long> recordsAtFirstRename;
bool noteRecords(std::size_t index) {
    if (index == 0)
        for (const fs::path& f : watched.folders)
            for (const std::string& n : hiddenFiles(f))
                if (n.starts_with(".quellsim-set."))
                    recordsAtFirstRename.insert(inodeOf(f / n));
    return true;
}

} // namespace

// A set's records are on the disk before they are named and renamed into place,
// and every folder's renames are on the disk before the records that describe them go: when the set
// commits, and when a tidy completes a set killed between its renames.
TEST_F(FileSetTest, TheRecordsAreOnTheDiskBeforeTheRenamesAndTheRenamesBeforeTheRecordsGo) {
    const fs::path a = fs::canonical(dir) / "a", b = fs::canonical(dir) / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    const std::vector<fs::path> targets = {a / "x", b / "z"};
    for (const fs::path& t : targets)
        writeText(t, "old");
    watched = {{a, b}, targets, "new", {}, {}};
    replacement::setSyncForTesting(watchSync);
    FileSetReplacement::setRenameCheckForTesting(noteRecords);
    ASSERT_FALSE(replaceSet(targets, "new"));
    FileSetReplacement::setRenameCheckForTesting(nullptr);
    ASSERT_EQ(recordsAtFirstRename.size(), 2u);
    for (const unsigned long long record : recordsAtFirstRename)
        EXPECT_TRUE(watched.underTemporaryNames.count(record)) << "a record was renamed before it was synced";
    EXPECT_EQ(watched.foldersBeforeTheRecordsWent, (std::set{inodeOf(a), inodeOf(b)}));

    // A second set killed between its renames, b/z still the first set's: the tidy that renames it
    // syncs b before its records go.
    replacement::setSyncForTesting(nullptr);
    ASSERT_TRUE(killBetweenRenames(targets, "newer", 1));
    ASSERT_EQ(textOf(b / "z"), "new");
    watched = {{a, b}, targets, "newer", {}, {}};
    replacement::setSyncForTesting(watchSync);
    EXPECT_TRUE(tidyBeforeReading(b / "z").mayRead());
    EXPECT_EQ(textOf(b / "z"), "newer");
    EXPECT_EQ(watched.foldersBeforeTheRecordsWent, std::set{inodeOf(b)});
}

// A name of a record that is no record of the program's (a link, a folder, a FIFO, a socket,
// another user's file, a text the reader refuses, a file longer than any record) holds nothing
// back: a temporary file nobody holds beside it goes, and a reader there is not told of a set.
TEST_F(FileSetTest, ARecordsNameOnSomethingElseHoldsNothingBack) {
    const fs::path here = fs::canonical(dir);
    fs::current_path(here); // a socket's address is short: it is bound by its name alone
    const struct {
        const char* what;
        std::function<bool(const std::string& name)> plant;
    } cases[] = {
        {"a link to a file",
         [&](const std::string& name) {
             writeText(here / "notes.txt", "notes");
             fs::create_symlink("notes.txt", name);
             return true;
         }},
        {"a folder", [](const std::string& name) { return fs::create_directory(name); }},
        {"a FIFO", [](const std::string& name) { return ::mkfifo(name.c_str(), 0600) == 0; }},
        {"a socket",
         [](const std::string& name) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             name.copy(address.sun_path, sizeof address.sun_path - 1);
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
        {"another user's file",
         [](const std::string& name) {
             writeText(name, "quellsim file set 4\n");
             return ::chown(name.c_str(), 65534, 65534) == 0;
         }},
        {"a text the reader refuses",
         [](const std::string& name) {
             writeText(name, "quellsim file set 4\nnot a record");
             return true;
         }},
        {"a file longer than any record",
         [](const std::string& name) {
             writeText(name, "quellsim file set 4\n");
             fs::resize_file(name, replacement::kMaxRecordBytes + 1);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(here))
            fs::remove_all(e.path());
        // The lock file the killed save made.
        ASSERT_TRUE(replacement::FolderLock(here, std::chrono::milliseconds{0}).tidies());
        writeText(here / "WKL.RPT", "workloads");
        const std::string record = replacement::journalName(replacement::newTag());
        const bool planted = c.plant(record);
        if (!planted && ::geteuid() != 0 && std::string_view(c.what) == "another user's file")
            continue; // only root gives a file to another user
        ASSERT_TRUE(planted);
        const fs::path left = here / replacement::partialName("m.sim", replacement::newTag());
        writeText(left, "left by a killed save");
        EXPECT_TRUE(tidyBeforeReading(here / "WKL.RPT").mayRead());
        EXPECT_FALSE(fs::exists(left));
        EXPECT_TRUE(fs::symlink_status(here / record).type() != fs::file_type::not_found);
    }
}

namespace {

// The folders a and b, made anew, holding a/x and b/z with the texts given.
void makeTwoFolders(const fs::path& a, const fs::path& b, const std::string& x, const std::string& z) {
    for (const fs::path& f : {a, b}) {
        fs::remove_all(f);
        fs::create_directories(f);
    }
    writeText(a / "x", x);
    writeText(b / "z", z);
}

// Takes the lock file of `folder` away from its holder: removes it, or renames a copy of it over it
// (as a sync tool puts a file in place).
void takeLockFileAway(const fs::path& folder, bool replaced) {
    const fs::path lock = folder / replacement::lockFileName();
    if (!replaced) {
        fs::remove(lock);
        return;
    }
    const fs::path copy = folder / "lock copy";
    fs::copy_file(lock, copy);
    fs::rename(copy, lock);
}

// The folder whose lock file goes once the set's commit record is in place there, before the set
// checks its lock files a last time: removed, or replaced by a copy of it renamed over it (as a
// sync tool puts a file in place).
fs::path commitFolder;
bool commitFolderLockReplaced = false; // else removed
bool commitFolderLockGone = false;

int takeLockFileAwayOnceTheCommitRecordIsIn(int fd) {
    struct stat st {};
    if (!commitFolderLockGone && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_ino == inodeOf(commitFolder)) {
        const auto names = hiddenFiles(commitFolder);
        if (std::any_of(names.begin(), names.end(), [](const std::string& n) {
                return n.starts_with(".quellsim-set.") && n.ends_with(".commit");
            })) {
            takeLockFileAway(commitFolder, commitFolderLockReplaced);
            commitFolderLockGone = true;
        }
    }
    return ::fsync(fd);
}

} // namespace

// The lock file of the commit record's folder removed or replaced once that record is in place
// (after its own check, as the folder's rename of it is synced): another program may be committing
// there under a new lock file, so the set takes its commit back before it renames anything, and
// says so.
TEST_F(FileSetTest, ACommitFoldersLockFileGoneOnceItsRecordIsInTakesTheCommitBack) {
    const fs::path a = fs::canonical(dir) / "a", b = fs::canonical(dir) / "b";
    // Each case on its own: a case that fails stops only itself.
    const auto tryCase = [&](bool replaced) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        makeTwoFolders(a, b, "old", "old");
        commitFolder = a;
        commitFolderLockReplaced = replaced;
        commitFolderLockGone = false;
        replacement::setSyncForTesting(takeLockFileAwayOnceTheCommitRecordIsIn);
        const auto refused = replaceSet({a / "x", b / "z"}, "new");
        replacement::setSyncForTesting(nullptr);
        ASSERT_TRUE(commitFolderLockGone) << "the lock file was left alone";
        ASSERT_TRUE(refused) << "the set was committed under a lock file gone meanwhile";
        EXPECT_EQ(refused->index, 0u);
        EXPECT_EQ(refused->text,
                  replacement::lockFileReplaced(a, replacement::lockFileName(), true,
                                                replaced ? replacement::FolderLock::AtName::Replaced
                                                         : replacement::FolderLock::AtName::Gone));
        EXPECT_EQ(textOf(a / "x"), "old");
        EXPECT_EQ(textOf(b / "z"), "old");
        EXPECT_TRUE(hiddenFiles(a).empty()) << *hiddenFiles(a).begin() << " was left";
        EXPECT_TRUE(hiddenFiles(b).empty()) << *hiddenFiles(b).begin() << " was left";
    };
    for (const bool replaced : {false, true})
        tryCase(replaced);
}

// A folder removed while a save or a set commits into it (after its lock was taken, before its
// record or its new file is renamed into place): the refusal says the folder is no longer there,
// never the system's words for a name that is missing, and says what became of the files.
TEST_F(FileSetTest, AFolderRemovedUnderACommitIsToldAsGone) {
    const fs::path here = fs::canonical(dir), a = here / "a", b = here / "b";
    const auto at = [](const std::string& ending) {
        return [ending](const std::string& call) {
            return call.starts_with("rename ") && call.ends_with(ending);
        };
    };
    const struct {
        const char* what;
        bool set;
        std::function<bool(const std::string&)> pauseAt;
        fs::path removed;
        std::string text;
        const char* other; // the other folder's file at the end, for a set
    } cases[] = {
        {"a save's folder, at its rename", false, at(" -> x"), a, replacement::folderLost(a, false), ""},
        {"a set's second folder, as its journal is renamed into place", true, at(".journal"), b,
         replacement::folderLost(b, true), "old"},
        {"a set's first folder, at its first rename", true, at(" -> x"), a, replacement::folderLost(a, true),
         "old"},
        {"a set's second folder, at its rename after the first", true, at(" -> z"), b,
         replacement::folderLost(b, true, true), "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTwoFolders(a, b, "old", "old");
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        PausedWork work(c.pauseAt, [&] {
            std::string refusal = "done";
            if (!c.set)
                refusal = writeFileAtomically(a / "x", "new").value_or("done");
            else if (const auto refused = replaceSet({a / "x", b / "z"}, "new"))
                refusal = refused->text;
            (void)!::write(told[1], refusal.data(), refusal.size());
            return 0;
        });
        ::close(told[1]);
        ASSERT_TRUE(work.paused()) << "the commit never got there";
        fs::remove_all(c.removed);
        EXPECT_EQ(work.goOn(), 0);
        std::string refusal;
        char buffer[4096];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            refusal.append(buffer, static_cast<std::size_t>(n));
        ::close(told[0]);
        EXPECT_EQ(refusal, c.text);
        if (c.set) {
            const fs::path kept = c.removed == a ? b : a;
            const fs::path file = kept / (kept == a ? "x" : "z");
            EXPECT_EQ(textOf(file), c.other);
            if (std::string_view(c.other) == "old") {
                EXPECT_TRUE(hiddenFiles(kept).empty()) << *hiddenFiles(kept).begin() << " was left";
            }
        }
    }
}

// A read completing a set cut short over a and b, paused at its rename in a while b's lock file is
// removed or replaced: another program may be saving in b under a new lock file, so the read does
// nothing more in b. It is told of the set, and b's file, record and new file stay, for the next
// read to complete.
TEST_F(FileSetTest, ATidyCompletesNothingInAFolderWhoseLockFileWentMeanwhile) {
    const fs::path a = fs::canonical(dir) / "a", b = fs::canonical(dir) / "b";
    const auto tryCase = [&](bool replaced) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        makeTwoFolders(a, b, "old x", "old z");
        leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
        const auto bBefore = hiddenFiles(b);
        PausedWork read(
            [](const std::string& call) { return call.starts_with("rename ") && call.ends_with(" -> x"); },
            [&] { return tidyBeforeReading(a / "x").mayRead() ? 1 : 0; });
        ASSERT_TRUE(read.paused()) << "the read never completed a/x";
        ASSERT_TRUE(fs::exists(b / replacement::lockFileName()));
        takeLockFileAway(b, replaced);
        EXPECT_EQ(read.goOn(), 0) << "the read was not told of the set";
        EXPECT_EQ(textOf(a / "x"), "new x");
        EXPECT_EQ(textOf(b / "z"), "old z") << "the read completed b under a lock file gone meanwhile";
        EXPECT_EQ(hiddenFiles(b), bBefore);
        EXPECT_TRUE(tidyBeforeReading(b / "z").mayRead());
        EXPECT_EQ(textOf(b / "z"), "new z");
        EXPECT_TRUE(hiddenFiles(a).empty() && hiddenFiles(b).empty());
    };
    for (const bool replaced : {false, true})
        tryCase(replaced);
}

// A copy of a folder (cp -a) taken while a set there was cut short between its renames, record and
// new files with it: a read in the copy is told of the files of the copy the record names, and of
// no other folder's. Each file the person saves anew in the copy, by a single save or in a set,
// the record no longer names; once all are saved, reads there are told nothing and nothing of the
// set is left in the copy. The original folders are never touched.
TEST_F(FileSetTest, ACopyTakenWhileASetWasCutShortIsClearedBySavingItsFilesAgain) {
    const fs::path here = fs::canonical(dir), a = here / "a", b = here / "b";
    const auto originalFiles = [&] {
        std::map<std::string, std::string> found;
        for (const fs::path& f : {a, b})
            for (const auto& e : fs::directory_iterator(f))
                found[e.path().string()] = textOf(e.path()) + " @" + std::to_string(inodeOf(e.path()));
        return found;
    };
    for (const fs::path& copied : {a, b}) {
        SCOPED_TRACE("a copy of " + copied.string());
        for (const fs::path& f : {a, b}) {
            fs::remove_all(f);
            fs::create_directory(f);
            ASSERT_FALSE(writeFileAtomically(f / "lock.made", "saved"));
        }
        // b holds an x of its own: what a save of x in a copy of a takes out of the record is a's.
        for (const fs::path& t : {a / "x", a / "y", b / "x", b / "z"})
            writeText(t, "old " + t.filename().string());
        const replacement::SetRecord record =
            leaveKilledSet({a / "x", a / "y", b / "x", b / "z"}, /*committed=*/true);
        // The copy's record still speaks of both files of the other folder, whatever was saved here.
        const auto othersInTheRecord = [&](const fs::path& copy) {
            std::size_t others = 0;
            for (const std::string& name : hiddenFiles(copy))
                if (name.starts_with(".quellsim-set."))
                    if (const auto read = replacement::readRecordText(textOf(copy / name)))
                        for (const replacement::SetEntry& e : read->entries)
                            others += read->folders[e.folder].path != copied;
            return others;
        };
        fs::rename(a / replacement::partialName("x", record.entries[0].tempTag), a / "x");
        const fs::path copy = copied.string() + " copy";
        fs::remove_all(copy);
        fs::copy(copied, copy, fs::copy_options::recursive);
        const auto originals = originalFiles();

        std::vector<fs::path> unsaved;
        for (const auto& e : fs::directory_iterator(copied))
            if (const std::string name = e.path().filename().string();
                name == "x" || name == "y" || name == "z")
                unsaved.push_back(copy / name);
        std::sort(unsaved.begin(), unsaved.end());
        for (std::size_t i = 0; !unsaved.empty(); ++i) {
            const auto told = tidyBeforeReading(unsaved.front());
            EXPECT_EQ(told.refusal(), replacement::notCompleteInACopy(unsaved, copied));
            const fs::path saved = unsaved.front();
            if (i % 2 == 0) {
                EXPECT_FALSE(writeFileAtomically(saved, "saved in the copy"));
            } else {
                EXPECT_FALSE(replaceSet({saved, copy / "w"}, "saved in the copy"));
            }
            unsaved.erase(unsaved.begin());
            EXPECT_TRUE(tidyBeforeReading(saved).mayRead()) << saved << " saved anew is still told";
            if (!unsaved.empty()) {
                EXPECT_EQ(othersInTheRecord(copy), 2u) << "the record dropped files of the other folder";
            }
        }
        for (const char* name : {"x", "y", "z", "w", "lock.made"})
            if (fs::exists(copy / name)) {
                EXPECT_TRUE(tidyBeforeReading(copy / name).mayRead()) << copy / name;
            }
        EXPECT_TRUE(hiddenFiles(copy).empty()) << *hiddenFiles(copy).begin() << " was left in the copy";
        EXPECT_EQ(originalFiles(), originals) << "the original folders were touched";
    }
}

// A name as long as the folder takes (and one just short of it, whose new file under its temporary
// name would be longer), in plain letters and in two-byte characters: a single save, a set, and a
// set killed between its renames and completed by the next read all put the new files in place,
// and leave nothing of the program's behind.
TEST_F(FileSetTest, ANameAsLongAsTheFolderTakesIsSavedInPlace) {
    const std::size_t nameMax = static_cast<std::size_t>(::pathconf(dir.c_str(), _PC_NAME_MAX));
    std::string accented;
    while (accented.size() + 2 <= nameMax)
        accented += "\xc3\xa9"; // é
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"240 letters", std::string(240, 'm')},
        {"as many letters as the folder takes", std::string(nameMax, 'm')},
        {"as many bytes as the folder takes, in two-byte characters", accented},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), nameMax);
        const fs::path one = dir / c.name, other = dir / "other" / c.name;
        fs::create_directories(other.parent_path());
        EXPECT_EQ(writeFileAtomically(one, "saved"), std::nullopt);
        EXPECT_EQ(readWholeFile(one).bytes, "saved");
        EXPECT_EQ(replaceSet({one, other}, "set"), std::nullopt);
        EXPECT_EQ(readWholeFile(other).bytes, "set");
        ASSERT_TRUE(killBetweenRenames({one, other}, "killed", 1));
        ASSERT_EQ(readWholeFile(one).bytes, "killed");
        ASSERT_EQ(readWholeFile(other).bytes, "set");
        EXPECT_TRUE(tidyBeforeReading(other).mayRead());
        EXPECT_EQ(readWholeFile(other).bytes, "killed");
        EXPECT_TRUE(hiddenFiles(dir).empty()) << *hiddenFiles(dir).begin() << " was left";
        EXPECT_TRUE(hiddenFiles(other.parent_path()).empty())
            << *hiddenFiles(other.parent_path()).begin() << " was left";
        fs::remove(one);
        fs::remove_all(other.parent_path());
    }
}

// A set over a and b killed once a was renamed (a new, b's new file waiting): b's times or content
// changed where it stands since (a touch, a write into it) is no save of b, nor proof that the set
// may be finished over it: a read of either file is told which file changed and what to do, and
// nothing is decided until b is saved again, when that save stays and the set's new b goes. A b
// replaced by a save since is that save's, as ever, and a read says nothing.
TEST_F(FileSetTest, AFileOfASetCutShortChangedWhereItStandsIsToldNotTakenForSaved) {
    const fs::path a = fs::canonical(dir) / "a", b = fs::canonical(dir) / "b";
    const struct {
        const char* what;
        std::function<void()> change;
        bool told;
    } cases[] = {
        {"touched", [&] { ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), nullptr, 0), 0); }, true},
        {"written into", [&] { std::ofstream(b, std::ios::app) << " and more"; }, true},
        {"saved over", [&] { ASSERT_EQ(writeFileAtomically(b, "saved b"), std::nullopt); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& t : {a, b})
            writeText(t, "old");
        ASSERT_TRUE(killBetweenRenames({a, b}, "new", 1));
        ASSERT_EQ(textOf(a), "new");
        c.change();
        const std::string changed = textOf(b);
        for (const fs::path& read : {a, b}) {
            const auto told = tidyBeforeReading(read);
            if (c.told) {
                EXPECT_EQ(told.refusal(), replacement::notCompleteChangedSince({a, b}, {b})) << read;
            } else {
                EXPECT_TRUE(told.mayRead()) << told.refusal();
            }
        }
        EXPECT_EQ(textOf(b), changed) << "b was replaced over its change";
        if (c.told) {
            ASSERT_EQ(writeFileAtomically(b, "saved b"), std::nullopt);
            EXPECT_TRUE(tidyBeforeReading(a).mayRead());
        }
        EXPECT_EQ(textOf(a), "new");
        EXPECT_EQ(textOf(b), c.told ? "saved b" : changed);
        EXPECT_TRUE(hiddenFiles(dir).empty()) << *hiddenFiles(dir).begin() << " was left";
    }
}
