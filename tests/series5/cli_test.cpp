// The Series 5 options of the window on the command line: check code and
// control point addressing, stored under the window's own keys.
#include <gtest/gtest.h>

#include "../support/clitest.h"
#include "core/StringUtils.h"
#include "settings/Settings.h"

namespace pex {
namespace {

using test::cli;

std::string H(const std::string& hex, const std::string& text) { return padRight(hex, 14, 2) + text; }

const std::string selectHeader = H("85 04", "RTU: 5 opcode: 4 Control select, aber False, cosr False");
const std::string lrcSelect = "Q: 85 04 05 07 83\n";
const std::string lrcPointsPage =
    selectHeader + "\n" + H("05 07", "Timeout to receive operate: 1000 ms. Control Point 7") + "\n" + H("83", "LRC") +
    "\n\n \n";

TEST(Series5Cli, CheckCodeAndAddressingOptions) {
    auto r = cli({"decode", "-p", "series5", "--no-settings", "--s5-check", "lrc", "--s5-addressing", "points", "-"},
                 lrcSelect);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, lrcPointsPage);

    // The defaults: CRC16 and trip/close pairs.
    r = cli({"decode", "-p", "series5", "--no-settings", "-"}, "Q: 85 04 05 07 2A 5F\n");
    EXPECT_EQ(r.out, selectHeader + "\n" +
                         H("05 07", "Timeout to receive operate: 1000 ms. De-energize (Trip) Point 3") + "\n" +
                         H("2A 5F", "CRC") + "\n\n \n");

    for (std::vector<std::string> bad : {std::vector<std::string>{"--s5-check", "xor"}, {"--s5-addressing", "both"}}) {
        bad.insert(bad.begin(), {"settings", "--no-settings"});
        EXPECT_EQ(cli(bad).status, 2) << bad[2] << " " << bad[3];
    }
}

TEST(Series5Cli, OptionsStoredUnderTheWindowKeys) {
    test::TempDir dir;
    const std::string ini = dir.file("pexiton.ini");
    auto r = cli({"settings", "--settings", ini, "--s5-check", "LRC", "--s5-addressing", "Points"});
    ASSERT_EQ(r.status, 0) << r.err;
    IniFile file;
    ASSERT_TRUE(file.load(ini));
    EXPECT_EQ(file.get("Main", "menuS5CRC.Checked"), "False");
    EXPECT_EQ(file.get("Main", "menuS5LRC.Checked"), "True");
    EXPECT_EQ(file.get("Main", "menuS5_byPairs.Checked"), "False");
    EXPECT_EQ(file.get("Main", "menuS5_byPoints.Checked"), "True");

    // A later run reads them back, and an option given again overrides the file.
    r = cli({"decode", "-p", "series5", "--settings", ini, "-"}, lrcSelect);
    EXPECT_EQ(r.out, lrcPointsPage);
    r = cli({"decode", "-p", "series5", "--settings", ini, "--s5-check", "crc", "-"}, lrcSelect);
    EXPECT_EQ(r.out, "85 04 05 07 83   (extraneous:5)\n \n");  // five bytes are too few for a CRC16 request
}

}  // namespace
}  // namespace pex
