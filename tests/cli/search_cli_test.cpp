// The search and extract commands, run in-process: exit statuses, the N:TEXT
// lines, the CSV grid, and the flags each protocol refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cli/cli.h"
#include "core/StringUtils.h"
#include "tests/dnp3/dnpfixture.h"

namespace pex {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin() + 1, "--no-settings");
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The TEXT of each N:TEXT line, checked to be line N of the page.
std::vector<std::string> matchTexts(const std::string& searchOut, const std::string& page) {
    const auto pageLines = linesOf(page);
    std::vector<std::string> texts;
    for (const auto& l : linesOf(searchOut)) {
        const size_t colon = l.find(':');
        EXPECT_NE(colon, std::string::npos) << l;
        if (colon == std::string::npos) continue;
        const size_t n = std::stoul(l.substr(0, colon));
        const std::string text = l.substr(colon + 1);
        EXPECT_TRUE(n >= 1 && n <= pageLines.size() && pageLines[n - 1] == text) << "line " << n << ": " << text;
        texts.push_back(text);
    }
    return texts;
}

// A Modbus line over message bytes: the bytes padded to column 27, then the text.
std::string H(std::string hex, const std::string& text) {
    hex.resize(std::max<size_t>(27, hex.size() + 2), ' ');
    return hex + text;
}

// A dump line of the HEX-ASCII decoder.
std::string dump(const std::string& hex, const std::string& chars) { return padRight(hex, 64, 0) + "|    " + chars; }

const std::string modbusTrace = "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n";

TEST(SearchCli, MatchingLinesWithTheirLineNumbers) {
    const auto r = cli({"search", "-p", "modbus", "--index", "11", "-"}, modbusTrace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto page = cli({"decode", "-p", "modbus", "-"}, modbusTrace).out;
    EXPECT_EQ(matchTexts(r.out, page), std::vector<std::string>{H("FF FF", "11: 65535")});

    const auto both = cli({"search", "-p", "MODBUS", "--rtu", "1", "-"}, modbusTrace);
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(matchTexts(both.out, page),
              (std::vector<std::string>{
                  H("01 03 00 0A 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 2"),
                  H("01 03 04", "Resp: RTU: 1 FC: 3 Read Output (Holding) Registers.  LEN: 4")}));
}

TEST(SearchCli, NoMatchIsStatusOne) {
    const auto r = cli({"search", "-p", "modbus", "--rtu", "2", "--rtu-dir", "from", "-"}, modbusTrace);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pexiton: search: No match found.\n");
}

TEST(SearchCli, RefusedFlagsAndValues) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
        bool input = true;  // "-" appended
    };
    const std::vector<Case> cases = {
        {{"search", "-p", "modbus", "--class", "1"}, "--class is not used by the Modbus search"},
        {{"search", "-p", "modbus", "--egu-offset", "1"}, "--egu-offset is not used by the Modbus search"},
        {{"search", "-p", "iec104", "--rtu", "1"}, "--rtu is not used by the IEC104 search"},
        {{"search", "-p", "modbus", "--rtu-dir", "to"}, "--rtu-dir needs --rtu"},
        {{"extract", "-p", "modbus", "--address", "1", "--queries", "--index", "2"},
         "--queries cannot be combined with --index"},
        {{"search", "-p", "hex", "--hex", "68", "--ascii", "h"}, "--hex cannot be combined with --ascii"},
        {{"search", "-p", "modbus", "--time-gap", "500", "--rtu", "1"}, "--rtu cannot be combined with --time-gap"},
        {{"search", "-p", "hex", "--text", "a", "--time-gap", "5"}, "--time-gap cannot be combined with --text"},
        {{"search", "-p", "modbus", "--index", "1", "--index", "2"}, "--index given twice"},
        {{"search", "-p", "hex", "--text", ""}, "--text needs a text"},
        {{"search", "-p", "dnp3", "--class", "300"}, "--class: 300 is outside 0 to 255"},
        {{"search", "-p", "modbus", "--index", "abc"}, "--index: not a whole number: abc"},
        {{"search", "-p", "modbus", "--rtu", "1", "--rtu-dir", "up"}, "--rtu-dir: expected to-or-from|to|from"},
        {{"extract", "-p", "modbus", "--address", "1", "--egu-multiplier", "x"}, "--egu-multiplier: not a number"},
        {{"extract", "-p", "dnp3", "--kind", "binary"}, "--kind: expected status|analog|"},
        {{"search", "-p", "hex", "--hex", "68 04 01 02 03 04 05 06 07"}, "--hex: expected 1 to 8"},
        {{"search", "-p", "time-gap"}, "unknown protocol"},
        {{"search", "-p", "modbus", "--index"}, "missing value for --index", false},
        {{"search", "-p", "hex", "--format", "html", "--text", "a"}, "--format html needs --page"},
        {{"extract", "-p", "hex", "--address", "1"}, "extract: This protocol does not yet have Extract support"},
        {{"search", "-p", "bsap", "--index", "1"}, "search: This protocol does not yet have search support"},
        {{"decode", "-p", "hex", "--index", "1"}, "unknown option: --index"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        if (c.input) args.push_back("-");
        const auto r = cli(args, "Q: 01\n");
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << joined << "\n  said: " << r.err;
    }
}

TEST(SearchCli, PlainTextInAnyCase) {
    const std::string trace = "Q: 41 42\nR: 61 62 63\nQ: 58\n";
    const auto r = cli({"search", "-p", "hex", "--text", "aB", "-"}, trace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(matchTexts(r.out, cli({"decode", "-p", "hex", "-"}, trace).out),
              (std::vector<std::string>{dump("41 42 ", "AB"), dump("61 62 63 ", "abc")}));
    EXPECT_EQ(cli({"search", "-p", "hex", "--text", "zz", "-"}, trace).status, 1);
}

TEST(SearchCli, TimeGapsNumberedInTheSearchPage) {
    const std::string trace = "10:00:00.000\nQ: 01\n10:00:00.400\nQ: 02\n10:00:01.000\nQ: 03\n";
    const auto r = cli({"search", "-p", "hex", "--time-gap", "500", "-"}, trace);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto page = cli({"search", "-p", "hex", "--time-gap", "500", "--page", "-"}, trace);
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(matchTexts(r.out, page.out), std::vector<std::string>{"Time gap exceeds threshhold: 600"});
    EXPECT_EQ(cli({"search", "-p", "hex", "--time-gap", "600", "-"}, trace).status, 1);
}

TEST(SearchCli, WholePageWithMatchBackgrounds) {
    const auto r = cli({"search", "-p", "modbus", "--index", "11", "--page", "--format", "html", "-"}, modbusTrace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("background-color:#FFFF00"), std::string::npos);  // the match colour, yellow
    EXPECT_NE(r.out.find("11: 65535"), std::string::npos);
}

TEST(SearchCli, HexAndAsciiPatterns) {
    const std::string trace = "Q: 68 04 07 00\nR: 68 04 0B 00\nQ: 41 42 43\n";
    const auto page = cli({"decode", "-p", "hex", "-"}, trace).out;
    const auto hex = cli({"search", "-p", "hex", "--hex", "04 0b", "-"}, trace);
    ASSERT_EQ(hex.status, 0) << hex.err;
    EXPECT_EQ(matchTexts(hex.out, page), std::vector<std::string>{dump("68 04 0B 00 ", "h...")});
    const auto ascii = cli({"search", "-p", "hex", "--ascii", "BC", "-"}, trace);
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    EXPECT_EQ(matchTexts(ascii.out, page), std::vector<std::string>{dump("41 42 43 ", "ABC")});
}

class ExtractCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("pexiton-extract-cli-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ExtractCli, DnpPointAsCsv) {
    using namespace test;
    const std::string trace = "08:00:00.000\n" +
                              traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x64, 0x00})) +
                              "08:00:05.000\n" +
                              traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x82, 0x00}, 0xC1, 0xC1));
    const std::string csv =
        "taplo timestamp,value,delta,EGU,obj ID,point time,point status\r\n"
        "08:00:00.000,100,0,25.00,30,,Online\r\n"
        "08:00:05.000,130,30,32.50,30,,Online\r\n";
    const std::vector<std::string> args = {"extract", "-p", "dnp3", "--address", "1", "--index", "1", "--kind",
                                           "analog", "--egu-multiplier", "0.25"};
    auto withInput = args;
    withInput.push_back("-");
    const auto r = cli(withInput, trace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, csv);

    // -o FILE: the same bytes in the file, nothing on standard output
    const std::string file = (dir_ / "out.csv").string();
    auto toFile = args;
    toFile.insert(toFile.end(), {"-o", file, "-"});
    const auto f = cli(toFile, trace);
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.out, "");
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), csv);
}

TEST(ExtractCliRows, NoRowsIsTheTitleRowOnly) {
    const auto r = cli({"extract", "-p", "modbus", "--address", "9", "--index", "1", "-"}, modbusTrace);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "taplo timestamp,value,delta,EGU\r\n");
    const auto q = cli({"extract", "-p", "modbus", "--address", "1", "--queries", "-"}, modbusTrace);
    EXPECT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.out, "taplo timestamp,value,delta,EGU\r\n00:00:00.000,Func 3,00:00:00.000,-\r\n");
}

}  // namespace
}  // namespace pex
