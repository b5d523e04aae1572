// Fuzz target: the model build's readers of the LPAR extract (the date/time grid and the pick),
// the specialty LPAR extract, the workload extract and the LPAR definition companion (with the
// check that it belongs to its extract), over any bytes, followed by a Build of every loaded row.
// Properties: no crash; the grid and the tables keep their limits; every grid row has a text per
// column; a refused load or Build says so; a Build never leaves more workloads or LPAR rows than
// the tables hold, nor a negative LPAR MIPS.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz_check.h"
#include "modelbuild/build_model.h"
#include "modelbuild/interval_pick.h"
#include "modelbuild/workload_selection.h"

namespace {

class AnswerOk : public quellsim::UserPort {
  public:
    int messages = 0;
    quellsim::Answer message(const std::string&, const std::string&, quellsim::MessageButtons,
                             quellsim::MessageIcon) override {
        ++messages;
        return quellsim::Answer::Ok;
    }
    void beep() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quellsim;
    const std::string text(fuzz::asText(data, size));
    AnswerOk port;
    BuildState state;
    state.fields = {"100", "4", "CPU", "", "", "", ""};

    const auto grid = readLparExtractGrid(text, port);
    if (grid) {
        FUZZ_CHECK(grid->columnCount() >= 4 && grid->columnCount() <= kMaxIntervalLpars + 4);
        FUZZ_CHECK(!grid->rows.empty() &&
                   grid->rows.size() <= static_cast<std::size_t>(kMaxIntervalGridRows));
        for (const auto& row : grid->rows)
            FUZZ_CHECK(static_cast<int>(row.size()) == grid->columnCount());
        for (int c = 0; c <= grid->columnCount(); ++c)
            pickInterval(*grid, 1, c, state);
        FUZZ_CHECK(state.interval.lparCount >= 0 && state.interval.lparCount <= kMaxIntervalLpars);
    }

    Model model;
    state.xetaOptions = {1, 0, 0, 50, 2};
    const int before = port.messages;
    const bool specialty = loadSpecialtyLparExtract(state, model, kXetaType, FileContent{text, {}}, port);
    FUZZ_CHECK(specialty == (port.messages == before));
    FUZZ_CHECK(model.xeta.lparCount >= 0 && model.xeta.lparCount <= kMaxIntervalLpars);

    const int beforeLoad = port.messages;
    const bool loaded = loadWorkloadExtract(state, FileContent{text, {}}, port);
    FUZZ_CHECK(loaded == (port.messages == beforeLoad));
    if (!loaded)
        return 0;
    const WorkloadSelection& sel = state.selection;
    FUZZ_CHECK(sel.rowCount >= 2 && sel.rowCount <= kMaxSelectionRows + 1);
    const auto cells = workloadGridCells(state);
    FUZZ_CHECK(cells.size() == static_cast<std::size_t>(sel.rowCount - 1 + 9));
    for (const auto& row : cells)
        FUZZ_CHECK(row.size() == sel.header.size() - 2);

    // The same bytes as the general extract and as its companion: the check that the companion
    // belongs to the extract reads both, and a companion it takes is read for the interval.
    const auto folder = fuzz::scratchFolder();
    std::ofstream(folder / "F.RPT", std::ios::binary) << text;
    std::ofstream(folder / "F.LPR", std::ios::binary) << text;
    state.fields.cpuReportFile = (folder / "F.RPT").string();
    state.interval.gridRow = 1;
    for (int i = 1; i < sel.rowCount; ++i)
        state.selection.rows[static_cast<std::size_t>(i)].marked = (i % 2) == 1;
    CalibrationSettings cal;
    if (BuildModel(state, model, cal, port)) {
        FUZZ_CHECK(model.configuration.workloadCount >= 0 &&
                   model.configuration.workloadCount <= kMaxWorkloads);
        FUZZ_CHECK(model.configuration.lparRows >= 0 && model.configuration.lparRows <= kMaxLpars);
        FUZZ_CHECK(model.xeta.lparRows >= 0 && model.xeta.lparRows <= kMaxLpars);
        for (int i = 2; i <= model.configuration.lparRows; ++i)
            FUZZ_CHECK(!(model.lpars[i].mips < 0));
        for (int w = 1; w <= model.configuration.workloadCount; ++w)
            FUZZ_CHECK(!std::isnan(model.workloads[w].pathLength) &&
                       !std::isnan(model.workloads[w].arrivalRate));
    }
    return 0;
}
