// Byte readers over plain buffers. The trace forms and the hexadecimal line
// writers are Session members (they read the trace and write the pages).
#pragma once

#include <cstdint>

namespace pex {

int16_t bytesToInt16(const uint8_t* p, bool littleEndian);
uint16_t bytesToUInt16(const uint8_t* p, bool littleEndian);
uint32_t bytesToUInt24(const uint8_t* p, bool littleEndian);
int32_t bytesToInt32(const uint8_t* p, bool littleEndian);
uint32_t bytesToUInt32(const uint8_t* p, bool littleEndian);
int64_t bytesToInt64(const uint8_t* p, bool littleEndian);
uint64_t bytesToUInt64(const uint8_t* p, bool littleEndian);
float bytesToSingle(const uint8_t* p, bool littleEndian);
double bytesToDouble(const uint8_t* p, bool littleEndian);

// Unsigned value of n bytes (n <= 8) in the given byte order.
uint64_t bytesToUnsigned(const uint8_t* p, int n, bool littleEndian);

}  // namespace pex
