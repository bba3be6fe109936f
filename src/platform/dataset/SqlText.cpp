/*
 * Splits MySQL statement text into tokens, escapes values for composed statements, and turns a
 * quoted literal back into its value. Literals, backquoted names, comments and ":name" parameters
 * each stay whole as one token. FindColumnTargets walks the tokens through a Cursor that skips
 * blanks. It reads the shape of an insert or update and maps each value that is a lone literal or
 * parameter to its column, keyed by that token's index in the full token vector. Every token holds
 * byte offsets into the text, so the tokens given to FindColumnTargets must come from Tokenize on
 * that same text.
 */
#include "platform/dataset/SqlText.h"

#include <cctype>

#include "platform/CaseInsensitive.h"

namespace platform::dataset {
namespace {

// Wraps the value in `quote`, doubles each quote inside and writes backslash and NUL as backslash
// escapes, so LiteralValue reads back the same bytes; for example a'b with a single quote gives
// 'a''b'.
std::string Escaped(std::string_view value, char quote) {
    std::string out;
    out.reserve(value.size() + 2);
    out += quote;
    for (char c : value) {
        if (c == quote) {
            out += quote;
            out += quote;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    out += quote;
    return out;
}

// Bytes of 0x80 and above count as word characters, so a UTF-8 name stays one Word token.
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_'; }

// End of a quoted run starting at `at` (the opening quote), past the closing quote.
std::size_t QuotedEnd(std::string_view sql, std::size_t at) {
    char quote = sql[at];
    std::size_t i = at + 1;
    while (i < sql.size()) {
        // A backslash skips the byte after it, except inside backquotes; a trailing backslash
        // moves i past the end, and the loop then returns sql.size().
        if (sql[i] == '\\' && quote != '`') {
            i += 2;
        } else if (sql[i] == quote) {
            // A doubled quote is an escaped quote, not the close: in 'it''s' the run goes on past
            // the ''.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
            } else {
                return i + 1;
            }
        } else {
            ++i;
        }
    }
    // An unclosed quote runs to the end of the text.
    return sql.size();
}

bool WordIs(std::string_view sql, const Token& t, std::string_view word) {
    return t.kind == TokenKind::Word &&
           EqualsIgnoringCase(sql.substr(t.begin, t.end - t.begin), word);
}

bool SymbolIs(std::string_view sql, const Token& t, char c) {
    return t.kind == TokenKind::Symbol && sql[t.begin] == c;
}

std::string NameOf(std::string_view sql, const Token& t) {
    std::string_view text = sql.substr(t.begin, t.end - t.begin);
    // A backquoted identifier loses its quotes through LiteralValue; a word keeps its text as
    // written.
    if (t.kind == TokenKind::Identifier) return LiteralValue(text);
    return std::string(text);
}

// Cursor over the non-blank tokens.
class Cursor {
  public:
    // Only indexes into the caller's vector are kept, so that vector must outlive the Cursor, and
    // PeekIndex gives positions that count blanks too.
    Cursor(std::string_view sql, const std::vector<Token>& tokens) : sql_(sql) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind != TokenKind::Blank) indexes_.push_back(i);
        }
        tokens_ = &tokens;
    }
    bool AtEnd() const { return at_ >= indexes_.size(); }
    // Peek and PeekIndex require that the cursor is not at its end.
    const Token& Peek() const { return (*tokens_)[indexes_[at_]]; }
    std::size_t PeekIndex() const { return indexes_[at_]; }
    void Skip() { ++at_; }
    bool TakeWord(std::string_view w) {
        if (!AtEnd() && WordIs(sql_, Peek(), w)) return Skip(), true;
        return false;
    }
    bool TakeSymbol(char c) {
        if (!AtEnd() && SymbolIs(sql_, Peek(), c)) return Skip(), true;
        return false;
    }
    bool IsName() const {
        return !AtEnd() && (Peek().kind == TokenKind::Word || Peek().kind == TokenKind::Identifier);
    }
    // A possibly qualified name ("db.t", "alias.col"); returns the whole text and the last part.
    bool TakeName(std::string& whole, std::string& last) {
        if (!IsName()) return false;
        std::size_t begin = Peek().begin;
        last = NameOf(sql_, Peek());
        std::size_t end = Peek().end;
        Skip();
        while (!AtEnd() && SymbolIs(sql_, Peek(), '.')) {
            Skip();
            // A dot without a name after it fails the whole name and leaves the cursor past the
            // dot.
            if (!IsName()) return false;
            last = NameOf(sql_, Peek());
            end = Peek().end;
            Skip();
        }
        // `whole` spans the source bytes from the first part to the last, so it keeps backquotes
        // and any blanks or comments between the parts.
        whole = std::string(sql_.substr(begin, end - begin));
        return true;
    }

  private:
    std::string_view sql_;
    const std::vector<Token>* tokens_;
    std::vector<std::size_t> indexes_;
    std::size_t at_ = 0;
};

bool IsValueToken(const Token& t) {
    return t.kind == TokenKind::Literal || t.kind == TokenKind::Param;
}

// Reads one value expression up to a ',' or ')' at depth 0 (or a stop word); returns the index
// of its token when the expression is a single literal or parameter.
bool TakeValue(std::string_view sql, Cursor& c, std::size_t& single, bool stopAtWords) {
    int depth = 0;
    std::size_t count = 0;
    bool isSingle = false;
    while (!c.AtEnd()) {
        const Token& t = c.Peek();
        // A ')' at depth 0 closes the value list, while one at a deeper level matches an inner
        // '('.
        if (depth == 0 && (SymbolIs(sql, t, ',') || SymbolIs(sql, t, ')') || SymbolIs(sql, t, ';')))
            break;
        if (depth == 0 && stopAtWords &&
            (WordIs(sql, t, "where") || WordIs(sql, t, "limit") || WordIs(sql, t, "order")))
            break;
        if (SymbolIs(sql, t, '(')) ++depth;
        if (SymbolIs(sql, t, ')')) --depth;
        // Only the first token can set isSingle, and any later token clears it; for example "1 +
        // 2" reads three tokens and returns false.
        isSingle = count == 0 && IsValueToken(t);
        if (isSingle) single = c.PeekIndex();
        ++count;
        c.Skip();
    }
    return count == 1 && isSingle;
}

}  // namespace

std::string QuotedStr(std::string_view value) { return Escaped(value, '\''); }

std::string DoubleQuotedStr(std::string_view value) { return Escaped(value, '"'); }

std::vector<Token> Tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        unsigned char c = sql[i];
        std::size_t start = i;
        // Any byte that matches no case below becomes a one-byte Symbol.
        TokenKind kind = TokenKind::Symbol;
        std::string param;
        if (std::isspace(c)) {
            while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            kind = TokenKind::Blank;
        } else if (c == '#' || (c == '-' && sql.substr(i, 3) == "-- ") ||
                   (c == '-' && sql.substr(i, 2) == "--" && i + 2 == sql.size())) {
            while (i < sql.size() && sql[i] != '\n') ++i;
            kind = TokenKind::Blank;
        } else if (c == '/' && sql.substr(i, 2) == "/*") {
            std::size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? sql.size() : close + 2;
            kind = TokenKind::Blank;
        } else if (c == '\'' || c == '"') {
            // Both ' and " delimit literals, so a double-quoted text is a value here, not a name.
            i = QuotedEnd(sql, i);
            kind = TokenKind::Literal;
        } else if (c == '`') {
            i = QuotedEnd(sql, i);
            kind = TokenKind::Identifier;
        } else if (c == ':' && i + 1 < sql.size() &&
                   IsNameStart(static_cast<unsigned char>(sql[i + 1]))) {
            // A ':' starts a parameter only before a letter or underscore, so "::" and ":1" stay
            // symbols; ":id," gives param "id".
            ++i;
            while (i < sql.size() && IsWordChar(static_cast<unsigned char>(sql[i]))) ++i;
            kind = TokenKind::Param;
            param = std::string(sql.substr(start + 1, i - start - 1));
        } else if (IsWordChar(c)) {
            while (i < sql.size() && IsWordChar(static_cast<unsigned char>(sql[i]))) ++i;
            kind = TokenKind::Word;
        } else {
            ++i;
        }
        // The tokens cover the text without gaps, each one beginning where the previous one ended.
        tokens.push_back(Token{kind, start, i, std::move(param)});
    }
    return tokens;
}

std::string LiteralValue(std::string_view literal) {
    // A text shorter than two bytes has no content between quotes and gives the empty string.
    if (literal.size() < 2) return {};
    char quote = literal.front();
    std::string out;
    // A missing closing quote is tolerated, and the content then runs to the end.
    std::size_t last = literal.back() == quote ? literal.size() - 1 : literal.size();
    for (std::size_t i = 1; i < last; ++i) {
        char c = literal[i];
        if (c == quote && i + 1 < last && literal[i + 1] == quote) {
            out += quote;
            ++i;
        } else if (c == '\\' && quote != '`' && i + 1 < last) {
            char e = literal[++i];
            switch (e) {
                case '0':
                    out += '\0';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'Z':
                    out += '\x1a';
                    break;
                // \% and \_ keep their backslash, so a LIKE pattern still sees an escaped
                // wildcard.
                case '%':
                    out += "\\%";
                    break;
                case '_':
                    out += "\\_";
                    break;
                // Any other escaped byte stands for itself; for example \' gives '.
                default:
                    out += e;
                    break;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// A statement whose shape is not recognized gives an empty ColumnTargets, never a partial map.
ColumnTargets FindColumnTargets(std::string_view sql, const std::vector<Token>& tokens) {
    ColumnTargets targets;
    Cursor c(sql, tokens);
    std::string table, last;
    if (c.TakeWord("insert")) {
        // "ignore" and "into" are both optional, so "insert t (a) values (1)" is read too.
        c.TakeWord("ignore");
        c.TakeWord("into");
        if (!c.TakeName(table, last) || !c.TakeSymbol('(')) return {};
        std::vector<std::string> columns;
        std::string whole, name;
        // Only the last part of a column name is kept, so t.c maps to c.
        while (c.TakeName(whole, name)) {
            columns.push_back(name);
            if (!c.TakeSymbol(',')) break;
        }
        if (!c.TakeSymbol(')')) return {};
        if (!c.TakeWord("values") && !c.TakeWord("value")) return {};
        if (!c.TakeSymbol('(')) return {};
        // Only the first row is read: n counts its values, and the loop ends at the row's ')'.
        // Values beyond the column list are read but mapped to nothing.
        for (std::size_t n = 0; !c.AtEnd(); ++n) {
            std::size_t single = 0;
            // For example, "insert into t (a, b) values (:x, now())" maps the token of :x to a,
            // and b gets nothing because now() spans several tokens.
            if (TakeValue(sql, c, single, false) && n < columns.size()) {
                targets.columnOfToken[single] = columns[n];
            }
            if (!c.TakeSymbol(',')) break;
        }
        targets.table = table;
        return targets;
    }
    if (c.TakeWord("update")) {
        if (!c.TakeName(table, last)) return {};
        // A single name between the table and "set" is taken as an alias and skipped.
        if (c.IsName() && !WordIs(sql, c.Peek(), "set")) c.Skip();  // alias
        if (!c.TakeWord("set")) return {};
        std::string whole, column;
        while (c.TakeName(whole, column)) {
            // A column without '=' after it abandons the whole statement.
            if (!c.TakeSymbol('=')) return {};
            std::size_t single = 0;
            // Stop words end a value at where, limit or order, so "set a = 1 where id = 2" maps
            // only the 1.
            if (TakeValue(sql, c, single, true)) targets.columnOfToken[single] = column;
            if (!c.TakeSymbol(',')) break;
        }
        targets.table = table;
        return targets;
    }
    return {};
}

}  // namespace platform::dataset
