/*
 * Checks the checksum routines against fixed expected values for the nine-digit ASCII string, for
 * empty ranges, for two ARC implementations compared over a long byte pattern, and for ranges that
 * run past the stored bytes. The session-based routines take a direction, a start index and a
 * count and read the bytes from that direction's trace. sessionWith loads a C string into the
 * query trace so that they have input.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/crc_routines.h"
#include "core/session.h"

namespace pex {
namespace {

// Only binaryV is set on each record and only the Q trace is filled, which is all the
// session-based routines here read.
Session sessionWith(const char* text) {
    Session s;
    for (size_t i = 0; i < std::strlen(text); ++i) {
        byteRecord b;
        b.binaryV = static_cast<uint8_t>(text[i]);
        s.traceData[Q].data.push_back(b);
    }
    return s;
}

TEST(Checksums, CatalogueCheckValues) {
    const Session s = sessionWith("123456789");
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    uint16_t crc = 0;
    // The buffer routine returns its CRC through the reference, and it must match the session
    // routine below (0x4B37) for the same nine bytes.
    crc16ModbusBuf(digits, 9, crc);
    EXPECT_EQ(crc, 0x4B37);
    EXPECT_EQ(lrc8(digits, 9), 0x23);
    EXPECT_EQ(crc16Arc(s, Q, 0, 9), 0xBB3D);
    EXPECT_EQ(crc16Dnp(s, Q, 0, 9), 0xEA82);
    EXPECT_EQ(crc16Modbus(s, Q, 0, 9), 0x4B37);
    EXPECT_EQ(crc16ArcBytewise(s, Q, 0, 9), 0xBB3D);
    EXPECT_EQ(xor8(s, Q, 0, 9), 0x31);
    EXPECT_EQ(crc8Vancomm(s, Q, 0, 9), 0xC1);
}

TEST(Checksums, EmptyInputGivesInitialValue) {
    const Session s = sessionWith("");
    // The CRC is seeded with 0x1234 and must come back as 0xFFFF, so the buffer routine starts
    // over instead of continuing from the value passed in.
    uint16_t crc = 0x1234;
    crc16ModbusBuf(nullptr, 0, crc);
    EXPECT_EQ(crc, 0xFFFF);
    EXPECT_EQ(xor8(s, Q, 0, 0), 0);
    EXPECT_EQ(crc16Arc(s, Q, 0, 0), 0);
    EXPECT_EQ(crc16Dnp(s, Q, 0, 0), 0xFFFF);
    EXPECT_EQ(crc8Vancomm(s, Q, 0, 0), 0xFF);
}

TEST(Checksums, BytewiseArcAgreesWithTableArcOnEveryByte) {
    Session s;
    for (int v = 0; v < 256; ++v) {
        byteRecord b;
        // Because 37 is odd, v*37+11 modulo 256 takes every byte value exactly once, and the three
        // start offsets also test ranges that do not begin at zero.
        b.binaryV = static_cast<uint8_t>(v * 37 + 11);
        s.traceData[Q].data.push_back(b);
    }
    for (int start : {0, 1, 100})
        EXPECT_EQ(crc16ArcBytewise(s, Q, start, 256 - start), crc16Arc(s, Q, start, 256 - start));
}

TEST(Checksums, InvertedBitReverse) {
    EXPECT_EQ(invertedBitReverse(0x01), 0x7F);
    EXPECT_EQ(invertedBitReverse(0x0F), 0x0F);
    EXPECT_EQ(invertedBitReverse(0x00), 0xFF);
}

TEST(Checksums, ReadsPastTheTraceSeeZeroBytes) {
    const Session s = sessionWith("12");
    // Bytes 2..3 do not exist: they count as zero bytes, nothing outside the array is read.
    const Session padded = [] {
        Session p;
        for (uint8_t v : {uint8_t('1'), uint8_t('2'), uint8_t(0), uint8_t(0)}) {
            byteRecord b;
            b.binaryV = v;
            p.traceData[Q].data.push_back(b);
        }
        return p;
    }();
    // Asking for four bytes from a two-byte trace must give the same DNP CRC as a trace padded
    // with two zero bytes.
    EXPECT_EQ(crc16Dnp(s, Q, 0, 4), crc16Dnp(padded, Q, 0, 4));
    // A start of -5 gives 0, the same value as the ARC result for an empty range above.
    EXPECT_EQ(crc16Arc(s, Q, -5, 2), 0);
}

}  // namespace
}  // namespace pex
