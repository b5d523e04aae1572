#pragma once
// What the multi-image run wizard's three processor screens share: eight candidate rows of row
// number, description, "S", speed and number of CPs, the processor grid of the screen's type
// that an "S" opens and a pick fills a row from, the field help and colours of the row fields,
// and OK, which only hides the screen. Row p of each screen belongs to candidate processor p.
// The screens' rows are the wizard's entries: the candidate list is loaded once and never
// unloaded; the XETA and YOTA screens go only by their close box.

#include <QDialog>
#include <array>

#include "wizard/wizard_state.h"

class QGridLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class OptionPair;
class ProcessorList;
class WizardProcessorGrid;

// The XETA and YOTA processor every row of the choice screens starts with: description, MIPS
// of one CP, number of CPs.
inline constexpr const char* kWizardSpecialtyProcessor = "Q334-V20";
inline constexpr double kWizardSpecialtySpeed = 650.0;
inline constexpr int kWizardSpecialtyCpus = 1;

class CandidateProcessorScreen : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = kMaxWizardProcessors;
    struct Row {
        QPushButton* del = nullptr;   // general list only
        QPushButton* rep = nullptr;   // general list only
        OptionPair* choice = nullptr; // XETA and YOTA screens only: `Picture1` with Y and N
        QLineEdit* cpunum = nullptr;
        QLineEdit* CPUDESCR = nullptr;
        QPushButton* sel = nullptr;
        QLineEdit* CPUSPEED = nullptr;
        QLineEdit* NUMCPUS = nullptr;
    };

    int processorType() const { return type_; }
    const Row& row(int r) const { return rows_[static_cast<std::size_t>(clampRow(r))]; }
    // The texts of row r (0-based) as they stand.
    ProcessorRowText rowText(int r) const;
    void setRowText(int r, const ProcessorRowText& text);
    // Shows rows 0..count-1 and hides the others; their texts stay.
    void showRows(int count);
    WizardProcessorGrid* grid() const { return grid_; }

  protected:
    // type: kGeneralType for the candidate list, kXetaType or kYotaType for a choice screen.
    CandidateProcessorScreen(AppContext& app, int type, const QString& name, const QString& title,
                             QWidget* parent);
    // A click on the window's background closes the grid.
    void mousePressEvent(QMouseEvent* event) override;
    static int clampRow(int r) { return r < 0 ? 0 : r >= kRows ? kRows - 1 : r; }
    // The controls of row r in the order they are shown.
    std::vector<QWidget*> rowControls(int r) const;
    // Caption boxes `label1`: the title above the rows, and column headings over the rows'
    // columns (0, 1: D and R or the Y/N pair; 2 number; 3 description; 5 speed; 6 CPUs).
    void addTitle(int index, const QString& text);
    void addHeading(int index, const QString& text, int column, int span = 1);

    AppContext& app_;
    std::array<Row, kRows> rows_{};
    QPushButton* ok_ = nullptr;
    QGridLayout* list_ = nullptr;
    QVBoxLayout* outer_ = nullptr;

  private:
    // A click on the caption box `box` closes the grid, on the candidate list only.
    void hideGridOnClick(QLineEdit* box);
    const ProcessorList& processorList() const;
    void openGrid(int r);
    void pick(int listRow);

    int type_;
    WizardProcessorGrid* grid_ = nullptr;
};

} // namespace quellsim
