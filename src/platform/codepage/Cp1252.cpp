/*
 * Converts text between UTF-8, UTF-16 code units and Windows-1252 by hand, without platform calls.
 * DecodeOne checks and decodes one UTF-8 sequence and serves both the UTF-16 conversion and the
 * validity check; AppendUtf8 encodes one code point for every conversion back to UTF-8. Towards
 * the code page the text passes through UTF-16 and each unit is mapped alone by UnitToCp1252. From
 * it, each byte becomes one unit through Cp1252ToUnit and is encoded straight to UTF-8. The
 * 32-entry table is the only state, and it is read-only.
 */
#include "platform/codepage/Cp1252.h"

#include <array>
#include <cstdint>

namespace platform::codepage {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Bytes 0x80 to 0x9F; every other byte is the code unit of the same number. The five bytes the
// code page leaves unassigned keep their C1 control.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// A continuation byte has 10 as its top two bits.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the UTF-8 sequence at `at`; returns its length, or 0 when the bytes there are not a
// well-formed sequence (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeOne(std::string_view bytes, size_t at, char32_t& point) {
    // Example "é" as C3 A9: the lead C3 gives length 2 and point 0x03, then A9 adds its low six
    // bits, (0x03 << 6) | 0x29 = 0xE9, which is at least the minimum 0x80, so 2 is returned.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, point = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text gives 0 instead of reading past the end.
    if (at + length > bytes.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(next)) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 assembles to 0, which is below 0x800, so it is
    // refused.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// Expects a value no larger than U+10FFFF and not a surrogate; every caller in this file passes
// only such values.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // A UTF-8 text never needs more UTF-16 units than it has bytes, so this reserve is enough.
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        char32_t point;
        const size_t length = DecodeOne(utf8, at, point);
        // Each bad byte gives one U+FFFD and decoding resumes at the next byte; a lone C3 at the
        // end gives exactly one U+FFFD.
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        if (point >= 0x10000) {
            // Example U+1F600: 0xF600 remains after the subtraction, so the high unit is 0xD800 +
            // 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
            point -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (point >> 10));
            out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            out += static_cast<char16_t>(point);
        }
        at += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // This is only a lower bound, because one unit can take up to three bytes.
    out.reserve(utf16.size());
    for (size_t at = 0; at < utf16.size(); ++at) {
        const char16_t unit = utf16[at];
        if (IsHighSurrogate(unit) && at + 1 < utf16.size() && IsLowSurrogate(utf16[at + 1])) {
            const char32_t point = 0x10000 + ((unit - 0xD800) << 10) + (utf16[at + 1] - 0xDC00);
            AppendUtf8(out, point);
            ++at;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

char UnitToCp1252(char16_t unit) {
    // A unit found at table index i gives byte 0x80 + i.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit) return static_cast<char>(0x80 + i);
    }
    return '?';
}

char16_t Cp1252ToUnit(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    // An invalid UTF-8 byte becomes U+FFFD here, and then '?' because the table does not hold that
    // unit.
    for (char16_t unit : Utf8ToUtf16(utf8)) out += UnitToCp1252(unit);
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    // Each byte gives one unit that is never a surrogate, so AppendUtf8 writes 1 to 3 bytes for
    // it.
    for (char byte : cp1252) AppendUtf8(out, Cp1252ToUnit(static_cast<unsigned char>(byte)));
    return out;
}

// Gives true for an empty text.
bool IsValidUtf8(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        char32_t point;
        const size_t length = DecodeOne(bytes, at, point);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace platform::codepage
