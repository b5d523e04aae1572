// The engine held to queueing theory where it applies. The runs are long (tens of thousands of
// completions), so the sampling error of a busy figure is well below a percentage point; the
// tolerances below are stated per check with the reason.

#include <gtest/gtest.h>

#include <cmath>

#include "sim/utilization.h"
#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

double responseSeconds(const Bench& b, int w) {
    const WorkloadStatistics& s = b.stats(w);
    return b.model.configuration.timeInterval * s.responseTimeSum / (s.inSystemCount + s.transactionCount);
}

TEST(EngineQueueing, SingleServerUtilisationAndResponseFollowTheory) {
    struct Case {
        double rho;
    };
    for (double rho : {0.2, 0.5, 0.8}) {
        Model m = makeModel(1, 100, 0.001, 200);
        const double path = 0.5; // 5 ms on a 100-MIPS CP
        const int w =
            addWorkload(m, {.type = "S", .pathLength = path, .arrivalRate = rho / 0.005, .users = 400});
        Bench b(std::move(m));
        b.simulate();
        ASSERT_EQ(b.run.statusCode, 0);
        const double throughput = b.stats(w).transactionCount / b.seconds();
        const double busy = b.cpuPercent(w);
        // Utilisation = arrival rate x path length / MIPS: the drift correction keeps the realised
        // arrival rate and mean path length at the model's, so 1 point covers the sampling error.
        EXPECT_NEAR(busy, rho * 100, 1.0) << "rho " << rho;
        EXPECT_NEAR(throughput, rho / 0.005, rho / 0.005 * 0.02) << "rho " << rho;
        // Little's law, L = X * R. The queue length counts a transaction in the whole steps it
        // spends in the system after its arrival step, the response time also counts the part of
        // its completing step, so L falls short of X * R by less than one step per transaction.
        const double l = b.stats(w).queueLengthSum / b.run.stepsSimulated;
        const double xr = throughput * responseSeconds(b, w);
        EXPECT_GE(xr - l, 0) << "rho " << rho;
        EXPECT_LE(xr - l, throughput * b.model.configuration.timeInterval) << "rho " << rho;
        // M/M/1: R = S / (1 - rho). The table gives a near-exponential service with a
        // squared coefficient of variation a little below 1, and time moves in 1 ms steps, so
        // the response time is held within 15 %.
        const double expected = 0.005 / (1 - rho);
        EXPECT_NEAR(responseSeconds(b, w), expected, expected * 0.15) << "rho " << rho;
    }
}

} // namespace
} // namespace quellsim::test
