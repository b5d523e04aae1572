/*
 * Builds workload analysis inputs for the report tests from one shared interval header plus a cell
 * grid laid out as the selection screen shows it. Each grid has a heading row first, the
 * uncaptured row second, then any workload rows, a blank row, the four summary rows made by
 * summaryRow, another blank row, and the All LPARs row last. Because of that order, the summary
 * rows stay the same distance from the end however many workloads there are. The builders return
 * by value, so each caller may edit its own copy.
 */
#pragma once
// Small workload selection grids to write: service-class names without specialty columns (two
// workloads, or none), and performance-group numbers with the XETA and YOTA pairs (one workload).

#include <string>
#include <vector>

#include "reports/workload_analysis_reports.h"

namespace quellsim::test {

using Row = std::vector<std::string>;

// Holds header fields only, with no cells; the tests that need just the title and interval start
// from this.
inline WorkloadAnalysisReportInput interval() {
    WorkloadAnalysisReportInput in;
    in.lparName = "PROD1";
    in.date = "12-01-2026";
    in.time = "09:15:00";
    in.lparBusyPercent = 45.5;
    in.totalBusyPercent = 83.4;
    return in;
}

// Summary rows sit at R - 6 to R - 3, with their names in column 5.
inline Row summaryRow(const std::string& name, const std::string& value, const std::string& xeta = "",
                      const std::string& yota = "", int columns = 10) {
    // The name and value go in columns 5 and 6, so columns must be at least 7; with the default of
    // 10 the XETA and YOTA arguments are dropped.
    Row r(static_cast<std::size_t>(columns));
    r[5] = name;
    r[6] = value;
    if (columns > 10) {
        r[8] = xeta;
        r[10] = yota;
    }
    return r;
}

inline WorkloadAnalysisReportInput serviceClassGrid(bool withWorkloads = true) {
    WorkloadAnalysisReportInput in = interval();
    in.classNameMode = true;
    in.cells.push_back(
        {"", "Workload", "Class", "Period", "Prty", "CPU %", "Total %", "Cum %", "Trans/s", "Resp"});
    // The uncaptured figure sits in the Cum % column 7 and matches the Uncaptured summary row
    // below.
    in.cells.push_back({"", "Uncaptured", "", "", "", "", "", "3.25", "", ""});
    if (withWorkloads) {
        in.cells.push_back({"*", "BATCH", "BATCHLO", "1", "5", "12.5", "13.75", "16.99", "0.5", "1.2"});
        in.cells.push_back({"", "ONLINE", "CICSHI", "2", "1", "40", "44.123", "61.12", "120", "0.05"});
        in.cells.push_back(Row(10));
        // The figures agree: Actual 61.12 is Total 57.87 plus Uncaptured 3.25, and C.R. is 57.87 /
        // 61.12 = 94.68%.
        in.cells.push_back(summaryRow("Total", "57.87"));
        in.cells.push_back(summaryRow("Actual", "61.12"));
        in.cells.push_back(summaryRow("Uncaptured", "3.25"));
        in.cells.push_back(summaryRow("C.R. (%)", "94.68"));
    } else {
        // Empty figures read as 0.
        in.cells.push_back(Row(10));
        in.cells.push_back(summaryRow("Total", ""));
        in.cells.push_back(summaryRow("Actual", ""));
        in.cells.push_back(summaryRow("Uncaptured", "3.25"));
        in.cells.push_back(summaryRow("C.R. (%)", ""));
    }
    in.cells.push_back(Row(10));
    in.cells.push_back(summaryRow("All LPARs", "83.4"));
    return in;
}

inline WorkloadAnalysisReportInput performanceGroupSpecialtyGrid() {
    WorkloadAnalysisReportInput in = interval();
    in.classNameMode = false;
    in.hasXetaColumns = true;
    in.hasYotaColumns = true;
    in.cells.push_back({"", "Workload", "PGN", "Period", "Prty", "CPU %", "Total %", "XETA %", "XETA Tot",
                        "YOTA %", "YOTA Tot", "Cum %", "Count"});
    Row uncaptured(13);
    uncaptured[1] = "Uncaptured";
    // Column 11 is Cum % when both specialty pairs are present.
    uncaptured[11] = "2.5";
    in.cells.push_back(uncaptured);
    in.cells.push_back({"", "PG12", "12", "1", "3", "7.25", "8", "1.5", "2.75", "0.25", "", "10.5", "4"});
    in.cells.push_back(Row(13));
    in.cells.push_back(summaryRow("Total", "7.25", "2.75", "", 13));
    in.cells.push_back(summaryRow("Actual", "10.5", "3", "0.5", 13));
    in.cells.push_back(summaryRow("Uncaptured", "2.5", "0.25", "0", 13));
    in.cells.push_back(summaryRow("C.R. (%)", "69.05", "91.67", "50", 13));
    in.cells.push_back(Row(13));
    in.cells.push_back(summaryRow("All LPARs", "55.5", "12.5", "4", 13));
    return in;
}

} // namespace quellsim::test
