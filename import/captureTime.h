// Date-time texts of the capture drivers, built from 64-bit milliseconds since
// 1970-01-01 so that captures spanning years keep every packet's true time.
#pragma once

#include <cstdint>
#include <string>

namespace pex {

// "November 12, 2012 at 11:03:45.123"
std::string captureDateTimeText(int64_t unixMs);
// "11:03:45.123"
std::string captureTimeOfDayText(int64_t unixMs);
// Milliseconds since 1970-01-01 of a calendar date and time (no checks).
int64_t civilToUnixMs(int year, int month, int day, int hour, int minute, int second, int ms);
// Whether a calendar date exists (years 1 to 9999).
bool validDate(int year, int month, int day);
// Days since 1899-12-30.
double captureDateTime(int64_t unixMs);

}  // namespace pex
