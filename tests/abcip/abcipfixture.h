// Builders of AB CIP messages and of the lines the decoder writes for them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "tests/support/pagetest.h"
#include "tests/support/tracebytes.h"

namespace pex::test {

inline Bytes join(std::initializer_list<Bytes> parts) { return cat(parts); }

inline Bytes le16(unsigned v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Bytes as "01 02 03" (no trailing blank).
inline std::string hexOf(const Bytes& bytes) {
    std::string t;
    for (uint8_t b : bytes) {
        if (!t.empty()) t += ' ';
        t += byteToHex(b);
    }
    return t;
}

// A text trace line, "Q: 70 00 ..." or "R: ...", and a blank line that ends its group.
inline std::string traceText(char dir, const Bytes& bytes) { return std::string{dir} + ": " + hexOf(bytes) + "\n\n"; }

// The raw lines in front of every message: 20 bytes a line, padded to 60 columns.
inline std::vector<std::string> hexLines(const Bytes& bytes) {
    std::vector<std::string> out;
    for (size_t i = 0; i < bytes.size(); i += 20) {
        const Bytes run(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(std::min(bytes.size(), i + 20)));
        out.push_back(padRight(hexOf(run) + " ", 60, 0));
    }
    return out;
}

// A field line: buffer offset (blank when negative) in 10 columns, the field's
// bytes in 25 (wider ones followed by one blank), the text in 45.
inline std::string F(int index, const std::string& hex, const std::string& text) {
    return padRight(index < 0 ? "" : std::to_string(index), 10, 0) + padRight(hex, 25, 1) + padRight(text, 45, 0);
}

inline std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::string dashes = "----------------------------";

// Encapsulation header: session 0x12345678, sender context 0x8000000000000001, options 0.
inline Bytes encap(uint16_t command, const Bytes& data, uint32_t status = 0) {
    return join({le16(command), le16(static_cast<unsigned>(data.size())), {0x78, 0x56, 0x34, 0x12},
                 {static_cast<uint8_t>(status), static_cast<uint8_t>(status >> 8), static_cast<uint8_t>(status >> 16),
                  static_cast<uint8_t>(status >> 24)},
                 {0x01, 0, 0, 0, 0, 0, 0, 0x80}, {0, 0, 0, 0}, data});
}

// Expected lines of that header (offsets 0-23); a reply has no options line.
inline std::vector<std::string> encapLines(bool request, const std::string& command, const std::string& name,
                                           unsigned length) {
    std::vector<std::string> out = {
        F(0, command, std::string(request ? "[QUERY]" : "[REPLY]") + " SCC '" + name + "'"),
        F(2, hexOf(le16(length)), "CS rdata Length '" + std::to_string(length) + "'"),
        F(4, "78 56 34 12", "Session Handle '305419896'"),
        F(8, "00 00 00 00", "Status 'OK, no error'"),
        F(12, "01 00 00 00 00 00 00 80", "Sender Context '-9223372036854775807'"),
    };
    if (request) out.push_back(F(20, "00 00 00 00", "Option '0'"));
    return out;
}

// Common packet format up to the address item: interface 0, timeout 10, two items.
inline std::vector<std::string> cpfLines(const std::string& typeHex, const std::string& type,
                                         const std::string& lengthHex, const std::string& length) {
    return {
        F(24, "00 00 00 00", "Interface Handle '0'"),
        F(28, "0A 00", "Timeout '10'"),
        F(30, "02 00", "Item Count '2'"),
        F(32, typeHex, "Address Type '" + type + "'"),
        F(34, lengthHex, "Address Length '" + length + "'"),
    };
}

// Send Unit Data: connection 0x80000001, sequence count 7, the CIP message at 46.
inline Bytes sendUnitData(const Bytes& cip) {
    return encap(112, join({{0, 0, 0, 0, 0x0A, 0, 0x02, 0, 0xA1, 0, 0x04, 0, 0x01, 0, 0, 0x80, 0xB1, 0},
                            le16(static_cast<unsigned>(cip.size() + 2)), {0x07, 0}, cip}));
}

inline std::vector<std::string> sendUnitDataLines(bool request, size_t cipSize) {
    const auto total = static_cast<unsigned>(22 + cipSize);
    const auto block = static_cast<unsigned>(cipSize + 2);
    return lines({encapLines(request, "70 00", "Send Unit Data", total), cpfLines("A1 00", "161", "04 00", "4"),
                  {
                      F(36, "01 00 00 80", "Connection ID '2147483649'"),
                      F(40, "B1 00", "Data Type ID '177' (Connected Item)"),
                      F(42, hexOf(le16(block)), "Data block_size '" + std::to_string(block) + "'"),
                      F(44, "07 00", "Sequence Count '7'"),
                  }});
}

// SendRRData: the CIP message (or Unconnected Send) at 40.
inline Bytes sendRRData(const Bytes& cip) {
    return encap(111, join({{0, 0, 0, 0, 0x0A, 0, 0x02, 0, 0, 0, 0, 0, 0xB2, 0},
                            le16(static_cast<unsigned>(cip.size())), cip}));
}

inline std::vector<std::string> sendRRDataLines(bool request, size_t cipSize) {
    const auto total = static_cast<unsigned>(16 + cipSize);
    const auto block = static_cast<unsigned>(cipSize);
    return lines({encapLines(request, "6F 00", "Send RRData", total), cpfLines("00 00", "0", "00 00", "0"),
                  {
                      F(36, "B2 00", "Data Type ID '178' (Unconnected Item)"),
                      F(38, hexOf(le16(block)), "Data block_size '" + std::to_string(block) + "'"),
                  }});
}

// Unconnected Send to the Connection Manager (priority 10, 9 ticks) wrapping a message.
inline Bytes unconnectedSend(const Bytes& embedded, const Bytes& route) {
    return join({{0x52, 0x02, 0x20, 0x06, 0x24, 0x01, 0x0A, 0x09}, le16(static_cast<unsigned>(embedded.size())),
                 embedded, route});
}

inline std::vector<std::string> unconnectedSendLines(unsigned embeddedSize) {
    return {
        F(40, "52", "Unconnected Send Service '82'"),
        F(41, "02", "B Request Path '2'"),
        F(42, "20", "B Logical Class Segment '32'"),
        F(43, "06", "B Class '6' (Connection Manager)"),
        F(44, "24", "B Logical Instance Segment '36'"),
        F(45, "01", "B Instance '1'"),
        F(46, "0A", "B Priority and Time Tick '10'"),
        F(47, "09", "B Timeout Ticks '9'"),
        F(48, hexOf(le16(embeddedSize)), "B Request block_size '" + std::to_string(embeddedSize) + "'"),
    };
}

// Lines of a Multiple Service Packet request header at offset m, up to its service count.
inline std::vector<std::string> multipleRequestLines(int m, unsigned count) {
    return {
        F(m, "0A", "Multiple Service Packet Service '10'"),
        F(m + 1, "02", "B Request Path '2'"),
        F(m + 2, "20", "B Logical Class Segment '32'"),
        F(m + 3, "02", "B Class '2' (Message Router)"),
        F(m + 4, "24", "B Logical Instance Segment '36'"),
        F(m + 5, "01", "B Instance '1'"),
        F(m + 6, hexOf(le16(count)), "Number of Services '" + std::to_string(count) + "'"),
    };
}

inline Bytes multipleRequestHeader() { return {0x0A, 0x02, 0x20, 0x02, 0x24, 0x01}; }

// The page of a decoded text trace.
inline std::vector<std::string> decodeAbcip(Session& s, const std::string& trace) {
    decodeText(s, protocolABCIP, trace);
    return pageLines(s);
}

}  // namespace pex::test
