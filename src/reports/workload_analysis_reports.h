#pragma once
// The workload analysis of a model build, written from the workload selection grid as a text
// file (default "WKL.PRT"), a comma-separated numeric file (default "WKL.NUM") or printed.
// The writers read only the grid's cell texts and the chosen interval, never the model, so a
// grid shown on any screen (or built by a test) can be written.
//
// Rows of the grid (R rows, from 0): 0 the column headings; 1 the uncaptured-time row; 2 to
// R - 8 one per workload; R - 7 and R - 2 empty separators (never read); R - 6 to R - 3 the
// four summary rows; R - 1 the "All LPARs" row. Column 0 holds the selection marks and is
// never written. A cell the table does not have reads as empty text.

#include <string>
#include <vector>

#include "common/user_port.h"
#include "reports/page_writer.h"
#include "reports/report_files.h"

namespace quellsim {

struct WorkloadAnalysisReportInput {
    std::vector<std::vector<std::string>> cells; // [row][column], rows of any length
    std::string lparName;
    std::string date; // 10 characters
    std::string time; // 8 characters
    double lparBusyPercent = 0;
    double totalBusyPercent = 0;
    bool classNameMode = false;  // workloads named by service class, else by performance group
    bool hasXetaColumns = false; // the grid holds the XETA pair (columns 7 and 8)
    bool hasYotaColumns = false; // and the YOTA pair (columns 9 and 10); only with the XETA pair
};

// The lines of each format, without line ends.
std::vector<std::string> TextWorkloadAnalysisLines(const WorkloadAnalysisReportInput& in);
std::vector<std::string> NumericWorkloadAnalysisLines(const WorkloadAnalysisReportInput& in);
// The printed lines; an empty text is an empty line.
std::vector<std::string> PrintedWorkloadAnalysisLines(const WorkloadAnalysisReportInput& in);

// Write their format into the open file and close it; false when the file was not open or a
// write or the close failed (the file then keeps the error for the message).
bool WriteTextWorkloadAnalysisTable(ReportFile& file, const WorkloadAnalysisReportInput& in);
bool WriteNumericWorkloadAnalysisTable(ReportFile& file, const WorkloadAnalysisReportInput& in);

// Prints the table in "courier" 10 points (a refused name leaves the printer's own font), ends
// the document and, when the printer took it, says so through the port. False when the printer
// reported a failure; then nothing is said.
bool PrintWorkloadAnalysisTable(PageWriter& printer, const WorkloadAnalysisReportInput& in, UserPort& port);

inline const char* const kWorkloadAnalysisPrinted = "WORKLOAD ANALYSIS TABLE PRINTED SUCCESSFULLY";

} // namespace quellsim
