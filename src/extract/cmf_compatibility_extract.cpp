/*
 * Extracts compatibility measurements from a CMF workload activity report. It finds the report's
 * banner, rewinds, and reads the report through a CmfReader that uses the banner's column shift.
 * Each group marked by "  **" gives one measurement, taken from fixed columns of the marker line
 * and the lines after it. Each measurement goes to a CompatibilityFirstPass built from the IPS and
 * ICS parameter texts and the general CPU count. The second pass then gives the result.
 */
#include "extract/cmf_compatibility_extract.h"

#include "common/numbers.h"
#include "extract/cmf_report_reader.h"
#include "extract/extract_messages.h"

namespace quellsim {

namespace {

class CmfCompatibilityExtraction {
  public:
    CmfCompatibilityExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                               CompatibilityOutputs& out)
        : cursor_(report), options_(options), port_(port), out_(out) {}

    ExtractionEnd run(std::string_view ipsText, std::string_view icsText) {
        // The banner's shift tells every later column read how far this report's text is moved.
        const auto shift = findCmfBanner(cursor_, kCmfWorkloadActivityBanner);
        if (!shift) {
            ShowCouldntFind(port_, "WORKLOAD ACTIVITY REPORT");
            return ExtractionEnd::Failed;
        }
        // Reading restarts at the report's first line, now through a reader that knows the shift.
        cursor_.rewind();
        CmfReader cmf(cursor_, *shift);
        CompatibilityFirstPass pass(CompatibilityVariant::Cmf,
                                    ReadIpsParameterFile(ipsText, IpsPeriodNaming::LineComment),
                                    ReadIcsParameterFile(icsText), options_.generalCpuCount, out_);
        dataReading(cmf, pass);
        // The second pass gets the port so that it can show its own messages, and its result is
        // the extraction's result.
        return pass.secondPass(port_);
    }

  private:
    // Every line is tested against the filters before the marker; a group the end of the report
    // cuts short is dropped.
    void dataReading(CmfReader& cmf, CompatibilityFirstPass& pass) {
        const Columns col{cmf.shift()};
        for (;;) {
            auto line = cmf.read();
            if (!line)
                return;
            // state_ lives as long as the extraction, so the filters can keep what they need from
            // one line to the next.
            if (!PassesIntervalFilters(options_, cmf.interval.sysid, cmf.interval.time, state_))
                continue;
            if (!col.at(*line, 9, "  **"))
                continue;
            CompatibilityMeasurement m;
            m.group = roundToInt16(col.number(*line, 1, 4));
            m.period = roundToInt16(col.number(*line, 5, 4));
            if (!(line = cmf.read()))
                return;
            m.velocity = toSingle(col.number(*line, 106, 6));
            if (!(line = cmf.read(2)))
                return;
            m.mpl = toSingle(col.number(*line, 35, 7));
            m.transactionRate = col.number(*line, 77, 7);
            if (!(line = cmf.read()))
                return;
            m.cpuPercent = toSingle(col.number(*line, 120, 6));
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
    // A new extraction object is made for each call, so its state_ starts fresh for every report.
    return CmfCompatibilityExtraction(report, options, port, outputs).run(ips, ics);
}

ExtractionEnd extractCmfCompatibilityText(std::string_view report, std::string_view ips, std::string_view ics,
                                          const ExtractionOptions& options, UserPort& port,
                                          CompatibilityOutputs& outputs) {
    // Reading from a text reuses the cursor-based extraction above, passed in as the function to
    // run.
    return extractCompatibilityText(extractCmfCompatibility, report, ips, ics, options, port, outputs);
}

void ExtractCmfCompatibilityWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    runCompatibilityExtraction(options, port, extractCmfCompatibility);
}

} // namespace quellsim
