#pragma once
// The run wizards' lists of up to 8 candidate processors: delete and repeat of a row. A row is
// whatever the list keeps per processor (the single-image wizard its three texts, the
// multi-image wizard also its XETA and YOTA choices), so the rows move as one.

#include <array>
#include <cstdint>

#include "wizard/wizard_state.h"

namespace quellsim {

using ProcessorRows = std::array<ProcessorRowText, kMaxWizardProcessors>;

// Deletes row t (0-based) of the rows in use; the only row stays. Returns whether a row went.
template <class Row>
bool deleteProcessorRow(std::array<Row, kMaxWizardProcessors>& rows, std::int16_t& count, int t) {
    if (count <= 1 || count > kMaxWizardProcessors || t < 0 || t >= count)
        return false;
    for (int i = t; i <= count - 2; ++i)
        rows[i] = rows[i + 1];
    --count;
    return true;
}

// Inserts a copy of row t after it; nothing with eight rows. Returns whether a row came.
template <class Row>
bool repeatProcessorRow(std::array<Row, kMaxWizardProcessors>& rows, std::int16_t& count, int t) {
    if (count < 1 || count >= kMaxWizardProcessors || t < 0 || t >= count)
        return false;
    for (int i = count; i >= t + 1; --i)
        rows[i] = rows[i - 1];
    ++count;
    return true;
}

} // namespace quellsim
