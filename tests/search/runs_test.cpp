// Search, time-gap, hex and extract runs on small traces. Modbus check codes
// were computed separately; DNP3 frames get theirs from the fixture.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "search/criteria.h"
#include "search/searchRuns.h"
#include "search/textSearch.h"
#include "tests/dnp3/dnpfixture.h"

namespace pex {
namespace {

using test::decodeText;
using test::expectLines;

DecodeCommand decodeOf(Session& s) {
    return [&s] { ASSERT_TRUE(decode(s)); };
}

// Match-marked lines as "Q text" or "R text" (query lines are wrapped in the query marker).
std::vector<std::string> marked(const Session& s) {
    std::vector<std::string> out;
    for (int32_t l : matchLines(s.parsed)) {
        const std::string_view raw = s.parsed.line(l);
        out.push_back((raw.front() == markQuery ? "Q " : "R ") + OutputPage::plainText(raw));
    }
    return out;
}

void setCriteria(Session& s, supported_protocols p, CriteriaKind k, const CriteriaInput& in) {
    applyCriteria(*criteriaMapping(p, k), in, s.search);
}

// A Modbus line over message bytes: the bytes padded to column 27, then the text.
std::string H(std::string hex, const std::string& text) {
    hex.resize(std::max<size_t>(27, hex.size() + 2), ' ');
    return hex + text;
}

// ---- Modbus: value lines by direction

TEST(ModbusSearchRun, ValueLinesFollowTheDirectionOfTheMessage) {
    // Preset single register 10 := 5 and its echo.
    const std::string trace = "Q: 01 06 00 0A 00 05 69 CB\nR: 01 06 00 0A 00 05 69 CB\n";
    const std::string value = H("00 05", "10: 5");
    struct Case {
        const char* name;
        CriteriaInput in;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"only to: the write", {{"rtu", {"1"}}, {"rtu-dir", {"1"}}, {"index", {"10"}}}, {"Q " + value}},
        {"only from: the echo", {{"rtu", {"1"}}, {"rtu-dir", {"2"}}, {"index", {"10"}}}, {"R " + value}},
        {"to or from: both", {{"rtu", {"1"}}, {"rtu-dir", {"0"}}, {"index", {"10"}}}, {"Q " + value, "R " + value}},
        {"any RTU: both", {{"index", {"10"}}}, {"Q " + value, "R " + value}},
        {"another RTU: none", {{"rtu", {"2"}}, {"index", {"10"}}}, {}},
        {"another register: none", {{"index", {"11"}}}, {}},
    };
    for (const auto& c : cases) {
        Session s;
        s.selectedProtocol = protocolMODBUS;
        s.unparsed.lines = splitTextLines(trace);
        setCriteria(s, protocolMODBUS, CriteriaKind::Search, c.in);
        EXPECT_EQ(protocolSearchRun(s, decodeOf(s)), !c.expected.empty()) << c.name;
        expectLines(marked(s), c.expected, c.name);
    }
}

TEST(ModbusSearchRun, ResponseWithoutPollCarriesTheHeaderMatch) {
    Session s;
    s.selectedProtocol = protocolMODBUS;
    s.unparsed.lines = {"R: 01 03 02 00 01 79 84"};
    setCriteria(s, protocolMODBUS, CriteriaKind::Search, {{"rtu", {"1"}}, {"rtu-dir", {"2"}}});
    ASSERT_TRUE(protocolSearchRun(s, decodeOf(s)));
    expectLines(marked(s), {"R " + H("01 03 02", "Resp: RTU: 1 FC: 3 Read Output (Holding) Registers"),
                            "R Poll not in datastream, cannot parse!"});
}

TEST(ModbusExtractRun, WriteQueriesAreExtractedLikeResponses) {
    Session s;
    s.selectedProtocol = protocolMODBUS;
    s.currentTimestamp = 0;
    s.unparsed.lines = {"Q: 01 10 00 0A 00 02 04 00 05 00 06 E3 D3", "R: 01 10 00 0A 00 02 61 CA",
                        "Q: 01 06 00 0A 00 05 69 CB"};
    setCriteria(s, protocolMODBUS, CriteriaKind::Extract,
                {{"address", {"1"}}, {"index", {"11"}}, {"egu-multiplier", {"2"}}, {"egu-offset", {"1"}}});
    extractRun(s, decodeOf(s));
    // register 11 appears in the multiple write only; the single write is register 10
    EXPECT_EQ(s.extracted.toCsv(),
              "taplo timestamp,value,delta,EGU\r\n"
              "00:00:00.000,6,0,13.00\r\n");
    EXPECT_FALSE(s.search.extract.extractActive);
}

// ---- DNP3

TEST(DnpSearchRun, ObjectHeaderClearsTheIndexMatch) {
    using namespace test;
    Session s;
    setCriteria(s, protocolDNP, CriteriaKind::Search, {{"index", {"1"}}});
    s.selectedProtocol = protocolDNP;
    // g30v2 points 0-1, then g1v2 point 5: only analog point 1 is sought
    s.unparsed.lines = splitTextLines(traceLine(
        'R', response({0x1E, 0x02, 0x00, 0x00, 0x01, 0x01, 0x05, 0x00, 0x01, 0x06, 0x00, 0x01, 0x02, 0x00, 0x05,
                       0x05, 0x01})));
    ASSERT_TRUE(protocolSearchRun(s, decodeOf(s)));
    std::vector<std::string> found;
    for (int32_t l : matchLines(s.parsed)) found.push_back(textOf(OutputPage::plainText(s.parsed.line(l))));
    expectLines(found, {"AI 1 = 6 [Online]"});
}

TEST(DnpExtractRun, ClassScanRowThenPointRow) {
    using namespace test;
    Session s;
    s.selectedProtocol = protocolDNP;
    setCriteria(s, protocolDNP, CriteriaKind::Extract,
                {{"address", {"1"}}, {"index", {"1"}}, {"kind", {"1"}}, {"class-scans", {""}}});
    s.unparsed.lines = splitTextLines("12:30:45.250\n" + traceLine('Q', request(0x01, {0x3C, 0x02, 0x06})) +
                                      "12:30:46.000\n" +
                                      traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x08, 0x00})));
    extractRun(s, decodeOf(s));
    // the class-scan row is written at the response's link header; the point row after it
    // compares with a value that is no number, so its delta is 0
    EXPECT_EQ(s.extracted.toCsv(),
              "taplo timestamp,value,delta,EGU,obj ID,point time,point status\r\n"
              "12:30:45.250,Class scan: 1,-,-,60,,\r\n"
              "12:30:46.000,8,0,8.00,30,,Online\r\n");
}

// The row texts of an object: the value after "= ", the status inside "[...]",
// the time after "time: " or the relative time; a float has no delta or EGU.
TEST(DnpExtractRun, ValueStatusAndTimeTexts) {
    using namespace test;
    const Bytes time = {0x8E, 0xD8, 0x20, 0xC8, 0x8C, 0x01};  // 2024-01-02 03:04:05.006
    // g32v3 point 5 = 300 and g2v3 point 7 = 0, 16 ms relative; then g32v7 point 5 = 2.5
    const std::string trace =
        traceLine('R', response(cat({{0x20, 0x03, 0x17, 0x01, 0x05, 0x01, 0x2C, 0x01, 0x00, 0x00}, time,
                                     {0x02, 0x03, 0x17, 0x01, 0x07, 0x01, 0x10, 0x00}}))) +
        traceLine('R', response(cat({{0x20, 0x07, 0x17, 0x01, 0x05, 0x01, 0x00, 0x00, 0x20, 0x40}, time}), 0xC1, 0xC1));
    auto extract = [&](const char* index, const char* kind) {
        Session s;
        s.selectedProtocol = protocolDNP;
        s.unparsed.lines = splitTextLines(trace);
        setCriteria(s, protocolDNP, CriteriaKind::Extract, {{"address", {"1"}}, {"index", {index}}, {"kind", {kind}}});
        extractRun(s, decodeOf(s));
        return s.extracted.toCsv();
    };
    const std::string titles = "taplo timestamp,value,delta,EGU,obj ID,point time,point status\r\n";
    EXPECT_EQ(extract("5", "1"), titles +
                                     "00:00:00.000,300,0,300.00,32,2024-01-02 03:04:05.006,Online\r\n"
                                     "00:00:00.000,2.50,-,-,32,2024-01-02 03:04:05.006,Online\r\n");
    EXPECT_EQ(extract("7", "0"), titles + "00:00:00.000,0,0,0.00,2,16,Online\r\n");
}

// ---- the rows of the grid

TEST(ExtractRows, DeltaAndEguOfEachValueKind) {
    Session s;
    s.startExtractRun(true);
    s.search.extract.extractMultiplier = 2;
    s.search.extract.extractOffset = 1;
    auto at = [&s](int64_t ms) { s.currentTimestamp = static_cast<double>(ms) / 86400000.0; };
    at(1000);
    s.add_extractedData(int64_t{100});  // after the title row: delta 0
    s.add_extractedData(int64_t{130});
    s.add_extractedData(1500.5);
    s.add_extractedData(2000.0);  // reads "1,500.50" back with its separator
    s.add_extractedData(uint64_t{18446744073709551615u});  // "2,000.00" is no integer: delta 0
    s.add_extractedData(int64_t{-5});                      // a difference beyond 64 bits
    s.add_extractedData(std::string("Func 3"));            // 1 s after the start of the run
    at(3500);
    s.add_extractedData(std::string("42"));
    s.add_extractedData(std::string("1.5"), 30, "2024-01-02 03:04:05.006", "Online");
    s.add_extractedData(std::string("7"), 30, "", "");
    s.endExtractRun();
    EXPECT_EQ(s.extracted.rowCount(), 10 + 2);
    // The grid shows numbers with separators; the CSV is for programs.
    EXPECT_EQ(s.extracted.cell(1, 3), "1,500.50");
    EXPECT_EQ(s.extracted.toCsv(),
              "taplo timestamp,value,delta,EGU,obj ID,point time,point status\r\n"
              "00:00:01.000,100,0,201.00,,,\r\n"
              "00:00:01.000,130,30,261.00,,,\r\n"
              "00:00:01.000,1500.50,1370.50,3002.00,,,\r\n"
              "00:00:01.000,2000.00,499.50,4001.00,,,\r\n"
              "00:00:01.000,18446744073709551615,0,3.7E19,,,\r\n"
              "00:00:01.000,-5,-18446744073709551620,-9.00,,,\r\n"
              "00:00:01.000,Func 3,00:00:01.000,-,,,\r\n"
              "00:00:03.500,42,00:00:02.500,85.00,,,\r\n"
              "00:00:03.500,1.5,-,-,30,2024-01-02 03:04:05.006,Online\r\n"
              "00:00:03.500,7,0,15.00,30,,\r\n");
}

TEST(ExtractRun, EndsWhenTheDecodeFails) {
    Session s;
    s.selectedProtocol = protocolMODBUS;
    EXPECT_THROW(extractRun(s, [] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_FALSE(s.search.extract.extractActive);
    EXPECT_EQ(s.extracted.rowCount(), 2);
    EXPECT_EQ(s.extracted.toCsv(), "taplo timestamp,value,delta,EGU\r\n");
}

// ---- time gaps

TEST(TimeGapRun, GapsBetweenTimestampLines) {
    struct Case {
        const char* name;
        int32_t threshold;
        std::vector<std::string> times;
        std::vector<std::string> gaps;  // expected gap lines, each followed by the timestamp it precedes
    };
    const std::vector<Case> cases = {
        {"400 ms apart", 500, {"10:00:00.000", "10:00:00.400"}, {}},
        {"600 ms apart", 500, {"10:00:00.000", "10:00:00.600", "10:00:01.200"},
         {"Time gap exceeds threshhold: 600", "10:00:00.600", "Time gap exceeds threshhold: 600", "10:00:01.200"}},
        {"1500 ms apart", 1000, {"10:00:00.000", "10:00:01.500"}, {"Time gap exceeds threshhold: 1500", "10:00:01.500"}},
        // 44.865 s is not exact in binary: truncated it would read 44864
        {"exact milliseconds", 500, {"00:00:44.364", "00:00:44.865"},
         {"Time gap exceeds threshhold: 501", "00:00:44.865"}},
        {"first time at midnight", 500, {"00:00:00.000", "00:00:00.600"},
         {"Time gap exceeds threshhold: 600", "00:00:00.600"}},
        {"equal to the threshold", 500, {"10:00:00.000", "10:00:00.500"}, {}},
        {"over midnight", 500, {"23:59:59.800", "00:00:00.400"}, {}},
    };
    for (const auto& c : cases) {
        Session s;
        s.selectedProtocol = protocolHEXASCII;
        for (const auto& t : c.times) {
            s.unparsed.lines.push_back(t);
            s.unparsed.lines.push_back("Q: 01");
        }
        EXPECT_EQ(timeGapSearchRun(s, c.threshold, decodeOf(s)), !c.gaps.empty()) << c.name;
        // each gap line and the line after it, that line cut to its time
        std::vector<std::string> got;
        for (int32_t l : matchLines(s.parsed)) {
            got.push_back(OutputPage::plainText(s.parsed.line(l)));
            got.push_back(std::string(s.parsed.line(l + 1).substr(0, 12)));
        }
        expectLines(got, c.gaps, c.name);
    }
}

TEST(TimeGapRun, MeasuredWithinOneRun) {
    Session s;
    s.selectedProtocol = protocolHEXASCII;
    s.unparsed.lines = {"10:00:00.000", "Q: 01"};
    EXPECT_FALSE(timeGapSearchRun(s, 500, decodeOf(s)));
    s.unparsed.lines = {"11:00:00.000", "Q: 01"};  // another trace, an hour later
    EXPECT_FALSE(timeGapSearchRun(s, 500, decodeOf(s)));
}

// ---- hex and ASCII patterns in the HEX-ASCII dump

// n bytes "AA" as a dump line's hex column or a trace line's bytes.
std::string aas(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += i ? " AA" : "AA";
    return t;
}

TEST(HexSearchRun, PatternsInEachDirectionAcrossLinesAndGroups) {
    const std::vector<std::string> mixed = {"Q: 01 02 03", "R: 68 04", "Q: 04 05"};
    struct Case {
        const char* name;
        std::vector<std::string> trace;
        CriteriaInput in;
        std::vector<std::string> expected;  // hex columns of the marked dump lines
    };
    const std::vector<Case> cases = {
        {"across groups of one direction", mixed, {{"hex", {"03 04"}}}, {"Q 01 02 03"}},
        {"longer across groups", mixed, {{"hex", {"02 03 04 05"}}}, {"Q 01 02 03"}},
        {"in the other direction", mixed, {{"hex", {"68"}}}, {"R 68 04"}},
        {"never across directions", mixed, {{"hex", {"04 04"}}}, {}},
        {"overlapping, first line only", {"Q: " + aas(21)}, {{"hex", {"AA AA"}}}, {"Q " + aas(20)}},
        {"overlapping into the next line", {"Q: " + aas(22)}, {{"hex", {"AA AA"}}}, {"Q " + aas(20), "Q " + aas(2)}},
        {"ASCII exactly", {"Q: 41 42 61"}, {{"ascii", {"Ba"}}}, {"Q 41 42 61"}},
        {"ASCII case matters", {"Q: 41 42 61"}, {{"ascii", {"ab"}}}, {}},
    };
    for (const auto& c : cases) {
        Session s;
        s.selectedProtocol = protocolHEXASCII;
        s.unparsed.lines = c.trace;
        setCriteria(s, protocolHEXASCII, CriteriaKind::Search, c.in);
        EXPECT_EQ(protocolSearchRun(s, decodeOf(s)), !c.expected.empty()) << c.name;
        std::vector<std::string> got;
        for (auto m : marked(s)) {
            m = m.substr(0, m.find('|'));
            while (!m.empty() && m.back() == ' ') m.pop_back();
            got.push_back(m);
        }
        expectLines(got, c.expected, c.name);
    }
}

// ---- navigation and plain text

TEST(MatchNavigation, MatchLinesOnlyAndTheirNeighbours) {
    Session s;
    s.addline_parser("a parser note");  // emphasis marker, but no match
    s.addline_with_match_indicator(Q, Q, "first", 0, 0);
    s.addline_normal(Q, R, "plain");
    s.addline_with_match_indicator(Q, R, "second", 0, 0);
    const auto lines = matchLines(s.parsed);
    EXPECT_EQ(lines, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(nextMatchLine(lines, -1, true), 2);
    EXPECT_EQ(nextMatchLine(lines, 2, true), 4);
    EXPECT_EQ(nextMatchLine(lines, 4, true), std::nullopt);
    EXPECT_EQ(nextMatchLine(lines, 4, false), 2);
    EXPECT_EQ(nextMatchLine(lines, 2, false), std::nullopt);
}

TEST(TextSearch, AnyCaseMarkersIgnored) {
    const std::vector<std::string> lines = {"\x03Query:  RTU: 1\x03", "resp \xC3\x84" "BC", "abc abc"};
    const LineAt at = [&](int32_t i) { return std::string_view(lines[static_cast<size_t>(i)]); };
    auto find = [&](std::string_view needle, int32_t line, int32_t offset, bool forward) {
        const auto h = findText(at, 3, needle, line, offset, forward);
        return h ? std::vector<int32_t>{h->line, h->offset, h->length} : std::vector<int32_t>{};
    };
    EXPECT_EQ(find("rtu", 0, 0, true), (std::vector<int32_t>{0, 9, 3}));
    EXPECT_EQ(find("\xC3\xA4" "bc", 0, 0, true), (std::vector<int32_t>{1, 5, 4}));  // "äbc" finds "ÄBC"
    EXPECT_EQ(find("ABC", 2, 1, true), (std::vector<int32_t>{2, 4, 3}));
    EXPECT_EQ(find("abc", 2, 4, false), (std::vector<int32_t>{2, 0, 3}));
    EXPECT_EQ(find("abc", 2, 0, false), std::vector<int32_t>{});
    EXPECT_EQ(find("zzz", 0, 0, true), std::vector<int32_t>{});

    Session s;
    for (const auto& l : lines) s.parsed.append(l, rowRecord{});
    EXPECT_EQ(textMatchLines(s.parsed, "RTU: 1"), (std::vector<int32_t>{0}));
    EXPECT_EQ(textMatchLines(s.parsed, "BC"), (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace pex
