#pragma once
// The LPAR review screens at the end of a model build: `lparscr` for the general LPARs,
// `xblparscr` and `yblparscr` for the XETA and YOTA LPARs. One design for the three types: the
// type's LPAR overhead and its LPARs fifteen to a page (name, logical CPs, weight, MIPS, capping),
// Back and Next, Help and OK. The Build fills page 1 and shows the screen modally (the XETA and
// YOTA screens maximised); OK stores the page and the definition screens show the model again.
// The close box stores nothing: the edits of the page on the screen are dropped, those of pages
// left by Back or Next are in the model already, and the definition screens show them.

#include <QDialog>
#include <array>

#include "model/model.h"
#include "shell/lpar_row.h"

class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class OptionPair;

class BuildLparScreen : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = 15;

    using Row = LparRowFields;

    // type: kGeneralType, kXetaType or kYotaType. Loading makes a table of no rows one row long
    // and fills page 1.
    BuildLparScreen(AppContext& app, int type, QWidget* parent = nullptr);

    int type() const { return type_; }
    // The page operations: model to screen from LPAR `first`, and the page shown back into the
    // model.
    void fillPage(int first);
    void storePage();

    const Row& row(int r) const { return rows_[r]; }
    QLineEdit* lpohper() const { return lpohper_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    // Whether OK closed the screen (false after the close box or Cancel).
    bool confirmed() const { return confirmed_; }

    void accept() override;
    void reject() override;

  private:
    void build();
    void pageStep(int step);
    void capTypedLogicalCpus(int r);
    // The definition screens of this screen's type show the model, which the page stores (and OK's
    // overhead, `confirmed`) have changed; the screens of the other types are left as they are.
    void showTypeOnDefinitionScreens(bool confirmed);
    std::int16_t& rowsInUse();
    double& overhead();
    LparTable& table();

    AppContext& app_;
    int type_;
    std::array<Row, kRows> rows_{};
    std::array<QWidget*, 6> label1_{};
    QWidget* rowsArea_ = nullptr;
    QLineEdit* lpohper_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    bool confirmed_ = false;
};

} // namespace quellsim
