#include "core/timeutils.h"

#include <cmath>
#include <cstdio>

namespace pex {

namespace {
// Days from 1600-01-01 to 1899-12-30.
constexpr int64_t dateTimeEpochDayNumber = 109571;

// Civil date from days since 1600-03-01 (400-year, 4-year and month-group arithmetic).
void civilFromMarchDays(int64_t d, int& y, int& m, int& dd) {
    const int64_t era = (d >= 0 ? d : d - 146096) / 146097;
    const int64_t doe = d - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    dd = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(1600 + era * 400 + yoe + (m <= 2 ? 1 : 0));
}
}  // namespace

DayAndSeconds unixTimeToDayNumber(int64_t seconds) {
    return {seconds / 86400 + unixEpochDayNumber, seconds % 86400};
}

double dayNumberToDate(int64_t dayNumber) {
    if (dayNumber == -1) return 0;
    return static_cast<double>(dayNumber - dateTimeEpochDayNumber);
}

double secondsToTime(int64_t secondsOfDay) {
    if (secondsOfDay == -1) return 0;
    return static_cast<double>(secondsOfDay) / 86400.0;
}

double unixMillisToDateTime(int64_t millis) {
    const int64_t days = (millis >= 0 ? millis : millis - 86399999) / 86400000;
    const int64_t msOfDay = millis - days * 86400000;
    return dayNumberToDate(days + unixEpochDayNumber) + static_cast<double>(msOfDay) / 86400000.0;
}

void decodeDate(double dateTime, int& year, int& month, int& day) {
    const int64_t dayNumber = static_cast<int64_t>(std::floor(dateTime)) + dateTimeEpochDayNumber;
    // Day 60 of the count is 1600-03-01.
    civilFromMarchDays(dayNumber - 60, year, month, day);
}

std::string formatDateTime(double dateTime) {
    int y, m, d;
    decodeDate(dateTime, y, m, d);
    const double frac = dateTime - std::floor(dateTime);
    int64_t ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) ms = 86399999;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace pex
