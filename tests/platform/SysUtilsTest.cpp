/*
 * Table-driven tests for the platform's text-to-number and text-to-time conversions, the date
 * serial value, its formatting, the local clock, server date texts and float-to-text. Each test
 * runs a list of cases through the functions and puts the case's text or value into any failure
 * message. Date values are days counted from 1899-12-30, and the fraction is the part of the day.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Exception.h"
#include "platform/sysutils/SysUtils.h"

using namespace platform;

// Accepted forms are leading blanks or tabs, a sign, leading zeros, and the hex prefixes '$', 'x',
// 'X' and '0x'. Hex covers 32 bits and wraps into the signed range, but decimal must fit in int32.
TEST(SysUtilsTest, StrToIntAcceptsDecimalAndHexForms) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"60000", 60000},
        {"  42", 42},
        {"\t7", 7},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0XaB", 171},
        {"-$10", -16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},  // hexadecimal wraps into the signed range
        {"$80000000", INT32_MIN},
        {"$000000001", 1},
    };
    for (const Case& c : cases) {
        // 12345 is in no case, so a success that never writes the target still fails the value
        // check.
        int32_t value = 12345;
        EXPECT_TRUE(TryStrToInt(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // StrToInt must agree with TryStrToInt on every accepted text.
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

// The rejected texts include trailing or inner blanks, a sign or prefix with no digits, decimal
// outside int32, hex above 32 bits, non-ASCII digits and a prefix after zeros.
TEST(SysUtilsTest, StrToIntRejectsEverythingElseWithTheMessage) {
    const char* cases[] = {
        "",           " ",           "+",   "-",    "$",   "0x",         "x",
        "12 ",        "1 2",         "12a", "1.5",  "- 1", "2147483648", "-2147483649",
        "$100000000", "99999999999", "$1G", "0x-1", "٣",   "１２",       "00x10",
    };
    for (const char* text : cases) {
        int32_t value = 12345;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
        // A failed TryStrToInt must not write the target, and StrToIntDef then returns the
        // default.
        EXPECT_EQ(value, 12345) << "failure leaves the target alone: " << text;
        EXPECT_EQ(StrToIntDef(text, 1), 1) << text;
    }
    // The message quotes the text exactly, leading blank included.
    try {
        StrToInt("");
        FAIL() << "empty text converted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
    try {
        StrToInt(" 60 000");
        FAIL() << "inner blank accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "' 60 000' is not a valid integer value");
    }
}

TEST(SysUtilsTest, StrToIntDefReturnsTheValueWhenItConverts) {
    EXPECT_EQ(StrToIntDef("3", 1), 3);
    // "-0" converts to 0, so the default 1 must not come back.
    EXPECT_EQ(StrToIntDef("-0", 1), 0);
}

// Accepted forms are hour only, one-digit fields, surrounding blanks and a 12-hour suffix after a
// space. "12:00 AM" is midnight and "12:00 PM" is noon.
TEST(SysUtilsTest, StrToTimeParsesTimesOfDay) {
    struct Case {
        const char* text;
        int hour, minute, second;
    };
    const Case cases[] = {
        {"00:00:00", 0, 0, 0},  {"23:59:59", 23, 59, 59},
        {"18:30", 18, 30, 0},   {"7", 7, 0, 0},
        {"7:5:3", 7, 5, 3},     {"  08:15:00  ", 8, 15, 0},
        {"12:00 AM", 0, 0, 0},  {"12:00 PM", 12, 0, 0},
        {"1:30 pm", 13, 30, 0}, {"11:59:59 PM", 23, 59, 59},
        {"9 am", 9, 0, 0},
    };
    for (const Case& c : cases) {
        // For example, 18:30 gives (18*3600 + 30*60) / 86400 = 0.770833...
        const double expected = (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
        EXPECT_NEAR(StrToTime(c.text), expected, 1e-9) << c.text;
    }
}

// The rejected texts include hour 24, minute or second 60, an hour outside 1..12 with AM/PM, a
// suffix with no space, four fields and '.' as the separator.
TEST(SysUtilsTest, StrToTimeRejectsInvalidTimesWithTheMessage) {
    const char* cases[] = {
        "",         "   ",    "25:00", "24:00:00",    "12:60",   "12:00:60",
        "12:",      "12::00", "ab:cd", "13:00 PM",    "0:30 AM", "12:00PM",
        "12:00 XM", "123:00", "-1:00", "12:00:00:00", "12.30",
    };
    for (const char* text : cases) {
        try {
            StrToTime(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid time");
        }
    }
}

TEST(SysUtilsTest, DateTimeZeroIsTheEndOf1899) {
    const DateTimeParts zero = DecodeDateTime(0);
    EXPECT_EQ(zero.year, 1899);
    EXPECT_EQ(zero.month, 12);
    EXPECT_EQ(zero.day, 30);
    EXPECT_EQ(zero.hour, 0);
    // A value-initialized DateTimeParts must encode to 0.
    EXPECT_EQ(EncodeDateTime(DateTimeParts{}), 0);
    EXPECT_EQ(FormatDateTime(0), "1899-12-30 00:00:00");
}

TEST(SysUtilsTest, EncodeAndDecodeRoundTrip) {
    struct Case {
        DateTimeParts parts;
        double value;  // known serial day numbers
    };
    const Case cases[] = {
        {{1899, 12, 31, 0, 0, 0, 0}, 1},
        {{1900, 1, 1, 0, 0, 0, 0}, 2},
        {{1900, 3, 1, 0, 0, 0, 0}, 61},  // 1900 is not a leap year
        {{2000, 2, 29, 0, 0, 0, 0}, 36585},
        {{2000, 1, 1, 12, 0, 0, 0}, 36526.5},
        {{2024, 12, 31, 18, 0, 0, 0}, 45657.75},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before zero the time still counts forward
        {{1, 1, 1, 0, 0, 0, 0}, -693593},
        {{9999, 12, 31, 0, 0, 0, 0}, 2958465},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.parts), c.value) << c.value;
        // The table checks the decoded parts down to the hour.
        const DateTimeParts back = DecodeDateTime(c.value);
        EXPECT_EQ(back.year, c.parts.year) << c.value;
        EXPECT_EQ(back.month, c.parts.month) << c.value;
        EXPECT_EQ(back.day, c.parts.day) << c.value;
        EXPECT_EQ(back.hour, c.parts.hour) << c.value;
    }

    // The last millisecond before midnight must survive the round trip without rounding into the
    // next second or day.
    const DateTimeParts odd{2023, 7, 4, 23, 59, 59, 999};
    const DateTimeParts back = DecodeDateTime(EncodeDateTime(odd));
    EXPECT_EQ(back.day, 4);
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.minute, 59);
    EXPECT_EQ(back.second, 59);
    EXPECT_EQ(back.millisecond, 999);
}

TEST(SysUtilsTest, FormatsDateAndTime) {
    const TDateTime value = EncodeDateTime({2024, 3, 5, 7, 8, 9, 600});
    EXPECT_EQ(FormatDate(value), "2024-03-05");
    // The 600 ms are dropped, not rounded up to 07:08:10.
    EXPECT_EQ(FormatTime(value), "07:08:09");
    EXPECT_EQ(FormatDateTime(value), "2024-03-05 07:08:09");
    EXPECT_EQ(FormatTime(StrToTime("18:30")), "18:30:00");
}

TEST(SysUtilsTest, NowIsTheLocalClock) {
    const TDateTime now = Now();
    const TDateTime time = TimeOfDay();
    EXPECT_GT(now, 45000);  // after 2023
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 1);
    // Both read the same clock; allow for a midnight between the two reads.
    const double gap = std::fabs((now - std::trunc(now)) - time);
    // A gap near 1 means midnight fell between the two reads.
    EXPECT_TRUE(gap < 1.0 / 86400 || gap > 1 - 1.0 / 86400) << gap;
}

// Empty and all-zero dates give 0, and a time alone gives only the day fraction. Fractional
// seconds add to it, so ".5" adds 0.5/86400.
TEST(SysUtilsTest, TryParseSqlDateTimeReadsServerTexts) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},
        {"0000-00-00", 0},
        {"0000-00-00 00:00:00", 0},
        {"2000-01-01", 36526},
        {"2000-01-01 12:00:00", 36526.5},
        {"2000-01-01 06:00:00.500000", 36526.25 + 0.5 / 86400},
        {"18:00:00", 0.75},
        {"18:00:00.5", 0.75 + 0.5 / 86400},
    };
    for (const Case& c : cases) {
        TDateTime value = -1;
        EXPECT_TRUE(TryParseSqlDateTime(c.text, value)) << c.text;
        EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
    // The rejected texts include month 13, a Feb 29 outside a leap year, a 'T' separator, unpadded
    // fields, a trailing dot or blank, and a time with no seconds.
    const char* invalid[] = {"2000-13-01", "2001-02-29", "2000-01-01T12:00:00",  "2000-1-1",
                             "25:00:00",   "12:00",      "2000-01-01 12:00:00.", "garbage",
                             "2000-00-00", "18:00:00 "};
    for (const char* text : invalid) {
        TDateTime value;
        EXPECT_FALSE(TryParseSqlDateTime(text, value)) << text;
    }
}

// At most 15 significant digits are written, so 1/3 gives fifteen threes. 123456789012345 stays
// plain, while 1e15 and 1.5e-7 take exponent form. Negative zero prints as "0".
TEST(SysUtilsTest, FloatToStrWritesShortestPlainForm) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {47.5, "47.5"},
        {0, "0"},
        {-0.0, "0"},
        {-7.5, "-7.5"},
        {12, "12"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.675, "2.675"},
        {123456789012345, "123456789012345"},
        {0.0001, "0.0001"},
        {1e15, "1E15"},
        {1.5e-7, "1.5E-7"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}
