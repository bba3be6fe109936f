#pragma once
// How the program sees a column type that the server reports.

#include <cstddef>

namespace platform::dataset {

enum class ColumnKind { Integer, Float, Text, Date, Time, DateTime, Binary, Other };

// `type` is the client library's field type, `charsetnr` its character set number.
ColumnKind KindOf(int type, unsigned int charsetnr);
bool IsTextType(int type, unsigned int charsetnr);
// TINYTEXT to LONGTEXT (and the blobs): their width is a number of bytes.
bool IsLongText(int type);
// FLOAT: its values do not read back as the decimal text that stored them.
bool IsInexact(int type);
// The width in characters of a column of `length` bytes in character set `charsetnr`.
std::size_t CharacterWidth(unsigned long length, unsigned int charsetnr);

}  // namespace platform::dataset
