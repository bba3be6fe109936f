// Where the running executable lives, as GetModuleFileNameW names it.

#include <windows.h>

#include "platform/Exception.h"
#include "platform/WideText_windows.h"
#include "platform/service/Executable.h"

namespace platform::service {

std::string ExecutablePath() {
    // Grow the buffer until the whole path fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) throw Exception(SystemMessage(GetLastError()));
        if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    return path.substr(0, path.find_last_of("\\/") + 1);
}

std::string ExecutableFileName() {
    std::string path = ExecutablePath();
    return path.substr(path.find_last_of("\\/") + 1);
}

}  // namespace platform::service
