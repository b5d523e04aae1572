/*
 * These non-template overloads for ProcessorRows shift rows in place. Delete moves the later rows
 * up one and keeps at least one row, while repeat shifts rows down from t + 1 so that row t
 * appears twice.
 */
#include "wizard/processor_list.h"

namespace quellsim {

bool deleteProcessorRow(ProcessorRows& rows, std::int16_t& count, int t) {
    if (count <= 1 || t < 0 || t >= count)
        return false;
    for (int i = t; i <= count - 2; ++i)
        rows[i] = rows[i + 1];
    --count;
    return true;
}

bool repeatProcessorRow(ProcessorRows& rows, std::int16_t& count, int t) {
    if (count >= kMaxWizardProcessors || t < 0 || t >= count)
        return false;
    for (int i = count; i >= t + 1; --i)
        rows[i] = rows[i - 1];
    ++count;
    return true;
}

} // namespace quellsim
