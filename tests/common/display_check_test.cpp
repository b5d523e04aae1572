/*
 * Checks that missingDisplayMessage refuses to start only when no display variable holds a value
 * and no platform argument is given, with each case's environment looked up in a map.
 */
#include "common/display_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quellsim {
namespace {

TEST(DisplayCheck, RefusesOnlyWithoutAnyDisplayVariableOrPlatformArgument) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<const char*> args;
        bool refused;
    } cases[] = {
        {{}, {}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, true},
        {{{"DISPLAY", ":0"}}, {}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {{}, {"-platform", "offscreen"}, false},
        {{}, {"--platform=offscreen"}, false},
        {{{"HOME", "/home/user"}}, {"-style", "fusion"}, true},
    };
    for (const Case& c : cases) {
        // As in a real argv, the program name comes first, so the case's arguments begin at index
        // 1.
        std::vector<const char*> argv{"quellsim"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Names missing from the case's map give nullptr, so a variable set to an empty text
        // (second case) is tested apart from one not set at all.
        const auto env = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        const auto message = missingDisplayMessage(env, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(message.has_value(), c.refused)
            << c.environment.size() << " variables, " << c.args.size() << " arguments";
        if (message) {
            // A refusal must fit on one line. The last case shows that unrelated variables and
            // arguments do not count.
            EXPECT_EQ(message->find('\n'), std::string::npos);
        }
    }
}

} // namespace
} // namespace quellsim
