#include "wizard/arrival_rate_rule.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quellsim {

namespace {

char upperType(const Workload& w) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(w.transactionType.str()[0])));
}

bool isFillWorkload(const Workload& w) {
    const std::string& name = w.name.str();
    static const char fill[] = "FILL";
    for (int i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != fill[i])
            return false;
    return true;
}

class Rule {
  public:
    explicit Rule(Model& m) : m_(m), c_(m.configuration) { limit_ = kArrivalsPerStep / c_.timeInterval; }

    void run() {
        for (int w = 1; w <= c_.workloadCount; ++w) {
            const char t = upperType(m_.workloads[w]);
            if (t == 'S' || std::isdigit(static_cast<unsigned char>(t)))
                halve(w);
        }
        for (int w = 1; w <= c_.workloadCount; ++w)
            if (upperType(m_.workloads[w]) == 'M')
                w = multitask(w);
    }

  private:
    // Halves the time interval until row w's rate is within the limit. Every halving of a
    // positive interval either keeps it positive or, once it falls below the smallest double,
    // makes the limit infinite, so the loop ends for every finite rate.
    void halve(int w) {
        const double rate = m_.workloads[w].arrivalRate;
        if (!std::isfinite(rate))
            return;
        while (rate > limit_ && c_.timeInterval > 0) {
            c_.timeInterval /= 2;
            limit_ = c_.timeInterval > 0 ? kArrivalsPerStep / c_.timeInterval : HUGE_VAL;
        }
    }

    // The multitask step of row w; returns the last row of the group it leaves behind.
    int multitask(int w) {
        Workload& row = m_.workloads[w];
        if (!std::isfinite(row.arrivalRate))
            return w;
        if (isFillWorkload(row)) {
            // A finite rate halves to within any positive limit in at most ~2100 steps.
            while (row.arrivalRate > limit_) {
                row.arrivalRate *= 0.5;
                row.pathLength *= 2;
                row.xetaPathLength *= 2;
                row.yotaPathLength *= 2;
            }
            return w;
        }
        if (row.arrivalRate <= limit_)
            return w;
        const int count = c_.workloadCount;
        const int limit = std::min<int>(m_.workloadLimit, kMaxWorkloads);
        if (count >= limit) {
            halve(w);
            return w;
        }
        int c = 1;
        while (w + c <= count && m_.workloads[w + c].name == row.name)
            ++c;
        // In double precision, so a huge rate cannot overflow an integer before the test.
        const double extra = std::ceil((row.arrivalRate / limit_ - 1) * c);
        if (!(count + extra <= limit)) {
            halve(w);
            return w;
        }
        const int e = static_cast<int>(extra);
        row.arrivalRate = row.arrivalRate * c / (c + e);
        for (int k = w + 1; k <= w + c - 1; ++k)
            m_.workloads[k].arrivalRate = row.arrivalRate;
        for (int copy = 0; copy < e; ++copy) {
            for (int k = c_.workloadCount + 1; k >= w + 1; --k)
                m_.workloads[k] = m_.workloads[k - 1];
            ++c_.workloadCount;
        }
        return w + c + e - 1;
    }

    Model& m_;
    ModelConfiguration& c_;
    double limit_ = 0;
};

} // namespace

void ApplyArrivalRateRule(Model& model) {
    ModelConfiguration& c = model.configuration;
    if (!(c.timeInterval > 0) || !std::isfinite(c.timeInterval))
        return;
    c.workloadCount = static_cast<std::int16_t>(std::clamp<int>(c.workloadCount, 0, kMaxWorkloads));
    Rule(model).run();
}

} // namespace quellsim
