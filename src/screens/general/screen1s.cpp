#include "screens/general/screen1s.h"

namespace quellsim {

Screen1s::Screen1s(AppContext& app, QWidget* parent) : DefinitionScreen(app, parent) {
    setObjectName("screen1s");
    setWindowTitle("Configuration Definition Screen (1 of 3) ");
}
void Screen1s::loadProcessorGrid() {}
void Screen1s::showGrid() {}
void Screen1s::hideGrid() {}
void Screen1s::setLabelTabStops(bool) {}
void Screen1s::focusInEvent(QFocusEvent* e) {
    DefinitionScreen::focusInEvent(e);
}
void Screen1s::mousePressEvent(QMouseEvent* e) {
    DefinitionScreen::mousePressEvent(e);
}

} // namespace quellsim
