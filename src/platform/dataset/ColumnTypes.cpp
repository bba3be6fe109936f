/*
 * Maps the client library's field type and character set number onto the program's column kinds
 * and widths; Connection::TableLocked calls IsTextType, CharacterWidth and IsLongText for each
 * column it reads to fill the table's ColumnInfo.
 */
#include "platform/dataset/ColumnTypes.h"

#include <mysql.h>

namespace platform::dataset {
namespace {
constexpr unsigned int kBinaryCharset = 63;
}

ColumnKind KindOf(int type, unsigned int charsetnr) {
    switch (static_cast<enum_field_types>(type)) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
        case MYSQL_TYPE_BIT:
            return ColumnKind::Integer;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return ColumnKind::Float;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return ColumnKind::Date;
        case MYSQL_TYPE_TIME:
            return ColumnKind::Time;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return ColumnKind::DateTime;
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_ENUM:
        case MYSQL_TYPE_SET:
            // String and blob field types differ from each other only by character set: the binary
            // set makes a BLOB or BINARY column Binary, any other set makes it Text.
            return charsetnr == kBinaryCharset ? ColumnKind::Binary : ColumnKind::Text;
        // Any field type not listed above becomes Other.
        default:
            return ColumnKind::Other;
    }
}

bool IsTextType(int type, unsigned int charsetnr) {
    return KindOf(type, charsetnr) == ColumnKind::Text;
}

bool IsLongText(int type) {
    switch (static_cast<enum_field_types>(type)) {
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
            return true;
        default:
            return false;
    }
}

bool IsInexact(int type) { return static_cast<enum_field_types>(type) == MYSQL_TYPE_FLOAT; }

// A utf8mb4 VARCHAR(50) reports 200 bytes and a maximum of 4 bytes per character, giving 200 / 4 =
// 50 characters; an unknown set or a zero maximum keeps the divisor at 1, so the width is the byte
// count.
std::size_t CharacterWidth(unsigned long length, unsigned int charsetnr) {
    unsigned int perCharacter = 1;
    if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(charsetnr)) {
        if (cs->char_maxlen > 0) perCharacter = cs->char_maxlen;
    }
    return length / perCharacter;
}

}  // namespace platform::dataset
