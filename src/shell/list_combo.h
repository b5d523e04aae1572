#pragma once
// The editable combo boxes of the program's windows: the counts (CPs, workloads, LPARs, intervals,
// growth rates, processors) and the interval type. Their text is what counts, typed by the person or
// written by the program in its own forms (" 2" with the leading blank of a corrected count, "2"
// plain), and the list follows it: opened by Alt+Down, F4 or a click on the arrow, the list stands on
// the value the box shows, so that Down and Return pick the value after it; the keys that step the
// folded box (the arrows and the page keys, Alt+Up included) and the wheel step from that value too.
// Opening the list changes nothing the box shows, and Escape folds it with the box as it was, its
// selection included; a value picked shows selected, so that what the person types next replaces it,
// and a box the person has left shows none.

#include <QComboBox>
#include <QStringList>

class QKeyEvent;
class QWheelEvent;

namespace quellsim {

class ListCombo : public QComboBox {
    Q_OBJECT
  public:
    // An editable box named `name` whose list holds `items`, showing nothing yet.
    ListCombo(QWidget* parent, const QString& name, const QStringList& items);

    // The row of the list that holds the value the box shows: the item of the same text, blanks
    // aside; in a list of whole numbers, else the one nearest to the count the text reads as, the
    // way the program reads a count from a box (its leading number, a half to the even neighbour),
    // so that "70" stands on the highest count and a text that is no number on the lowest. -1 in a
    // list of words that has no item of that text.
    int rowOfShownValue() const;

    void showPopup() override;
    void hidePopup() override;

    // Texts the box shows besides the items of its list (a count written with the blank of its
    // sign): the box keeps room for them whole, as for its items.
    void keepRoomFor(const QStringList& texts);
    // The toolkit's size with room in the text field for every item and text kept room for, whole
    // and with the cursor after it, measured in the box's font of the moment: the font its window
    // gives it (the program's font size) sizes it, whenever the window sets it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // What the box's text field shows: its text and the part of it selected.
    struct Shown {
        QString text;
        int start = 0;
        int length = 0;
        int cursor = 0;
        bool modified = false;
    };
    Shown shown() const;
    void showAgain(const Shown& was);
    // Makes the row of the shown value the list's current row, the text left as it is.
    void followShownValue();
    // `size` widened where its text field would be too narrow for a text the box shows.
    QSize withRoomForShownTexts(QSize size) const;

    // The box as the list found it when it opened.
    Shown beforeList_;
    QStringList alsoShown_;
};

// A count box: the whole numbers from..to, each written plainly ("#0"), the box empty until the
// window writes its value, and wide enough for each of them also with the blank of its sign (" 1"),
// the form of a count the program corrects.
QComboBox* makeCountCombo(QWidget* parent, const QString& name, int from, int to);

// A box of choices in words, the box empty until the window writes its value.
QComboBox* makeListCombo(QWidget* parent, const QString& name, const QStringList& items);

} // namespace quellsim
