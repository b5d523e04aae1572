#include "screens/general/screen3s.h"

namespace quellsim {

Screen3s::Screen3s(AppContext& app, QWidget* parent) : DefinitionScreen(app, parent) {
    setObjectName("screen3s");
    setWindowTitle("LPAR Definition Screen (3 of 3)");
}
int Screen3s::firstShown() const {
    return 1;
}
void Screen3s::setLabelTabStops(bool) {}

} // namespace quellsim
