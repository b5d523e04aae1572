#pragma once
// Scaling model values by a factor the analyst types: one workload's arrival rate (or a batch
// workload's users), every workload of the model, or one LPAR's MIPS; and the arrival-rate
// guard that offers a shorter time interval when a rate becomes too high for it.

#include <cstdint>
#include <functional>
#include <string_view>

#include "model/model.h"

namespace quellsim {

// What the multiplication dialogs remember between openings. The targets are the workload and
// LPAR the analyst chose (by number, and for an LPAR its processor type), so that paging the
// screen under an open dialog never moves its target to another row.
struct MultiplierSettings {
    double lastFactor = 1.0;
    std::int16_t workloadRow = 0;    // screen row (0..19) the workload dialog was opened from
    std::int16_t workloadNumber = 0; // the workload it scales; 0 for none
    std::int16_t lparRow = 0;        // screen row (0..14) the LPAR dialog was opened from
    std::int16_t lparType = 0;       // 0 general, 1 XETA, 2 YOTA
    std::int16_t lparNumber = 0;     // the LPAR it scales; 0 for none
};

// Most arrivals per time interval the engine handles well.
inline constexpr double kArrivalsPerInterval = 0.85;
// The shortest interval a halving offers: the field's four-decimal mask still shows it as other
// than 0, and a rate beyond what it handles is no rate the engine could step through anyway.
inline constexpr double kShortestShownInterval = 0.00005;

// The factor typed: the number the text begins with, 0 when none.
double factorFromText(std::string_view text);

// value times factor, kept finite: a product beyond the double range saturates.
double multipliedValue(double value, double factor);

// "B" or "b": a batch workload, scaled by its users instead of its arrival rate.
bool isBatchType(std::string_view type);

// Whether `rate` arrivals per second exceed what `interval` seconds per step handle. An interval
// that is not a positive number gives no answer to measure against: false.
bool exceedsRecommendedRate(double rate, double interval);

// The interval halved until `rate` fits it, but never below the shortest interval the field can
// show; a rate that does not fit even then keeps the shortest such interval.
double intervalForRate(double rate, double interval);

// One workload scaled: a batch workload's users (single precision, saturating), else its
// arrival rate. Nothing else changes.
void multiplyWorkload(Workload& w, double factor);

// LPAR `number` of processor type `type` gets its MIPS scaled. False (nothing changed) when the
// number is not a row in use of that table.
bool multiplyLparMips(Model& m, int type, int number, double factor);

// Scales every workload in use. Before an online workload whose new rate exceeds the rate
// recommended for the current interval, `askAdjust(k)` (k = the workload number) asks whether
// to shorten the interval; on yes the interval is halved until the rate fits, and the workloads
// after it are measured against the halved interval, which the interval field shows with all its
// digits. The model's time interval follows. Returns whether the interval changed.
bool multiplyAllWorkloads(Model& m, double factor, double interval,
                          const std::function<bool(int)>& askAdjust);

} // namespace quellsim
