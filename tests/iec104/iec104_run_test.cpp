// IEC 60870-5-104 decoder: counters, byte references, protocol search, data
// extract, the example traces and the real captures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

std::string T(const std::string& text) { return std::string(54, ' ') + text; }

// Float measurements, SQ = 1, common address 1, addresses 1000-1002.
const std::string floatsSq =
    "R: 68 1C 00 00 00 00 0D 83 14 00 01 00 E8 03 00 00 00 80 3F 00 00 00 00 40 00 00 00 40 40 80\n";

// What a decoded trace of well-formed APDUs must look like: no extraneous or
// short frames (bar the lone keep-alive octets a capture may hold), every
// announced object decoded, no object bytes left undecoded.
struct DecodeSummary {
    int apdus = 0;
    int announcedObjects = 0;
    int decodedObjects = 0;
    int hexOnlyLines = 0;
    int keepAliveBytes = 0;
    int otherExtraneousLines = 0;
};

DecodeSummary summarize(const Session& s) {
    static const std::regex countRe("obj count: (\\d+)$");
    static const std::regex objectRe("^ {54}\\d+: |^[0-9A-F]{2} .{51}\\d+: ");
    DecodeSummary d;
    for (const auto& line : pageLines(s)) {
        std::smatch m;
        if (line.find("-Format:") != std::string::npos) ++d.apdus;
        if (std::regex_search(line, m, countRe)) d.announcedObjects += std::stoi(m[1]);
        if (std::regex_search(line, objectRe)) ++d.decodedObjects;
        if (line.find("(extraneous:") != std::string::npos) {
            // Keep-alive octets; the pcap driver joins consecutive ones while
            // the decoder waits for a whole APCI.
            static const std::regex keepAliveRe("^(00 )+  \\(extraneous:\\d+\\)$");
            if (std::regex_match(line, keepAliveRe))
                ++d.keepAliveBytes;
            else
                ++d.otherExtraneousLines;
        } else if (line.size() == 54 && line[0] != ' ') {
            ++d.hexOnlyLines;
        }
    }
    return d;
}

TEST(Iec104Run, CountersAndByteReferences) {
    Session s;
    decodeText(s, protocolIEC104,
               "Q: 68 02 07 00 68 04 43 00 00 00\n"
               "R: 68 04 83 00 00 00\n"
               "R: 68 28 00 00 00 00 24 02 14 00 01 00 0B 00 00 00 00 00 40 00 31 10 17 08 84 07 0D "
               "0C 00 00 00 00 40 40 00 31 10 17 08 84 07 0D\n");
    const auto& st = s.parseStats;
    EXPECT_EQ(st.shortMessages, 1);
    EXPECT_EQ(st.goodMessages[Q], 1);  // the short frame is not a good message
    EXPECT_EQ(st.goodMessages[R], 2);
    EXPECT_EQ(st.totalMessages[Q], 2);
    EXPECT_EQ(st.totalMessages[R], 2);
    // Each byte is shown, and counted, exactly once.
    EXPECT_EQ(st.protoBytes[Q], 10);
    EXPECT_EQ(st.protoBytes[R], 6 + 42);
    EXPECT_EQ(st.protoBytes[X], 0);

    // The response group starts again at trace index 0: TESTFR-CON at 0, the
    // I frame at 6 (APCI line, header line, type and cause lines, two chunks).
    const auto& p = s.parsed;
    ASSERT_EQ(p.lineCount(), 13);
    const struct {
        int32_t line, index, count;
    } refs[] = {{0, 0, 4}, {2, 4, 6}, {4, 0, 6}, {6, 6, 6}, {7, 12, 6}, {8, 0, 0}, {9, 0, 0}, {10, 18, 18}, {11, 36, 12}};
    for (const auto& r : refs) {
        EXPECT_EQ(p.row(r.line).LineIndex, r.index) << "line " << r.line;
        EXPECT_EQ(p.row(r.line).LineCount, r.count) << "line " << r.line;
    }
    EXPECT_EQ(p.row(10).Dir, Q);  // the trace array the index refers to
}

TEST(Iec104Run, ContinuationLinesShowNoBytes) {
    Session s;
    decodeText(s, protocolIEC104, floatsSq);
    const auto& p = s.parsed;
    ASSERT_EQ(pageLines(s)[5], T("1001: = 2.00 "));
    EXPECT_EQ(p.row(4).LineIndex, 12);
    EXPECT_EQ(p.row(4).LineCount, 18);
    EXPECT_EQ(p.row(5).LineCount, 0);
    EXPECT_EQ(p.row(6).LineCount, 0);
}

TEST(Iec104Run, ProtocolSearchMarksObjectLines) {
    const std::string beyond =
        "R: 68 1E 00 00 00 00 64 01 07 00 01 00 00 00 00 14 EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE\n";
    const std::string giLine = "00 00 00 14 EE EE EE EE EE EE EE EE EE EE EE EE EE EE 0: STATION-INTERROGATION_GLOBAL";
    std::string eeLine = "EE EE";
    eeLine.resize(54, ' ');
    const struct {
        const char* name;
        searchModeType mode;
        int32_t type, index, address;
        std::string trace;
        std::vector<std::string> marked;
    } cases[] = {
        {"common address", searchProtocol, 13, 1001, 1, floatsSq, {T("1001: = 2.00 ")}},
        {"originator address", searchProtocol, 13, 1002, 0, floatsSq, {T("1002: = 3.00 INVALID")}},
        {"other address", searchProtocol, 13, 1001, 2, floatsSq, {}},
        {"other type", searchProtocol, 9, 1001, 1, floatsSq, {}},
        {"no protocol search", searchText, 13, 1001, 1, floatsSq, {}},
        // The bytes-only line after a matching object is marked as well.
        {"bytes after a match", searchProtocol, 100, 0, 1, beyond, {giLine, eeLine}},
    };
    for (const auto& c : cases) {
        Session s;
        s.search.searchMode = c.mode;
        s.search.criteria.searchObjectType = c.type;
        s.search.criteria.searchIndex = c.index;
        s.search.criteria.searchAddress = c.address;
        decodeText(s, protocolIEC104, c.trace);
        expectLines(markedLines(s), c.marked, c.name);
        EXPECT_EQ(s.search.searchMatchFound, !c.marked.empty()) << c.name;
    }
}

TEST(Iec104Run, ExtractRowsForMatchingObjects) {
    Session s;
    auto& ex = s.search.extract;
    ex.extractActive = true;
    ex.extractObjectType = 30;
    ex.extractIndex = 100;
    ex.extractAddress = 7;
    s.extracted.setTitles(true);
    decodeText(s, protocolIEC104,
               "09:15:00.250\n"
               // type 30, common address 7, IOA 100, off then on with INVALID
               "R: 68 15 00 00 00 00 1E 01 03 00 07 00 64 00 00 00 39 30 1E 0E 25 03 18\n"
               "R: 68 15 02 00 00 00 1E 01 03 00 07 00 64 00 00 81 3A 30 1E 0E 25 03 18\n"
               // other common address, other type, other address: no rows
               "R: 68 15 04 00 00 00 1E 01 03 00 08 00 64 00 00 01 39 30 1E 0E 25 03 18\n"
               "R: 68 0E 06 00 00 00 01 01 03 00 07 00 64 00 00 01\n"
               "R: 68 15 08 00 00 00 1E 01 03 00 07 00 65 00 00 01 39 30 1E 0E 25 03 18\n");
    ASSERT_EQ(ex.extractRowCount, 2);
    const std::vector<std::vector<std::string>> rows = {
        {"09:15:00.250", "0", "0", "0.00", "30", "2024-03-05 14:30:12.345", ""},
        {"09:15:00.250", "1", "1", "1.00", "30", "2024-03-05 14:30:12.346", "INVALID"},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(s.extracted.cell(c, r + 1), rows[r][c]) << "row " << r + 1 << " col " << c;
}

TEST(Iec104Run, ExtractRowOfFloatAndCounter) {
    Session s;
    auto& ex = s.search.extract;
    ex.extractActive = true;
    ex.extractObjectType = 13;
    ex.extractIndex = 1001;
    ex.extractAddress = 1;
    decodeText(s, protocolIEC104, floatsSq);
    ASSERT_EQ(ex.extractRowCount, 1);
    EXPECT_EQ(s.extracted.cell(1, 1), "2.00");
    EXPECT_EQ(s.extracted.cell(2, 1), "-");
    EXPECT_EQ(s.extracted.cell(4, 1), "13");
    EXPECT_EQ(s.extracted.cell(5, 1), "");

    Session c;
    c.search.extract = ex;
    c.search.extract.extractRowCount = 0;
    c.search.extract.extractObjectType = 15;
    c.search.extract.extractIndex = 15;
    decodeText(c, protocolIEC104, "R: 68 12 00 00 00 00 0F 01 25 00 01 00 0F 00 00 A0 86 01 00 65\n");
    ASSERT_EQ(c.search.extract.extractRowCount, 1);
    EXPECT_EQ(c.extracted.cell(1, 1), "100000");
    EXPECT_EQ(c.extracted.cell(6, 1), "seq=5OVERLFOWADJUSTED");
}

// The value column holds the element's value only (no "= ", never the whole
// element text), the point time the object's own time tag, the status its
// quality; a step position's transient flag goes with its quality.
TEST(Iec104Run, ExtractColumnsOfEachElement) {
    const std::string time = "2024-01-01 10:05:10.000";
    const struct {
        int type, index;
        std::string trace;
        std::string value, egu, pointTime, quality;
    } cases[] = {
        {104, 0, "Q: 68 0F 00 00 00 00 68 01 06 00 0A 00 00 00 00 AA 55", "21930", "21,930.00", "", ""},
        {107, 0, "Q: 68 16 00 00 00 00 6B 01 06 00 0A 00 00 00 00 34 12 10 27 05 0A 01 01 18", "4660", "4,660.00",
         time, ""},
        {58, 7, "Q: 68 15 00 00 00 00 3A 01 06 00 0A 00 07 00 00 81 10 27 05 0A 01 01 18", "ON/DEFAULT-MODE/SELECT",
         "-", time, ""},
        {59, 7, "Q: 68 15 00 00 00 00 3B 01 06 00 0A 00 07 00 00 82 10 27 05 0A 01 01 18", "ON/DEFAULT-MODE/SELECT",
         "-", time, ""},
        {60, 7, "Q: 68 15 00 00 00 00 3C 01 06 00 0A 00 07 00 00 01 10 27 05 0A 01 01 18",
         "LOWER/DEFAULT-MODE/EXECUTE", "-", time, ""},
        {45, 7, "Q: 68 0E 00 00 00 00 2D 01 06 00 0A 00 07 00 00 00", "OFF/DEFAULT-MODE/EXECUTE", "-", "", ""},
        {100, 0, "Q: 68 0E 00 00 00 00 64 01 06 00 0A 00 00 00 00 14", "STATION-INTERROGATION_GLOBAL", "-", "", ""},
        // A clock synchronisation carries a time and no value.
        {103, 0, "Q: 68 14 00 00 00 00 67 01 06 00 0A 00 00 00 00 10 27 05 0A 01 01 18", "", "-", time, ""},
        {5, 5, "R: 68 0F 00 00 00 00 05 01 03 00 0A 00 05 00 00 85 10", "5", "5.00", "", "TRANSIENT BLOCKED"},
        {6, 5, "R: 68 12 00 00 00 00 06 01 03 00 0A 00 05 00 00 02 00 10 27 05", "2", "2.00",
         "1899-12-30 00:05:10.000", ""},
        {32, 5, "R: 68 16 00 00 00 00 20 01 03 00 0A 00 05 00 00 83 00 10 27 05 0A 01 01 18", "3", "3.00", time,
         "TRANSIENT"},
    };
    for (const auto& c : cases) {
        Session s;
        auto& ex = s.search.extract;
        ex.extractActive = true;
        ex.extractAddress = 10;
        ex.extractIndex = c.index;
        ex.extractObjectType = c.type;
        decodeText(s, protocolIEC104, c.trace + "\n");
        const std::string name = "type " + std::to_string(c.type);
        ASSERT_EQ(ex.extractRowCount, 1) << name;
        EXPECT_EQ(s.extracted.cell(1, 1), c.value) << name;
        EXPECT_EQ(s.extracted.cell(3, 1), c.egu) << name;
        EXPECT_EQ(s.extracted.cell(4, 1), std::to_string(c.type)) << name;
        EXPECT_EQ(s.extracted.cell(5, 1), c.pointTime) << name;
        EXPECT_EQ(s.extracted.cell(6, 1), c.quality) << name;
    }
}

TEST(Iec104Run, ExampleTracesDecodeCleanly) {
    const std::filesystem::path dir = std::filesystem::path(PEX_SOURCE_DIR) / "examples";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("iec104-", 0) != 0) continue;
        ++files;
        Session s;
        ASSERT_TRUE(readTextLines(e.path().string(), s.unparsed.lines)) << name;
        s.selectedProtocol = protocolIEC104;
        ASSERT_TRUE(decode(s));
        const DecodeSummary d = summarize(s);
        EXPECT_GT(d.apdus, 0) << name;
        EXPECT_EQ(s.parseStats.shortMessages, 0) << name;
        EXPECT_EQ(s.parseStats.totalMessages[X], 0) << name;
        EXPECT_EQ(d.decodedObjects, d.announcedObjects) << name;
        EXPECT_EQ(d.hexOnlyLines, 0) << name;
        EXPECT_EQ(s.parseStats.goodMessages[Q] + s.parseStats.goodMessages[R], d.apdus) << name;
    }
    EXPECT_GE(files, 4);
}

// The shared captures through pcap import: every APDU framed, every object
// decoded, no stray bytes but the one-octet TCP keep-alives of iec104-2.
TEST(Iec104Run, RealCapturesDecodeCleanly) {
    const char* env = std::getenv("PEX_CORPUS_DIR");
    const std::filesystem::path dir = std::filesystem::path(env ? env : PEX_CORPUS_DIR) / "pcap";
    if (!std::filesystem::exists(dir / "iec104-1.pcap")) GTEST_SKIP() << "IEC 104 captures not found in " << dir;
    // APDUs and objects as counted by an independent dissector.
    const struct {
        const char* file;
        int apdus;
        int objects;
    } files[] = {{"iec104-1.pcap", 115, 175}, {"iec104-2.pcap", 169, 121}, {"iec104-3.pcap", 235, 317}};
    for (const auto& f : files) {
        Session s;
        s.options.pcap.portFilter = true;
        s.options.pcap.port = 2404;
        ASSERT_TRUE(loadFile(s, (dir / f.file).string())) << f.file;
        s.selectedProtocol = protocolIEC104;
        ASSERT_TRUE(decode(s));
        const DecodeSummary d = summarize(s);
        // A retransmitted segment may be decoded twice; nothing may be lost.
        EXPECT_GE(d.apdus, f.apdus) << f.file;
        EXPECT_GE(d.announcedObjects, f.objects) << f.file;
        EXPECT_EQ(d.decodedObjects, d.announcedObjects) << f.file;
        EXPECT_EQ(d.hexOnlyLines, 0) << f.file;
        EXPECT_EQ(d.otherExtraneousLines, 0) << f.file;
        EXPECT_EQ(s.parseStats.shortMessages, 0) << f.file;
        const auto& g = s.parseStats.goodMessages;
        EXPECT_EQ(g[Q] + g[R] + g[U] + g[X], d.apdus) << f.file;
    }
}

}  // namespace
}  // namespace pex::test
