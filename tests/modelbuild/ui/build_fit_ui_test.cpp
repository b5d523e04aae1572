// The build's windows fit the screen and their caption and field texts fit their boxes.

#include "build_ui_fixture.h"
#include "shell/label_box.h"

namespace quellsim::test {
namespace {

using BuildFitTest = BuildUiTest;

// Clearing the changed flag keeps the save prompt from stopping openBuild, so the Build screen
// opens.
TEST_F(BuildFitTest, WindowsFitTheScreenAndTextsTheirBoxes) {
    start();
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    // A long report path gives the field-width check a long text to measure.
    b->cputext()->setText(QString::fromStdString((root / "extracts" / "LPAR.RPT").string()));
    // The general LPAR screen is built here with the Build as its parent. The other screens come
    // from the screen registry.
    QWidget* screensToCheck[] = {b, screens().get<Xetaopt>(), screens().get<Yotaopt>(),
                                 new BuildLparScreen(app(), kGeneralType, b), screens().get<Wkldsel>()};
    for (QWidget* w : screensToCheck) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        QApplication::processEvents();
        EXPECT_LE(w->frameGeometry().width(), app().scale.availableWidth);
        EXPECT_LE(w->frameGeometry().height(), app().scale.availableHeight);
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            // Hidden or empty boxes are skipped, so only shown text is measured against
            // boxWidthFor.
            if (!box->isVisible() || box->text().isEmpty())
                continue;
            EXPECT_GE(box->width(), boxWidthFor(box, box->text()))
                << box->objectName().toStdString() << ": " << box->text().toStdString();
        }
        w->hide();
    }
}

} // namespace
} // namespace quellsim::test
