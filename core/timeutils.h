// Calendar helpers. Day numbers count days from 1600-01-01 (day 0) in the
// proleptic Gregorian calendar; date-times are days since 1899-12-30.
#pragma once

#include <cstdint>
#include <string>

namespace pex {

constexpr int64_t unixEpochDayNumber = 135140;  // 1970-01-01

struct DayAndSeconds {
    int64_t dayNumber;
    int64_t secondsOfDay;
};

DayAndSeconds unixTimeToDayNumber(int64_t seconds);
double dayNumberToDate(int64_t dayNumber);
double secondsToTime(int64_t secondsOfDay);

// A time counted in units of unitMs milliseconds from 1970-01-01 00:00 (no time zone applied):
// "yyyy-mm-dd hh:mm:ss", with ".zzz" when the unit is 1 ms; a date past the year 9999 cannot be
// shown and gives "-?? INVALID TIMESTAMP!-  " followed by the count.
std::string unixCountText(uint64_t count, int64_t unitMs);

// Date-time of seconds plus milliseconds since 1970 (no time zone applied).
double unixMillisToDateTime(int64_t millis);
// "yyyy-mm-dd hh:mm:ss.zzz" of a date-time.
std::string formatDateTime(double dateTime);
// Calendar date of a date-time.
void decodeDate(double dateTime, int& year, int& month, int& day);

// Proleptic Gregorian calendar arithmetic on days since 1970-01-01.
int64_t daysFromCivil(int64_t year, int month, int day);
void civilFromDays(int64_t days, int64_t& year, int& month, int& day);
int daysInMonth(int64_t year, int month);
// Year 1..9999, month 1..12, day within the month.
bool validDate(int year, int month, int day);

}  // namespace pex
