// The example scan decodes cleanly, and the vendor numbering of the command
// line reaches the decoder and the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "cli/cli.h"
#include "settings/IniFile.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

size_t countLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

TEST(VancommExamples, ScanDecodesWithOneDamagedResponse) {
    Session s;
    ASSERT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/vancomm-scan.txt"));
    selectProtocol(s, protocolVANCOMM);
    ASSERT_TRUE(decode(s));
    const auto lines = pageLines(s);
    const auto& st = s.parseStats;
    EXPECT_EQ(st.goodMessages[Q], 16);
    EXPECT_EQ(st.goodMessages[R], 15);
    EXPECT_EQ(st.crcErrors, 1);
    EXPECT_EQ(st.shortMessages, 0);
    EXPECT_EQ(st.totalMessages[X], 0);
    EXPECT_EQ(countLines(lines, "ANALOG: 0=412 1=398 2=405 3=1210 4=-125 5=37 "), 1u);
    EXPECT_EQ(countLines(lines, "ANALOG: 128=850 129=-2 130=1023 "), 1u);
    EXPECT_EQ(countLines(lines, "32-BIT ACCUM: 0=1048576 1=73215 "), 1u);
    EXPECT_EQ(countLines(lines, "RTU 12 Control response:   group: 2 relay(s): 3"), 2u);
    EXPECT_EQ(countLines(lines, "FD 60 0C 00 19 D9 8F BE  BCH ERROR, CALC = 02"), 1u);
    // The inverted, bit-reversed exchange at the end.
    EXPECT_EQ(countLines(lines, "FE 50 0C 19 00 02 56  BCH OKAY"), 1u);
    EXPECT_EQ(countLines(lines, "16-BIT ACCUM: 0=512 1=65535 "), 1u);
}

struct Result {
    int status;
    std::string out, err;
};

Result cli(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(VancommCli, VendorNumberingOfRelays) {
    const std::string relay = "Q: FE 60 04 24 02 81 01 45\n";
    const struct {
        const char* vendor;
        const char* line;
    } cases[] = {
        {"harris", "DO Group: 2 relay(s): 0, 8, 15\n"},
        {"Ferranti", "DO Group: 2 relay(s): 0, 7, 15\n"},
    };
    for (const auto& c : cases) {
        const auto r = cli({"decode", "-p", "vancomm", "--no-settings", "--vancomm-vendor", c.vendor, "-"}, relay);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.vendor << "\n" << r.out;
    }
    const auto bad = cli({"decode", "-p", "vancomm", "--no-settings", "--vancomm-vendor", "siemens", "-"}, relay);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("invalid value for --vancomm-vendor: siemens"), std::string::npos) << bad.err;
}

TEST(VancommCli, VendorIsStoredUnderTheWindowKeys) {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / ("pexiton-vancomm-" + std::to_string(::getpid()) + ".ini");
    for (const char* vendor : {"harris", "ferranti"}) {
        const auto r = cli({"settings", "--settings", ini.string(), "--vancomm-vendor", vendor});
        ASSERT_EQ(r.status, 0) << r.err;
        IniFile file;
        ASSERT_TRUE(file.load(ini.string()));
        const bool harris = std::string(vendor) == "harris";
        EXPECT_EQ(file.get("Main", "menuHARRIS.Checked"), harris ? "True" : "False") << vendor;
        EXPECT_EQ(file.get("Main", "menuFERRANTI.Checked"), harris ? "False" : "True") << vendor;
    }
    std::filesystem::remove(ini);
}

}  // namespace
}  // namespace pex::test
