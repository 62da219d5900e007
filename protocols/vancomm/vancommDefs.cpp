/*
 * Turns VANCOMM dataset codes and control bytes into display text. A fixed table names the known
 * dataset codes, and any other code falls back to a label built from its dataset and modifier
 * bits. startOffset gives the register bank base for the analog read datasets. relayList and
 * raiseLowerList spell out the two control bytes of a relay or raise/lower command.
 */
#include "protocols/vancomm/vancommDefs.h"

namespace pex::vancomm {

namespace {

struct DatasetRow {
    uint8_t code;
    std::string_view name;
};

// datasetName searches this table in order and the first matching code wins, so row order matters
// only if a code were repeated.
constexpr DatasetRow datasetRows[] = {
    {4, "Analog read registers 0-127"},
    {5, "Analog read registers 128-255"},
    {6, "Analog read registers 256-383"},
    {7, "Analog read registers 384-511"},
    {12, "Status read - all (user must know which are memory and combine points manually)"},
    {13, "Status read - momentary"},
    {14, "Status read - memory (+ means memory set, - means not set)"},
    {15, "Status read - latching"},
    {19, "Status read - RBE"},
    {25, "Accumulator read - 16 bit"},
    {26, "Accumulator read - 32 bit"},
    {27, "Special Command:  Clear Accumulator"},
    {28, "Special Command:  Defrost Accumulator"},
    {29, "Special Command:  Freeze Accumulator"},
    {30, "Special Command:  Freeze and Clear Accumulator"},
    {32, "D/A (Analog Output) Select Before Operate Command"},
    {33, "D/A (Analog Output) Operate After Select Command"},
    {34, "D/A (Analog Output) Direct Operate Command"},
    {35, "Relay Raise/Lower Direct Operate Command"},
    {36, "Relay Select Before Operate Command"},
    {37, "Relay Operate After Select Command"},
    {38, "Relay Direct Operate Command"},
    {59, "Special Command:  Status Acknowledge"},
    {60, "Special Command:  Unit Restart"},
    {61, "Special Command:  Read Internal Status"},
    {62, "Special Command:  Reset Internal Status"},
    {63, "Special Command:  Poll (station check)"},
};

// A code is a dataset (bits 2-5) and a modifier (bits 0-1).
std::string datasetAndModifier(uint8_t code) {
    static const char digits[] = "0123456789ABCDEF";
    // The mask keeps bits 2-5 as one hex digit. Example: code 29 gives (29 >> 2) & 0x0F = 7 and 29
    // & 3 = 1, so "Dataset 0x7 modifier 1".
    return std::string("Dataset 0x") + digits[(code >> 2) & 0x0F] + " modifier " + std::to_string(code & 3);
}

}  // namespace

std::string datasetName(uint8_t code) {
    for (const auto& row : datasetRows)
        if (row.code == code) return std::string(row.name);
    // A code missing from the table still gets a readable label rather than an empty name.
    return "Unsupported " + datasetAndModifier(code);
}

std::string notDecodedText(uint8_t code) { return "Not yet decoded:  " + datasetAndModifier(code); }

// dsAnalog0 has no case of its own because its bank starts at 0, the same as the default for
// non-analog codes.
int32_t startOffset(uint8_t code) {
    switch (code) {
        case dsAnalog128: return 128;
        case dsAnalog256: return 256;
        case dsAnalog384: return 384;
        default: return 0;
    }
}

std::string relayList(uint8_t x, uint8_t y, bool harris) {
    std::string out;
    for (int relay = 0; relay < 16; ++relay) {
        // Harris: relays 0-7 in y, each byte from bit 0 up; Ferranti: relays
        // 0-7 in x, each byte from bit 7 down.
        const int k = relay % 8;
        const bool low = relay < 8;
        // Example: with x = 0x80 and y = 0x01, Ferranti reads relay 0 from x bit 7 and relay 15
        // from y bit 0, and Harris reads relay 0 from y bit 0 and relay 15 from x bit 7. Both give
        // "0, 15".
        const bool set = harris ? ((low ? y : x) >> k) & 1 : ((low ? x : y) >> (7 - k)) & 1;
        if (!set) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(relay);
    }
    // "NONE!" is returned only when no bit of either byte is set.
    return out.empty() ? "NONE!" : out;
}

std::string raiseLowerList(uint8_t x, uint8_t y) {
    // Entries #1 to #4 come from y's low nibble, y's high nibble, x's low nibble and x's high
    // nibble, in that order.
    const uint8_t nibbles[4] = {static_cast<uint8_t>(y & 0x0F), static_cast<uint8_t>(y >> 4),
                                static_cast<uint8_t>(x & 0x0F), static_cast<uint8_t>(x >> 4)};
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const uint8_t n = nibbles[i];
        // Bit 3 of a nibble picks RAISE or LOWER, and bits 0-2 give the time in 50 ms steps (0 to
        // 350). Example: nibble 0xB gives "RAISE  150 ms.". Every entry ends with two spaces, so
        // the result carries trailing blanks.
        out += "#" + std::to_string(i + 1) + ((n & 8) ? " RAISE  " : " LOWER  ") + std::to_string((n & 7) * 50) +
               " ms.  ";
    }
    return out;
}

}  // namespace pex::vancomm
