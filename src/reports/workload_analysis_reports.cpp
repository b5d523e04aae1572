#include "reports/workload_analysis_reports.h"

#include <algorithm>

#include "common/comma_items.h"
#include "common/fixed_text.h"
#include "common/numbers.h"
#include "common/print_line.h"

namespace quellsim {

namespace {

class Grid {
  public:
    explicit Grid(const WorkloadAnalysisReportInput& in) : in_(in) {
        for (const auto& row : in.cells)
            columns_ = std::max(columns_, static_cast<int>(row.size()));
    }
    int rows() const { return static_cast<int>(in_.cells.size()); }
    int columns() const { return columns_; }
    const std::string& text(int row, int column) const {
        static const std::string empty;
        if (row < 0 || row >= rows() || column < 0)
            return empty;
        const auto& r = in_.cells[static_cast<std::size_t>(row)];
        return column < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(column)] : empty;
    }
    // A cell read as a number the way every report item is read; an empty cell is 0.
    double number(int row, int column) const { return LeadingNumber(text(row, column)); }

    // The workload rows run from 2 to R - 8, the summary rows from R - 6 to R - 3. A table too
    // short to hold its fixed rows has no workload rows, and rows it lacks read as empty.
    int lastWorkloadRow() const { return rows() - 8; }
    int firstSummaryRow() const { return std::max(rows() - 6, 0); }
    int allLparsRow() const { return rows() - 1; }

  private:
    const WorkloadAnalysisReportInput& in_;
    int columns_ = 0;
};

// The uncaptured time stands in the cumulative column, which the specialty pairs push right.
int cumulativeColumn(const WorkloadAnalysisReportInput& in) {
    if (!in.hasXetaColumns)
        return 7;
    return in.hasYotaColumns ? 11 : 9;
}

// The date and time keep their fixed widths, as the interval holds them.
std::string dateText(const WorkloadAnalysisReportInput& in) {
    return FixedText<10>(in.date).str();
}
std::string timeText(const WorkloadAnalysisReportInput& in) {
    return FixedText<8>(in.time).str();
}

// The text file and the printer share one layout; they differ in the blank line (" " in the
// file, an empty line on paper) and in the printer's label before the uncaptured time.
std::vector<std::string> printStyleLines(const WorkloadAnalysisReportInput& in, bool printed) {
    const Grid g(in);
    const std::size_t nameColumn = in.classNameMode ? 18 : 22;
    std::vector<std::string> out;
    PrintLine l;
    auto end = [&] {
        for (auto& s : l.take())
            out.push_back(std::move(s));
    };
    auto blankLine = [&] {
        l.text(printed ? "" : " ");
        end();
    };
    l.column(2).text("Workload Analysis Report for " + in.lparName + " LPAR");
    end();
    blankLine();
    l.column(2).text("Date Selected:").column(26).text(dateText(in));
    l.column(50).text("Time Selected:").column(76).text(timeText(in));
    end();
    l.column(2).text("CPU % Busy this Image").column(26).masked(in.lparBusyPercent, "##0.00");
    l.column(50).text("Total Processor % Busy").column(76).masked(in.totalBusyPercent, "##0.00");
    end();
    blankLine();
    l.column(2).text(g.text(0, 1)).column(nameColumn).text(g.text(0, 2)).column(32).text(g.text(0, 3));
    l.column(42).text(g.text(0, 4)).column(52).text(g.text(0, 5)).column(62).text(g.text(0, 6));
    l.column(72).text(g.text(0, 7)).column(86).text(g.text(0, 8));
    end();
    // The uncaptured time is taken from the cumulative column even when the specialty pairs move
    // it past the columns shown, so the line never shows an empty cell as .00. It has no line
    // end of its own: the next item's column stop ends it (a workload line's first column lies
    // left of it), or the blank line is written onto it.
    if (printed)
        l.column(2).text("Uncaptured Time");
    l.column(72).masked(g.number(1, cumulativeColumn(in)), "###.00", 6);
    for (int r = 2; r <= g.lastWorkloadRow(); ++r) {
        l.column(2).text(g.text(r, 1)).column(nameColumn).text(g.text(r, 2));
        l.column(32).masked(g.number(r, 3), "####", 4).column(42).masked(g.number(r, 4), "###0", 4);
        l.column(52).masked(g.number(r, 5), "###.00", 6).column(62).masked(g.number(r, 6), "###.00", 6);
        l.column(72).masked(g.number(r, 7), "###.00", 6).column(84).masked(g.number(r, 8), "###.00", 6);
        end();
    }
    auto summaryLine = [&](int r) {
        l.column(48).text(g.text(r, 5)).column(62).masked(g.number(r, 6), "###.00", 6);
        end();
    };
    blankLine();
    for (int r = g.firstSummaryRow(); r <= g.rows() - 3; ++r)
        summaryLine(r);
    blankLine();
    summaryLine(g.allLparsRow());
    return out;
}

} // namespace

std::vector<std::string> TextWorkloadAnalysisLines(const WorkloadAnalysisReportInput& in) {
    return printStyleLines(in, false);
}

std::vector<std::string> PrintedWorkloadAnalysisLines(const WorkloadAnalysisReportInput& in) {
    std::vector<std::string> out{""};
    for (auto& l : printStyleLines(in, true))
        out.push_back(std::move(l));
    return out;
}

std::vector<std::string> NumericWorkloadAnalysisLines(const WorkloadAnalysisReportInput& in) {
    const Grid g(in);
    const bool xeta = in.hasXetaColumns;
    const bool yota = xeta && in.hasYotaColumns;
    std::vector<std::string> out;
    auto line = [] { return CommaItemWriter(NumberText::General); };
    auto blank = [&] { out.push_back(line().text(" ").str()); };

    out.push_back(line()
                      .text("Workload Analysis Report for " + in.lparName + " LPAR on " + dateText(in) +
                            " at " + timeText(in))
                      .str());
    blank();
    CommaItemWriter headings = line();
    for (int c = 1; c < g.columns(); ++c)
        headings.text(g.text(0, c));
    out.push_back(headings.str());

    const int cumulative = cumulativeColumn(in);
    CommaItemWriter uncaptured = line();
    for (int c = 1; c < cumulative; ++c)
        uncaptured.text(" ");
    out.push_back(uncaptured.number(g.number(1, cumulative)).str());

    for (int r = 2; r <= g.lastWorkloadRow(); ++r) {
        CommaItemWriter w = line();
        w.text(g.text(r, 1));
        if (in.classNameMode)
            w.text(g.text(r, 2));
        else
            w.number(g.number(r, 2));
        for (int c = 3; c < g.columns(); ++c)
            w.number(g.number(r, c));
        out.push_back(w.str());
    }
    auto summaryLine = [&](int r) {
        CommaItemWriter s = line();
        s.text(" ").text(" ").text(" ").text(" ").text(g.text(r, 5)).number(g.number(r, 6));
        if (xeta)
            s.text(" ").number(g.number(r, 8));
        if (yota)
            s.text(" ").number(g.number(r, 10));
        out.push_back(s.text(" ").str());
    };
    blank();
    for (int r = g.firstSummaryRow(); r <= g.rows() - 3; ++r)
        summaryLine(r);
    blank();
    summaryLine(g.allLparsRow());
    return out;
}

namespace {

bool writeAndClose(ReportFile& file, const std::vector<std::string>& lines) {
    if (!file.isOpen())
        return false;
    bool ok = true;
    for (const std::string& l : lines)
        if (!file.writeLine(l)) {
            ok = false;
            break;
        }
    // Close in any case: the file is this writer's to close, and the last lines reach the disk
    // only now.
    const bool closed = file.close();
    return ok && closed;
}

} // namespace

bool WriteTextWorkloadAnalysisTable(ReportFile& file, const WorkloadAnalysisReportInput& in) {
    return writeAndClose(file, TextWorkloadAnalysisLines(in));
}

bool WriteNumericWorkloadAnalysisTable(ReportFile& file, const WorkloadAnalysisReportInput& in) {
    return writeAndClose(file, NumericWorkloadAnalysisLines(in));
}

bool PrintWorkloadAnalysisTable(PageWriter& printer, const WorkloadAnalysisReportInput& in, UserPort& port) {
    // A printer without "courier" keeps its own font.
    printer.setFontName("courier");
    printer.setFontSize(10);
    for (const std::string& l : PrintedWorkloadAnalysisLines(in))
        printer.printLine(l);
    if (!printer.endDocument())
        return false;
    port.message("PRINT", kWorkloadAnalysisPrinted);
    return true;
}

} // namespace quellsim
