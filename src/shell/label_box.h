#pragma once
// Label boxes: captions drawn as read-only, borderless text boxes, so that Expanded Tab
// mode can make them Tab stops. Outside that mode Tab skips them, a click still focuses them.

#include <QLineEdit>
#include <QString>

namespace quellsim {

QLineEdit* makeLabelBox(const QString& objectName, const QString& text, QWidget* parent);

// Makes a widget a Tab stop or not; it stays reachable by a click either way.
void setTabStop(QWidget* widget, bool tabStop);

} // namespace quellsim
