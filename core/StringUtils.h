// Text and number formatting shared by all decoders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pex {

// Real numbers as the decoders write them: "0.0E-00" for tiny and huge
// values, else "#,###,###,##0.00##" (English separators).
std::string formatReal(double x);

std::string padRight(std::string_view text, int width, int minGap);
std::string zeroPadInt(int64_t value, int width);
std::string spacePadInt(int64_t value, int width);
std::string byteToHex(uint64_t value);  // at least two upper-case digits
std::string wordToHex(uint16_t value);  // four upper-case digits
std::string toBinaryString(uint64_t value, int bits);
inline std::string ifThenStr(bool condition, std::string_view a, std::string_view b) {
    return std::string(condition ? a : b);
}
std::string withTrailingBackslash(std::string_view path);
std::string extractField(std::string_view text, char delimiter, int n);
int hexDigitValue(char c);
uint8_t hexPairToByte(std::string_view text);
std::string hexTextToBytes(const char* chars, int count);

// A byte as a character: Latin-1, written as UTF-8.
void appendLatin1(std::string& out, uint8_t c);
// A byte of a device's name text: control characters as "[" two hex digits "]",
// the others as Latin-1 characters.
void appendNameChar(std::string& out, uint8_t c);

// Trim blanks and control characters at both ends.
std::string_view trimView(std::string_view s);
std::string trim(std::string_view s);
std::string upperCase(std::string_view s);
bool isHexDigit(char c);

// Pieces between delimiters; see the text reader for the exact rules.
void splitByCharSet(std::string_view text, bool (*isDelimiter)(char), std::vector<std::string>& list,
                    bool trimPieces);
void splitByChar(std::string_view text, char delimiter, std::vector<std::string>& list);

// A whole decimal number: optional sign and digits, blanks around allowed,
// within the 64-bit range. False for anything else.
bool parseInteger(std::string_view text, int64_t& value);
// A finite real number in decimal or exponent form ("1.5", "-2", "1.0E-05"),
// blanks around allowed. With thousands set, commas are skipped, so the texts
// of formatReal read back. Never depends on the process locale.
bool parseReal(std::string_view text, double& value, bool thousands);

// "hh:mm:ss.zzz" of the time-of-day part of a date-time (days).
std::string formatTimeOfDay(double dateTime);

}  // namespace pex
