#pragma once
// Whether the program has a screen to open its windows on, decided before the toolkit starts:
// without one, the toolkit stops the process with a long abort message about platform plug-ins.

#include <functional>
#include <optional>
#include <string>

namespace quellsim {

// The one line to print when there is no display: on Linux, when none of DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM is set (empty counts as unset) and the arguments name no
// "-platform"; no value otherwise. `environment` reads a variable, null when it is not set.
std::optional<std::string> missingDisplayMessage(const std::function<const char*(const char*)>& environment,
                                                 int argc, const char* const* argv);

} // namespace quellsim
