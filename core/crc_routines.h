// Checksums of the decoded protocols. The trace forms run over entries
// index .. index+count-1 of one trace array (reads are bounds-checked).
#pragma once

#include <cstdint>

#include "core/definitions.h"

namespace pex {

class Session;

uint8_t lrc8(const uint8_t* buf, int count);
void crc16ModbusBuf(const uint8_t* buf, int count, uint16_t& crc);

uint16_t crc16Reflected(const Session& s, directionType zd, int32_t index, int32_t count, uint16_t polynomial,
                        uint16_t initial, bool invert);
uint16_t crc16Arc(const Session& s, directionType zd, int32_t index, int32_t count);
uint16_t crc16Dnp(const Session& s, directionType zd, int32_t index, int32_t count);
uint16_t crc16Modbus(const Session& s, directionType zd, int32_t index, int32_t count);
uint16_t crc16ArcBytewise(const Session& s, directionType zd, int32_t index, int32_t count);
uint8_t xor8(const Session& s, directionType zd, int32_t index, int32_t count);
uint8_t crc8Vancomm(const Session& s, directionType zd, int32_t index, int32_t count);
uint8_t invertedBitReverse(uint8_t b);

}  // namespace pex
