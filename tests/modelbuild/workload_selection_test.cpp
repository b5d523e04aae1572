// Loading the chosen interval's workloads from the specialty LPAR extracts and the workload
// extract, and the selection grid made from them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "build_fixtures.h"
#include "files/replacement_folder.h"
#include "modelbuild/interval_pick.h"
#include "modelbuild/workload_selection.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

using test::ScriptedUserPort;
using test::TempFolder;
using test::workloadRow;

BuildState chosen(const std::string& lpar = "PROD", double busy = 50, const std::string& time = "10.00.00") {
    BuildState state;
    state.interval.lparName = lpar;
    state.interval.date = "12/01/2026";
    state.interval.time = time;
    state.interval.lparBusyPercent = busy;
    state.interval.totalBusyPercent = 80;
    return state;
}

FileContent content(const std::string& text) {
    return FileContent{text, {}};
}

// Interval 10.00.00 (with a row 20 seconds late), then 10.15.00.
std::string threeWorkloads() {
    auto late = workloadRow("10.00.20", "BATCH", 2, 1, 200, 10);
    late.mpl = 3;
    late.responseTime = 0.0125;
    late.ioStartRate = 12;
    auto online = workloadRow("10.00.00", "ONLINE", 12, 1, 255, 20.5f);
    online.mpl = 0.5f;
    return test::compatibilityExtract({online, workloadRow("10.00.00", "TSO", 2, 2, 255, 4.25f), late,
                                       workloadRow("10.15.00", "ONLINE", 12, 1, 255, 30)});
}

TEST(WorkloadSelection, TheIntervalsRowsAreSortedByPriorityWithTheirCumulativeBusy) {
    BuildState state = chosen();
    ScriptedUserPort port;
    ASSERT_TRUE(loadWorkloadExtract(state, content(threeWorkloads()), port));
    const WorkloadSelection& sel = state.selection;
    EXPECT_EQ(sel.rowCount, 4);
    EXPECT_EQ(sel.classNameMode, 0);
    EXPECT_EQ(sel.hasXetaColumns, 0);
    // Priority 255 before 200; within 255, group 12 sorts before group 2 (" 12" < " 2").
    EXPECT_EQ(sel.rows[1].sortKey.str(), "0001 12 1   ");
    EXPECT_EQ(sel.rows[2].sortKey.str(), "0001 2 2    ");
    EXPECT_EQ(sel.rows[3].sortKey.str(), "0056 2 1    ");
    EXPECT_EQ(sel.rows[1].workloadName.trimmed(), "ONLINE");
    EXPECT_EQ(sel.rows[3].workloadName.trimmed(), "BATCH");
    EXPECT_DOUBLE_EQ(sel.totalPercentSum, 20.5 + 4.25 + 10);
    EXPECT_DOUBLE_EQ(state.interval.uncapturedPercent, 50 - 34.75);
    EXPECT_DOUBLE_EQ(sel.rows[0].cumulativePercent, 15.25);
    EXPECT_DOUBLE_EQ(sel.rows[1].cumulativePercent, 35.75);
    EXPECT_DOUBLE_EQ(sel.rows[3].cumulativePercent, 50);
    EXPECT_DOUBLE_EQ(sel.rows[3].mpl, 3);
    EXPECT_DOUBLE_EQ(sel.rows[3].sschRate, 12);
    EXPECT_DOUBLE_EQ(sel.rows[3].responseTime, 0.0125);
    EXPECT_EQ(sel.rows[3].workloadType.str(), "M");

    const auto grid = workloadGridCells(state);
    ASSERT_EQ(grid.size(), 3u + 9u);
    EXPECT_EQ(grid[0], (std::vector<std::string>{"Sel", "Workload", "PGN", "Period", "Priority", "CPU (%)",
                                                 "Total (%)", "Cumulative", "MPL", "Xact/Sec", "Velocity",
                                                 "SSCHRT", "Resp"}));
    EXPECT_EQ(grid[1][1], "Uncaptured Time");
    EXPECT_EQ(grid[1][7], "15.25");
    EXPECT_EQ(grid[2][0], " ");
    EXPECT_EQ(grid[2][1], "ONLINE          ");
    EXPECT_EQ(grid[2][2], "12");
    EXPECT_EQ(grid[2][8], ".50"); // no zero before the point
    EXPECT_EQ(grid[4][12], ".0125");
    EXPECT_EQ(grid[4][11], "12.00");
    EXPECT_EQ(grid[3 + 3][5], "Total");
    EXPECT_EQ(grid[3 + 3][6], "34.75");
    EXPECT_EQ(grid[3 + 4][6], "50.00");
    EXPECT_EQ(grid[3 + 6][6], "69.50");
    EXPECT_EQ(grid[3 + 8][5], "All LPARs");
    EXPECT_EQ(grid[3 + 8][6], "80.00");
}

// The grid and the workload analysis are drawn from the selection's records: each mark in
// column 0, and a name typed on the type dialog as typed, on a workload row, the uncaptured-time
// row or a summary row alike.
TEST(WorkloadSelection, TheGridShowsTheMarksAndTypedNamesOfTheRecords) {
    BuildState state = chosen();
    ScriptedUserPort port;
    ASSERT_TRUE(loadWorkloadExtract(state, content(threeWorkloads()), port));
    const int last = 3 + 8; // the "All LPARs" row
    for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(mode);
        WorkloadSelection& sel = state.selection;
        sel.classNameMode = mode;
        const std::size_t named = mode == 1 ? 2 : 1;
        const std::size_t other = mode == 1 ? 1 : 2;
        const auto before = workloadGridCells(state);
        // Grid row 2 confirmed as B and renamed, row 3 marked with its dialog closed, row 4 marked
        // and unmarked again after a name was typed, row 1 and the last row renamed.
        auto mark = [&sel](int row, bool marked, bool confirmed, std::optional<std::string> name) {
            WorkloadSelectionRow& r = sel.rows[static_cast<std::size_t>(row - 1)];
            r.marked = marked;
            r.typeConfirmed = confirmed;
            r.typedName = std::move(name);
        };
        sel.rows[1].workloadType = "B";
        mark(2, true, true, "PAY ");
        mark(3, true, false, std::nullopt);
        mark(4, false, true, "NIGHT");
        mark(1, true, true, "UNC");
        mark(last, true, false, "ALL");
        const auto grid = workloadGridCells(state);
        const struct {
            int row;
            std::string mark;
            std::string name;
        } cases[] = {{1, "X M", "UNC"},
                     {2, "X B", "PAY "},
                     {3, "X", before[3][named]},
                     {4, " ", "NIGHT"},
                     {last, "X", "ALL"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row);
            EXPECT_EQ(grid[c.row][0], c.mark);
            EXPECT_EQ(grid[c.row][named], c.name);
            EXPECT_EQ(grid[c.row][other], before[c.row][other]);
        }
        // Rows never marked keep their look: nothing in column 0 outside the workload rows.
        EXPECT_EQ(grid[3 + 3][0], "");
        for (int row : {1, 2, 3, 4, last})
            mark(row, false, false, std::nullopt);
        sel.rows[1].workloadType = "M";
        EXPECT_EQ(workloadGridCells(state), before);
    }
}

TEST(WorkloadSelection, RowsOfTheIntervalEndAtTheNextIntervalAndZeroRowsArePassedOver) {
    // The zero row the extraction writes for TSO in the second interval is passed over; the
    // chosen interval is the second one, so nothing after it is read.
    const std::string text = test::compatibilityExtract(
        {workloadRow("10.00.00", "ONLINE", 1, 1, 250, 5), workloadRow("10.00.00", "TSO", 2, 1, 250, 6),
         workloadRow("10.15.00", "ONLINE", 1, 1, 250, 7), workloadRow("10.30.00", "ONLINE", 1, 1, 250, 8)});
    const struct {
        const char* time;
        int rows;
        double sum;
    } cases[] = {{"10.15.00", 1, 7}, {"10.15.30", 1, 7}, {"10.14.30", 1, 7}, {"10.00.30", 2, 11}};
    for (const auto& c : cases) {
        BuildState state = chosen("PROD", 50, c.time);
        ScriptedUserPort port;
        ASSERT_TRUE(loadWorkloadExtract(state, content(text), port)) << c.time;
        EXPECT_EQ(state.selection.rowCount - 1, c.rows) << c.time;
        EXPECT_DOUBLE_EQ(state.selection.totalPercentSum, c.sum) << c.time;
    }
    BuildState state = chosen("PROD", 50, "10.15.31");
    ScriptedUserPort port;
    EXPECT_FALSE(loadWorkloadExtract(state, content(text), port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "No Matches Found in Workload Report File!");
}

TEST(WorkloadSelection, ServiceClassesKeepTheirImportanceInTheKey) {
    const std::string text =
        "Sysid,Date,Time,Workload,Serv Class,Period,Priority,CPU (%),Total (%),Cumulative,MPL,"
        "Xrate,Velocity,PI,Goal,Key\r\n\" \"\r\n"
        "\"S\",\"12/01/2026\",\"10.00.00\",\"BAT\",\"BATCH\",1,2,5,5,0,1,2,3,4,\"a,b\",\"k\"\r\n"
        "\"S\",\"12/01/2026\",\"10.00.00\",\"ONL\",\"ONLINE\",1,1,5,6,0,1,2,3,4,5,\"k\"\r\n";
    BuildState state = chosen();
    ScriptedUserPort port;
    ASSERT_TRUE(loadWorkloadExtract(state, content(text), port));
    EXPECT_EQ(state.selection.classNameMode, 1);
    EXPECT_EQ(state.selection.rows[1].sortKey.str(), " 1ONLINE   1");
    EXPECT_EQ(state.selection.rows[2].sortKey.str(), " 2BATCH    1");
    // A comma between quotes stays in its field of a data line.
    EXPECT_DOUBLE_EQ(state.selection.rows[2].extraValue[3], 0);
    const auto grid = workloadGridCells(state);
    EXPECT_EQ(grid[0].size(), 13u);
    EXPECT_EQ(grid[3][2], "BATCH   ");
}

std::string goalExtract(bool yota, double xetaBusy, const std::string& time = "10.00.00") {
    std::string header =
        "Sysid,Date,Time,Workload,Serv Class,Period,Priority,CPU (%),Total (%),XETCPU (%),XET (%),";
    if (yota)
        header += "YOTCPU (%),YOT (%),";
    header += "Cumulative,MPL,Xrate,Velocity,PI,Goal,SSCHRT,Resp,Key\r\n\" \"\r\n";
    const std::string pairs =
        yota ? "1.5," + std::to_string(xetaBusy) + ",0.5,2," : "1.5," + std::to_string(xetaBusy) + ",";
    return header + "S,12/01/2026," + time + ",W1,ONLINE,1,1,10,12," + pairs + "0,1,2,50,1,0,20,0.005,K\r\n";
}

TEST(WorkloadSelection, SpecialtyPairsFeedTheSumsOnlyWhenTheirOptionIsOn) {
    BuildState state = chosen();
    state.xetaOptions.available = 1;
    state.yotaOptions.available = 1;
    state.interval.xetaLparBusyPercent = 5;
    state.interval.yotaLparBusyPercent = 3;
    ScriptedUserPort port;
    ASSERT_TRUE(loadWorkloadExtract(state, content(goalExtract(true, 4)), port));
    const WorkloadSelection& sel = state.selection;
    EXPECT_EQ(sel.hasXetaColumns, 1);
    EXPECT_EQ(sel.hasYotaColumns, 1);
    EXPECT_FLOAT_EQ(sel.rows[1].xetaPercent, 4);
    EXPECT_FLOAT_EQ(sel.rows[1].yotaPercent, 2);
    EXPECT_DOUBLE_EQ(sel.rows[1].transactionRate, 2);
    EXPECT_DOUBLE_EQ(sel.rows[1].sschRate, 20);
    EXPECT_DOUBLE_EQ(sel.xetaCpuPercentSum, 1.5);
    EXPECT_DOUBLE_EQ(state.interval.xetaUncapturedPercent, 1);
    EXPECT_DOUBLE_EQ(state.interval.yotaUncapturedPercent, 1);
    const auto grid = workloadGridCells(state);
    EXPECT_EQ(grid[1][11], "38.00"); // the cumulative column behind both pairs
    EXPECT_EQ(grid[1 + 3][8], "4.00");
    EXPECT_EQ(grid[1 + 6][10], "66.67");

    // The XETA option on with an extract without the pair: the uncaptured XETA time is all the
    // XETA busy and the summary shows no XETA cells. The earlier load's figures do not linger.
    ASSERT_TRUE(loadWorkloadExtract(state, content(threeWorkloads()), port));
    EXPECT_EQ(state.selection.hasXetaColumns, 0);
    EXPECT_EQ(state.selection.xetaCpuPercentSum, 0);
    EXPECT_DOUBLE_EQ(state.interval.xetaUncapturedPercent, 5);
    EXPECT_EQ(workloadGridCells(state)[3 + 3][8], "");
}

TEST(WorkloadSelection, BadWorkloadExtractsAreRefusedWithTheirMessage) {
    std::string tooMany =
        "Sysid,Date,Time,Workload,PGN,Period,Priority,CPU (%),Total (%),Cumulative,MPL,Xact/Sec\r\n";
    for (int i = 0; i < 201; ++i)
        tooMany += "S,12/01/2026,10.00.00,W,1,1,1,1,1,0,0,0\r\n";
    const std::string twoHundred =
        tooMany.substr(0, tooMany.size() - std::string("S,12/01/2026,10.00.00,W,1,1,1,1,1,0,0,0\r\n").size());
    const std::string later = twoHundred + "S,12/01/2026,10.15.00,W,1,1,1,1,1,0,0,0\r\n";
    std::string eleven = "S,12/01/2026,10.00.00,W,1,1,1,1,1,0,0,0";
    for (int i = 0; i < 11; ++i)
        eleven += ",1";
    const std::string fileError = "Error Reading Workload Activity Report File..Press OK to Continue";
    const struct {
        const char* what;
        FileContent file;
        bool xeta;
        const char* title;
        std::string text;
    } cases[] = {
        {"unreadable", FileContent{{}, "File not found"}, false, "File Error", fileError},
        {"empty", content(""), false, "Error", "No Matches Found in Workload Report File!"},
        {"eight fields", content("A,B,C,D,E,F,G,H,Key\r\n"), false, "Error",
         "Workload File is Wrong Format!"},
        {"no rate column", content("A,B,C,D,E,F,G,H,I,J,K\r\nS,12/01/2026,10.00.00,W,1,1,1,1,1,0,0\r\n"),
         false, "File Error", fileError},
        {"201 rows", content(tooMany), false, "File Error", fileError},
        {"11 fields after the rate", content(tooMany.substr(0, tooMany.find('\n') + 1) + eleven + "\r\n"),
         false, "File Error", fileError},
        {"XETA busy with the option off", content(goalExtract(false, 4, "09.00.00")), false, "Error",
         "No XETAs defined while Workloads show QXE/XET Busy!"},
        {"YOTA busy with the option off", content(goalExtract(true, 0)), true, "Error",
         "No YOTAs defined while Workloads show YOT Busy!"},
    };
    for (const auto& c : cases) {
        BuildState state = chosen();
        state.xetaOptions.available = c.xeta ? 1 : 0;
        ScriptedUserPort port;
        EXPECT_FALSE(loadWorkloadExtract(state, c.file, port)) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, c.title) << c.what;
        EXPECT_EQ(port.messages[0].text, c.text) << c.what;
    }
    for (const std::string& text : {twoHundred, later}) {
        BuildState state = chosen();
        ScriptedUserPort port;
        EXPECT_TRUE(loadWorkloadExtract(state, content(text), port));
        EXPECT_EQ(state.selection.rowCount, 201);
    }
}

const std::string kXetaLpars = test::lparExtract(
    {"TEST", "PROD"}, {{"12/01/2026", "09.59.30", {1, 2, 3}}, {"12/01/2026", "10.00.30", {4, 5.5, 12}}});

TEST(WorkloadSelection, TheChosenLparsSpecialtyBusyComesFromTheTypesExtract) {
    BuildState state = chosen();
    Model model;
    ScriptedUserPort port;
    ASSERT_TRUE(loadSpecialtyLparExtract(state, model, kXetaType, content(kXetaLpars), port));
    EXPECT_EQ(model.xeta.lparCount, 2);
    EXPECT_EQ(state.interval.xetaLparIndex, 2);
    EXPECT_DOUBLE_EQ(state.interval.xetaLparBusyPercent, 2); // the first row within 30 seconds
    EXPECT_DOUBLE_EQ(state.interval.xetaTotalBusyPercent, 3);
    EXPECT_EQ(state.intervalLpars[kXetaType][1].name, "TEST");
    EXPECT_FLOAT_EQ(state.intervalLpars[kXetaType][2].busyPercent, 2);

    // The single-image form counts two LPARs: the chosen one with the whole total and an
    // "Other" with none; nothing of the extract loaded before it is left in the table.
    ASSERT_TRUE(loadSpecialtyLparExtract(
        state, model, kXetaType, content(test::singleImageExtract({{"12/01/2026", "10.00.00", {9.5}}})),
        port));
    EXPECT_EQ(model.xeta.lparCount, 2);
    EXPECT_DOUBLE_EQ(state.interval.xetaLparBusyPercent, 9.5);
    EXPECT_DOUBLE_EQ(state.interval.xetaTotalBusyPercent, 9.5);
    EXPECT_EQ(state.interval.xetaLparIndex, 1);
    EXPECT_EQ(state.intervalLpars[kXetaType][1].name, state.interval.lparName);
    EXPECT_FLOAT_EQ(state.intervalLpars[kXetaType][1].busyPercent, 9.5f);
    EXPECT_EQ(state.intervalLpars[kXetaType][2].name, "Other");
    EXPECT_FLOAT_EQ(state.intervalLpars[kXetaType][2].busyPercent, 0.0f);
    EXPECT_EQ(state.intervalLpars[kXetaType][3].name, "");
    EXPECT_TRUE(port.messages.empty());
}

TEST(WorkloadSelection, BadSpecialtyExtractsAreRefusedWithTheTypesMessage) {
    std::vector<std::string> sixtyOne;
    for (int i = 1; i <= 61; ++i)
        sixtyOne.push_back("L" + std::to_string(i));
    const struct {
        const char* what;
        int type;
        FileContent file;
        const char* lpar;
        const char* time;
        const char* title;
        std::string text;
    } cases[] = {
        {"unreadable", kXetaType, FileContent{{}, "x"}, "PROD", "10.00.00", "File Error",
         "Error Reading XETA Report File..Press OK to Continue"},
        {"empty", kYotaType, content(""), "PROD", "10.00.00", "Error",
         "No Matches Found in YOTA Report File!"},
        {"TOTAL in capitals", kXetaType, content("Sysid,Date,Time,TOTAL\r\n"), "PROD", "10.00.00", "Error",
         "XETA Report File is Wrong Format!"},
        {"LPAR not there", kYotaType, content(kXetaLpars), "DEV", "10.00.00", "Error",
         "Selected LPAR DEV not found in YOTA Report File!"},
        {"31 seconds away", kXetaType, content(kXetaLpars), "PROD", "10.01.01", "Error",
         "No Matches Found in XETA Report File!"},
        {"61 LPAR columns", kXetaType, content(test::lparExtract(sixtyOne, {})), "L1", "10.00.00",
         "File Error", "Error Reading XETA Report File..Press OK to Continue"},
    };
    for (const auto& c : cases) {
        BuildState state = chosen(c.lpar, 50, c.time);
        Model model;
        ScriptedUserPort port;
        EXPECT_FALSE(loadSpecialtyLparExtract(state, model, c.type, c.file, port)) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, c.title) << c.what;
        EXPECT_EQ(port.messages[0].text, c.text) << c.what;
    }
}

TEST(WorkloadSelection, TheLoadReadsTheNamedFilesAndSetsTheStatus) {
    TempFolder folder;
    BuildState state = chosen();
    state.xetaOptions.available = 1;
    state.fields.xetaReportFile = folder.write("XETA.RPT", kXetaLpars);
    state.fields.workloadReportFile = folder.write("WKL.RPT", threeWorkloads());
    Model model;
    RunState run;
    run.statusCode = 9;
    ScriptedUserPort port;
    LoadWorkloadSelection(state, model, run, port);
    EXPECT_EQ(run.statusCode, 0);
    EXPECT_EQ(state.selection.rowCount, 4);
    EXPECT_DOUBLE_EQ(state.interval.xetaUncapturedPercent, 2);

    state.yotaOptions.available = 1; // its file box is empty
    LoadWorkloadSelection(state, model, run, port);
    EXPECT_EQ(run.statusCode, 1);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error Reading YOTA Report File..Press OK to Continue");
}

// A workload extract written with another folder's files as one set, cut short by a kill after
// its own rename, with that folder gone since: it is not read as if the set were whole. The person
// is told which files are not yet complete, and nothing is built from them.
// The extracts' folder held locked by another program: the reads of the XETA and the workload
// extracts wait at most the one allowance together, not one each.
TEST(WorkloadSelection, TheReadsOfAHeldFolderWaitTheOneAllowanceTogether) {
    TempFolder folder;
    BuildState state = chosen();
    state.xetaOptions.available = 1;
    state.fields.xetaReportFile = folder.write("XETA.RPT", kXetaLpars);
    state.fields.workloadReportFile = folder.write("WKL.RPT", threeWorkloads());
    replacement::FolderLock held(folder.file("."), std::chrono::milliseconds{0});
    ASSERT_TRUE(held.held());
    Model model;
    RunState run;
    ScriptedUserPort port;
    const auto started = std::chrono::steady_clock::now();
    LoadWorkloadSelection(state, model, run, port);
    const auto waited = std::chrono::steady_clock::now() - started;
    held.release();
    EXPECT_LT(waited, replacement::kLockWait + std::chrono::seconds(3));
}

TEST(WorkloadSelection, AnExtractOfASetThatCannotBeCompletedIsNotRead) {
    TempFolder folder;
    BuildState state = chosen();
    state.fields.workloadReportFile = folder.write("WKL.RPT", threeWorkloads());
    const std::filesystem::path here = std::filesystem::canonical(folder.file(".")), gone = here / "gone";
    // The set's journal here, WKL.RPT already its new file; its commit record in a folder gone.
    replacement::SetRecord record;
    record.commitTag = replacement::newTag();
    record.folders = {{gone, {1, 1}, ""}, {here, *replacement::folderIdOf(here), replacement::newTag()}};
    replacement::SetEntry workloads, classes;
    workloads.folder = 1;
    workloads.name = "WKL.RPT";
    workloads.tempTag = replacement::newTag();
    workloads.temp = *replacement::stampOf(state.fields.workloadReportFile);
    classes.name = "RWKL.RPT";
    classes.tempTag = replacement::newTag();
    classes.temp = {99, 1, 2, 3};
    record.entries = {workloads, classes};
    folder.write(replacement::journalName(record.folders[1].journalTag), replacement::recordText(record));
    Model model;
    RunState run;
    ScriptedUserPort port;
    LoadWorkloadSelection(state, model, run, port);
    EXPECT_EQ(run.statusCode, 1);
    EXPECT_EQ(state.selection.rowCount, 0);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "File Error");
    EXPECT_EQ(port.messages[0].text, replacement::notYetComplete({here / "WKL.RPT", gone / "RWKL.RPT"}));
    EXPECT_NE(port.messages[0].text.find((gone / "RWKL.RPT").string()), std::string::npos);
}

// The extracts are read from their files line by line, as far as each load needs. One that
// breaks off before that (here a line longer than any extract has, standing before the interval's
// rows) is refused as a file that cannot be read, never taken as one without the interval; and no
// date/time grid is made of the rows before the break.
TEST(WorkloadSelection, AnExtractThatCannotBeReadAsFarAsTheLoadNeedsIsAFileError) {
    TempFolder folder;
    const std::string broken = std::string(kMaxLineLength + 1, 'x') + "\r\n";
    const auto brokenBefore = [&](const std::string& text, const std::string& mark) {
        const std::size_t line = text.rfind('\n', text.find(mark)) + 1;
        return text.substr(0, line) + broken + text.substr(line);
    };
    const std::string xeta = folder.write("XETA.RPT", brokenBefore(kXetaLpars, "09.59.30"));
    const std::string workloads = folder.write("WKL.RPT", brokenBefore(threeWorkloads(), "10.00.00"));
    const struct {
        const char* what;
        bool xetaOn;
        std::string xetaFile, workloadFile;
        std::string text;
    } cases[] = {
        {"the XETA extract", true, xeta, "", "Error Reading XETA Report File..Press OK to Continue"},
        {"the workload extract", false, "", workloads,
         "Error Reading Workload Activity Report File..Press OK to Continue"},
    };
    for (const auto& c : cases) {
        BuildState state = chosen();
        state.xetaOptions.available = c.xetaOn ? 1 : 0;
        state.fields.xetaReportFile = c.xetaFile;
        state.fields.workloadReportFile = c.workloadFile;
        Model model;
        RunState run;
        ScriptedUserPort port;
        LoadWorkloadSelection(state, model, run, port);
        EXPECT_EQ(run.statusCode, 1) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, "File Error") << c.what;
        EXPECT_EQ(port.messages[0].text, c.text) << c.what;
    }

    const std::string cpu = folder.write(
        "LPAR.RPT", test::lparExtract({"PROD"}, {{"12/01/2026", "10.00.00", {50, 80}}}) + broken);
    ExtractLines lines{std::filesystem::path(cpu)};
    ScriptedUserPort port;
    EXPECT_FALSE(readLparExtractGrid(lines, port));
    EXPECT_TRUE(
        readLparExtractGrid(test::lparExtract({"PROD"}, {{"12/01/2026", "10.00.00", {50, 80}}}), port));
}

} // namespace
} // namespace quellsim
