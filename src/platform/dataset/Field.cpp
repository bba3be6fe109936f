/*
 * Field reads and writes one column of its Query's current row, where every value is held as
 * optional text. Query::BindFields sets column_ when a row set opens and Query::Close resets it to
 * -1. While column_ is -1, reads see no value and use the declared kind. Typed reads parse the
 * text according to the column kind. Typed writes format the value as text and pass it to
 * Query::Assign, which stores it in the edit buffer. That buffer exists only after Query::Edit or
 * Query::Append.
 */
#include "platform/dataset/Field.h"

#include <cmath>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/dataset/Param.h"
#include "platform/dataset/Query.h"

namespace platform::dataset {
namespace {

// FieldKind::Any and FieldKind::Text both fall to the default and read as text.
ColumnKind KindOfDeclared(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer:
            return ColumnKind::Integer;
        case FieldKind::Float:
            return ColumnKind::Float;
        case FieldKind::Date:
            return ColumnKind::Date;
        case FieldKind::Time:
            return ColumnKind::Time;
        case FieldKind::DateTime:
            return ColumnKind::DateTime;
        default:
            return ColumnKind::Text;
    }
}

// Accepts text only when strtod consumes all of it. For example, "1.5" parses, while "1.5x" and
// the empty text fail.
bool ParseFloat(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

}  // namespace

Field::Field(Query& query, std::string name, FieldKind declared)
    : query_(query), name_(std::move(name)), declared_(declared) {}

const std::optional<std::string>* Field::Value() const {
    return column_ < 0 ? nullptr : query_.ValueAt(column_);
}

ColumnKind Field::Kind() const {
    // A bound field takes the kind of its actual column, which may be wider than the declared one
    // (a Float field on an Integer column). An unbound field uses the declared kind.
    return column_ < 0 ? KindOfDeclared(declared_) : query_.columns_[column_].kind;
}

bool Field::IsNull() const {
    const auto* v = Value();
    return !v || !v->has_value();
}

int64_t Field::AsInteger() const {
    if (IsNull()) return 0;
    const std::string& text = **Value();
    switch (Kind()) {
        case ColumnKind::Integer:
            return std::strtoll(text.c_str(), nullptr, 10);
        case ColumnKind::Float:
            // A Float column rounds half away from zero, so "2.5" gives 3 and "-2.5" gives -3.
            return std::llround(std::strtod(text.c_str(), nullptr));
        case ColumnKind::Date:
        case ColumnKind::Time:
        case ColumnKind::DateTime:
            // A date or time column yields its day count truncated toward zero, so 45000.75 gives
            // 45000.
            return static_cast<int64_t>(AsDateTime());
        default:
            return StrToInt(text);
    }
}

double Field::AsFloat() const {
    if (IsNull()) return 0;
    const std::string& text = **Value();
    double value = 0;
    switch (Kind()) {
        case ColumnKind::Date:
        case ColumnKind::Time:
        case ColumnKind::DateTime:
            return AsDateTime();
        default:
            // Integer, Float and Text columns all go through the strict parse, so an integer text
            // such as "12" reads as 12.0.
            if (!ParseFloat(text, value))
                throw Exception(Format("'%s' is not a valid floating point value", text),
                                ErrorKind::RowData);
            return value;
    }
}

std::string Field::AsString() const {
    if (IsNull()) return {};
    const std::string& text = **Value();
    if (Kind() == ColumnKind::Float) return FloatToStr(std::strtod(text.c_str(), nullptr));
    return text;
}

TDateTime Field::AsDateTime() const {
    if (IsNull()) return 0;
    const std::string& text = **Value();
    // A numeric column is taken as the day count itself, with no date parsing.
    if (Kind() == ColumnKind::Integer || Kind() == ColumnKind::Float) {
        return std::strtod(text.c_str(), nullptr);
    }
    TDateTime value = 0;
    if (!TryParseSqlDateTime(text, value))
        throw Exception(Format("'%s' is not a valid date and time", text), ErrorKind::RowData);
    return value;
}

void Field::Assign(std::optional<std::string> value) {
    // This check covers an unbound field. Query::Assign then separately rejects a bound field
    // whose row is not in editing.
    if (column_ < 0) throw Exception("Cannot perform this operation on a closed dataset");
    query_.Assign(column_, std::move(value));
}

void Field::SetInteger(int64_t value) { Assign(std::to_string(value)); }

void Field::SetFloat(double value) {
    // An Integer column receives the rounded value, so 2.5 is written as "3" rather than as a
    // fraction.
    if (Kind() == ColumnKind::Integer) return Assign(std::to_string(std::llround(value)));
    Assign(SqlFloat(value));
}

void Field::SetString(const std::string& value) {
    // An empty text in a number or date column means no value, as the typed write does there.
    if (value.empty() && Kind() != ColumnKind::Text && Kind() != ColumnKind::Binary) {
        return Assign(std::nullopt);
    }
    Assign(value);
}

void Field::SetDateTime(TDateTime value) {
    switch (Kind()) {
        case ColumnKind::Date:
            return Assign(FormatDate(value));
        case ColumnKind::Time:
            return Assign(FormatTime(value));
        case ColumnKind::Integer:
        case ColumnKind::Float:
            // A numeric column receives the raw day count, such as "45000.75", rather than a
            // formatted date.
            return Assign(SqlFloat(value));
        default:
            return Assign(FormatDateTime(value));
    }
}

void Field::Clear() { Assign(std::nullopt); }

}  // namespace platform::dataset
