#pragma once
// Names of tables and columns as the data layer compares and writes them.

#include <string>
#include <string_view>

#include "platform/CaseInsensitive.h"

namespace platform::dataset {

// A name between backticks, a backtick inside it doubled.
inline std::string Backticked(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        out += c;
        if (c == '`') out += '`';
    }
    return out + "`";
}

}  // namespace platform::dataset
