#pragma once
// Reads values from a Windows-style INI file with the rules of the private-profile reader, so
// that a MONITOR.INI written for the original platform reads the same here.

#include <string>
#include <string_view>

namespace platform::ini {

// The value of `key` in `section` of the file at `path`:
// - section and key names are matched without regard to ASCII case; blanks around names and
//   around the value are ignored; a value wrapped in a pair of matching quotes loses them;
// - a missing file, section or key yields `fallback`; a key present with an empty value yields
//   the empty text;
// - the first occurrence of a key in the first matching section wins;
// - a line whose first non-blank character is ';' or '#' is a comment; a ';' or '#' inside a
//   value belongs to the value;
// - the value is cut to 2047 characters;
// - a file that is not valid UTF-8 is read as Windows-1252.
// The file is opened and released within the call; nothing is kept between calls.
std::string ReadPrivateProfileString(const std::string& path, std::string_view section,
                                     std::string_view key, std::string_view fallback);

// True when the file at `path` exists and its mode lets users outside its owner and its group
// read it (a file of passwords that every local user can read).
bool ReadableByOthers(const std::string& path);

}  // namespace platform::ini
