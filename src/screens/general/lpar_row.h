#pragma once
// The widgets of one LPAR row, as every screen that pages through LPARs shows them.

class QLineEdit;
class QPushButton;

namespace quellsim {

class OptionPair;

// The LPAR's own fields: number, name, logical CPs, weight, MIPS and capping.
struct LparRowFields {
    QLineEdit* LPNUM = nullptr;
    QLineEdit* lpnm = nullptr;
    QLineEdit* LCPUNUM = nullptr;
    QLineEdit* lpwt = nullptr;
    QLineEdit* LPMIPS = nullptr;
    OptionPair* capping = nullptr; // `Picture1` with `Option1` "Y" and `Option2` "N"
};

// A definition screen's row: the fields with the row's Delete, Repeat, Select and Multiply buttons.
struct LparEditRow : LparRowFields {
    QPushButton* lpdel = nullptr;
    QPushButton* lprep = nullptr;
    QPushButton* lpsel = nullptr; // only the general LPAR screen selects rows
    QPushButton* mult = nullptr;
};

} // namespace quellsim
