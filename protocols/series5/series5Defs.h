// Series 5 constants and texts: opcode names and classes, response lengths,
// RTU status bits, the error bytes of "RTU status clear" and control texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/session.h"

namespace pex::s5 {

constexpr int pollTableSize = 128;  // RTU addresses 0-127
constexpr int requestBytes = 4;     // address, opcode, D1, D2 (check code follows)
constexpr int responseHeaderBytes = 3;  // address, status, COS count
constexpr int hexColumnWidth = 14;

constexpr uint8_t requestBit = 0x80;  // byte 0 of a request
constexpr uint8_t addressMask = 0x7F;
constexpr uint8_t opcodeMask = 0x3F;
constexpr uint8_t aberBit = 0x40;
constexpr uint8_t cosrBit = 0x80;

// Status bits S1, S2 and S5: the RTU sends no data, the response is 4 bytes plus its check code.
constexpr uint8_t statusNoData = 0x26;

// Opcodes with data lines or special response layouts.
enum Opcode : uint8_t {
    opAnalogScan = 1,
    opAccumulatorScan = 2,
    opStatusScan = 3,
    opControlSelect = 4,
    opControlExecute = 5,
    opControlDirect = 6,
    opAccumulatorFreeze = 7,
    opAccumulatorReset = 8,
    opAccumulatorFreezeReset = 9,
    opCosDump = 10,
    opStatusClear = 11,
    opConfiguration = 12,
    opDeadband = 13,
    opAnalogChangeCount = 14,
    opAnalogChangeDump = 15,
    opAnalogOutputFirst = 16,  // 16-27: select, operate, direct control (four each)
    opAnalogOutputLast = 27,
    opSetpointScan = 28,
    opSoeTimeSync = 29,
    opTimeTaggedCosDump = 30,
    opPulseNoReply = 34,
    opPulse = 35,
    opMapboard = 40,
};

// The class no criterion holds: never matches.
constexpr dataKind kindNone = static_cast<dataKind>(0);

struct OpcodeInfo {
    std::string_view name;
    dataKind kind;  // class handed to search and extract
};
// Name and class of an opcode (0-63); "Unknown" and no class for unassigned ones.
const OpcodeInfo& opcodeInfo(uint8_t opcode);

// Base length L of the response to a poll (0: no response can be paired).
// The whole response is L bytes with LRC8 and L + 1 with CRC16.
int32_t baseLength(uint8_t opcode, uint8_t d1, uint8_t d2);
// Responses that echo the request's data bytes (bytes 3-4).
bool echoesControl(uint8_t opcode);

// " (S0) RTU_POWER_CYCLED" ... for each set bit, lowest first.
std::string statusBitTexts(uint8_t bits);
// Texts of the set bits of error byte 0-3 (response bytes 4-7 of "RTU status clear").
std::string errorBitTexts(int errorByte, uint8_t bits);
// Raise/lower text of the two top bits of D2 of the pulse outputs.
std::string_view raiseLowerText(uint8_t d2);
// State text of the mapboard output (D1 and 3).
std::string_view mapboardStateText(uint8_t d1);

}  // namespace pex::s5
