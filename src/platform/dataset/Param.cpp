/*
 * Param holds the text a parameter puts into a statement, plus two flags that Query::Compose
 * reads. A null value becomes NULL. A quoted value is converted to Windows-1252, cut to its target
 * column when it is text, and quoted. An unquoted value is inserted as it stands. Only SetString
 * sets the text flag, so dates are quoted but never cut.
 */
#include "platform/dataset/Param.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/Exception.h"

namespace platform::dataset {

// Infinity and NaN are rejected here, before any text is produced.
std::string SqlFloat(double value) {
    if (!std::isfinite(value)) throw Exception("Invalid floating point value", ErrorKind::RowData);
    char buffer[40];
    // Fifteen significant digits are tried first. 0.1 prints as "0.1" and reads back equal, so it
    // is kept. 1.0/3 does not read back equal at fifteen digits, so it is reprinted with seventeen
    // digits, which always round-trip a double.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    if (std::strtod(buffer, nullptr) != value) std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

void Param::SetInteger(int64_t value) { Set(std::to_string(value), false, false); }

void Param::SetFloat(double value) { Set(SqlFloat(value), false, false); }

void Param::SetString(const std::string& value) { Set(value, true, true); }

void Param::SetDate(TDateTime value) { Set(FormatDate(value), true, false); }

void Param::SetTime(TDateTime value) { Set(FormatTime(value), true, false); }

void Param::SetDateTime(TDateTime value) { Set(FormatDateTime(value), true, false); }

void Param::Clear() { Set(std::nullopt, false, false); }

void Param::Set(std::optional<std::string> value, bool quoted, bool text) {
    value_ = std::move(value);
    quoted_ = quoted;
    text_ = text;
}

}  // namespace platform::dataset
