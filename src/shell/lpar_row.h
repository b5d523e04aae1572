#pragma once
// The widgets of one LPAR row, as every screen that pages through LPARs shows them.

#include <initializer_list>
#include <string>
#include <vector>

#include "model/pages.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quellsim {

struct AppContext;
class FieldConventions;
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

// The help of a row's field: its name with the row's place on the page (not the LPAR it holds),
// a blank line, then the description.
std::vector<std::string> lparRowHelp(const char* field, int r,
                                     std::initializer_list<const char*> description);

// The fields of row `r` made on `owner` in Tab order (number box, name, logical CPs, weight, MIPS
// when `withMips`, capping) and put into `grid` row `gridRow` from column 0 on. Name, logical CPs
// and weight get their field conventions and help (the MIPS box is left to the screen, whose help
// says which LPARs take MIPS); any text change and a Yes on capping mark the model changed.
// Returns the logical-CP box's conventions, for the screen's cap when it loses the focus.
struct LparRowDesign {
    bool nameReadOnly = false;
    bool withMips = false;
};
FieldConventions* makeLparRowFields(LparRowFields& row, QWidget* owner, AppContext& app, int r,
                                    const LparRowDesign& design, QGridLayout* grid, int gridRow);

// Shows or hides the row's number, name, logical CPs, weight and capping (not its MIPS).
void showLparRowFields(const LparRowFields& row, bool shown);

// Shows an LPAR page's Back and Next buttons under the last LPAR row shown (`under`, that row's
// name field), enabled as the page allows, or hides them; every LPAR screen pages the same way.
void placeLparPageButtons(QPushButton* back, QPushButton* next, const LparPageButtons& buttons,
                          const QWidget* under);
} // namespace quellsim
