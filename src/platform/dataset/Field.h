#pragma once
// One column of a statement object's current row, read and written with the typed reads and
// writes that the program relies on.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dataset/ColumnTypes.h"
#include "platform/sysutils/SysUtils.h"

namespace platform::dataset {

class Query;

// The kind of value a declared field expects of its column.
enum class FieldKind { Any, Integer, Float, Text, Date, Time, DateTime };

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::Any;
};

class Field {
  public:
    Field(Query& query, std::string name, FieldKind declared);

    const std::string& FieldName() const { return name_; }

    // Typed reads of the current row. An empty (NULL) column, a column of an empty row set and a
    // declared field of a closed statement read as 0, the empty text, or 0 (30 December 1899).
    // Reading a text that holds no number as a number throws the conversion message.
    bool IsNull() const;
    int64_t AsInteger() const;
    double AsFloat() const;
    std::string AsString() const;
    TDateTime AsDateTime() const;

    // Typed writes into the row being edited (REQUIRES: Edit or Append). A text is converted to
    // Windows-1252 and cut to the column's width when the row is posted; a date-time is written
    // as a date, a time or both, as the column holds.
    void SetInteger(int64_t value);
    void SetFloat(double value);
    void SetString(const std::string& value);
    void SetDateTime(TDateTime value);
    void Clear();

  private:
    friend class Query;
    const std::optional<std::string>* Value() const;
    void Assign(std::optional<std::string> value);
    ColumnKind Kind() const;

    Query& query_;
    std::string name_;
    FieldKind declared_;
    int column_ = -1;  // index in the open row set; -1 when not bound to one
};

}  // namespace platform::dataset
