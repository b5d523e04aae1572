/*
 * Builds one fixed model and run result, field by field, for the report tests to share. The
 * configuration is filled first, then the workloads and LPARs, then the figures the engine would
 * leave after a run, and finally the per-workload statistics. The workload, lpar and stats helpers
 * each fill one indexed entry. Tests call workload and lpar again to add entries after raising
 * workloadCount or lparCount themselves. The fixed stamp and times keep report output identical
 * from run to run, so it can be compared with stored expected lines.
 */
#pragma once
// A small run to report on: three workloads (online, batch, multitask without arrivals) on two
// general processors with two LPARs, and the statistics of 20000 simulated steps.

#include "model/model.h"
#include "reports/results_report_input.h"
#include "sim/run_state.h"

namespace quellsim::test {

struct ReportFixture {
    Model model;
    RunState run;
    // Fixed date and time, so the reports' heading lines are the same on every run.
    ReportStamp stamp{"12-12-2026", "18:40:00"};
    // Simulation and real seconds as the run monitor would show them. The text report prints them
    // as given.
    MonitorTimes times{"200.00", "3.52"};

    // Workloads and LPARs are filled from index 1, and the counts set here (3 and 2) must match
    // the entries filled.
    ReportFixture() {
        Model& m = model;
        m.fileName = "/models/two.sim";
        ModelConfiguration& c = m.configuration;
        c.title = "Two workloads";
        c.totalRunTime = 200;
        c.timeInterval = 0.01;
        c.cpuDescription = "Q226-T10";
        c.cpuSpeed = 63;
        c.cpuCount = 2;
        c.pagePackResponseTime = 0.02;
        c.eStorResponseTime = 0.0001;
        c.workloadCount = 3;
        c.lparCount = 2;
        c.lparOverhead = 2.5;
        workload(1, "ONLINE", 1, 0.5, 10, 5, 2.5, 0.015, 0, 100, "S");
        workload(2, "BATCH", 3, 12.25, 0, 20, 0, 0.02, 0, 2, "B");
        workload(3, "TSO", 0, 0.1, 0, 0, 0.25, 0.01, 10, 50, "M");
        lpar(m.lpars[1], "PROD", 2, 60, 0, "N");
        lpar(m.lpars[2], "TEST", 1, 40, 120.5, "Y");

        // What the engine leaves after the run.
        c.effectiveCpuSpeed = 63;
        // These values stand for what the engine leaves after a run. Together with stepsSimulated
        // (20000) they are the basis the reports compute utilisation from.
        c.overheadFactor = 0.975;
        c.otherLparsBusyFraction = 0.1;
        c.modelLparLogicalCpus = 2;
        c.cpBusySteps[1] = 7000;
        c.cpBusySteps[2] = 6100;
        run.stepsSimulated = 20000;
        stats(1, 5000, 1999, 300, 3, 30000, 4000);
        stats(2, 8000, 40, 0, 0, 0, 0);
        stats(3, 100, 500, 12, 1, 0, 0);
    }

    // Fills workload i. A test that adds workloads past 3 has to raise configuration.workloadCount
    // itself, or the reports ignore the new entries.
    void workload(int i, const char* name, int priority, double path, double arrival, double io,
                  double pageFaults, double disk, double eStor, float users, const char* type) {
        Workload& w = model.workloads[i];
        w.name = name;
        w.priority = static_cast<std::int16_t>(priority);
        w.pathLength = path;
        w.arrivalRate = arrival;
        w.ioRate = io;
        w.pageFaultRate = pageFaults;
        w.diskResponseTime = disk;
        w.eStorRate = eStor;
        w.userCount = users;
        w.transactionType = type;
    }
    // Static, so tests can also fill XETA and YOTA LPAR tables, which are not part of the fixture.
    static void lpar(Lpar& l, const char* name, float lcpus, float weight, double mips, const char* capped) {
        l.name = name;
        l.logicalCpus = lcpus;
        l.weight = weight;
        l.mips = mips;
        l.capped = capped;
    }
    // Fills the statistics of workload i. The inSystem count is narrowed to int16 to match the
    // field's type.
    void stats(int i, double busy, double done, double faults, int inSystem, double queueSum,
               double responseSum) {
        WorkloadStatistics& s = run.statistics.workloads[i];
        s.busySteps = busy;
        s.transactionCount = done;
        s.pageFaultCount = faults;
        s.inSystemCount = static_cast<std::int16_t>(inSystem);
        s.queueLengthSum = queueSum;
        s.responseTimeSum = responseSum;
    }
};

} // namespace quellsim::test
