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
#include "tests/support/captures.h"

namespace pex {
namespace {

struct Result {
    int status;
    std::string out, err;
};

// Runs the command line in-process with string streams for standard input, output and error.
// --no-settings goes right after the command name, so args must hold at least the command.
Result cli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin() + 1, "--no-settings");
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

// getline removes each '\n' but keeps a '\r', so CSV rows from extract keep their trailing '\r'
// here.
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
        // Only the first colon separates N from TEXT, because the text may itself hold colons, as
        // in "11: 65535".
        const size_t colon = l.find(':');
        EXPECT_NE(colon, std::string::npos) << l;
        // Skipping a line with no colon keeps stoul from being given text that is not a number.
        if (colon == std::string::npos) continue;
        const size_t n = std::stoul(l.substr(0, colon));
        const std::string text = l.substr(colon + 1);
        // N counts from 1. The text must be exactly that line of the page, so search may not
        // reformat the lines it reports.
        EXPECT_TRUE(n >= 1 && n <= pageLines.size() && pageLines[n - 1] == text) << "line " << n << ": " << text;
        texts.push_back(text);
    }
    return texts;
}

// A Modbus line over message bytes: the bytes padded to column 27, then the text.
std::string H(std::string hex, const std::string& text) {
    // Pads to column 27, or to two spaces past the bytes when they are longer. "FF FF" (5
    // characters) becomes 27; 26 characters of hex would become 28.
    hex.resize(std::max<size_t>(27, hex.size() + 2), ' ');
    return hex + text;
}

// A dump line of the HEX-ASCII decoder.
std::string dump(const std::string& hex, const std::string& chars) { return padRight(hex, 64, 0) + "|    " + chars; }

// The query reads two registers starting at 10. In the response, register 11 holds FF FF, which
// the decoder shows as 65535.
const std::string modbusTrace = "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n";

TEST(SearchCli, MatchingLinesWithTheirLineNumbers) {
    // --index 11 picks out the line of register 11 alone.
    const auto r = cli({"search", "-p", "modbus", "--index", "11", "-"}, modbusTrace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto page = cli({"decode", "-p", "modbus", "-"}, modbusTrace).out;
    EXPECT_EQ(matchTexts(r.out, page), std::vector<std::string>{H("FF FF", "11: 65535")});

    // The protocol name is accepted in any case. --rtu 1 matches the header line of both the query
    // and the response, in page order.
    const auto both = cli({"search", "-p", "MODBUS", "--rtu", "1", "-"}, modbusTrace);
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(matchTexts(both.out, page),
              (std::vector<std::string>{
                  H("01 03 00 0A 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 2"),
                  H("01 03 04", "Resp: RTU: 1 FC: 3 Read Output (Holding) Registers.  LEN: 4")}));
}

TEST(SearchCli, NoMatchIsStatusOne) {
    // No line is for RTU 2, so search gives status 1, empty standard output and one error line.
    const auto r = cli({"search", "-p", "modbus", "--rtu", "2", "--rtu-dir", "from", "-"}, modbusTrace);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pexiton: search: No match found.\n");
}

TEST(SearchCli, RefusedFlagsAndValues) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
        // When false, no "-" is appended, so --index stays the last argument and has no value.
        bool input = true;  // "-" appended
    };
    // Each message is matched as a substring, so some cases give only the start of the text.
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
        {{"decode", "-p", "hex", "--index", "1"}, "decode does not take --index"},
        {{"extract", "-p", "modbus", "--address", "1", "--index", "2", "--page"}, "extract does not take --page"},
        {{"search", "-p", "modbus", "--rtu", "1", "--device", "10.0.0.1:99999"}, "--device: expected ADDR or ADDR:PORT"},
        {{"search", "-p", "series5", "--address", "5", "--index", "1"}, "--kind is required by the Series 5 search"},
        {{"extract", "-p", "vancomm", "--index", "2.2"}, "--kind is required by the Vancomm extract"},
        {{"search", "-p", "series5", "--kind", "control-block"},
         "--kind: expected status|analog|accumulator|digital-output|analog-output, got: control-block"},
        {{"search", "-p", "series5", "--kind", "status", "--rtu", "5"}, "--rtu is not used by the Series 5 search"},
        {{"search", "-p", "series5", "--kind", "status", "--class", "1"}, "--class is not used by the Series 5 search"},
        {{"search", "-p", "series5", "--kind", "status", "--queries"}, "--queries is not used by the Series 5 search"},
        {{"extract", "-p", "series5", "--kind", "status", "--queries"}, "--queries is not used by the Series 5 extract"},
        {{"search", "-p", "vancomm", "--kind", "status", "--queries"}, "--queries is not used by the Vancomm search"},
        {{"search", "-p", "vancomm", "--kind", "status", "--egu-multiplier", "2"},
         "--egu-multiplier is not used by the Vancomm search"},
        {{"search", "-p", "vancomm", "--kind", "status", "--index", "2.x"},
         "--index: expected a whole number or group.point such as 2.2, got: 2.x"},
        {{"extract", "-p", "vancomm", "--kind", "status", "--address", "five"}, "--address: not a whole number: five"},
        {{"search", "-p", "FisherROC", "--unit", "256"}, "--unit: 256 is outside 0 to 255"},
        {{"extract", "-p", "roc", "--parameter", "1.5"}, "--parameter: not a whole number: 1.5"},
        {{"search", "-p", "roc", "--address", "769"}, "--address is not used by the Fisher ROC/ROC+ search"},
        {{"search", "-p", "roc", "--egu-offset", "1"}, "--egu-offset is not used by the Fisher ROC/ROC+ search"},
        {{"search", "-p", "sc1801", "--index", "1"}, "search: This protocol does not yet have search support"},
        {{"extract", "-p", "sc1801"}, "extract: This protocol does not yet have Extract support"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        if (c.input) args.push_back("-");
        // Every case gets the same small trace. Each must be refused with status 2 and nothing
        // printed to standard output.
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
    // "aB" matches regardless of case: "AB" in the query and "ab" within "abc" in the response. 58
    // matches neither.
    const auto r = cli({"search", "-p", "hex", "--text", "aB", "-"}, trace);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(matchTexts(r.out, cli({"decode", "-p", "hex", "-"}, trace).out),
              (std::vector<std::string>{dump("41 42 ", "AB"), dump("61 62 63 ", "abc")}));
    // A text found nowhere gives status 1.
    EXPECT_EQ(cli({"search", "-p", "hex", "--text", "zz", "-"}, trace).status, 1);
}

TEST(SearchCli, TimeGapsNumberedInTheSearchPage) {
    // The gaps between records are 400 ms and 600 ms, so only the second exceeds 500.
    const std::string trace = "10:00:00.000\nQ: 01\n10:00:00.400\nQ: 02\n10:00:01.000\nQ: 03\n";
    const auto r = cli({"search", "-p", "hex", "--time-gap", "500", "-"}, trace);
    ASSERT_EQ(r.status, 0) << r.err;
    // Time-gap lines appear in the search page, not the decode page, so line numbers are checked
    // against the page that --page prints.
    const auto page = cli({"search", "-p", "hex", "--time-gap", "500", "--page", "-"}, trace);
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(matchTexts(r.out, page.out), std::vector<std::string>{"Time gap exceeds threshhold: 600"});
    // With a threshold of 600 there is no match, so a gap equal to the threshold does not count.
    EXPECT_EQ(cli({"search", "-p", "hex", "--time-gap", "600", "-"}, trace).status, 1);
}

TEST(SearchCli, WholePageWithMatchBackgrounds) {
    const auto r = cli({"search", "-p", "modbus", "--index", "11", "--page", "--format", "html", "-"}, modbusTrace);
    ASSERT_EQ(r.status, 0) << r.err;
    // With --page and --format html, the whole page is printed and matched lines get the highlight
    // background.
    EXPECT_NE(r.out.find("background-color:#FFFF00"), std::string::npos);  // the match colour, yellow
    EXPECT_NE(r.out.find("11: 65535"), std::string::npos);
}

TEST(SearchCli, HexAndAsciiPatterns) {
    const std::string trace = "Q: 68 04 07 00\nR: 68 04 0B 00\nQ: 41 42 43\n";
    const auto page = cli({"decode", "-p", "hex", "-"}, trace).out;
    // Pairs with blanks, without, or with colons, commas or hyphens between them: one pattern.
    for (const char* pattern : {"04 0b", "040B", "04:0B", "04,0b", "04-0B", " 04  0B "}) {
        const auto hex = cli({"search", "-p", "hex", "--hex", pattern, "-"}, trace);
        ASSERT_EQ(hex.status, 0) << pattern << ": " << hex.err;
        EXPECT_EQ(matchTexts(hex.out, page), std::vector<std::string>{dump("68 04 0B 00 ", "h...")}) << pattern;
    }
    // In turn: an odd count of digits, a non-hex digit, a 0x prefix, and nine bytes where at most
    // eight are allowed.
    for (const char* bad : {"040", "04 0G", "0x04", "0102030405060708 09"}) {
        const auto r = cli({"search", "-p", "hex", "--hex", bad, "-"}, trace);
        EXPECT_EQ(r.status, 2) << bad;
        // rfind with position 0 tests that the message starts with this text.
        EXPECT_EQ(r.err.rfind("pexiton: --hex: expected 1 to 8 hexadecimal bytes", 0), 0u) << bad << ": " << r.err;
    }
    // "BC" occurs only in the third line's characters "ABC".
    const auto ascii = cli({"search", "-p", "hex", "--ascii", "BC", "-"}, trace);
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    EXPECT_EQ(matchTexts(ascii.out, page), std::vector<std::string>{dump("41 42 43 ", "ABC")});
}

class ExtractCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps runs in separate processes from sharing the directory.
        // TearDown removes it with everything inside.
        dir_ = std::filesystem::temp_directory_path() / ("pexiton-extract-cli-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ExtractCli, DnpPointAsCsv) {
    using namespace test;
    // Two responses 5 s apart. The CSV below shows their point values as 100 and 130.
    const std::string trace = "08:00:00.000\n" +
                              traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x64, 0x00})) +
                              "08:00:05.000\n" +
                              traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x82, 0x00}, 0xC1, 0xC1));
    // Rows end in CRLF. The delta is each value minus the previous one: 130 − 100 = 30. EGU is
    // value × 0.25: 25.00 and 32.50.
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
    // With -o FILE, the same CSV bytes go to the file and standard output stays empty.
    toFile.insert(toFile.end(), {"-o", file, "-"});
    const auto f = cli(toFile, trace);
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.out, "");
    // Reading in binary keeps the CRLF line ends for an exact comparison.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), csv);
}

TEST(ExtractCliRows, NoRowsIsTheTitleRowOnly) {
    // No response comes from address 9, so only the title row is printed, still with status 0.
    const auto r = cli({"extract", "-p", "modbus", "--address", "9", "--index", "1", "-"}, modbusTrace);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "taplo timestamp,value,delta,EGU\r\n");
    // With --queries, each query to address 1 becomes a row with "Func 3" as its value and "-" as
    // its EGU.
    const auto q = cli({"extract", "-p", "modbus", "--address", "1", "--queries", "-"}, modbusTrace);
    EXPECT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.out, "taplo timestamp,value,delta,EGU\r\n00:00:00.000,Func 3,00:00:00.000,-\r\n");
}

// Series 5 RTU 5: analog point 1 is -100, then -150 (check codes computed separately).
const std::string series5Trace =
    "10:00:00.000\nQ: 85 01 00 03 38 CD\nR: 05 00 00 00 64 FF 9C 7F FF DE D2\n"
    "\n10:00:01.500\nR: 05 00 00 00 64 FF 6A 7F FF 3E E0\n";

// VANCOMM RTU 5: analogs 10-14, then status group 2 with point 2 set, then clear.
const std::string vancommTrace =
    "08:00:00.000\nQ: FE 5A 05 04 0A 03 29\nR: FD B0 05 01 06 40 05 FF F8 00 7F F0 CB\n"
    "\n08:00:01.500\nQ: FE 50 05 0D 02 01 BC\nR: FD 50 05 00 20 01 3C\n"
    "\n08:00:02.250\nR: FD 50 05 00 00 01 8F\n";

// ROC host 1/0 reads TLP (1,0,13), a float, from RTU 3/1 (address 769): 1.0,
// then 1234.5; RTU 4/1 answers 2.5 in between (CRC-16/ARC computed separately).
const std::string rocTrace =
    "10:00:00.000\nQ: 03 01 01 00 B4 04 01 01 00 0D 47 DE\n"
    "10:00:00.200\nR: 01 00 03 01 B4 08 01 01 00 0D 00 00 80 3F FC 26\n"
    "R: 01 00 04 01 B4 08 01 01 00 0D 00 00 20 40 30 0D\n"
    "10:00:01.000\nR: 01 00 03 01 B4 08 01 01 00 0D 00 50 9A 44 B7 74\n";

const std::string s5Line = "FF 9C         AI: 1=-100", rocTlpLine =
    "01 00 0D               TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU";

TEST(SearchCli, RtuPointProtocols) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // A reference is enough, because each case points to one of the traces defined at
        // namespace scope, which outlive the case list.
        const std::string& trace;
        std::vector<std::string> matched;  // none: status 1
    };
    // The roc cases expect the TLP text three times. In rocTrace, that text occurs in the query
    // and in all three responses, and one of those responses is from RTU 4/1.
    const std::vector<Case> cases = {
        {"series 5 analog", {"-p", "Series5", "--kind", "analog", "--address", "5", "--index", "1"}, series5Trace,
         {s5Line, "FF 6A         AI: 1=-150"}},
        {"series 5 other kind", {"-p", "series5", "--kind", "accumulator", "--address", "5", "--index", "1"},
         series5Trace, {}},
        {"series 5 no address: RTU 0", {"-p", "series5", "--kind", "analog", "--index", "1"}, series5Trace, {}},
        {"vancomm status 2.2", {"-p", "VANCOMM", "--kind", "status", "--address", "5", "--index", "2.2"},
         vancommTrace,
         {"1-BIT STATUS: 2.0=0 2.1=0 2.2=1 2.3=0 2.4=0 2.5=0 2.6=0 2.7=0 2.8=0 2.9=0 2.10=0 2.11=0 2.12=0 2.13=0 "
          "2.14=0 2.15=1 ",
          "1-BIT STATUS: 2.0=0 2.1=0 2.2=0 2.3=0 2.4=0 2.5=0 2.6=0 2.7=0 2.8=0 2.9=0 2.10=0 2.11=0 2.12=0 2.13=0 "
          "2.14=0 2.15=1 "}},
        {"vancomm analog 11", {"-p", "vancomm", "--kind", "analog", "--address", "5", "--index", "11"}, vancommTrace,
         {"ANALOG: 10=100 11=5 12=-1 13=-2048 14=2047 "}},
        // an analog has no point within a group
        {"vancomm analog 11.1", {"-p", "vancomm", "--kind", "analog", "--address", "5", "--index", "11.1"},
         vancommTrace, {}},
        {"roc TLP of RTU 3/1",
         {"-p", "FisherROC", "--unit", "3", "--group", "1", "--type", "1", "--location", "0", "--parameter", "13"},
         rocTrace, {rocTlpLine, rocTlpLine, rocTlpLine}},
        {"roc missing location counts as 0", {"-p", "roc", "--unit", "3", "--group", "1", "--type", "1", "--parameter",
         "13"}, rocTrace, {rocTlpLine, rocTlpLine, rocTlpLine}},
        {"roc RTU 3/2", {"-p", "roc", "--unit", "3", "--group", "2", "--type", "1", "--parameter", "13"}, rocTrace, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("-");
        const auto r = cli(args, c.trace);
        // Builds the decode page from c.args[0] and c.args[1], so every case's args must begin
        // with "-p" and the protocol name.
        const auto page = cli({"decode", c.args[0], c.args[1], "-"}, c.trace).out;
        if (c.matched.empty()) {
            EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(r.err, "pexiton: search: No match found.\n") << c.name;
        } else {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_EQ(matchTexts(r.out, page), c.matched) << c.name;
        }
    }
}

TEST(ExtractCliRows, RtuPointProtocols) {
    const std::string title = "taplo timestamp,value,delta,EGU\r\n";
    // The bit is set at 1.500 and clear at 2.250. EGU is bit × 2 + 10, giving 12.00 and 10.00. The
    // second delta is 2.250 − 1.500 = 00:00:00.750.
    const std::string vancommBits = "08:00:01.500,1,08:00:01.500,12.00\r\n08:00:02.250,0,00:00:00.750,10.00\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const std::string& trace;
        std::string rows;
    };
    // Series 5: −100 × 2 + 1 = −199 and −150 × 2 + 1 = −299, with delta −50. ROC: 1.0 × 2 + 1 = 3
    // and 1234.5 × 2 + 1 = 2470, with delta 1233.50.
    const std::vector<Case> cases = {
        {"series 5 analog with EGU",
         {"-p", "series5", "--kind", "analog", "--address", "5", "--index", "1", "--egu-multiplier", "2",
          "--egu-offset", "1"},
         series5Trace, "10:00:00.000,-100,0,-199.00\r\n10:00:01.500,-150,-50,-299.00\r\n"},
        {"series 5 without EGU", {"-p", "series5", "--kind", "analog", "--address", "5", "--index", "1"},
         series5Trace, "10:00:00.000,-100,0,-100.00\r\n10:00:01.500,-150,-50,-150.00\r\n"},
        {"series 5 nothing", {"-p", "series5", "--kind", "status", "--address", "5", "--index", "1"}, series5Trace,
         ""},
        // status rows: the delta is the time since the previous row, EGU the bit scaled
        {"vancomm status 2.2 with EGU",
         {"-p", "vancomm", "--kind", "status", "--address", "5", "--index", "2.2", "--egu-multiplier", "2",
          "--egu-offset", "10"},
         vancommTrace, vancommBits},
        {"vancomm with --queries: the same rows",
         {"-p", "vancomm", "--kind", "status", "--address", "5", "--index", "2.2", "--queries", "--egu-multiplier",
          "2", "--egu-offset", "10"},
         vancommTrace, vancommBits},
        {"vancomm analog 12 without EGU", {"-p", "vancomm", "--kind", "analog", "--address", "5", "--index", "12"},
         vancommTrace, "08:00:00.000,-1,0,-1.00\r\n"},
        {"roc float with EGU",
         {"-p", "roc", "--unit", "3", "--group", "1", "--type", "1", "--parameter", "13", "--egu-multiplier", "2",
          "--egu-offset", "1"},
         rocTrace, "10:00:00.200,1.00,0.00,3.00\r\n10:00:01.000,1234.50,1233.50,2470.00\r\n"},
        {"roc RTU 4/1", {"-p", "roc", "--unit", "4", "--group", "1", "--type", "1", "--parameter", "13"}, rocTrace,
         "10:00:00.200,2.50,0.00,2.50\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"extract"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("-");
        const auto r = cli(args, c.trace);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        // Every case must start with the title row. An empty rows string means the title row
        // alone.
        EXPECT_EQ(r.out, title + c.rows) << c.name;
    }
}

// A Modbus/TCP capture of two servers that both answer as unit 255: each row
// of an extract names the server it came from, and --device keeps one.
TEST(ExtractCliDevices, CaptureRowsCarryTheirDevice) {
    using test::PacketSpec;
    test::CaptureWriter w;
    uint32_t seq = 1;  // far apart, so that no segment repeats bytes of another
    // Sends the same query payload to 10.0.0.<server> from clientPort. The response swaps
    // addresses and ports, and its last two bytes hold the value: 0x30, 0x30 gives 48 × 256 + 48 =
    // 12336.
    auto exchange = [&](uint8_t server, uint16_t clientPort, uint8_t hi, uint8_t lo) {
        PacketSpec q;
        q.dst4 = {10, 0, 0, server};
        q.sport = clientPort;
        q.seq = seq += 1000;
        q.payload = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0xFF, 0x03, 0x00, 0x00, 0x00, 0x01};
        PacketSpec r = q;
        std::swap(r.src4, r.dst4);
        std::swap(r.sport, r.dport);
        r.seq = seq += 1000;
        r.payload = {0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0xFF, 0x03, 0x02, hi, lo};
        w.add(q).add(r);
    };
    exchange(2, 1025, 0x30, 0x30);  // 12336
    exchange(3, 1026, 0x00, 0x07);
    exchange(2, 1025, 0x30, 0x31);
    const auto path = std::filesystem::temp_directory_path() / ("pexiton-devices-" + std::to_string(::getpid()));
    // The capture must be written in binary so its bytes reach the file unchanged.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w.bytes.data()),
                                                static_cast<std::streamsize>(w.bytes.size()));
    // The rows without their time column (the capture's time of day).
    auto rows = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"extract", "-p", "modbus", "--modbus-encoding", "tcp", "--address", "255",
                                         "--index", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The capture is read from a file path, not standard input, so --device has devices to
        // match.
        args.push_back(path.string());
        const auto r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        // Drops everything up to the first comma, which is the time column. The '\r' that linesOf
        // keeps stays at each row's end.
        for (const auto& l : linesOf(r.out)) out.push_back(l.substr(l.find(',') + 1));
        return out;
    };
    // The delta runs across servers in capture order: 7 − 12336 = −12329, then 12337 − 7 = 12330.
    EXPECT_EQ(rows({}), (std::vector<std::string>{"value,delta,EGU,device\r", "12336,0,12336.00,10.0.0.2:502\r",
                                                  "7,-12329,7.00,10.0.0.3:502\r", "12337,12330,12337.00,10.0.0.2:502\r"}));
    // An address without a port keeps that server's rows. The delta is then taken over the kept
    // rows only: 12337 − 12336 = 1.
    EXPECT_EQ(rows({"--device", "10.0.0.2"}),
              (std::vector<std::string>{"value,delta,EGU,device\r", "12336,0,12336.00,10.0.0.2:502\r",
                                        "12337,1,12337.00,10.0.0.2:502\r"}));
    EXPECT_EQ(rows({"--device", "10.0.0.3:502"}),
              (std::vector<std::string>{"value,delta,EGU,device\r", "7,0,7.00,10.0.0.3:502\r"}));
    // A port that no server uses leaves only the title row.
    EXPECT_EQ(rows({"--device", "10.0.0.3:503"}), std::vector<std::string>{"value,delta,EGU,device\r"});
    // A search keeps to the device too.
    const auto search = cli({"search", "-p", "modbus", "--modbus-encoding", "tcp", "--rtu", "255", "--device",
                             "10.0.0.3", path.string()});
    EXPECT_EQ(search.status, 0) << search.err;
    size_t matches = 0;  // the query and the response of 10.0.0.3
    // Counts the lines naming RTU 255 in the search output. The expected 2 are one query and one
    // response for 10.0.0.3.
    for (const auto& l : linesOf(search.out)) matches += l.find("RTU: 255") != std::string::npos;
    EXPECT_EQ(matches, 2u) << search.out;
    // A text trace has no devices.
    const auto text = cli({"extract", "-p", "modbus", "--address", "1", "--index", "1", "--device", "10.0.0.3", "-"},
                          modbusTrace);
    // --device on a text trace is refused with status 2, naming standard input in the message.
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.err, "pexiton: --device: standard input is not a capture\n");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace pex
