#pragma once
// A parameter ":name" of a statement, bound to a typed value before the statement runs.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sysutils/SysUtils.h"

namespace platform::dataset {

class Param {
  public:
    void SetInteger(int64_t value);
    void SetFloat(double value);
    void SetString(const std::string& value);
    void SetDate(TDateTime value);
    void SetTime(TDateTime value);
    void SetDateTime(TDateTime value);
    void Clear();  // NULL
    bool IsNull() const { return !value_.has_value(); }

    // The value as it goes into the statement (UTF-8, unquoted), and whether it is quoted there.
    const std::optional<std::string>& Value() const { return value_; }
    bool Quoted() const { return quoted_; }
    bool IsText() const { return text_; }

  private:
    void Set(std::optional<std::string> value, bool quoted, bool text);

    std::optional<std::string> value_;
    bool quoted_ = false;
    bool text_ = false;
};

// A floating-point number as the shortest decimal text that reads back as the same number.
std::string SqlFloat(double value);

}  // namespace platform::dataset
