/*
 * Lookup tables and helpers give the decoder its texts and record layouts. These are the names of
 * supervisory control letters, header type names and lengths used to accept a header packet, and
 * the fixed fields of each record method in the request and transfer forms. The fields of every
 * layout start at byte 12. Each label after the first begins with ", ", so the decoder joins field
 * texts into one list by plain concatenation.
 */
#include "protocols/totalflow/totalflowDefs.h"

#include "core/StringUtils.h"
#include "core/nametable.h"

namespace pex::totalflow {

namespace {

// Letters missing from this table fall through to the unknown-value text of controlText.
constexpr CodeName<uint8_t> controls[] = {
    {'D', "\"D\" (Download request)"},
    {'E', "\"E\" (Exception broadcast, reading alarm log file or ACK)"},
    {'R', "\"R\" (request for data)"},
    {'T', "\"T\" (Transfer of data)"},
    {'X', "\"X\" (Extended Protocol frame)"},
};

// This is indexed by the header type value 0 to 3.
constexpr const char* headerTypeNames[] = {"XSINGLE", "XSINGLE_CONTROL", "XPACKET", "XPACKET_CONTROL"};

// The method-2 fields end at byte 19. In the transfer form, items follow from byte 20.
constexpr RecordField requestMethod2[] = {
    {12, 1, "application_slot:", false}, {13, 1, ", arrayno:", false},   {14, 2, ", registerno:", false},
    {16, 2, ", number_items:", false},   {18, 2, ", app_crc:0x", true},
};
constexpr RecordField requestMethod3[] = {{12, 1, "application_slot:", false}, {13, 1, ", data_ID:", false}};
constexpr RecordField requestMethod5[] = {{12, 1, "data_ID:", false}, {13, 2, ", revision:", false}};
constexpr RecordField requestMethod6[] = {
    {12, 1, "data_ID:", false}, {13, 2, ", revision:", false}, {15, 2, ", startSeq:", false}, {17, 2, ", stopSeq:", false}};
constexpr RecordField requestMethod7[] = {
    {12, 1, "data_ID:", false}, {13, 2, ", revision:", false}, {15, 2, ", numDays:", false}, {17, 2, ", spare:", false}};
constexpr RecordField requestMethod8[] = {{12, 1, "block_no:", false}, {13, 1, ", data_ID:", false}};
constexpr RecordField requestMethod9[] = {
    {12, 1, "data_ID:", false}, {13, 2, ", revision:", false}, {15, 2, ", stream_no:", false}, {17, 2, ", modifier:", false}};

constexpr RecordField transferMethod2[] = {
    {12, 1, "app:", false}, {13, 1, ", array:", false}, {14, 2, ", register:", false},
    {16, 2, ", number_items:", false}, {18, 2, ", app_crc:0x", true},
};
constexpr RecordField transferMethod3[] = {{12, 1, "app:", false}, {13, 1, ", data_ID:", false}};
constexpr RecordField transferMethod5[] = {{12, 1, "data_ID:", false}};

}  // namespace

std::string controlText(uint8_t control) {
    if (const char* known = nameOf(controls, control, nullptr)) return known;
    // Control characters below 0x20 are shown in hex. Other unknown values are shown as a quoted
    // Latin-1 character.
    if (control < 0x20) return "Unknown control value 0x" + byteToHex(control);
    std::string text = "Unknown control value \"";
    appendLatin1(text, control);
    return text + "\"";
}

// Values above 3 give nullptr, which makes writeHeader reject the packet.
const char* headerTypeName(uint8_t type) { return type <= XPACKET_CONTROL ? headerTypeNames[type] : nullptr; }

// The 3 bytes are type, request type and record count. The XPACKET types add 14 bytes of transfer
// parameters and 4 more bytes.
int headerLength(uint8_t type) { return type >= XPACKET ? 21 : 3; }

RecordLayout requestRecord(int method) {
    switch (method) {
        case 2: return {requestMethod2};
        // Methods 3 and 4 share one layout.
        case 3:
        case 4: return {requestMethod3};
        case 5: return {requestMethod5};
        case 6: return {requestMethod6};
        case 7: return {requestMethod7};
        case 8: return {requestMethod8};
        case 9: return {requestMethod9};
        // Method 10 has no fixed fields, only the bad-block count at 12 and its 16-bit numbers.
        case 10: return {{}, true};
        // Unknown methods have no fields. The decoder then shows only rec_type and method, with
        // the rest as raw bytes.
        default: return {};
    }
}

RecordLayout transferRecord(int method) {
    switch (method) {
        case 2: return {transferMethod2};
        case 3:
        case 4: return {transferMethod3};
        case 5: return {transferMethod5};
        // In the transfer form, method 6 carries the bad-block list, not method 10.
        case 6: return {{}, true};
        default: return {};
    }
}

}  // namespace pex::totalflow
