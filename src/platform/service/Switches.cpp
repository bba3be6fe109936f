#include "platform/service/Switches.h"

#include <algorithm>
#include <cctype>

namespace platform::service {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

bool HasSwitch(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) continue;
        if (SameIgnoringCase(argument.substr(1), name)) return true;
    }
    return false;
}

}  // namespace platform::service

namespace platform::service {

bool HasLongOption(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.size() == name.size() + 2 && argument.starts_with("--") &&
            argument.substr(2) == name) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::service
