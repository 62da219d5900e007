// SC1801 constants and the texts of one point.
#pragma once

#include <cstdint>
#include <string>

namespace pex::sc1801 {

constexpr uint8_t responseBit = 0x40;  // byte 0: set in responses, clear in polls
constexpr int32_t pollBytes = 3;       // opcode, RTU address, one byte not interpreted
constexpr int32_t headerBytes = 5;     // response header; bytes 3-4 hold the length
constexpr int32_t chunkBytes = 20;     // data bytes shown on one hex line

constexpr uint8_t statusPointBit = 0x20;  // point byte 0: status (2 bytes) or analog (4 bytes)
constexpr int32_t statusPointBytes = 2;
constexpr int32_t analogPointBytes = 4;
constexpr int32_t maxPointBytes = analogPointBytes;

// L of a response header: the low six bits of bytes 3 and 4. The data are L + 1 bytes.
int32_t announcedLength(uint8_t byte3, uint8_t byte4);
// Bytes of the point whose first byte is b0.
int32_t pointSize(uint8_t b0);
// "Status card: ..." or "Analog card: ..." of the point bytes p[0 .. pointSize(p[0]) - 1].
std::string pointText(const uint8_t* p);

}  // namespace pex::sc1801
