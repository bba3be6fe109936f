// The code-page conversions through the platform's own functions: MultiByteToWideChar and
// WideCharToMultiByte, with UTF-8 and with code page 1252. Towards the code page without the
// platform's best-fit look-alikes ("Ā" would become "A", "Ω" "O"): every character the code page
// cannot hold becomes "?", as on Linux, so both builds store the same text.

#include <windows.h>

#include "platform/codepage/Cp1252.h"

namespace platform::codepage {

namespace {

constexpr UINT kWindows1252 = 1252;

std::u16string ToUtf16(UINT codePage, DWORD flags, std::string_view bytes) {
    if (bytes.empty()) return {};
    int units = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
    std::u16string text(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), units);
    return text;
}

std::string FromUtf16(UINT codePage, DWORD flags, std::u16string_view text) {
    if (text.empty()) return {};
    auto wide = reinterpret_cast<const wchar_t*>(text.data());
    int bytes = WideCharToMultiByte(codePage, flags, wide, static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, flags, wide, static_cast<int>(text.size()), out.data(), bytes,
                        nullptr, nullptr);
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) { return ToUtf16(CP_UTF8, 0, utf8); }

std::string Utf16ToUtf8(std::u16string_view utf16) { return FromUtf16(CP_UTF8, 0, utf16); }

char UnitToCp1252(char16_t unit) {
    // One unit at a time, as the header promises: a surrogate half alone is no character.
    std::string byte =
        FromUtf16(kWindows1252, WC_NO_BEST_FIT_CHARS, std::u16string_view(&unit, 1));
    return byte.size() == 1 ? byte[0] : '?';
}

char16_t Cp1252ToUnit(unsigned char byte) {
    char bytes[1] = {static_cast<char>(byte)};
    std::u16string unit = ToUtf16(kWindows1252, 0, std::string_view(bytes, 1));
    return unit.size() == 1 ? unit[0] : u'\uFFFD';
}

std::string Utf8ToCp1252(std::string_view utf8) {
    return FromUtf16(kWindows1252, WC_NO_BEST_FIT_CHARS, Utf8ToUtf16(utf8));
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    return Utf16ToUtf8(ToUtf16(kWindows1252, 0, cp1252));
}

bool IsValidUtf8(std::string_view bytes) {
    return bytes.empty() ||
           MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace platform::codepage
