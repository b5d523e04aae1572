#pragma once
// The configuration screen of a specialty processor type: `xconfig` for XETA, `yconfig` for
// YOTA. Whether the complex has CPs of the type, their processor (picked from the type's
// processor grid or typed), speed and counts, and for XETA the crossover and honour-priority
// choices.

#include <array>
#include <vector>

#include "screens/general/definition_screen.h"
#include "shell/processor_grid.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quellsim {

class OptionPair;
class ProcessorList;

class SpecialtyConfigScreen : public DefinitionScreen {
    Q_OBJECT
  public:
    SpecialtyConfigScreen(AppContext& app, QWidget* parent, int type);

    int type() const { return type_; }
    QLineEdit* cpudescr() const { return cpudescr_; }
    QLineEdit* cpuspeed() const { return cpuspeed_; }
    QComboBox* numcpus() const { return numcpus_; }
    QComboBox* numlpars() const { return numlpars_; }
    OptionPair* availability() const { return available_; }
    OptionPair* crossover() const { return crossover_; } // null on the YOTA screen
    OptionPair* honorPriority() const { return honor_; } // null on the YOTA screen
    ProcessorGrid* cputable() const { return cputable_; }

    // Writes a count box as the program does: a changed text marks the model changed.
    void setCountText(QComboBox* box, const QString& text);
    void setDependentsEnabled(bool on);
    void setLabelTabStops(bool on);
    void hideGrid();
    // The menu item's positioning: the first row of the type's list carrying the model's
    // description goes to the top of the hidden grid.
    void positionGridForMenu();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void build();
    void connectRules();
    const ProcessorList& processorList() const;
    void openGrid();
    void pick(bool intoModel);
    void numcpusLostFocus();
    void numlparsLostFocus();

    int type_;
    std::vector<QLineEdit*> label1_;
    OptionPair* available_ = nullptr;
    OptionPair* crossover_ = nullptr;
    OptionPair* honor_ = nullptr;
    QLineEdit* cpudescr_ = nullptr;
    QLineEdit* cpuspeed_ = nullptr;
    QComboBox* numcpus_ = nullptr;
    QComboBox* numlpars_ = nullptr;
    QPushButton* sel_ = nullptr;
    ProcessorGrid* cputable_ = nullptr;
};

// The two screens are distinct types so that each has its one instance in the screen registry.
class Xconfig : public SpecialtyConfigScreen {
  public:
    Xconfig(AppContext& app, QWidget* parent = nullptr) : SpecialtyConfigScreen(app, parent, 1) {}
};
class Yconfig : public SpecialtyConfigScreen {
  public:
    Yconfig(AppContext& app, QWidget* parent = nullptr) : SpecialtyConfigScreen(app, parent, 2) {}
};

} // namespace quellsim
