#include "import/ipUtils.h"

#include <cstdio>

namespace pex {

std::string ipv4Text(const ipv4_address& a) {
    return std::to_string(a.byte1) + "." + std::to_string(a.byte2) + "." + std::to_string(a.byte3) + "." +
           std::to_string(a.byte4);
}

std::string ipv4Text(const ipv4_address& a, uint16_t port) { return ipv4Text(a) + ":" + std::to_string(port); }

std::string ipv6Text(const ipv6_address& a) {
    std::string out;
    for (size_t g = 0; g < 8; ++g) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%X", (a.bytes[2 * g] << 8) | a.bytes[2 * g + 1]);
        if (g > 0) out.push_back(':');
        out += buf;
    }
    return out;
}

std::string ipv6Text(const ipv6_address& a, uint16_t port) {
    return "[" + ipv6Text(a) + "]:" + std::to_string(port);
}

ipv4_address ipv4FromBytes(const std::array<uint8_t, 4>& b) { return {b[0], b[1], b[2], b[3]}; }

ipv6_address ipv6FromGroups(const std::array<uint16_t, 8>& groups) {
    ipv6_address a;
    for (size_t g = 0; g < 8; ++g) {
        a.bytes[2 * g] = static_cast<uint8_t>(groups[g] >> 8);
        a.bytes[2 * g + 1] = static_cast<uint8_t>(groups[g] & 0xFF);
    }
    return a;
}

}  // namespace pex
