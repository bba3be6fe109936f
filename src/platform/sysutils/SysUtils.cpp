/*
 * Converts between text and 32-bit integers, doubles and date-time values held as days since 30
 * December 1899 with the time of day as the fraction. One strict parser feeds the throwing,
 * boolean and fallback integer entry points, and one time-of-day parser feeds StrToTime. Dates go
 * through a proleptic Gregorian day count, which kEpochDays shifts so that the epoch is day 0. The
 * time of day is a share of 86,400,000 milliseconds. Now and TimeOfDay read the local clock
 * through localtime_r.
 */
#include "platform/sysutils/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/Exception.h"
#include "platform/Format.h"

namespace platform {

// ---- Integers ----

namespace {

// Only space and tab count as blanks, so a newline or other whitespace makes a number or a time
// invalid.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives the value of one hex digit in either case, or -1. ParseInt also rejects 10 to 15 when the
// base is 10, so one table serves both bases.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only leading blanks are skipped. A trailing blank is a non-digit and fails, so "12 " gives
// nullopt. A sign may come before a hex prefix, as in "-$10".
std::optional<int32_t> ParseInt(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

    bool hex = false;
    // A lone "0x" or "$" leaves nothing after the prefix and is rejected by the empty check below.
    // "0" alone is read as decimal because the 0x test needs two characters.
    if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        hex = true, at += 1;
    } else if (at + 1 < text.size() && text[at] == '0' &&
               (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        hex = true, at += 2;
    }
    // This also catches empty or all-blank text and a bare sign.
    if (at == text.size()) return std::nullopt;

    // Hexadecimal values are bit patterns, so up to FFFFFFFF is accepted and wraps; decimal
    // values are magnitudes and must fit the signed range.
    const uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    const int base = hex ? 16 : 10;
    uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = HexDigit(text[at]);
        if (digit < 0 || digit >= base) return std::nullopt;
        magnitude = magnitude * base + digit;
        // The limit is checked after every digit, so magnitude never exceeds sixteen times
        // FFFFFFFF plus 15 and the 64-bit accumulator cannot wrap. Leading zeros keep it at zero
        // and are accepted.
        if (magnitude > limit) return std::nullopt;
    }
    // Negation is done modulo 2^64 and then cut to 32 bits. "-2147483648" gives 0x80000000, which
    // is INT32_MIN; "-$10" gives 0xFFFFFFF0, which is -16; "$FFFFFFFF" gives -1.
    const auto bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    return static_cast<int32_t>(bits);
}

}  // namespace

int32_t StrToInt(std::string_view text) {
    if (auto value = ParseInt(text)) return *value;
    // The message quotes the text as given, blanks included.
    throw Exception(Format("'%s' is not a valid integer value", text), ErrorKind::RowData);
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    auto parsed = ParseInt(text);
    // On failure `value` is left as it was.
    if (parsed) value = *parsed;
    return parsed.has_value();
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    return ParseInt(text).value_or(fallback);
}

// ---- Floating-point numbers ----

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // -0.0 compares equal to 0, so it also prints as "0".
    if (value == 0) return "0";  // no "-0"

    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, end);

    // Exponents are written as "1E15" and "1E-5": capital E, no "+", no leading zeros.
    if (auto e = text.find('e'); e != std::string::npos) {
        std::string exponent = text.substr(e + 1);
        const bool negative = exponent[0] == '-';
        // Strips the sign and leading zeros: "+15" becomes "15" and "-05" becomes "5", so 1e-5
        // ends up as "1E-5".
        exponent.erase(0, exponent.find_first_not_of("+-0"));
        text = text.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
    }
    return text;
}

// ---- Dates and times ----

namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Days since 1 March of year 0 of the proleptic Gregorian calendar, counted in 400-year eras.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so February and its leap day come last. January and February
    // therefore belong to the previous year.
    year -= month <= 2;
    // Uses floor division for negative years, so each era holds 400 whole years.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0, and the 153/5 step yields the days before each month. For 1 April:
    // (153*1+2)/5 = 31, plus day-1 = 0, gives 31.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    // Counts 365 days a year plus a leap day every 4 years except centuries; the era absorbs the
    // 400-year rule.
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 Gregorian years.
    return era * 146097 + static_cast<int64_t>(dayOfEra);
}

// Inverse of DaysFromCivil. It splits a day count into era, year of era and day of a March-based
// year, then maps month and year back to January-based numbering.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February of a March-based year fall in the following calendar year.
    year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

// Once this is subtracted, 30 December 1899 is day 0 and 1 January 1900 is day 2.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12. TryParseSqlDateTime checks the range before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

double TimeFraction(int hour, int minute, int second, double milliseconds) {
    // 12:00:00 is 43,200,000 ms, which gives 0.5.
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + milliseconds) / kMillisecondsPerDay;
}

// Before the epoch the day count is negative while the time of day still counts forward, so
// the fraction is subtracted: -1.25 is 29 December 1899 06:00.
TDateTime Combine(int64_t days, double time) {
    return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeParts& parts) {
    const int64_t days = DaysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                       static_cast<unsigned>(parts.day)) -
                         kEpochDays;
    return Combine(days, TimeFraction(parts.hour, parts.minute, parts.second, parts.millisecond));
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // trunc rounds toward zero. For -1.25 the day is -1 and the absolute fraction 0.25 is 06:00 of
    // that day.
    auto days = static_cast<int64_t>(std::trunc(value));
    auto milliseconds =
        std::llround(std::fabs(value - static_cast<double>(days)) * kMillisecondsPerDay);
    // Rounding can reach a whole day and is carried over: 0.9999999999 rounds to 86,400,000 ms and
    // becomes 31 December 1899 00:00:00.000.
    if (milliseconds >= kMillisecondsPerDay) milliseconds -= kMillisecondsPerDay, days += 1;

    DateTimeParts parts;
    // Adds kEpochDays back to get the count that CivilFromDays expects.
    CivilFromDays(days + kEpochDays, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(milliseconds / 3'600'000);
    parts.minute = static_cast<int>(milliseconds / 60'000 % 60);
    parts.second = static_cast<int>(milliseconds / 1000 % 60);
    parts.millisecond = static_cast<int>(milliseconds % 1000);
    return parts;
}

TDateTime Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // struct tm counts years from 1900 and months from 0; the nanoseconds are cut down to whole
    // milliseconds.
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1'000'000)});
}

TDateTime TimeOfDay() {
    const TDateTime now = Now();
    // For a date after the epoch, subtracting the whole days leaves a value from 0 up to 1.
    return now - std::trunc(now);
}

std::string FormatDate(TDateTime value) {
    const DateTimeParts parts = DecodeDateTime(value);
    char buffer[16];
    // A four-digit year gives ten characters, which fit the 16 bytes with the terminator; snprintf
    // truncates anything longer.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return buffer;
}

std::string FormatTime(TDateTime value) {
    const DateTimeParts parts = DecodeDateTime(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    return buffer;
}

// The value is decoded once per half with the same rounding. A value that rounds up to midnight
// therefore shows the next date and 00:00:00.
std::string FormatDateTime(TDateTime value) { return FormatDate(value) + " " + FormatTime(value); }

// ---- Parsing times ----

namespace {

// Reads one or two decimal digits at `at`.
bool ReadNumber(std::string_view text, size_t& at, int& value) {
    // Reads at most two digits, so "123" reads 12 and stops at the 3, which ParseTimeOfDay then
    // rejects.
    size_t digits = 0;
    value = 0;
    while (at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at++] - '0');
        ++digits;
    }
    return digits > 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<TDateTime> ParseTimeOfDay(std::string_view text) {
    text = TrimBlanks(text);
    size_t at = 0;
    int hour = 0, minute = 0, second = 0;
    // Hours are required; minutes and seconds default to 0. So "7" is 07:00:00 and "7:05" is
    // 07:05:00.
    if (!ReadNumber(text, at, hour)) return std::nullopt;
    if (at < text.size() && text[at] == ':') {
        // A colon must be followed by digits, so "7:" is rejected.
        if (!ReadNumber(text, ++at, minute)) return std::nullopt;
        if (at < text.size() && text[at] == ':' && !ReadNumber(text, ++at, second)) {
            return std::nullopt;
        }
    }

    std::string_view rest = text.substr(at);
    if (!rest.empty()) {
        // The marker must come after a blank, so "7PM" is rejected, as is any other trailing text.
        if (!IsBlank(rest.front())) return std::nullopt;
        rest = TrimBlanks(rest);
        const bool pm = EqualsIgnoringCase(rest, "PM");
        if (!pm && !EqualsIgnoringCase(rest, "AM")) return std::nullopt;
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12 AM gives hour 0 because 12 % 12 is 0, and PM adds 12. So 12 PM stays 12 and 3 PM
        // gives 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Without a marker, hours 0 to 23 are accepted.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return TimeFraction(hour, minute, second, 0);
}

// Reads exactly `count` decimal digits at `at`.
bool ReadFixed(std::string_view text, size_t& at, size_t count, int& value) {
    // `at` may be left partway on failure; callers then give up on the whole text.
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i, ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// "yyyy-mm-dd" at `at`, unchecked: the caller tells a zero date from an invalid one.
bool ReadSqlDate(std::string_view text, size_t& at, int& year, int& month, int& day) {
    return ReadFixed(text, at, 4, year) && Expect(text, at, '-') && ReadFixed(text, at, 2, month) &&
           Expect(text, at, '-') && ReadFixed(text, at, 2, day);
}

// "hh:mm:ss" with an optional fraction of one to six digits, as a fraction of a day.
bool ReadSqlTime(std::string_view text, size_t& at, double& time) {
    int hour, minute, second;
    if (!(ReadFixed(text, at, 2, hour) && Expect(text, at, ':') && ReadFixed(text, at, 2, minute) &&
          Expect(text, at, ':') && ReadFixed(text, at, 2, second))) {
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    double milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        // The first digit of the fraction counts hundreds of milliseconds: ".5" gives 500 ms and
        // ".123456" gives 123.456 ms.
        double scale = 100;
        size_t digits = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            milliseconds += (text[at] - '0') * scale;
            scale /= 10;
        }
        // All digits are read before the count is checked, so seven digits fail the whole text.
        if (digits == 0 || digits > 6) return false;
    }
    time = TimeFraction(hour, minute, second, milliseconds);
    return true;
}

}  // namespace

TDateTime StrToTime(std::string_view text) {
    if (auto value = ParseTimeOfDay(text)) return *value;
    throw Exception(Format("'%s' is not a valid time", text), ErrorKind::RowData);
}

bool TryParseSqlDateTime(std::string_view text, TDateTime& value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    size_t at = 0;
    double time = 0;
    // A colon at index 2 marks a time alone, while a date has '-' at index 4. A time alone becomes
    // a fraction of day 0.
    if (text.size() > 2 && text[2] == ':') {
        if (!ReadSqlTime(text, at, time) || at != text.size()) return false;
        value = time;
        return true;
    }

    int year, month, day;
    if (!ReadSqlDate(text, at, year, month, day)) return false;
    // A date may be followed only by one space and a time.
    if (at < text.size() && !(Expect(text, at, ' ') && ReadSqlTime(text, at, time))) return false;
    if (at != text.size()) return false;
    // The zero date is tested before validation, which would reject month 0. Any time after it is
    // dropped and the value is 0.
    if (year == 0 && month == 0 && day == 0) {
        value = 0;
        return true;
    }
    // Month is checked first, so DaysInMonth only ever sees 1 to 12. "2023-02-29" fails because
    // 2023 is not a leap year.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return false;
    }
    value = Combine(DaysFromCivil(year, month, day) - kEpochDays, time);
    return true;
}

}  // namespace platform
