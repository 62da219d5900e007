// Shared by the capture readers and drivers: date-time texts built from 64-bit
// milliseconds since 1970-01-01 (so captures spanning years keep every
// packet's true time) and the progress texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/timeutils.h"

namespace pex {

// "November 12, 2012 at 11:03:45.123"
std::string captureDateTimeText(int64_t unixMs);
// The same in UTC followed by "UTC", or in the computer's local time followed
// by its zone ("November 12, 2012 at 12:03:45.123 CET").
std::string captureDateTimeText(int64_t unixMs, bool utc);
// "11:03:45.123"
std::string captureTimeOfDayText(int64_t unixMs);
// Milliseconds since 1970-01-01 of a calendar date and time (no checks).
int64_t civilToUnixMs(int year, int month, int day, int hour, int minute, int second, int ms);
// Days since 1899-12-30 (in UTC, or in local time).
double captureDateTime(int64_t unixMs);
double captureDateTime(int64_t unixMs, bool utc);

// Progress of a reader or driver: part / whole × 100 as "##0.00".
std::string percentText(double part, double whole);

// At most one progress text every two seconds.
class ProgressClock {
public:
    bool due() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::seconds(2)) return false;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace pex
