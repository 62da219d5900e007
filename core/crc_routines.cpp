/*
 * Computes the check values of the decoded protocols, either over a plain buffer (lrc8,
 * crc16ModbusBuf) or over trace bytes fetched one at a time through Session::traceValue.
 * crc16Reflected is the shared bit-at-a-time reflected CRC-16, and crc16Arc, crc16Dnp and
 * crc16Modbus only pick its polynomial, start value and final inversion. The compile-time table
 * applies the same shift rule per byte, so crc16ModbusBuf gives the value crc16Modbus gives over
 * the same bytes.
 */
#include "core/crc_routines.h"

#include <array>

#include "core/session.h"

namespace pex {

namespace {

// Entry i is the register after byte i has gone through eight reflected shift steps, so a byte
// costs one lookup.
constexpr std::array<uint16_t, 256> makeModbusTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr auto modbusTable = makeModbusTable();

}  // namespace

uint8_t lrc8(const uint8_t* buf, int count) {
    uint8_t sum = 0;
    for (int i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + buf[i]);
    // The negated sum makes data plus LRC add to 0 mod 256: bytes 0x01 and 0x02 sum to 3 and give
    // 0xFD.
    return static_cast<uint8_t>(-sum);
}

void crc16ModbusBuf(const uint8_t* buf, int count, uint16_t& crc) {
    crc = 0xFFFF;
    for (int i = 0; i < count; ++i) crc = static_cast<uint16_t>(modbusTable[(crc ^ buf[i]) & 0xFF] ^ (crc >> 8));
}

uint16_t crc16Reflected(const Session& s, directionType zd, int32_t index, int32_t count, uint16_t polynomial,
                        uint16_t initial, bool invert) {
    uint16_t crc = initial;
    for (int32_t i = 0; i < count; ++i) {
        crc ^= s.traceValue(zd, index + i);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ polynomial) : static_cast<uint16_t>(crc >> 1);
    }
    // With count 0 or less the start value comes back, inverted when invert is set.
    return invert ? static_cast<uint16_t>(crc ^ 0xFFFF) : crc;
}

uint16_t crc16Arc(const Session& s, directionType zd, int32_t index, int32_t count) {
    return crc16Reflected(s, zd, index, count, 0xA001, 0, false);
}

uint16_t crc16Dnp(const Session& s, directionType zd, int32_t index, int32_t count) {
    return crc16Reflected(s, zd, index, count, 0xA6BC, 0, true);
}

uint16_t crc16Modbus(const Session& s, directionType zd, int32_t index, int32_t count) {
    return crc16Reflected(s, zd, index, count, 0xA001, 0xFFFF, false);
}

// CRC-16/ARC a byte at a time with the parity method.
uint16_t crc16ArcBytewise(const Session& s, directionType zd, int32_t index, int32_t count) {
    // lo and hi are the low and high bytes of the register, joined into the result at the end.
    unsigned lo = 0, hi = 0;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned x = lo ^ s.traceValue(zd, index + i);
        const unsigned c = (x ^ (x << 1)) & 0xFF;
        unsigned p = ((c << 2) ^ c) & 0xCF;
        p = (p ^ (p << 4)) & 0xF0;
        const unsigned sh = ((p << 2) | (p >> 7)) & 0xFF;
        unsigned q = (((p & 0x40) << 1) | (c >> 1)) & 0xFF;
        q = ((sh & 1) << 7) | (q >> 1);
        lo = hi ^ sh;
        hi = q;
    }
    return static_cast<uint16_t>((hi << 8) | lo);
}

uint8_t xor8(const Session& s, directionType zd, int32_t index, int32_t count) {
    uint8_t x = 0;
    for (int32_t i = 0; i < count; ++i) x ^= s.traceValue(zd, index + i);
    return x;
}

uint8_t crc8Vancomm(const Session& s, directionType zd, int32_t index, int32_t count) {
    uint8_t crc = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t d = s.traceValue(zd, index + i);
        for (int bit = 7; bit >= 0; --bit) {
            const int t = (crc >> 7) & 1;
            crc = static_cast<uint8_t>(crc << 1);
            // Unlike the reflected CRCs this shifts left, comparing each data bit, highest first,
            // with the register's top bit; the final XOR makes an empty range give 0xFF.
            if (((d >> bit) & 1) != t) crc ^= 0xC1;
        }
    }
    return static_cast<uint8_t>(crc ^ 0xFF);
}

uint8_t invertedBitReverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) r |= static_cast<uint8_t>(1u << (7 - i));
    // 0x01 reverses to 0x80 and inverts to 0x7F.
    return static_cast<uint8_t>(~r);
}

}  // namespace pex
