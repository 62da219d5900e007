// The "Un-Parsed" lines a fuzz input stands for: the bytes after its flags
// byte read as trace text, or turned byte for byte into one hexadecimal data
// line behind a direction marker (so that the fuzzer mutates message bytes
// directly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/commands.h"

inline std::vector<std::string> fuzzTraceLines(const uint8_t* data, size_t size, bool rawBytes, const char* marker) {
    if (!rawBytes) return pex::splitTextLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    static const char digits[] = "0123456789ABCDEF";
    std::string line = marker;
    for (size_t i = 1; i < size; ++i) {
        line.push_back(digits[data[i] >> 4]);
        line.push_back(digits[data[i] & 15]);
        line.push_back(' ');
    }
    return {line};
}
