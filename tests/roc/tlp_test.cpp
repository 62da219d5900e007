// TLP opcodes 167, 180 and 181: every data type, parameters without a
// definition, unknown point types, protocol search and data extract.
#include "tests/roc/rocfixture.h"
#include "tests/support/tempdir.h"

namespace pex::test {
namespace {

// Little-endian 32-bit floats: the tests below expect `one` to print as "1.00" and `twoHalf` to be
// extracted as 2.50.
const Bytes one = {0x00, 0x00, 0x80, 0x3F};
const Bytes twoHalf = {0x00, 0x00, 0x20, 0x40};
const Bytes big = {0x00, 0x50, 0x9A, 0x44};  // 1234.5

// Copies the text's bytes and pads them with zeros up to size, the way a fixed-width STRINGn field
// holds them; a longer text would be cut to size. For example, chars("T-7", 6) gives 54 2D 37 00
// 00 00.
Bytes chars(const std::string& text, size_t size) {
    Bytes b(text.begin(), text.end());
    b.resize(size, 0);
    return b;
}

// The lines of a text field without label: columns of 7 bytes, the characters after the last one.
std::vector<std::string> fieldLines(const Bytes& bytes, const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // A whole 7-byte row is emitted only while more than 7 bytes remain, so the last row holds 1
    // to 7 bytes and carries the text; a 20-byte field gives rows of 7, 7 and 6. The subtraction
    // cannot wrap, because at stays below the size inside the loop.
    for (; bytes.size() - at > 7; at += 7) lines.push_back(L(hex(bytes, at, 7), ""));
    lines.push_back(L(hex(bytes, at), text));
    return lines;
}

// A data folder whose RocInfoTable.csv gives point type 11 (no rows built in)
// a 6- and an 8-character string and a signed 32-bit value.
struct Tank11Folder {
    TempDir dir{"pexiton-roc"};
    Tank11Folder() {
        // Each row is point type, parameter, data type and quoted name, so these three rows define
        // (11,0,0), (11,0,1) and (11,0,2) for any session that points its database location at
        // this folder.
        dir.write("RocInfoTable.csv", "11,0,STRING6,\"Tank Id\"\n11,1,STRING8,\"Product\"\n11,2,INT32,\"Offset\"\n");
    }
};

TEST(RocTlp, EveryDataTypeInAParameterResponse) {
    // One parameter: its 3-byte TLP, its raw value bytes, the TLP line expected, and the value
    // lines expected under it.
    struct Entry {
        Bytes tlp, value;
        std::string tlpText;
        std::vector<std::string> valueLines;
    };
    // Each text is padded to its STRINGn width. The 20-, 30- and 40-byte fields span several
    // 7-byte hex rows, so their lines come from fieldLines instead of being written out by hand.
    const Bytes station = chars("North Yard Station", 20), desc = chars("Run 1 orifice 6 inch", 30),
                command = chars("ATZ", 40), serial = chars("SN0012345678", 12);
    const std::vector<Entry> entries = {
        {{6, 0, 8}, {0x41}, "TLP: (6,0,8) -- STRING1 -- PID -- Prim Switch Mode", {L("41", "A")}},
        {{57, 0, 0}, {0x4A, 0x4F, 0x45}, "TLP: (57,0,0) -- STRING3 -- LCD Logon Securities -- Operator Id",
         {L("4A 4F 45", "JOE")}},
        {{11, 0, 0}, chars("T-7", 6), "TLP: (11,0,0) -- STRING6 -- Tank Parameters -- Tank Id",
         {L("54 2D 37 00 00 00", "T-7")}},
        {{11, 0, 1}, chars("Crude A", 8), "TLP: (11,0,1) -- STRING8 -- Tank Parameters -- Product",
         {L("43 72 75 64 65 20 41", ""), L("00", "Crude A")}},
        {{1, 0, 0}, chars("TT-101", 10), "TLP: (1,0,0) -- STRING10 -- Discrete Input -- Point Tag Id.",
         {L("54 54 2D 31 30 31 00", ""), L("00 00 00", "TT-101")}},
        {{15, 0, 14}, serial, "TLP: (15,0,14) -- STRING12 -- System Variables -- Unit Serial Num",
         {L("53 4E 30 30 31 32 33", ""), L("34 35 36 37 38", "SN0012345678")}},
        {{15, 0, 2}, station, "TLP: (15,0,2) -- STRING20 -- System Variables -- Station Name",
         fieldLines(station, "North Yard Station")},
        {{7, 0, 13}, desc, "TLP: (7,0,13) -- STRING30 -- AGA Flow Parameters -- Meter Run Pnt Desc",
         fieldLines(desc, "Run 1 orifice 6 inch")},
        {{14, 0, 18}, command, "TLP: (14,0,18) -- STRING40 -- Communication Port -- CFG Command",
         fieldLines(command, "ATZ")},
        {{1, 0, 3}, {0x05}, "TLP: (1,0,3) -- BINARY -- Discrete Input -- Modes", {L("05", "00000101")}},
        {{1, 0, 1}, {0xC8}, "TLP: (1,0,1) -- UINT8 -- Discrete Input -- Filter", {L("C8", "200")}},
        {{1, 0, 8}, {0xFE, 0xFF}, "TLP: (1,0,8) -- INT16 -- Discrete Input -- Pulse Width 0", {L("FE FF", "-2")}},
        {{1, 0, 10}, {0xFE, 0xFF}, "TLP: (1,0,10) -- UINT16 -- Discrete Input -- Max Time Pulse",
         {L("FE FF", "65534")}},
        {{11, 0, 2}, {0xFE, 0xFF, 0xFF, 0xFF}, "TLP: (11,0,2) -- INT32 -- Tank Parameters -- Offset",
         {L("FE FF FF FF", "-2")}},
        {{1, 0, 5}, {0xFE, 0xFF, 0xFF, 0xFF}, "TLP: (1,0,5) -- UINT32 -- Discrete Input -- Accumulated Value",
         {L("FE FF FF FF", "4294967294")}},
        {{6, 0, 4}, {0x03, 0x00, 0x0E}, "TLP: (6,0,4) -- TLP -- PID -- Prim Input Pnt",
         {L("03 00 0E", "---TLP: (3,0,14)")}},
        {{1, 0, 13}, one, "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU", {L("00 00 80 3F", "1.00")}},
        {{98, 0, 43}, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "TLP: (98,0,43) -- ROC_DOUBLE -- Soft Point Parameters -- Double 1",
         {L("00 00 00 00 00 00 F8 3F", "1.50")}},
    };
    // The payload is a count byte (here 18) followed by each TLP and its value, with no length per
    // entry, so each value's size must come from its data type before the next TLP can be found.
    Bytes data{static_cast<uint8_t>(entries.size())};
    std::vector<std::string> lines{L(hex({data[0]}), "Number of Points: " + std::to_string(entries.size()))};
    for (const auto& e : entries) {
        data = cat({data, e.tlp, e.value});
        lines.push_back(L(hex(e.tlp), e.tlpText));
        lines.insert(lines.end(), e.valueLines.begin(), e.valueLines.end());
    }
    // The folder must outlive both sessions, because their DatabaseLocation points at its
    // directory.
    const Tank11Folder folder;
    // The same bytes go out once as a 180 response and once as a 181 query. Both must decode to
    // identical parameter lines; only the frame direction and the page header differ.
    for (const bool write : {false, true}) {
        const Bytes f = write ? query(181, data) : reply(180, data);
        Session s;
        // This location is what lets the type 11 entries find the Tank Id, Product and Offset
        // definitions that Tank11Folder wrote.
        s.options.DatabaseLocation = folder.dir.dir();
        selectProtocol(s, protocolFISHERROC);
        expectLines(decodeRoc(s, traceLine(write ? 'Q' : 'R', f)),
                    write ? queryPage(f, "181: Set Parameters", lines) : replyPage(f, "180: Request Parameters", lines),
                    write ? "181 query" : "180 response");
    }
}

TEST(RocTlp, ContiguousParameters) {
    const std::string op = "167: Read Contiguous TLPs";
    // The request bytes are point type, logical number, parameter count and first parameter, in
    // that order: request(1, 0, 3, 10) shows as first TLP (1,0,10) with 3 parameters.
    auto request = [](uint8_t t, uint8_t l, uint8_t n, uint8_t p) { return Bytes{t, l, n, p}; };
    // In a 167 reply the values follow the header back to back. E8 03 is parameter 10 as UINT16
    // 1000, the next ten bytes are parameter 11 as STRING10, and 0A 00 is parameter 12. For type
    // 85 from parameter 255, the count runs on to 256, which has no definition, so the second
    // float is never decoded.
    runCases({
        {"request", traceLine('Q', query(167, request(1, 0, 3, 10))),
         queryPage(query(167, request(1, 0, 3, 10)), op, {L("01 00 03 0A", "first TLP: (1,0,10 number of parameters: 3")})},
        {"three parameters from 1/10",
         traceLine('R', reply(167, cat({request(1, 0, 3, 10), {0xE8, 0x03}, chars("ON/OFF", 10), {0x0A, 0x00}}))),
         replyPage(reply(167, cat({request(1, 0, 3, 10), {0xE8, 0x03}, chars("ON/OFF", 10), {0x0A, 0x00}})), op,
                   {L("01 00 03 0A", "first TLP: (1,0,10 number of parameters: 3"),
                    L("E8 03", "1000 -- UINT16 -- Discrete Input -- Max Time Pulse"), L("4F 4E 2F 4F 46 46 00", ""),
                    L("00 00 00", "ON/OFF -- STRING10 -- Discrete Input -- Units"),
                    L("0A 00", "10 -- UINT16 -- Discrete Input -- Scan Period")})},
        // Type 11 has no rows: nothing can be decoded after the first line.
        {"a point type without rows", traceLine('R', reply(167, cat({request(11, 0, 2, 0), {0x01, 0x02}}))),
         replyPage(reply(167, cat({request(11, 0, 2, 0), {0x01, 0x02}})), op,
                   {L("0B 00 02 00", "first TLP: (11,0,0 number of parameters: 2"),
                    T("TLP: (11,0,0) -- Unknown data type, error in config?")})},
        {"past the last parameter of the type", traceLine('R', reply(167, cat({request(85, 1, 2, 255), one, one}))),
         replyPage(reply(167, cat({request(85, 1, 2, 255), one, one})), op,
                   {L("55 01 02 FF", "first TLP: (85,1,255 number of parameters: 2"),
                    L("00 00 80 3F", "1.00 -- ROC_FLOAT -- HART Point Type -- Device 5 Damping Value"),
                    T("TLP: (85,1,256) -- Unknown data type, error in config?")})},
        {"an unknown point type", traceLine('R', reply(167, cat({request(200, 0, 1, 0), one}))),
         replyPage(reply(167, cat({request(200, 0, 1, 0), one})), op,
                   {L("C8 00 01 00", "first TLP: (200,0,0 number of parameters: 1"),
                    T("TLP: (200,0,0) -- Unknown data type, error in config?")})},
    });
}

TEST(RocTlp, ParameterListsStopAtUnknownTypes) {
    // The query lists four TLPs, (1,0,13), (11,0,0), (200,1,2) and (1,0,0). The expected page ends
    // at the third: after an unknown point type, the fourth TLP is not shown.
    const Bytes list = {0x04, 0x01, 0x00, 0x0D, 0x0B, 0x00, 0x00, 0xC8, 0x01, 0x02, 0x01, 0x00, 0x00};
    // Here (11,0,0) decodes as UNDEFINED_TLP, which gives no value size, so the reply stops after
    // that TLP line and the (1,0,13) float behind it is never shown.
    const Bytes undefinedValue = {0x02, 0x0B, 0x00, 0x00, 0x01, 0x01, 0x00, 0x0D, 0x00, 0x00, 0x80, 0x3F};
    // Same layout with point type 200: a 181 query also stops after the TLP line of the unknown
    // type.
    const Bytes unknownType = {0x02, 0xC8, 0x00, 0x00, 0x01, 0x01, 0x00, 0x0D, 0x00, 0x00, 0x80, 0x3F};
    runCases({
        // A type without rows goes on; an unknown point type ends the list.
        {"request list", traceLine('Q', query(180, list)),
         queryPage(query(180, list), "180: Request Parameters",
                   {L("04", "Number of Points: 4"), L("01 00 0D", "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU"),
                    L("0B 00 00", "TLP: (11,0,0) -- UNDEFINED_TLP -- Tank Parameters -- "),
                    L("C8 01 02", "TLP: (200,1,2) -- Unknown Type: 200")})},
        {"value of an undefined parameter", traceLine('R', reply(180, undefinedValue)),
         replyPage(reply(180, undefinedValue), "180: Request Parameters",
                   {L("02", "Number of Points: 2"), L("0B 00 00", "TLP: (11,0,0) -- UNDEFINED_TLP -- Tank Parameters -- ")})},
        {"value of an unknown point type", traceLine('Q', query(181, unknownType)),
         queryPage(query(181, unknownType), "181: Set Parameters",
                   {L("02", "Number of Points: 2"), L("C8 00 00", "TLP: (200,0,0) -- Unknown Type: 200")})},
        {"set acknowledged", traceLine('R', reply(181, {})), replyPage(reply(181, {}), "181: Set Parameters",
                                                                        {T("Remote acknowledge")})},
    });
}

// The lines of a page that carry the match mark.
std::vector<std::string> marked(const Session& s) {
    // Each line holding markEmphasis is returned as plain text, so the expected lines can be
    // compared without the mark itself.
    std::vector<std::string> out;
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
        if (s.parsed.line(i).find(markEmphasis) != std::string_view::npos)
            out.push_back(OutputPage::plainText(s.parsed.line(i)));
    return out;
}

// RTU 3/1 (address 769) and TLP (1,0,13) in every opcode that carries it
// (first in a frame without direction, whose RTU is its destination); RTU 4/1
// answers the same TLP.
std::string searchTrace() {
    // The trace has seven frames, and TLP (1,0,13) is written out in five of them: the bare hex
    // query, the 180 query, the 180 reply after (1,0,12) = 10, the RTU 4/1 reply (2.5) and the 181
    // query (2.5). The 167 reply reads parameters 12 and 13 of (1,0) as 30 and 1234.5. The last
    // 180 reply carries (1,0,0) = "TT-101" and (6,0,4), which holds TLP (3,0,14).
    const Bytes tlp = {0x01, 0x00, 0x0D};
    return hex(query(180, cat({{0x01}, tlp}))) + "\n\n" + traceLine('Q', query(180, cat({{0x01}, tlp}))) + "\n" +
           traceLine('R', reply(180, cat({{0x02, 0x01, 0x00, 0x0C, 0x0A, 0x00}, tlp, one}))) + "\n" +
           traceLine('R', frame(1, 0, 4, 1, 180, cat({{0x01}, tlp, twoHalf}))) + "\n" +
           traceLine('Q', query(181, cat({{0x01}, tlp, twoHalf}))) + "\n" +
           traceLine('R', reply(167, cat({{0x01, 0x00, 0x02, 0x0C, 0x1E, 0x00}, big}))) + "\n" +
           traceLine('R', reply(180, cat({{0x02, 0x01, 0x00, 0x00}, chars("TT-101", 10), {0x06, 0x00, 0x04, 0x03, 0x00, 0x0E}}))) + "\n";
}

TEST(RocTlp, SearchMarksTheLinesOfTheTlp) {
    Session s;
    s.search.searchMode = searchProtocol;
    // Unit 3 and group 1 are packed as unit * 256 + group = 769, the same address the criteria
    // mapping builds from those dialog fields.
    s.search.criteria.searchAddress = 3 * 256 + 1;
    s.search.criteria.searchIndex = 1;
    s.search.criteria.searchSubIndex = 0;
    s.search.criteria.searchParameter = 13;
    decodeRoc(s, searchTrace());
    EXPECT_TRUE(s.search.searchMatchFound);
    // Four TLP lines are marked (bare query, 180 query, 180 reply, 181 query), plus one 167 value
    // line whose TLP (1,0,13) is only implied by the first parameter 12 plus one. The reply from
    // RTU 4/1 is not marked.
    expectLines(marked(s), {L("01 00 0D", "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU"),
                            L("01 00 0D", "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU"),
                            L("01 00 0D", "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU"),
                            L("01 00 0D", "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU"),
                            L("00 50 9A 44", "1,234.50 -- ROC_FLOAT -- Discrete Input -- Zero EU")});

    // Another parameter, or no protocol search, marks nothing.
    Session other;
    other.search = s.search;
    // The copied search still carries the first run's found flag, so it is cleared before it can
    // report anything about this run.
    other.search.searchMatchFound = false;
    other.search.criteria.searchParameter = 14;
    decodeRoc(other, searchTrace());
    EXPECT_FALSE(other.search.searchMatchFound);
    // Only the criteria are copied here, not the searchProtocol mode, and with the criteria alone
    // the same TLP marks no line.
    Session none;
    none.search.criteria = s.search.criteria;
    decodeRoc(none, searchTrace());
    EXPECT_TRUE(marked(none).empty());
}

TEST(RocTlp, ExtractRowsOfFloatsStringsIntegersAndTlps) {
    struct Extract {
        int parameter;
        std::vector<std::vector<std::string>> rows;  // value, delta, EGU
    } cases[] = {
        // 180 response, 181 query and 167 response; RTU 4/1 is not extracted.
        {13, {{"1.00", "0.00", "3.00"}, {"2.50", "1.50", "6.00"}, {"1,234.50", "1,232.00", "2,470.00"}}},
        {12, {{"10", "0", "21.00"}, {"30", "20", "61.00"}}},
        // A string row's delta is the time since the previous string row (here the first, at 00:00).
        {0, {{"TT-101", "00:00:00.000", "-"}}},
    };
    // EGU is value * 2 + 1, from the multiplier and offset set below, and delta is the value minus
    // the previous row's value. For parameter 13, 2.50 - 1.00 = 1.50 and 2.50 * 2 + 1 = 6.00. For
    // parameter 12, 10 gives 21.00, and 30 gives a delta of 20 and 61.00.
    for (const auto& c : cases) {
        Session s;
        s.search.extract.extractActive = true;
        s.search.extract.extractAddress = 769;
        s.search.extract.extractIndex = 1;
        s.search.extract.extractSubIndex = 0;
        s.search.extract.extractParameter = c.parameter;
        s.search.extract.extractMultiplier = 2;
        s.search.extract.extractOffset = 1;
        s.extracted.setTitles(false);
        decodeRoc(s, searchTrace());
        // The row count is asserted first, so the cell loop never reads rows that were not
        // extracted.
        ASSERT_EQ(s.search.extract.extractRowCount, static_cast<int32_t>(c.rows.size())) << c.parameter;
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(s.extracted.cell(col, static_cast<int32_t>(r + 1)), c.rows[r][static_cast<size_t>(col - 1)])
                    << "parameter " << c.parameter << " row " << r + 1 << " column " << col;
    }
    // A TLP value is extracted in its string form.
    Session s;
    s.search.extract.extractActive = true;
    s.search.extract.extractAddress = 769;
    // Point type 6 and parameter 4, with the sub-index left at its default, match the last frame's
    // (6,0,4), whose 3-byte TLP value is stored as text rather than as a number.
    s.search.extract.extractIndex = 6;
    s.search.extract.extractParameter = 4;
    decodeRoc(s, searchTrace());
    ASSERT_EQ(s.search.extract.extractRowCount, 1);
    EXPECT_EQ(s.extracted.cell(1, 1), "TLP: (3,0,14)");
}

}  // namespace
}  // namespace pex::test
