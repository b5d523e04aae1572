#pragma once
// The general definition screens and the operations the rest of the program calls on them:
// filling a page from the model, storing a page back, gathering and checking everything shown,
// and applying the typed counts to the tables.

#include "model/count_sync.h"
#include "model/pages.h"
#include "screens/general/screen1s.h"
#include "screens/general/screen2s.h"
#include "screens/general/screen3s.h"

namespace quellsim {

struct AppContext;

// Model to the configuration screen, and the captions of the definition screens.
void FillConfigurationScreen(AppContext& app);
// Shows up to 20 workloads from workload number `first` on `screen2s`.
void FillWorkloadScreenPage(AppContext& app, int first);
// Shows the LPAR overhead and up to 15 general LPARs from LPAR number `first` on `screen3s`.
void FillLparScreenPage(AppContext& app, int first);
// The visible rows of `screen2s` back into the workloads they show; Model.changed is kept.
void StoreWorkloadScreenPage(AppContext& app);
// The overhead and the visible rows of `screen3s` back into the general LPAR table.
void StoreLparScreenPage(AppContext& app);
// Everything shown into the model, with the configuration checks: app.run.statusCode is 0 when
// all passed, 9 after the first failure (reported with a beep and a "SCREEN 1 ERROR" message).
void StoreAndValidateModel(AppContext& app);
// What a run asks of the workload screen of a type (0 general, 1 XETA, 2 YOTA), which it never
// loads: the number of the first workload its page shows (0 while it is not loaded), and a
// corrected path length, in the field's own mask, into row `row` of the page (0 to 19).
int workloadScreenFirstShown(AppContext& app, int type);
void showWorkloadPathLength(AppContext& app, int type, int row, const std::string& text);

// Applies the counts typed on the configuration screen to the workload and LPAR tables.
void SyncModelCounts(AppContext& app);
// The count rule of one count box of the configuration screen, run when the box is left and by
// the count sync: the box read once (readWorkloadCountBox, readLparCountBox), a new count taken
// into the table (grown by copies of its last row) and the page refilled; a box that agrees with
// the model changes nothing.
void applyWorkloadCountBox(AppContext& app);
void applyLparCountBox(AppContext& app);
// The configuration screen's LPAR count box shows `count` ("#0"), the other boxes keeping what
// they show: the next count sync and gathering take the general LPARs from it, as from a count
// the person typed.
void showLparCountBox(AppContext& app, int count);
// The general CP count as the user has entered it on the configuration screen (the model's count
// while the screen was never filled): the cap of every LPAR's logical CPs.
CountReading enteredCpuCount(AppContext& app);
// The View menu's Expanded Tab switch: the label boxes of the general screens become Tab stops
// (on) or stop being Tab stops (off). The caller keeps app.view.expandedTab.
void applyExpandedTab(AppContext& app, bool on);

} // namespace quellsim
