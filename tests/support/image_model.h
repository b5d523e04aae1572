#pragma once
// An image model for the multi-image widget tests, and the same written to a file.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "model/model_file.h"
#include "sim/sim_fixtures.h"

namespace quellsim::test {

// An image model on 2 CPs of 100 MIPS modelling its own LPAR `own` beside one other LPAR `other`,
// with one workload arriving at `arrivalRate`.
inline Model imageModel(const char* own, const char* other, double arrivalRate) {
    Model m = makeModel(2, 100, 0.01, 10);
    addLpar(m, kGeneralType, 1, 50, 0);
    addLpar(m, kGeneralType, 1, 50, 20);
    m.lpars[1].name = own;
    m.lpars[2].name = other;
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = arrivalRate});
    return m;
}

// That image model written to `path`; the path.
inline std::string writeImageModel(const std::filesystem::path& path, const char* own, const char* other,
                                   double arrivalRate) {
    Model m = imageModel(own, other, arrivalRate);
    EXPECT_FALSE(writeModelFile(m, path).has_value());
    return path.string();
}

} // namespace quellsim::test
