/*
 * Checks that SetUpDefaultModel writes the built-in model's values and leaves the fields it does
 * not name as they were. Leftover values go in first, then both groups are checked. Text fields
 * come back at their fixed width: 7 letters plus 53 spaces for the 60-wide title, and 8 plus 12
 * for the 20-wide CPU description.
 */
#include <gtest/gtest.h>

#include "model/default_model.h"

using namespace quellsim;

TEST(DefaultModel, SetsOnlyTheFieldsOfTheBuiltInModel) {
    Model m;
    // Values left from an earlier model: the built-in model does not name these fields.
    m.workloads[1].userCount = 12;
    m.lpars[1].name = "KEEP";
    m.lpars[1].capped = "Y";
    m.workloads[2].name = "SECOND";
    m.xetaLpars[1].name = "XKEEP";
    m.xeta.lparOverhead = 3;
    m.configuration.title = "An old title that is much longer than DEFAULT";
    SetUpDefaultModel(m);

    EXPECT_EQ(m.configuration.title.str(), "DEFAULT" + std::string(53, ' '));
    EXPECT_EQ(m.configuration.cpuDescription.str(), "Q118-K40" + std::string(12, ' '));
    EXPECT_EQ(m.configuration.workloadCount, 1);
    EXPECT_EQ(m.configuration.lparCount, 0);
    EXPECT_EQ(m.configuration.lparRows, 1);
    EXPECT_EQ(m.configuration.cpuSpeed, 63.0);
    EXPECT_EQ(m.workloads[1].name, "High    ");
    EXPECT_EQ(m.workloads[1].arrivalRate, 20.0);
    EXPECT_EQ(m.workloads[1].simulatedUserCount, 0);
    EXPECT_EQ(m.lpars[1].mips, 20.0);
    EXPECT_EQ(m.xeta.cpuSpeed, 482.0);
    EXPECT_EQ(m.yota.cpuSpeed, 650.0);
    EXPECT_EQ(m.yota.lparRows, 1);

    EXPECT_EQ(m.workloads[1].userCount, 12);
    EXPECT_EQ(m.lpars[1].name, "KEEP");
    EXPECT_EQ(m.lpars[1].capped, "Y");
    EXPECT_EQ(m.workloads[2].name.trimmed(), "SECOND");
    EXPECT_EQ(m.xetaLpars[1].name, "XKEEP");
    EXPECT_EQ(m.xeta.lparOverhead, 3);
}
