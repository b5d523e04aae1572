#pragma once
// One page (15 rows) of an LPAR table as a review screen shows it: the texts and states a fill
// puts into the screen's controls and the screen hands back to the store. The model build's LPAR
// screens and the multi-image LPAR screens fill and store it, each from its own table.

#include <array>
#include <string>

#include "model/pages.h"

namespace quellsim {

struct LparPageRow {
    bool visible = false;
    std::string number;      // LPNUM
    std::string name;        // lpnm
    std::string logicalCpus; // LCPUNUM
    std::string weight;      // lpwt
    std::string mips;        // LPMIPS
    bool capped = false;     // Option1 (Y) selected, else Option2 (N)
    // XETA pages only.
    bool crossover = false;     // Option3, else Option4
    bool honorPriority = false; // Option5, else Option6
    bool flagsEnabled = false;  // the row's crossover and priority can be changed
};

struct LparPage {
    std::string description; // lcpunm
    std::string speed;       // lcpspeed
    std::string cpuCount;    // lcpnums
    std::string overhead;    // lpohper
    std::array<LparPageRow, kLparPageRows> rows{};
    int shownRows = 0;          // rows 0..shownRows-1 are visible
    bool pagingVisible = false; // Next and Back, under the last shown row
    bool nextEnabled = false;
    bool backEnabled = false;
};

} // namespace quellsim
