#pragma once
// Names of tables and columns as the data layer compares and writes them.

#include <string>
#include <string_view>

namespace platform::dataset {

// Column, parameter and table names are compared without regard to ASCII case.
inline std::string Lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
}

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
