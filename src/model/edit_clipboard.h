#pragma once
// The Edit menu's one-record clipboards: Copy, Cut and Insert of one workload or one general
// LPAR, kept inside the program (the system clipboard is never used).

#include <cstdint>
#include <optional>
#include <string>

#include "model/model.h"

namespace quellsim {

struct WorkloadClipboard {
    FixedText<8> name;
    std::int16_t priority = 0;
    double pathLength = 0;
    double xetaPathLength = 0;
    double yotaPathLength = 0; // so that a pasted workload keeps its YOTA work too
    double arrivalRate = 0;
    double ioRate = 0;
    double pageFaultRate = 0;
    double diskResponseTime = 0;
    double eStorRate = 0;
    std::int16_t userCount = 0; // whole users or batch jobs
    FixedText<1> transactionType;
    std::int16_t full = 0; // 1 once Copy or Cut filled it
};

struct LparClipboard {
    std::int16_t logicalCpus = 0; // whole logical CPs
    float weight = 0;
    float mips = 0;
    std::string name;
    std::int16_t full = 0;
    FixedText<1> capped;
};

enum class EditCommand { Copy, Cut, Insert };

// Why a command is refused: a message box text and title, and whether a beep follows the box.
struct EditRefusal {
    std::string text;
    std::string title;
    bool beep = false;
};

// The refusal of an Edit command with the configuration screen active.
EditRefusal configurationScreenRefusal();

// Whether the command may run on the workload table with `selection` (workload number - 1, -1
// for none); the first refusal that applies, or none. The selection must already be checked
// against the rows in use (selectionInUse).
std::optional<EditRefusal> workloadEditRefusal(EditCommand command, const Model& m, std::int16_t selection,
                                               const WorkloadClipboard& clipboard);
// The same for the general LPAR table.
std::optional<EditRefusal> lparEditRefusal(EditCommand command, const Model& m, std::int16_t selection,
                                           const LparClipboard& clipboard);

// Each command acts on the selected row, and is refused (false, nothing changed) where the
// matching refusal above would be given. Cut and Insert clear the selection; Copy keeps it.
bool copyWorkload(const Model& m, std::int16_t selection, WorkloadClipboard& clipboard);
bool cutWorkload(Model& m, std::int16_t& selection, WorkloadClipboard& clipboard);
// Puts the clipboard's workload in right after the selected one.
bool insertWorkload(Model& m, std::int16_t& selection, const WorkloadClipboard& clipboard);

// LPAR Cut and Insert change the rows in use, not the LPAR count as entered.
bool copyLpar(const Model& m, std::int16_t selection, LparClipboard& clipboard);
bool cutLpar(Model& m, std::int16_t& selection, LparClipboard& clipboard);
bool insertLpar(Model& m, std::int16_t& selection, const LparClipboard& clipboard);

} // namespace quellsim
