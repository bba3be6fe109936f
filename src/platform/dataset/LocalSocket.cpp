// Connector/C on Linux takes an empty host and "localhost" as the unix socket.

#include "platform/dataset/Tls.h"

namespace platform::dataset {

bool IsLocalSocket(std::string_view host) { return host.empty() || host == "localhost"; }

}  // namespace platform::dataset
