#pragma once
// Small extracts for the model build's tests, written with the extraction's own item and header
// writers so that the build reads what the extraction writes.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extract/writers/compatibility_extracts.h"
#include "extract/writers/extract_files.h"
#include "extract/writers/lpar_extract_files.h"

namespace quellsim::test {

// A folder of its own for one test, removed with it.
class TempFolder {
  public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("quellsim_build_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string write(const std::string& name, const std::string& content) const {
        const std::filesystem::path p = path_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

struct LparRow {
    std::string date, time;
    std::vector<double> busy; // one per LPAR, then the total
};

// An LPAR busy extract of the shared-LPAR form.
inline std::string lparExtract(const std::vector<std::string>& names, const std::vector<LparRow>& rows,
                               const std::string& sysid = "SYS1") {
    std::string text = lparBusyHeader(LparHeaderVariant::AllShared, names, false);
    for (const LparRow& r : rows) {
        std::string line = lparRowStart(sysid, r.date, r.time);
        for (std::size_t i = 0; i < r.busy.size(); ++i)
            line += (i ? "," : "") + printItem(r.busy[i]);
        text += line + "\r\n";
    }
    return text;
}

// The single-image form: only the total column.
inline std::string singleImageExtract(const std::vector<LparRow>& rows) {
    std::string text = lparBusyHeader(LparHeaderVariant::CpuActivityOnly, {}, false);
    for (const LparRow& r : rows)
        text += lparRowStart("SYS1", r.date, r.time) + printItem(r.busy.back()) + "\r\n";
    return text;
}

struct LparDefinition {
    double cpus;
    std::string weight; // a number or "DED"
    std::string capping;
};

// The companion line of one interval.
inline std::string companionLine(const std::string& date, const std::string& time,
                                 const std::vector<LparDefinition>& lpars,
                                 const std::string& sysid = "SYS1") {
    std::string line = lparRowStart(sysid, date, time);
    for (const LparDefinition& d : lpars)
        line += printItem(d.cpus) + "," + d.weight + "," + quotedItem(d.capping) + ",";
    return line + "\r\n";
}

inline CompatibilityWorkloadRow workloadRow(const std::string& time, const std::string& name, int group,
                                            int period, int priority, float total,
                                            const std::string& date = "12/01/2026") {
    CompatibilityWorkloadRow row;
    row.sysid = "SYS1";
    row.date = date;
    row.time = time;
    row.workload = name;
    row.performanceGroup = static_cast<std::int16_t>(group);
    row.period = static_cast<std::int16_t>(period);
    row.priority = static_cast<std::int16_t>(priority);
    row.cpuPercent = total;
    row.totalPercent = total;
    return row;
}

// A compatibility workload extract (KPX form, with SSCHRT and Resp) of the rows in order.
inline std::string compatibilityExtract(const std::vector<CompatibilityWorkloadRow>& rows) {
    std::string scratch = workloadScratchHeader(CompatibilityVariant::Kpx);
    std::vector<ExtractedWorkload> known;
    for (const auto& r : rows) {
        scratch += workloadScratchRecord(r, CompatibilityVariant::Kpx);
        bool seen = false;
        for (const auto& k : known)
            seen = seen || (k.performanceGroup == r.performanceGroup && k.period == r.period);
        if (!seen)
            known.push_back({r.performanceGroup, r.period, r.workload, r.priority});
    }
    return compatibilityWorkloadExtract(scratch, known, CompatibilityVariant::Kpx);
}

} // namespace quellsim::test
