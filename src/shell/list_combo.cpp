#include "shell/list_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "shell/label_box.h"
#include "shell/screen_text.h"

namespace quellsim {

ListCombo::ListCombo(QWidget* parent, const QString& name, const QStringList& items) : QComboBox(parent) {
    setObjectName(name);
    setEditable(true);
    // A value typed in is the box's text, never a new item of its list.
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setCurrentIndex(-1);
    setEditText(QString());
    // A value picked, from the list or by a key in the folded box, stands selected: typed over, it
    // goes, as the text of a field the person comes to does. The toolkit tells of a pick too as the
    // person leaves a box whose typed text names an item: the box left keeps no selection, which
    // would look like the focus still there.
    connect(this, &QComboBox::activated, this, [this] {
        if (hasFocus())
            lineEdit()->selectAll();
    });
}

int ListCombo::rowOfShownValue() const {
    const QString text = currentText().trimmed();
    for (int row = 0; row < count(); ++row)
        if (itemText(row).trimmed() == text)
            return row;
    // Not there as written: a list of whole numbers stands on the count the program would take
    // from the text.
    std::vector<int> values;
    for (int row = 0; row < count(); ++row) {
        bool number = false;
        values.push_back(itemText(row).trimmed().toInt(&number));
        if (!number)
            return -1;
    }
    const int wanted = valInt16(text);
    int nearest = -1;
    for (int row = 0; row < static_cast<int>(values.size()); ++row)
        if (nearest < 0 || std::abs(values[row] - wanted) < std::abs(values[nearest] - wanted))
            nearest = row;
    return nearest;
}

ListCombo::Shown ListCombo::shown() const {
    const QLineEdit* edit = lineEdit();
    return {edit->text(), edit->selectionStart(), edit->selectionLength(), edit->cursorPosition(),
            edit->isModified()};
}

void ListCombo::showAgain(const Shown& was) {
    QLineEdit* edit = lineEdit();
    if (edit->text() != was.text) {
        edit->setText(was.text);
        edit->setModified(was.modified);
    }
    if (was.length <= 0)
        edit->setCursorPosition(was.cursor);
    else if (was.cursor == was.start)
        edit->setSelection(was.start + was.length, -was.length);
    else
        edit->setSelection(was.start, was.length);
}

void ListCombo::followShownValue() {
    const int row = rowOfShownValue();
    if (row < 0 || row == currentIndex())
        return;
    if (lineEdit()->text() == itemText(row)) {
        setCurrentIndex(row);
        return;
    }
    // The toolkit writes the item's text into the box as its row becomes current: the box shows its
    // own text again at once, unseen by the rules that watch it (a look at the list changes no
    // model), with the person's selection or cursor where it was.
    const Shown was = shown();
    const QSignalBlocker quietBox(this);
    const QSignalBlocker quietText(lineEdit());
    setCurrentIndex(row);
    showAgain(was);
}

void ListCombo::showPopup() {
    followShownValue();
    // The list takes the keys from the box, and the toolkit drops the box's selection as it does.
    beforeList_ = shown();
    QComboBox::showPopup();
}

void ListCombo::hidePopup() {
    // The toolkit folds the list also where none is open, as the box is hidden: the box as the list
    // last found it would then show a selection long gone, in a box the person may have left.
    const bool open = view()->isVisible();
    QComboBox::hidePopup();
    // Folded without a pick (Escape, F4, Alt+Up): the box as it was, ready for typing as it was. A
    // pick writes its value after the list has folded.
    if (open && lineEdit()->text() == beforeList_.text)
        showAgain(beforeList_);
}

void ListCombo::keepRoomFor(const QStringList& texts) {
    alsoShown_ = texts;
    updateGeometry();
}

QSize ListCombo::sizeHint() const {
    return withRoomForShownTexts(QComboBox::sizeHint());
}

QSize ListCombo::minimumSizeHint() const {
    return withRoomForShownTexts(QComboBox::minimumSizeHint());
}

QSize ListCombo::withRoomForShownTexts(QSize size) const {
    // The toolkit sizes a box to the ink of its widest item and the room its style draws around
    // it, a few pixels whatever the font: too little for a text wider than the items, and at a
    // large font too little even for the cursor after an item. Measured here in the box's own font,
    // which the box takes from its window whenever the window sets one.
    const QLineEdit* edit = lineEdit();
    if (!edit)
        return size;
    int needed = 0;
    for (int row = 0; row < count(); ++row)
        needed = std::max(needed, boxWidthFor(edit, itemText(row)));
    for (const QString& text : alsoShown_)
        needed = std::max(needed, boxWidthFor(edit, text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), size);
    const int field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    if (field < needed)
        size.rwidth() += needed - field;
    return size;
}

void ListCombo::keyPressEvent(QKeyEvent* event) {
    // The folded box steps from the value it shows, not from the last row picked. The toolkit steps
    // with Up, Down and the page keys whatever modifier is held, Alt+Up among them; of these only
    // Alt+Down (which opens the list) and Ctrl with an arrow (which goes to the text, as Home and
    // End do) step nothing, and for them the look at the shown value's row changes nothing either.
    const bool step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                      event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    if (step)
        followShownValue();
    QComboBox::keyPressEvent(event);
}

void ListCombo::wheelEvent(QWheelEvent* event) {
    followShownValue();
    QComboBox::wheelEvent(event);
}

QComboBox* makeCountCombo(QWidget* parent, const QString& name, int from, int to) {
    QStringList items;
    QStringList blankLed;
    for (int i = from; i <= to; ++i) {
        items << QString::number(i);
        blankLed << " " + QString::number(i);
    }
    auto* box = new ListCombo(parent, name, items);
    box->keepRoomFor(blankLed);
    return box;
}

QComboBox* makeListCombo(QWidget* parent, const QString& name, const QStringList& items) {
    return new ListCombo(parent, name, items);
}

} // namespace quellsim
