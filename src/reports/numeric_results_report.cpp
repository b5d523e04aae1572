/*
 * Builds the numeric results report of one run as comma-separated lines and writes them to a
 * report file. numericReportWorkloads chooses the workload columns. NumericResultsReportLines then
 * builds a header line and a data line whose items follow the same choices: the XETA and YOTA
 * pairs appear only when that type is available, then one item per kept workload.
 * WriteNumericResultsReport writes the lines in order and flushes.
 */
#include "reports/numeric_results_report.h"

#include <algorithm>
#include <cctype>

#include "common/comma_items.h"
#include "run/workload_result.h"
#include "sim/utilization.h"

namespace quellsim {

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

} // namespace

std::vector<int> numericReportWorkloads(const Model& model) {
    std::vector<int> kept;
    // previous starts as eight blanks, so workload 1 is left out only when its upper-cased name is
    // itself eight blanks.
    std::string previous(8, ' ');
    const int count = workloadsInUse(model);
    for (int i = 1; i <= count; ++i) {
        std::string name = upper(model.workloads[i].name.str());
        // Names are compared as eight-character fields in upper case. Example: workloads ABC, abc,
        // a FILL workload, ABC keep 1 and 4, because abc equals the ABC before it.
        if (name != "FILL    " && name != previous)
            kept.push_back(i);
        // previous is also updated for a FILL row that was left out, so the workload after it is
        // compared with FILL, not with the last kept workload.
        previous = name;
    }
    return kept;
}

std::vector<std::string> NumericResultsReportLines(const Model& model, RunState& run,
                                                   const ReportStamp& stamp) {
    const ModelConfiguration& c = model.configuration;
    const bool xeta = model.xeta.available == 1;
    const bool yota = model.yota.available == 1;
    const std::vector<int> kept = numericReportWorkloads(model);
    std::vector<std::string> out;
    auto line = [] { return CommaItemWriter(NumberText::General); };

    out.push_back(line().text(stamp.date).text(stamp.time).str());
    out.push_back(line().text(" ").str());
    out.push_back(line().text(" ACTIVE CONFIGURATION: ").text(model.fileName).str());

    CommaItemWriter header = line();
    header.text("Run Title").text("Total MIPS").text("MIPS per CP").text("Total CEC").text("Model CEC");
    if (xeta)
        header.text("Total XETA").text("Model XETA");
    if (yota)
        header.text("Total YOTA").text("Model YOTA");
    for (int i : kept)
        header.text(model.workloads[i].name.str());
    // This refreshes the figures that reportUtilization reads in the data loop, so it must stay
    // before that loop.
    SummarizeUtilization(model, run);
    header.text(" ");
    out.push_back(header.str());

    CommaItemWriter data = line();
    data.text(c.title.str()).number(c.cpuSpeed * c.cpuCount).number(c.cpuSpeed);
    // Type 0, the general CPs, is always written. Each written type gives the physical busy and
    // the model PCPU busy, matching the header's Total and Model pair.
    for (int type = 0; type < 3; ++type) {
        if ((type == 1 && !xeta) || (type == 2 && !yota))
            continue;
        const UtilizationFigures<float> u = reportUtilization(run, type);
        data.number(u.physicalBusyPercent).number(u.modelPcpuBusyPercent);
    }
    for (int i : kept) {
        const WorkloadResult r = ComputeWorkloadResult(model, run, i);
        // Batch workloads ("B") report their elongation, and all others report their response
        // time.
        data.number(model.workloads[i].transactionType.str() == "B" ? r.elongation : r.responseTime);
    }
    data.text(" ");
    out.push_back(data.str());
    out.push_back(line().text(" ").str());
    return out;
}

bool WriteNumericResultsReport(ReportFile& file, const Model& model, RunState& run,
                               const ReportStamp& stamp) {
    // Writing stops at the first line that fails. Otherwise the flush decides the result.
    if (!file.isOpen())
        return false;
    for (const std::string& l : NumericResultsReportLines(model, run, stamp))
        if (!file.writeLine(l))
            return false;
    return file.flush();
}

} // namespace quellsim
