#pragma once
// The pages of the run wizard's LPAR steps (general, XETA, YOTA) as text, the steps' header of
// the specialty type's processor, and the rules of the steps that need no window: the logical
// CPs of a candidate processor rescaled from the baseline, a specialty type switched on with its
// defaults, the logical-CP cap and a pick from a processor grid.

#include <array>
#include <optional>
#include <string>

#include "model/model.h"
#include "model/pages.h"
#include "model/processor_table.h"
#include "model/specialty_config.h"
#include "wizard/growth_plan.h"
#include "wizard/wizard_state.h"

namespace quellsim {

struct WizardLparPage {
    static constexpr int kRows = 15;
    struct Row {
        bool shown = false;
        std::string number;      // LPNUM, plain digits
        std::string name;        // lpnm (shown only, never stored back)
        std::string logicalCpus; // LCPUNUM, "#0.00"
        std::string weight;      // lpwt, "####0.0"
        bool capped = false;     // Option1 "Y" chosen, else Option2 "N"
    };
    std::array<Row, kRows> rows{};
    LparPageButtons buttons;
    // The overhead field `lpohper`: stored by the general store, shown by the specialty fills.
    std::string overhead;
    // XETA only: crossover (Opt3 / Opt4) and honour priority (Opt5 / Opt6).
    bool crossover = false;
    bool honorPriority = false;
};

// The specialty type's own processor in the header of the XETA and YOTA steps.
struct SpecialtyProcessorText {
    std::string description; // cpudescr, without trailing blanks
    std::string speed;       // CPUSPEED, "###0.00"
    std::string cpus;        // numcpus, "#####0"
};

// The rows in use of the kind's LPAR table (a reference into the model).
std::int16_t& wizardLparRows(Model& model, ProcessorType kind);

// Fills the page from LPAR `first` of the kind. A table with 0 rows in use gets 1 first, in the
// model. The XETA fill also sets the two options, the specialty fills the overhead text.
void FillWizardLparPage(WizardLparPage& page, Model& model, ProcessorType kind, int first);
// The processor fields of the XETA or YOTA step's header.
SpecialtyProcessorText specialtyProcessorText(const Model& model, ProcessorType kind);

// Stores the shown rows from the LPAR number in row 0 on: logical CPs (capped at the type's
// number of CPs, the row's text then reading that count with one leading blank), weight and
// capping. The general store first takes the overhead text; the XETA store ends with the options.
void StoreWizardLparPage(WizardLparPage& page, Model& model, ProcessorType kind);

// The XETA or YOTA step's OK before its page store: overhead (leading number), description,
// and the speed and number of CPs, which must each be one number. False, with nothing stored,
// when the speed or the number of CPs is not a number (or the count is beyond 16 bits); the
// step then stays open.
bool storeSpecialtyProcessor(Model& model, ProcessorType kind, const std::string& overhead,
                             const SpecialtyProcessorText& processor);

// The baseline's logical CPs of general LPARs 1..lparRows over its number of general CPs. A
// baseline without CPs gives each LPAR the ratio 1 (all of the candidate's CPs), so nothing
// divides by zero.
void noteBaselineLcpuRatios(const Model& baseline, WizardState& wizard);

// The general step's load: rows in use from the LPAR count (1 when 0), and every general LPAR's
// logical CPs rescaled to the candidate: the smallest whole number not below candidate CPs times
// the baseline ratio (that product rounded to single precision), at most the candidate's CPs.
void rescaleLogicalCpus(Model& model, const WizardState& wizard);

// Switches XETA or YOTA on for the candidate: nothing when already available; otherwise the
// type's defaults ("Q334-V20", 650 MIPS, 1 CP, no overhead, XETA options off) and one row per
// general LPAR with 1 logical CP, the general row's weight, 50 MIPS, not capped.
void switchSpecialtyOn(Model& model, ProcessorType kind);

// The logical-CP box when it loses the focus: the text of the CPU count through "#0.00" when
// that count is below the box's value, else no change.
std::optional<std::string> cappedLogicalCpuText(const std::string& logicalCpus, const std::string& cpuCount);

// A pick from a processor grid row: the number of CPs read from the last 2 characters of the
// CP column (no pick when it reads as no CP), the 12-character description, and the MIPS of one
// CP from the last 8 characters of the total MIPS column.
std::optional<ProcessorPick> pickProcessor(const ProcessorRow& row);
// The CP count a grid row reads (0 for none), which a specialty pick writes into the model even
// when it picks nothing.
std::int16_t processorRowCpus(const ProcessorRow& row);

// The grid row the load positions on: the last row whose trimmed description equals the
// trimmed `description`, else `fallback`.
int lastMatchingProcessorRow(const ProcessorList& list, std::string_view description, int fallback);

} // namespace quellsim
