#pragma once
// What the LPAR definition screens of every type share: the type's LPAR overhead above one page of
// up to 15 LPAR rows (Delete, Repeat, Multiply and the LPAR's fields on each), Back and Next below.
// A screen gives its own layout and texts in a PageDesign and says how its type's page is stored,
// filled and followed up after a row operation.

#include <array>
#include <cstdint>
#include <optional>

#include "model/model.h"
#include "screens/general/definition_screen.h"
#include "shell/lpar_row.h"

class QLineEdit;
class QPushButton;

namespace quellsim {

class LparPageScreen : public DefinitionScreen {
    Q_OBJECT
  public:
    static constexpr int kRows = 15;
    using Row = LparEditRow;

    const Row& row(int r) const { return rows_[r]; }
    QLineEdit* lpohper() const { return lpohper_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    // The LPAR number the page's first row shows (its `LPNUM`(0)).
    int firstShown() const;
    // The MIPS field of the row that shows LPAR `number`, or null when the page does not show it.
    QLineEdit* mipsFieldOf(int number) const;
    void setLabelTabStops(bool on);
    // The LPARs of `table` from about LPAR `first` on the page's rows (lparPageRows; rowsInUse
    // already held to 1..kMaxLpars) and Back and Next under the last one. A page with Select
    // buttons also shows which row is selected.
    void showLpars(const LparTable& table, int rowsInUse, int first);
    // The page back into the type's overhead and the LPARs it shows, logical CPs held to
    // `cpuCap` when there is one. Storing is no edit of the user's: the model's changed flag
    // stays as it was.
    void storeLpars(double& overhead, LparTable& table, std::optional<int> cpuCap);

  protected:
    // Where a screen's page differs: positions in twips, texts, and which moves count as edits.
    struct PageDesign {
        int overheadLabelWidth;
        struct Header {
            const char* text;
            int left, width;
        } headers[6];
        int numberLeft, nameLeft, cpusLeft; // Back and Next stand below the name column
        bool selectButton;                  // `lpsel` on every row
        bool nameHelp;                      // F1 help on the name; without it Enter passes through
        const char* mipsRangeLine;          // the MIPS help's line on which LPARs take MIPS
        bool mipsFocusCountsAsEdit;         // moving into the MIPS of any row but the first
        bool multiplierCountsAsEdit;        // opening the Multiply dialog, whatever its outcome
    };

    // type: kGeneralType, kXetaType or kYotaType.
    LparPageScreen(AppContext& app, QWidget* parent, int type);
    void buildPage(const PageDesign& design);

    // The type's page: stored into the model, filled from LPAR `first`.
    virtual void storePage() = 0;
    virtual void fillPage(int first) = 0;
    // What follows a row operation that changed the model's rows (LPAR `k` deleted, or repeated
    // into k + 1): the screen's count box, the selection and the page.
    virtual void rowDeleted(int k) = 0;
    virtual void rowRepeated(int k) = 0;
    // The logical CPs of a row as they lose the focus, held to the type's CP count.
    virtual void capLogicalCpus(QLineEdit* edit) = 0;
    virtual void cappingChosen(int /*r*/, bool /*yes*/) {}
    virtual void selectRow(int /*r*/) {}

    int type_;
    std::array<Row, kRows> rows_{};
    std::array<QWidget*, 7> label1_{};
    QLineEdit* lpohper_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;

  private:
    void pageStep(int delta);
    void deleteRow(int r);
    void repeatRow(int r);
};

} // namespace quellsim
