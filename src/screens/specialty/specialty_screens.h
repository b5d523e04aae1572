#pragma once
// The XETA and YOTA definition screens and the operations the rest of the program calls on
// them: filling their pages from the model, storing them back, gathering and syncing their
// counts, their captions and the menu items that bring them up. Every operation is told once
// for a type (1 XETA, 2 YOTA) and named for each type as the rest of the program knows it.

#include "screens/specialty/specialty_config_screen.h"
#include "screens/specialty/specialty_lpar_screen.h"
#include "screens/specialty/specialty_workload_screen.h"

namespace quellsim {

struct AppContext;

// The screens of a type (1 XETA, 2 YOTA), created on first use.
SpecialtyConfigScreen* specialtyConfigScreen(AppContext& app, int type);
SpecialtyWorkloadScreen* specialtyWorkloadScreen(AppContext& app, int type);
SpecialtyLparScreen* specialtyLparScreen(AppContext& app, int type);

// The configuration screen of a type from the model (a type not available first takes its
// default processor), then the first pages of its workload and LPAR screens. The screens of a
// type the model does not have are hidden: a model read or built without the type leaves none
// of them in reach until their menu items bring them back.
void FillSpecialtyConfigurationScreen(AppContext& app, int type);
inline void FillXetaConfigurationScreen(AppContext& app) {
    FillSpecialtyConfigurationScreen(app, 1);
}
inline void FillYotaConfigurationScreen(AppContext& app) {
    FillSpecialtyConfigurationScreen(app, 2);
}

// Up to 20 workloads from number `first`, with the type's path length as the one input column.
void FillSpecialtyWorkloadScreenPage(AppContext& app, int type, int first);
inline void FillXetaWorkloadScreenPage(AppContext& app, int first) {
    FillSpecialtyWorkloadScreenPage(app, 1, first);
}
inline void FillYotaWorkloadScreenPage(AppContext& app, int first) {
    FillSpecialtyWorkloadScreenPage(app, 2, first);
}
// Both specialty workload pages at `first`, as every page change of the general screen asks.
void FillSpecialtyWorkloadPages(AppContext& app, int first);

// The path lengths of the visible rows into the workloads they show; Model.changed is kept.
void StoreSpecialtyWorkloadScreenPage(AppContext& app, int type);
inline void StoreXetaWorkloadScreenPage(AppContext& app) {
    StoreSpecialtyWorkloadScreenPage(app, 1);
}
inline void StoreYotaWorkloadScreenPage(AppContext& app) {
    StoreSpecialtyWorkloadScreenPage(app, 2);
}

// The type's LPAR overhead and up to 15 of its LPARs from number `first`.
void FillSpecialtyLparScreenPage(AppContext& app, int type, int first);
inline void FillXetaLparScreenPage(AppContext& app, int first) {
    FillSpecialtyLparScreenPage(app, 1, first);
}
inline void FillYotaLparScreenPage(AppContext& app, int first) {
    FillSpecialtyLparScreenPage(app, 2, first);
}

// The overhead and the visible rows back into the type's LPAR table; Model.changed is kept.
void StoreSpecialtyLparScreenPage(AppContext& app, int type);
inline void StoreXetaLparScreenPage(AppContext& app) {
    StoreSpecialtyLparScreenPage(app, 1);
}
inline void StoreYotaLparScreenPage(AppContext& app) {
    StoreSpecialtyLparScreenPage(app, 2);
}

// The gathering's part for the specialty types: each configuration screen into its
// configuration, the path lengths shown, and the LPAR pages. No check is made; Model.changed
// is kept. A screen never filled is first filled from the model, so it gives back what it holds.
void StoreSpecialtyScreens(AppContext& app);

// The count sync's part for the specialty types: the LPAR counts typed on `xconfig` and
// `yconfig` applied to their tables.
void SyncSpecialtyLparCounts(AppContext& app);

// Captions "XETA Configuration Screen  Config Filename = " and its kin for the three screens of
// a specialty type, followed by Model.fileName; setXetaCaptions for the XETA ones.
void setSpecialtyCaptions(AppContext& app, int type);
void setXetaCaptions(AppContext& app);

// The View menu's Expanded Tab switch on the XETA screens (the YOTA screens keep what their
// load gave them).
void applySpecialtyExpandedTab(AppContext& app, bool on);

// The XETA and YOTA menu items: the configuration, workload and LPAR screens of a type.
void showSpecialtyConfiguration(AppContext& app, int type);
void showSpecialtyWorkloads(AppContext& app, int type);
void showSpecialtyLpars(AppContext& app, int type);

} // namespace quellsim
