/*
 * Collects rows edited or appended through a Query and writes them to one table in few statements.
 * Inserts go as multi-row INSERTs, and updates go as an UPDATE per chunk with one CASE per column,
 * keyed on the primary key. The target table is fixed at construction as the table of the first
 * column that has one. The caller puts the Query in edit or insert mode with Edit or Append,
 * assigns values, and calls Take, which moves the buffered row into a pending list and cancels the
 * Query's edit. Flush runs under the connection's mutex, sends inserts before updates, and empties
 * both lists whether it succeeds or not.
 */
#include "platform/dataset/BatchWriter.h"

#include <algorithm>
#include <set>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/dataset/Names.h"

namespace platform::dataset {

BatchWriter::BatchWriter(Query& rows) : rows_(rows) {
    auto target = std::find_if(rows_.columns_.begin(), rows_.columns_.end(),
                               [](const Query::Column& c) { return !c.table.empty(); });
    if (target == rows_.columns_.end()) throw Exception("The row set belongs to no table");
    table_ = target->table;
}

// Needs the connection's mutex held, as TableLocked does. The key column is worked out once: only
// when the table has exactly one primary-key column and the row set shows it for this table. A
// table with no key or a composite key leaves keyColumn_ empty, so Take refuses edited rows.
const TableInfo& BatchWriter::Table() {
    const TableInfo& info = rows_.connection_.TableLocked(table_);
    if (!keyKnown_) {
        keyKnown_ = true;
        std::size_t keys = 0;
        for (const ColumnInfo& column : info.columns) keys += column.primaryKey ? 1 : 0;
        for (std::size_t c = 0; keys == 1 && c < rows_.columns_.size(); ++c) {
            const Query::Column& column = rows_.columns_[c];
            const ColumnInfo* found = info.Find(column.orgName);
            if (column.table == table_ && found && found->primaryKey) keyColumn_ = c;
        }
    }
    return info;
}

bool BatchWriter::CanUpdate() {
    MutexLock lock(rows_.connection_.mutex_);
    Table();
    return keyColumn_.has_value();
}

void BatchWriter::Edit(std::size_t index) {
    if (index >= rows_.rows_.size()) throw Exception("Row index out of range");
    // Any edit not yet taken is dropped before the writer moves to the new row.
    rows_.Cancel();
    rows_.current_ = index;
    rows_.eof_ = false;
    rows_.Edit();
}

void BatchWriter::Append() {
    rows_.Cancel();
    rows_.Append();
}

void BatchWriter::Take() {
    if (rows_.state_ == Query::State::Browse) throw Exception("Dataset not in edit or insert mode");
    Row row{rows_.buffer_, rows_.assigned_, std::nullopt};
    if (rows_.state_ == Query::State::Edit) {
        if (!CanUpdate()) throw Exception("Row cannot be located for update");
        // The key comes from the stored row, not from the buffer, so an update that changes the
        // key still finds the row by its old key.
        row.key = rows_.rows_[rows_.current_][*keyColumn_];
        updates_.push_back(std::move(row));
    } else {
        inserts_.push_back(std::move(row));
    }
    rows_.Cancel();
}

// Columns of joined tables, and columns the caller never assigned, are left out of the UPDATE.
bool BatchWriter::Writes(std::size_t column, const Row& row) const {
    return rows_.columns_[column].table == table_ && row.assigned[column];
}

void BatchWriter::Flush() {
    MutexLock lock(rows_.connection_.mutex_);
    // The destructor runs on any exit, including a thrown one, so a failed Flush never sends the
    // same rows again on the next call.
    struct Forget {
        BatchWriter& writer;
        ~Forget() {
            writer.inserts_.clear();
            writer.updates_.clear();
        }
    } forget{*this};
    const TableInfo& info = Table();
    if (!inserts_.empty()) Insert(info);
    if (!updates_.empty()) Update(info);
}

void BatchWriter::Insert(const TableInfo& info) {
    const auto& columns = rows_.columns_;
    // One column list for every row: the columns some row gives a value. A row without a value
    // for one of them takes the table's default there, as its own insert would.
    std::vector<std::size_t> named;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].table != table_) continue;
        const ColumnInfo* column = info.Find(columns[c].orgName);
        bool someValue = false;
        for (const Row& row : inserts_) {
            if (row.values[c]) {
                someValue = someValue || row.assigned[c];
                continue;
            }
            // The same refusal as a posted row's, before anything is sent.
            if (column && column->notNull && !column->hasDefault && !column->autoIncrement)
                throw Exception(Format("Field '%s' must have a value", columns[c].name),
                                row.assigned[c] ? ErrorKind::RowData : ErrorKind::Transient);
        }
        // Example: row A sets x = 1 and row B leaves x unassigned, so x is named, A sends 1 and B
        // sends DEFAULT.
        if (someValue) named.push_back(c);
    }

    std::string head = "INSERT INTO " + table_ + " (";
    for (std::size_t n = 0; n < named.size(); ++n)
        head += (n ? ", " : "") + Backticked(columns[named[n]].orgName);
    head += ") VALUES ";

    std::string statement;
    for (const Row& row : inserts_) {
        std::string tuple = "(";
        for (std::size_t n = 0; n < named.size(); ++n) {
            std::size_t c = named[n];
            if (n) tuple += ", ";
            tuple += row.values[c] && row.assigned[c]
                         ? rows_.Literal(row.values[c], info.Find(columns[c].orgName))
                         : "DEFAULT";
        }
        tuple += ")";
        // The statement is split only when it already holds a tuple, so a single tuple over the
        // limit still goes alone. Each piece repeats the head.
        if (!statement.empty() && statement.size() + tuple.size() > kMaxStatementBytes) {
            rows_.connection_.RunLocked(statement);
            statement.clear();
        }
        statement += statement.empty() ? head + tuple : ", " + tuple;
    }
    rows_.connection_.RunLocked(statement);
}

void BatchWriter::Update(const TableInfo& info) {
    // Each statement as many rows as fit, judged by the size of their values.
    std::size_t begin = 0, bytes = 0;
    for (std::size_t r = 0; r < updates_.size(); ++r) {
        std::size_t size = 0;
        // An estimate: each column costs its value's size (4 for NULL) plus 32 for the WHEN and
        // THEN text. Values "12", "abc" and NULL give 34 + 35 + 36 = 105.
        for (const auto& value : updates_[r].values) size += (value ? value->size() : 4) + 32;
        if (r > begin && bytes + size > kMaxStatementBytes) {
            RunUpdate(info, begin, r);
            begin = r;
            bytes = 0;
        }
        bytes += size;
    }
    RunUpdate(info, begin, updates_.size());
}

void BatchWriter::RunUpdate(const TableInfo& info, std::size_t begin, std::size_t end) {
    const auto& columns = rows_.columns_;
    const std::string key = Backticked(columns[*keyColumn_].orgName);
    std::set<std::optional<std::string>> keys;
    std::string sets;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The first WHEN that matches wins: the rows go last first, so that a row taken twice
        // ends with the values it was taken with last, as posting it twice would leave it.
        std::string cases;
        for (std::size_t r = end; r-- > begin;) {
            const Row& row = updates_[r];
            if (!Writes(c, row)) continue;
            cases += " WHEN " + rows_.Literal(row.key, nullptr) + " THEN " +
                     rows_.Literal(row.values[c], info.Find(columns[c].orgName));
        }
        if (cases.empty()) continue;
        const std::string name = Backticked(columns[c].orgName);
        if (!sets.empty()) sets += ", ";
        // ELSE keeps the current value for rows in the IN list that do not write this column.
        sets += name + " = CASE " + key + cases + " ELSE " + name + " END";
    }
    std::string in;
    for (std::size_t r = begin; r < end; ++r) {
        // The set drops repeated keys, so the found-rows check below compares against distinct
        // keys.
        if (!keys.insert(updates_[r].key).second) continue;
        if (!in.empty()) in += ", ";
        in += rows_.Literal(updates_[r].key, nullptr);
    }
    // When no row writes any column, nothing is sent and nothing is checked.
    if (sets.empty()) return;
    // If this check throws, chunks sent before it stay written, and Flush's Forget drops the
    // chunks not yet sent.
    rows_.connection_.RunLocked("UPDATE " + table_ + " SET " + sets + " WHERE " + key + " IN (" +
                                in + ")");
    // A row gone meanwhile must not pass for written.
    if (rows_.connection_.FoundRowsLocked() < keys.size())
        throw Exception("Row cannot be located for update");
}

}  // namespace platform::dataset
