#include "shell/fields_in_place.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace quellsim {

namespace {

// The fields at the size a window of their own gives them: the least their layout allows, which
// is the size such a window opens at. Asked for more, a layout spreads the fields apart.
class FieldsArea : public QWidget {
  public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return minimumSizeHint(); }
};

} // namespace

void keepFieldsInPlace(QWidget* window) {
    QLayout* layout = window ? window->layout() : nullptr;
    if (!layout)
        return;
    auto* content = new FieldsArea(window);
    content->setObjectName("content");
    // Taken off the window, the layout gives its controls to the content area.
    content->setLayout(layout);
    // A control with a style sheet of its own (a label box) that changes its parent is drawn in
    // the application's font when it is shown, not in its window's, while its width was fitted
    // to its text in the window's font: its style sheet set afresh makes it take its new
    // parent's font again.
    for (QWidget* w : content->findChildren<QWidget*>()) {
        const QString sheet = w->styleSheet();
        if (sheet.isEmpty())
            continue;
        w->setStyleSheet(QString());
        w->setStyleSheet(sheet);
    }
    // Below whatever else the window holds: a drop-down opened over the fields stays on top of
    // them and takes its clicks.
    content->lower();
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    // Aligned, the content keeps its own size in whatever room the window has.
    outer->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace quellsim
