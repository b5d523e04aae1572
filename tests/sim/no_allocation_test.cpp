// The time step allocates nothing: a run ten times as long makes exactly as many allocations
// (those of the run start and the run end only). Counting replaces the global operator new of
// this test program, so it lives in a program of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sim_fixtures.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Not inlined: GCC, seeing the free() of an inlined delete after a new-expression, takes the
// pointer for one of the standard operator new's and warns -Wmismatched-new-delete, unaware that
// the operator new above is the one in use.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace quellsim::test {
namespace {

// Every kind of workload, both specialty types with LPARs and capping, page faults and I/O, a
// calibration-free single run reporting every 10 steps.
Model busyModel(double steps) {
    Model m = makeModel(8, 200, 0.001, steps * 0.001);
    m.configuration.stepsPerReport = 10;
    m.configuration.pagePackResponseTime = 0.002;
    addLpar(m, 0, 6, 50, 0, "Y");
    addLpar(m, 0, 4, 30, 800);
    addLpar(m, 0, 2, 20, 400, "Y");
    for (SpecialtyConfiguration* s : {&m.xeta, &m.yota}) {
        s->available = 1;
        s->cpuCount = 4;
        s->cpuSpeed = 300;
    }
    m.xeta.crossover = 1;
    m.xeta.honorPriority = 1;
    addLpar(m, 1, 2, 60, 0);
    addLpar(m, 1, 2, 40, 600);
    addLpar(m, 2, 2, 60, 0);
    addLpar(m, 2, 2, 40, 600);
    addWorkload(m, {.type = "S",
                    .pathLength = 1,
                    .arrivalRate = 100,
                    .users = 50,
                    .priority = 1,
                    .ioRate = 2,
                    .diskResponseTime = 0.004,
                    .pageFaultRate = 20,
                    .xetaPathLength = 0.5});
    addWorkload(m, {.type = "M",
                    .pathLength = 2,
                    .arrivalRate = 300,
                    .users = 200,
                    .priority = 150,
                    .ioRate = 3,
                    .diskResponseTime = 0.003,
                    .pageFaultRate = 50,
                    .yotaPathLength = 1});
    addWorkload(m, {.type = "B",
                    .pathLength = 20,
                    .users = 2.5f,
                    .priority = 150,
                    .diskResponseTime = 0.01,
                    .pageFaultRate = 10,
                    .xetaPathLength = 5,
                    .yotaPathLength = 5});
    return m;
}

long allocationsOfRun(double steps) {
    Bench b(busyModel(steps));
    const long before = allocations.load();
    b.simulate();
    const long made = allocations.load() - before;
    EXPECT_EQ(b.run.stepsSimulated, steps);
    EXPECT_GT(b.stats(3).transactionCount, 0);
    return made;
}

TEST(NoAllocation, ALongerRunAllocatesNoMore) {
    const long shortRun = allocationsOfRun(1000);
    const long longRun = allocationsOfRun(10000);
    EXPECT_EQ(longRun, shortRun);
}

} // namespace
} // namespace quellsim::test
