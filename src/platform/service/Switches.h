#pragma once
// Command-line switches: an argument made of '/' or '-' followed by the switch name; and the
// long options "--name" that every Linux program answers.

#include <string_view>

namespace platform::service {

// True when one of argv[1..argc-1] is '/' or '-' followed by `name`, compared without regard
// to ASCII case. Other arguments are ignored.
bool HasSwitch(int argc, char** argv, std::string_view name);

// True when one of argv[1..argc-1] is exactly "--" followed by `name` ("--help", "--version").
bool HasLongOption(int argc, char** argv, std::string_view name);

}  // namespace platform::service
