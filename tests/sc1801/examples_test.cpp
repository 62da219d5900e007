// The SC1801 example: two complete scans and one reply cut short.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/pagetest.h"

namespace pex {
namespace {

TEST(Sc1801Examples, Scan) {
    Session s;
    // The example trace is read from the source tree's examples folder; loading and decoding must
    // both succeed before any count is checked.
    ASSERT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/sc1801-scan.txt"));
    selectProtocol(s, protocolSC1801);
    ASSERT_TRUE(decode(s));
    const auto lines = test::pageLines(s);
    EXPECT_EQ(s.parseStats.goodMessages[Q], 3);
    EXPECT_EQ(s.parseStats.goodMessages[R], 2);
    EXPECT_EQ(s.parseStats.shortMessages, 1);
    EXPECT_EQ(s.parseStats.totalMessages[X], 1);
    // Each of these texts must occur exactly once; the last one is the cut-short reply, shown as
    // extraneous bytes.
    for (const char* text : {"Query Opcode: 5 RTU 18", "Analog card: 1 Point: 5 = 1056", "Status card: 7 Point: 3 = 0",
                             "Response expected len: 24", "Response expected len: 14, only received 6",
                             "40 00 00 00 0D 01 2A 3F 3F 00 15   (extraneous:11)"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), text), 1) << text;
    // The changed status point is expected twice, once in each complete scan.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Status card: 2 Point: 21 = -1 (changed)"), 2);
}

}  // namespace
}  // namespace pex
