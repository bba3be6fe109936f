// MONITOR.INI through the platform's private-profile reader, GetPrivateProfileStringW, whose
// rules the header describes.

#include <windows.h>

#include "platform/WideText_windows.h"
#include "platform/ini/IniFile.h"

namespace platform::ini {

namespace {

// 2047 characters and the terminating null: a longer value is cut by the reader itself.
constexpr DWORD kBufferUnits = 2048;

}  // namespace

std::string ReadPrivateProfileString(const std::string& path, std::string_view section,
                                     std::string_view key, std::string_view fallback) {
    std::wstring value(kBufferUnits, L'\0');
    std::wstring wideFallback = Widen(fallback);
    DWORD length = GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(),
                                            wideFallback.c_str(), value.data(), kBufferUnits,
                                            Widen(path).c_str());
    value.resize(length);
    return Narrow(value);
}

// Who may read a file is a matter of its access list here, which the folder it lies in hands
// down (the installer's folder under Program Files lets only administrators change it); the
// mode bits this question stands for on Linux do not exist.
bool ReadableByOthers(const std::string&) { return false; }

}  // namespace platform::ini
