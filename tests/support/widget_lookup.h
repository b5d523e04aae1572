#pragma once
// Finding the program's controls by name in widget tests.

#include <QApplication>
#include <QString>
#include <QWidget>

namespace quellsim::test {

// A control by its name; an element of a control array by its array name and index ("xcount_3").
template <class W = QWidget> W* named(QWidget* root, const QString& name, int index = -1) {
    if (!root)
        return nullptr;
    return root->findChild<W*>(index < 0 ? name : QString("%1_%2").arg(name).arg(index));
}

// Lets pending events run and carries out the deletions they asked for.
inline void flushDeletes() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace quellsim::test
