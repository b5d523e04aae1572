#pragma once
// One page (15 rows) of a combined LPAR table on its multi-image LPAR screen: the fill that puts
// the table's texts and states into the page, and the store that takes the edited texts back
// into the table. The screens of the multi-image Run and of the multi-image run wizard share them.
// On these pages only the images' own XETA rows have flags that can be changed.

#include "model/lpar_page.h"
#include "model/model.h"
#include "multiimage/multi_image_model.h"

namespace quellsim {

// The page of `type` that starts at LPAR `first` (1, 16, 31, 46). A row count of 0 in the
// model becomes 1.
LparPage fillMultiImageLparPage(const MultiImageModel& mi, Model& model, int type, int first);

// Stores the overhead and the visible rows of `page` (as the screen holds them) into the
// table of `type`. A logical-CP value above the target's CPs is stored as that number and the
// page's text becomes it, one leading blank and no decimals. The general screen never stores
// the MIPS of LPAR 1.
void storeMultiImageLparPage(MultiImageModel& mi, Model& model, int type, LparPage& page);

} // namespace quellsim
