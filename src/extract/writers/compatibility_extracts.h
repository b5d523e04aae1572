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
//   CompatibilityFirstPass pass(...); pass.add(interval, measurement)       a first pass's rows
//   runCompatibilityExtraction(options, port, extract)                     files in, extracts out

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/extraction_options.h"
#include "extract/passes/scratch_copy.h"
#include "extract/readers/kpx_lpar_extract.h" // ExtractionEnd
#include "extract/readers/parameter_files.h"
#include "extract/writers/extract_files.h"

namespace quellsim {

class ReportCursor;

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
// The same, header and rows, written to `out` as they are made.
void writeCompatibilityWorkloadExtract(ScratchRows& scratch, const std::vector<ExtractedWorkload>& known,
                                       CompatibilityVariant variant, ExtractOutput& out);
void writeReportingGroupExtract(ScratchRows& scratch, const std::vector<ExtractedReportGroup>& known,
                                ExtractOutput& out);

// The two extracts and the scratch texts of a compatibility-mode extraction.
struct CompatibilityOutputs {
    explicit CompatibilityOutputs(const ExtractionOptions& options)
        : workload(options.output1FileName), reportGroup(options.output2FileName) {}
    // The scratch texts of the first pass, whole in memory unless written through.
    std::string workloadScratch;
    std::string reportScratch;
    ScratchSpill workloadSpill;
    ScratchSpill reportSpill;
    ExtractOutput workload;
    ExtractOutput reportGroup;
    // The scratch rows go on to unnamed files and the extracts to their temporary files as they
    // grow, so that memory holds a chunk of each whatever the report's length.
    void writeThrough();
};

// One performance group period as a monitor's report shows it (0 for what it does not show).
struct CompatibilityMeasurement {
    std::int16_t group = 0;
    std::int16_t period = 0;
    float cpuPercent = 0;
    float mpl = 0;
    float velocity = 0;
    double transactionRate = 0;
    double ioStartRate = 0;
    double responseTime = 0;
};

// The first pass as both monitors make it: a period of a group the IPS file knows becomes a
// workload row named and prioritised from it; any other becomes a report group row named from
// the ICS file. Both kinds go to their scratch text and, the first time, to their known list.
class CompatibilityFirstPass {
  public:
    // Writes the scratch texts' header lines into `outputs`.
    CompatibilityFirstPass(CompatibilityVariant variant, std::vector<IpsEntry> ips, std::vector<IcsEntry> ics,
                           std::int16_t generalCpuCount, CompatibilityOutputs& outputs);
    void add(std::string_view sysid, std::string_view date, std::string_view time,
             const CompatibilityMeasurement& m);
    // The second pass: both extracts' contents from the scratch texts, Completed. A first pass that
    // wrote no workload row leaves nothing to model: the no-records warning through `port`, Failed.
    ExtractionEnd secondPass(UserPort& port);

  private:
    CompatibilityVariant variant_;
    std::vector<IpsEntry> ips_;
    std::vector<IcsEntry> ics_;
    std::int16_t generalCpuCount_;
    CompatibilityOutputs& out_;
    std::vector<ExtractedWorkload> workloads_;
    // The numbers (0 for the first) of the scratch rows whose figures do not read back as written.
    std::vector<std::uint64_t> workloadRereads_;
    std::vector<std::uint64_t> reportRereads_;
    std::uint64_t workloadRows_ = 0;
    std::uint64_t reportRows_ = 0;
    std::vector<ExtractedReportGroup> reportGroups_;
    bool workloadRowWritten_ = false;
};

// The reading of one monitor's report over the report's lines and the texts of the two parameter
// files.
using CompatibilityExtraction = ExtractionEnd (*)(ReportCursor& report, std::string_view ips,
                                                  std::string_view ics, const ExtractionOptions& options,
                                                  UserPort& port, CompatibilityOutputs& outputs);

// The extraction over the bytes of a report held in memory.
ExtractionEnd extractCompatibilityText(CompatibilityExtraction extract, std::string_view report,
                                       std::string_view ips, std::string_view ics,
                                       const ExtractionOptions& options, UserPort& port,
                                       CompatibilityOutputs& outputs);

// A compatibility-mode extraction as Run calls it: the outputs are checked, the three inputs
// opened (the open-error message for the first that cannot be), the report extracted line by line
// with the extracts written as they are made, and both extracts replaced only when it completed;
// then "Processing Completed".
void runCompatibilityExtraction(const ExtractionOptions& options, UserPort& port,
                                CompatibilityExtraction extract);

} // namespace quellsim
