// The steps of a multi-image Run over the records: file names, gathering, measurement,
// combined tables, row exchange, feeding and the agreement test.

#include "multiimage/multi_image_steps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

using test::ScriptedUserPort;

// Each case traces a typed name to whether it is usable and what it becomes. For "  a b  " the
// trailing blanks go and the leading ones stay, then ".SIM" is added. "old.runs/img" is left
// alone, so a dot in its folder part is enough to stop ".SIM" being added. "img.dat   " only loses
// its trailing blanks. An empty or blanks-only name is refused, and the blanks are kept.
TEST(ImageFileName, NormalisedAsTheRunNeedsIt) {
    struct Case {
        const char* typed;
        bool usable;
        const char* result;
    };
    const Case cases[] = {
        {"  a b  ", true, "  a b.SIM"},  {"img", true, "img.SIM"}, {"old.runs/img", true, "old.runs/img"},
        {"img.dat   ", true, "img.dat"}, {"", false, ""},          {"    ", false, "    "},
    };
    for (const Case& c : cases) {
        std::string name = c.typed;
        EXPECT_EQ(NormaliseImageFileName(name), c.usable) << c.typed;
        EXPECT_EQ(name, c.result) << c.typed;
    }
    // An image saved with a lower-case extension is found by its bare name.
    const auto folder = std::filesystem::temp_directory_path() / ("image_case_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Writes one byte so that a file with the lower-case extension really exists for the lookup.
    std::ofstream(folder / "east.sim") << "x";
    std::string east = (folder / "east").string();
    EXPECT_TRUE(NormaliseImageFileName(east));
    EXPECT_EQ(east, (folder / "east.sim").string());
    // Removal still runs when an EXPECT above fails, since EXPECT does not leave the test.
    std::filesystem::remove_all(folder);
    // The number text starts with one blank, for one digit and for two alike.
    EXPECT_EQ(imageNumberText(3), " 3");
    EXPECT_EQ(imageNumberText(10), " 10");
}

// A model in memory whose general LPAR table holds the given names, each with its MIPS.
Model imageWith(const std::vector<std::pair<std::string, double>>& lpars, int type = kGeneralType) {
    Model m;
    // Row 1 of the general table is named "OWN", so a model built for a specialty type still has
    // its own general LPAR. For the general type, the loop below overwrites it.
    m.configuration.lparRows = 1;
    m.lpars[1].name = "OWN";
    LparTable& t = lparTable(m, type);
    for (std::size_t k = 0; k < lpars.size(); ++k) {
        t[k + 1].name = lpars[k].first;
        t[k + 1].mips = lpars[k].second;
    }
    // Only the chosen type's row count is set to the list size. For the general type this replaces
    // the 1 set above.
    const auto n = static_cast<std::int16_t>(lpars.size());
    if (type == kGeneralType)
        m.configuration.lparRows = n;
    else if (type == kXetaType)
        m.xeta.lparRows = n;
    else
        m.yota.lparRows = n;
    return m;
}

// Builds the Run's image lists with one own name per image; ownNames is 0-based while image
// numbers run from 1. beginImageLists comes before any listImageName call.
MultiImageModel listedImages(const std::vector<std::string>& ownNames) {
    MultiImageModel mi;
    mi.imageCount = static_cast<int>(ownNames.size());
    beginImageLists(mi);
    for (int j = 1; j <= mi.imageCount; ++j)
        listImageName(mi, j, ownNames[j - 1]);
    return mi;
}

// Answers every inclusion list with a fixed choice per list, recording the lists shown.
struct RecordingChooser : InclusionChooser {
    std::vector<InclusionList> shown;
    std::vector<std::vector<bool>> answers; // in order; the presets once they run out
    std::vector<bool> chooseIncludedLpars(const InclusionList& list) override {
        shown.push_back(list);
        // The k-th list shown gets answers[k-1]; once the answers run out, each further list is
        // answered with its own presets.
        if (shown.size() <= answers.size())
            return answers[shown.size() - 1];
        return list.preset;
    }
};

// Two images SYSA and SYSB are listed, so carried rows start at row 3. Rows "sysb", "SYSB ",
// "TEST" and "TEST" go to rows 3 to 6, and their MIPS add up to 140.
TEST(Gathering, PresetsNameOnlyWhatIsNotListedYet) {
    MultiImageModel mi = listedImages({"SYSA", "SYSB"});
    Model image =
        imageWith({{"SYSA", 0}, {"SYSB", 10}, {"sysb", 20}, {"SYSB ", 30}, {"TEST", 40}, {"TEST", 50}});
    // The last argument is the image number, which appears as "# 1" in the title.
    const InclusionList list = inclusionList(mi, image, kGeneralType, 1);
    EXPECT_EQ(list.title,
              "Choose additional LPARs from Image # 1 to be included in Target Configurations for ");
    EXPECT_EQ(list.processorType, "General Purpose CPs");
    EXPECT_FALSE(list.processorTypeRed);
    // Row 1 carries no choice; an image's own name, also one not gathered yet, is preset N;
    // case and trailing blanks make a different name; a repeated new name is Y twice.
    EXPECT_EQ(list.preset, (std::vector<bool>{false, false, true, true, true, true}));
    ASSERT_EQ(list.names.size(), 6u);
    EXPECT_EQ(list.names[4], "TEST");

    ScriptedUserPort port;
    // With the presets as the choice, no question is asked, so the port needs no answers.
    ASSERT_EQ(carryChosenLpars(mi, image, kGeneralType, list.preset, port), CarryOutcome::Done);
    EXPECT_EQ(mi.combinedLparCount[kGeneralType], 6);
    EXPECT_EQ(mi.included[kGeneralType].name[3], "sysb");
    EXPECT_EQ(mi.included[kGeneralType].name[6], "TEST");
    EXPECT_FLOAT_EQ(mi.included[kGeneralType].mips[6], 50);
    EXPECT_DOUBLE_EQ(mi.includedMipsSum[kGeneralType], 20 + 30 + 40 + 50);
    // Every carried name is also listed, so later images see them as already gathered.
    EXPECT_EQ(mi.listed[kGeneralType].count, 6);

    // What image 1 carried presets N in image 2's list of the same type, not in another type's.
    Model second = imageWith({{"SYSB", 0}, {"TEST", 5}});
    EXPECT_EQ(inclusionList(mi, second, kGeneralType, 2).preset, (std::vector<bool>{false, false}));
    Model xeta = imageWith({{"SYSB", 0}, {"TEST", 5}}, kXetaType);
    const InclusionList x = inclusionList(mi, xeta, kXetaType, 2);
    EXPECT_EQ(x.preset, (std::vector<bool>{false, true}));
    EXPECT_EQ(x.title, "Choose LPARs from Image # 2 to be included in Target Configurations for ");
    EXPECT_EQ(x.processorType, "Special Purpose CPs");
    EXPECT_TRUE(x.processorTypeRed);
}

// Image j's general list of `carried` LPARs, every one chosen.
Model imageCarrying(int carried) {
    std::vector<std::pair<std::string, double>> rows{{"OWN", 0}};
    for (int k = 1; k <= carried; ++k)
        rows.emplace_back("L" + std::to_string(k), 1);
    return imageWith(rows);
}

// With images on rows 1 and 2, L1..L58 fill rows 3 to 60 and add up to 58 MIPS. L59 is never
// carried, whatever the answer.
TEST(Gathering, SixtyRowsAskBeforeTheNextRowIsRead) {
    // Two images: the 58th carried LPAR makes 60 rows and the question follows at once.
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        MultiImageModel mi = listedImages({"A", "B"});
        mi.targetXeta.available = 1;
        Model image = imageCarrying(59);
        image.xeta.available = 1;
        image.xeta.lparRows = 1;
        ScriptedUserPort port;
        // The one scripted answer is given to the "Max LPARs" question.
        port.answers = {answer};
        // No answers are set, so the general list is answered with its presets: every row Y.
        RecordingChooser chooser;
        const bool goesOn = GatherIncludedLpars(mi, image, 1, port, chooser);
        EXPECT_EQ(goesOn, answer == Answer::Yes);
        EXPECT_EQ(mi.combinedLparCount[kGeneralType], 60);
        EXPECT_EQ(mi.included[kGeneralType].name[60], "L58");
        EXPECT_DOUBLE_EQ(mi.includedMipsSum[kGeneralType], 58);
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "Max LPARs");
        EXPECT_EQ(port.messages[0].text, "Maximum # of LPARs are defined (max=60), Continue?");
        // Yes at the general limit skips the image's XETA list too.
        EXPECT_EQ(chooser.shown.size(), 1u);

        // A full list stays full: a later image's chosen row has no room and is dropped.
        Model later = imageCarrying(2);
        // L1 and L2 are chosen, yet both the row count and the listed count stay at 60.
        EXPECT_EQ(carryChosenLpars(mi, later, kGeneralType, {false, true, true}, port), CarryOutcome::Done);
        EXPECT_EQ(mi.combinedLparCount[kGeneralType], 60);
        EXPECT_EQ(mi.listed[kGeneralType].count, 60);
    }
}

// Image 3 of three, with general rows "A" and "X1". The target has XETA but no YOTA, while the
// image has both.
TEST(Gathering, OffersTheSpecialtyListsTheTargetAndTheImageHave) {
    MultiImageModel mi = listedImages({"A", "B", "C"});
    mi.targetXeta.available = 1;
    mi.targetYota.available = 0;
    Model image = imageWith({{"A", 0}, {"X1", 10}});
    image.configuration.totalRunTime = 200;
    image.xeta.available = 1;
    image.xeta.lparRows = 1;
    image.xeta.crossover = 1;
    image.xeta.honorPriority = 0;
    image.xeta.lparRows = 1;
    image.yota.available = 1;
    image.yota.lparRows = 1;
    ScriptedUserPort port;
    RecordingChooser chooser;
    // The image's general list and XETA list are shown; the message about XETA comes before the
    // XETA list.
    ASSERT_TRUE(GatherIncludedLpars(mi, image, 3, port, chooser));
    // The XETA list comes even when its table holds only the image's own LPAR; YOTA does not,
    // since the target has no YOTA CPs.
    ASSERT_EQ(chooser.shown.size(), 2u);
    EXPECT_EQ(chooser.shown[1].type, kXetaType);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "XETA LPARs");
    EXPECT_EQ(port.messages[0].text,
              "Image # 3 contains Special Purpose CP LPARs, Press OK to choose which LPARs to Include");
    // Row 3, image 3's row in the YOTA included table, holds "A" even though no YOTA list is
    // shown.
    EXPECT_EQ(mi.included[kYotaType].name[3], "A");
    // The image's XETA crossover and honor-priority flags are copied into its row of the combined
    // XETA table.
    EXPECT_EQ(mi.combined[kXetaType].crossover[3], 1);
    EXPECT_EQ(mi.combined[kXetaType].honorPriority[3], 0);
    // Gathering replaces the image's run time of 200 with 50.
    EXPECT_DOUBLE_EQ(image.configuration.totalRunTime, 50);
    // The count is three image rows plus the carried X1.
    EXPECT_EQ(mi.combinedLparCount[kGeneralType], 4);
}

TEST(Measurement, FollowsTheUtilisationRuleWithItsLimits) {
    struct Case {
        const char* what;
        int type;
        int n;
        double busyPerCp; // busy steps of each CP over 100 steps
        double f;
        double c;
        double m;
        double physical;
        double mips;
    };
    // Case 1 traced with the rule in the case comments: L = 30*4*100/(2*100) = 60, Q = 2*60/4 =
    // 30, and the MIPS are 30*400/100 = 120. In case 2, L = Q = 20 gives 80 MIPS, and P = 20 + 80
    // is exactly 100.
    const Case cases[] = {
        // LPAR 1 keeps 30 % busy, the other LPARs' share is 0.8: P = 110 is limited to 100.
        {"physical above 100", kGeneralType, 4, 30, 0.8, 2, 400, 100, 2 * 60.0 / 4 * 400 / 100},
        {"physical exactly 100", kGeneralType, 4, 20, 0.8, 4, 400, 100, 20 * 400 / 100.0},
        // L = 30*4*100/(1*100) = 120 is limited to 100, so Q = 1 * 100 / 4.
        {"model PCPU from the limited LCPU", kXetaType, 4, 30, 0, 1, 200, 30, 25 * 200 / 100.0},
        // No LPARs: f = 0 and c = n, so the MIPS are P * m / 100.
        {"no LPARs", kYotaType, 2, 37, 0, 2, 333.3, 37, 37 * 333.3 / 100},
    };
    for (const Case& c : cases) {
        Model model;
        // v is the run-value block of the type under test. The CPU count is set on all three
        // blocks, so any of them the measurement reads agrees.
        ProcessorRunValues& v = c.type == kGeneralType ? static_cast<ProcessorRunValues&>(model.configuration)
                                : c.type == kXetaType  ? static_cast<ProcessorRunValues&>(model.xeta)
                                                       : static_cast<ProcessorRunValues&>(model.yota);
        model.configuration.cpuCount = static_cast<std::int16_t>(c.n);
        model.xeta.cpuCount = model.yota.cpuCount = static_cast<std::int16_t>(c.n);
        for (int k = 1; k <= c.n; ++k)
            v.cpBusySteps[k] = c.busyPerCp;
        v.otherLparsBusyFraction = c.f;
        v.modelLparLogicalCpus = c.c;
        v.totalMips = c.m;
        MultiImageModel mi;
        // The figures are measured for image 10 over 100 steps.
        MeasureImageRun(mi, model, c.type, 10, 100);
        // Expected values go through keptPrecision because general figures are stored at single
        // precision.
        EXPECT_EQ(mi.measurement.physicalBusyPercent[c.type][10], keptPrecision(c.type, c.physical))
            << c.what;
        EXPECT_EQ(mi.measurement.modelMips[c.type][10], keptPrecision(c.type, c.mips)) << c.what;
    }
    // YOTA figures keep every decimal; general ones are single-precision values.
    EXPECT_NE(keptPrecision(kYotaType, 0.1), static_cast<double>(0.1f));
    EXPECT_EQ(keptPrecision(kGeneralType, 0.1), static_cast<double>(0.1f));
}

// measureImage measures every type for image 2. The image has no XETA or YOTA part, so the earlier
// figures left in those slots are reset to 0.
TEST(Measurement, ASpecialtyTypeTheImageLacksCountsZero) {
    MultiImageModel mi;
    mi.measurement.modelMips[kXetaType][2] = 77; // left by an earlier Run
    mi.measurement.physicalBusyPercent[kYotaType][2] = 55;
    Model model;
    model.configuration.cpuCount = 1;
    model.configuration.modelLparLogicalCpus = 1;
    model.configuration.cpBusySteps[1] = 50;
    model.configuration.totalMips = 100;
    measureImage(mi, model, 2, 100);
    // One CP busy 50 of 100 steps with one logical CP gives 50 % of 100 MIPS, which is 50.
    EXPECT_EQ(mi.measurement.modelMips[kGeneralType][2], 50);
    EXPECT_EQ(mi.measurement.modelMips[kXetaType][2], 0);
    EXPECT_EQ(mi.measurement.physicalBusyPercent[kYotaType][2], 0);
}

// A weight is a row's share of the type's total MIPS, in percent. Case 2: 100 + 200 + 100 = 400
// gives 25, 50 and 25. The appended "Other" row always has weight 0 and 0 MIPS.
TEST(CombinedTable, WeightsFollowTheMipsAndOtherEndsTheTable) {
    struct Case {
        const char* what;
        std::vector<double> imageMips;
        std::vector<float> includedMips;
        std::vector<float> weights; // every row, "Other" last
    };
    const Case cases[] = {
        {"two images", {100, 300}, {}, {25, 75, 0}},
        {"one included LPAR", {100, 200}, {100}, {25, 50, 25, 0}},
        {"an included LPAR of 0 MIPS", {100, 300}, {0}, {25, 75, 0, 0}},
        {"nothing measured: no division by a zero total", {0, 0}, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MultiImageModel mi = listedImages({"A", "B"});
        // The target's CPU count becomes every row's logical CP count, "Other" included.
        mi.targetCpuCount = 8;
        for (int j = 1; j <= 2; ++j) {
            mi.included[kGeneralType].name[j] = j == 1 ? "A" : "B";
            mi.measurement.modelMips[kGeneralType][j] = c.imageMips[j - 1];
        }
        // Each included LPAR is appended after the image rows and added to the count and the MIPS
        // sum, the same way carrying does it.
        for (float m : c.includedMips) {
            const int r = ++mi.combinedLparCount[kGeneralType];
            mi.included[kGeneralType].name[r] = "INC";
            mi.included[kGeneralType].mips[r] = m;
            mi.includedMipsSum[kGeneralType] += m;
        }
        // Building the table appends the "Other" row, so the count grows by one unless the table
        // is full.
        buildCombinedTable(mi, kGeneralType);
        const int count = mi.combinedLparCount[kGeneralType];
        ASSERT_EQ(count, static_cast<int>(c.weights.size())) << c.what;
        const CombinedLparTable& t = mi.combined[kGeneralType];
        for (int r = 1; r <= count; ++r) {
            EXPECT_FLOAT_EQ(t.weight[r], c.weights[r - 1]) << c.what << " row " << r;
            EXPECT_EQ(t.logicalCpus[r], 8) << c.what;
        }
        EXPECT_EQ(t.name[count], "Other") << c.what;
        EXPECT_EQ(t.mips[count], 0) << c.what;
        EXPECT_EQ(t.name[1], "A") << c.what;
        EXPECT_FLOAT_EQ(t.mips[2], static_cast<float>(c.imageMips[1])) << c.what;
    }
}

// With 35 or 59 rows gathered, "Other" is appended. At 60 rows nothing is appended and row 60
// keeps its gathered name "L60".
TEST(CombinedTable, NeverGrowsPastSixtyRows) {
    for (const int gathered : {35, 59, 60}) {
        MultiImageModel mi = listedImages({"A", "B"});
        mi.combinedLparCount[kXetaType] = gathered;
        for (int r = 3; r <= gathered; ++r)
            mi.included[kXetaType].name[r] = "L" + std::to_string(r);
        // The target's XETA CP count is the logical CP count of each XETA row.
        mi.targetXeta.cpuCount = 2;
        buildCombinedTable(mi, kXetaType);
        const int count = mi.combinedLparCount[kXetaType];
        EXPECT_EQ(count, std::min(gathered + 1, kMaxLpars)) << gathered;
        EXPECT_EQ(mi.combined[kXetaType].name[count], gathered < 60 ? "Other" : "L60") << gathered;
        // A target whose images measured no XETA MIPS: every weight 0.
        for (int r = 1; r <= count; ++r)
            EXPECT_EQ(mi.combined[kXetaType].weight[r], 0) << gathered;
    }
}

// The target's XETA line is given as available, description, speed text and CP count.
TEST(CombinedTable, SpecialtyScreenHeaderComesFromTheTarget) {
    MultiImageModel mi = listedImages({"A", "B"});
    mi.targetXeta = {1, "X-TARGET", "123.5 MIPS", 3};
    mi.combinedLparCount[kXetaType] = 3;
    mi.lparOverhead = 4;
    Model model;
    model.xeta.lparOverhead = 7;
    prepareLparScreen(mi, model, kGeneralType);
    prepareLparScreen(mi, model, kXetaType);
    // The general screen takes the combined general row count, which is just the two image rows
    // here since no table was built.
    EXPECT_EQ(model.configuration.lparRows, 2);
    // The overhead is reset to 0 once both screens have been prepared.
    EXPECT_EQ(mi.lparOverhead, 0);
    EXPECT_EQ(model.xeta.available, 1);
    EXPECT_EQ(model.xeta.lparRows, 3);
    EXPECT_EQ(model.xeta.lparOverhead, 0);
    // The description is padded with blanks to 20 characters, and the speed is read from the
    // leading number of "123.5 MIPS".
    EXPECT_EQ(model.xeta.cpuDescription.str(), "X-TARGET            ");
    EXPECT_DOUBLE_EQ(model.xeta.cpuSpeed, 123.5);
    EXPECT_EQ(model.xeta.cpuCount, 3);
}

// Three images, nothing included: combined rows image 1, image 2, image 3, "Other".
MultiImageModel threeImagesCombined(bool xetaTarget) {
    MultiImageModel mi = listedImages({" SYS1 ", "SYS2", "SYS3"});
    mi.targetCpuDescription = "TARGET";
    mi.targetCpuSpeed = 250;
    mi.targetCpuCount = 6;
    mi.lparOverhead = 2;
    mi.targetXeta = {static_cast<std::int16_t>(xetaTarget ? 1 : 0), "XT", "300", 2};
    for (int t = 0; t < kProcessorTypes; ++t) {
        for (int j = 1; j <= 3; ++j) {
            mi.included[t].name[j] = mi.listed[t].name[j];
            mi.measurement.modelMips[t][j] = 10.0 * j;
            mi.combined[kXetaType].crossover[j] = j == 3 ? 1 : 0;
            mi.combined[kXetaType].honorPriority[j] = j == 2 ? 1 : 0;
        }
        // Building the table appends "Other", giving rows image 1, image 2, image 3 and "Other".
        buildCombinedTable(mi, t);
        mi.combined[t].capped[2] = "Y";
        mi.combined[t].capped[3] = "y";
    }
    return mi;
}

// The order table shows rows 1 and i exchanged. For image 3 the rows are SYS3, SYS2, SYS1,
// "Other", and the other rows keep their places.
TEST(OutputModel, OwnPartitionBecomesLparOne) {
    const MultiImageModel mi = threeImagesCombined(true);
    const std::vector<std::vector<std::string>> order = {
        {" SYS1 ", "SYS2", "SYS3", "Other"},
        {"SYS2", " SYS1 ", "SYS3", "Other"},
        {"SYS3", "SYS2", " SYS1 ", "Other"},
    };
    for (int i = 1; i <= 3; ++i) {
        Model model;
        model.configuration.totalRunTime = 200;
        // The LPAR counts start at 1 and become the 4 combined rows; the run time of 200 is left
        // as it is.
        model.configuration.lparCount = model.configuration.lparRows = 1;
        model.xeta.crossover = 1;
        putImageOnTarget(mi, model, i);
        const ModelConfiguration& c = model.configuration;
        EXPECT_EQ(c.lparCount, 4);
        EXPECT_EQ(c.lparRows, 4);
        EXPECT_EQ(c.cpuCount, 6);
        EXPECT_EQ(c.cpuDescription.str(), "TARGET              ");
        EXPECT_DOUBLE_EQ(c.cpuSpeed, 250);
        EXPECT_DOUBLE_EQ(c.lparOverhead, 2);
        EXPECT_DOUBLE_EQ(c.totalRunTime, 200);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(model.lpars[r].name, order[i - 1][r - 1]) << i << "/" << r;
            EXPECT_EQ(model.xetaLpars[r].name, order[i - 1][r - 1]) << i << "/" << r;
            EXPECT_EQ(model.lpars[r].logicalCpus, 6);
            EXPECT_EQ(model.xetaLpars[r].logicalCpus, 2);
        }
        // Row 1 carries the image's own measured MIPS, 10*i.
        EXPECT_DOUBLE_EQ(model.lpars[1].mips, 10.0 * i);
        // Only an exact "Y" is capped.
        const int capRow = i == 2 ? 1 : 2;
        EXPECT_EQ(model.lpars[capRow].capped.str(), "Y");
        // Image 3's lower-case "y" becomes "N". It sits on row 3 unless image 3's model moved it
        // to row 1.
        EXPECT_EQ(model.lpars[exchangedRow(i, 3) == 3 ? 3 : 1].capped.str(), "N");
        EXPECT_EQ(model.xeta.available, 1);
        EXPECT_EQ(model.xeta.lparRows, 4);
        EXPECT_EQ(model.xeta.cpuCount, 2);
        EXPECT_DOUBLE_EQ(model.xeta.cpuSpeed, 300);
        // The XETA flags come from the image's own combined row, replacing the crossover of 1 set
        // above.
        EXPECT_EQ(model.xeta.crossover, i == 3 ? 1 : 0);
        EXPECT_EQ(model.xeta.honorPriority, i == 2 ? 1 : 0);
        EXPECT_EQ(model.yota.available, 0);
    }
    Model second;
    putImageOnTarget(mi, second, 2);
    // The blanks around " SYS1 " do not reach the title, which uses the bare name.
    EXPECT_EQ(second.configuration.title.trimmed(), "Multi Image Model for SYS2");
    Model first;
    putImageOnTarget(mi, first, 1);
    EXPECT_EQ(first.configuration.title.trimmed(), "Multi Image Model for SYS1");
}

TEST(OutputModel, TargetWithoutXetaKeepsTheImagesOwnXetaPartButItsFlags) {
    const MultiImageModel mi = threeImagesCombined(false);
    Model model;
    model.xeta.available = 1;
    model.xeta.cpuCount = 5;
    model.xeta.lparRows = 1;
    model.xetaLpars[1].name = "MINE";
    putImageOnTarget(mi, model, 3);
    // Only availability is switched off. The image's XETA CP count and LPAR names stay, while
    // crossover still comes from image 3's combined row.
    EXPECT_EQ(model.xeta.available, 0);
    EXPECT_EQ(model.xeta.cpuCount, 5);
    EXPECT_EQ(model.xetaLpars[1].name, "MINE");
    EXPECT_EQ(model.xeta.crossover, 1);
}

TEST(Convergence, EachImagesMipsGoToItsRowInTheOtherModels) {
    // fedRow(i, v): the row of image i's LPAR in image v's model.
    const int expected[4][4] = {
        {0, 0, 0, 0},
        {0, 0, 2, 3}, // image 1: row 2 of model 2, row 3 of model 3
        {0, 2, 0, 2}, // image 2: row 2 of models 1 and 3
        {0, 3, 3, 0}, // image 3: row 3 of models 1 and 2
    };
    // Row 1 of model v holds image v, so image i sits on row i, unless i is 1, which was exchanged
    // onto row v.
    for (int i = 1; i <= 3; ++i)
        for (int v = 1; v <= 3; ++v)
            if (v != i) {
                EXPECT_EQ(fedRow(i, v), expected[i][v]) << i << " into " << v;
            }

    MultiImageModel mi = threeImagesCombined(false);
    mi.measurement.modelMips[kGeneralType][3] = 12.5;
    mi.measurement.modelMips[kXetaType][3] = 0; // the image has no XETA figure
    mi.measurement.modelMips[kYotaType][3] = 1.0 / 3;
    Model model;
    model.xetaLpars[3].mips = 99;
    // Image 3 is fed into model 1, so its figures go to row fedRow(3, 1) = 3.
    feedImageMips(mi, model, 3, 1);
    EXPECT_EQ(model.lpars[3].mips, 12.5);
    // A zero XETA figure still overwrites the 99 that was there before.
    EXPECT_EQ(model.xetaLpars[3].mips, 0);
    // The YOTA figure is stored at full double precision, so one third compares exactly.
    EXPECT_EQ(model.yotaLpars[3].mips, 1.0 / 3);
}

TEST(Convergence, AgreementIsASpreadOfAtMostOneAndAQuarter) {
    struct Case {
        double general1, general2, xeta1, xeta2;
        bool xetaTarget;
        bool agree;
    };
    // A spread of 1.25 agrees and 1.30 does not. The XETA spread of 20 counts only when the target
    // has XETA, and 10 against 11.25 agrees.
    const Case cases[] = {
        {50.0, 51.25, 0, 0, false, true}, {50.0, 51.3, 0, 0, false, false}, {100, 100, 0, 0, false, true},
        {40, 40, 10, 30, false, true}, // a type the target lacks is not tested
        {40, 40, 10, 30, true, false},    {40, 40, 10, 11.25, true, true},
    };
    for (const Case& c : cases) {
        MultiImageModel mi;
        mi.imageCount = 2;
        mi.targetXeta.available = c.xetaTarget ? 1 : 0;
        auto& p = mi.measurement.physicalBusyPercent;
        // The figures pass through keptPrecision as a measurement would store them; 51.25 is exact
        // even at single precision.
        p[kGeneralType][1] = keptPrecision(kGeneralType, c.general1);
        p[kGeneralType][2] = keptPrecision(kGeneralType, c.general2);
        p[kXetaType][1] = keptPrecision(kXetaType, c.xeta1);
        p[kXetaType][2] = keptPrecision(kXetaType, c.xeta2);
        EXPECT_EQ(imagesAgree(mi), c.agree)
            << c.general1 << " " << c.general2 << " " << c.xeta1 << " " << c.xeta2;
    }
}

} // namespace
} // namespace quellsim
