/*
 * Scales workloads and LPAR MIPS by a typed factor and keeps arrival rates within what the time
 * interval handles. Every scaling goes through multipliedValue, so a NaN product becomes 0 and an
 * overflow saturates at the largest double. multiplyAllWorkloads checks each online workload's new
 * rate with exceedsRecommendedRate before scaling it, and on the caller's yes shortens the
 * interval through intervalForRate and stores it in the model.
 */
#include "model/multiplier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/number_format.h"
#include "common/numbers.h"
#include "model/row_ops.h"

namespace quellsim {

double factorFromText(std::string_view text) {
    return LeadingNumber(text);
}

double multipliedValue(double value, double factor) {
    const double product = value * factor;
    // A product such as 0 times infinity is NaN; it becomes 0 instead of entering the model.
    if (std::isnan(product))
        return 0;
    constexpr double most = std::numeric_limits<double>::max();
    return std::clamp(product, -most, most);
}

bool isBatchType(std::string_view type) {
    return !type.empty() && (type.front() == 'B' || type.front() == 'b');
}

bool exceedsRecommendedRate(double rate, double interval) {
    // The negated comparison also turns a NaN interval away.
    if (!(interval > 0) || !std::isfinite(interval))
        return false;
    return rate > kArrivalsPerInterval / interval;
}

double intervalForRate(double rate, double interval) {
    if (!(interval > 0) || !std::isfinite(interval))
        return interval;
    // Every halving down to the shortest interval offered; a rate that does not fit even then
    // gets that interval.
    while (exceedsRecommendedRate(rate, interval) && interval / 2 >= kShortestShownInterval)
        interval /= 2;
    return interval;
}

void multiplyWorkload(Workload& w, double factor) {
    // Only the first letter of the type decides.
    if (isBatchType(w.transactionType.str()))
        w.userCount = toSingle(multipliedValue(w.userCount, factor));
    else
        w.arrivalRate = multipliedValue(w.arrivalRate, factor);
}

bool multiplyLparMips(Model& m, int type, int number, double factor) {
    // Rows count from 1, and the bound is the smaller of the rows in use and kMaxLpars.
    if (number < 1 || number > std::min<int>(lparRowsInUse(m, type), kMaxLpars))
        return false;
    Lpar& l = lparTable(m, type)[number];
    l.mips = multipliedValue(l.mips, factor);
    return true;
}

bool multiplyAllWorkloads(Model& m, double factor, double interval,
                          const std::function<bool(int)>& askAdjust) {
    bool changed = false;
    const int count = workloadsInUse(m);
    for (int i = 1; i <= count; ++i) {
        Workload& w = m.workloads[i];
        if (!isBatchType(w.transactionType.str())) {
            const double rate = multipliedValue(w.arrivalRate, factor);
            // The new rate is checked before multiplyWorkload stores it; askAdjust is asked only
            // for exceeding rates, and an empty function counts as no.
            if (exceedsRecommendedRate(rate, interval) && askAdjust && askAdjust(i)) {
                const double halved = intervalForRate(rate, interval);
                m.configuration.timeInterval = halved;
                // The next workload is measured against the halved interval, which the field
                // shows with all its digits.
                interval = halved;
                changed = true;
            }
        }
        multiplyWorkload(w, factor);
    }
    return changed;
}

} // namespace quellsim
