#include "common/display_check.h"

#include <string_view>

namespace quellsim {

// Decides on Linux, before any window opens, whether a display is available. It checks three
// environment variables and then any platform argument, returning a message only when neither
// gives one; other systems always get no message.
std::optional<std::string> missingDisplayMessage(const std::function<const char*(const char*)>& environment,
                                                 int argc, const char* const* argv) {
#ifdef __linux__
    // The first non-empty variable settles it; the value itself is not checked.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = environment(name);
        if (value && *value)
            return std::nullopt;
    }
    for (int i = 1; i < argc; ++i) {
        // The program name at index 0 is skipped, and a null entry is treated as empty text.
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
            arg.starts_with("--platform="))
            return std::nullopt;
    }
    return std::string("quellsim: no display found: start it in a graphical session, or set QT_QPA_PLATFORM "
                       "(for example QT_QPA_PLATFORM=offscreen)");
#else
    (void)environment;
    (void)argc;
    (void)argv;
    return std::nullopt;
#endif
}

} // namespace quellsim
