/*
 * Tests the model file. writeModelFile and modelFileText turn a Model into text, and ReadModelFile
 * turns that text back into a Model. A read accepts the current layout with any line ends, legacy
 * layouts and files missing later parts. It fills absent parts with defaults and rewrites such
 * files in the current layout. A broken or non-regular file is refused with one error message, and
 * both the model and the file stay as they were. The tests also cover full tables, a workload
 * limit lower than the file's count, locale independence, and failed writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <locale>

#include "files/text_file.h"
#include "model/default_model.h"
#include "model/model_file.h"
#include "support/ordinary_user.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

// Every test works on copies in its own folder: reads may rewrite the files they read.
class ModelFileTest : public ::testing::Test {
  protected:
    // The folder name holds the process id and the test's names, so parallel runs and tests never
    // share files. Any folder a killed earlier run left behind is removed first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("quellsim_model_file_") + std::to_string(::getpid()) +
                                           "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Copies a shipped fixture into the test's folder, because a read may rewrite the file it
    // reads. Overwriting lets a test copy the same fixture again.
    std::string fixture(const std::string& name) {
        const fs::path target = dir / name;
        fs::copy_file(fs::path(QUELLSIM_TEST_DATA) / "models" / name, target,
                      fs::copy_options::overwrite_existing);
        return target.string();
    }
    // Reads into the fixture's own model and port, so a test inspects both after the call.
    ModelReadResult read(const std::string& path) {
        model.fileName = path;
        return ReadModelFile(model, port);
    }
    // Line count of the file on disk, used to see whether, and how, a read rewrote it.
    std::vector<std::string> linesOf(const std::string& path) {
        return splitLines(readWholeFile(path).bytes).lines;
    }

    fs::path dir;
    Model model;
    test::ScriptedUserPort port;
};

// A model that uses every stored field, with values that do not print exactly in few digits.
Model richModel() {
    // Starts from the default model so every part exists. Values such as 1/3, 0.1 + 0.2 and 100/7
    // check that numbers are written with enough digits to read back exactly.
    Model m = makeDefaultModel();
    ModelConfiguration& c = m.configuration;
    c.title = "Plan with \"quotes\", commas and blanks";
    c.cpuDescription = "Q334-V20";
    c.totalRunTime = 1.0 / 3;
    c.timeInterval = 0.001;
    c.secondsPerReport = 2.5;
    c.cpuSpeed = 123.456789012345678;
    c.cpuCount = 12;
    c.workloadCount = 3;
    c.pagePackResponseTime = 0.1 + 0.2;
    c.eStorResponseTime = 3.5e-5;
    c.lparCount = 2;
    c.lparRows = 2;
    c.lparOverhead = 2.75;
    for (int i = 1; i <= 3; ++i) {
        Workload& w = m.workloads[i];
        w.name = "WKL" + std::to_string(i);
        w.priority = static_cast<std::int16_t>(i - 1);
        w.pathLength = 0.7 * i;
        w.arrivalRate = 10.0 / 3 * i;
        w.ioRate = 7;
        w.pageFaultRate = 1.25;
        w.diskResponseTime = 0.025;
        w.eStorRate = 1e-7;
        w.userCount = 0.1f * static_cast<float>(i);
        w.simulatedUserCount = 99; // a working copy; the file holds userCount
        w.transactionType = i == 3 ? "B" : "S";
        w.xetaPathLength = 0.1 * i;
        w.yotaPathLength = 0.01 * i;
    }
    for (int type = 0; type < 3; ++type) {
        for (int r = 1; r <= 2; ++r) {
            // lparTable picks one of three tables by type. The checks further down show type 0 is
            // the general table, 1 the XETA table and 2 the YOTA table.
            Lpar& l = lparTable(m, type)[r];
            l.name = "LP" + std::to_string(type) + std::to_string(r);
            l.logicalCpus = 1.1f * static_cast<float>(r);
            l.weight = 33.3f;
            l.mips = 100.0 / 7;
            l.capped = r == 1 ? "N" : "Y";
        }
    }
    m.xeta.available = 1;
    m.xeta.crossover = 1;
    m.xeta.honorPriority = 1;
    m.xeta.cpuCount = 3;
    m.xeta.lparCount = 2;
    m.xeta.cpuSpeed = 482.0;
    m.xeta.lparOverhead = 0.5;
    m.yota.available = 1;
    m.yota.cpuCount = 2;
    m.yota.lparCount = 2;
    m.yota.lparOverhead = 0.25;
    return m;
}

} // namespace

TEST_F(ModelFileTest, WrittenModelReadsBackWithEveryStoredField) {
    Model written = richModel();
    written.changed = 1;
    const fs::path path = dir / "rich.sim";
    ASSERT_FALSE(writeModelFile(written, path));
    // A successful write clears the changed flag.
    EXPECT_EQ(written.changed, 0);

    model.changed = 1;
    const ModelReadResult result = read(path.string());
    ASSERT_TRUE(result.ok) << (port.messages.empty() ? "" : port.messages[0].text);
    EXPECT_FALSE(result.rewritten);
    EXPECT_EQ(result.statusCode(), 0);
    // A successful read clears the changed flag as well.
    EXPECT_EQ(model.changed, 0);
    EXPECT_TRUE(port.messages.empty());

    // The double quotes of the title could not be kept; everything else comes back exactly.
    EXPECT_EQ(model.configuration.title.trimmed(), "Plan with 'quotes', commas and blanks");
    // Copies the title that was read back, so the whole-text comparison then covers every other
    // field.
    written.configuration.title = model.configuration.title;
    EXPECT_EQ(modelFileText(model), modelFileText(written));
    EXPECT_EQ(model.configuration.totalRunTime, 1.0 / 3);
    EXPECT_EQ(model.configuration.pagePackResponseTime, 0.1 + 0.2);
    // stepsPerReport is derived on reading: 2.5 / 0.001 = 2500.
    EXPECT_EQ(model.configuration.stepsPerReport, 2.5 / 0.001);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(model.workloads[i].userCount, 0.1f * static_cast<float>(i));
        // The working user count is reset from the stored userCount, so the 99 set before writing
        // is gone.
        EXPECT_EQ(model.workloads[i].simulatedUserCount, model.workloads[i].userCount);
        EXPECT_EQ(model.workloads[i].arrivalRate, 10.0 / 3 * i);
    }
    EXPECT_EQ(model.xetaLpars[2].logicalCpus, 2.2f);
    EXPECT_EQ(model.yotaLpars[2].name, "LP22");
}

TEST_F(ModelFileTest, CurrentLayoutWrittenByHandReadsEveryField) {
    // The same content with CR LF, LF and lone CR line ends must read alike.
    for (const char* name : {"current.sim", "current_lf.sim", "current_cr.sim"}) {
        Model fresh;
        model = fresh;
        const auto result = read(fixture(name));
        ASSERT_TRUE(result.ok) << name;
        const ModelConfiguration& c = model.configuration;
        // The title is padded to 60 characters: "Sample plan" has 11, plus 49 blanks.
        EXPECT_EQ(c.title.str(), std::string("Sample plan") + std::string(49, ' '));
        EXPECT_EQ(c.cpuDescription.trimmed(), "Q226-T10");
        EXPECT_EQ(c.totalRunTime, 300);
        EXPECT_EQ(c.stepsPerReport, 10 / 0.01);
        EXPECT_EQ(c.cpuCount, 4);
        EXPECT_EQ(c.workloadCount, 2);
        EXPECT_EQ(c.eStorResponseTime, 0.000035);
        EXPECT_EQ(c.lparCount, 2);
        EXPECT_EQ(c.lparRows, 2);
        EXPECT_EQ(c.lparOverhead, 1.5);
        EXPECT_EQ(model.workloads[1].name, "ONLINE  ");
        EXPECT_EQ(model.workloads[1].userCount, 50);
        EXPECT_EQ(model.workloads[2].transactionType, "B");
        EXPECT_EQ(model.workloads[2].priority, 2);
        EXPECT_EQ(model.lpars[2].name, "TEST");
        EXPECT_EQ(model.lpars[2].mips, 250.5);
        EXPECT_EQ(model.lpars[2].capped, "Y");
        EXPECT_EQ(model.xeta.available, 1);
        EXPECT_EQ(model.xeta.crossover, 1);
        EXPECT_EQ(model.xeta.lparRows, 2);
        EXPECT_EQ(model.workloads[2].xetaPathLength, 0.2);
        EXPECT_EQ(model.xetaLpars[2].name, "XTEST");
        // A YOTA LPAR count of 0 still keeps one row.
        EXPECT_EQ(model.yota.lparCount, 0);
        EXPECT_EQ(model.yota.lparRows, 1);
        EXPECT_EQ(model.workloads[1].yotaPathLength, 0.05);
        EXPECT_EQ(model.yotaLpars[1].name, "YPROD");
        EXPECT_FALSE(result.rewritten) << name;
    }
}

TEST_F(ModelFileTest, MissingOrBrokenYotaPartGetsDefaultsAndTheFileIsCompleted) {
    for (const char* name : {"no_yota.sim", "half_yota.sim"}) {
        model = Model{};
        // Set before the read. The checks below show the YOTA defaults leave this mips and the
        // second row's name alone.
        model.yotaLpars[1].mips = 77; // kept: the defaults do not name it
        model.yotaLpars[2].name = "OLD2";
        const std::string path = fixture(name);
        const auto result = read(path);
        ASSERT_TRUE(result.ok) << name;
        EXPECT_TRUE(result.rewritten) << name;
        EXPECT_TRUE(port.messages.empty()) << name;
        EXPECT_EQ(model.yota.available, 0);
        EXPECT_EQ(model.yota.cpuDescription.trimmed(), "Q334-V20");
        EXPECT_EQ(model.yota.cpuSpeed, 650.0);
        EXPECT_EQ(model.yota.cpuCount, 1);
        EXPECT_EQ(model.yota.lparCount, 1);
        EXPECT_EQ(model.yota.lparRows, 1);
        EXPECT_EQ(model.yotaLpars[1].name, "YPROD");
        EXPECT_EQ(model.yotaLpars[1].logicalCpus, 4);
        EXPECT_EQ(model.yotaLpars[1].weight, 60);
        EXPECT_EQ(model.yotaLpars[1].capped, "N");
        EXPECT_EQ(model.yotaLpars[1].mips, 77);
        EXPECT_EQ(model.yotaLpars[2].name, "OLD2");
        EXPECT_EQ(model.workloads[1].yotaPathLength, 0);
        // 8 + 3W + R + RX + 1 lines, W = 2, R = 2, RX = 2.
        EXPECT_EQ(linesOf(path).size(), 8u + 6 + 2 + 2 + 1) << name;
        // Reading the completed file again gives the same model, so the rewrite kept what the
        // first read produced.
        Model again;
        again.fileName = path;
        ASSERT_TRUE(ReadModelFile(again, port).ok);
        EXPECT_EQ(modelFileText(again), modelFileText(model));
    }
}

TEST_F(ModelFileTest, TextsOfAccentedLettersAreCutInCharactersAndReadBackAsWritten) {
    // Text fields are cut in characters, not bytes. The title keeps 60, the description 20, a
    // workload name 8 and the transaction type 1, however many bytes each character takes.
    const std::string a = "\u00c5"; // two bytes in UTF-8
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    Model written = richModel();
    written.configuration.title = times(a, 70);
    written.configuration.cpuDescription = times("\u00e9", 25);
    written.workloads[1].name = "a" + times(a, 9);
    written.workloads[2].transactionType = a + "B";
    written.lpars[1].name = times(a, 8);
    EXPECT_EQ(written.configuration.title.str(), times(a, 60));
    EXPECT_EQ(written.configuration.cpuDescription.str(), times("\u00e9", 20));
    EXPECT_EQ(written.workloads[1].name.str(), "a" + times(a, 7));
    EXPECT_EQ(written.workloads[2].transactionType.str(), a);

    // Written without its YOTA part, so that the read names YOTA LPAR 1 after general LPAR 1.
    std::vector<std::string> lines = splitLines(modelFileText(written)).lines;
    const std::size_t yotaLines = 1 + 3 + 2 + 1; // configuration, W path lengths, RY rows, overhead
    ASSERT_GT(lines.size(), yotaLines);
    lines.resize(lines.size() - yotaLines);
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    const fs::path path = dir / "accents.sim";
    std::ofstream(path, std::ios::binary) << text;

    ASSERT_TRUE(read(path.string()).ok);
    EXPECT_EQ(model.configuration.title, written.configuration.title);
    EXPECT_EQ(model.configuration.cpuDescription, written.configuration.cpuDescription);
    EXPECT_EQ(model.workloads[1].name, written.workloads[1].name);
    EXPECT_EQ(model.workloads[2].transactionType, written.workloads[2].transactionType);
    // With no YOTA part, YOTA LPAR 1 is named "Y" plus the general LPAR 1 name, cut back to 8
    // characters: "Y" and 7 Å.
    EXPECT_EQ(model.yotaLpars[1].name, "Y" + times(a, 7));
}

TEST_F(ModelFileTest, LegacyFilesGetLparNamesDefaultsAndAreConverted) {
    struct Case {
        const char* name;
        std::int16_t xetaAvailable;
        const char* firstXetaLpar;
        double xetaPathLength;
    } cases[] = {
        {"legacy_no_xeta.sim", 0, "XLPAR #1", 0},
        {"legacy_half_xeta.sim", 0, "XLPAR #1", 0},
        {"legacy_full.sim", 1, "XLPAR #1", 0.25},
    };
    // Every legacy file gets "LPAR #n" and "YLPAR #1" names and is rewritten. Only legacy_full
    // keeps XETA available and its path length.
    for (const auto& c : cases) {
        model = Model{};
        const std::string path = fixture(c.name);
        const auto result = read(path);
        ASSERT_TRUE(result.ok) << c.name;
        EXPECT_TRUE(result.rewritten) << c.name;
        EXPECT_TRUE(port.messages.empty()) << c.name;
        EXPECT_EQ(model.lpars[1].name, "LPAR #1") << c.name;
        EXPECT_EQ(model.lpars[2].name, "LPAR #2") << c.name;
        EXPECT_EQ(model.lpars[2].mips, 30) << c.name;
        EXPECT_EQ(model.lpars[1].capped, "N") << c.name;
        EXPECT_EQ(model.lpars[2].capped, "Y") << c.name;
        EXPECT_EQ(model.configuration.lparOverhead, 0.05) << c.name;
        EXPECT_EQ(model.xeta.available, c.xetaAvailable) << c.name;
        EXPECT_EQ(model.xetaLpars[1].name, c.firstXetaLpar) << c.name;
        EXPECT_EQ(model.workloads[1].xetaPathLength, c.xetaPathLength) << c.name;
        EXPECT_EQ(model.yota.available, 0) << c.name;
        EXPECT_EQ(model.yotaLpars[1].name, "YLPAR #1") << c.name;
        EXPECT_EQ(model.yotaLpars[1].logicalCpus, 2) << c.name;
        const auto lines = linesOf(path);
        ASSERT_FALSE(lines.empty());
        // The rewritten file starts with the current version line and has 15 lines. Its fourth
        // line begins with the quoted default name of LPAR 1.
        EXPECT_EQ(lines[0], "Version 01") << c.name;
        EXPECT_EQ(lines.size(), 8u + 3 + 2 + 1 + 1) << c.name;
        EXPECT_EQ(lines[3].substr(0, 10), "\"LPAR #1\",") << c.name;
    }
}

TEST_F(ModelFileTest, BrokenFilesAreRefusedAndLeaveTheModelAsItWas) {
    struct Case {
        const char* name;
        const char* message; // start of the message text
    } cases[] = {
        {"does_not_exist.sim", "File not found"},
        {"bad_empty.sim", "Input past end of file"},
        {"bad_version_only.sim", "Input past end of file"},
        {"bad_truncated_configuration.sim", "Input past end of file"},
        {"bad_zero_interval.sim", "Division by zero"},
        {"bad_61_lpars.sim", "Subscript out of range"},
        {"bad_negative_lpars.sim", "Subscript out of range"},
        {"bad_negative_workloads.sim", "Subscript out of range"},
        {"bad_not_a_number.sim", "Type mismatch"},
        {"bad_empty_item.sim", "Type mismatch"},
        {"bad_huge_number.sim", "Overflow"},
        {"bad_cpu_count_overflow.sim", "Overflow"},
        {"bad_user_count_overflow.sim", "Overflow"},
        {"bad_truncated_workloads.sim", "Input past end of file"},
        {"bad_truncated_xeta.sim", "Input past end of file"},
        {"bad_61_xeta_lpars.sim", "Subscript out of range"},
        {"bad_unterminated_quote.sim", "Input past end of file"},
        {"bad_legacy_truncated_lpars.sim", "Input past end of file"},
        {"bad_binary.sim", "Type mismatch"},
    };
    for (const auto& c : cases) {
        // A rich model with its changed flag set, so any field or flag the failed read touched
        // would show.
        model = richModel();
        model.changed = 1;
        // does_not_exist.sim has no fixture, so its path names a file that is not there.
        const std::string path = fs::exists(fs::path(QUELLSIM_TEST_DATA) / "models" / c.name)
                                     ? fixture(c.name)
                                     : (dir / c.name).string();
        const std::string before = readWholeFile(path).bytes;
        Model expected = model;
        expected.fileName = path;
        port = test::ScriptedUserPort{};

        const auto result = read(path);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.statusCode(), 1) << c.name;
        EXPECT_EQ(port.beeps, 1) << c.name;
        ASSERT_EQ(port.messages.size(), 1u) << c.name;
        EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + path + ">") << c.name;
        // rfind at position 0 tests that the message starts with the case's text.
        EXPECT_EQ(port.messages[0].text.rfind(c.message, 0), 0u) << c.name << ": " << port.messages[0].text;
        EXPECT_EQ(port.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(modelFileText(model), modelFileText(expected)) << c.name;
        EXPECT_EQ(model.changed, 1) << c.name;
        // Still 99, unlike after a good read, so no part of the broken file was applied.
        EXPECT_EQ(model.workloads[1].simulatedUserCount, 99) << c.name;
        EXPECT_EQ(readWholeFile(path).bytes, before) << c.name << " was changed on disk";
    }
}

// Files whose tables are exactly full are as good as any other: each reads as it is, is not
// converted, and writes back to the same text, which reads back to the same model.
TEST_F(ModelFileTest, FullTablesReadWriteAndReadBackTheSame) {
    const struct {
        const char* name;
        int workloads, lpars, xetaLpars, yotaLpars;
        const char* lastName; // name of the last row of the full table
    } cases[] = {
        {"full_40_workloads.sim", kMaxWorkloads, 2, 2, 0, "W40"},
        {"full_60_lpars.sim", 2, kMaxLpars, 2, 0, "LP60"},
        {"full_60_xeta_lpars.sim", 2, 2, kMaxLpars, 0, "XLP60"},
        {"full_60_yota_lpars.sim", 2, 2, 2, kMaxLpars, "YLP60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = makeDefaultModel();
        port = test::ScriptedUserPort{};
        const std::string path = fixture(c.name);
        const std::string original = readWholeFile(path).bytes;
        const ModelReadResult result = read(path);
        ASSERT_TRUE(result.ok) << (port.messages.empty() ? "" : port.messages[0].text);
        EXPECT_FALSE(result.rewritten);
        EXPECT_TRUE(port.messages.empty());
        EXPECT_EQ(port.beeps, 0);
        EXPECT_EQ(model.configuration.workloadCount, c.workloads);
        EXPECT_EQ(model.configuration.lparCount, c.lpars);
        EXPECT_EQ(model.xeta.lparCount, c.xetaLpars);
        EXPECT_EQ(model.yota.lparCount, c.yotaLpars);
        // Takes the last row of whichever table the case fills.
        const std::string last = c.workloads == kMaxWorkloads ? model.workloads[kMaxWorkloads].name.trimmed()
                                 : c.lpars == kMaxLpars       ? model.lpars[kMaxLpars].name
                                 : c.xetaLpars == kMaxLpars   ? model.xetaLpars[kMaxLpars].name
                                                              : model.yotaLpars[kMaxLpars].name;
        EXPECT_EQ(last, c.lastName);

        const fs::path copy = dir / (std::string("copy_") + c.name);
        ASSERT_FALSE(writeModelFile(model, copy));
        // Writing the model back must give the fixture byte for byte.
        EXPECT_EQ(readWholeFile(copy).bytes, original);
        Model first = model;
        ASSERT_TRUE(read(copy.string()).ok);
        EXPECT_EQ(modelFileText(model), modelFileText(first));
    }
}

TEST_F(ModelFileTest, FolderInsteadOfFileIsRefused) {
    model = richModel();
    const auto result = read(dir.string());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.statusCode(), 1);
    ASSERT_EQ(port.messages.size(), 1u);
}

TEST_F(ModelFileTest, WorkloadsAboveTheSmallScreenLimitAreDroppedNotMisread) {
    Model big = richModel();
    big.configuration.workloadCount = 17;
    for (int i = 1; i <= 17; ++i) {
        big.workloads[i] = big.workloads[1 + (i - 1) % 3];
        big.workloads[i].name = "W" + std::to_string(i);
        big.workloads[i].xetaPathLength = i;
        big.workloads[i].yotaPathLength = 100 + i;
    }
    const fs::path path = dir / "big.sim";
    ASSERT_FALSE(writeModelFile(big, path));
    // The model allows 15 workloads while the file holds 17. The read keeps 15, drops the rest,
    // and still finds later sections on the right lines: W15's path lengths, 15 and 115, come from
    // its own rows, and the LPAR tables hold their own names.
    model.workloadLimit = 15;
    const auto result = read(path.string());
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.rewritten);
    EXPECT_EQ(model.configuration.workloadCount, 15);
    EXPECT_EQ(model.workloads[15].name.trimmed(), "W15");
    EXPECT_EQ(model.workloads[15].xetaPathLength, 15);
    EXPECT_EQ(model.workloads[15].yotaPathLength, 115);
    EXPECT_EQ(model.workloads[16].name.trimmed(), "");
    EXPECT_EQ(model.lpars[1].name, "LP01");
    EXPECT_EQ(model.xetaLpars[2].name, "LP12");
    EXPECT_EQ(model.yota.available, 1);
    EXPECT_EQ(model.yotaLpars[2].name, "LP22");
}

TEST_F(ModelFileTest, WriterKeepsTheFileReadableWhateverTheCounts) {
    Model odd = richModel();
    // lparRows is 1, below the lparCount of 2, and both extra tables have a count of 0.
    odd.configuration.lparRows = 1; // a row operation left fewer rows than the count
    odd.xeta.lparCount = 0;
    odd.yota.lparCount = 0;
    const fs::path path = dir / "odd.sim";
    ASSERT_FALSE(writeModelFile(odd, path));
    // Writing raises a YOTA or XETA row count to 1 when its LPAR count is 0.
    EXPECT_EQ(odd.xeta.lparRows, 1);
    EXPECT_EQ(odd.yota.lparRows, 1);
    // 21 lines: 8, then 3 per workload for 3 workloads, 2 general LPAR rows, 1 and 1. LP02 reading
    // back shows the writer wrote both rows of the count, not only the one row lparRows named.
    EXPECT_EQ(linesOf(path.string()).size(), 8u + 9 + 2 + 1 + 1);
    ASSERT_TRUE(read(path.string()).ok);
    EXPECT_FALSE(port.beeps);
    EXPECT_EQ(model.lpars[2].name, "LP02");
}

TEST_F(ModelFileTest, FailedWriteIsReportedAndKeepsTheChangedFlag) {
    Model m = richModel();
    m.changed = 1;
    // The folder does not exist, so the write fails before creating anything.
    auto error = writeModelFile(m, dir / "missing" / "folder" / "x.sim");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "Path not found");
    EXPECT_EQ(m.changed, 1);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(DefaultModelFile, ShippedDefaultSimIsWhatTheWriterMakesOfTheBuiltInModel) {
    Model builtIn = makeDefaultModel();
    const FileContent shipped = readWholeFile(fs::path(QUELLSIM_SOURCE_DATA) / "default.sim");
    ASSERT_TRUE(shipped.ok());
    // The shipped default.sim must be exactly what the writer makes of the built-in model.
    EXPECT_EQ(shipped.bytes, modelFileText(builtIn));
}

TEST(DefaultModelFile, ShippedDefaultSimReadsAsTheBuiltInModel) {
    Model m;
    m.fileName = (fs::path(QUELLSIM_SOURCE_DATA) / "default.sim").string();
    // Reads a copy, since a read may rewrite the file it reads.
    const fs::path copy =
        fs::temp_directory_path() / ("quellsim_default_copy_" + std::to_string(::getpid()) + ".sim");
    fs::copy_file(m.fileName, copy, fs::copy_options::overwrite_existing);
    m.fileName = copy.string();
    test::ScriptedUserPort port;
    ASSERT_TRUE(ReadModelFile(m, port).ok);
    fs::remove(copy);
    Model builtIn = makeDefaultModel();
    builtIn.fileName = m.fileName;
    // The built-in model gets the value the read derives, 5.0 / 0.01 = 500, so the texts can be
    // compared.
    builtIn.configuration.stepsPerReport = 5.0 / 0.01;
    EXPECT_EQ(modelFileText(m), modelFileText(builtIn));
    EXPECT_EQ(m.configuration.title.trimmed(), "DEFAULT");
    EXPECT_EQ(m.configuration.cpuDescription.trimmed(), "Q118-K40");
    EXPECT_EQ(m.configuration.eStorResponseTime, 0.000035);
    EXPECT_EQ(m.workloads[1].name.trimmed(), "High");
    EXPECT_EQ(m.workloads[1].transactionType, "M");
    EXPECT_EQ(m.lpars[1].weight, 100);
    EXPECT_EQ(m.xeta.cpuSpeed, 482.0);
    EXPECT_EQ(m.yota.cpuDescription.trimmed(), "Q334-V20");
}

TEST_F(ModelFileTest, NumbersIgnoreTheLocale) {
    // A locale with a decimal comma and grouped thousands, as a user's environment may set it.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // Installed for the whole process. The writer must still write a decimal point with no
    // grouping, and the reader must parse it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    Model written = richModel();
    written.configuration.cpuSpeed = 1234567.25;
    const fs::path path = dir / "locale.sim";
    const auto error = writeModelFile(written, path);
    const auto result = read(path.string());
    // Restored before any ASSERT can return early and leave the comma locale set for later tests.
    std::locale::global(previous);
    ASSERT_FALSE(error);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(model.configuration.cpuSpeed, 1234567.25);
    // Found between the file's own comma separators, with a point and no thousands separators.
    EXPECT_NE(readWholeFile(path).bytes.find(",1234567.25,"), std::string::npos);
}

TEST_F(ModelFileTest, ConversionThatCannotBeWrittenBackIsReportedButTheModelIsRead) {
    const std::string path = fixture("legacy_full.sim");
    const std::string before = readWholeFile(path).bytes;
    // Dropping root's rights lets the read-only permissions take effect, so the rewrite really
    // fails.
    ASSERT_TRUE(test::OrdinaryUser::handOver(dir) && test::OrdinaryUser::handOver(path));
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(path, fs::perms::owner_read);
    ModelReadResult result;
    {
        test::OrdinaryUser user;
        ASSERT_TRUE(user.ok()) << "root's rights could not be given up";
        result = read(path);
    }
    // Write rights are given back so TearDown can remove the folder.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.rewritten);
    // The read still counts as a success: the model is converted in memory and one File Error
    // message reports the failed rewrite.
    EXPECT_EQ(result.statusCode(), 0);
    EXPECT_EQ(model.xeta.available, 1);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "File Error");
    EXPECT_EQ(readWholeFile(path).bytes, before);
}

// A model named by a FIFO or a device is neither waited on nor read: File > Open and the headless
// runner get the open error naming the file at once, and the model stays. A save to such a name
// is refused before anything is written, and the FIFO or device stays what it was.
TEST_F(ModelFileTest, ANameThatIsNotARegularFileIsNeitherReadNorSavedTo) {
    ::alarm(20); // a read that waits for a writer fails the test instead of hanging it
    ASSERT_EQ(::mkfifo((dir / "model.sim").c_str(), 0644), 0);
    fs::create_symlink("model.sim", dir / "link.sim");
    // The message both the read and the save must give for such a name.
    const std::string notRegular(kNotARegularFile);
    // The FIFO, a symlink to it and a device must each be refused.
    for (const std::string& name :
         {(dir / "model.sim").string(), (dir / "link.sim").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        model = richModel();
        model.changed = 1;
        const std::string before = modelFileText(model);
        port = test::ScriptedUserPort{};
        const auto result = read(name);
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + name + ">");
        EXPECT_EQ(port.messages[0].text, notRegular);
        EXPECT_EQ(modelFileText(model), before);
        // A save is tried only on the FIFO and its link, not on the device.
        if (name != "/dev/zero") {
            EXPECT_EQ(writeModelFile(model, name), std::optional<std::string>(notRegular));
        }
        // Neither the failed read nor the refused save clears the changed flag.
        EXPECT_EQ(model.changed, 1);
    }
    ::alarm(0);
    // lstat does not follow links, so this checks that the FIFO itself is still a FIFO and the
    // link is still a link, neither replaced by a written file.
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "model.sim").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(dir / "link.sim"));
}
