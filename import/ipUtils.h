// Address texts of the pcap import: summary line, packet headers and filters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pex {

enum ip_type : uint8_t { IPV4, IPV6 };

// Four bytes in wire order.
struct ipv4_address {
    uint8_t byte1 = 0, byte2 = 0, byte3 = 0, byte4 = 0;
    bool operator==(const ipv4_address&) const = default;
};

// Sixteen bytes in wire order (the leftmost group first).
struct ipv6_address {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const ipv6_address&) const = default;
};

// "192.168.0.10"
std::string ipv4Text(const ipv4_address& a);
// "192.168.0.10:502"
std::string ipv4Text(const ipv4_address& a, uint16_t port);
// "FE80:0:0:0:1:2:3:4": eight groups, upper-case hexadecimal, no leading zeros.
std::string ipv6Text(const ipv6_address& a);
// "[FE80:0:0:0:1:2:3:4]:20000"
std::string ipv6Text(const ipv6_address& a, uint16_t port);

ipv4_address ipv4FromBytes(const std::array<uint8_t, 4>& b);
// Eight groups, the leftmost first, as an address.
ipv6_address ipv6FromGroups(const std::array<uint16_t, 8>& groups);

// "A.B.C.D", each 0 to 255 in decimal.
bool parseIpv4(std::string_view text, std::array<uint8_t, 4>& bytes);
// Eight groups of 1 to 4 hexadecimal digits joined by ":", one "::" standing
// for the groups left out; the leftmost group first.
bool parseIpv6(std::string_view text, std::array<uint16_t, 8>& groups);

}  // namespace pex
