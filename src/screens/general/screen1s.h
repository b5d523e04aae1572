#pragma once
// The configuration definition screen `screen1s`: run parameters, the general CP configuration
// with its processor selection grid, and the numbers of workloads and LPARs.

#include <array>

#include "screens/general/definition_screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellsim {

class Screen1s : public DefinitionScreen {
    Q_OBJECT
  public:
    Screen1s(AppContext& app, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    QLineEdit* totime() const { return totime_; }
    QLineEdit* interval() const { return interval_; }
    QLineEdit* repinterv() const { return repinterv_; }
    QLineEdit* cpudescr() const { return cpudescr_; }
    QLineEdit* cpuspeed() const { return cpuspeed_; }
    QLineEdit* pgresp() const { return pgresp_; }
    QLineEdit* esresp() const { return esresp_; }
    QComboBox* numcpus() const { return numcpus_; }
    QComboBox* numwkl() const { return numwkl_; }
    QComboBox* numlpars() const { return numlpars_; }
    QTableWidget* cputable() const { return cputable_; }

    // Refills the processor grid from app.processors (after the processor table is read).
    void loadProcessorGrid();
    void showGrid();
    void hideGrid();
    void setLabelTabStops(bool on);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void build();
    void connectRules();
    void pickProcessor(int gridRow);
    void positionGrid();
    void numcpusLostFocus();
    void numlparsLostFocus();
    void numwklLostFocus();

    QLineEdit* title_ = nullptr;
    QLineEdit* totime_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QLineEdit* repinterv_ = nullptr;
    QLineEdit* cpudescr_ = nullptr;
    QLineEdit* cpuspeed_ = nullptr;
    QLineEdit* pgresp_ = nullptr;
    QLineEdit* esresp_ = nullptr;
    QComboBox* numcpus_ = nullptr;
    QComboBox* numwkl_ = nullptr;
    QComboBox* numlpars_ = nullptr;
    QPushButton* sel_ = nullptr;
    QTableWidget* cputable_ = nullptr;
    std::array<QLineEdit*, 12> label1_{}; // elements 1 to 11
};

} // namespace quellsim
