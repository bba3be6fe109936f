#pragma once
// Windows-1252, the code page in which texts travel to and from the databases. The program holds
// text as UTF-8; these functions convert at the boundary, one UTF-16 code unit at a time, the way
// the platform's wide-to-ANSI conversion does with default options.

#include <string>
#include <string_view>

namespace platform::codepage {

// UTF-16 code units of UTF-8 text. A byte that is not part of valid UTF-8 yields U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-8 of UTF-16 code units. A lone surrogate yields U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The Windows-1252 byte of one UTF-16 code unit, or '?' when the code page cannot hold it
// (every surrogate half included).
char UnitToCp1252(char16_t unit);

// The UTF-16 code unit of one Windows-1252 byte (the five unassigned bytes map to the C1
// controls of the same number, as the platform does).
char16_t Cp1252ToUnit(unsigned char byte);

// Windows-1252 bytes of UTF-8 text: one byte per UTF-16 code unit, '?' for each unit that the
// code page cannot hold (so a character outside the Basic Multilingual Plane gives "??").
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-8 text of Windows-1252 bytes. Never fails.
std::string Cp1252ToUtf8(std::string_view cp1252);

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace platform::codepage
