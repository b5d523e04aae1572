#include "screens/general/definition_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>

#include "shell/app_context.h"

namespace quellsim {

DefinitionScreen::DefinitionScreen(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    // A click on the grey beside the fields leaves the focus in the field the person was in: a
    // screen that took it left no field with the focus, and the keys typed next went nowhere.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
}

// By the time this runs the derived screen is gone, but QWidget's destructor has still to delete
// the controls, and deleting the focused one moves the focus, which makes controls emit (the count
// boxes report `activated` as they lose it) and may make other windows emit in turn. A slot of the
// derived screen called then would run on an object that no longer exists, so the screen first
// stops listening: to its own controls and their helper objects, and to every other window (the
// specialty screens follow the general ones).
DefinitionScreen::~DefinitionScreen() {
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets)
        if (w != this && !isAncestorOf(w))
            QObject::disconnect(w, nullptr, this, nullptr);
}

// Designs are in twips; the start-up factors stretch them to the screen.
int DefinitionScreen::scaledX(double twips) const {
    return qRound(app_.scale.pixels(twips, app_.scale.horizontalFactor));
}
int DefinitionScreen::scaledY(double twips) const {
    return qRound(app_.scale.pixels(twips, app_.scale.verticalFactor));
}

void DefinitionScreen::applyScreenFont() {
    if (app_.scale.fontSize <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(app_.scale.fontSize);
    setFont(f);
}

void DefinitionScreen::closeEvent(QCloseEvent* event) {
    // The window itself never closes; closing it means ending the program. The Quit command
    // asks about unsaved edits first and may be cancelled, leaving everything as it was.
    event->ignore();
    if (quitting_)
        return;
    quitting_ = true;
    if (app_.quitProgram)
        app_.quitProgram();
    else
        QCoreApplication::exit(0);
    quitting_ = false;
}

} // namespace quellsim
