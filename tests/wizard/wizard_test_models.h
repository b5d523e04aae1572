#pragma once
// A small baseline for the wizard tests: 4 CPs of 100 MIPS, two LPARs, an interactive, a batch
// and a busy single-task workload.

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/folder_lock.h"
#include "model/model.h"

namespace quellsim::test {

inline Model wizardBaseline() {
    Model m;
    ModelConfiguration& c = m.configuration;
    c.title = "Baseline of production";
    c.cpuDescription = "BASE-4";
    c.totalRunTime = 100;
    c.timeInterval = 0.01;
    c.secondsPerReport = 10;
    c.cpuSpeed = 100;
    c.cpuCount = 4;
    c.pagePackResponseTime = 0.02;
    c.eStorResponseTime = 0.001;
    c.lparCount = 2;
    c.lparRows = 2;
    c.lparOverhead = 3;
    auto workload = [&](const char* name, const char* type, double rate, float users) {
        Workload& w = m.workloads[++c.workloadCount];
        w.name = name;
        w.transactionType = type;
        w.pathLength = 0.5;
        w.arrivalRate = rate;
        w.userCount = w.simulatedUserCount = users;
    };
    workload("ONLINE", "S", 10, 100);
    workload("BATCH", "B", 0, 3);
    workload("BUSY", "S", 80, 100);
    auto lpar = [&](int l, const char* name, float lcpus, float weight, double mips) {
        m.lpars[l].name = name;
        m.lpars[l].logicalCpus = lcpus;
        m.lpars[l].weight = weight;
        m.lpars[l].mips = mips;
        m.lpars[l].capped = "N";
    };
    lpar(1, "PROD", 2, 60, 0);
    lpar(2, "TEST", 3, 40, 120);
    m.xeta.cpuDescription = "Q226-T10";
    m.xeta.cpuSpeed = 482;
    m.xeta.cpuCount = 1;
    m.yota = m.xeta;
    return m;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string& tag) {
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("quellsim_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    // The names in it but the person's lock file, which stays in every folder they save into.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path))
            if (e.path().filename() != replacement::lockFileName())
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace quellsim::test
