#pragma once
// Label boxes: captions drawn as read-only, borderless text boxes, so that Expanded Tab
// mode can make them Tab stops. Outside that mode Tab skips them, a click still focuses them.

#include <QColor>
#include <QLineEdit>
#include <QString>

namespace quellsim {

QLineEdit* makeLabelBox(const QString& objectName, const QString& text, QWidget* parent);
// Whether `widget` is a label box: a caption, not a field the person types in.
bool isLabelBox(const QWidget* widget);

// The widest workload name (8 characters of the widest letter), and a model file path of a
// usual length, for sizing the boxes that show them.
inline const QString kWidestWorkloadName = QStringLiteral("WWWWWWWW");
inline const QString kTypicalPath = QStringLiteral("/home/user/models/capacity/2027/ORDERS01.SIM");

// The width a text box needs to show `text` whole in its current font: the text, the box's
// frame, text margins and the small inner margin the toolkit keeps on each side. Call it once
// the box has its final font.
int boxWidthFor(const QLineEdit* box, const QString& text);
// Keeps the box at least that wide.
void fitBoxToText(QLineEdit* box, const QString& text);

// Draws the box's text in `colour`, whether its window is active or not and whether the box is
// enabled or not: a caption the window's design draws red or blue, a read-only box of figures drawn
// blue.
void setTextColour(QLineEdit* box, const QColor& colour);

// Makes a widget a Tab stop or not; it stays reachable by a click either way.
void setTabStop(QWidget* widget, bool tabStop);

} // namespace quellsim
