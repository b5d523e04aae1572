#pragma once
// The built-in default model, used when "default.sim" cannot be read at start-up.

#include "model/model.h"

namespace quellsim {

// Sets the fields of the built-in default model; every other field keeps what it holds.
void SetUpDefaultModel(Model& model);

// A fresh model holding the built-in default model.
Model makeDefaultModel();

} // namespace quellsim
