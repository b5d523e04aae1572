#pragma once
// The compatibility-mode workload extracts and their scratch files. A first pass (one per
// monitor) writes every accepted row to the scratch texts and collects the known periods; the
// second pass, here, copies the scratch rows into the extracts, adds each workload row's sort Key
// and writes a zero row for every known period missing from an interval.
//
//   workloadScratchHeader(variant) / workloadScratchRecord(row, variant)     WTEMP.TXT
//   reportScratchHeader() / reportScratchRecord(row)                         RTEMP.TXT
//   compatibilityWorkloadExtract(scratch, known, variant)                   WKL.RPT's content
//   reportingGroupExtract(scratch, known)                                   RWKL.RPT's content

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// The KPX variant carries the I/O start rate and the response time; the CMF variant does not.
enum class CompatibilityVariant { Kpx, Cmf };

struct CompatibilityWorkloadRow {
    std::string sysid, date, time, workload;
    std::int16_t performanceGroup = 0;
    std::int16_t period = 0;
    std::int16_t priority = 0;
    float cpuPercent = 0;
    float totalPercent = 0;
    float mpl = 0;
    double transactionRate = 0;
    float velocity = 0;
    double ioStartRate = 0;  // 0 when the report shows none
    double responseTime = 0; // 0 when the report shows none
};

struct ReportGroupRow {
    std::string sysid, date, time, workload;
    std::int16_t reportGroup = 0;
    std::int16_t period = 0;
    float cpuPercent = 0;
    float totalPercent = 0;
    float mpl = 0;
    double transactionRate = 0;
};

// The known periods, in the order first met.
struct ExtractedWorkload {
    std::int16_t performanceGroup = 0;
    std::int16_t period = 0;
    std::string name;
    std::int16_t priority = 0;
};
struct ExtractedReportGroup {
    std::int16_t reportGroup = 0;
    std::int16_t period = 0;
    std::string name;
};

std::string workloadScratchHeader(CompatibilityVariant variant);
std::string workloadScratchRecord(const CompatibilityWorkloadRow& row, CompatibilityVariant variant);
std::string reportScratchHeader();
std::string reportScratchRecord(const ReportGroupRow& row);

// "A", 256 - priority in at least three digits, the group in at least five, the period: a
// higher priority sorts first.
std::string compatibilityKey(int priority, int group, int period);

// The extracts' contents from the scratch texts (their two header lines are passed over).
std::string compatibilityWorkloadExtract(std::string_view scratch,
                                         const std::vector<ExtractedWorkload>& known,
                                         CompatibilityVariant variant);
std::string reportingGroupExtract(std::string_view scratch, const std::vector<ExtractedReportGroup>& known);

} // namespace quellsim
