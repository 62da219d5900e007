// SC1801 traces in, "Parsed" page out; expected lines written from the
// decoder's texts, by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/pagetest.h"

namespace pex {
namespace {

using test::decodeText;
using test::expectLines;
using test::pageLines;

std::string Xtra(const std::string& hex, int count) { return hex + "  (extraneous:" + std::to_string(count) + ")"; }
const std::string E = "";   // the decoder's empty lines
const std::string B = " ";  // the driver's blank line after a message

struct Counts {
    int goodQ = 0, goodR = 0, shortMessages = 0;
};

struct Case {
    const char* name;
    std::string trace;
    std::vector<std::string> expected;
    Counts counts;
};

TEST(Sc1801, PollsAndResponses) {
    const Case cases[] = {
        {"poll", "Q: 05 11 00\n", {"05 11 00 ", E, "Query Opcode: 5 RTU 17", E, B}, {1, 0, 0}},
        {"poll too short", "Q: 05 11\n", {Xtra("05 11 ", 2), B}, {0, 0, 1}},
        {"four bytes are not a poll", "Q: 05 11 00 00\n", {Xtra("05 11 00 00 ", 4), B}, {}},
        {"two status points (L = 3)",
         "R: 40 00 00 00 03 3C 25 20 10\n",
         {"40 00 00 00 03 ", E, "Response expected len: 4", E, "3C 25 20 10 ",
          "Status card: 2 Point: 21 = -1 (changed)", "Status card: 1 Point: 0 = 0", B},
         {0, 1, 0}},
        {"one analog point (L = 3)",
         "R: 40 00 00 00 03 01 2A 3F 3F\n",
         {"40 00 00 00 03 ", E, "Response expected len: 4", E, "01 2A 3F 3F ", "Analog card: 6 Point: 10 = 4095", B},
         {0, 1, 0}},
        // L = 2: an analog point in the last three data bytes.
        {"analog point that does not fit",
         "R: 40 00 00 00 02 01 2A 3F\n",
         {"40 00 00 00 02 ", E, "Response expected len: 3", E, "01 2A 3F ",
          "01 2A 3F   (point does not fit: 3 of 4 bytes)", B},
         {0, 1, 0}},
        {"response shorter than its length",
         "R: 40 00 00 00 03 3C 25\n",
         {"40 00 00 00 03 ", E, "Response expected len: 4, only received 2", Xtra("40 00 00 00 03 3C 25 ", 7), B},
         {0, 0, 1}},
        {"response without its whole header", "R: 40 00 00\n", {Xtra("40 00 00 ", 3), B}, {0, 0, 1}},
        // The response ends after L + 6 bytes; a poll follows in the same block.
        {"response and poll in one block",
         "R: 40 00 00 00 01 20 10 05 11 00\n",
         {"40 00 00 00 01 ", E, "Response expected len: 2", E, "20 10 ", "Status card: 1 Point: 0 = 0", B,
          "05 11 00 ", E, "Query Opcode: 5 RTU 17", E, B},
         {1, 1, 0}},
        // Bits that are not interpreted: bytes 1-2 and the top bits of the length bytes (C1 FF -> L = 1 * 64 + 63).
        {"length from the low six bits",
         "R: 7F FF FF C1 FF 3C\n",
         {"7F FF FF C1 FF ", E, "Response expected len: 128, only received 1", Xtra("7F FF FF C1 FF 3C ", 6), B},
         {0, 0, 1}},
    };
    for (const auto& c : cases) {
        Session s;
        decodeText(s, protocolSC1801, c.trace);
        expectLines(pageLines(s), c.expected, c.name);
        EXPECT_EQ(s.parseStats.goodMessages[Q], c.counts.goodQ) << c.name;
        EXPECT_EQ(s.parseStats.goodMessages[R], c.counts.goodR) << c.name;
        EXPECT_EQ(s.parseStats.shortMessages, c.counts.shortMessages) << c.name;
    }
}

TEST(Sc1801, DataInChunksOfTwentyBytes) {
    // 45 data bytes (L = 44): a status point, ten analog points (the fifth runs
    // from the first chunk into the second), a status point and one byte left.
    Session s;
    decodeText(s, protocolSC1801,
               "R: 40 00 00 00 2C 3C 25 00 00 00 01 00 01 00 02 00 02 00 03 00 03 00 04 00 04\n"
               "00 05 00 05 00 06 00 06 00 07 00 07 00 08 00 08 00 09 00 09 00 0A 24 31 02\n");
    expectLines(pageLines(s), {"40 00 00 00 2C ",
                               E,
                               "Response expected len: 45",
                               E,
                               "3C 25 00 00 00 01 00 01 00 02 00 02 00 03 00 03 00 04 00 04 ",
                               "Status card: 2 Point: 21 = -1 (changed)",
                               "Analog card: 0 Point: 0 = 1",
                               "Analog card: 0 Point: 1 = 2",
                               "Analog card: 0 Point: 2 = 3",
                               "Analog card: 0 Point: 3 = 4",
                               "Analog card: 0 Point: 4 = 5",
                               E,
                               "00 05 00 05 00 06 00 06 00 07 00 07 00 08 00 08 00 09 00 09 ",
                               "Analog card: 0 Point: 5 = 6",
                               "Analog card: 0 Point: 6 = 7",
                               "Analog card: 0 Point: 7 = 8",
                               "Analog card: 0 Point: 8 = 9",
                               "Analog card: 0 Point: 9 = 10",
                               E,
                               "00 0A 24 31 02 ",
                               "Status card: 3 Point: 17 = 0",
                               "02   (point does not fit: 1 of 4 bytes)",
                               B});
    // Hex lines name their bytes; the text lines name none.
    EXPECT_EQ(s.parsed.row(19).LineIndex, 45);
    EXPECT_EQ(s.parsed.row(19).LineCount, 5);
    EXPECT_EQ(s.parsed.row(21).LineCount, 0);
    EXPECT_EQ(s.parseStats.protoBytes[R], 50);
}

}  // namespace
}  // namespace pex
