#pragma once
// The one kind of error of the program: an exception carrying a message.

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the first "%s" of `pattern` with `value`; the messages of the system carry one
// placeholder each ("'%s' is not a valid integer value").
inline std::string Format(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace platform
