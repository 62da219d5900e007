// The Series 5 example decodes completely with the default menu options:
// every response paired with its poll, the one damaged response flagged.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/pagetest.h"

namespace pex {
namespace {

// Counts lines that contain the text anywhere, not lines equal to it, so a line holding the text
// twice still counts once; an expected count of 1 therefore means the text sits on exactly one
// page line.
size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(Series5Examples, SubstationRtu) {
    Session s;
    ASSERT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/series5-rtu.txt"));
    selectProtocol(s, protocolSERIES5);
    ASSERT_TRUE(decode(s));
    const auto lines = test::pageLines(s);
    EXPECT_EQ(s.parseStats.goodMessages[Q], 10);
    // Nine totals against eight good leaves exactly the one damaged message, which also accounts
    // for the single CRC error checked next.
    EXPECT_EQ(s.parseStats.totalMessages[R], 9);
    EXPECT_EQ(s.parseStats.goodMessages[R], 8);  // the damaged response
    EXPECT_EQ(s.parseStats.crcErrors, 1);
    EXPECT_EQ(s.parseStats.totalMessages[X], 0);
    EXPECT_EQ(countContaining(lines, "Poll not found"), 0u);
    // Each text must appear on exactly one line; streaming the text into the failure message names
    // whichever one is missing or repeated.
    for (const char* text : {"AI: 0=502", "DI:   7=0,   6=1,   5=0,   4=1,   3=1,   2=0,   1=1,   0=0", "ACC: 1=5000",
                             "Timeout to receive operate: 1000 ms. Energize (Close) Point 3", "DI: 3=1",
                             "BROADCAST MESSAGE:  opcode: 29 SOE time sync", "BAD CRC!  Calculated:  0xC838",
                             "De-energize (Trip) Point 5", "message length 5 (S5) CONTROL_SELECT_FAILED"})
        EXPECT_EQ(countContaining(lines, text), 1u) << text;
    EXPECT_EQ(countContaining(lines, "Correct control response"), 2u);
}

}  // namespace
}  // namespace pex
