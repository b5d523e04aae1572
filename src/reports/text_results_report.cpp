/*
 * Builds the text results section as a list of lines and writes it into a report file.
 * TextResultsReportLines first echoes the model: stamp, run times, CPU and specialty
 * configuration, one row per workload in use, then LPAR blocks for the general CPs and for each
 * specialty whose available flag is 1. It then writes the results: time used, utilisation per
 * processor group and one result line per workload. The utilisation figures are recomputed into
 * the RunState just before they are printed, which is why the run is taken as mutable.
 * WriteTextResultsReport only streams these lines into an open ReportFile and flushes it.
 */
#include "reports/text_results_report.h"

#include "common/number_format.h"
#include "common/print_line.h"
#include "reports/results_lines.h"
#include "run/workload_result.h"
#include "sim/utilization.h"

namespace quellsim {

namespace {

// Any nonzero flag prints Y, so both 1 and -1 read as set.
const char* yesNo(std::int16_t flag) {
    return flag != 0 ? "Y" : "N";
}

// The configuration lines of one specialty type ("XETA" or "YOTA").
void specialtyLines(std::vector<std::string>& out, const char* type, const SpecialtyConfiguration& c,
                    bool crossoverLine) {
    const std::string t = type;
    // Any nonzero available counts as present here, while TextResultsReportLines prints the LPAR
    // and utilisation sections only when available is exactly 1.
    if (c.available != 0) {
        append(out, PrintLine().text(" " + t + " DESCRIPTION: ").text(c.cpuDescription.str()).take());
        append(out, PrintLine()
                        .text(" " + t + " SPEED (mips):")
                        .masked(c.cpuSpeed, "#####.00")
                        .column(34)
                        .text("# OF CPUs:")
                        .number(static_cast<double>(c.cpuCount))
                        .take());
        // Only the XETA call asks for the crossover line; the YOTA call passes false.
        if (crossoverLine)
            append(out, PrintLine()
                            .text(" QXECrossover=")
                            .text(yesNo(c.crossover))
                            .text("     QXEHonorPriority=")
                            .text(yesNo(c.honorPriority))
                            .take());
    } else {
        // An absent specialty still gets its description and speed lines, with None and N/A in
        // place of the figures, and never the crossover line.
        append(out, PrintLine().text(" " + t + " DESCRIPTION: None").take());
        append(out,
               PrintLine().text(" " + t + " SPEED (mips): N/A").column(34).text("# OF CPUs: N/A").take());
    }
}

// One row of the workload table, where i is the 1-based workload number. The fixed columns line up
// under the two heading lines written by TextResultsReportLines, so moving a column means moving
// its heading text too.
void workloadLine(std::vector<std::string>& out, const Workload& w, int i) {
    PrintLine line;
    line.column(1).masked(i, "#0");
    line.column(4).text(w.name.str());
    line.column(13).masked(w.priority, "#00", 3);
    line.column(17).masked(w.pathLength, "####.0000", 9);
    line.column(27).masked(w.xetaPathLength, "####.0000", 9);
    line.column(38).masked(w.yotaPathLength, "####.0000", 9);
    line.column(51).masked(w.arrivalRate, "##0.00", 6);
    line.column(59).masked(w.ioRate, "###0", 4);
    // The page-fault rate is not masked: it is formatted as a general number and right-aligned in
    // 5 characters.
    line.column(63).text(alignRight(generalNumber(w.pageFaultRate), 5));
    line.column(70).masked(w.diskResponseTime, "#.0000", 6);
    line.column(76).masked(w.eStorRate, "####0", 5);
    // Workloads of type "B" show the user count with two decimals. Every other type shows it as a
    // whole number in 5 characters.
    if (w.transactionType.str() == "B")
        line.column(82).masked(w.userCount, "##0.00", 6);
    else
        line.column(82).masked(w.userCount, "####0", 5);
    line.column(91).text(w.transactionType.str());
    append(out, line.take());
}

// One LPAR table: a title, two heading lines, one row per LPAR and the overhead line. The table is
// read from index 1, so index 0 is not printed here.
void lparBlock(std::vector<std::string>& out, const char* title, const LparTable& lpars, int count,
               double overhead) {
    append(out, PrintLine().column(26).text(title).take());
    append(out, PrintLine().column(18).text("# LCPUS     WEIGHT      TOTAL").take());
    append(out, PrintLine().column(30).text("FACTOR      MIPS   CAPPED (Y/N)").take());
    // The row count is capped at kMaxLpars, so a larger count lists only the first kMaxLpars rows.
    // A count of zero or less prints no rows, but the headings and overhead line still appear.
    for (int n = 1; n <= count && n <= kMaxLpars; ++n) {
        const Lpar& l = lpars[n];
        PrintLine line;
        line.column(2).text(l.name);
        line.column(21).masked(l.logicalCpus, "##0.00", 6);
        line.column(29).masked(l.weight, "####0.00", 8);
        // LPAR 1 is the modelled partition: its capacity is computed, not entered.
        if (n >= 2)
            line.column(39).masked(l.mips, "####0.00", 8);
        line.column(54).text(l.capped.str());
        append(out, line.take());
    }
    out.push_back(" ");
    append(out, PrintLine().column(2).text("LPAR OVERHEAD (%)").column(21).masked(overhead, "##0.00").take());
}

} // namespace

std::vector<std::string> TextResultsReportLines(const Model& model, RunState& run, const ReportStamp& stamp,
                                                const MonitorTimes& times) {
    const ModelConfiguration& c = model.configuration;
    std::vector<std::string> out;
    // The stamp's date starts the line and its time starts at column 20.
    append(out, PrintLine().text(" ").text(stamp.date).column(20).text(stamp.time).take());
    out.push_back(" ");
    append(out, PrintLine().text(" ACTIVE CONFIGURATION: ").text(model.fileName).take());
    append(out, PrintLine().text(" TITLE FOR THIS RUN: ").text(c.title.str()).take());
    append(out, PrintLine()
                    .text(" TOTAL RUN TIME (sec):")
                    .number(c.totalRunTime)
                    .text("  TIME INTERVAL (sec):")
                    .number(c.timeInterval)
                    .take());
    append(out, PrintLine().text(" CPU DESCRIPTION: ").text(c.cpuDescription.str()).take());
    append(out, PrintLine()
                    .text(" CPU SPEED (mips):")
                    .masked(c.cpuSpeed, "#####.00")
                    .column(34)
                    .text("# OF CPUs:")
                    .number(static_cast<double>(c.cpuCount))
                    .take());
    specialtyLines(out, "XETA", model.xeta, true);
    specialtyLines(out, "YOTA", model.yota, false);
    append(out, PrintLine()
                    .text(" PAGE PACK RESP. TIME (sec): ")
                    .masked(c.pagePackResponseTime, ".0000")
                    .column(42)
                    .text("E-STOR RESP. TIME (sec): ")
                    .masked(c.eStorResponseTime, ".000000")
                    .take());
    append(out, PrintLine()
                    .text(" # OF WORKLOADS:")
                    .number(static_cast<double>(c.workloadCount))
                    .column(30)
                    .text("# OF LPARS:")
                    .number(static_cast<double>(c.lparCount))
                    .take());
    out.push_back(" ");
    append(out, PrintLine()
                    .column(18)
                    .text("PATH LEN   XETA       YOTA        ARRIV  I/O   PF    DISK  ESTOR # OF  TRANS TYPE")
                    .take());
    append(out, PrintLine()
                    .column(4)
                    .text("WORKLOAD PRTY    (x 1M)  PATH LEN   PATH LEN    RATE   RATE  RATE  RESP  RATE "
                          "USERS  S/M/B/#")
                    .take());
    // The same count sizes both the echo table and the results table, so the two tables always
    // have the same number of rows.
    const int workloads = workloadsInUse(model);
    for (int i = 1; i <= workloads; ++i)
        workloadLine(out, model.workloads[i], i);
    out.push_back(" ");
    lparBlock(out, "GENERAL CP LPAR DEFINITIONS", model.lpars, c.lparCount, c.lparOverhead);
    // A specialty's LPAR definitions appear only when its available flag is exactly 1.
    if (model.xeta.available == 1) {
        out.push_back(" ");
        lparBlock(out, "XETA CP LPAR DEFINITIONS", model.xetaLpars, model.xeta.lparCount,
                  model.xeta.lparOverhead);
    }
    if (model.yota.available == 1) {
        out.push_back(" ");
        lparBlock(out, "YOTA CP LPAR DEFINITIONS", model.yotaLpars, model.yota.lparCount,
                  model.yota.lparOverhead);
    }
    out.push_back(" ");
    append(out, PrintLine().column(26).text("******** RESULTS ********").take());
    append(out, timeUsedLine(times.simulatedSeconds, times.realSeconds));

    // This must come before the utilisation lines below, because reportUtilization reads the
    // figures it refreshes in run.
    SummarizeUtilization(model, run);
    out.push_back(" ");
    out.push_back(" GENERAL CP PROCESSOR UTILIZATION");
    // Groups 0, 1 and 2 are the general CPs, XETA and YOTA, matching the heading pushed before
    // each line.
    append(out, utilizationLine(reportUtilization(run, 0)));
    out.push_back(" ");
    if (model.xeta.available == 1) {
        out.push_back(" XETA PROCESSOR UTILIZATION");
        append(out, utilizationLine(reportUtilization(run, 1)));
        out.push_back(" ");
    }
    if (model.yota.available == 1) {
        out.push_back(" YOTA PROCESSOR UTILIZATION");
        append(out, utilizationLine(reportUtilization(run, 2)));
        out.push_back(" ");
    }
    out.push_back(kResultsHeading);
    for (int i = 1; i <= workloads; ++i)
        append(out, workloadResultLine(model, run, i, ComputeWorkloadResult(model, run, i)));
    out.push_back(" ");
    return out;
}

bool WriteTextResultsReport(ReportFile& file, const Model& model, RunState& run, const ReportStamp& stamp,
                            const MonitorTimes& times) {
    // A closed file fails at once, before any line is built, so SummarizeUtilization does not run
    // in that case.
    if (!file.isOpen())
        return false;
    // The first failing line stops the write. Lines already written stay in the file and the flush
    // is skipped.
    for (const std::string& line : TextResultsReportLines(model, run, stamp, times))
        if (!file.writeLine(line))
            return false;
    // Success also depends on the flush, so buffered output that cannot be written still returns
    // false.
    return file.flush();
}

} // namespace quellsim
