/*
 * Checks that loadProcessorTable fills the full processor list and the XETA- and YOTA-capable
 * lists from text lines, and that it stops with an error past its row limits. Also checks that
 * findProcessorRow locates a description within one list. Fixtures come from the test data folder,
 * and the last test loads the shipped processor file and checks that its rows are usable.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "files/text_file.h"
#include "model/processor_table.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {
// At most max lines are read, and a failed read is reported but whatever lines were read are still
// returned.
std::vector<std::string> fixtureLines(const std::string& name, std::size_t max = 2000) {
    auto file = readFileLines(fs::path(QUELLSIM_TEST_DATA) / "processors" / name, max);
    EXPECT_TRUE(file.ok()) << name;
    return file.lines;
}
// Fields are shown untrimmed, so the expected strings also pin the column widths and leading
// blanks of each row.
std::string describe(const ProcessorRow& r) {
    return "[" + r.description.str() + "|" + r.cpuCount.str() + "|" + r.totalMips.str() + "]";
}
} // namespace

TEST(ProcessorTable, ColumnsAndCapableLists) {
    ProcessorTable table;
    // This extra XETA row must be gone after the load, which the count of 3 below proves.
    table.xeta.add({}); // counts are cleared when a file is loaded
    ASSERT_FALSE(loadProcessorTable(fixtureLines("columns.dat"), table));
    ASSERT_EQ(table.all.rowCount(), 9);
    const std::string all[] = {
        "[Q226-T10    | 1|   482.0]", "[Q334-V20    | 1|   650.0]", "[Q118-K40    | 1|    63.0]",
        "[Q118-K40    | 4|   240.0]", "[Q402-W1     | 2|   900.0]", "[Q402-W2     | 2|   900.0]",
        "[  Q510-Z1   |  |        ]", "[            |  |        ]", "[garbage     |  |        ]",
    };
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(describe(table.all.row(n)), all[n - 1]) << n;
    ASSERT_EQ(table.xeta.rowCount(), 3);
    EXPECT_EQ(table.xeta.row(1).description.trimmed(), "Q226-T10");
    EXPECT_EQ(table.xeta.row(2).description.trimmed(), "Q334-V20");
    EXPECT_EQ(table.xeta.row(3).description.trimmed(), "Q402-W1");
    ASSERT_EQ(table.yota.rowCount(), 2);
    EXPECT_EQ(describe(table.yota.row(1)), all[1]);
    EXPECT_EQ(table.yota.row(2).description.trimmed(), "Q402-W2");
    // Rows are numbered from 1, so row 0 and a row past the count both read as an empty row.
    EXPECT_EQ(describe(table.all.row(0)), describe(ProcessorRow{}));
    EXPECT_EQ(describe(table.all.row(10)), describe(ProcessorRow{}));
}

// A 1001-row file keeps 1000 rows and fails with an error starting with "Subscript out of range".
// A file with 201 XETA rows stops once the XETA list holds 200, by which point all 201 rows are in
// the full list.
TEST(ProcessorTable, TooManyRowsStopTheLoadAfterTheLimit) {
    struct Case {
        const char* file;
        int all, xeta;
    } cases[] = {{"rows_1001.dat", 1000, 0}, {"xeta_201.dat", 201, 200}};
    for (const auto& c : cases) {
        ProcessorTable table;
        auto error = loadProcessorTable(fixtureLines(c.file), table);
        ASSERT_TRUE(error) << c.file;
        EXPECT_EQ(error->rfind("Subscript out of range", 0), 0u) << *error;
        EXPECT_EQ(table.all.rowCount(), c.all) << c.file;
        EXPECT_EQ(table.xeta.rowCount(), c.xeta) << c.file;
    }
}

// Blanks around the description are ignored but case is not, and an unknown description or an
// empty list both give row 1.
TEST(ProcessorTable, RowLookupTrimsBlanksAndKeepsCase) {
    ProcessorTable table;
    loadProcessorTable(fixtureLines("columns.dat"), table);
    struct Case {
        const char* description;
        int row;
    } cases[] = {
        {"Q334-V20            ", 2}, {"  Q334-V20", 2}, {"q226-t10", 1}, {"Q402-W1", 3}, {"none", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findProcessorRow(table.xeta, c.description), c.row) << c.description;
    EXPECT_EQ(findProcessorRow(table.all, "Q510-Z1"), 7);
    EXPECT_EQ(findProcessorRow(ProcessorList{}, "Q226-T10"), 1);
}

TEST(ShippedProcessorTable, LoadsWithTheProcessorsOfTheDefaults) {
    auto file = readFileLines(fs::path(QUELLSIM_SOURCE_DATA) / "CPUMIPSZ.DAT", kMaxProcessorRows);
    ASSERT_TRUE(file.ok());
    ProcessorTable table;
    ASSERT_FALSE(loadProcessorTable(file.lines, table));
    EXPECT_GE(table.all.rowCount(), 40);
    struct Case {
        const ProcessorList& list;
        const char* description;
        double speedPerCp;
    } cases[] = {
        {table.all, "Q118-K40", 63.0},
        {table.xeta, "Q226-T10", 482.0},
        {table.yota, "Q334-V20", 650.0},
    };
    for (const auto& c : cases) {
        const int n = findProcessorRow(c.list, c.description);
        const ProcessorRow& r = c.list.row(n);
        ASSERT_EQ(r.description.trimmed(), c.description);
        const double cpus = std::stod(r.cpuCount.str());
        const double mips = std::stod(r.totalMips.str());
        // Total MIPS divided by CPU count must equal the per-processor speed exactly.
        EXPECT_EQ(mips / cpus, c.speedPerCp) << c.description;
    }
    for (int n = 1; n <= table.all.rowCount(); ++n) {
        const ProcessorRow& r = table.all.row(n);
        EXPECT_NE(r.description.trimmed(), "") << n;
        EXPECT_GT(std::stod(r.cpuCount.str()), 0) << n;
        EXPECT_GT(std::stod(r.totalMips.str()), 0) << n;
    }
}
