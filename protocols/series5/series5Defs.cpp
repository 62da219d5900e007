/*
 * Lookup tables and small helpers that turn Series 5 opcodes and status bytes into names, data
 * classes, expected response lengths and display texts. opcodeInfo scans a table of inclusive
 * opcode ranges, so opcodes 16-27 share three rows of four. baseLength picks a length formula per
 * opcode from the request's D1 and D2 bytes. For any opcode it does not list, it falls back to 6
 * when the response echoes the control bytes and to 0 otherwise. The bit-text helpers append one
 * table entry per set bit, lowest bit first, so several flags join into one string.
 */
#include "protocols/series5/series5Defs.h"

namespace pex::s5 {

namespace {

// One inclusive opcode range sharing a name and data class; a single opcode has first equal to
// last.
struct OpcodeRow {
    uint8_t first, last;
    OpcodeInfo info;
};

// The status point change COS dump (10) counts as Status for search and extract.
constexpr OpcodeRow opcodeRows[] = {
    {1, 1, {"Analog scan", dataAnalog}},
    {2, 2, {"Accumulator scan", dataAccumulator}},
    {3, 3, {"Status point scan", dataStatus}},
    {4, 4, {"Control select", dataDigitalOutput}},
    {5, 5, {"Control execute", dataDigitalOutput}},
    {6, 6, {"Control direct execute", dataDigitalOutput}},
    {7, 7, {"Accumulator freeze", kindNone}},
    {8, 8, {"Accumulator reset", kindNone}},
    {9, 9, {"Accumulator freeze and reset", kindNone}},
    {10, 10, {"Status point change COS dump", dataStatus}},
    {11, 11, {"RTU status clear", kindNone}},
    {12, 12, {"RTU configuration request", kindNone}},
    {13, 13, {"Analog deadband download", kindNone}},
    {14, 14, {"Analog change count request", kindNone}},
    {15, 15, {"Analog change ABE dump", dataAnalog}},
    {16, 19, {"Analog output select", dataAnalogOutput}},
    {20, 23, {"Analog output operate", dataAnalogOutput}},
    {24, 27, {"Analog output direct control", dataAnalogOutput}},
    {28, 28, {"Analog output setpoint scan", dataAnalogOutput}},
    {29, 29, {"SOE time sync", kindNone}},
    {30, 30, {"Time tagged COS queue dump", dataStatus}},
    {34, 34, {"Pulse Output - no reply", dataDigitalOutput}},
    {35, 35, {"Pulse Output", dataDigitalOutput}},
    {40, 40, {"Mapboard digital output", dataDigitalOutput}},
};
// Returned by reference for any opcode no row covers, such as 0, 31-33, 36-39 or above 40, so
// callers always get a valid object.
constexpr OpcodeInfo unknownOpcode{"Unknown", kindNone};

// Indexed by bit number of the RTU status byte; each text starts with a space so concatenated
// texts stay separated.
constexpr std::string_view statusTexts[8] = {
    " (S0) RTU_POWER_CYCLED",
    " (S1) MASTER_REQUEST_QUESTIONABLE",
    " (S2) RTU_CONFIGURATION_QUESTIONABLE",
    " (S3) ACCUMULATORS_FROZEN_OR_RESET",
    " (S4) HARDWARE_ERROR",
    " (S5) CONTROL_SELECT_FAILED",
    " (S6) UNDEFINED",
    " (S7) UNDEFINED",
};

// One row per error byte 0-3 of the status clear response, each row indexed by bit number like
// statusTexts.
constexpr std::string_view errorTexts[4][8] = {
    {" DATATYPE_NOT_EXIST", " INVALID_START_POINT", " INVALID_POINT_COUNT", " INVALID_OPCODE",
     " REPLY_TOO_LARGE", " INVALID_COS_QUEUE_REQUEST", " UNKNOWN_ERRROR_BIT_6", " UNKNOWN_ERRROR_BIT_7"},
    {" INVALID_ANALOG_INPUT_COUNT", " INVALID_ACCUM_COUNT", " INVALID_STATUS_COUNT",
     " INVALID_ANALOG_OUTPUT_COUNT", " UNKNOWN_ERRROR_BIT_4", " INVALID_CONFIGURATION", " UNKNOWN_ERRROR_BIT_6",
     " UNKNOWN_ERRROR_BIT_7"},
    {" LAN_ERROR", " MEMORY_ERROR", " PACKET_ERROR", " ANALOG_INPUT_ERROR", " STATUS_INPUT_ERROR",
     " ACCUMULATOR_ERROR", " STATUS_COS_ERROR", " ANALOG_OUTPUT_ERROR"},
    {" INVALID_SELECT_TIMER_OR_NO_RESPONSE_OR_SBO_INVALID_CHECKBACK", " INVALID_EXECUTE_TIMER",
     " CONTROL_IN_PROGRESS", " CONTROL_NOT_SELECTED", " INVALID_CHECKBACK", " ANALOG_NOT_SELECTED",
     " INVALID_ANALOG_OUT_CHECKBACK", " ANALOG_OUTPUT_FAILURE"},
};

// Indexed by the two top bits of D2, so any index produced by d2 >> 6 is within 0-3.
constexpr std::string_view raiseLowerTexts[4] = {" LOWER1/LOWER2", " LOWER1/RAISE2", " RAISE1/LOWER2",
                                                 " RAISE1/RAISE2"};
// Indexed by the two low bits of D1; the value 3 has no defined state.
constexpr std::string_view mapboardStates[4] = {"OFF", "ON", "FLASH", "undefined"};

// Walks bits 0 to 7 in order; bits = 0x05 gives texts[0] followed by texts[2], and zero gives an
// empty string.
std::string bitTexts(const std::string_view (&texts)[8], uint8_t bits) {
    std::string out;
    for (int bit = 0; bit < 8; ++bit)
        if (bits & (1 << bit)) out += texts[bit];
    return out;
}

}  // namespace

// Linear search in table order where the first matching range wins; for example, 21 falls in 20-23
// and yields "Analog output operate".
const OpcodeInfo& opcodeInfo(uint8_t opcode) {
    for (const auto& r : opcodeRows)
        if (opcode >= r.first && opcode <= r.last) return r.info;
    return unknownOpcode;
}

// True for 4-9, 13, 16-27, 29 and 35; the pulse without reply (34) is not included.
bool echoesControl(uint8_t opcode) {
    return (opcode >= opControlSelect && opcode <= opAccumulatorFreezeReset) || opcode == opDeadband ||
           (opcode >= opAnalogOutputFirst && opcode <= opAnalogOutputLast) || opcode == opSoeTimeSync ||
           opcode == opPulse;
}

// Each length is 4 plus the data size; for example, an analog scan of D2 = 10 points gives 2 * 10
// + 4 = 24.
int32_t baseLength(uint8_t opcode, uint8_t d1, uint8_t d2) {
    switch (opcode) {
        case opAnalogScan:
        case opAccumulatorScan:
        case opSetpointScan: return 2 * d2 + 4;
        // Status points are packed 8 per byte and rounded up, so D2 = 9 gives (9 + 7) / 8 + 4 = 6.
        case opStatusScan: return (d2 + 7) / 8 + 4;
        // The COS dump length comes from D1 rather than D2, at two bytes per entry.
        case opCosDump: return 2 * d1 + 4;
        case opStatusClear: return 9;
        case opConfiguration:
        case opMapboard: return 7;
        case opAnalogChangeCount: return 5;
        // Three bytes per analog change, counted by D2.
        case opAnalogChangeDump: return 3 * d2 + 4;
        // Four bytes per time-tagged entry, counted by D1.
        case opTimeTaggedCosDump: return 4 * d1 + 4;
        // Echoing opcodes get a fixed 6; all other opcodes, unknown ones included, get 0, meaning
        // no response is paired.
        default: return echoesControl(opcode) ? 6 : 0;
    }
}

std::string statusBitTexts(uint8_t bits) { return bitTexts(statusTexts, bits); }

// An error byte number outside 0-3 returns an empty string instead of indexing past the table.
std::string errorBitTexts(int errorByte, uint8_t bits) {
    if (errorByte < 0 || errorByte > 3) return {};
    return bitTexts(errorTexts[errorByte], bits);
}

// A uint8_t shifted right by 6 leaves 0-3, which matches the four texts.
std::string_view raiseLowerText(uint8_t d2) { return raiseLowerTexts[d2 >> 6]; }

// Masking with 3 keeps the index within 0-3.
std::string_view mapboardStateText(uint8_t d1) { return mapboardStates[d1 & 3]; }

}  // namespace pex::s5
