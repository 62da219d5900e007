// VANCOMM protocol search and data extract: the values of one point of one
// RTU, by kind, index and (for status) the point within the group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// RTU 5: analog 10-14 twice, status group 2 twice, the internal registers, a
// 32-bit accumulator, then RTU 6 analog 10 and an RTU 5 relay control.
const std::string trace =
    "08:00:00.000\n"
    "Q: FE 5A 05 04 0A 03 29\n"
    "R: FD B0 05 01 06 40 05 FF F8 00 7F F0 CB\n"
    "\n08:00:00.500\n"
    "R: FD 90 05 00 06 40 05 00 21 E0 77\n"
    "\n08:00:01.500\n"
    "Q: FE 50 05 0D 02 01 BC\n"
    "R: FD 50 05 00 20 01 3C\n"
    "\n08:00:02.250\n"
    "R: FD 50 05 00 00 01 8F\n"
    "\n08:00:03.000\n"
    "Q: FE 30 05 3D BF\n"
    "R: FD 70 05 00 12 34 00 02 B6\n"
    "Q: FE 50 05 1A 07 01 31\n"
    "R: FD 70 05 00 FF FF FF FF 5B\n"
    "Q: FE 50 06 04 0A 01 CF\n"
    "R: FD 50 06 00 00 10 38\n"
    "Q: FE 60 05 24 02 20 00 E4\n"
    "R: FD 70 05 00 24 02 20 00 80\n";

// Expected text of the status group 2 line when point 2.2 is set; it differs from group2Clear only
// at 2.2, and both have 2.15=1.
const std::string group2Set = "1-BIT STATUS: 2.0=0 2.1=0 2.2=1 2.3=0 2.4=0 2.5=0 2.6=0 2.7=0 2.8=0 2.9=0 2.10=0 "
                              "2.11=0 2.12=0 2.13=0 2.14=0 2.15=1 ";
const std::string group2Clear = "1-BIT STATUS: 2.0=0 2.1=0 2.2=0 2.3=0 2.4=0 2.5=0 2.6=0 2.7=0 2.8=0 2.9=0 2.10=0 "
                                "2.11=0 2.12=0 2.13=0 2.14=0 2.15=1 ";

// Each case sets the search criteria and lists the exact lines that must be marked, in order; an
// empty list means no line matches. The empty cases cover a point missing from that RTU, a
// sub-index on an analog point, an analog index sought as an accumulator, a relay control, and a
// text search rather than a protocol search.
TEST(VancommSearch, MarksTheLinesOfOnePoint) {
    const struct {
        const char* name;
        searchModeType mode;
        dataKind kind;
        int32_t address, index, sub;
        std::vector<std::string> marked;
    } cases[] = {
        {"analog", searchProtocol, dataAnalog, 5, 11, 0,
         {"ANALOG: 10=100 11=5 12=-1 13=-2048 14=2047 ", "ANALOG: 10=100 11=5 12=2 13=480 "}},
        {"analog of the other RTU", searchProtocol, dataAnalog, 6, 10, 0, {"ANALOG: 10=1 "}},
        {"status 2.2, set and clear", searchProtocol, dataStatus, 5, 2, 2, {group2Set, group2Clear}},
        {"internal register", searchProtocol, dataAnalog, 5, 991, 0,
         {" First status register =4660  Second status register =2"}},
        {"accumulator 7", searchProtocol, dataAccumulator, 5, 7, 0, {"32-BIT ACCUM: 7=4294967295 "}},
        {"status of another RTU", searchProtocol, dataStatus, 6, 2, 2, {}},
        {"analog with a sub-index", searchProtocol, dataAnalog, 5, 11, 1, {}},
        {"analog index as accumulator", searchProtocol, dataAccumulator, 5, 11, 0, {}},
        {"controls are never reported", searchProtocol, dataDigitalOutput, 5, 2, 0, {}},
        {"not a protocol search", searchText, dataAnalog, 5, 11, 0, {}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh Session, so marks and the match flag cannot carry over from the
        // previous case.
        Session s;
        s.search.searchMode = c.mode;
        s.search.criteria.searchDataKind = c.kind;
        s.search.criteria.searchAddress = c.address;
        s.search.criteria.searchIndex = c.index;
        s.search.criteria.searchSubIndex = c.sub;
        decodeText(s, protocolVANCOMM, trace);
        expectLines(markedLines(s), c.marked, c.name);
        // The match flag must be set exactly when at least one line was marked.
        EXPECT_EQ(s.search.searchMatchFound, !c.marked.empty()) << c.name;
    }
}

// The four expected cells of one extracted row: time, raw value, delta and EGU text.
struct Row {
    std::string time, value, delta, egu;
};

void expectRows(const Session& s, const std::vector<Row>& rows, const std::string& name) {
    // ASSERT rather than EXPECT, so a wrong row count stops the check before cells past the real
    // rows are read.
    ASSERT_EQ(s.search.extract.extractRowCount, static_cast<int32_t>(rows.size())) << name;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Data rows start at row 1, so rows[r] is compared with extracted row r + 1.
        const auto row = static_cast<int32_t>(r + 1);
        EXPECT_EQ(s.extracted.cell(0, row), rows[r].time) << name << " row " << row;
        EXPECT_EQ(s.extracted.cell(1, row), rows[r].value) << name << " row " << row;
        EXPECT_EQ(s.extracted.cell(2, row), rows[r].delta) << name << " row " << row;
        EXPECT_EQ(s.extracted.cell(3, row), rows[r].egu) << name << " row " << row;
    }
}

// With multiplier 2 and offset 10, the EGU cell is value * 2 + 10, printed with two decimals and
// thousands separators. For example, -1 gives 8.00, 2 gives 14.00, status bit 1 gives 12.00, and
// 4660 gives 9,330.00. The first analog row has delta 0, and the second has 2 - (-1) = 3.
TEST(VancommExtract, RowsOfOnePointWithEgu) {
    const struct {
        const char* name;
        dataKind kind;
        int32_t address, index, sub;
        std::vector<Row> rows;
    } cases[] = {
        {"analog: integer rows, delta from the previous row",
         dataAnalog,
         5,
         12,
         0,
         {{"08:00:00.000", "-1", "0", "8.00"}, {"08:00:00.500", "2", "3", "14.00"}}},
        // Status rows hold the bit text: delta is the time since the previous row.
        {"status 2.2: bit rows",
         dataStatus,
         5,
         2,
         2,
         {{"08:00:01.500", "1", "08:00:01.500", "12.00"}, {"08:00:02.250", "0", "00:00:00.750", "10.00"}}},
        {"internal register", dataAnalog, 5, 990, 0, {{"08:00:03.000", "4660", "0", "9,330.00"}}},
        {"32-bit accumulator", dataAccumulator, 5, 7, 0, {{"08:00:03.000", "4294967295", "0", "8,589,934,600.00"}}},
        {"controls give no rows", dataDigitalOutput, 5, 2, 0, {}},
        {"other RTU", dataAnalog, 7, 12, 0, {}},
    };
    for (const auto& c : cases) {
        Session s;
        auto& ex = s.search.extract;
        ex.extractActive = true;
        ex.extractDataKind = c.kind;
        ex.extractAddress = c.address;
        ex.extractIndex = c.index;
        ex.extractSubIndex = c.sub;
        ex.extractMultiplier = 2;
        ex.extractOffset = 10;
        // The stale text is set before decoding; the expected rows show that it must not appear in
        // any extracted cell.
        s.search.match.extractValueText = "77";  // left over from an earlier run
        // Titles are switched off so that only the rows decoded from the trace are checked.
        s.extracted.setTitles(false);
        decodeText(s, protocolVANCOMM, trace);
        expectRows(s, c.rows, c.name);
        // Extraction alone, with no search criteria set, must leave the match flag false.
        EXPECT_FALSE(s.search.searchMatchFound) << c.name;
    }
}

}  // namespace
}  // namespace pex::test
