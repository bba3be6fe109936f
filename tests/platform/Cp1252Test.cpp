#include <gtest/gtest.h>

#include "platform/codepage/Cp1252.h"

using namespace platform::codepage;

namespace {

// The bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1.
constexpr char16_t kHighRow[32] = {
    u'€',   0x0081, u'‚', u'ƒ', u'„', u'…',   u'†', u'‡',    // 80-87
    u'ˆ',   u'‰',   u'Š', u'‹', u'Œ', 0x008D, u'Ž', 0x008F,  // 88-8F
    0x0090, u'‘',   u'’', u'“', u'”', u'•',   u'–', u'—',    // 90-97
    u'˜',   u'™',   u'š', u'›', u'œ', 0x009D, u'ž', u'Ÿ',    // 98-9F
};

}  // namespace

TEST(Cp1252Test, HighRowMapsBothWays) {
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const char16_t unit = kHighRow[byte - 0x80];
        EXPECT_EQ(Cp1252ToUnit(static_cast<unsigned char>(byte)), unit) << std::hex << byte;
        EXPECT_EQ(static_cast<unsigned char>(UnitToCp1252(unit)), byte) << std::hex << byte;
    }
}

TEST(Cp1252Test, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    EXPECT_EQ(Cp1252ToUtf8("\xC3\xE7\x80"), "Ãç€");
}

TEST(Cp1252Test, UnitsOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(UnitToCp1252(0x0080), '?');  // C1 control whose byte holds the euro sign
    EXPECT_EQ(UnitToCp1252(0x0100), '?');  // Ā
    EXPECT_EQ(UnitToCp1252(0xD83D), '?');  // surrogate half
    EXPECT_EQ(Utf8ToCp1252("a中b"), "a?b");
    EXPECT_EQ(Utf8ToCp1252("😀"), "??");  // two code units, two marks
    EXPECT_EQ(Utf8ToCp1252("Ação €"), "A\xE7\xE3o \x80");
}

TEST(Cp1252Test, Utf16ConversionsKeepSurrogatePairsAndReplaceBrokenInput) {
    EXPECT_EQ(Utf8ToUtf16("a😀"), (std::u16string{u'a', 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(u"a😀é"), "a😀é");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, u'x'}), "\uFFFDx");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00}), "\uFFFD");
    // Each stray byte is replaced on its own, and decoding resumes right after it.
    EXPECT_EQ(Utf8ToUtf16("a\xFF\xC3z"), (std::u16string{u'a', 0xFFFD, 0xFFFD, u'z'}));
}

TEST(Cp1252Test, IsValidUtf8RejectsMalformedSequences) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"ção 中 😀", true},
        {"\xC3", false},              // truncated
        {"\xC3\x28", false},          // bad continuation
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong '/'
        {"\xED\xA0\x80", false},      // encoded surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE9t\xE9", false},         // Windows-1252 text
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}
