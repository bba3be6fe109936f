// Connector/C on Windows takes "." as the local server's named pipe; an empty host and
// "localhost" are TCP to the loopback, where TLS applies as to any other host.

#include "platform/dataset/Tls.h"

namespace platform::dataset {

bool IsLocalSocket(std::string_view host) { return host == "."; }

}  // namespace platform::dataset
