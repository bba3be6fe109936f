#include "platform/ini/IniFile.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/CaseInsensitive.h"
#include "platform/codepage/Cp1252.h"

namespace platform::ini {

namespace {

constexpr size_t kMaxValueUnits = 2047;

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

// Files edited on the original platform are usually Windows-1252; a UTF-8 byte-order mark is
// dropped so that it does not become part of the first section name.
std::string AsUtf8(std::string bytes) {
    if (!codepage::IsValidUtf8(bytes)) return codepage::Cp1252ToUtf8(bytes);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return bytes;
}

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The reader hands out values through a buffer of 2048 UTF-16 units, one of them the
// terminator.
std::string CutToLimit(std::string_view value) {
    std::u16string units = codepage::Utf8ToUtf16(value);
    if (units.size() <= kMaxValueUnits) return std::string(value);
    units.resize(kMaxValueUnits);
    return codepage::Utf16ToUtf8(units);
}

}  // namespace

std::string ReadPrivateProfileString(const std::string& path, std::string_view section,
                                     std::string_view key, std::string_view fallback) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return std::string(fallback);
    const std::string text = AsUtf8(std::move(*bytes));

    // Only the first section of the name is searched, as far as the next section header.
    bool inSection = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (inSection) break;
            std::string_view name = line.substr(1);
            name = name.substr(0, name.find(']'));
            inSection = EqualsIgnoringCase(Trim(name), Trim(section));
            continue;
        }
        if (!inSection) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (EqualsIgnoringCase(Trim(line.substr(0, equals)), Trim(key))) {
            return CutToLimit(Unquote(Trim(line.substr(equals + 1))));
        }
    }
    return std::string(fallback);
}

bool ReadableByOthers(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IROTH) != 0;
}

}  // namespace platform::ini
