/*
 * Builds the general candidate list with its title and five headings, and links each row's D and R
 * buttons to deleteRow and repeatRow. Both operations follow the same order. They hide the grid
 * and find the XETA and YOTA screens if those are registered. They then read all eight rows of
 * every screen found into one snapshot, let deleteProcessorRow or repeatProcessorRow rearrange
 * that snapshot, write it back, and show app_.wizard.processorCount rows. Working on a whole
 * snapshot moves the three screens' rows together.
 */
#include "miwizard/ui/cputablwiz.h"

#include <QPushButton>

#include "miwizard/ui/specialty_cputablwiz.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "shell/wizard_processor_grid.h"
#include "wizard/processor_list.h"

namespace quellsim {

namespace {

// Candidate processor p as the three screens hold it.
struct CandidateRow {
    ProcessorRowText general;
    ProcessorRowText xeta;
    ProcessorRowText yota;
    // The Y/N choice of the candidate on a choice screen; it stays false when that screen is not
    // registered.
    bool xetaChosen = false;
    bool yotaChosen = false;
};
using CandidateRows = std::array<CandidateRow, kMaxWizardProcessors>;

} // namespace

Cputablwiz::Cputablwiz(AppContext& app, QWidget* parent)
    : CandidateProcessorScreen(app, kGeneralType, "cputablwiz", "CPU Selection Form", parent) {
    // Caption indices 0..4 are the headings and 5 is the title. "Del/Rep" spans columns 0 and 1,
    // over the two button columns.
    addTitle(5, "Select up to 8 Processors (General Purpose CPs)");
    addHeading(0, "Del/Rep", 0, 2);
    addHeading(1, "Proc #", 2);
    addHeading(2, "Proc Description", 3);
    addHeading(3, "CPU Speed (mips)", 5);
    addHeading(4, "# Of CPUs (1-64)", 6);
    for (int r = 0; r < kRows; ++r) {
        connect(row(r).del, &QPushButton::clicked, this, [this, r] { deleteRow(r); });
        connect(row(r).rep, &QPushButton::clicked, this, [this, r] { repeatRow(r); });
    }
}

namespace {

// A screen that is absent leaves its part of every row at the default: empty texts and false.
CandidateRows readRows(const Cputablwiz& general, const SpecialtyCputablwiz* xeta,
                       const SpecialtyCputablwiz* yota) {
    CandidateRows rows{};
    for (int r = 0; r < kMaxWizardProcessors; ++r) {
        CandidateRow& row = rows[static_cast<std::size_t>(r)];
        row.general = general.rowText(r);
        if (xeta) {
            row.xeta = xeta->rowText(r);
            row.xetaChosen = xeta->yesChosen(r);
        }
        if (yota) {
            row.yota = yota->rowText(r);
            row.yotaChosen = yota->yesChosen(r);
        }
    }
    return rows;
}

void writeRows(const CandidateRows& rows, int count, Cputablwiz& general, SpecialtyCputablwiz* xeta,
               SpecialtyCputablwiz* yota) {
    // All eight rows are written, hidden ones included, so rows past the count keep the texts that
    // moved there.
    for (int r = 0; r < kMaxWizardProcessors; ++r) {
        const CandidateRow& row = rows[static_cast<std::size_t>(r)];
        general.setRowText(r, row.general);
        if (xeta) {
            xeta->setRowText(r, row.xeta);
            xeta->choose(r, row.xetaChosen);
        }
        if (yota) {
            yota->setRowText(r, row.yota);
            yota->choose(r, row.yotaChosen);
        }
    }
    // A static_cast of a null pointer stays null, so the check skips screens that are not
    // registered.
    for (CandidateProcessorScreen* s :
         {static_cast<CandidateProcessorScreen*>(&general), static_cast<CandidateProcessorScreen*>(xeta),
          static_cast<CandidateProcessorScreen*>(yota)})
        if (s)
            s->showRows(count);
}

} // namespace

void Cputablwiz::deleteRow(int r) {
    grid()->hide();
    auto* xeta = app_.screens ? app_.screens->find<Xcputablwiz>() : nullptr;
    auto* yota = app_.screens ? app_.screens->find<Ycputablwiz>() : nullptr;
    CandidateRows rows = readRows(*this, xeta, yota);
    // If the operation reports failure, nothing is written back and no count is announced.
    // Otherwise the rows are shown for the count as it then stands in app_.wizard.processorCount.
    if (!deleteProcessorRow(rows, app_.wizard.processorCount, r))
        return;
    writeRows(rows, app_.wizard.processorCount, *this, xeta, yota);
    // The callback is optional; when it is unset, the new count is simply not reported.
    if (onProcessorCount)
        onProcessorCount(app_.wizard.processorCount);
}

void Cputablwiz::repeatRow(int r) {
    grid()->hide();
    auto* xeta = app_.screens ? app_.screens->find<Xcputablwiz>() : nullptr;
    auto* yota = app_.screens ? app_.screens->find<Ycputablwiz>() : nullptr;
    CandidateRows rows = readRows(*this, xeta, yota);
    // Repeat follows the same path as Delete, including skipping the write-back when the operation
    // reports failure.
    if (!repeatProcessorRow(rows, app_.wizard.processorCount, r))
        return;
    writeRows(rows, app_.wizard.processorCount, *this, xeta, yota);
    if (onProcessorCount)
        onProcessorCount(app_.wizard.processorCount);
}

} // namespace quellsim
