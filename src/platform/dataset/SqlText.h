#pragma once
// Reading and composing MySQL statement text: the tokens of a statement (so that a ':' or a
// quote inside a literal is never taken for syntax), the escaping through which every composed
// value travels, and which column each literal of an insert or update is written to.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dataset {

// A value in single quotes: every single quote doubled, a backslash and a NUL byte escaped.
// For a text without backslash or NUL this is exactly the quoted form 'it''s'.
std::string QuotedStr(std::string_view value);

// A value in double quotes, for statements that delimit a text with them: every double quote
// doubled, a backslash and a NUL byte escaped. A text without '"', '\' or NUL is unchanged.
std::string DoubleQuotedStr(std::string_view value);

enum class TokenKind { Blank, Word, Literal, Identifier, Param, Symbol };

struct Token {
    TokenKind kind;
    std::size_t begin;  // byte range in the statement
    std::size_t end;
    std::string param;  // the name of a parameter (without ':'), for TokenKind::Param
};

// Splits a statement into tokens. Comments count as blanks; literals in single or double
// quotes, with doubled quotes and backslash escapes, are one token each; `names` are
// identifiers; ":name" outside literals and comments is a parameter.
std::vector<Token> Tokenize(std::string_view sql);

// The value of a quoted literal token (its quotes removed, its escapes resolved).
std::string LiteralValue(std::string_view literal);

// For "insert into T (c1, ...) values (v1, ...)" and "update T [alias] set c1 = v1, ...": the
// table as written and, for every value that is a single literal or parameter token, the index
// of that token and the column it goes to. Other statements give an empty table name.
struct ColumnTargets {
    std::string table;
    std::map<std::size_t, std::string> columnOfToken;
};
ColumnTargets FindColumnTargets(std::string_view sql, const std::vector<Token>& tokens);

}  // namespace platform::dataset
