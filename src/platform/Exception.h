#pragma once
// The one kind of error of the program: an exception carrying a message, and what kind of
// failure it reports.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Whether trying the same thing again later may succeed. A failure of one row's own data (a
// value that cannot be converted, or that the server refuses for that row) fails again every
// time until the row changes or the rule that refused it lets it pass; everything else (a lost
// connection, a server that is down, a lock wait, a deadlock) may pass at the next try.
enum class ErrorKind { Transient, RowData };

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message, ErrorKind kind = ErrorKind::Transient)
        : std::runtime_error(message), kind_(kind) {}
    ErrorKind Kind() const { return kind_; }

  private:
    ErrorKind kind_;
};

// True when `error` reports a failure of one row's own data.
inline bool IsRowDataError(const std::exception& error) {
    const auto* exception = dynamic_cast<const Exception*>(&error);
    return exception && exception->Kind() == ErrorKind::RowData;
}

// How a server's refusal of a statement reads, from its error code and SQLSTATE. One row's own:
// the data exceptions and integrity failures (classes 22 and 23: out of range, too long, NULL
// into NOT NULL, duplicate key, a CHECK constraint), the values MariaDB refuses under the
// general class (an incorrect value for a column, 1366; of a function, 1525), and a rule of the
// table (a trigger's SIGNAL of class 45, e.g. a till closed for that order). Everything else
// passes: a lock wait (1205), a deadlock or Galera certification failure (40001), a statement
// killed or interrupted (70100), a server gone, shutting down, read-only or not ready, too many
// connections, any client-side connection error. A column left out without a default (1364)
// fails every row alike, so it is the table's fault and passes too.
inline ErrorKind KindOfServerError(unsigned int code, std::string_view sqlstate) {
    if (sqlstate.starts_with("22") || sqlstate.starts_with("23") || sqlstate.starts_with("45"))
        return ErrorKind::RowData;
    if (code == 1366 || code == 1525) return ErrorKind::RowData;
    return ErrorKind::Transient;
}

}  // namespace platform
