#pragma once
// Writes many rows of one table in a few statements instead of one per row. The rows are edited
// through a statement object whose row set holds the existing rows that may be written (for
// instance "select * from T where k in (...)"), with the same typed field writes as a row that
// is posted; instead of posting, each edited or appended row is taken, and Flush writes the new
// ones in multi-row inserts and the existing ones in updates keyed on the table's primary key.
// The values are those Post would write (texts cut to the column's width, an empty value of a
// new row left to the table's default), composed through the statement object's literals.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/Query.h"

namespace platform::dataset {

class BatchWriter {
  public:
    // REQUIRES: `rows` open on a row set of one table, and left open while rows are taken.
    explicit BatchWriter(Query& rows);

    // Whether the existing rows can be updated together: the table has a primary key of one
    // column, which the row set holds. Without it, the caller posts row by row.
    bool CanUpdate();

    // Puts row `index` of the row set (0 is the first read) into editing.
    void Edit(std::size_t index);
    // Starts a new, empty row.
    void Append();
    // Takes the row being edited or appended, to be written by Flush; the statement object
    // leaves editing. REQUIRES: editing.
    void Take();
    std::size_t Taken() const { return inserts_.size() + updates_.size(); }

    // Writes every row taken, the new ones first, in statements of at most kMaxStatementBytes
    // each (a single larger row goes alone). Throws as the server does, or as Post would for a
    // new row lacking a required value; an update that finds fewer rows than it names throws
    // "Row cannot be located for update". Taken rows are forgotten either way.
    void Flush();

    // Well under every server's default max_allowed_packet (4 MB on MySQL 5.7).
    static constexpr std::size_t kMaxStatementBytes = 1 << 20;

  private:
    struct Row {
        std::vector<std::optional<std::string>> values;
        std::vector<bool> assigned;
        std::optional<std::string> key;  // the primary key read, for an existing row
    };

    // Each REQUIRES: the connection's lock held.
    const TableInfo& Table() REQUIRES(rows_.connection_.mutex_);
    void Insert(const TableInfo& info) REQUIRES(rows_.connection_.mutex_);
    void Update(const TableInfo& info) REQUIRES(rows_.connection_.mutex_);
    void RunUpdate(const TableInfo& info, std::size_t begin, std::size_t end)
        REQUIRES(rows_.connection_.mutex_);
    bool Writes(std::size_t column, const Row& row) const;

    Query& rows_;
    std::string table_;  // the row set's table, qualified and quoted
    std::optional<std::size_t> keyColumn_;
    bool keyKnown_ = false;
    std::vector<Row> inserts_;
    std::vector<Row> updates_;
};

}  // namespace platform::dataset
