#pragma once
// The steps of a multi-image Run as functions over the multi-image records and the model in
// memory, so that the multi-image Run and the multi-image run wizard share them: file names,
// the gathering of the images' LPARs, the measurement after a run, the combined LPAR tables,
// the output model of an image (row exchange) and the feeding of measured MIPS between the
// output models with the agreement test.

#include <string>
#include <vector>

#include "common/user_port.h"
#include "files/text_file.h"
#include "model/model.h"
#include "multiimage/multi_image_model.h"
#include "sim/run_state.h"

namespace quellsim {

// --- File names -------------------------------------------------------------------------

// Cuts trailing blanks and appends ".SIM" when the name holds no "." at all (a "." in a folder
// name counts), then takes the existing file that differs only in the case of its extension
// (matchExtensionCase). Leading blanks stay. False, with the name unchanged, for an empty or all-blank
// name.
bool NormaliseImageFileName(std::string& name);

// An image number as messages append it: a blank in place of the plus sign (" 3").
std::string imageNumberText(int j);

// --- Start of a Run ---------------------------------------------------------------------

// Every row count and listed-name count := imageCount, every included-MIPS sum := 0.
void beginImageLists(MultiImageModel& mi);
// Row j of the three listed-name lists := image j's general LPAR 1 name.
void listImageName(MultiImageModel& mi, int j, const std::string& name);

// --- Gathering --------------------------------------------------------------------------

inline constexpr double kImageRunSeconds = 50;

// One list of the LPAR inclusion dialog: the LPARs of one type of one image.
struct InclusionList {
    int type = kGeneralType;
    int image = 1;
    std::string title;              // ends in "for "
    std::string processorType;      // "General Purpose CPs", "Special Purpose CPs", "YOTA CPs"
    bool processorTypeRed = false;  // blue otherwise
    std::vector<std::string> names; // LPARs 1..n at index 0..n-1
    std::vector<bool> preset;       // the Y/N default of every row (row 1 carries no choice)
};

// Shows an inclusion list and returns the row choices (index k-1 for LPAR k; LPAR 1 is never
// read). A list closed without OK returns every row N.
class InclusionChooser {
  public:
    virtual ~InclusionChooser() = default;
    virtual std::vector<bool> chooseIncludedLpars(const InclusionList& list) = 0;
};

// The list of `type` of image j as the dialog is to show it: names of the image's LPAR
// table of the type, every row preset N when its name is exactly one already listed.
InclusionList inclusionList(const MultiImageModel& mi, const Model& model, int type, int j);

enum class CarryOutcome {
    Done,     // every chosen row carried
    LimitYes, // the type's list reached 60 rows and the user chose to go on
    EndRun,   // the user chose not to go on at the limit
};

// Carries the rows chosen Y (LPARs 2..n in table order) into the type's lists and sums. At 60
// rows asks "Max LPARs"; a row chosen when the list is already full is dropped, since no table
// holds more than 60 rows.
CarryOutcome carryChosenLpars(MultiImageModel& mi, const Model& model, int type,
                              const std::vector<bool>& chosen, UserPort& port);

// The gathering of image j, which is the model in memory: its own rows, its XETA flags, the
// 50-second run time, and the general, XETA and YOTA lists offered as the target and the image
// have the types. False when the Run is to end (No at the 60-row limit).
bool GatherIncludedLpars(MultiImageModel& mi, Model& model, int j, UserPort& port, InclusionChooser& chooser);

// --- Measurement ------------------------------------------------------------------------

struct ImageRunResult {
    double physicalBusyPercent = 0;
    double modelMips = 0; // MIPS consumed by the modelled partition, LPAR 1
};

// The figures of `type` after a run that simulated `stepsSimulated` steps (above 0), in the
// precision the type keeps.
ImageRunResult measureRun(const Model& model, int type, double stepsSimulated);

// Measures `type` into image i's figures.
void MeasureImageRun(MultiImageModel& mi, const Model& model, int type, int i, double stepsSimulated);

// Measures every type the model in memory has into image i's figures; a specialty type the
// model lacks counts 0 for image i, whatever an earlier Run left there.
void measureImage(MultiImageModel& mi, const Model& model, int i, double stepsSimulated);

// --- Combined LPAR tables ---------------------------------------------------------------

// The table's MIPS total: the images' own MIPS of the type plus the included MIPS.
double combinedTotal(const MultiImageModel& mi, int type);

// Adds the "Other" row to the type's list where it fits: a list the gathering filled to 60
// rows has no room for it.
void addOtherRow(MultiImageModel& mi, int type);

// Names, MIPS and weights of every row of the type's combined table from its list and the
// measured MIPS, weights in proportion to the MIPS (every weight 0 when the total is 0).
// Logical CPs, capped flags and XETA flags stay.
void fillCombinedRows(MultiImageModel& mi, int type);

// The logical CPs of every row of the type's combined table.
void setCombinedLogicalCpus(MultiImageModel& mi, int type, float cpus);

// Adds the "Other" row where it fits, then builds every row of the type's combined table:
// names, the target's CPs of the type as logical CPs, MIPS and weights. The capped flags and
// XETA flags stay.
void buildCombinedTable(MultiImageModel& mi, int type);

// What the LPAR screen of the type reads from the model in memory before it is shown: the
// row count, and for XETA and YOTA the target's header with an overhead of 0. The general
// LPAR overhead of the Run starts at 0.
void prepareLparScreen(MultiImageModel& mi, Model& model, int type);

// --- Output models ----------------------------------------------------------------------

// The combined row that lands in row r of image i's output model: rows 1 and i exchanged.
int exchangedRow(int image, int r);

// Puts image i (the model in memory, as read from its input file) on the target complex with
// the combined tables in its own row order, its own XETA flags and the title
// "Multi Image Model for " + its LPAR name.
void putImageOnTarget(const MultiImageModel& mi, Model& model, int i);

// --- Convergence ------------------------------------------------------------------------

inline constexpr double kAgreementSpread = 1.25;

// The row of image `fed`'s LPAR in the output model of image `v` (v != fed).
int fedRow(int fed, int v);

// Sets row fedRow(i, v) of the general, XETA and YOTA tables of output model v (the model in
// memory) to image i's measured MIPS of the type.
void feedImageMips(const MultiImageModel& mi, Model& model, int i, int v);

// True when, for every type the target has, the images' physical busy figures lie within
// 1.25 percentage points of each other.
bool imagesAgree(const MultiImageModel& mi);

} // namespace quellsim
