// The Modbus examples decode with the example register map: no stray bytes
// apart from the deliberately damaged message, and the typed values read right.
#include <gtest/gtest.h>

#include "../support/pagetest.h"

namespace pex {
namespace {

struct Decoded {
    std::vector<std::string> lines;
    ParseStats stats;
};

// Builds a fresh Session on each call, so options and parse counters never carry over between
// tests. The example register map is picked by the offset set name, and lrc sets checkLRC, which
// only the ASCII test turns on.
Decoded decodeExample(const char* file, ModbusEncodingType encoding, bool lrc) {
    Session s;
    s.options.DatabaseLocation = std::string(PEX_SOURCE_DIR) + "/examples/";
    s.options.modbus.offsetSet = "Example";
    s.options.modbus.encoding = encoding;
    s.options.modbus.checkLRC = lrc;
    // EXPECT_TRUE is non-fatal, so a failed load or decode still lets the count checks below run
    // and report what went missing.
    EXPECT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/" + file));
    selectProtocol(s, protocolMODBUS);
    EXPECT_TRUE(decode(s));
    // Returns the rendered page lines together with the parse counters, so tests can check both
    // the text and the error tallies.
    return {test::pageLines(s), s.parseStats};
}

using test::countContaining;

TEST(ModbusExamples, Rtu) {
    const Decoded r = decodeExample("modbus-rtu.txt", ModbusRTU, false);
    EXPECT_EQ(r.stats.crcErrors, 1);
    EXPECT_EQ(r.stats.exceptionResponses, 1);
    EXPECT_EQ(r.stats.shortMessages, 0);
    EXPECT_EQ(countContaining(r.lines, "(extraneous:"), 1u);
    // Each fragment must appear on exactly one line. Spacing inside a fragment is part of the
    // match, so output formatting changes break these checks.
    for (const char* text : {"40101: 21.50", "40103: -3.25", "40201: -123456", "40301: 2.7183",
                             "40401/07: 1  40401/06: 0", "7000:  EVENT: Flags: 0200, Register: 7010",
                             "9000: 15-Mar-2024 08:15:02", "700:  Timestamp: 08:00:00  03/15/24",
                             "10: 0  9: 1  ", "EXCEPTION Response:  RTU: 4 Error #2 Illegal data access"})
        EXPECT_EQ(countContaining(r.lines, text), 1u) << text;
}

TEST(ModbusExamples, Ascii) {
    const Decoded r = decodeExample("modbus-ascii.txt", ModbusASCII, true);
    EXPECT_EQ(r.stats.crcErrors, 0);
    EXPECT_EQ(countContaining(r.lines, "(extraneous:"), 0u);
    // With checkLRC on and no CRC errors, exactly six lines mention LRC.
    EXPECT_EQ(countContaining(r.lines, "LRC"), 6u);
    EXPECT_EQ(countContaining(r.lines, "217: 1  216: 1  215: 0  214: 1  213: 0  212: 1  "), 1u);
}

TEST(ModbusExamples, Tcp) {
    const Decoded r = decodeExample("modbus-tcp.txt", ModbusTCP, false);
    EXPECT_EQ(countContaining(r.lines, "(extraneous:"), 0u);
    // Eight lines in this example's output must show a TCP header.
    EXPECT_EQ(countContaining(r.lines, "TCP header:"), 8u);
    EXPECT_EQ(countContaining(r.lines, "40002: 43"), 1u);  // the split response decodes once
    EXPECT_EQ(countContaining(r.lines, "40101: 21.50"), 1u);
}

}  // namespace
}  // namespace pex
