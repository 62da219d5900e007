/*
 * Converts IPv4 and IPv6 addresses between their byte forms and text. It writes dotted decimal,
 * and IPv6 as eight uppercase hex groups with optional bracketed port forms. It parses text
 * strictly, refusing malformed parts rather than guessing.
 */
#include "import/ipUtils.h"

#include <cstdio>
#include <vector>

#include "core/StringUtils.h"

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
        // Groups appear without leading zeros and with no "::" shortening. For example 2001:db8::1
        // is written 2001:DB8:0:0:0:0:0:1.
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

bool parseIpv4(std::string_view text, std::array<uint8_t, 4>& bytes) {
    std::vector<std::string> parts;
    splitByChar(text, '.', parts);
    // An empty text or a trailing dot is refused whatever number of parts splitByChar returns.
    if (parts.size() != 4 || text.empty() || text.back() == '.') return false;
    for (size_t i = 0; i < 4; ++i) {
        const std::string& p = parts[i];
        // Each part has one to three digits, so stoi cannot throw. "010" is accepted as 10, and
        // "256" is caught by the next check.
        if (p.empty() || p.size() > 3 || p.find_first_not_of("0123456789") != std::string::npos) return false;
        const int v = std::stoi(p);
        if (v > 255) return false;
        bytes[i] = static_cast<uint8_t>(v);
    }
    return true;
}

namespace {

// Groups of "a:b:c"; false for an empty group or one that is not 1 to 4 hexadecimal digits.
bool ipv6Groups(std::string_view t, std::vector<uint16_t>& out) {
    // An empty side of "::" contributes no groups and succeeds.
    if (t.empty()) return true;
    std::vector<std::string> parts;
    splitByChar(t, ':', parts);
    if (t.back() == ':') return false;
    for (const auto& g : parts) {
        if (g.empty() || g.size() > 4) return false;
        for (char c : g)
            if (!isHexDigit(c)) return false;
        // At most four hex digits, so the value always fits in 16 bits.
        out.push_back(static_cast<uint16_t>(std::stoul(g, nullptr, 16)));
    }
    return true;
}

}  // namespace

bool parseIpv6(std::string_view text, std::array<uint16_t, 8>& groups) {
    std::vector<uint16_t> head, tail;
    const size_t dc = text.find("::");
    if (dc == std::string_view::npos) {
        if (!ipv6Groups(text, head) || head.size() != 8) return false;
    } else {
        // The search from dc + 1 also catches overlapping colons, so ":::" is refused.
        if (text.find("::", dc + 1) != std::string_view::npos) return false;
        if (!ipv6Groups(text.substr(0, dc), head) || !ipv6Groups(text.substr(dc + 2), tail)) return false;
        // "::" stands for at least one zero group, so the two sides together may hold at most
        // seven groups.
        if (head.size() + tail.size() > 7) return false;
    }
    groups.fill(0);
    for (size_t i = 0; i < head.size(); ++i) groups[i] = head[i];
    // The tail groups are right-aligned. For example "1::2" gives groups[0] = 1, groups[7] = 2,
    // and zeros between.
    for (size_t i = 0; i < tail.size(); ++i) groups[8 - tail.size() + i] = tail[i];
    return true;
}

}  // namespace pex
