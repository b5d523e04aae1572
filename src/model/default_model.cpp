/*
 * Fills a model with the default single-workload configuration, with LPAR modelling off and both
 * specialty processor types marked unavailable. makeDefaultModel returns a freshly built model
 * with these values.
 */
#include "model/default_model.h"

namespace quellsim {

void SetUpDefaultModel(Model& model) {
    ModelConfiguration& c = model.configuration;
    c.title = "DEFAULT";
    c.cpuDescription = "Q118-K40";
    c.totalRunTime = 200.0;
    c.timeInterval = 0.01;
    c.secondsPerReport = 5.0;
    c.cpuSpeed = 63.0;
    c.cpuCount = 1;
    c.workloadCount = 1;
    c.pagePackResponseTime = 0.02;
    c.eStorResponseTime = 0.000035;
    c.lparCount = 0;
    // No LPAR modelling (count 0) still uses one LPAR row, matching lparRowsForCount.
    c.lparRows = 1;
    c.lparOverhead = 0.05;

    // Workload and LPAR tables are filled from index 1; element 0 is not set here.
    Workload& w = model.workloads[1];
    w.name = "High";
    w.priority = 1;
    w.pathLength = 1.0;
    w.arrivalRate = 20.0;
    w.ioRate = 0;
    w.pageFaultRate = 0;
    w.diskResponseTime = 0.03;
    w.eStorRate = 0;
    w.simulatedUserCount = 0;
    w.transactionType = "M";
    w.xetaPathLength = 0;
    w.yotaPathLength = 0;

    Lpar& l = model.lpars[1];
    l.logicalCpus = 1.0f;
    l.weight = 100.0f;
    l.mips = 20.0;

    SpecialtyConfiguration& x = model.xeta;
    // The XETA processor is described but not available until available is set.
    x.available = 0;
    x.cpuDescription = "Q226-T10";
    x.cpuSpeed = 482.0;
    x.cpuCount = 1;
    x.lparCount = 1;
    x.lparRows = 1;
    x.crossover = 0;
    x.honorPriority = 0;

    SpecialtyConfiguration& y = model.yota;
    y.available = 0;
    y.cpuDescription = "Q334-V20";
    y.cpuSpeed = 650.0;
    y.cpuCount = 1;
    y.lparCount = 1;
    y.lparRows = 1;
}

Model makeDefaultModel() {
    Model model;
    SetUpDefaultModel(model);
    return model;
}

} // namespace quellsim
