#include "platform/dataset/Param.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Exception.h"

namespace platform::dataset {

std::string SqlFloat(double value) {
    if (!std::isfinite(value)) throw Exception("Invalid floating point value", ErrorKind::RowData);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    if (std::strtod(buffer, nullptr) != value) std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

void Param::SetInteger(int64_t value) {
    value_ = std::to_string(value);
    quoted_ = false;
    text_ = false;
}

void Param::SetFloat(double value) {
    value_ = SqlFloat(value);
    quoted_ = false;
    text_ = false;
}

void Param::SetString(const std::string& value) {
    value_ = value;
    quoted_ = true;
    text_ = true;
}

void Param::SetDate(TDateTime value) {
    value_ = FormatDate(value);
    quoted_ = true;
    text_ = false;
}

void Param::SetTime(TDateTime value) {
    value_ = FormatTime(value);
    quoted_ = true;
    text_ = false;
}

void Param::SetDateTime(TDateTime value) {
    value_ = FormatDateTime(value);
    quoted_ = true;
    text_ = false;
}

void Param::Clear() {
    value_.reset();
    quoted_ = false;
    text_ = false;
}

}  // namespace platform::dataset
