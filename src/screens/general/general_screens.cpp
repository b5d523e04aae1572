#include "screens/general/general_screens.h"

#include "shell/app_context.h"

namespace quellsim {

void FillConfigurationScreen(AppContext&) {}
void FillWorkloadScreenPage(AppContext&, int) {}
void FillLparScreenPage(AppContext&, int) {}
void StoreWorkloadScreenPage(AppContext&) {}
void StoreLparScreenPage(AppContext&) {}
void StoreAndValidateModel(AppContext& app) {
    app.run.statusCode = 0;
}
void SyncModelCounts(AppContext&) {}
void applyExpandedTab(AppContext&, bool) {}

} // namespace quellsim
