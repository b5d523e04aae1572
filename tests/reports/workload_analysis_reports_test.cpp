/*
 * Checks the workload analysis report builders against golden files. It covers text and numeric
 * lines for each fixture grid, the numeric layout with only one specialty pair, the printed table
 * and its message, and how the file writers close and fail. It also covers grids too short for
 * their fixed rows.
 */
#include "reports/workload_analysis_reports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/golden.h"
#include "reports/recording_page_writer.h"
#include "reports/workload_analysis_fixture.h"
#include "support/file_size_limit.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;

TEST(WorkloadAnalysisReports, TextAndNumericTablesOfEachKindOfGrid) {
    struct Case {
        const char* golden;
        WorkloadAnalysisReportInput grid;
        bool numeric;
    };
    const Case cases[] = {
        {"wkl_service_class.prt", test::serviceClassGrid(), false},
        {"wkl_service_class.num", test::serviceClassGrid(), true},
        {"wkl_performance_group_specialty.prt", test::performanceGroupSpecialtyGrid(), false},
        {"wkl_performance_group_specialty.num", test::performanceGroupSpecialtyGrid(), true},
        // No workload rows: the blank line is written onto the uncaptured time's line.
        {"wkl_no_workloads.prt", test::serviceClassGrid(false), false},
    };
    // Each grid goes through the builder chosen by numeric, and the result must match its golden
    // file.
    for (const Case& c : cases) {
        const auto lines =
            c.numeric ? NumericWorkloadAnalysisLines(c.grid) : TextWorkloadAnalysisLines(c.grid);
        EXPECT_TRUE(test::matchesGolden(lines, c.golden));
    }
}

// With only the XETA pair the cumulative column is 9, and the summaries carry column 8 but not 10.
TEST(WorkloadAnalysisReports, NumericTableWithOnlyTheXetaPair) {
    WorkloadAnalysisReportInput in = test::performanceGroupSpecialtyGrid();
    in.hasYotaColumns = false;
    in.cells[1][9] = "1.75";
    const auto lines = NumericWorkloadAnalysisLines(in);
    // Guards the lines[6] read below.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], R"(" "," "," "," "," "," "," "," ",1.75)");
    // Numbers are written bare, and the Total's XETA figure 2.75 from column 8 is kept.
    EXPECT_EQ(lines[6], R"(" "," "," "," ","Total",7.25," ",2.75," ")");
}

TEST(WorkloadAnalysisReports, PrintedTableInCourierWithItsOwnMessage) {
    // Both runs expect a single courier request at size 10 and the same transcript, so a refused
    // courier must change neither.
    for (bool refuseCourier : {false, true}) {
        test::RecordingPageWriter printer;
        if (refuseCourier)
            printer.refusedNames = {"courier"};
        test::ScriptedUserPort port;
        EXPECT_TRUE(PrintWorkloadAnalysisTable(printer, test::serviceClassGrid(), port));
        EXPECT_EQ(printer.fontRequests, std::vector<std::string>{"courier"});
        EXPECT_EQ(printer.fontSize, 10);
        EXPECT_EQ(printer.documentsEnded, 1);
        EXPECT_TRUE(test::matchesGolden(printer.transcript, "wkl_service_class_printed.txt"))
            << refuseCourier;
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "PRINT");
        EXPECT_EQ(port.messages[0].text, "WORKLOAD ANALYSIS TABLE PRINTED SUCCESSFULLY");
    }
}

TEST(WorkloadAnalysisReports, AFailedPrintSaysNothingOfSuccess) {
    test::RecordingPageWriter printer;
    // With the writer set to fail at the end, the print returns false and no message reaches the
    // port.
    printer.failAtEnd = true;
    test::ScriptedUserPort port;
    EXPECT_FALSE(PrintWorkloadAnalysisTable(printer, test::serviceClassGrid(), port));
    EXPECT_TRUE(port.messages.empty());
}

// The writers end their lines with CR LF and close their file; a file that is not open or
// cannot take the lines is a failure.
TEST(WorkloadAnalysisReports, WritersCloseTheirFileAndReportFailures) {
    // The process id keeps this file name apart from other test processes.
    const fs::path path = fs::temp_directory_path() / ("quellsim_wkl_" + std::to_string(::getpid()) + ".num");
    const auto grid = test::serviceClassGrid();
    ReportFile file;
    std::string error;
    ASSERT_TRUE(file.open(path.string(), error));
    EXPECT_TRUE(WriteNumericWorkloadAnalysisTable(file, grid));
    EXPECT_FALSE(file.isOpen());
    // Reads in binary so the CR LF endings are compared as written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string expected;
    for (const auto& l : test::goldenLines("wkl_service_class.num"))
        expected += l + "\r\n";
    EXPECT_EQ(s.str(), expected);
    fs::remove(path);

    // The numeric writer closed the file, so the text writer is handed a file that is not open.
    EXPECT_FALSE(WriteTextWorkloadAnalysisTable(file, grid));
    {
        ASSERT_TRUE(file.open(path.string(), error));
        // While full is in scope the lines cannot fit; the writer must then close the file and
        // leave an error text.
        test::FileSizeLimit full(0);
        EXPECT_FALSE(WriteTextWorkloadAnalysisTable(file, grid));
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(file.errorText().empty());
    }
    fs::remove(path);
}

// Tables shorter than their fixed rows, or rows shorter than the columns read, are written
// without reading past them.
TEST(WorkloadAnalysisReports, ShortTablesReadMissingCellsAsEmpty) {
    // Rows hold only columns 0 and 1. Counts from 0 to 8 leave the summary rows at R - 6 to R - 3
    // absent, partly present, or present but too short to have a name in column 5.
    for (std::size_t rows : {0u, 1u, 3u, 8u}) {
        WorkloadAnalysisReportInput in = test::interval();
        for (std::size_t r = 0; r < rows; ++r)
            in.cells.push_back({"", "X"});
        const auto text = TextWorkloadAnalysisLines(in);
        const auto numeric = NumericWorkloadAnalysisLines(in);
        ASSERT_FALSE(text.empty()) << rows;
        EXPECT_EQ(text[0], " Workload Analysis Report for PROD1 LPAR");
        // An absent summary name comes out as an empty quoted field, and its absent value as 0.
        EXPECT_EQ(numeric.back(), R"(" "," "," "," ","",0," ")") << rows;
    }
}

} // namespace
} // namespace quellsim
