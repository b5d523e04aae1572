#include "shell/label_box.h"

namespace quellsim {

QLineEdit* makeLabelBox(const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setStyleSheet("background: transparent;");
    setTabStop(box, false);
    return box;
}

void setTabStop(QWidget* widget, bool tabStop) {
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace quellsim
