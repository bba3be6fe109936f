#pragma once
// A connection to one MySQL/MariaDB database over Connector/C. Auto-commit, no transactions:
// every statement commits by itself. Texts are Windows-1252 on the program's side and UTF-8 on
// the wire; the session always treats double quotes as string delimiters and backslashes as
// escapes, whatever the server's mode.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/ThreadAnnotations.h"
#include "platform/dataset/Tls.h"

struct st_mysql;
struct st_mysql_res;

namespace platform::dataset {

// Connector/C handles, each released by its one close path when its owner goes.
struct MysqlCloser {
    void operator()(st_mysql* mysql) const;
};
struct ResultFreer {
    void operator()(st_mysql_res* result) const;
};
using MysqlHandle = std::unique_ptr<st_mysql, MysqlCloser>;
using ResultHandle = std::unique_ptr<st_mysql_res, ResultFreer>;

class Query;

// What a connection throws when its server or the client library fails: the client's message,
// its kind, and the label of the connection, so that a report can say which database failed.
class DatabaseError : public Exception {
  public:
    DatabaseError(const std::string& message, ErrorKind kind, std::string label)
        : Exception(message, kind), label_(std::move(label)) {}
    const std::string& Label() const { return label_; }

  private:
    std::string label_;
};

// The message of a statement or connect ended by Cancel.
inline constexpr const char* kCancelledMessage = "Interrupted: the connection was cancelled";

struct ConnectionSettings {
    std::string hostName;  // empty: the client library's default (the local server's socket)
    std::string database;
    int port = 3306;
    std::string user;
    std::string password;
    TlsSettings tls;  // ignored over the local socket
};

// What a table declares for one of its columns, as the server reports it.
struct ColumnInfo {
    std::string name;
    bool isText = false;        // character column: texts written into it are cut to `width`
    std::size_t width = 0;      // characters, for a character column
    bool widthInBytes = false;  // a TEXT column, whose width counts bytes (UTF-8) instead
    bool primaryKey = false;
    bool autoIncrement = false;
    bool notNull = false;
    bool hasDefault = true;
};

struct TableInfo {
    std::vector<ColumnInfo> columns;
    std::unordered_map<std::string, std::size_t> byName;    // lower-case name -> index
    const ColumnInfo* Find(std::string_view column) const;  // by name, without regard to case
};

// Thread-safe: every operation takes the connection's mutex, so a statement from another thread
// (the service thread's log lines) runs between two statements of the cycle, never inside one.
class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // REQUIRES: not connected for the new settings to take effect at the next connect.
    void SetSettings(const ConnectionSettings& settings) EXCLUDES(mutex_);
    ConnectionSettings Settings() const EXCLUDES(mutex_);
    // The name its errors carry (DatabaseError::Label), e.g. "local database".
    void SetLabel(std::string label) EXCLUDES(mutex_);
    std::string Label() const EXCLUDES(mutex_);

    // Thread-safe, and never waits for the statement in flight: for a thread that must end the
    // work of another in bounded time. A statement running now is interrupted (its socket is
    // shut) and throws kCancelledMessage; a connect in progress throws it once the client returns
    // (within the connect timeout). Either way the connection then stays cancelled for good:
    // every later statement and connect throws the same at once. An idle connection is left
    // as it is.
    void Cancel() EXCLUDES(cancelMutex_);

    // Connects with the current settings; nothing happens when already connected. Throws the
    // client library's message when the server refuses or cannot be reached.
    void Connect() EXCLUDES(mutex_);
    // Closes every statement object of this connection, then the connection; nothing happens
    // when not connected.
    void Disconnect() EXCLUDES(mutex_);
    bool Connected() const EXCLUDES(mutex_);

  private:
    // The statement objects run their statements through the *Locked operations, holding
    // mutex_ across everything that must not be split (a statement and its insert id).
    friend class Query;
    friend class BatchWriter;

    // Each of these REQUIRES: mutex_ held.
    void ConnectLocked() REQUIRES(mutex_);
    void DisconnectLocked() REQUIRES(mutex_);
    // Runs one statement (UTF-8, the wire's character set) and returns its stored result, or null for a
    // statement without one. Connects first when needed. A lost connection is closed, so that
    // the next statement connects anew; the failing statement throws all the same.
    ResultHandle RunLocked(const std::string& statement) REQUIRES(mutex_);
    unsigned long long LastInsertIdLocked() const REQUIRES(mutex_);
    // Rows the last statement found (an update counts the rows it matched, changed or not).
    unsigned long long FoundRowsLocked() const REQUIRES(mutex_);
    // The columns of `table` (as written in a statement), read once per connection.
    const TableInfo& TableLocked(const std::string& table) REQUIRES(mutex_);
    [[noreturn]] void FailLocked() REQUIRES(mutex_);
    // Closes the connection and forgets what was learnt over it.
    void DropLocked() REQUIRES(mutex_);

    void Register(Query* query) EXCLUDES(mutex_);
    void Unregister(Query* query) EXCLUDES(mutex_);

    mutable Mutex mutex_;
    ConnectionSettings settings_ GUARDED_BY(mutex_);
    MysqlHandle mysql_ GUARDED_BY(mutex_);
    std::set<Query*> queries_ GUARDED_BY(mutex_);
    std::string label_ GUARDED_BY(mutex_);
    // By "database.table", lower case, and by the text as written.
    std::unordered_map<std::string, TableInfo> tables_ GUARDED_BY(mutex_);
    std::unordered_map<std::string, const TableInfo*> written_ GUARDED_BY(mutex_);

    // Cancel's view, apart from mutex_, which a stalled statement holds; inFlight_ is the handle
    // while a statement runs on it.
    void StartStatement(st_mysql* mysql) REQUIRES(mutex_) EXCLUDES(cancelMutex_);  // throws when cancelled
    void EndStatement() EXCLUDES(cancelMutex_);
    void SetConnecting(bool connecting) EXCLUDES(cancelMutex_);
    bool CancelledNow() const EXCLUDES(cancelMutex_);
    mutable Mutex cancelMutex_;
    st_mysql* inFlight_ GUARDED_BY(cancelMutex_) = nullptr;
    bool connecting_ GUARDED_BY(cancelMutex_) = false;
    bool cancelled_ GUARDED_BY(cancelMutex_) = false;
};

}  // namespace platform::dataset
