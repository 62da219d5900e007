/*
 * Holds the constant tables that turn AB CIP numeric codes into display text and that describe
 * fixed field layouts for the decoder. Commands, status codes and service bytes are held in
 * code/text rows, searched linearly by one shared lookup whose final row is the fallback text.
 * Abbreviated data types and path segments have their own search functions, which return the whole
 * row. The field layouts are arrays of byte size plus label, published as spans. Everything is
 * constant data with static storage, so calls need no order and share no mutable state.
 */
#include "protocols/abcip/abcipDefs.h"

namespace pex::abcip {

namespace {

// One row of a code-to-text table; Code is the width of the code as read from the message.
template <typename Code>
struct CodeText {
    Code code;
    std::string_view text;
};

// Finds the text of a code in a table whose last row is the "unknown" one.
template <typename Code, size_t N>
std::string_view lookup(const CodeText<Code> (&table)[N], Code code) {
    // Stops one row short of the end so the fallback row is never matched on its code; with
    // duplicate codes, the first row wins.
    for (size_t i = 0; i + 1 < N; ++i)
        if (table[i].code == code) return table[i].text;
    // Any code not found gets the final row's text. For example, command word 5 is compared
    // against the 17 real rows of commandNames, none match, and the result is "Unknown Service
    // Command Code".
    return table[N - 1].text;
}

// The last row's code 0 is only a placeholder, so an unlisted word, or 0 itself, gets its text
// through the fallback.
constexpr CodeText<uint16_t> commandNames[] = {
    {4, "List Services"},
    {76, "CIP Read Data Service"},
    {77, "Write Data Service - Query"},
    {78, "RMW Service - Query"},
    {82, "CIP Read Data Fragmented Format Service"},
    {83, "Write Data Fragmented Format Service - Query"},
    {99, "List Identity"},
    {100, "List Interface"},
    {101, "Register Session"},
    {102, "UnRegister Session"},
    {111, "Send RRData"},
    {112, "Send Unit Data"},
    {204, "CIP Read Data Service reply"},
    {205, "Write Data Service - Reply"},
    {206, "RMW Service - Reply"},
    {210, "CIP Read Data Fragmented Format Service reply"},
    {211, "Write Data Fragmented Format Service - Reply"},
    {0, "Unknown Service Command Code"},
};

// Code 0 appears both as the first row and as the fallback row. Because lookup finds the first row
// first, status 0 reads "OK, no error". Both the small codes and the 0x2xxx extended codes are in
// this one table, which is keyed by a 32-bit value.
constexpr CodeText<uint32_t> statusTexts[] = {
    {0, "OK, no error"},
    {1, "Connection related service failure"},
    {2, "Needed resource unavailable"},
    {3, "Invalid Parameter"},
    {4, "Tag does not exist or the IOI is invalid"},
    {5, "The item referenced cannot be found"},
    {6, "The amount of Data requested cannot fit into the response buffer.  Partial Data transfer has occurred."},
    {7, "Connection lost"},
    {8, "Service unsupported"},
    {9, "Invalid attribute data"},
    {10, "An error has occurred trying to process one of the attributes"},
    {16, "Current state prevents execution of request"},
    {17, "Data larger than buffer size"},
    {18, "Request would fragment a primative, eg. only half a REAL data type"},
    {19, "Not enough parameters were supplied.  Could not execute the command"},
    {20, "Attriubte specified unsupported"},
    {21, "Too much Data supplied"},
    {22, "Object does not exist"},
    {23, "Fragmentation service not active"},
    {24, "Attribe data was not saved prior to request"},
    {25, "Not stored due to failure in attempt"},
    {26, "Request packet was too large, aborted"},
    {27, "Response packet wsa too large, aborted"},
    {28, "Not enough attributes were supplied compared to the attribute coun"},
    {29, "Invalid attribute value list"},
    {30, "An embedded service resulted in an error"},
    {31, "Vendor specific error.  See Additional Code Field"},
    {32, "Invalid Parameter"},
    {33, "Write-once or read-only memory cannot be written"},
    {34, "Invalid reply received"},
    {38, "The given IOI length does not match the amount of Data received"},
    {39, "Attempt to set an attrib that cannot be set"},
    {40, "Invalid Member ID"},
    {41, "Request to modify a non-modifyiable member"},
    {42, "DeviceNet Group 2 Server error"},
    {100, "Invalid session handle"},
    {255, "Unknown error - check the additional status code for details"},
    {0x2002, "Bad parameter value"},
    {0x201B, "Size too small"},
    {0x201C, "Invalid size"},
    {0x2104, "Start address out of range"},
    {0x2105, "Tried to access beyond the end of the object"},
    {0x2107, "Invalid abbreviated Data type"},
    {0x210A, "Invalid tag name"},
    {0x210B, "Tag does not exist"},
    {0x2110, "Unable to write"},
    {0x2111, "Unable to read"},
    {0, "Unknown Error Command Code"},
};

constexpr CodeText<uint8_t> requestServiceLabels[] = {
    {svcReadTag, "Read Tag Service '"},
    {svcWriteTag, "Write Tag Service '"},
    {svcReadModifyWrite, "Read Modify Write Tag Service '"},
    {svcReadFragmented, "Read Fragmented Tag Service '"},
    {0, "Unknown service byte '"},
};

// Rows are keyed by the service byte with replyBit set, so the caller must pass the reply byte as
// received, not masked.
constexpr CodeText<uint8_t> replyServiceLabels[] = {
    {svcReadTag | replyBit, "Receive Read Tag Service '"},
    {svcWriteTag | replyBit, "Receive Write Tag Service '"},
    {svcReadModifyWrite | replyBit, "Receive Read Modify Write Tag Service '"},
    {svcReadFragmented | replyBit, "Receive Read Tag Fragmented Service '"},
    {0, "Unknown service reply found!! '"},
};

// Each row holds the type code, its name, the byte size of one element and the kind used to print
// it. The fallback row has size 0 and ValueKind::None, which is what an unlisted type code yields.
constexpr AbbreviatedType abbreviatedTypes[] = {
    {193, "Bool", 1, ValueKind::UInt8},
    {194, "Short integer", 1, ValueKind::UInt8},
    {195, "Integer", 2, ValueKind::Int16},
    {196, "Double integer", 4, ValueKind::Int32},
    {202, "Real", 4, ValueKind::Real},
    {211, "Bit array", 4, ValueKind::Int32},
    {typeStruct, "Timer, Counter, or Control", 12, ValueKind::Struct},
    {0, "Unknown Abbreviated type", 0, ValueKind::None},
};

// This table has no fallback row, so a code not listed here makes pathSegment return nullptr.
constexpr PathSegment pathSegments[] = {
    {0x20, "Logical Class Segment '", true, false, "Class '"},
    {0x21, "Logical Class Segment '", true, true, "Class '"},
    {0x24, "Logical Instance Segment '", true, false, "Instance '"},
    {0x25, "Logical Instance Segment '", true, true, "Instance '"},
    {0x30, "Logical Attribute Segment '", true, false, "Attribute '"},
    {0x28, "Member Segment Byte", false, false, "Member '"},
    {0x29, "Member Segment Byte", false, true, "Member '"},
};

// Each FieldDef row gives a field's byte size, a label ending in an opening quote and, optionally,
// a suffix beginning with the closing quote. Rows are listed in the order the fields are read.
constexpr FieldDef sessionFieldRows[] = {
    {2, "Protocol Version '"},
    {2, "Options Flags '"},
};

// The five rows total 12 bytes.
constexpr FieldDef cpfFieldRows[] = {
    {4, "Interface Handle '"}, {2, "Timeout '"}, {2, "Item Count '"}, {2, "Address Type '"}, {2, "Address Length '"},
};

constexpr FieldDef rrDataFieldRows[] = {
    {2, "Data Type ID '", "' (Unconnected Item)"},
    {2, "Data block_size '"},
};

constexpr FieldDef unitDataFieldRows[] = {
    {4, "Connection ID '"},
    {2, "Data Type ID '", "' (Connected Item)"},
    {2, "Data block_size '"},
    {2, "Sequence Count '"},
};

// The rows total 10 bytes: eight single bytes followed by a 2-byte size.
constexpr FieldDef unconnectedSendFieldRows[] = {
    {1, "Unconnected Send Service '"},
    {1, "B Request Path '"},
    {1, "B Logical Class Segment '"},
    {1, "B Class '", "' (Connection Manager)"},
    {1, "B Logical Instance Segment '"},
    {1, "B Instance '"},
    {1, "B Priority and Time Tick '"},
    {1, "B Timeout Ticks '"},
    {2, "B Request block_size '"},
};

// The rows total 8 bytes, with TNS as the only 2-byte field.
constexpr FieldDef df1HeaderFieldRows[] = {
    {1, "Destination '"}, {1, "Source '"}, {1, "Command '"}, {1, "STS '"},
    {2, "TNS value '"},   {1, "Function '"}, {1, "Extra '"},
};

// The rows total 8 bytes, ending in a 2-byte service count.
constexpr FieldDef multipleRequestFieldRows[] = {
    {1, "Multiple Service Packet Service '"},
    {1, "B Request Path '"},
    {1, "B Logical Class Segment '"},
    {1, "B Class '", "' (Message Router)"},
    {1, "B Logical Instance Segment '"},
    {1, "B Instance '"},
    {2, "Number of Services '"},
};

constexpr FieldDef sequencedAddressFieldRows[] = {
    {2, "Address Length '"},
    {4, "Connection ID '"},
    {4, "Encapsulation Sequence '"},
};

}  // namespace

// The spans point at the constexpr arrays in the unnamed namespace, which have static storage, so
// the spans stay valid for the whole run.
const std::span<const FieldDef> sessionFields{sessionFieldRows};
const std::span<const FieldDef> cpfFields{cpfFieldRows};
const std::span<const FieldDef> rrDataFields{rrDataFieldRows};
const std::span<const FieldDef> unitDataFields{unitDataFieldRows};
const std::span<const FieldDef> unconnectedSendFields{unconnectedSendFieldRows};
const std::span<const FieldDef> df1HeaderFields{df1HeaderFieldRows};
const std::span<const FieldDef> multipleRequestFields{multipleRequestFieldRows};
const std::span<const FieldDef> sequencedAddressFields{sequencedAddressFieldRows};

// Each of these four functions returns a view of a string literal, so the text outlives the call.
std::string_view commandName(uint16_t word) { return lookup(commandNames, word); }
std::string_view statusText(uint32_t code) { return lookup(statusTexts, code); }
std::string_view requestServiceLabel(uint8_t service) { return lookup(requestServiceLabels, service); }
std::string_view replyServiceLabel(uint8_t service) { return lookup(replyServiceLabels, service); }

// Works like lookup, but returns a reference to the whole row so callers get the element size and
// kind. The final row is the fallback, for example for code 0 or 200.
const AbbreviatedType& abbreviatedType(uint16_t code) {
    constexpr size_t n = std::size(abbreviatedTypes);
    for (size_t i = 0; i + 1 < n; ++i)
        if (abbreviatedTypes[i].code == code) return abbreviatedTypes[i];
    return abbreviatedTypes[n - 1];
}

// The returned pointer refers to static table storage. Because there is no fallback row, a null
// result is the only sign of an unknown segment code.
const PathSegment* pathSegment(uint8_t code) {
    for (const PathSegment& p : pathSegments)
        if (p.code == code) return &p;
    return nullptr;
}

}  // namespace pex::abcip
