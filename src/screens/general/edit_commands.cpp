/*
 * Sends the Edit menu's Copy, Cut and Insert to the workload table or the general LPAR table,
 * depending on the active window. Afterwards it keeps the row selection and the multiplier's
 * numbers on the same rows. Each command clamps the selection to rows in use and asks the model
 * layer for a refusal. It then stores the visible page, runs the row operation, refills the pages
 * and the count box, and marks the model changed. Copy returns straight after the copy, since it
 * touches only the clipboard.
 */
#include "screens/general/edit_commands.h"

#include <QComboBox>
#include <QLineEdit>

#include "model/row_ops.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

// A refusal can show a message, beep, or both. The message needs a port, but the beep does not.
void refuse(AppContext& app, const EditRefusal& refusal) {
    if (app.port)
        app.port->message(refusal.title, refusal.text, MessageButtons::Ok);
    if (refusal.beep)
        beep(app);
}

// Numbers are 1-based while the selection helpers work 0-based, so the number is shifted down,
// adjusted and shifted back: number 3 goes to the helper as selection 2.
std::int16_t numberAfter(std::int16_t number, bool insert, int row) {
    const std::int16_t selection = static_cast<std::int16_t>(number - 1);
    return static_cast<std::int16_t>(
        (insert ? selectionAfterInsert(selection, row) : selectionAfterDelete(selection, row)) + 1);
}

void workloadCommand(AppContext& app, EditCommand command) {
    Model& m = app.model;
    // A selection left naming a workload no longer in use (the count was lowered) is no selection.
    app.rows.workload = selectionInUse(app.rows.workload, m.configuration.workloadCount);
    if (auto refusal = workloadEditRefusal(command, m, app.rows.workload, app.workloadClipboard)) {
        refuse(app, *refusal);
        return;
    }
    // Edits typed on the page reach the model before any row moves.
    StoreWorkloadScreenPage(app);
    // n is the 1-based number of the selected workload, and an inserted row becomes number n + 1.
    const int n = app.rows.workload + 1;
    switch (command) {
    case EditCommand::Copy:
        copyWorkload(m, app.rows.workload, app.workloadClipboard);
        return;
    case EditCommand::Cut:
        cutWorkload(m, app.rows.workload, app.workloadClipboard);
        followWorkloadDelete(app, n);
        break;
    case EditCommand::Insert:
        insertWorkload(m, app.rows.workload, app.workloadClipboard);
        followWorkloadInsert(app, n + 1);
        break;
    }
    auto* s2 = app.screens->get<Screen2s>();
    refillWorkloadPages(app, s2->firstShown());
    // The workload count changed, so the configuration screen's count box is rewritten to match.
    app.screens->get<Screen1s>()->numwkl()->setEditText(masked(m.configuration.workloadCount, "#0"));
    m.changed = 1;
}

void lparCommand(AppContext& app, EditCommand command) {
    Model& m = app.model;
    app.rows.lpar = selectionInUse(app.rows.lpar, m.configuration.lparRows);
    if (auto refusal = lparEditRefusal(command, m, app.rows.lpar, app.lparClipboard)) {
        refuse(app, *refusal);
        return;
    }
    StoreLparScreenPage(app);
    const int n = app.rows.lpar + 1;
    switch (command) {
    case EditCommand::Copy:
        copyLpar(m, app.rows.lpar, app.lparClipboard);
        return;
    case EditCommand::Cut:
        cutLpar(m, app.rows.lpar, app.lparClipboard);
        followLparDelete(app, kGeneralType, n);
        break;
    case EditCommand::Insert:
        insertLpar(m, app.rows.lpar, app.lparClipboard);
        followLparInsert(app, kGeneralType, n + 1);
        break;
    }
    app.screens->get<Screen1s>()->numlpars()->setEditText(masked(m.configuration.lparRows, "#0"));
    // A page left without an LPAR gives way to the one before it (the fill moves it there).
    FillLparScreenPage(app, app.screens->get<Screen3s>()->firstShown());
    m.changed = 1;
}

} // namespace

void runEditCommand(AppContext& app, EditCommand command, const QString& activeWindow) {
    // The configuration screen has no table, so every command there is refused.
    if (activeWindow == "screen1s") {
        refuse(app, configurationScreenRefusal());
        return;
    }
    if (activeWindow == "screen2s")
        workloadCommand(app, command);
    else
        lparCommand(app, command);
}

void refillWorkloadPages(AppContext& app, int first) {
    // For example, first 21 with only 20 workloads left restarts at page 1.
    if (first > app.model.configuration.workloadCount)
        first = 1;
    FillWorkloadScreenPage(app, first);
    FillSpecialtyWorkloadPages(app, first);
}

void followWorkloadDelete(AppContext& app, int deleted) {
    app.multiplier.workloadNumber = numberAfter(app.multiplier.workloadNumber, false, deleted);
}

void followWorkloadInsert(AppContext& app, int inserted) {
    app.multiplier.workloadNumber = numberAfter(app.multiplier.workloadNumber, true, inserted);
}

void followLparDelete(AppContext& app, int type, int deleted) {
    // Only the general table's row selection follows, while the multiplier follows whichever type
    // it is set to.
    if (type == kGeneralType)
        app.rows.lpar = selectionAfterDelete(app.rows.lpar, deleted);
    if (app.multiplier.lparType == type)
        app.multiplier.lparNumber = numberAfter(app.multiplier.lparNumber, false, deleted);
}

void followLparInsert(AppContext& app, int type, int inserted) {
    if (type == kGeneralType)
        app.rows.lpar = selectionAfterInsert(app.rows.lpar, inserted);
    if (app.multiplier.lparType == type)
        app.multiplier.lparNumber = numberAfter(app.multiplier.lparNumber, true, inserted);
}

} // namespace quellsim
