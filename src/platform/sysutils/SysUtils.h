#pragma once
// Conversions between text, integers, floating-point numbers and date-time values, with the
// rules and messages the system's stored data and configuration rely on.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Strict integer conversion: leading blanks are skipped, then an optional sign and decimal
// digits, or hexadecimal digits after "$", "x" or "0x" (either case), and nothing after them.
// Decimal values must lie in the 32-bit signed range; hexadecimal values up to FFFFFFFF wrap
// into it. Anything else, the empty text included, throws
// "'%s' is not a valid integer value" with `text` in place of the placeholder.
int32_t StrToInt(std::string_view text);

// As StrToInt, but returns false instead of throwing.
bool TryStrToInt(std::string_view text, int32_t& value);

// Lenient integer conversion: StrToInt's value, or `fallback` when the text does not convert.
int32_t StrToIntDef(std::string_view text, int32_t fallback);

// A floating-point number as text with up to 15 significant digits, "." as the decimal
// separator and no exponent for ordinary magnitudes ("47.5", "0", "-7.5", "12").
std::string FloatToStr(double value);

// Date-time values are days since 30 December 1899 00:00:00; the fraction is the time of day.
// 0 is therefore 30 December 1899 00:00:00, the value of an empty date.
using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// REQUIRES: a valid calendar date (years 1 to 9999) and a valid time of day.
TDateTime EncodeDateTime(const DateTimeParts& parts);
// The calendar date and time of day of `value` (milliseconds rounded).
DateTimeParts DecodeDateTime(TDateTime value);

// The current local date and time of this machine.
TDateTime Now();
// The current local time of day, without a date (a value from 0 up to 1).
TDateTime TimeOfDay();

// "yyyy-mm-dd", "hh:mm:ss" (24-hour clock) and "yyyy-mm-dd hh:mm:ss" forms of a value.
std::string FormatDate(TDateTime value);
std::string FormatTime(TDateTime value);
std::string FormatDateTime(TDateTime value);

// Parses a time of day: hours, optionally ":" and minutes, optionally ":" and seconds, with an
// optional AM/PM marker after a blank (hours 0-23, or 1-12 with a marker; minutes and seconds
// 0-59); blanks around the text are ignored. Returns a value from 0 up to 1. Anything else
// throws "'%s' is not a valid time" with `text` in place of the placeholder.
TDateTime StrToTime(std::string_view text);

// Parses the date, time and date-time texts that MySQL returns ("yyyy-mm-dd",
// "hh:mm:ss[.ffffff]", "yyyy-mm-dd hh:mm:ss[.ffffff]"). A zero date ("0000-00-00...") and the
// empty text give 0. Returns false for any other text.
bool TryParseSqlDateTime(std::string_view text, TDateTime& value);

}  // namespace platform
