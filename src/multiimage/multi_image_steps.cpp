/*
 * Performs the steps of the multi-image Run on the shared MultiImageModel: file name checks,
 * gathering LPARs from each image into per-type lists, measuring an image's run, building the
 * combined LPAR tables, putting an image on the target, feeding measured MIPS between output
 * models and the agreement test. Rows 1..imageCount of the included and combined tables belong to
 * the images' own partitions, the gathered LPARs follow, and "Other" ends each table when there is
 * room. An image put on the target has its own row exchanged with row 1, so each output model
 * holds its own image at LPAR 1; feedImageMips relies on that exchange to find the row it writes.
 */
#include "multiimage/multi_image_steps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/fixed_text.h"
#include "model/model_names.h"
#include "sim/utilization.h"

namespace quellsim {

namespace {

int rowsOf(const Model& model, int type) {
    const int n = type == kGeneralType ? model.configuration.lparRows
                  : type == kXetaType  ? model.xeta.lparRows
                                       : model.yota.lparRows;
    // A row count of 0 or less reads as 1, and one above the tables' size as kMaxLpars.
    return std::clamp(n, 1, kMaxLpars);
}

bool typeAvailable(const Model& model, int type) {
    return type == kGeneralType || (type == kXetaType ? model.xeta.available : model.yota.available) == 1;
}

// Only blanks are trimmed; an all-blank text becomes empty.
std::string trimBothEnds(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

// Cuts trailing blanks only and refuses an empty or all-blank name. A name with no '.' anywhere
// gets ".SIM", e.g. "PLANT " becomes "PLANT.SIM", before matchExtensionCase adjusts it.
bool NormaliseImageFileName(std::string& name) {
    const auto last = name.find_last_not_of(' ');
    if (last == std::string::npos)
        return false;
    name.resize(last + 1);
    if (name.find('.') == std::string::npos)
        name += ".SIM";
    name = matchExtensionCase(name);
    return true;
}

// Gives a leading blank or minus sign, e.g. 3 gives " 3", so messages read "Image # 3".
std::string imageNumberText(int j) {
    return (j < 0 ? "-" : " ") + std::to_string(j < 0 ? -j : j);
}

// Counts start at imageCount so gathered LPARs are placed after the images' own rows; the gathered
// MIPS sum starts again at 0.
void beginImageLists(MultiImageModel& mi) {
    for (int t = 0; t < kProcessorTypes; ++t) {
        mi.combinedLparCount[t] = mi.imageCount;
        mi.listed[t].count = mi.imageCount;
        mi.includedMipsSum[t] = 0;
    }
}

void listImageName(MultiImageModel& mi, int j, const std::string& name) {
    for (auto& listed : mi.listed)
        listed.name[j] = name;
}

// Row 1 is the image's own partition and is never preset. Other rows are preset unless their name
// is already listed. Example: images A and B listed, image rows A, C, B give presets false, true,
// false.
InclusionList inclusionList(const MultiImageModel& mi, const Model& model, int type, int j) {
    InclusionList list;
    list.type = type;
    list.image = j;
    const std::string tail = " to be included in Target Configurations for ";
    const std::string number = std::to_string(j);
    if (type == kGeneralType) {
        list.title = "Choose additional LPARs from Image # " + number + tail;
        list.processorType = "General Purpose CPs";
    } else {
        list.title = "Choose LPARs from Image # " + number + tail;
        list.processorType = type == kXetaType ? "Special Purpose CPs" : "YOTA CPs";
        list.processorTypeRed = true;
    }
    const LparTable& table = lparTable(model, type);
    const ListedLparNames& listed = mi.listed[type];
    const int n = rowsOf(model, type);
    for (int k = 1; k <= n; ++k) {
        list.names.push_back(table[k].name);
        const auto end = listed.name.begin() + 1 + std::clamp(listed.count, 0, kMaxLpars);
        const bool known = std::find(listed.name.begin() + 1, end, table[k].name) != end;
        list.preset.push_back(k >= 2 && !known);
    }
    return list;
}

CarryOutcome carryChosenLpars(MultiImageModel& mi, const Model& model, int type,
                              const std::vector<bool>& chosen, UserPort& port) {
    const LparTable& table = lparTable(model, type);
    const int n = rowsOf(model, type);
    int& count = mi.combinedLparCount[type];
    ListedLparNames& listed = mi.listed[type];
    // chosen[k - 1] matches row k, so chosen[0] (row 1) is never read; a shorter list leaves the
    // remaining rows uncarried.
    for (int k = 2; k <= n && k - 1 < static_cast<int>(chosen.size()); ++k) {
        if (!chosen[k - 1] || count >= kMaxLpars)
            continue;
        ++count;
        // The sum keeps full precision while the row's MIPS is stored in single precision.
        mi.includedMipsSum[type] += table[k].mips;
        mi.included[type].name[count] = table[k].name;
        mi.included[type].mips[count] = toSingle(table[k].mips);
        listed.count = std::min(listed.count + 1, kMaxLpars);
        listed.name[listed.count] = table[k].name;
        // The 60th row asks once: Yes gives LimitYes and No ends the Run; either way the remaining
        // rows of this list are not carried.
        if (count == kMaxLpars) {
            const Answer a = port.message("Max LPARs", "Maximum # of LPARs are defined (max=60), Continue?",
                                          MessageButtons::YesNo);
            return a == Answer::Yes ? CarryOutcome::LimitYes : CarryOutcome::EndRun;
        }
    }
    return CarryOutcome::Done;
}

bool GatherIncludedLpars(MultiImageModel& mi, Model& model, int j, UserPort& port,
                         InclusionChooser& chooser) {
    const std::string& ownName = model.lpars[1].name;
    // Row j of every type's included list names the image's own partition, whether or not the
    // image has that type.
    for (auto& list : mi.included)
        list.name[j] = ownName;
    if (j <= kXetaFlagRows) {
        mi.combined[kXetaType].crossover[j] = model.xeta.crossover;
        mi.combined[kXetaType].honorPriority[j] = model.xeta.honorPriority;
    }
    // Gives the measuring run a fixed run time before the chooser is shown.
    model.configuration.totalRunTime = kImageRunSeconds;

    const auto offer = [&](int type) {
        const InclusionList list = inclusionList(mi, model, type, j);
        return carryChosenLpars(mi, model, type, chooser.chooseIncludedLpars(list), port);
    };
    CarryOutcome outcome = offer(kGeneralType);
    if (outcome == CarryOutcome::EndRun)
        return false;
    // A Yes at the limit on the general list skips this image's XETA and YOTA offers; a Yes at a
    // specialty limit does not stop the YOTA offer.
    if (outcome == CarryOutcome::LimitYes)
        return true;
    // Offered only when both the target and this image have the type.
    if (mi.targetXeta.available != 0 && model.xeta.available != 0) {
        port.message("XETA LPARs",
                     "Image #" + imageNumberText(j) +
                         " contains Special Purpose CP LPARs, Press OK to choose which LPARs to Include");
        if (offer(kXetaType) == CarryOutcome::EndRun)
            return false;
    }
    if (mi.targetYota.available != 0 && model.yota.available != 0) {
        port.message("YOTA LPARs", "Image #" + imageNumberText(j) +
                                       " contains YOTA CP LPARs, Press OK to choose which LPARs to Include");
        if (offer(kYotaType) == CarryOutcome::EndRun)
            return false;
    }
    return true;
}

ImageRunResult measureRun(const Model& model, int type, double stepsSimulated) {
    const UtilizationFigures<double> u = utilizationOf(model, type, stepsSimulated);
    ImageRunResult r;
    r.physicalBusyPercent = keptPrecision(type, u.physicalBusyPercent);
    // Model MIPS are the busy share of the type's total MIPS: 40% of 500 gives 200.
    r.modelMips = keptPrecision(type, u.modelPcpuBusyPercent * runValues(model, type).totalMips / 100);
    return r;
}

void MeasureImageRun(MultiImageModel& mi, const Model& model, int type, int i, double stepsSimulated) {
    const ImageRunResult r = measureRun(model, type, stepsSimulated);
    mi.measurement.modelMips[type][i] = r.modelMips;
    mi.measurement.physicalBusyPercent[type][i] = r.physicalBusyPercent;
}

void measureImage(MultiImageModel& mi, const Model& model, int i, double stepsSimulated) {
    for (int type = 0; type < kProcessorTypes; ++type) {
        if (typeAvailable(model, type)) {
            MeasureImageRun(mi, model, type, i, stepsSimulated);
        } else {
            // Zeroed so that no figures from an earlier image remain for a type this image lacks.
            mi.measurement.modelMips[type][i] = 0;
            mi.measurement.physicalBusyPercent[type][i] = 0;
        }
    }
}

double combinedTotal(const MultiImageModel& mi, int type) {
    double total = 0;
    for (int j = 1; j <= mi.imageCount; ++j)
        total += mi.measurement.modelMips[type][j];
    // Sums the images' measured MIPS and the gathered LPARs' MIPS; it is the base the weights
    // divide by.
    return total + mi.includedMipsSum[type];
}

void addOtherRow(MultiImageModel& mi, int type) {
    int& count = mi.combinedLparCount[type];
    // A list the gathering filled to 60 rows has no room for "Other": the table ends with the
    // last gathered row rather than growing past the size of every LPAR table.
    if (count < kMaxLpars) {
        ++count;
        mi.included[type].name[count] = "Other";
        mi.included[type].mips[count] = 0;
    }
}

void fillCombinedRows(MultiImageModel& mi, int type) {
    const int count = std::clamp(mi.combinedLparCount[type], 0, kMaxLpars);
    const double total = combinedTotal(mi, type);
    CombinedLparTable& table = mi.combined[type];
    for (int r = 1; r <= count; ++r) {
        const double mips =
            r <= mi.imageCount ? mi.measurement.modelMips[type][r] : mi.included[type].mips[r];
        table.name[r] = mi.included[type].name[r];
        table.mips[r] = toSingle(mips);
        // Weights are percentages of the total: images 200 and 300 with 500 gathered give 20, 30
        // and 50; "Other" has MIPS 0 and weight 0, as does every row when the total is 0.
        table.weight[r] = total > 0 ? toSingle(100 * mips / total) : 0.0f;
    }
}

// Each row gets the same figure, the full CP count of the target.
void setCombinedLogicalCpus(MultiImageModel& mi, int type, float cpus) {
    const int count = std::clamp(mi.combinedLparCount[type], 0, kMaxLpars);
    for (int r = 1; r <= count; ++r)
        mi.combined[type].logicalCpus[r] = cpus;
}

void buildCombinedTable(MultiImageModel& mi, int type) {
    // "Other" is added first so the fill and the CP setting include its row; its 0 MIPS leaves the
    // total unchanged.
    addOtherRow(mi, type);
    setCombinedLogicalCpus(mi, type, mi.targetCount(type));
    fillCombinedRows(mi, type);
}

// Gives the model the combined table's row count and a zero overhead so the LPAR screen pages over
// the whole table; a specialty also takes the target's description, speed and count and becomes
// available.
void prepareLparScreen(MultiImageModel& mi, Model& model, int type) {
    if (type == kGeneralType) {
        model.configuration.lparRows = static_cast<std::int16_t>(mi.combinedLparCount[type]);
        mi.lparOverhead = 0;
        return;
    }
    SpecialtyConfiguration& s = type == kXetaType ? model.xeta : model.yota;
    const TargetSpecialty& t = mi.target(type);
    s.available = 1;
    s.lparRows = static_cast<std::int16_t>(mi.combinedLparCount[type]);
    s.lparOverhead = 0;
    s.cpuDescription = t.cpuDescription;
    s.cpuSpeed = LeadingNumber(t.cpuSpeed);
    s.cpuCount = t.cpuCount;
}

// Swaps rows 1 and image: for image 3, row 1 takes row 3 and row 3 takes row 1; for image 1
// nothing moves.
int exchangedRow(int image, int r) {
    if (r == 1)
        return image;
    if (r == image)
        return 1;
    return r;
}

namespace {

void copyExchangedRows(const CombinedLparTable& from, LparTable& to, int count, int image) {
    for (int r = 1; r <= count; ++r) {
        const int s = exchangedRow(image, r);
        Lpar& row = to[r];
        row.name = from.name[s];
        row.logicalCpus = from.logicalCpus[s];
        row.weight = from.weight[s];
        row.mips = from.mips[s];
        // Any text other than "Y" is written as "N".
        row.capped = from.capped[s] == "Y" ? "Y" : "N";
    }
}

} // namespace

void putImageOnTarget(const MultiImageModel& mi, Model& model, int i) {
    ModelConfiguration& c = model.configuration;
    const int count = mi.combinedLparCount[kGeneralType];
    c.cpuDescription = mi.targetCpuDescription;
    c.cpuSpeed = mi.targetCpuSpeed;
    c.cpuCount = mi.targetCpuCount;
    c.lparRows = static_cast<std::int16_t>(count);
    c.lparCount = static_cast<std::int16_t>(count);
    c.lparOverhead = mi.lparOverhead;
    copyExchangedRows(mi.combined[kGeneralType], model.lpars, count, i);
    for (int type : {kXetaType, kYotaType}) {
        SpecialtyConfiguration& s = type == kXetaType ? model.xeta : model.yota;
        const TargetSpecialty& t = mi.target(type);
        // A type the target lacks is switched off in the model.
        if (t.available != 1) {
            s.available = 0;
            continue;
        }
        const int n = mi.combinedLparCount[type];
        s.cpuDescription = t.cpuDescription;
        s.cpuSpeed = LeadingNumber(t.cpuSpeed);
        s.cpuCount = t.cpuCount;
        s.available = 1;
        s.lparRows = static_cast<std::int16_t>(n);
        s.lparCount = static_cast<std::int16_t>(n);
        s.lparOverhead = type == kXetaType ? mi.xetaLparOverhead : mi.yotaLparOverhead;
        copyExchangedRows(mi.combined[type], lparTable(model, type), n, i);
    }
    // Row 1 now holds image i's own partition after the exchange, so the title names it.
    c.title = "Multi Image Model for " + trimBothEnds(model.lpars[1].name);
    if (i <= kXetaFlagRows) {
        model.xeta.crossover = mi.combined[kXetaType].crossover[i];
        model.xeta.honorPriority = mi.combined[kXetaType].honorPriority[i];
    }
}

int fedRow(int fed, int v) {
    // Finds image i's row in output model v: model v moved its row 1 to row v, so image 1 is found
    // there, and any other image stays at its own number. Example: fedRow(1, 3) = 3, fedRow(2, 3)
    // = 2.
    return fed == 1 ? v : fed;
}

void feedImageMips(const MultiImageModel& mi, Model& model, int i, int v) {
    const int r = fedRow(i, v);
    // All three types are written, a type image i lacks with the 0 it was measured at.
    for (int type = 0; type < kProcessorTypes; ++type)
        lparTable(model, type)[r].mips = mi.measurement.modelMips[type][i];
}

bool imagesAgree(const MultiImageModel& mi) {
    for (int type = 0; type < kProcessorTypes; ++type) {
        if (!mi.targetHas(type))
            continue;
        double largest = 0;
        double smallest = 100;
        for (int i = 1; i <= mi.imageCount; ++i) {
            // Only the types the target has are compared. Each type's physical busy figures must
            // lie within kAgreementSpread of one another; 40.0, 40.5 and 41.0 give a spread of
            // 1.0.
            const double p = mi.measurement.physicalBusyPercent[type][i];
            smallest = std::min(smallest, p);
            largest = std::max(largest, p);
        }
        if (std::fabs(largest - smallest) > kAgreementSpread)
            return false;
    }
    return true;
}

} // namespace quellsim
