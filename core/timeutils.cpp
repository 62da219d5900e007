/*
 * Converts between Unix time, day numbers counted from 1600-01-01, date-times in days since
 * 1899-12-30, and proleptic Gregorian dates, and formats them as text. daysFromCivil and
 * civilFromDays do the calendar arithmetic on days since 1970-01-01, using years that start in
 * March so the leap day falls last. The other conversions shift between the day origins by fixed
 * constants.
 */
#include "core/timeutils.h"

#include <cmath>
#include <cstdio>

namespace pex {

namespace {
// Days from 1600-01-01 to 1899-12-30.
constexpr int64_t dateTimeEpochDayNumber = 109571;

}  // namespace

DayAndSeconds unixTimeToDayNumber(int64_t seconds) {
    // Example: 90000 seconds gives day number 135141 and 3600 seconds of day.
    return {seconds / 86400 + unixEpochDayNumber, seconds % 86400};
}

double dayNumberToDate(int64_t dayNumber) {
    // -1 means no day and gives date-time 0. Example: unixEpochDayNumber 135140 gives 25569.
    if (dayNumber == -1) return 0;
    return static_cast<double>(dayNumber - dateTimeEpochDayNumber);
}

double secondsToTime(int64_t secondsOfDay) {
    if (secondsOfDay == -1) return 0;
    return static_cast<double>(secondsOfDay) / 86400.0;
}

double unixMillisToDateTime(int64_t millis) {
    // Floor division puts times before 1970 on the previous day: millis -1 gives days -1 and
    // msOfDay 86399999.
    const int64_t days = (millis >= 0 ? millis : millis - 86399999) / 86400000;
    const int64_t msOfDay = millis - days * 86400000;
    return dayNumberToDate(days + unixEpochDayNumber) + static_cast<double>(msOfDay) / 86400000.0;
}

std::string unixCountText(uint64_t count, int64_t unitMs) {
    constexpr int64_t lastShownDay = 2932896;  // 9999-12-31, days since 1970-01-01
    // unitMs must lie in 1..86400000. The limit is checked on the raw count before count * unitMs
    // is formed, so an oversized count never reaches the multiplication.
    const uint64_t days = count / static_cast<uint64_t>(86400000 / unitMs);
    if (days > static_cast<uint64_t>(lastShownDay)) return "-?? INVALID TIMESTAMP!-  " + std::to_string(count);
    const auto millis = static_cast<int64_t>(count) * unitMs;
    int64_t y;
    int m, d;
    civilFromDays(millis / 86400000, y, m, d);
    const int64_t msOfDay = millis % 86400000;
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", static_cast<int>(y), m, d,
                                static_cast<int>(msOfDay / 3600000), static_cast<int>(msOfDay / 60000 % 60),
                                static_cast<int>(msOfDay / 1000 % 60), static_cast<int>(msOfDay % 1000));
    // Cutting 4 characters drops ".zzz": count 1000 with unitMs 1000 gives millis 1000000, shown
    // as "1970-01-01 00:16:40".
    return std::string(buf, static_cast<size_t>(unitMs == 1 ? n : n - 4));
}

namespace {
// Rounds toward negative infinity: floorDiv(-1, 400) is -1, where plain division gives 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

int64_t daysFromCivil(int64_t y, int m, int d) {
    // Example 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;  // days since 0000-03-01
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

int daysInMonth(int64_t y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool validDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

void decodeDate(double dateTime, int& year, int& month, int& day) {
    int64_t y;
    // 25569 equals unixEpochDayNumber minus dateTimeEpochDayNumber, turning whole days since
    // 1899-12-30 into days since 1970-01-01.
    civilFromDays(static_cast<int64_t>(std::floor(dateTime)) - 25569, y, month, day);
    year = static_cast<int>(y);
}

std::string formatDateTime(double dateTime) {
    int y, m, d;
    decodeDate(dateTime, y, m, d);
    const double frac = dateTime - std::floor(dateTime);
    int64_t ms = std::llround(frac * 86400000.0);
    // A fraction just under 1 can round to 86400000; clamping keeps 23:59:59.999 of the same day.
    if (ms >= 86400000) ms = 86399999;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace pex
