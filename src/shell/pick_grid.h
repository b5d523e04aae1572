#pragma once
// A table whose current cell is picked with the space bar or a click: the processor grids, the
// interval grid of the model build and the workload selection grid.
//
// The space bar must pick exactly the cell a person sees highlighted. A plain table treats the
// space as type-ahead text and moves to the next row whose cell starts with a blank (the CPU
// counts " 2", " 4" do) before the key's release picks; this table keeps its current cell.
// A grid shown on demand hands the keyboard focus back, when it is hidden while it has it, to
// the control that had the focus when it was shown, so Tab and typing go on from there.

#include <QPointer>
#include <QTableWidget>

namespace quellsim {

class PickGrid : public QTableWidget {
    Q_OBJECT
  public:
    explicit PickGrid(QWidget* parent);

    void keyboardSearch(const QString& search) override;

  protected:
    // Tab (`next`) or Shift+Tab leaving a grid shown on demand in its window: it folds, and the focus
    // goes on from the control it was opened from as Tab goes from that control, or back to that
    // control. False, and nothing done, for a grid opened from no control of its window.
    bool leave(bool next);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QPointer<QWidget> openedFrom_;
};

} // namespace quellsim
