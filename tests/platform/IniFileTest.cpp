/*
 * Checks ReadPrivateProfileString against a file written into a fresh temporary folder for each
 * test. The cases cover lookup by section and key without case, trimming, comment lines, quote
 * stripping, first-match rules, the 2047-character cut, and reading Windows-1252 or UTF-8 files.
 * Each test writes the file with Write, then reads it through Read. Read always passes "<default>"
 * as fallback, so a missing entry is told apart from an empty value.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ini/IniFile.h"

using platform::ini::ReadPrivateProfileString;

namespace {

class IniFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "inifile-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so pattern then holds the created
        // folder's name. A null result stops the test before any file is written.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = (folder_ / "MONITOR.INI").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Binary mode keeps the bytes as given, so "\r\n" endings and non-UTF-8 bytes reach the reader
    // unchanged. The temporary stream is closed at the end of the statement, before the next Read.
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Read(std::string_view section, std::string_view key) {
        return ReadPrivateProfileString(path_, section, key, "<default>");
    }

    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace

// This Read runs before any Write, so the file does not exist yet.
TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheFallback) {
    EXPECT_EQ(Read("MONITORECOMERCE", "HOST"), "<default>");
    Write("[OUTRA]\nHOST=x\n[MONITORECOMERCE]\nBANCO=ERP2\n");
    EXPECT_EQ(Read("NADA", "BANCO"), "<default>");
    EXPECT_EQ(Read("MONITORECOMERCE", "HOST"), "<default>");  // only in another section
    EXPECT_EQ(Read("MONITORECOMERCE", "BANCO"), "ERP2");
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndBlanksAreTrimmed) {
    Write("  [ MonitorEcomerce ]  \r\n  host  =  10.0.0.5  \r\n\tPorta_I\t=\t3307\t\r\n");
    EXPECT_EQ(Read("MONITORECOMERCE", "HOST"), "10.0.0.5");
    EXPECT_EQ(Read("monitorecomerce", "PORTA_I"), "3307");
    // The key passed in is trimmed as well, so blanks around it still match.
    EXPECT_EQ(Read("MONITORECOMERCE", " porta_i "), "3307");
}

TEST_F(IniFileTest, EmptyValueIsEmptyNotTheFallback) {
    Write("[S]\nTEMPOPEDIDOCOZIMAR=\nHOST =   \n");
    EXPECT_EQ(Read("S", "TEMPOPEDIDOCOZIMAR"), "");
    EXPECT_EQ(Read("S", "HOST"), "");
}

TEST_F(IniFileTest, CommentLinesAreSkippedButCommentCharactersInValuesStay) {
    Write("; header\n[S]\n;HOST=comentado\n  # BANCO=comentado\nSENHA=a;b#c ; nota\n");
    EXPECT_EQ(Read("S", "HOST"), "<default>");
    EXPECT_EQ(Read("S", "BANCO"), "<default>");
    EXPECT_EQ(Read("S", "SENHA"), "a;b#c ; nota");
}

TEST_F(IniFileTest, MatchingQuotesAreStripped) {
    Write("[S]\nA=\"com espaco \"\nB='simples'\nC=\"meio'\nD=\"\nE=x\"y\"\nF=\"\"\nG=a=b\n");
    EXPECT_EQ(Read("S", "A"), "com espaco ");
    EXPECT_EQ(Read("S", "B"), "simples");
    EXPECT_EQ(Read("S", "C"), "\"meio'");
    EXPECT_EQ(Read("S", "D"), "\"");
    EXPECT_EQ(Read("S", "E"), "x\"y\"");
    EXPECT_EQ(Read("S", "F"), "");
    EXPECT_EQ(Read("S", "G"), "a=b");  // only the first '=' separates
}

TEST_F(IniFileTest, FirstOccurrenceInFirstMatchingSectionWins) {
    // Names match without case, so [s] is the same section as [S], and "host" is a second
    // occurrence of HOST; the first of each wins.
    Write("[S]\nHOST=primeiro\nhost=segundo\n[T]\nX=1\n[s]\nHOST=terceiro\nBANCO=tarde\n");
    EXPECT_EQ(Read("S", "HOST"), "primeiro");
    EXPECT_EQ(Read("S", "BANCO"), "<default>");  // the repeated section is never searched
}

TEST_F(IniFileTest, LongValueIsCutTo2047Characters) {
    // C holds 2049 characters: 2046 'z' and then 'ç', 'ã', 'o'. The cut at 2047 keeps 'ç' whole,
    // although it takes two bytes.
    Write("[S]\nA=" + std::string(3000, 'x') + "\nB=" + std::string(2047, 'y') + "\n" +
          "C=" + std::string(2046, 'z') + "ção\n");
    EXPECT_EQ(Read("S", "A"), std::string(2047, 'x'));
    EXPECT_EQ(Read("S", "B"), std::string(2047, 'y'));
    EXPECT_EQ(Read("S", "C"), std::string(2046, 'z') + "ç");  // counted in characters, not bytes
}

TEST_F(IniFileTest, Windows1252FileIsReadAsSuch) {
    // With no byte-order mark, the bytes are taken as Windows-1252 and returned converted to
    // UTF-8.
    Write("[S]\r\nNOME=Jo\xE3o \x80 \x93x\x94\r\n");
    EXPECT_EQ(Read("S", "NOME"), "João € “x”");
}

TEST_F(IniFileTest, Utf8FileIsReadAsIs) {
    // The file opens with the UTF-8 byte-order mark; the mark is dropped and the rest kept as
    // written.
    Write("\xEF\xBB\xBF[S]\nNOME=João €\n");
    EXPECT_EQ(Read("S", "NOME"), "João €");
}
