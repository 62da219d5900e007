// VANCOMM constants and texts: sync bytes, dataset codes and their names,
// the RTU status bits and the two control lists of relay and raise/lower
// commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pex::vancomm {

constexpr uint8_t requestSync = 0xFE;
constexpr uint8_t responseSync = 0xFD;
// The same two bytes in a trace of inverted, bit-reversed bytes.
constexpr uint8_t invertedRequestSync = 0x80;
constexpr uint8_t invertedResponseSync = 0x40;

constexpr int pollTableSize = 256;  // one entry per RTU address

// Request byte 3.
constexpr uint8_t datasetMask = 0x3F;
constexpr uint8_t nrpBit = 0x40;
constexpr uint8_t ackBit = 0x80;

// Block header.
constexpr uint8_t cdcBit = 0x02;
constexpr uint8_t moreBlocksBit = 0x04;

// Registers of "Read Internal Status", reported as analog points.
constexpr int32_t firstInternalRegister = 990;
constexpr int32_t secondInternalRegister = 991;

// Dataset codes the decoder treats apart.
enum DatasetCode : uint8_t {
    dsAnalog0 = 4,
    dsAnalog128 = 5,
    dsAnalog256 = 6,
    dsAnalog384 = 7,
    dsStatusAll = 12,
    dsStatusMomentary = 13,
    dsStatusMemory = 14,
    dsStatusLatching = 15,
    dsStatusRbe = 19,
    dsAccum16 = 25,
    dsAccum32 = 26,
    dsClearAccum = 27,
    dsDefrostAccum = 28,
    dsFreezeAccum = 29,
    dsFreezeClearAccum = 30,
    dsAoSelect = 32,
    dsAoOperate = 33,
    dsAoDirect = 34,
    dsRaiseLower = 35,
    dsRelaySelect = 36,
    dsRelayOperate = 37,
    dsRelayDirect = 38,
    dsStatusAck = 59,
    dsUnitRestart = 60,
    dsReadInternal = 61,
    dsResetInternal = 62,
    dsPoll = 63,
};

// Name of a dataset code, or "Unsupported Dataset 0x.. modifier .." for the others.
std::string datasetName(uint8_t code);
// "Not yet decoded:  Dataset 0x.. modifier .." of a response the decoder cannot read.
std::string notDecodedText(uint8_t code);

// Point added to request byte 4 for the analog register banks (0 for other codes).
int32_t startOffset(uint8_t code);

// Names of the RTU status bits 5 down to 0, as written on a response's first line.
constexpr std::string_view statusBitNames[] = {"gfa", "rst", "scd", "v24", "ise", "ack"};

// Relays set in the two control bytes (x, y): "0, 3, 15" or "NONE!".
// Ferranti numbers x bit 7 as relay 0 and y bit 0 as relay 15; Harris numbers
// y bit 0 as relay 0 and x bit 7 as relay 15.
std::string relayList(uint8_t x, uint8_t y, bool harris);
// The four raise/lower entries of (x, y), low nibble of y first.
std::string raiseLowerList(uint8_t x, uint8_t y);

// Signed value of the low 12 bits.
inline int32_t signed12(uint32_t v) {
    v &= 0xFFF;
    return (v & 0x800) ? static_cast<int32_t>(v) - 0x1000 : static_cast<int32_t>(v);
}

}  // namespace pex::vancomm
