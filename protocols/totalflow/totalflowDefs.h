// TotalFlow constants and texts: the supervisory frame, the extended
// protocol's sync frame, header types and the record fields of each method.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pex::totalflow {

constexpr int hexColumn = 50;  // hex column width of every decoded line
constexpr int hexGap = 3;
constexpr int hexRowBytes = 16;     // rows of raw bytes without text
constexpr int maxLineBytes = 255;   // a field line goes on in a further line past this

// Supervisory frame: [0xFF] 0x01, 10-character name, control letter, slot,
// CRC-16/ARC most significant byte first.
constexpr uint8_t longStart = 0xFF;
constexpr uint8_t frameStart = 0x01;
constexpr int longFrameSize = 16;
constexpr int shortFrameSize = 15;
constexpr int nameSize = 10;

struct supervisory_rec {
    int length = 0;  // 16 or 15
    std::string name;
    uint8_t control = 0;
    uint8_t slot = 0;
    uint16_t recv_crc = 0;
    uint16_t calc_crc = 0;
};

// Text of a control letter: the known letters with their meaning, others as
// an unknown value.
std::string controlText(uint8_t control);

constexpr std::array<uint8_t, 4> syncFrame = {0xD3, 0xD9, 0xCE, 0xC3};

// Extended-protocol packet: len, its complement, len bytes, a 16-bit CRC.
constexpr int packetOverhead = 6;
constexpr int contentOffset = 4;

// Header packet: type, request type, number of records, and for the XPACKET
// types the transfer parameters.
enum HeaderType : uint8_t { XSINGLE = 0, XSINGLE_CONTROL = 1, XPACKET = 2, XPACKET_CONTROL = 3 };
// Name of a header type; nullptr when the value is no header type.
const char* headerTypeName(uint8_t type);
// len of a header of that type (3 or 21).
int headerLength(uint8_t type);

// Record packet fields after rec_type and method, by method. Offsets count
// from the packet's first byte.
struct RecordField {
    uint8_t offset;
    uint8_t size;  // 1 or 2 bytes
    const char* label;
    bool hex;  // four hex digits after the label
};
struct RecordLayout {
    std::span<const RecordField> fields;
    bool badBlocks = false;  // count at 12, then 16-bit numbers
};
constexpr int badBlockCountOffset = 12;
// Layout of a request-form (before any sync frame) or a transfer-form record.
RecordLayout requestRecord(int method);
RecordLayout transferRecord(int method);
constexpr int itemMethod = 2;  // the transfer form carries items

constexpr const char* unexpectedSyncText = "Unexpected sync frame, supposed to be only on querries";
constexpr const char* failedHeaderText = "Failed to load header!  (Program bug?)";

}  // namespace pex::totalflow
