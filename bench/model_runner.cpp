// The model runner: reads a model file, runs it once with the headless host and prints every
// workload's results and the utilisation of each processor type as a plain aligned table.
// A developer and test tool: quellsim_model_runner <model file>. The model file is only read.

#include <cstdio>
#include <string>

#include "common/number_format.h"
#include "model/model_file.h"
#include "run/workload_result.h"
#include "sim/engine.h"
#include "sim/headless_host.h"
#include "sim/utilization.h"

using namespace quellsim;

namespace {

std::string cell(double value, const char* mask, std::size_t width) {
    return alignRight(formatMask(value, mask), width);
}

void printUtilization(const char* type, const UtilizationFigures<float>& u) {
    std::printf("%-8s%s%s%s\n", type, cell(u.physicalBusyPercent, "##0.00", 14).c_str(),
                cell(u.modelLcpuBusyPercent, "##0.00", 14).c_str(),
                cell(u.modelPcpuBusyPercent, "##0.00", 14).c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <model file>\n", argv[0]);
        return 2;
    }
    Model model;
    RunState run;
    CalibrationSettings calibration;
    AcceptingUserPort port;
    HeadlessHost host(port);
    model.fileName = argv[1];
    // Only read: a model of an older layout, or one without a part the current layout has, is run
    // as it stands and never written back, so that a run changes nothing beside the model (no lock
    // file either) and the same file can be run again as it was.
    if (!ReadModelFile(model, port, false).ok) {
        for (const auto& m : port.messages)
            std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.text.c_str());
        return 1;
    }
    port.messages.clear();
    run.runMode = 1; // no end-of-run message: nobody is there to answer it
    RunSimulation(model, run, calibration, host);
    for (const auto& m : port.messages)
        std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.text.c_str());
    if (run.statusCode == 9)
        return 1;

    const ModelConfiguration& c = model.configuration;
    std::printf("%s\n", c.title.trimmed().c_str());
    std::printf("simulated seconds %s, steps %s\n\n",
                formatMask(run.stepsSimulated * c.timeInterval, "0.00").c_str(),
                formatMask(run.stepsSimulated, "0").c_str());
    std::printf("%3s %-8s %1s %10s %8s %8s %9s %7s %9s %10s\n", "#", "Workload", "T", "Trans", "CPU %",
                "PgFlts", "CPU s/tx", "Queued", "Avg Q", "Resp/Elong");
    for (int i = 1; i <= c.workloadCount; ++i) {
        const Workload& w = model.workloads[i];
        const WorkloadResult r = ComputeWorkloadResult(model, run, i);
        const bool batch = w.transactionType.str() == "B";
        std::printf("%3d %-8s %1s %s %s %s %s %s %s %s\n", i, w.name.str().c_str(),
                    w.transactionType.str().c_str(), cell(r.xCount, "0", 10).c_str(),
                    cell(r.cpuPercent, "0.00", 8).c_str(), cell(r.pageFaults, "0", 8).c_str(),
                    cell(r.cpuPerTransaction, "0.0000", 9).c_str(),
                    cell(r.queuedTransactions, "0", 7).c_str(), cell(r.averageQueueLength, "0.00", 9).c_str(),
                    cell(batch ? r.elongation : r.responseTime, batch ? "0.00" : "0.0000", 10).c_str());
    }
    SummarizeUtilization(model, run);
    std::printf("\n%-8s%14s%14s%14s\n", "Type", "Physical %", "Model LCPU %", "Model PCPU %");
    const UtilizationSummary& u = run.statistics.utilization;
    printUtilization("General", u.generalReport);
    if (model.xeta.available != 0)
        printUtilization("XETA", u.xetaReport);
    if (model.yota.available != 0)
        printUtilization("YOTA", u.yotaReport);
    return 0;
}
