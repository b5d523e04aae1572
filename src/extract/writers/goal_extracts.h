#pragma once
// The goal-mode workload extracts and their scratch files. A first pass (one per monitor) writes
// every accepted service-class period and report class to the scratch texts and collects the
// known ones; the second pass, here, copies the scratch rows into the extracts, adds each
// workload row's sort Key and writes a zero row for every known period or class missing from an
// interval.
//
//   goalWorkloadScratchHeader(variant) / goalWorkloadScratchRecord(row, variant)   WTEMP.TXT
//   reportClassScratchHeader(variant) / reportClassScratchRecord(row, variant)     RTEMP.TXT
//   goalWorkloadExtract(scratch, known, set, variant)                              WGL.RPT
//   reportingClassExtract(scratch, known, set, variant)                            RWGL.RPT
//
// The scratch rows always carry the monitor's specialty pairs (KPX: XETA and YOTA, CMF: XETA
// under the name QXE); the column set the extraction settles on decides which of them reach the
// extracts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

class ExtractOutput;
class ScratchRows;

enum class GoalVariant { Kpx, Cmf };

// Which specialty pairs stand after "Total (%)" in the extracts.
enum class GoalColumnSet { BothPairs, XetaPair, NoPairs };

struct GoalWorkloadRow {
    std::string sysid, date, time;
    std::string workload;     // 8 characters as cut, trailing blanks kept
    std::string serviceClass; // likewise
    std::int16_t period = 0;
    std::int16_t priority = 0; // lower is more important
    float cpuPercent = 0;
    float totalPercent = 0; // CPU % over the general CP count
    double xetaOnGeneral = 0;
    double xetaPercent = 0;
    // The YOTA pair is empty where the report layout carries no YOTA figures (KPX only).
    std::optional<double> yotaOnGeneral;
    std::optional<double> yotaPercent;
    float mpl = 0;
    float transactionRate = 0;
    float velocity = 0;
    float performanceIndex = 0;
    double goal = 0; // velocity goal %, 0 when the period has none
    float ioStartRate = 0;
    double responseTime = 0; // seconds
};

struct ReportClassRow {
    std::string sysid, date, time;
    std::string name; // the class name, with " " and the period digit when the report names one
    float cpuPercent = 0;
    float totalPercent = 0;
    double xetaOnGeneral = 0;
    double xetaPercent = 0;
    std::optional<double> yotaOnGeneral;
    std::optional<double> yotaPercent;
    float mpl = 0;
    float transactionRate = 0;
};

// A service-class period known to the extraction, with the priority of its first row.
struct ExtractedServiceClass {
    std::string serviceClass;
    std::int16_t period = 0;
    std::int16_t priority = 0;
};

// The known lists of one extraction, in the order first met. Each holds at most kMaxKnownClasses
// entries; a period or class met after that still has its rows, but no zero rows.
inline constexpr std::size_t kMaxKnownClasses = 1200;
struct GoalKnownLists {
    std::vector<ExtractedServiceClass> serviceClasses;
    std::vector<std::string> reportClasses;
    // Adds the pair unless it is known or the list is full.
    void noteServiceClass(const std::string& serviceClass, std::int16_t period, std::int16_t priority);
    void noteReportClass(const std::string& name);
};

std::string goalWorkloadScratchHeader(GoalVariant variant);
std::string goalWorkloadScratchRecord(const GoalWorkloadRow& row, GoalVariant variant);
std::string reportClassScratchHeader(GoalVariant variant);
std::string reportClassScratchRecord(const ReportClassRow& row, GoalVariant variant);

// "A", the priority in at least three digits, the service class as stored, the period: the
// model build sorts the workload rows by it.
std::string goalKey(int priority, std::string_view serviceClass, int period);

// The extracts' contents from the scratch texts (their two header lines are passed over). An
// interval is a run of rows of one system with the same date and time; after each interval comes
// a zero row for every known period or class it lacks, carrying that interval's system, date and
// time.
std::string goalWorkloadExtract(std::string_view scratch, const std::vector<ExtractedServiceClass>& known,
                                GoalColumnSet set, GoalVariant variant);
std::string reportingClassExtract(std::string_view scratch, const std::vector<std::string>& known,
                                  GoalColumnSet set, GoalVariant variant);
// The same, header and rows, written to `out` as they are made.
void writeGoalWorkloadExtract(ScratchRows& scratch, const std::vector<ExtractedServiceClass>& known,
                              GoalColumnSet set, GoalVariant variant, ExtractOutput& out);
void writeReportingClassExtract(ScratchRows& scratch, const std::vector<std::string>& known,
                                GoalColumnSet set, GoalVariant variant, ExtractOutput& out);

} // namespace quellsim
