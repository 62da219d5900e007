// SuperFlo constants and texts: opcode names, the field layouts of the
// decoded requests and responses, and the history value labels.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pex::superflo {

constexpr int hexColumn = 25;    // hex column width of every decoded line
constexpr int labelColumn = 45;  // where the "-- " labels of parameter lines start
constexpr int minFrame = 6;      // group, unit, length, opcode, CRC
constexpr int bodyOffset = 4;
constexpr int crcSize = 2;
constexpr int rawBytesPerLine = 20;

constexpr uint8_t responseBit = 0x80;
constexpr uint8_t opcodeMask = 0x7F;
constexpr uint8_t requestNibble = 0xA;
constexpr uint8_t responseNibble = 0x5;

// Group of a frame from the low nibble of byte 0.
inline int requestGroup(uint8_t b0) { return ((b0 & 15) + 6) % 16; }
inline int responseGroup(uint8_t b0) { return ((b0 & 15) + 11) % 16; }

enum Opcode : uint8_t {
    opReadId = 1,
    opReadStatic = 2,
    opReadInstant = 4,
    opReadIoPoint = 5,
    opWriteDiscrete = 15,
    opWriteAnalog = 16,
    opReadHourly = 21,
    opSetTime = 30,
};

// Name of an opcode (bits 0-6 of byte 3); "[unknown opcode]" for the unnamed ones.
const char* opcodeName(int opcode);

// What a field holds; multi-byte values are least significant byte first.
enum class Kind : uint8_t {
    U8,          // decimal
    Hex8,        // two hex digits
    U16,         // decimal
    Float,       // IEEE single
    Name,        // 16 bytes: hex in two lines of 8, then the characters
    DateTime,    // month, day, year, hour, minute, second
    Hour,        // month, day, year, hour
    HourMinute,  // month, day, year, hour, minute
    MoreData,    // "MORE DATA" when not 0, else "COMPLETE"
};
int kindSize(Kind k);

// A label either leads the value ("Run Number:      5") or follows it at the
// label column ("5   -- Function Index").
enum class Label : uint8_t { Before, After };

struct Field {
    uint8_t offset;  // from the frame's first byte
    Kind kind;
    Label at;
    const char* label;
};
using Layout = std::span<const Field>;

// Fixed layouts of the bodies decoded in full; empty when the opcode has none.
Layout requestLayout(int opcode);
Layout responseLayout(int opcode);
// Read I/O Point response: the fields after the point name, by frame length;
// empty for a length of no known point type.
Layout ioPointLayout(int frameLength);

// Read Hourly History response.
constexpr int historyRecordsOffset = 7;
constexpr int historyFloatsOffset = 12;  // hourly form
constexpr int historyOverhead = 9;       // bytes of a record-form frame outside its records
constexpr int historyTimeSize = 5;
constexpr int historyLabelCount = 50;
// Label of the i-th float of a record (0-based, below historyLabelCount).
const std::string& historyLabel(int i);

// Read ID Message response: one entry per run, then the RTU time.
constexpr int idEntriesOffset = 5;
constexpr int idEntrySize = 17;  // name field and flags
constexpr int idTimeSize = 6;

}  // namespace pex::superflo
