/*
 * Holds the fixed tables behind the Modbus text and type helpers. Each lookup scans its table
 * linearly and returns a fallback when nothing matches. The swap tables are indexed by
 * swap_mode_type, so their order must follow that enum.
 */
#include "protocols/modbus/modbusDefs.h"

#include "core/StringUtils.h"

namespace pex {

namespace {

struct CodeText {
    uint8_t code;
    std::string_view text;
};

// Codes not listed, such as 9, 10 or 13, get unknownFunctionText.
constexpr CodeText functionTexts[] = {
    {1, "Read Output (Coil) Status"},
    {2, "Read Input Status"},
    {3, "Read Output (Holding) Registers"},
    {4, "Read Input Registers"},
    {5, "Force Single Coil (Write)"},
    {6, "Preset Single Register (Write)"},
    {7, "Read Exception Status"},
    {8, "Diagnostics"},
    {11, "Fetch Communications Event Counter -- NOT YET SUPPORTED"},
    {12, "Fetch Communications Event Log -- NOT YET SUPPORTED"},
    {15, "Force Multiple Coils (Write)"},
    {16, "Preset Multiple Registers (Write)"},
    {17, "Report Slave ID -- NOT YET SUPPORTED"},
    {20, "Read General Reference -- NOT YET SUPPORTED"},
    {21, "Write General Reference -- NOT YET SUPPORTED"},
    {22, "Mask Write 4X Register"},
    {23, "Read/Write 4X Registers -- NOT YET SUPPORTED"},
    {24, "Read FIFO Queue -- NOT YET SUPPORTED"},
};
constexpr std::string_view unknownFunctionText = "Unknown function code";

constexpr CodeText exceptionTexts[] = {
    {1, "Illegal function"}, {2, "Illegal data access"}, {3, "Illegal data value"}, {4, "Device failure"},
    {5, "Acknowledge"},      {6, "Busy, rejected"},       {7, "NAK"},
};
constexpr std::string_view unknownExceptionText = "Unknown error code";

struct TypeRow {
    std::string_view text;
    point_type type;
};
// The signed and unsigned variants map to the same type, because signedness comes separately from
// isSignedTypeText. Matching is exact and case-sensitive, unlike swapModeFromText.
constexpr TypeRow typeRows[] = {
    {"COIL/DISCRETE", ptDISCRETE},
    {"SIGN 16-BIT", pt16BIT},
    {"UNSIGN 16-BIT", pt16BIT},
    {"INDIVIDUAL BITS", ptBITS},
    {"SIGN 32-BIT", pt32BIT},
    {"UNSIGN 32-BIT", pt32BIT},
    {"SIGN 64-BIT", pt64BIT},
    {"UNSIGN 64-BIT", pt64BIT},
    {"FLOAT", ptSINGLE},
    {"DOUBLE", ptDOUBLE},
    {"DANIEL TIMESTAMP", ptDANIELS_TIME},
    {"DANIEL EVENT", ptDANIELS_EVENT},
    {"ENRON HISTORY", ptENRON_HISTORY},
    {"ENRON ALARM EVENT", ptENRON_ALARM},
    {"ENRON OPERATOR EVENT", ptENRON_OPERATOR},
};
constexpr point_type unknownTypeTextType = pt16BIT;

// The index is the swap mode, so swapHeaders[smSW] is " (SWAP WORDS)".
constexpr std::string_view swapHeaders[] = {
    "",
    " (BYTES LSB)",
    " (SWAP BYTES)",
    " (SWAP WORDS)",
    " (SWAP WORDS, BYTES)",
    " (SWAP DWORDS)",
    " (SWAP DWORDS, WORDS)",
    " (SWAP DWORDS, BYTES)",
    " (SWAP DWORDS, WORDS, BYTES)",
};

}  // namespace

std::string_view modbusFunctionText(uint8_t code) {
    for (const auto& f : functionTexts)
        if (f.code == code) return f.text;
    return unknownFunctionText;
}

std::string_view modbusExceptionText(uint8_t code) {
    for (const auto& e : exceptionTexts)
        if (e.code == code) return e.text;
    return unknownExceptionText;
}

point_type pointTypeFromText(std::string_view text) {
    for (const auto& r : typeRows)
        if (r.text == text) return r.type;
    return unknownTypeTextType;
}

bool isSignedTypeText(std::string_view text) {
    // "UNSIGN 16-BIT" contains "SIGN" but is excluded by the second test. "FLOAT" contains
    // neither, so it counts as unsigned.
    return text.find("SIGN") != std::string_view::npos && text.find("UNSIGN") == std::string_view::npos;
}

swap_mode_type swapModeFromText(std::string_view text) {
    // The text is upper-cased first, so "swap byte" matches "SWAP BYTE". The index of the match is
    // cast to the enum, so swapModeTexts must keep the enum order.
    const std::string upper = upperCase(text);
    for (size_t i = 0; i < std::size(swapModeTexts); ++i)
        if (swapModeTexts[i] == upper) return static_cast<swap_mode_type>(i);
    return NO_SWAP;
}

std::string_view swapHeaderText(swap_mode_type mode) {
    // A mode outside the table gets the empty header of NO_SWAP.
    return mode < std::size(swapHeaders) ? swapHeaders[mode] : swapHeaders[NO_SWAP];
}

int bytesForType(point_type pt) {
    switch (pt) {
        case ptDISCRETE: return 1;
        case pt16BIT:
        case ptBITS: return 2;
        case pt32BIT:
        case ptSINGLE: return 4;
        case pt64BIT:
        case ptDOUBLE: return 8;
        case ptDANIELS_TIME:
        case ptDANIELS_EVENT:
        case ptENRON_HISTORY:
        case ptENRON_ALARM:
        // Every record type counts as one 20-byte value.
        case ptENRON_OPERATOR: return 20;
        case ptUNKNOWN: return 0;
    }
    // Reached for values outside the enum, which, like ptUNKNOWN, take 0 bytes.
    return 0;
}

}  // namespace pex
