/*
 * Tests the compatibility extract writers. It checks the sort keys built from priority, group and
 * period, and the scratch rows and headers of the Kpx and Cmf variants. It also checks the extract
 * passes that read a scratch text back and add zero rows for known workloads or report groups
 * missing from an interval. The last test feeds a CompatibilityFirstPass fixed and random figures,
 * then checks that its extracts equal those rebuilt from its own scratch texts. workloadRow fills
 * every workload column, so one row serves both variants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "extract/writers/compatibility_extracts.h"
#include "support/scripted_user_port.h"

using namespace quellsim;

namespace {

// Total (%) is cpu / 8, which is why 30.1 appears as 3.7625 and 10 as 1.25 in the expected rows;
// every other figure is fixed, so the expected texts can share one tail.
CompatibilityWorkloadRow workloadRow(const char* sysid, const char* time, const char* name, int group,
                                     int period, int priority, float cpu) {
    CompatibilityWorkloadRow r;
    r.sysid = sysid;
    r.date = "08/08/2026";
    r.time = time;
    r.workload = name;
    r.performanceGroup = static_cast<std::int16_t>(group);
    r.period = static_cast<std::int16_t>(period);
    r.priority = static_cast<std::int16_t>(priority);
    r.cpuPercent = cpu;
    r.totalPercent = cpu / 8;
    r.mpl = 1.5f;
    r.transactionRate = 2.25;
    r.velocity = 55;
    r.ioStartRate = 12.3;
    r.responseTime = 0.25;
    return r;
}

} // namespace

TEST(CompatibilityExtracts, SortKeys) {
    // The cases give the key as "A", then 256 minus the priority in three digits, then "0000",
    // then group and period. For priority 58, group 5, period 1 that is 256 − 58 = 198, giving
    // "A198000051"; period 12 simply adds a digit.
    struct Case {
        int priority, group, period;
        const char* key;
    } cases[] = {
        {58, 5, 1, "A198000051"},
        {255, 0, 1, "A001000001"},
        {0, 3, 2, "A256000032"},
        {61, 7, 12, "A1950000712"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compatibilityKey(c.priority, c.group, c.period), c.key);
}

TEST(CompatibilityExtracts, ScratchRowsInBothVariants) {
    // The blanks around the workload name are kept inside the quotes.
    const auto row = workloadRow("SYS1", "10.00.00", " ONLINE ", 5, 1, 58, 30.1f);
    // Kpx writes fifteen fields, ending with the I/O start rate 12.3 and the response time 0.25;
    // Cumulative is written as 0.
    EXPECT_EQ(
        workloadScratchRecord(row, CompatibilityVariant::Kpx),
        "\"SYS1\",\"08/08/2026\",\"10.00.00\",\" ONLINE \",5,1,58,30.1,3.7625,0,1.5,2.25,55,12.3,0.25\r\n");
    // Cmf stops at Velocity, dropping the last two Kpx fields.
    EXPECT_EQ(workloadScratchRecord(row, CompatibilityVariant::Cmf),
              "\"SYS1\",\"08/08/2026\",\"10.00.00\",\" ONLINE \",5,1,58,30.1,3.7625,0,1.5,2.25,55\r\n");
    // Every header is the column names followed by a line holding a quoted blank.
    EXPECT_EQ(
        workloadScratchHeader(CompatibilityVariant::Cmf),
        "\"Sysid\",\"Date\",\"Time\",\"Workload\",\"PGN\",\"Period\",\"Priority\",\"CPU (%)\",\"Total (%)\","
        "\"Cumulative\",\"MPL\",\"Xact/Sec\",\"Velocity\"\r\n\" \"\r\n");
    ReportGroupRow g;
    g.sysid = "SYS1";
    g.date = "08/08/2026";
    g.time = "10.00.00";
    g.reportGroup = 100;
    g.period = 1;
    g.cpuPercent = 4;
    g.totalPercent = 0.5f;
    // The workload name was never set, so it is written as an empty quoted text, and the two
    // trailing columns are zeros.
    EXPECT_EQ(reportScratchRecord(g), "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"\",100,1,4,0.5,0,0\r\n");
}

TEST(CompatibilityExtracts, ZeroRowsForKnownPeriodsMissingFromAnInterval) {
    const auto kpx = CompatibilityVariant::Kpx;
    std::string scratch = workloadScratchHeader(kpx);
    scratch += workloadScratchRecord(workloadRow("SYSA", "10.00.00", "ONE", 1, 1, 58, 10), kpx);
    scratch += workloadScratchRecord(workloadRow("SYSB", "10.15.00", "TWO", 2, 1, 85, 20), kpx);
    // Each known workload is group, period, name and priority; the extract needs them to build
    // rows for workloads absent from an interval.
    const std::vector<ExtractedWorkload> known{{1, 1, "ONE", 58}, {2, 1, "TWO", 85}};
    // The figures shared by both real rows, between Total's trailing Cumulative zero and the key.
    const std::string data = ",1.5,2.25,55,12.3,0.25,";
    // Each interval lists its own rows first, then zero rows for the known workloads it lacks. A
    // Kpx zero row has eight zeros and ends with the key like every other row; priority 85 gives
    // 256 − 85 = 171.
    EXPECT_EQ(
        compatibilityWorkloadExtract(scratch, known, kpx),
        "\"Sysid\",\"Date\",\"Time\",\"Workload\",\"PGN\",\"Period\",\"Priority\",\"CPU (%)\",\"Total (%)\","
        "\"Cumulative\",\"MPL\",\"Xact/Sec\",\"Velocity\",\"SSCHRT\",\"Resp\",\"Key\"\r\n\" \"\r\n"
        "\"SYSA\",\"08/08/2026\",\"10.00.00\",\"ONE\",1,1,58,10,1.25,0" +
            data + "\"A198000011\"\r\n" +
            // group 2 is missing from the first interval: its zero row carries that interval's system
            "\"SYSA\",\"08/08/2026\",\"10.00.00\",\"TWO\",2,1,85,0,0,0,0,0,0,0,0,\"A171000021\"\r\n"
            "\"SYSB\",\"08/08/2026\",\"10.15.00\",\"TWO\",2,1,85,20,2.5,0" +
            data + "\"A171000021\"\r\n" +
            "\"SYSB\",\"08/08/2026\",\"10.15.00\",\"ONE\",1,1,58,0,0,0,0,0,0,0,0,\"A198000011\"\r\n");

    // A return to an earlier time starts a new interval; the CMF variant has six zeros.
    const auto cmf = CompatibilityVariant::Cmf;
    std::string back = workloadScratchHeader(cmf);
    back += workloadScratchRecord(workloadRow("SYSA", "10.00.00", "ONE", 1, 1, 58, 10), cmf);
    back += workloadScratchRecord(workloadRow("SYSA", "10.15.00", "ONE", 1, 1, 58, 11), cmf);
    // Going from 10.15.00 back to 10.00.00 opens a third interval, so TWO's row does not join the
    // first interval.
    back += workloadScratchRecord(workloadRow("SYSA", "10.00.00", "TWO", 2, 1, 85, 12), cmf);
    const std::string out = compatibilityWorkloadExtract(back, known, cmf);
    EXPECT_NE(out.find("\"SYSA\",\"08/08/2026\",\"10.00.00\",\"TWO\",2,1,85,0,0,0,0,0,0,\"A171000021\"\r\n"),
              std::string::npos);
    EXPECT_NE(out.find("\"SYSA\",\"08/08/2026\",\"10.15.00\",\"TWO\",2,1,85,0,0,0,0,0,0,\"A171000021\"\r\n"),
              std::string::npos);
    // The last row opened an interval of its own: it lacks group 1, which gets its zero row last.
    const std::string last =
        "\"SYSA\",\"08/08/2026\",\"10.00.00\",\"ONE\",1,1,58,0,0,0,0,0,0,\"A198000011\"\r\n";
    // Guards the substr below against an output shorter than the expected last line.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

// An interval is told by system as well as time: both rows are at 10.00.00, yet each system gets
// its own zero row for TWO.
TEST(CompatibilityExtracts, TwoSystemsAtTheSameTimeAreTwoIntervals) {
    const auto kpx = CompatibilityVariant::Kpx;
    std::string scratch = workloadScratchHeader(kpx);
    scratch += workloadScratchRecord(workloadRow("SYSA", "10.00.00", "ONE", 1, 1, 58, 10), kpx);
    scratch += workloadScratchRecord(workloadRow("SYSB", "10.00.00", "ONE", 1, 1, 58, 20), kpx);
    const std::string out =
        compatibilityWorkloadExtract(scratch, {{1, 1, "ONE", 58}, {2, 1, "TWO", 85}}, kpx);
    EXPECT_NE(out.find("\"SYSA\",\"08/08/2026\",\"10.00.00\",\"TWO\",2,1,85,0"), std::string::npos);
    EXPECT_NE(out.find("\"SYSB\",\"08/08/2026\",\"10.00.00\",\"TWO\",2,1,85,0"), std::string::npos);
}

TEST(CompatibilityExtracts, ReportGroupsWithoutRowsAndWithMissingPeriods) {
    // With no rows and no known groups, the extract is the header alone.
    EXPECT_EQ(reportingGroupExtract(reportScratchHeader(), {}), reportScratchHeader());
    ReportGroupRow g;
    g.sysid = "SYS1";
    g.date = "08/08/2026";
    g.time = "10.00.00";
    g.workload = "PROD";
    g.reportGroup = 100;
    g.period = 1;
    const std::string scratch = reportScratchHeader() + reportScratchRecord(g);
    // Figures left unset come out as zeros. Known group 101, period 2, has no row, so it gets a
    // zero row carrying the interval's system, date and time.
    EXPECT_EQ(reportingGroupExtract(scratch, {{100, 1, "PROD"}, {101, 2, "TEST"}}),
              reportScratchHeader() + "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"PROD\",100,1,0,0,0,0\r\n" +
                  "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"TEST\",101,2,0,0,0,0\r\n");
}

// A first pass's extracts are the ones its scratch texts make when they are read back and written
// again: whatever the figures, including those that read back as another value (a single of more
// than 7 digits, a double of more than 15) or as another text (infinities and NaN read back as 0).
TEST(CompatibilityExtracts, FirstPassExtractsAreThoseItsScratchTextsMake) {
    // A fixed seed makes any failing figure reproducible.
    std::mt19937 random(20261213);
    // Random bits reinterpreted as a float reach infinities, subnormals and signed zeros; only NaN
    // is drawn again.
    auto anySingle = [&] {
        float f = 0;
        do {
            const std::uint32_t bits = random();
            std::memcpy(&f, &bits, sizeof f);
        } while (std::isnan(f));
        return f;
    };
    auto anyDouble = [&] {
        double d = 0;
        do {
            // Two 32-bit draws are joined into the 64 bits of a double.
            const std::uint64_t bits = (std::uint64_t(random()) << 32) | random();
            std::memcpy(&d, &bits, sizeof d);
        } while (std::isnan(d));
        return d;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The fixed rows put infinities, NaN, negative zero, subnormals and values past single or
    // double round-trip precision through both groups before the random rows.
    const std::vector<CompatibilityMeasurement> fixed{
        {5, 1, 30.1f, 1.5f, 55, 2.25, 12.3, 0.25},
        {5, 1, toSingle(10.0 / 3), toSingle(2.0 / 3), 1e-7f, 1.0 / 3, 1e300, 5e-324},
        {5, 1, inf, -inf, std::nanf(""), std::nan(""), -0.0, std::numeric_limits<double>::infinity()},
        {5, 1, -0.0f, 9.9999999e-7f, 8.6e9f, 0.1 + 0.2, 9007199254740993.0, -1e-5},
        {100, 1, inf, 3, 4, std::nan(""), 0, 0},
        {100, 1, 1.0f / 3, 3, 4, 1.0 / 7, 0, 0},
    };
    for (const CompatibilityVariant variant : {CompatibilityVariant::Kpx, CompatibilityVariant::Cmf}) {
        ExtractionOptions options;
        CompatibilityOutputs outputs(options);
        CompatibilityFirstPass pass(variant, ReadIpsParameterFile("PGN=5,(DP=F3) /* ONLINE */\r\n"),
                                    ReadIcsParameterFile("RPGN=100 /* PROD */\r\n"), 3, outputs);
        for (int interval = 0; interval < 200; ++interval) {
            // Minutes run from 10 to 59 and then repeat, so the time steps back every 50 intervals
            // and opens new intervals.
            const std::string time = "10." + std::to_string(10 + interval % 50) + ".00";
            if (interval < 6) {
                pass.add("SYS1", "08/08/2026", time, fixed[static_cast<std::size_t>(interval)]);
                continue;
            }
            // Every third interval measures report group 100; the others measure workload group 5.
            const std::int16_t group = interval % 3 == 0 ? 100 : 5;
            pass.add(
                "SYS1", "08/08/2026", time,
                {group, 1, anySingle(), anySingle(), anySingle(), anyDouble(), anyDouble(), anyDouble()});
        }
        test::ScriptedUserPort port;
        // The second pass must complete before the written extracts are compared.
        ASSERT_EQ(pass.secondPass(port), ExtractionEnd::Completed);
        EXPECT_EQ(outputs.workload.content(),
                  compatibilityWorkloadExtract(outputs.workloadScratch, {{5, 1, " ONLINE ", 58}}, variant));
        EXPECT_EQ(outputs.reportGroup.content(),
                  reportingGroupExtract(outputs.reportScratch, {{100, 1, " PROD "}}));
    }
}
