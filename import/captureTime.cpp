/*
 * Turns 64-bit Unix milliseconds into date and time-of-day texts and into day-count doubles, in
 * UTC or in the host's local zone. The local variants ask localtime_r for the zone offset at that
 * instant, add it, then format the shifted value as if it were UTC. Flooring division keeps times
 * before 1970 on the right day.
 */
#include "import/captureTime.h"

#include <cstdio>
#include <ctime>

#include "core/timeutils.h"

namespace pex {

namespace {

constexpr int64_t msPerDay = 86400000;

// Rounds toward negative infinity: floorDiv(-1, 1000) is -1 where plain division gives 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The local clock's offset from UTC at that moment (ms), and the zone's abbreviation.
int64_t localOffsetMs(int64_t unixMs, std::string* zone) {
    const std::time_t t = static_cast<std::time_t>(floorDiv(unixMs, 1000));
    std::tm tm{};
    // A time localtime_r cannot convert falls back to UTC with no offset.
    if (!localtime_r(&t, &tm)) {
        if (zone) *zone = "UTC";
        return 0;
    }
    if (zone) *zone = tm.tm_zone && *tm.tm_zone ? tm.tm_zone : "UTC";
    // tm_gmtoff is seconds east of UTC.
    return static_cast<int64_t>(tm.tm_gmtoff) * 1000;
}

const char* const monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string captureTimeOfDayText(int64_t unixMs) {
    // Always 0 to 86399999: unixMs = -1 gives 86399999, shown as "23:59:59.999" of the day before.
    const int64_t ms = unixMs - floorDiv(unixMs, msPerDay) * msPerDay;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return buf;
}

std::string captureDateTimeText(int64_t unixMs) {
    int64_t y;
    int m, d;
    civilFromDays(floorDiv(unixMs, msPerDay), y, m, d);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %02d, %04lld at ", monthNames[m - 1], d, static_cast<long long>(y));
    return buf + captureTimeOfDayText(unixMs);
}

int64_t civilToUnixMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    const int64_t days = daysFromCivil(year, month, day);
    return days * msPerDay + static_cast<int64_t>(hour) * 3600000 + minute * 60000 + second * 1000 + ms;
}

std::string percentText(double part, double whole) {
    char buf[32];
    // A whole of zero or less gives "0.00" instead of dividing by zero.
    std::snprintf(buf, sizeof buf, "%.2f", whole > 0 ? part / whole * 100.0 : 0.0);
    return buf;
}

double captureDateTime(int64_t unixMs) { return unixMillisToDateTime(unixMs); }

double captureDateTime(int64_t unixMs, bool utc) {
    return unixMillisToDateTime(utc ? unixMs : unixMs + localOffsetMs(unixMs, nullptr));
}

std::string captureDateTimeText(int64_t unixMs, bool utc) {
    if (utc) return captureDateTimeText(unixMs) + " UTC";
    std::string zone;
    const int64_t offset = localOffsetMs(unixMs, &zone);
    return captureDateTimeText(unixMs + offset) + " " + zone;
}

}  // namespace pex
