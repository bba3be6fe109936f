// One table of MONITOR.INI and Windows-1252 cases, run by both builds: on Linux through the
// stand-ins, on Windows (under Wine) through GetPrivateProfileStringW and the code-page
// functions they stand in for. Both builds must give the table's answers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage/Cp1252.h"
#include "platform/ini/IniFile.h"

namespace {

// One row per lookup: a label for failure output, the file's bytes, the section and key asked for,
// and the expected result.
struct IniCase {
    const char* what;
    const char* file;  // nullptr: no file at all
    const char* section;
    const char* key;
    const char* expected;  // the fallback is always "fallback"
};

// Rows cover a missing file, section and key, and an empty value that must not fall back. They
// also cover case and blanks, CRLF lines, matched and unmatched quotes, first key wins, comment
// lines versus semicolons inside values, and both file encodings.
const IniCase kIniCases[] = {
    {"no file", nullptr, "MONITORECOMERCE", "HOST", "fallback"},
    {"no section", "[OTHER]\nHOST=x\n", "MONITORECOMERCE", "HOST", "fallback"},
    {"no key", "[MONITORECOMERCE]\nPORTA=1\n", "MONITORECOMERCE", "HOST", "fallback"},
    {"empty value", "[MONITORECOMERCE]\nHOST=\n", "MONITORECOMERCE", "HOST", ""},
    {"names in any case", "[monitorEcomerce]\nhost_i=db\n", "MONITORECOMERCE", "HOST_I", "db"},
    {"blanks trimmed", "  [MONITORECOMERCE]  \n  HOST  =  db one  \n", "MONITORECOMERCE", "HOST",
     "db one"},
    {"CRLF lines", "[MONITORECOMERCE]\r\nHOST=db\r\nPORTA=1\r\n", "MONITORECOMERCE", "HOST", "db"},
    {"double quotes", "[S]\nK=\"a b\"\n", "S", "K", "a b"},
    {"single quotes", "[S]\nK='a b'\n", "S", "K", "a b"},
    {"unmatched quote kept", "[S]\nK=\"a b\n", "S", "K", "\"a b"},
    {"first key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
    {"comment line", "[S]\n;K=1\nK=2\n", "S", "K", "2"},
    {"semicolon in a value", "[S]\nK=a;b\n", "S", "K", "a;b"},
    {"key of another section", "[A]\nK=1\n[S]\nJ=2\n", "S", "K", "fallback"},
    {"Windows-1252 file", "[S]\nK=Jo\xE3o \x80\n", "S", "K", "João €"},
    {"UTF-8 file with its mark", "\xEF\xBB\xBF[S]\nK=João\n", "S", "K", "João"},
};

class ProfileAndCodePageTest : public testing::Test {
  protected:
    void SetUp() override {
        // The folder is named from the steady clock's tick count, then created along with any
        // missing parents.
        folder_ = std::filesystem::temp_directory_path() /
                  ("monitor-ini-" + std::to_string(std::chrono::steady_clock::now()
                                                        .time_since_epoch()
                                                        .count()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

// Each row gets its own numbered file name, so a file written for one row never answers another's
// lookup.
TEST_F(ProfileAndCodePageTest, IniCases) {
    int n = 0;
    for (const IniCase& c : kIniCases) {
        // n is bumped inside this path, and the next line reuses the same number. The file is
        // written only when the row has bytes, so the nullptr row reads a path that does not
        // exist.
        std::string path = (folder_ / ("case" + std::to_string(++n) + ".ini")).string();
        if (c.file != nullptr) Write("case" + std::to_string(n) + ".ini", c.file);
        EXPECT_EQ(platform::ini::ReadPrivateProfileString(path, c.section, c.key, "fallback"),
                  c.expected)
            << c.what;
    }
}

// Only the length cut is checked here, with an empty fallback.
TEST_F(ProfileAndCodePageTest, LongValueIsCutTo2047Characters) {
    std::string path = Write("long.ini", "[S]\nK=" + std::string(3000, 'x') + "\n");
    EXPECT_EQ(platform::ini::ReadPrivateProfileString(path, "S", "K", ""), std::string(2047, 'x'));
}

// Each pair is the same text in UTF-8 and as Windows-1252 bytes.
struct CodePageCase {
    const char* utf8;
    const char* cp1252;
};

// Characters the code page lacks become '?': the emoji row expects two of them for its one
// character, and each other missing character gives one.
const CodePageCase kToCodePage[] = {
    {"Ação €", "A\xE7\xE3o \x80"},
    {"JOÃO D'ÁVILA", "JO\xC3O D'\xC1VILA"},
    {"‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93"
                                   "\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
    {"a中b", "a?b"},
    {"😀", "??"},
    {"Ω", "?"},  // look-alikes ("O", "A") are not taken
    {"Āē", "??"},
    {"", ""},
};

TEST(ProfileAndCodePageTableTest, Utf8ToWindows1252) {
    for (const CodePageCase& c : kToCodePage) {
        EXPECT_EQ(platform::codepage::Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(ProfileAndCodePageTableTest, Windows1252ToUtf8) {
    // Every byte has a character; the five the code page leaves unassigned keep their control.
    EXPECT_EQ(platform::codepage::Cp1252ToUtf8("A\xE7\xE3o \x80"), "Ação €");
    EXPECT_EQ(platform::codepage::Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"),
              "\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(platform::codepage::Cp1252ToUtf8("\xFF\xA0"), "ÿ\u00A0");
}

}  // namespace
