#pragma once
// What the CMF and KPX goal-mode extraction tests share: the rows of an extract, a fixture that
// runs one monitor's extraction over a report text in memory, and the whole extraction of a
// fixture report against the extracts written for it by hand.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "extract/kpx_lpar_fixture.h"
#include "extract/readers/kpx_goal_extract.h"

namespace quellsim::test {

// The rows of an extract (its two header lines left out), without their CR LF.
inline std::vector<std::string> rows(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    if (out.size() >= 2)
        out.erase(out.begin(), out.begin() + 2);
    return out;
}

// Item `index` (0-based) of a comma-separated row whose texts hold no commas.
inline std::string item(const std::string& row, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = row.find(',', start) + 1;
    return row.substr(start, row.find(',', start) - start);
}

// One monitor's extraction over a report text; every run starts with fresh outputs and no
// messages, so a case sees only what its own report gave.
template <GoalTextExtraction Extract> class GoalExtractionTest : public ::testing::Test {
  protected:
    GoalExtractionTest() : outputs(options) { options.generalCpuCount = 4; }
    ExtractionEnd run(const std::string& text) {
        outputs = GoalOutputs(options);
        port.messages.clear();
        return Extract(text, options, port, outputs);
    }
    std::vector<std::string> workloadRows() const { return rows(outputs.workload.content()); }
    std::vector<std::string> reportRows() const { return rows(outputs.reportClass.content()); }

    ExtractionOptions options;
    ScriptedUserPort port;
    GoalOutputs outputs;
};

// Options for a whole extraction in `dir`: the report WLM.TXT, the extracts WGL.RPT and RWGL.RPT,
// four general CPs.
inline ExtractionOptions goalFileOptions(const ScratchFolder& dir) {
    ExtractionOptions o;
    o.generalCpuCount = 4;
    o.inputFileName = dir.file("WLM.TXT").string();
    o.output1FileName = dir.file("WGL.RPT").string();
    o.output2FileName = dir.file("RWGL.RPT").string();
    return o;
}

// A fixture report under the test data's extract folder and the folder of its expected extracts.
struct GoalGoldenCase {
    const char* report;
    const char* expected;
    std::int16_t xetaCpus = 0, yotaCpus = 0;
};

inline std::string goldenCaseName(const ::testing::TestParamInfo<GoalGoldenCase>& info) {
    return info.param.expected;
}

using GoalFileExtraction = void (*)(const ExtractionOptions& options, UserPort& port);

// The whole extraction (files in, files out) over the case's report, four general CPs: the one
// closing message, then both extracts equal to the expected ones.
inline void expectGoldenGoalExtracts(GoalFileExtraction extraction, const GoalGoldenCase& c) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir) << error;
    const std::filesystem::path data = QUELLSIM_TEST_DATA "/extract";
    ExtractionOptions options = goalFileOptions(*dir);
    options.inputFileName = (data / c.report).string();
    options.xetaCpuCount = c.xetaCpus;
    options.yotaCpuCount = c.yotaCpus;
    ScriptedUserPort port;
    extraction(options, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    EXPECT_EQ(port.messages[0].title, "");
    for (const char* name : {"WGL.RPT", "RWGL.RPT"}) {
        const std::string want = slurpFile(data / "expected" / c.expected / name);
        const std::string got = slurpFile(dir->file(name));
        EXPECT_EQ(got, want) << name << ": " << firstDifference(got, want);
    }
}

} // namespace quellsim::test
