/*
 * Reads the /proc/self/exe link and splits the path at its last '/'.
 */
#include "platform/service/Executable.h"

#include <unistd.h>

#include <vector>

#include "platform/SystemError.h"

namespace platform::service {

std::string ExecutablePath() {
    // The kernel gives the resolved path; grow the buffer until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) throw SystemError();
        // readlink truncates silently, so a length equal to the buffer size may be cut off: 256
        // bytes from a 256-byte buffer retry with 512.
        if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/') + 1);
}

std::string ExecutableFileName() {
    std::string path = ExecutablePath();
    return path.substr(path.rfind('/') + 1);
}

}  // namespace platform::service
