// Byte lists for building test traces: joining them, writing them as one data
// line of a text trace, or loading them into a session's trace array.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/session.h"

namespace pex::test {

using Bytes = std::vector<uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Puts the bytes into trace array zd, each with direction zd; returns the last index.
inline int32_t loadBytes(Session& s, directionType zd, const Bytes& bytes) {
    auto& data = s.traceData[zd].data;
    data.clear();
    for (uint8_t b : bytes) {
        byteRecord r;
        r.binaryV = b;
        r.dir = zd;
        data.push_back(r);
    }
    return static_cast<int32_t>(bytes.size()) - 1;
}

// IEEE single, least significant byte first.
inline Bytes leFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

// "Q: 05 64 ..." or "R: ..." text line.
inline std::string traceLine(char dir, const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string t{dir, ':'};
    for (uint8_t b : bytes) {
        t.push_back(' ');
        t.push_back(digits[b >> 4]);
        t.push_back(digits[b & 15]);
    }
    return t + "\n";
}

// The bytes as the hex column writes them: "05 64 " (each followed by a blank).
inline std::string hexText(const Bytes& bytes, size_t first = 0, size_t count = SIZE_MAX) {
    static const char digits[] = "0123456789ABCDEF";
    std::string t;
    for (size_t i = first; i < bytes.size() && i - first < count; ++i) {
        t.push_back(digits[bytes[i] >> 4]);
        t.push_back(digits[bytes[i] & 15]);
        t.push_back(' ');
    }
    return t;
}

// The page line of a block of up to 20 extraneous bytes.
inline std::string extraneousLine(const Bytes& bytes) {
    return hexText(bytes) + "  (extraneous:" + std::to_string(bytes.size()) + ")";
}

}  // namespace pex::test
