// The example scan decodes cleanly, and the vendor numbering of the command
// line reaches the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// Counts exact whole-line matches, so a line appearing twice gives 2.
size_t countLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

TEST(VancommExamples, ScanDecodesWithOneDamagedResponse) {
    Session s;
    ASSERT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/vancomm-scan.txt"));
    // The protocol is chosen after loading and before decode, so the loaded text is decoded as
    // VANCOMM.
    selectProtocol(s, protocolVANCOMM);
    ASSERT_TRUE(decode(s));
    const auto lines = pageLines(s);
    const auto& st = s.parseStats;
    EXPECT_EQ(st.goodMessages[Q], 16);
    EXPECT_EQ(st.goodMessages[R], 15);
    // The single BCH error is the damaged response checked by its bytes line below.
    EXPECT_EQ(st.crcErrors, 1);
    EXPECT_EQ(st.shortMessages, 0);
    EXPECT_EQ(st.totalMessages[X], 0);
    EXPECT_EQ(countLines(lines, "ANALOG: 0=412 1=398 2=405 3=1210 4=-125 5=37 "), 1u);
    EXPECT_EQ(countLines(lines, "ANALOG: 128=850 129=-2 130=1023 "), 1u);
    EXPECT_EQ(countLines(lines, "32-BIT ACCUM: 0=1048576 1=73215 "), 1u);
    // The same control response line appears twice in the scan.
    EXPECT_EQ(countLines(lines, "RTU 12 Control response:   group: 2 relay(s): 3"), 2u);
    EXPECT_EQ(countLines(lines, "FD 60 0C 00 19 D9 8F BE  BCH ERROR, CALC = 02"), 1u);
    // The inverted, bit-reversed exchange at the end.
    EXPECT_EQ(countLines(lines, "FE 50 0C 19 00 02 56  BCH OKAY"), 1u);
    EXPECT_EQ(countLines(lines, "16-BIT ACCUM: 0=512 1=65535 "), 1u);
}

// The command line's vendor choice reaches the decoder.
TEST(VancommCli, VendorNumberingOfRelays) {
    const struct {
        const char* vendor;
        const char* line;
    } cases[] = {
        {"harris", "DO Group: 2 relay(s): 0, 8, 15\n"},
        {"Ferranti", "DO Group: 2 relay(s): 0, 7, 15\n"},
    };
    for (const auto& c : cases) {
        // Only a relay request is fed, so the check rests on its "DO Group" line.
        std::istringstream in("Q: FE 60 04 24 02 81 01 45\n");
        std::ostringstream out, err;
        // "-" names the input stream in, and --no-settings keeps stored settings from changing the
        // vendor. A zero return is required, and stderr is shown on failure.
        EXPECT_EQ(runCli({"decode", "-p", "vancomm", "--no-settings", "--vancomm-vendor", c.vendor, "-"}, in, out,
                         err),
                  0)
            << err.str();
        EXPECT_NE(out.str().find(c.line), std::string::npos) << c.vendor << "\n" << out.str();
    }
}

}  // namespace
}  // namespace pex::test
