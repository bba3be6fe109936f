#pragma once
// A connection to one MySQL/MariaDB database over Connector/C. Auto-commit, no transactions:
// every statement commits by itself. Texts travel in Windows-1252; the session always treats
// double quotes as string delimiters and backslashes as escapes, whatever the server's mode.

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dataset/Tls.h"

struct st_mysql;

namespace platform::dataset {

class Query;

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

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // REQUIRES: not connected for the new settings to take effect at the next connect.
    void SetSettings(const ConnectionSettings& settings);
    const ConnectionSettings& Settings() const { return settings_; }

    // Connects with the current settings; nothing happens when already connected. Throws the
    // client library's message when the server refuses or cannot be reached.
    void Connect();
    // Closes every statement object of this connection, then the connection; nothing happens
    // when not connected.
    void Disconnect();
    bool Connected() const;

    // Serializes use of the connection between threads: every operation takes it, and a caller
    // that runs several operations as one unit (the activity-log line) holds it around them.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }

    // --- for statement objects ---
    // Runs one statement (Windows-1252 bytes) and returns its stored result, or nullptr for a
    // statement without one. Connects first when needed. A lost connection is closed, so that
    // the next statement connects anew; the failing statement throws all the same.
    struct Result;
    Result Run(const std::string& statement);
    unsigned long long LastInsertId() const;
    // Rows the last statement found (an update counts the rows it matched, changed or not).
    unsigned long long FoundRows() const;
    // The columns of `table` (as written in a statement), read once per connection.
    const TableInfo& Table(const std::string& table);
    void Register(Query* query);
    void Unregister(Query* query);

    struct Result {
        void* handle = nullptr;  // MYSQL_RES*, owned by the caller through Free()
        void Free();
    };

  private:
    [[noreturn]] void Fail();
    [[noreturn]] void InjectedLoss();  // closes the connection as a lost one, and throws

    ConnectionSettings settings_;
    st_mysql* mysql_ = nullptr;
    std::set<Query*> queries_;
    std::unordered_map<std::string, TableInfo> tables_;          // by "database.table", lower case
    std::unordered_map<std::string, const TableInfo*> written_;  // by the text as written
    mutable std::recursive_mutex mutex_;
};

}  // namespace platform::dataset
