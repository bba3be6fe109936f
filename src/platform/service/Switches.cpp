/*
 * Scans the arguments after the program name for a switch or a long option, returning at the first
 * match.
 */
#include "platform/service/Switches.h"

#include "platform/CaseInsensitive.h"

namespace platform::service {

bool HasSwitch(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // An empty argument, or one without a '/' or '-' prefix, is skipped, so a bare "INSTALL"
        // does not count.
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) continue;
        if (EqualsIgnoringCase(argument.substr(1), name)) return true;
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
