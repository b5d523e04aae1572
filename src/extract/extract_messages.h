#pragma once
// The messages every report extraction shows, each in a message box with an OK button.

#include <string>
#include <string_view>

#include "common/user_port.h"

namespace quellsim {

// "Couldn't Find " + what, titled "ERROR": a key literal or report missing.
inline void ShowCouldntFind(UserPort& port, std::string_view what) {
    port.message("ERROR", "Couldn't Find " + std::string(what));
}

// A file that cannot be opened: its name as the extraction holds it and the system's text.
inline void ShowOpenError(UserPort& port, std::string_view name, std::string_view systemText) {
    port.message("ERROR", "Error while Opening " + std::string(name) + " - " + std::string(systemText));
}

// No row written: the workload extractions say it as a warning, the LPAR extractions as an error.
inline void ShowNoWorkloadRecords(UserPort& port) {
    port.message("Warning", "No records found that matched search criteria!");
}
inline void ShowNoLparRecords(UserPort& port) {
    port.message("Error", "No records found that matched search criteria");
}

inline void ShowProcessingCompleted(UserPort& port) {
    port.message("", "Processing Completed");
}

} // namespace quellsim
