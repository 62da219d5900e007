// Modbus constants and texts: function and exception codes, register types,
// swap modes and the register definition the register map hands out.
#pragma once

#include <cstdint>
#include <string_view>

namespace pex {

enum point_type : uint8_t {
    ptUNKNOWN,
    ptDISCRETE,
    pt16BIT,
    pt32BIT,
    pt64BIT,
    ptBITS,
    ptSINGLE,
    ptDOUBLE,
    ptDANIELS_TIME,
    ptDANIELS_EVENT,
    ptENRON_HISTORY,
    ptENRON_ALARM,
    ptENRON_OPERATOR,
};

enum swap_mode_type : uint8_t {
    NO_SWAP,
    smLSB,
    smSB,
    smSW,
    smSW_SB,
    smSDW,
    smSDW_SW,
    smSDW_SB,
    smSDW_SW_SB,
};

// What the register map says about one register.
struct pointdef {
    point_type ptype = pt16BIT;
    bool isSigned = false;     // "signed"
    int32_t regnum = 0;        // the register asked for
    int32_t standardized = 0;  // regnum plus the offset of the matching row
    swap_mode_type swapmode = NO_SWAP;
    bool foundInTable = false;
};

// Text after the code on header lines ("Read Input Registers", ...).
std::string_view modbusFunctionText(uint8_t code);
// Text of an exception code ("Illegal data access", ...).
std::string_view modbusExceptionText(uint8_t code);

// Register type texts of the map, in the editor's order.
constexpr std::string_view registerTypeTexts[] = {
    "COIL/DISCRETE", "SIGN 16-BIT",      "UNSIGN 16-BIT",    "INDIVIDUAL BITS",   "SIGN 32-BIT",
    "UNSIGN 32-BIT", "SIGN 64-BIT",      "UNSIGN 64-BIT",    "FLOAT",             "DOUBLE",
    "DANIEL TIMESTAMP", "DANIEL EVENT",  "ENRON HISTORY",    "ENRON ALARM EVENT", "ENRON OPERATOR EVENT",
};
// Swap mode texts of the map, in the editor's order (index = swap_mode_type).
constexpr std::string_view swapModeTexts[] = {
    "NO SWAP",    "LSB",        "SWAP BYTE", "SWAP WORD", "SWAP WORD, BYTE", "SWAP DWORD", "SWAP DWORD, WORD",
    "SWAP DWORD, BYTE", "SWAP DWORD, WORD, BYTE",
};

// Type of a register type text (exact match; anything else is pt16BIT).
point_type pointTypeFromText(std::string_view text);
// A type text is signed when it holds "SIGN" but not "UNSIGN".
bool isSignedTypeText(std::string_view text);
// Swap mode of a swap text (case-insensitive; anything else is NO_SWAP).
swap_mode_type swapModeFromText(std::string_view text);
// Text appended to the quantity line of a value type (" (SWAP BYTES)", ...).
std::string_view swapHeaderText(swap_mode_type mode);

// Bytes per value of a type.
int bytesForType(point_type pt);

// Rearranges the w bytes (2, 4 or 8) of one value so that reading them
// big-endian gives the value: byte, word and double-word steps of the mode,
// each only when the value is at least as wide as its group.
template <typename T>
void applySwap(T* v, int w, swap_mode_type mode) {
    const bool bytes = mode == smLSB || mode == smSB || mode == smSW_SB || mode == smSDW_SB || mode == smSDW_SW_SB;
    const bool words = mode == smLSB || mode == smSW || mode == smSW_SB || mode == smSDW_SW || mode == smSDW_SW_SB;
    const bool dwords =
        mode == smLSB || mode == smSDW || mode == smSDW_SW || mode == smSDW_SB || mode == smSDW_SW_SB;
    auto swapItems = [&](int group) {
        const int half = group / 2;
        for (int g = 0; g + group <= w; g += group)
            for (int i = 0; i < half; ++i) {
                T t = v[g + i];
                v[g + i] = v[g + half + i];
                v[g + half + i] = t;
            }
    };
    if (bytes && w >= 2) {
        for (int i = 0; i + 1 < w; i += 2) {
            T t = v[i];
            v[i] = v[i + 1];
            v[i + 1] = t;
        }
    }
    if (words && w >= 4) swapItems(4);
    if (dwords && w >= 8) swapItems(8);
}

}  // namespace pex
