#pragma once
// Failures of system calls, as the one kind of error of the program.

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace platform {

// An error carrying the system's text for `error`, by default the calling thread's errno.
inline Exception SystemError(int error = errno) { return Exception(std::strerror(error)); }

}  // namespace platform
