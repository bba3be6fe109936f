#pragma once
// The one kind of error of the program: an exception carrying a message, and what kind of
// failure it reports.

#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// Whether trying the same thing again later may succeed. A failure of one row's own data (a
// value that cannot be converted, or that the server refuses for that row) fails again every
// time until the row changes; everything else (a lost connection, a server that is down, a
// lock wait, a deadlock) may pass at the next try.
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

}  // namespace platform
