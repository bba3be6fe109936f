#pragma once
// Where the running executable lives, found through /proc/self/exe with every link resolved, so a
// copy in another folder or a link to the executable both name the real file.

#include <string>

namespace platform::service {

// The full path of the running executable, e.g. "/opt/monitor/MonitorPedidoCozimar".
// Throws when the path cannot be read.
std::string ExecutablePath();

// The folder of the running executable, with a trailing '/', e.g. "/opt/monitor/".
std::string ExecutableFolder();

// The file name of the running executable, e.g. "MonitorPedidoCozimar".
std::string ExecutableFileName();

}  // namespace platform::service
