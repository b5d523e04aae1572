#include "extract/readers/cmf_compatibility_extract.h"

#include <utility>

#include "common/numbers.h"
#include "extract/extract_messages.h"
#include "extract/readers/cmf_report_reader.h"

namespace quellsim {

namespace {

class CmfCompatibilityExtraction {
  public:
    CmfCompatibilityExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                               CompatibilityOutputs& out)
        : cursor_(report), options_(options), port_(port), out_(out) {}

    ExtractionEnd run(std::string_view ipsText, std::string_view icsText) {
        const auto shift = findCmfBanner(cursor_, kCmfWorkloadActivityBanner);
        if (!shift) {
            ShowCouldntFind(port_, "WORKLOAD ACTIVITY REPORT");
            return ExtractionEnd::Failed;
        }
        cursor_.rewind();
        CmfReader cmf(cursor_, *shift);
        CompatibilityFirstPass pass(CompatibilityVariant::Cmf,
                                    ReadIpsParameterFile(ipsText, IpsPeriodNaming::LineComment),
                                    ReadIcsParameterFile(icsText), options_.generalCpuCount, out_);
        dataReading(cmf, pass);
        return pass.secondPass(port_);
    }

  private:
    // Every line is tested against the filters before the marker; a group the end of the report
    // cuts short is dropped. A group's figures stand on the four lines after its marker; a group
    // whose lines meet the next marker before its last figure is dropped too (its figures would
    // come from the next group), and that marker starts the next group.
    void dataReading(CmfReader& cmf, CompatibilityFirstPass& pass) {
        const Columns col{cmf.shift()};
        const auto marker = [&](std::string_view line) { return col.at(line, 9, "  **"); };
        std::optional<std::string> pending;
        for (;;) {
            auto line = pending ? std::exchange(pending, std::nullopt) : cmf.read();
            if (!line)
                return;
            if (!PassesIntervalFilters(options_, cmf.interval.sysid, cmf.interval.time, state_))
                continue;
            if (!marker(*line))
                continue;
            CompatibilityMeasurement m;
            m.group = roundToInt16(col.number(*line, 1, 4));
            m.period = roundToInt16(col.number(*line, 5, 4));
            std::string lines[4];
            bool complete = true;
            for (std::string& l : lines) {
                auto next = cmf.read();
                if (!next)
                    return;
                if (marker(*next)) {
                    pending = std::move(next);
                    complete = false;
                    break;
                }
                l = std::move(*next);
            }
            if (!complete)
                continue;
            m.velocity = toSingle(col.number(lines[0], 106, 6));
            m.mpl = toSingle(col.number(lines[2], 35, 7));
            m.transactionRate = col.number(lines[2], 77, 7);
            m.cpuPercent = toSingle(col.number(lines[3], 120, 6));
            // The row carries the interval of the header line read last, also one read inside the group.
            pass.add(cmf.interval.sysid, cmf.interval.date, cmf.interval.time, m);
        }
    }

    ReportCursor& cursor_;
    const ExtractionOptions& options_;
    UserPort& port_;
    CompatibilityOutputs& out_;
    ExtractionState state_;
};

} // namespace

ExtractionEnd extractCmfCompatibility(ReportCursor& report, std::string_view ips, std::string_view ics,
                                      const ExtractionOptions& options, UserPort& port,
                                      CompatibilityOutputs& outputs) {
    return CmfCompatibilityExtraction(report, options, port, outputs).run(ips, ics);
}

ExtractionEnd extractCmfCompatibilityText(std::string_view report, std::string_view ips, std::string_view ics,
                                          const ExtractionOptions& options, UserPort& port,
                                          CompatibilityOutputs& outputs) {
    return extractCompatibilityText(extractCmfCompatibility, report, ips, ics, options, port, outputs);
}

void ExtractCmfCompatibilityWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    runCompatibilityExtraction(options, port, extractCmfCompatibility);
}

} // namespace quellsim
