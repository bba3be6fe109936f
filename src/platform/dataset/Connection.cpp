#include "platform/dataset/Connection.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>

#include "platform/Exception.h"
#include "platform/ScopeExit.h"
#include "platform/dataset/ColumnTypes.h"
#include "platform/dataset/FaultInjection.h"
#include "platform/dataset/Names.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/SqlText.h"

namespace platform::dataset {
namespace {

// Removes the modes under which composed statements would read differently: double quotes
// as identifiers (also implied by the combination modes, which the server lists beside their
// parts) and backslashes taken literally.
constexpr const char* kSessionInit =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM "
    "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("
    "CONCAT(',', @@SESSION.sql_mode, ','), ',ANSI_QUOTES,', ','), ',NO_BACKSLASH_ESCAPES,', ','),"
    " ',ANSI,', ','), ',DB2,', ','), ',MAXDB,', ','), ',MSSQL,', ','), ',ORACLE,', ','),"
    " ',POSTGRESQL,', ','))";

std::once_flag libraryInit;

}  // namespace

const ColumnInfo* TableInfo::Find(std::string_view column) const {
    auto found = byName.find(AsciiLower(column));
    return found == byName.end() ? nullptr : &columns[found->second];
}

void MysqlCloser::operator()(MYSQL* mysql) const { mysql_close(mysql); }

void ResultFreer::operator()(MYSQL_RES* result) const { mysql_free_result(result); }

Connection::Connection() {
    std::call_once(libraryInit, [] { mysql_library_init(0, nullptr, nullptr); });
}

Connection::~Connection() { Disconnect(); }

void Connection::SetSettings(const ConnectionSettings& settings) {
    MutexLock lock(mutex_);
    settings_ = settings;
}

ConnectionSettings Connection::Settings() const {
    MutexLock lock(mutex_);
    return settings_;
}

void Connection::SetLabel(std::string label) {
    MutexLock lock(mutex_);
    label_ = std::move(label);
}

std::string Connection::Label() const {
    MutexLock lock(mutex_);
    return label_;
}

void Connection::Cancel() {
    MutexLock lock(cancelMutex_);
    if (inFlight_ != nullptr) {
        // Shuts the socket under the statement: its read or write fails at once. The handle
        // stays valid, since the statement's own thread closes it only after EndStatement.
        cancelled_ = true;
        mariadb_cancel(inFlight_);
    } else if (connecting_) {
        cancelled_ = true;
    }
}

bool Connection::CancelledNow() const {
    MutexLock lock(cancelMutex_);
    return cancelled_;
}

void Connection::StartStatement(MYSQL* mysql) {
    MutexLock lock(cancelMutex_);
    if (cancelled_) throw DatabaseError(kCancelledMessage, ErrorKind::Transient, label_);
    inFlight_ = mysql;
}

void Connection::SetConnecting(bool connecting) {
    MutexLock lock(cancelMutex_);
    connecting_ = connecting;
}

void Connection::EndStatement() {
    MutexLock lock(cancelMutex_);
    inFlight_ = nullptr;
}

bool Connection::Connected() const {
    MutexLock lock(mutex_);
    return mysql_ != nullptr;
}

void Connection::Connect() {
    MutexLock lock(mutex_);
    ConnectLocked();
}

void Connection::ConnectLocked() {
    if (mysql_) return;
    if (NextConnectFault()) throw DatabaseError(kInjectedConnectFailure, ErrorKind::Transient, label_);
    if (CancelledNow()) throw DatabaseError(kCancelledMessage, ErrorKind::Transient, label_);
    SetConnecting(true);
    ScopeExit connected([this] { SetConnecting(false); });
    MysqlHandle owner(mysql_init(nullptr));
    MYSQL* mysql = owner.get();
    if (!mysql) throw Exception("Out of memory");
    unsigned int connectTimeout = 15;
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    // A connection that went silent (a half-open link) fails its statement instead of holding
    // the cycle, and the connection's lock, for ever.
    unsigned int ioTimeout = 300;
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &ioTimeout);
    mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
    // The wire carries UTF-8; the program's side converts to and from Windows-1252 itself, one
    // UTF-16 unit at a time, so that every unit the code page lacks becomes its own "?".
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(mysql, MYSQL_INIT_COMMAND, kSessionInit);
    ApplyTls(mysql, settings_.tls, settings_.hostName);
    const char* host = settings_.hostName.empty() ? nullptr : settings_.hostName.c_str();
    if (!mysql_real_connect(mysql, host, settings_.user.c_str(), settings_.password.c_str(),
                            settings_.database.c_str(), static_cast<unsigned int>(settings_.port),
                            nullptr, CLIENT_FOUND_ROWS)) {
        throw DatabaseError(ConnectFailure(mysql, settings_.tls, settings_.hostName),
                            ErrorKind::Transient, label_);
    }
    if (std::string refusal = TlsRefusal(mysql, settings_.tls, settings_.hostName);
        !refusal.empty()) {
        throw DatabaseError(refusal, ErrorKind::Transient, label_);
    }
    // A connect cannot be interrupted: one cancelled meanwhile ends here.
    if (CancelledNow()) throw DatabaseError(kCancelledMessage, ErrorKind::Transient, label_);
    mysql_ = std::move(owner);
}

void Connection::Disconnect() {
    MutexLock lock(mutex_);
    DisconnectLocked();
}

void Connection::DisconnectLocked() {
    if (!mysql_) return;
    for (Query* query : queries_) query->Close();
    DropLocked();
}

void Connection::DropLocked() {
    mysql_.reset();
    tables_.clear();
    written_.clear();
}

void Connection::FailLocked() {
    if (CancelledNow()) {
        DropLocked();
        throw DatabaseError(kCancelledMessage, ErrorKind::Transient, label_);
    }
    std::string message = mysql_error(mysql_.get());
    unsigned int code = mysql_errno(mysql_.get());
    const char* sqlstate = mysql_sqlstate(mysql_.get());
    const ErrorKind kind = KindOfServerError(code, sqlstate ? sqlstate : "");
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR)
        DropLocked();
    throw DatabaseError(message, kind, label_);
}

ResultHandle Connection::RunLocked(const std::string& statement) {
    // Always FaultAction::None outside test builds, which lets the compiler drop the branches.
    const FaultAction fault = NextStatementFault(statement);
    if (fault == FaultAction::FailConnect) DropLocked();
    ConnectLocked();
    if (fault == FaultAction::FailBefore) {
        DropLocked();
        throw DatabaseError(kInjectedLoss, ErrorKind::Transient, label_);
    }
    MYSQL* mysql = mysql_.get();
    ResultHandle result;
    // Cancel may shut the socket while the client works; the handle is closed (FailLocked)
    // only once Cancel can no longer see it.
    StartStatement(mysql);
    bool ran = mysql_real_query(mysql, statement.data(), statement.size()) == 0;
    if (ran && mysql_field_count(mysql) > 0) {
        if (fault == FaultAction::FailReadingRows) {
            // The first row arrives, then the link goes down under the rest.
            ResultHandle partial(mysql_use_result(mysql));
            if (partial) mysql_fetch_row(partial.get());
            mariadb_cancel(mysql);  // shuts the socket under the rest of the rows
            partial.reset();
            EndStatement();
            DropLocked();
            throw DatabaseError(kInjectedLoss, ErrorKind::Transient, label_);
        }
        result.reset(mysql_store_result(mysql));
        ran = result != nullptr;
    }
    EndStatement();
    if (!ran) FailLocked();
    if (fault == FaultAction::FailAfter || fault == FaultAction::FailReadingRows) {
        DropLocked();
        throw DatabaseError(kInjectedLoss, ErrorKind::Transient, label_);
    }
    return result;
}

unsigned long long Connection::LastInsertIdLocked() const {
    return mysql_ ? mysql_insert_id(mysql_.get()) : 0;
}

unsigned long long Connection::FoundRowsLocked() const {
    return mysql_ ? mysql_affected_rows(mysql_.get()) : 0;
}

const TableInfo& Connection::TableLocked(const std::string& table) {
    if (auto known = written_.find(table); known != written_.end()) return *known->second;
    // "t", "`t`", "db.t" and "`db`.`t`" name the same table: one entry and one query for all.
    std::vector<std::string> parts;
    for (const Token& token : Tokenize(table)) {
        if (token.kind == TokenKind::Word)
            parts.push_back(table.substr(token.begin, token.end - token.begin));
        if (token.kind == TokenKind::Identifier)
            parts.push_back(
                LiteralValue(std::string_view(table).substr(token.begin, token.end - token.begin)));
    }
    std::string database = parts.size() > 1 ? parts.front() : settings_.database;
    std::string name = parts.empty() ? table : parts.back();
    std::string key = AsciiLower(database) + "." + AsciiLower(name);
    if (auto found = tables_.find(key); found != tables_.end()) {
        written_[table] = &found->second;
        return found->second;
    }
    ResultHandle result =
        RunLocked("SELECT * FROM " + Backticked(database) + "." + Backticked(name) + " LIMIT 0");
    TableInfo info;
    MYSQL_RES* res = result.get();
    unsigned int count = res ? mysql_num_fields(res) : 0;
    MYSQL_FIELD* fields = res ? mysql_fetch_fields(res) : nullptr;
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        ColumnInfo column;
        column.name = f.org_name && *f.org_name ? f.org_name : f.name;
        column.isText = IsTextType(f.type, f.charsetnr);
        column.width = CharacterWidth(f.length, f.charsetnr);
        column.widthInBytes = IsLongText(f.type);
        column.primaryKey = (f.flags & PRI_KEY_FLAG) != 0;
        column.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
        column.notNull = (f.flags & NOT_NULL_FLAG) != 0;
        column.hasDefault = (f.flags & NO_DEFAULT_VALUE_FLAG) == 0;
        info.byName.try_emplace(AsciiLower(column.name), info.columns.size());
        info.columns.push_back(std::move(column));
    }
    const TableInfo& stored = tables_.emplace(key, std::move(info)).first->second;
    written_[table] = &stored;
    return stored;
}

void Connection::Register(Query* query) {
    MutexLock lock(mutex_);
    queries_.insert(query);
}

void Connection::Unregister(Query* query) {
    MutexLock lock(mutex_);
    queries_.erase(query);
}

}  // namespace platform::dataset
