// SEL Fast Meter constants and texts: the command table and the layout of the
// Fast Meter data block.
#pragma once

#include <array>
#include <cstdint>

namespace pex::sel {

constexpr uint8_t syncByte = 0xA5;
constexpr int hexColumn = 25;  // hex column width of every decoded line
constexpr int hexGap = 2;

constexpr int minLength = 4;  // 0xA5, command, length, checksum

constexpr uint8_t cmdFastMeterData = 0xD1;
constexpr uint8_t cmdRemoteBit = 0xE0;
constexpr uint8_t cmdBreaker = 0xE3;

// Name of a command byte; nullptr when the byte is no command (0xA5 then
// starts no message).
const char* commandName(uint8_t cmd);

// Fast Meter data block: status, 20 analog values (big-endian floats), an
// uninterpreted timestamp, the TAR bytes, a reserved byte and the checksum.
constexpr int statusOffset = 3;
constexpr int analogOffset = 4;
constexpr int analogCount = 20;
constexpr int timestampOffset = 84;
constexpr int timestampSize = 8;
constexpr int tarOffset = 92;

// True for the four lengths of a data block (148, 160, 200 and 240 bytes).
bool isDataBlockLength(int length);
// Labels of the 20 analog values of a block of the given length.
const std::array<const char*, analogCount>& analogNames(int length);

}  // namespace pex::sel
