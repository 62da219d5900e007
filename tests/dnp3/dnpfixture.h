// Builders of DNP3 frames with valid CRCs, and helpers to read the page back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "protocols/dnp3/DNPcode.h"
#include "tests/support/pagetest.h"
#include "tests/support/tracebytes.h"

namespace pex::test {

// CRC-16/DNP of a byte list (through the checked trace reader of a scratch session).
inline uint16_t dnpCrc(const Bytes& bytes) {
    Session scratch;
    return crc16Dnp(scratch, Q, 0, loadBytes(scratch, Q, bytes) + 1);
}

// A link frame: header with its CRC, then the user data in blocks of 16 with their CRCs.
inline Bytes dnpFrame(uint8_t control, uint16_t dest, uint16_t src, const Bytes& user) {
    Bytes header{0x05, 0x64, static_cast<uint8_t>(5 + user.size()), control, static_cast<uint8_t>(dest & 0xFF),
                 static_cast<uint8_t>(dest >> 8), static_cast<uint8_t>(src & 0xFF), static_cast<uint8_t>(src >> 8)};
    Bytes out = header;
    uint16_t c = dnpCrc(header);
    out.push_back(c & 0xFF);
    out.push_back(c >> 8);
    for (size_t i = 0; i < user.size(); i += 16) {
        Bytes block(user.begin() + static_cast<long>(i), user.begin() + static_cast<long>(std::min(user.size(), i + 16)));
        out.insert(out.end(), block.begin(), block.end());
        c = dnpCrc(block);
        out.push_back(c & 0xFF);
        out.push_back(c >> 8);
    }
    return out;
}

// Master 1024 to outstation 1: transport byte, application control, function, objects.
inline Bytes request(uint8_t fc, const Bytes& objects, uint8_t th = 0xC0, uint8_t ac = 0xC0) {
    return dnpFrame(0xC4, 1, 1024, cat({{th, ac, fc}, objects}));
}

// Outstation 1 to master 1024: transport byte, application control, 0x81, IIN, objects.
inline Bytes response(const Bytes& objects, uint8_t th = 0xC0, uint8_t ac = 0xC0, uint16_t src = 1) {
    return dnpFrame(0x44, 1024, src, cat({{th, ac, 0x81, 0x00, 0x00}, objects}));
}

// Text of a page line without its hex column (and the blanks after it).
inline std::string textOf(const std::string& line) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    size_t i = 0;
    while (true) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i + 1 < line.size() && hex(line[i]) && hex(line[i + 1]) &&
            (i + 2 == line.size() || std::string(" ^()").find(line[i + 2]) != std::string::npos)) {
            i += std::min<size_t>(3, line.size() - i);
            continue;
        }
        break;
    }
    return line.substr(i);
}

inline std::vector<std::string> texts(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(textOf(l));
    return out;
}

inline std::vector<std::string> decodeDnp(Session& s, const std::string& trace) {
    decodeText(s, protocolDNP, trace);
    return pageLines(s);
}

}  // namespace pex::test
