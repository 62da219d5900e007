// Builders of ROC frames with their CRC, and the lines the decoder writes
// around a frame's data, for the ROC tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "tests/support/pagetest.h"
#include "tests/support/tracebytes.h"

namespace pex::test {

// "01 02 ..." (as a hexadecimal column shows bytes, without the last blank).
inline std::string hex(const Bytes& bytes, size_t from = 0, size_t count = SIZE_MAX) {
    static const char digits[] = "0123456789ABCDEF";
    std::string t;
    for (size_t i = from; i < bytes.size() && i - from < count; ++i) {
        if (!t.empty()) t.push_back(' ');
        t.push_back(digits[bytes[i] >> 4]);
        t.push_back(digits[bytes[i] & 15]);
    }
    return t;
}

// CRC-16/ARC, bit by bit (reflected 0xA001, initial 0).
inline uint16_t arc(const Bytes& bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

inline Bytes frame(uint8_t destUnit, uint8_t destGroup, uint8_t srcUnit, uint8_t srcGroup, uint8_t opcode,
                   const Bytes& data) {
    Bytes f = data;
    f.insert(f.begin(), {destUnit, destGroup, srcUnit, srcGroup, opcode, static_cast<uint8_t>(data.size())});
    const uint16_t crc = arc(f);
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return f;
}

// The host (unit 1, group 0) and the flow computer (unit 3, group 1; RTU address 769).
inline Bytes query(uint8_t opcode, const Bytes& data) { return frame(3, 1, 1, 0, opcode, data); }
inline Bytes reply(uint8_t opcode, const Bytes& data) { return frame(1, 0, 3, 1, opcode, data); }

// A line showing bytes: the hexadecimal column is 23 characters wide, wider ones keep two blanks.
inline std::string L(const std::string& hexText, const std::string& text) { return padRight(hexText, 23, 2) + text; }
// A line without bytes.
inline std::string T(const std::string& text) { return std::string(23, ' ') + text; }

// The page of one decoded frame: header and opcode lines, the data lines, the
// CRC line and the two blank lines (the decoder's and the driver's).
inline std::vector<std::string> framePage(const Bytes& f, const std::string& dirWord, const std::string& opcodeText,
                                          const std::vector<std::string>& data) {
    std::vector<std::string> page{
        L(hex(f, 0, 6), dirWord + "Dest Unit: " + std::to_string(f[0]) + ", Dest Grp: " + std::to_string(f[1]) +
                            ", Src Unit: " + std::to_string(f[2]) + ", Src Grp: " + std::to_string(f[3]) +
                            ", Length: " + std::to_string(f[5])),
        T("Opcode: " + opcodeText)};
    page.insert(page.end(), data.begin(), data.end());
    page.push_back(L(hex(f, f.size() - 2), "CRC (good)"));
    page.push_back(" ");
    page.push_back(" ");
    return page;
}
inline std::vector<std::string> queryPage(const Bytes& f, const std::string& opcodeText,
                                          const std::vector<std::string>& data) {
    return framePage(f, "QUERY: ", opcodeText, data);
}
inline std::vector<std::string> replyPage(const Bytes& f, const std::string& opcodeText,
                                          const std::vector<std::string>& data) {
    return framePage(f, "RESP:  ", opcodeText, data);
}

inline std::vector<std::string> decodeRoc(Session& s, const std::string& text) {
    decodeText(s, protocolFISHERROC, text);
    return pageLines(s);
}

// One trace in, one page out.
struct Case {
    const char* name;
    std::string trace;
    std::vector<std::string> expected;
};

inline void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        Session s;
        expectLines(decodeRoc(s, c.trace), c.expected, c.name);
    }
}

}  // namespace pex::test
