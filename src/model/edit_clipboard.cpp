/*
 * Copies, cuts and inserts one workload or one general LPAR row through one-record clipboards held
 * by the program. Each command first asks the matching refusal function and acts only when no
 * refusal comes back, so a refused command changes neither the model nor the clipboard. Selections
 * are 0-based while table rows start at 1: the selected row is selection + 1, and an insert lands
 * at selection + 2 after the rows from there down each move one row lower. Cut and Insert reset
 * the selection to -1; Insert raises the workload count or the general LPAR rows in use by one.
 */
#include "model/edit_clipboard.h"

#include <algorithm>

#include "common/numbers.h"
#include "model/row_ops.h"

namespace quellsim {

namespace {

constexpr const char* kInvalidFunction = "Invalid Function";
constexpr const char* kInvalid = "Invalid";

// Keeps the rows in use within 0..60 whatever the configuration holds, so the refusal checks and
// the insert loop stay inside the table's 61 entries.
int generalLparRows(const Model& m) {
    return std::clamp<int>(m.configuration.lparRows, 0, kMaxLpars);
}

// The user count goes through roundToInt16 into the clipboard's 16-bit field.
void fillClipboard(const Workload& w, WorkloadClipboard& c) {
    c.name = w.name;
    c.priority = w.priority;
    c.pathLength = w.pathLength;
    c.xetaPathLength = w.xetaPathLength;
    c.yotaPathLength = w.yotaPathLength;
    c.arrivalRate = w.arrivalRate;
    c.ioRate = w.ioRate;
    c.pageFaultRate = w.pageFaultRate;
    c.diskResponseTime = w.diskResponseTime;
    c.eStorRate = w.eStorRate;
    c.userCount = roundToInt16(w.userCount);
    c.transactionType = w.transactionType;
    // Insert refuses while full is 0; nothing here clears it again, so once filled the clipboard
    // stays ready for any number of inserts.
    c.full = 1;
}

void fillClipboard(const Lpar& l, LparClipboard& c) {
    c.logicalCpus = roundToInt16(l.logicalCpus);
    c.weight = l.weight;
    // The clipboard holds MIPS as a float, so the double is narrowed through toSingle.
    c.mips = toSingle(l.mips);
    c.name = l.name;
    c.capped = l.capped;
    c.full = 1;
}

} // namespace

EditRefusal configurationScreenRefusal() {
    return {"Edit Function only Valid for Workload and LPAR Screens", kInvalidFunction, false};
}

// The checks run in a fixed order and the first that applies wins: a selection outside the rows in
// use (for example -1, nothing selected) is refused before the Cut and Insert rules, and without a
// beep; the later refusals beep. Copy needs only a valid selection.
std::optional<EditRefusal> workloadEditRefusal(EditCommand command, const Model& m, std::int16_t selection,
                                               const WorkloadClipboard& clipboard) {
    const int count = workloadsInUse(m);
    if (selection < 0 || selection >= count)
        return EditRefusal{"One Workload must be Selected to use Edit Function", kInvalidFunction, false};
    // Cut needs at least two workloads: with a count of 1 the only workload would go and the table
    // would be left empty.
    if (command == EditCommand::Cut && count <= 1)
        return EditRefusal{"Cannot Cut last remaining Workload", kInvalid, true};
    // With the count already at workloadRowLimit, one more row would not fit.
    if (command == EditCommand::Insert && count >= workloadRowLimit(m))
        return EditRefusal{"Workload count at maximum, cannot add another Workload", kInvalid, true};
    if (command == EditCommand::Insert && clipboard.full == 0)
        return EditRefusal{"No Workloads copied to Clipboard", kInvalid, true};
    return std::nullopt;
}

std::optional<EditRefusal> lparEditRefusal(EditCommand command, const Model& m, std::int16_t selection,
                                           const LparClipboard& clipboard) {
    const int rows = generalLparRows(m);
    if (selection < 0 || selection >= rows)
        return EditRefusal{"One LPAR must be Selected to use Edit Function", kInvalidFunction, false};
    // Selection 0, LPAR # 1, can be neither cut nor copied, though an insert after it is allowed;
    // Cut therefore needs no last-row check, since LPAR # 1 always remains.
    if (command != EditCommand::Insert && selection == 0)
        return EditRefusal{"Cannot Cut/Copy LPAR # 1", kInvalid, false};
    if (command == EditCommand::Insert && rows >= kMaxLpars)
        return EditRefusal{"LPAR count at maximum, cannot add another LPAR", kInvalid, true};
    if (command == EditCommand::Insert && clipboard.full == 0)
        return EditRefusal{"No LPARs copied to Clipboard", kInvalid, true};
    return std::nullopt;
}

bool copyWorkload(const Model& m, std::int16_t selection, WorkloadClipboard& clipboard) {
    if (workloadEditRefusal(EditCommand::Copy, m, selection, clipboard))
        return false;
    // Row 0 carries no model data, so selection 0 reads workload 1.
    fillClipboard(m.workloads[selection + 1], clipboard);
    return true;
}

bool cutWorkload(Model& m, std::int16_t& selection, WorkloadClipboard& clipboard) {
    if (workloadEditRefusal(EditCommand::Cut, m, selection, clipboard))
        return false;
    const int n = selection + 1;
    // The record goes to the clipboard before the row is deleted, so the cut data survives; the
    // selection is cleared because the row it named is gone.
    fillClipboard(m.workloads[n], clipboard);
    deleteWorkloadRow(m, n);
    selection = -1;
    return true;
}

bool insertWorkload(Model& m, std::int16_t& selection, const WorkloadClipboard& clipboard) {
    if (workloadEditRefusal(EditCommand::Insert, m, selection, clipboard))
        return false;
    const int count = workloadsInUse(m);
    // Example: with 5 workloads and selection 1 (workload 2), t is 3; rows 5, 4 and 3 move to 6, 5
    // and 4, and row 3 takes the clipboard's record.
    const int t = selection + 2;
    // The move runs from the bottom up so that no row is overwritten before it has been moved.
    for (int i = count; i >= t; --i)
        moveWorkloadRecord(m.workloads, i, i + 1);
    Workload& w = m.workloads[t];
    w.name = clipboard.name;
    w.priority = clipboard.priority;
    w.pathLength = clipboard.pathLength;
    w.xetaPathLength = clipboard.xetaPathLength;
    w.yotaPathLength = clipboard.yotaPathLength;
    w.arrivalRate = clipboard.arrivalRate;
    w.ioRate = clipboard.ioRate;
    w.pageFaultRate = clipboard.pageFaultRate;
    w.diskResponseTime = clipboard.diskResponseTime;
    w.eStorRate = clipboard.eStorRate;
    w.transactionType = clipboard.transactionType;
    w.userCount = clipboard.userCount;
    // Both user counts take the clipboard value, so the engine's working copy starts equal to the
    // entered count.
    w.simulatedUserCount = clipboard.userCount;
    // The refusal above guarantees count is below workloadRowLimit, so count + 1 is still within
    // that limit.
    m.configuration.workloadCount = static_cast<std::int16_t>(count + 1);
    selection = -1;
    return true;
}

bool copyLpar(const Model& m, std::int16_t selection, LparClipboard& clipboard) {
    if (lparEditRefusal(EditCommand::Copy, m, selection, clipboard))
        return false;
    fillClipboard(m.lpars[selection + 1], clipboard);
    return true;
}

bool cutLpar(Model& m, std::int16_t& selection, LparClipboard& clipboard) {
    if (lparEditRefusal(EditCommand::Cut, m, selection, clipboard))
        return false;
    const int n = selection + 1;
    fillClipboard(m.lpars[n], clipboard);
    deleteLparRow(m, kGeneralType, n);
    selection = -1;
    return true;
}

bool insertLpar(Model& m, std::int16_t& selection, const LparClipboard& clipboard) {
    if (lparEditRefusal(EditCommand::Insert, m, selection, clipboard))
        return false;
    const int rows = generalLparRows(m);
    // The same shift as insertWorkload, done with copyLparDefinition; the refusal keeps rows at 59
    // or fewer, so i + 1 never passes row 60.
    const int t = selection + 2;
    for (int i = rows; i >= t; --i)
        copyLparDefinition(m.lpars[i], m.lpars[i + 1]);
    Lpar& l = m.lpars[t];
    l.name = clipboard.name;
    l.logicalCpus = clipboard.logicalCpus;
    l.weight = clipboard.weight;
    l.mips = clipboard.mips;
    l.capped = clipboard.capped;
    // Only the rows in use grow; lparCount, the count as entered, stays as it is.
    m.configuration.lparRows = static_cast<std::int16_t>(rows + 1);
    selection = -1;
    return true;
}

} // namespace quellsim
