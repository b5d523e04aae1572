/*
 * Only names and titles the workload screen; its page always starts at workload 1, and label tab
 * stops are left as they are.
 */
#include "screens/general/screen2s.h"

namespace quellsim {

Screen2s::Screen2s(AppContext& app, QWidget* parent) : DefinitionScreen(app, parent) {
    setObjectName("screen2s");
    setWindowTitle("Workload Definition Screen (2 of 3)");
}
int Screen2s::firstShown() const {
    return 1;
}
void Screen2s::setLabelTabStops(bool) {}

} // namespace quellsim
