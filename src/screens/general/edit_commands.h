#pragma once
// The Edit menu's Copy, Cut and Insert, and the refills that follow every change of the
// workload table made from the definition screens.

#include <QString>

#include "model/edit_clipboard.h"

namespace quellsim {

struct AppContext;

// Copy, Cut or Insert with the window named `activeWindow` in front: the workload table from
// the workload screen, nothing from the configuration screen, the general LPAR table from any
// other window. A refused command only shows why.
void runEditCommand(AppContext& app, EditCommand command, const QString& activeWindow);

// Every screen that pages through the workloads shows the page starting at `first` again; a page
// left without a workload (its only workload went) gives way to the first page.
void refillWorkloadPages(AppContext& app, int first);

// After the workload table changed under them: the multiplier's workload keeps naming the same
// workload (none when it went), as the row selection does.
void followWorkloadDelete(AppContext& app, int deleted);
void followWorkloadInsert(AppContext& app, int inserted);
// The same for the general LPAR table.
void followLparDelete(AppContext& app, int type, int deleted);
void followLparInsert(AppContext& app, int type, int inserted);

} // namespace quellsim
