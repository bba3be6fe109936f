#pragma once
// A named statement object bound to one connection: it runs statements with parameters bound by
// name, holds the row set of its last query with a current row, and writes an edited or appended
// row back to its table (the keyed upsert: insert of the assigned columns, or update of the
// changed columns by primary key).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/Param.h"
#include "platform/dataset/SqlText.h"

namespace platform::dataset {

// A statement object belongs to the thread that uses its connection, except through
// ExecSQL(text), which any thread may call. Each operation that reaches the server holds the
// connection's lock for its whole run.
class Query {
  public:
    explicit Query(Connection& connection, std::vector<FieldDef> declared = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Sets the statement text (closes the statement object and forgets every bound value).
    void SetText(std::string_view text);
    // The statement text as read back: the text followed by one line break (CR LF).
    std::string Text() const;

    // The parameter ":name" of the text (name without regard to case). Throws
    // "Parameter '%s' not found" when the text has none of that name. Unbound ones go as NULL.
    Param& ParamByName(std::string_view name);

    // Runs the query (connecting first when needed), reads its rows whole and stands on the
    // first. Throws the server's message; throws "Field '%s' not found" when a declared field is
    // missing from the result, or "Field '%s' has another type" when it holds another kind.
    void Open();
    // Runs a statement that returns no rows.
    void ExecSQL();
    // Sets the text and runs it as one step under the connection's lock, so that another thread
    // may use this statement object between two whole statements (the activity-log line).
    void ExecSQL(std::string_view text);
    // Forgets the row set; declared fields stay (reading empty).
    void Close();

    bool Active() const { return active_; }
    bool IsEmpty() const { return rows_.empty() && state_ != State::Insert; }
    bool Eof() const { return eof_; }
    void First();
    void Next();

    // A column of the row set by name (without regard to case); throws "Field '%s' not found".
    Field& FieldByName(std::string_view name);
    // The field of the row set's column `index` (0 is the first). REQUIRES: open, index in range.
    Field& FieldByIndex(std::size_t index);
    std::size_t FieldCount() const { return columns_.size(); }

    // Edit puts the current row into editing, or starts a new row when the row set is empty;
    // nothing changes when already editing. Append starts a new, empty row.
    void Edit();
    void Append();
    // Writes the edited row: a new row is inserted with its assigned columns (the table's
    // defaults apply to the others) and takes the generated auto-increment value; an existing
    // row is updated in its changed columns only, found by the table's primary key, or by all
    // the values read when the row set lacks part of that key. One statement, or none when
    // nothing changed. Throws "Row cannot be located for update" when the row is gone, or when
    // no value read can find it (only inexact or binary columns).
    void Post();
    // Leaves editing without writing anything: an edited row keeps the values it was read with,
    // a started row is dropped. Nothing happens when not editing.
    void Cancel();

  private:
    friend class Field;
    friend class BatchWriter;
    enum class State { Browse, Edit, Insert };

    struct Column {
        std::string name;     // as the row set names it (alias)
        std::string orgName;  // the table's own column name
        std::string table;    // the table it belongs to, qualified and quoted; empty for
                              // an expression
        ColumnKind kind;
        bool exact;  // a value read compares equal to the stored one (not so for FLOAT)
    };

    // REQUIRES: the connection's lock held (it may read the table's columns).
    std::string Compose() REQUIRES(connection_.mutex_);
    void ReadResult(st_mysql_res* result);
    void BindFields() REQUIRES(connection_.mutex_);  // reads the connection's label
    const std::optional<std::string>* ValueAt(int column) const;
    void Assign(int column, std::optional<std::string> value);
    // Both REQUIRE: the connection's lock held, so the insert id or the rows found are the
    // statement's own.
    void Insert(const std::string& table, const TableInfo& info) REQUIRES(connection_.mutex_);
    void Update(const std::string& table, const TableInfo& info) REQUIRES(connection_.mutex_);
    std::string Literal(const std::optional<std::string>& value, const ColumnInfo* info) const;

    Connection& connection_;
    std::string text_;
    // What Compose needs of the text, worked out once when the text is set.
    std::string sql_;  // the text in Windows-1252
    std::vector<Token> tokens_;
    ColumnTargets targets_;
    std::unordered_map<std::string, Field*> byName_;  // lower-case name -> field
    std::map<std::string, Param> params_;             // by lower-case name
    std::vector<std::unique_ptr<Field>> fields_;
    std::size_t declaredCount_ = 0;
    std::vector<Column> columns_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
    std::size_t current_ = 0;
    bool active_ = false;
    bool eof_ = true;
    State state_ = State::Browse;
    std::vector<std::optional<std::string>> buffer_;  // the row being edited
    std::vector<bool> assigned_;
};

}  // namespace platform::dataset
