#include "import/captureTime.h"

#include <cstdio>

#include "core/timeutils.h"

namespace pex {

namespace {

constexpr int64_t msPerDay = 86400000;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Civil date of days since 1970-01-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Days since 1970-01-01 of a civil date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

const char* const monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string captureTimeOfDayText(int64_t unixMs) {
    const int64_t ms = unixMs - floorDiv(unixMs, msPerDay) * msPerDay;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return buf;
}

std::string captureDateTimeText(int64_t unixMs) {
    int64_t y;
    unsigned m, d;
    civilFromDays(floorDiv(unixMs, msPerDay), y, m, d);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %02u, %04lld at ", monthNames[m - 1], d, static_cast<long long>(y));
    return buf + captureTimeOfDayText(unixMs);
}

int64_t civilToUnixMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return days * msPerDay + static_cast<int64_t>(hour) * 3600000 + minute * 60000 + second * 1000 + ms;
}

bool validDate(int year, int month, int day) {
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string percentText(double part, double whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", whole > 0 ? part / whole * 100.0 : 0.0);
    return buf;
}

double captureDateTime(int64_t unixMs) { return unixMillisToDateTime(unixMs); }

}  // namespace pex
