/*
 * Query runs statements on its Connection and keeps the last row set in memory with a current row.
 * SetText tokenizes the text once, and ParamByName binds values to it. Compose builds the
 * statement under the connection's lock for Open or ExecSQL. Open reads every row through
 * ReadResult and binds Field objects in BindFields. First and Next then move current_. Edit or
 * Append copies a row into buffer_, Field writes reach buffer_ through Assign, and Post turns the
 * buffer into one INSERT or UPDATE. The required order is Open, then Edit or Append, then the
 * setters, then Post or Cancel.
 */
#include "platform/dataset/Query.h"

#include <mysql.h>

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/codepage/Cp1252.h"
#include "platform/dataset/Names.h"
#include "platform/dataset/SqlText.h"

namespace platform::dataset {
namespace {

// Pure ASCII text is identical in UTF-8 and Windows-1252, so code-page conversions can be skipped
// for it.
bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The declared kind may be narrower than the actual column. A Float field accepts an Integer
// column, and Date or Time fields accept a DateTime column. Text accepts only Text, not Binary.
bool Accepts(FieldKind declared, ColumnKind actual) {
    switch (declared) {
        case FieldKind::Any:
            return true;
        case FieldKind::Integer:
            return actual == ColumnKind::Integer;
        case FieldKind::Float:
            return actual == ColumnKind::Float || actual == ColumnKind::Integer;
        case FieldKind::Text:
            return actual == ColumnKind::Text;
        case FieldKind::Date:
        case FieldKind::DateTime:
            return actual == ColumnKind::Date || actual == ColumnKind::DateTime;
        case FieldKind::Time:
            return actual == ColumnKind::Time || actual == ColumnKind::DateTime;
    }
    return false;
}

// A Windows-1252 text cut to what `column` holds: characters, or UTF-8 bytes for a TEXT column.
std::string CutFor(std::string cp1252, const ColumnInfo* column) {
    // The text is returned unchanged when the column is unknown, is not text, or has width 0.
    if (!column || !column->isText || column->width == 0) return cp1252;
    if (!column->widthInBytes) {
        // In Windows-1252 a character is one byte, so a width of 5 cuts "abcdefg" to "abcde".
        if (cp1252.size() > column->width) cp1252.resize(column->width);
        return cp1252;
    }
    std::size_t bytes = 0, keep = 0;
    // The loop counts the UTF-8 size each character will have after conversion and stops before
    // exceeding the width. For width 4 and "aé€", the sizes are 1, then 2 (total 3), then 3 (total
    // 6), so "aé" is kept.
    for (; keep < cp1252.size(); ++keep) {
        char16_t unit = codepage::Cp1252ToUnit(static_cast<unsigned char>(cp1252[keep]));
        std::size_t size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + size > column->width) break;
        bytes += size;
    }
    cp1252.resize(keep);
    return cp1252;
}

}  // namespace

Query::Query(Connection& connection, std::vector<FieldDef> declared) : connection_(connection) {
    for (FieldDef& def : declared) {
        // Declared fields come first in fields_, and declaredCount_ marks where they end. Close
        // later truncates fields_ back to that point.
        fields_.push_back(std::make_unique<Field>(*this, std::move(def.name), def.kind));
    }
    declaredCount_ = fields_.size();
    // Because try_emplace keeps the first field of a duplicated name, a lookup by that name finds
    // the first one.
    for (auto& field : fields_) byName_.try_emplace(AsciiLower(field->FieldName()), field.get());
    connection_.Register(this);
}

Query::~Query() { connection_.Unregister(this); }

void Query::SetText(std::string_view text) {
    // Closing first ensures no row set outlives the text it was read with.
    Close();
    if (text == text_) {
        // The same statement again (an insert run for every row): only its values start over.
        for (auto& [name, param] : params_) param.Clear();
        return;
    }
    text_ = std::string(text);
    sql_ = codepage::Utf8ToCp1252(text_);
    tokens_ = Tokenize(sql_);
    targets_ = FindColumnTargets(sql_, tokens_);
    params_.clear();
    // Parameter names are lower-cased so lookup ignores case. A name used twice gets a single
    // Param, which fills every occurrence.
    for (Token& token : tokens_) {
        if (token.kind != TokenKind::Param) continue;
        token.param = AsciiLower(token.param);
        params_.try_emplace(token.param);
    }
}

std::string Query::Text() const {
    // The CR LF is added only when the text does not already end in a line feed.
    if (text_.ends_with("\n")) return text_;
    return text_ + "\r\n";
}

Param& Query::ParamByName(std::string_view name) {
    auto found = params_.find(AsciiLower(name));
    if (found == params_.end()) throw Exception(Format("Parameter '%s' not found", name));
    return found->second;
}

std::string Query::Compose() {
    const std::string& sql = sql_;
    const std::vector<Token>& tokens = tokens_;
    const ColumnTargets& targets = targets_;

    // The table's widths are needed only when some text may be longer than one character.
    // Without them (a user who may write a table but not read it) texts go uncut.
    const TableInfo* info = nullptr;
    // A literal longer than 3 bytes, such as 'ab' with its quotes, may hold more than one
    // character. A text parameter qualifies when its value exceeds one byte. Value() is
    // dereferenced only after IsText, which only SetString sets, so the value is present. The
    // first such token fetches the table and ends the search.
    for (const auto& [index, column] : targets.columnOfToken) {
        const Token& t = tokens[index];
        bool longText = t.kind == TokenKind::Literal
                            ? t.end - t.begin > 3
                            : params_[t.param].IsText() && params_[t.param].Value()->size() > 1;
        if (longText) {
            try {
                info = &connection_.TableLocked(targets.table);
            } catch (const Exception&) {
                info = nullptr;
            }
            break;
        }
    }
    // This returns the target column only when it is text and the table's columns are known, which
    // is exactly when cutting applies.
    auto columnOf = [&](std::size_t index) -> const ColumnInfo* {
        if (!info) return nullptr;
        auto target = targets.columnOfToken.find(index);
        if (target == targets.columnOfToken.end()) return nullptr;
        const ColumnInfo* column = info->Find(target->second);
        return column && column->isText ? column : nullptr;
    };

    std::string out;
    out.reserve(sql.size() + 64);
    // Tokens index into sql_, which is in Windows-1252, so out is built in that code page.
    // Unquoted parameters are numbers and go in as they stand.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        std::string_view piece(sql.data() + t.begin, t.end - t.begin);
        if (t.kind == TokenKind::Param) {
            const Param& param = params_[t.param];
            if (param.IsNull()) {
                out += "NULL";
            } else if (param.Quoted()) {
                out += QuotedStr(CutFor(codepage::Utf8ToCp1252(*param.Value()), columnOf(i)));
            } else {
                out += *param.Value();
            }
        } else if (t.kind == TokenKind::Literal && columnOf(i)) {
            std::string value = LiteralValue(piece);
            std::string cut = CutFor(value, columnOf(i));
            if (cut.size() < value.size()) {
                out += piece.front() == '"' ? DoubleQuotedStr(cut) : QuotedStr(cut);
            } else {
                out += piece;
            }
        } else {
            out += piece;
        }
    }
    // The finished statement is converted back to UTF-8 unless it is pure ASCII.
    return IsAscii(out) ? out : codepage::Cp1252ToUtf8(out);
}

void Query::Open() {
    // The lock covers composing, running, and BindFields, which reads the connection's label.
    MutexLock lock(connection_.mutex_);
    Close();
    ResultHandle result = connection_.RunLocked(Compose());
    if (!result) throw Exception("The statement returned no row set");
    ReadResult(result.get());
    // active_ is set before binding so that a failed bind can be undone by Close, which also drops
    // any fields appended so far.
    active_ = true;
    try {
        BindFields();
    } catch (...) {
        Close();
        throw;
    }
    First();
}

void Query::ExecSQL() {
    MutexLock lock(connection_.mutex_);
    // Any row set the statement returns is discarded.
    connection_.RunLocked(Compose());
}

void Query::ExecSQL(std::string_view text) {
    MutexLock lock(connection_.mutex_);
    // Setting the text inside the lock keeps a second thread from replacing it between setting and
    // running.
    SetText(text);
    connection_.RunLocked(Compose());
}

void Query::ReadResult(st_mysql_res* res) {
    unsigned int count = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    columns_.clear();
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        Column column;
        column.name = f.name;
        column.orgName = f.org_name ? f.org_name : "";
        // The table is qualified with its database when the server names one. A computed column
        // gets no table, so Post ignores it.
        if (f.org_table && *f.org_table) {
            column.table = (f.db && *f.db ? Backticked(f.db) + "." : "") + Backticked(f.org_table);
        }
        column.kind = KindOf(f.type, f.charsetnr);
        column.exact = !IsInexact(f.type);
        columns_.push_back(std::move(column));
    }
    rows_.clear();
    rows_.reserve(mysql_num_rows(res));
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        unsigned long* lengths = mysql_fetch_lengths(res);
        std::vector<std::optional<std::string>> values(count);
        for (unsigned int i = 0; i < count; ++i) {
            // A NULL column stays without a value, which Field reads as null.
            if (!row[i]) continue;
            std::string_view raw(row[i], lengths[i]);
            // Non-binary, non-ASCII text passes through Windows-1252 and back, the same conversion
            // written text undergoes.
            values[i] = columns_[i].kind == ColumnKind::Binary || IsAscii(raw)
                            ? std::string(raw)
                            : codepage::Cp1252ToUtf8(codepage::Utf8ToCp1252(raw));
        }
        rows_.push_back(std::move(values));
    }
}

void Query::BindFields() {
    // The first column of a name wins, as a lookup by name finds it.
    std::unordered_map<std::string, std::size_t> columnOf;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        columnOf.try_emplace(AsciiLower(columns_[c].name), c);
    std::vector<bool> taken(columns_.size(), false);
    // Every declared field must exist and have an accepted kind. If not, the error is Transient
    // and names the connection.
    for (std::size_t f = 0; f < declaredCount_; ++f) {
        Field& field = *fields_[f];
        auto found = columnOf.find(AsciiLower(field.FieldName()));
        // The table on the server lacks what the statement needs: that database's failure.
        if (found == columnOf.end())
            throw DatabaseError(Format("Field '%s' not found", field.FieldName()),
                                ErrorKind::Transient, connection_.label_);
        field.column_ = static_cast<int>(found->second);
        taken[found->second] = true;
        if (!Accepts(field.declared_, columns_[field.column_].kind))
            throw DatabaseError(Format("Field '%s' has another type", field.FieldName()),
                                ErrorKind::Transient, connection_.label_);
    }
    // Each column no declared field took gets an Any field. Its try_emplace leaves an existing
    // byName_ entry in place.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (taken[c]) continue;
        auto field = std::make_unique<Field>(*this, columns_[c].name, FieldKind::Any);
        field->column_ = static_cast<int>(c);
        byName_.try_emplace(AsciiLower(columns_[c].name), field.get());
        fields_.push_back(std::move(field));
    }
}

void Query::Close() {
    rows_.clear();
    columns_.clear();
    // Appended fields are removed together with their byName_ entries. Declared fields remain but
    // become unbound, so they read as null.
    if (fields_.size() > declaredCount_) {
        for (std::size_t f = declaredCount_; f < fields_.size(); ++f)
            byName_.erase(AsciiLower(fields_[f]->FieldName()));
        fields_.resize(declaredCount_);
    }
    for (auto& field : fields_) field->column_ = -1;
    active_ = false;
    eof_ = true;
    current_ = 0;
    state_ = State::Browse;
    buffer_.clear();
    assigned_.clear();
}

void Query::First() {
    // Moving while editing posts the edit first, and a failed Post leaves the position unchanged.
    if (state_ != State::Browse) Post();
    current_ = 0;
    eof_ = rows_.empty();
}

void Query::Next() {
    if (state_ != State::Browse) Post();
    // At the last row, eof_ becomes true while current_ stays on that row.
    if (current_ + 1 < rows_.size()) {
        ++current_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

Field& Query::FieldByName(std::string_view name) {
    // byName_ also holds declared fields, so they can be found while the statement is closed.
    auto found = byName_.find(AsciiLower(name));
    // A row set without the column: the table on that database lacks it.
    if (found == byName_.end())
        throw DatabaseError(Format("Field '%s' not found", name), ErrorKind::Transient,
                            connection_.Label());
    return *found->second;
}

Field& Query::FieldByIndex(std::size_t index) {
    // Only bound fields match an index, so a closed statement always throws here.
    for (auto& field : fields_) {
        if (field->column_ == static_cast<int>(index)) return *field;
    }
    throw Exception(Format("Field '%s' not found", std::to_string(index)));
}

const std::optional<std::string>* Query::ValueAt(int column) const {
    // While editing, reads see the buffer, including values assigned but not yet posted.
    if (state_ != State::Browse) return &buffer_[column];
    // A null result here makes Field::IsNull report no value.
    if (!active_ || rows_.empty()) return nullptr;
    return &rows_[current_][column];
}

void Query::Assign(int column, std::optional<std::string> value) {
    if (state_ == State::Browse) throw Exception("Dataset not in edit or insert mode");
    buffer_[column] = std::move(value);
    // assigned_ records which columns a setter touched. Insert writes only those, and Update
    // considers only those.
    assigned_[column] = true;
}

void Query::Edit() {
    if (state_ != State::Browse) return;
    if (!active_) throw Exception("Cannot perform this operation on a closed dataset");
    // An empty row set has no row to edit, so a new one is started instead.
    if (rows_.empty()) return Append();
    buffer_ = rows_[current_];
    assigned_.assign(columns_.size(), false);
    state_ = State::Edit;
}

void Query::Append() {
    if (!active_) throw Exception("Cannot perform this operation on a closed dataset");
    // The new row stays out of rows_ until Post succeeds. IsEmpty already counts it while in
    // insert mode.
    buffer_.assign(columns_.size(), std::nullopt);
    assigned_.assign(columns_.size(), false);
    state_ = State::Insert;
}

void Query::Post() {
    if (state_ == State::Browse) throw Exception("Dataset not in edit or insert mode");
    MutexLock lock(connection_.mutex_);
    // The first column that belongs to a table chooses the table. Columns of other tables in a
    // join are left out of the write.
    auto target = std::find_if(columns_.begin(), columns_.end(),
                               [](const Column& c) { return !c.table.empty(); });
    if (target == columns_.end()) throw Exception("The row set belongs to no table");
    const std::string table = target->table;
    const TableInfo& info = connection_.TableLocked(table);
    // If Insert or Update throws, state_ and buffer_ are unchanged, so the row stays in editing
    // for Cancel or another Post.
    if (state_ == State::Insert) {
        Insert(table, info);
        rows_.push_back(buffer_);
        current_ = rows_.size() - 1;
    } else {
        Update(table, info);
        rows_[current_] = buffer_;
    }
    eof_ = false;
    state_ = State::Browse;
    buffer_.clear();
    assigned_.clear();
}

void Query::Cancel() {
    // rows_ was never changed while editing, so the previous values reappear and an appended row
    // simply disappears.
    state_ = State::Browse;
    buffer_.clear();
    assigned_.clear();
}

std::string Query::Literal(const std::optional<std::string>& value, const ColumnInfo* info) const {
    if (!value) return "NULL";
    bool text = info && info->isText;
    // A known non-text column takes its UTF-8 value quoted without conversion. Text columns and
    // unknown columns pass through Windows-1252, and only text columns are cut.
    if (info && !text) return QuotedStr(*value);
    std::string bytes = CutFor(codepage::Utf8ToCp1252(*value), info);
    return codepage::Cp1252ToUtf8(QuotedStr(bytes));
}

void Query::Insert(const std::string& table, const TableInfo& info) {
    std::string names, values;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].table != table) continue;
        const ColumnInfo* column = info.Find(columns_[c].orgName);
        // A null value is only checked against the table's NOT NULL rule and is then left for the
        // server to fill. An assigned null fails as RowData, an unassigned one as Transient.
        if (!buffer_[c]) {
            // An empty value the row itself carries fails that row alone; a column nobody
            // assigns fails every row, so it is the table, not the row, that is wrong.
            if (column && column->notNull && !column->hasDefault && !column->autoIncrement)
                throw Exception(Format("Field '%s' must have a value", columns_[c].name),
                                assigned_[c] ? ErrorKind::RowData : ErrorKind::Transient);
            continue;
        }
        // Unassigned columns are left out so that the table's defaults apply. With none assigned,
        // the lists are empty, as in "INSERT INTO t () VALUES ()".
        if (!assigned_[c]) continue;
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += Backticked(columns_[c].orgName);
        values += Literal(buffer_[c], column);
    }
    connection_.RunLocked("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
    // Auto-increment columns still null receive the id just generated, so the row held in rows_
    // matches the stored one.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].table != table || buffer_[c]) continue;
        const ColumnInfo* column = info.Find(columns_[c].orgName);
        if (column && column->autoIncrement)
            buffer_[c] = std::to_string(connection_.LastInsertIdLocked());
    }
}

void Query::Update(const std::string& table, const TableInfo& info) {
    const auto& original = rows_[current_];
    std::string sets;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        // A column is set only when it was assigned and its value changed. Writing "5" over a read
        // "5" is skipped.
        if (columns_[c].table != table || !assigned_[c] || buffer_[c] == original[c]) continue;
        if (!sets.empty()) sets += ", ";
        sets += Backticked(columns_[c].orgName) + " = " +
                Literal(buffer_[c], info.Find(columns_[c].orgName));
    }
    // When nothing changed, no statement is run.
    if (sets.empty()) return;

    // The row is found by its primary key when the row set holds all of it, else by every value
    // read (the first such row only).
    auto inRowSet = [&](const ColumnInfo& key) {
        return std::any_of(columns_.begin(), columns_.end(), [&](const Column& c) {
            return c.table == table && AsciiLower(c.orgName) == AsciiLower(key.name);
        });
    };
    bool hasKey = std::any_of(info.columns.begin(), info.columns.end(),
                              [](const ColumnInfo& c) { return c.primaryKey; });
    // The primary key is used only when every one of its columns appears in this row set for this
    // table.
    bool byKey =
        hasKey && std::all_of(info.columns.begin(), info.columns.end(),
                              [&](const ColumnInfo& c) { return !c.primaryKey || inRowSet(c); });
    // Values that do not read back as stored (FLOAT, bytes, characters the code page lacks)
    // cannot find their row and are left out of the search.
    std::string where;
    // When matching by key, only key columns are used. Otherwise every exact, non-binary, ASCII
    // column is used. "<=>" matches NULL to NULL, and the original values are quoted without any
    // cutting.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].table != table) continue;
        const ColumnInfo* column = info.Find(columns_[c].orgName);
        if (byKey && !(column && column->primaryKey)) continue;
        if (!byKey && (!columns_[c].exact || columns_[c].kind == ColumnKind::Binary ||
                       (original[c] && !IsAscii(*original[c]))))
            continue;
        if (!where.empty()) where += " AND ";
        where += Backticked(columns_[c].orgName) + " <=> " + Literal(original[c], nullptr);
    }
    // Nothing left to tell the row apart: any row could be hit, so none is.
    if (where.empty()) throw Exception("Row cannot be located for update");
    std::string statement = "UPDATE " + table + " SET " + sets + " WHERE " + where;
    // Without a key, several rows may match, and LIMIT 1 changes only the first of them.
    if (!byKey) statement += " LIMIT 1";
    connection_.RunLocked(statement);
    // A row that is gone (or could not be told apart) must not pass for written.
    if (connection_.FoundRowsLocked() == 0) throw Exception("Row cannot be located for update");
}

}  // namespace platform::dataset
