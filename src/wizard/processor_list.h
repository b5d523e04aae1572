#pragma once
// The run wizard's list of up to 8 candidate processors: delete and repeat of a row.

#include <array>

#include "wizard/wizard_state.h"

namespace quellsim {

using ProcessorRows = std::array<ProcessorRowText, kMaxWizardProcessors>;

// Deletes row t (0-based) of the rows in use; the only row stays. Returns whether a row went.
bool deleteProcessorRow(ProcessorRows& rows, std::int16_t& count, int t);
// Inserts a copy of row t after it; nothing with eight rows. Returns whether a row came.
bool repeatProcessorRow(ProcessorRows& rows, std::int16_t& count, int t);

} // namespace quellsim
