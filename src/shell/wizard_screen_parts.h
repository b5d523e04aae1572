#pragma once
// Parts both run wizards (the single-model one and the multi-image one) build the same way:
// the growth choice boxes of their second step and the Run / Cancel / Help row at their foot.

class QComboBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quellsim {

struct AppContext;

struct GrowthChoiceBoxes {
    QComboBox* period = nullptr; // interval type: "3 Mons", "6 Mons", "Yearly"
    QComboBox* numyr = nullptr;  // number of intervals, 0..4
    QComboBox* numgr = nullptr;  // number of growth rates, 0..5
};

// The three boxes with their loaded texts ("Yearly", "0", "0") and their field help; the caller
// places them and connects what its screen does with them.
GrowthChoiceBoxes makeGrowthChoiceBoxes(QWidget* screen, AppContext& app);

struct RunCancelHelpButtons {
    QPushButton* run = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
};

// The centred Run / Cancel / Help row added at the foot of the screen's layout; Help opens the
// help item. The caller connects Run and Cancel.
RunCancelHelpButtons addRunCancelHelpRow(QWidget* screen, QVBoxLayout* outer, AppContext& app, int helpItem);

} // namespace quellsim
