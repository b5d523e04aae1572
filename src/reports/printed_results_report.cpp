/*
 * Prints one run's results report through a PageWriter. It prints the heading and configuration,
 * the workload table, the LPAR tables of the general CPs and of any available XETA and YOTA CPs,
 * and then the utilisation and per-workload results. Document passes lines to the printer and
 * holds a line count that the report code adds to by hand after each block. breakIfOver compares
 * that count plus the lines still to come with kLinesPerPage and starts a new page when they would
 * not fit. A block's printed lines and its count increments must therefore be changed together.
 */
#include "reports/printed_results_report.h"

#include <algorithm>
#include <cctype>

#include "common/number_format.h"
#include "common/print_line.h"
#include "reports/results_lines.h"
#include "run/workload_result.h"
#include "sim/utilization.h"

namespace quellsim {

namespace {

// The line budget of one printed page.
constexpr int kLinesPerPage = 50;

class Document {
  public:
    explicit Document(PageWriter& printer) : printer_(printer) {}
    void line(const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            printer_.printLine(l);
    }
    // A PrintLine may yield more than one string, and take() hands all of them to the printer.
    void line(PrintLine& l) { line(l.take()); }
    void text(const std::string& l) { printer_.printLine(l); }
    void empty() { printer_.printLine(""); }
    // A page check: a new page when the lines still to come would overflow the budget.
    bool breakIfOver(int needed) {
        // Example: count 45 with 10 lines needed gives 55, which is over 50, so a new page starts.
        // The needed lines are not added here; the caller counts them afterwards.
        if (count + needed > kLinesPerPage) {
            printer_.newPage();
            // The count restarts at 1, not 0, after the break.
            count = 1;
            return true;
        }
        return false;
    }
    // The count is public and changed only by callers and breakIfOver. line, text and empty never
    // touch it.
    int count = 0;

  private:
    PageWriter& printer_;
};

void specialtyLines(Document& doc, const char* type, const SpecialtyConfiguration& c) {
    const std::string t = type;
    doc.line(PrintLine().text(" " + t + " DESCRIPTION: ").text(c.cpuDescription.str()));
    doc.line(PrintLine()
                 .text(" " + t + " SPEED (mips):")
                 .number(c.cpuSpeed)
                 .column(34)
                 .text("# OF CPUs:")
                 .number(static_cast<double>(c.cpuCount)));
    // Counts its own two lines, so callers add nothing for them.
    doc.count += 2;
}

void workloadLine(Document& doc, const Workload& w, int i) {
    PrintLine line;
    line.column(1).masked(i, "#0");
    line.column(4).text(w.name.str());
    line.column(13).masked(w.priority, "#00", 3);
    line.column(17).masked(w.pathLength, "####.0000", 9);
    line.column(27).masked(w.xetaPathLength, "####.0000", 9);
    line.column(38).masked(w.arrivalRate, "##0.00", 6);
    line.column(45).masked(w.ioRate, "###0", 4);
    // The page fault rate is right-aligned in five characters as a general number rather than
    // through a mask.
    line.column(50).text(alignRight(generalNumber(w.pageFaultRate), 5));
    line.column(57).masked(w.diskResponseTime, "#.0000", 6);
    line.column(64).masked(w.eStorRate, "####0", 5);
    // Batch workloads show their user count with two decimals, and all others show it as a whole
    // number.
    if (w.transactionType.str() == "B")
        line.column(70).masked(w.userCount, "##0.00", 6);
    else
        line.column(70).masked(w.userCount, "####0", 5);
    line.column(79).text(w.transactionType.str());
    doc.line(line);
}

void lparHeadings(Document& doc) {
    doc.line(PrintLine().column(20).text("# LCPUS     WEIGHT    TOTAL"));
    doc.line(PrintLine().column(32).text("FACTOR    MIPS   CAPPED (Y/N)"));
}

void lparRows(Document& doc, const LparTable& lpars, int count, double overhead) {
    // Rows stop at kMaxLpars even when count is larger.
    for (int n = 1; n <= count && n <= kMaxLpars; ++n) {
        const Lpar& l = lpars[n];
        PrintLine line;
        line.column(1).masked(n, "#0", 2);
        line.column(4).text(l.name);
        line.column(21).masked(l.logicalCpus, "##0.00", 6);
        line.column(32).masked(l.weight, "##0.00", 6);
        // Row 1 leaves the MIPS column blank, and only rows from 2 on print it.
        if (n >= 2)
            line.column(39).masked(l.mips, "####0.00", 8);
        line.column(54).text(l.capped.str());
        doc.line(line);
    }
    doc.text(" ");
    doc.line(PrintLine().column(2).text("LPAR OVERHEAD (%)").column(21).masked(overhead, "##0.00"));
}

// The LPAR table of a specialty type; it has no page check of its own.
void specialtyLparBlock(Document& doc, const char* title, const LparTable& lpars, int count,
                        double overhead) {
    doc.empty();
    doc.line(PrintLine().column(26).text(title));
    lparHeadings(doc);
    lparRows(doc, lpars, count, overhead);
    // Counts the whole block as count + 7 lines.
    doc.count += count + 7;
}

std::string upper11(const std::string& name) {
    // "COURIER NEW" has eleven characters, so any font name that begins with it matches, for
    // example "Courier New Bold".
    std::string s = name.substr(0, 11);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

} // namespace

void selectReportFont(PageWriter& printer) {
    bool found = false;
    const int fonts = printer.fontCount();
    for (int i = 0; i < fonts; ++i) {
        const std::string name = printer.fontName(i);
        if (upper11(name) == "COURIER NEW") {
            printer.setFontName(name);
            printer.setFontSize(10);
            found = true;
            break;
        }
    }
    // A refused name leaves the printer's current font; printing goes on in it.
    if (!found)
        printer.setFontName("courier");
    // The size is set to 10 again, so the fallback font gets it too.
    printer.setFontSize(10);
}

bool PrintResultsReport(PageWriter& printer, const Model& model, RunState& run, const ReportStamp& stamp,
                        const MonitorTimes& times) {
    const ModelConfiguration& c = model.configuration;
    const bool xeta = model.xeta.available == 1;
    const bool yota = model.yota.available == 1;
    const int workloads = workloadsInUse(model);
    // The font is chosen before the first line is printed.
    selectReportFont(printer);
    Document doc(printer);

    // Heading and configuration.
    doc.empty();
    doc.line(PrintLine().text(" ").text(stamp.date).column(20).text(stamp.time));
    doc.empty();
    doc.line(PrintLine().text(" ACTIVE CONFIGURATION: ").text(model.fileName));
    doc.line(PrintLine().text(" TITLE FOR THIS RUN: ").text(c.title.str()));
    doc.line(PrintLine()
                 .text(" TOTAL RUN TIME (sec):")
                 .number(c.totalRunTime)
                 .text("  TIME INTERVAL (sec):")
                 .number(c.timeInterval));
    doc.line(PrintLine().text(" CPU DESCRIPTION: ").text(c.cpuDescription.str()));
    doc.line(PrintLine()
                 .text(" CPU SPEED (mips):")
                 .number(c.cpuSpeed)
                 .column(34)
                 .text("# OF CPUs:")
                 .number(static_cast<double>(c.cpuCount)));
    // The count is assigned, not added to, so it starts fresh at 7 for the heading block.
    doc.count = 7;
    if (xeta)
        specialtyLines(doc, "XETA", model.xeta);
    if (yota)
        specialtyLines(doc, "YOTA", model.yota);
    doc.line(PrintLine()
                 .text(" PAGE PACK RESP. TIME (sec): ")
                 .masked(c.pagePackResponseTime, ".0000")
                 .column(42)
                 .text("E-STOR RESP. TIME (sec): ")
                 .masked(c.eStorResponseTime, ".000000"));
    doc.line(PrintLine()
                 .text(" # OF WORKLOADS:")
                 .number(static_cast<double>(c.workloadCount))
                 .column(30)
                 .text("# OF LPARS:")
                 .number(static_cast<double>(c.lparCount)));
    doc.empty();
    doc.line(
        PrintLine().column(18).text("PATH LEN   XETA       ARRIV  I/O   PF    DISK  ESTOR # OF  TRANS TYPE"));
    doc.line(PrintLine().column(4).text(
        "WORKLOAD PRTY    (x 1M)  PATH LEN   RATE   RATE  RATE  RESP  RATE USERS  S/M/B/#"));
    // Counts the five lines from the page pack line to the second column heading.
    doc.count += 5;
    for (int i = 1; i <= workloads; ++i)
        workloadLine(doc, model.workloads[i], i);
    doc.count += c.workloadCount;

    // The general LPAR table; its check also makes room for the XETA table that follows.
    doc.breakIfOver(10 + c.lparCount + model.xeta.lparCount);
    doc.empty();
    doc.line(PrintLine().column(26).text("GENERAL CP LPAR DEFINITIONS"));
    lparHeadings(doc);
    // Counts the blank line, the title and the two heading lines.
    doc.count += 4;
    lparRows(doc, model.lpars, c.lparCount, c.lparOverhead);
    doc.count += c.lparCount + 1;

    if (xeta)
        specialtyLparBlock(doc, "XETA CP LPAR DEFINITIONS", model.xetaLpars, model.xeta.lparCount,
                           model.xeta.lparOverhead);
    // A blank separator is printed only when no page break happened, so a new page does not begin
    // with a blank line.
    if (!doc.breakIfOver(10 + c.workloadCount))
        doc.text(" ");
    if (yota)
        specialtyLparBlock(doc, "YOTA CP LPAR DEFINITIONS", model.yotaLpars, model.yota.lparCount,
                           model.yota.lparOverhead);
    // After the LPAR blocks, each available specialty type adds three more lines to the count.
    if (xeta)
        doc.count += 3;
    if (yota)
        doc.count += 3;
    if (!doc.breakIfOver(10 + c.workloadCount))
        doc.text(" ");

    // The results; from here on no page check.
    SummarizeUtilization(model, run);
    doc.line(PrintLine().column(26).text("******** RESULTS ********"));
    doc.line(timeUsedLine(times.simulatedSeconds, times.realSeconds));
    doc.text(" ");
    doc.text(" GENERAL CP PROCESSOR UTILIZATION");
    // Types 0, 1 and 2 are the general, XETA and YOTA CPs.
    doc.line(utilizationLine(reportUtilization(run, 0)));
    doc.text(" ");
    if (xeta) {
        doc.text(" XETA PROCESSOR UTILIZATION");
        doc.line(utilizationLine(reportUtilization(run, 1)));
        doc.text(" ");
    }
    if (yota) {
        doc.text(" YOTA PROCESSOR UTILIZATION");
        doc.line(utilizationLine(reportUtilization(run, 2)));
        doc.text(" ");
    }
    doc.text(kResultsHeading);
    for (int i = 1; i <= workloads; ++i)
        doc.line(workloadResultLine(model, run, i, ComputeWorkloadResult(model, run, i)));
    // Only the end of the document reports success, because printLine returns no status.
    return printer.endDocument();
}

} // namespace quellsim
