// AB CIP constants and texts: encapsulation commands, service codes, status
// texts, abbreviated data types, path segments and the fixed field layouts
// of the envelopes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pex::abcip {

// First word of a message (bytes 0-1, least significant first).
constexpr uint16_t df1Ack = 0x0610;  // DLE ACK
constexpr uint16_t df1Stx = 0x0210;  // DLE STX
constexpr uint8_t dle = 0x10;
constexpr uint8_t etx = 0x03;

// Encapsulation commands decoded beyond their first line.
constexpr uint16_t cmdRegisterSession = 101;
constexpr uint16_t cmdUnRegisterSession = 102;
constexpr uint16_t cmdSendRRData = 111;
constexpr uint16_t cmdSendUnitData = 112;
constexpr int encapHeaderSize = 24;

// Common packet format items of class 1 I/O (UDP 2222), which has no encapsulation header.
constexpr uint16_t itemSequencedAddress = 0x8002;
constexpr uint16_t itemConnectedData = 0x00B1;

// Offsets of the CIP message in each envelope.
constexpr int df1CipOffset = 10;
constexpr int rrDataCipOffset = 40;      // SendRRData: Unconnected Send, or the reply
constexpr int rrDataEmbeddedOffset = 50;  // message wrapped by the Unconnected Send
constexpr int unitDataCipOffset = 46;

// CIP service codes; a reply has bit 7 set.
constexpr uint8_t svcMultiple = 0x0A;
constexpr uint8_t svcReadTag = 0x4C;
constexpr uint8_t svcWriteTag = 0x4D;
constexpr uint8_t svcReadModifyWrite = 0x4E;
constexpr uint8_t svcReadFragmented = 0x52;
constexpr uint8_t svcUnconnectedSend = 0x52;  // same code, Connection Manager
constexpr uint8_t replyBit = 0x80;

constexpr uint16_t typeStruct = 672;  // "Timer, Counter, or Control": a handle follows the type

// Name of a first word ("Send RRData", ...).
std::string_view commandName(uint16_t word);
// General status text, also used for the encapsulation status and the additional status words.
std::string_view statusText(uint32_t code);

// Line over a request or a reply service, up to its opening quote.
std::string_view requestServiceLabel(uint8_t service);
std::string_view replyServiceLabel(uint8_t service);

// How a value of an abbreviated type is shown.
enum class ValueKind : uint8_t { None, UInt8, Int16, Int32, Real, Struct };
struct AbbreviatedType {
    uint16_t code;
    std::string_view name;
    uint8_t size;  // bytes per value, 0 when unknown
    ValueKind kind;
};
const AbbreviatedType& abbreviatedType(uint16_t code);

// A logical or member segment of a request path: the segment byte, then a
// pad byte for the 16-bit forms, then the value.
struct PathSegment {
    uint8_t code;
    std::string_view label;  // line of the segment byte
    bool showsCode;          // the label carries the segment byte ("... '32'")
    bool wide;               // 16-bit value after a pad byte
    std::string_view valueLabel;
};
// The segment of a segment byte, or nullptr when it is not one of them.
const PathSegment* pathSegment(uint8_t code);
constexpr uint8_t segExtendedSymbol = 0x91;

// One unsigned field of a fixed layout: size in bytes, label up to the
// value, text after the value.
struct FieldDef {
    uint8_t size;
    std::string_view label;
    std::string_view suffix = "'";
};
// Encapsulation header from byte 24 on, by command.
extern const std::span<const FieldDef> sessionFields;      // Register / UnRegister Session
extern const std::span<const FieldDef> cpfFields;          // SendRRData and Send Unit Data, bytes 24-35
extern const std::span<const FieldDef> rrDataFields;       // SendRRData data item, bytes 36-39
extern const std::span<const FieldDef> unitDataFields;     // Send Unit Data connected items, bytes 36-45
extern const std::span<const FieldDef> unconnectedSendFields;
extern const std::span<const FieldDef> df1HeaderFields;    // bytes 2-9 of a DF1 frame
extern const std::span<const FieldDef> multipleRequestFields;  // up to "Number of Services"
extern const std::span<const FieldDef> sequencedAddressFields;  // class 1 I/O, bytes 4-13

// Separator lines of the items of a Multiple Service Packet.
constexpr std::string_view itemDashes = "----------------------------";

}  // namespace pex::abcip
