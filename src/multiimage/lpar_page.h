#pragma once
// One page (15 rows) of a combined LPAR table on its multi-image LPAR screen: the texts and
// states the fill puts into the screen's controls, and the store that takes the edited texts
// back into the table. The screens of the multi-image Run and of the multi-image run wizard
// share them.

#include <array>
#include <string>

#include "model/model.h"
#include "model/pages.h"
#include "multiimage/multi_image_model.h"

namespace quellsim {

struct LparPageRow {
    bool visible = false;
    std::string number;      // LPNUM
    std::string name;        // lpnm
    std::string logicalCpus; // LCPUNUM
    std::string weight;      // lpwt
    std::string mips;        // LPMIPS
    bool capped = false;     // Option1 (Y) selected, else Option2 (N)
    // XETA screen only.
    bool crossover = false;     // Option3, else Option4
    bool honorPriority = false; // Option5, else Option6
    bool flagsEnabled = false;  // the images' own rows only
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

// The page of `type` that starts at LPAR `first` (1, 16, 31, 46). A row count of 0 in the
// model becomes 1.
LparPage fillMultiImageLparPage(const MultiImageModel& mi, Model& model, int type, int first);

// Stores the overhead and the visible rows of `page` (as the screen holds them) into the
// table of `type`. A logical-CP value above the target's CPs is stored as that number and the
// page's text becomes it, one leading blank and no decimals. The general screen never stores
// the MIPS of LPAR 1.
void storeMultiImageLparPage(MultiImageModel& mi, Model& model, int type, LparPage& page);

} // namespace quellsim
