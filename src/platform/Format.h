#pragma once
// The messages of the system carry one "%s" placeholder each ("'%s' is not a valid integer
// value"); this fills it.

#include <string>
#include <string_view>

namespace platform {

// Replaces the first "%s" of `pattern` with `value`.
inline std::string Format(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace platform
