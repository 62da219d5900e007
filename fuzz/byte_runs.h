// Fuzz input turned into trace text: runs of bytes, each led by one byte
// (bits 0-1 direction Q/R/X/none, bit 2 blank line after, bits 3-7 length - 1),
// written as hexadecimal data lines. Lets a fuzzer mutate message bytes
// directly while still splitting them into groups of either direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pex::fuzz {

inline std::string byteRuns(const uint8_t* data, size_t size) {
    static const char hex[] = "0123456789ABCDEF";
    static const char* marks[] = {"Q: ", "R: ", "X: ", ""};
    std::string text;
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = data[i++];
        text += marks[lead & 3];
        for (size_t n = (lead >> 3) + 1u; n > 0 && i < size; --n, ++i) {
            text.push_back(hex[data[i] >> 4]);
            text.push_back(hex[data[i] & 15]);
            text.push_back(' ');
        }
        text += (lead & 4) ? "\n\n" : "\n";
    }
    return text;
}

}  // namespace pex::fuzz
