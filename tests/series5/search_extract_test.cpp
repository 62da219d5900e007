// Series 5 protocol search (match-marked lines) and data extract (grid rows),
// on small traces with the criteria set on the session.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../support/pagetest.h"
#include "core/StringUtils.h"

namespace pex {
namespace {

// Builds an expected marked line: the hex bytes padded by padRight to 14, followed by the decoded
// text, the form that markedLines is compared against in every case.
std::string H(const std::string& hex, const std::string& text) { return padRight(hex, 14, 2) + text; }

using test::markedLines;

// Traces shared by the search and extract tests, one line per direction in the text form
// decodeText reads; the per-case expectations give what each decodes to.
const std::string analogExchange = "Q: 85 01 00 03 38 CD\nR: 05 00 00 00 64 FF 9C 7F FF DE D2\n";
const std::string statusExchange = "Q: 85 03 10 10 D5 00\nR: 05 00 00 A5 01 76 90\n";
const std::string cosDumpExchange = "Q: 85 0A 02 00 08 6E\nR: 05 00 02 03 01 07 00 7F 74\n";
const std::string controlSelect = "Q: 85 04 05 07 2A 5F\nR: 05 00 00 05 07 8E 92\n";

TEST(Series5Search, MarksTheLinesOfOnePoint) {
    // Each case sets the three criteria and lists every line expected to carry a match mark, in
    // page order; an empty list means nothing is marked and searchMatchFound must stay false.
    struct Case {
        const char* name;
        std::string trace;
        dataKind kind;
        int32_t address, index;
        std::vector<std::string> matched;
    } cases[] = {
        {"analog point", analogExchange, dataAnalog, 5, 1, {H("FF 9C", "AI: 1=-100")}},
        {"analog point of another RTU", analogExchange, dataAnalog, 6, 1, {}},
        {"other kind", analogExchange, dataAccumulator, 5, 1, {}},
        {"status scan: the line of eight points",
         statusExchange,
         dataStatus,
         5,
         21,
         {H("A5", "DI:  23=1,  22=0,  21=1,  20=0,  19=0,  18=1,  17=0,  16=1")}},
        {"COS dump counts as status", cosDumpExchange, dataStatus, 5, 3, {H("03 01", "DI: 3=1")}},
        {"time tagged COS queue",
         "Q: 85 1E 01 00 48 9A\nR: 05 00 00 09 01 2C 01 DA 5C\n",
         dataStatus,
         5,
         9,
         {H("09 01 2C 01", "DI: 9 tick 300 = 1")}},
        {"analog change dump",
         "Q: 85 0F 00 02 98 CE\nR: 05 00 00 01 00 64 02 FF 38 C0 53\n",
         dataAnalog,
         5,
         2,
         {H("02 FF 38", "AI: 2=-200")}},
        // The control byte is the point number, though the pair label shows 7 div 2.
        {"control select by its control byte",
         controlSelect,
         dataDigitalOutput,
         5,
         7,
         {H("05 07", "Timeout to receive operate: 1000 ms. De-energize (Trip) Point 3")}},
        {"control select: the halved number does not match", controlSelect, dataDigitalOutput, 5, 3, {}},
        {"pulse output: either point of the group",
         "Q: 85 23 42 83 A9 C7\n",
         dataDigitalOutput,
         5,
         3,
         {H("42 83", "Group: 1 RAISE1/LOWER2, timer1 100 ms. timer2 150 ms.")}},
        {"analog output channel",
         "Q: 85 11 35 08 6F 9F\n",
         dataAnalogOutput,
         5,
         19,
         {H("35 08", "Channel: 19, value 1288")}},
        {"setpoint scan",
         "Q: 85 1C 04 01 2B CA\nR: 05 00 00 80 00 AD C0\n",
         dataAnalogOutput,
         5,
         4,
         {H("80 00", "AO: 4=32768")}},
        {"mapboard output",
         "Q: 85 28 01 0C A8 91\n",
         dataDigitalOutput,
         5,
         12,
         {H("01 0C", "Point: 12, state: ON")}},
    };
    // A fresh Session per case keeps the marks and the found flag of one trace out of the next;
    // the criteria go on the session before decodeText, which leaves the marks read afterwards.
    for (const auto& c : cases) {
        Session s;
        s.search.searchMode = searchProtocol;
        s.search.criteria.searchDataKind = c.kind;
        s.search.criteria.searchAddress = c.address;
        s.search.criteria.searchIndex = c.index;
        test::decodeText(s, protocolSERIES5, c.trace);
        EXPECT_EQ(markedLines(s), c.matched) << c.name;
        EXPECT_EQ(s.search.searchMatchFound, !c.matched.empty()) << c.name;
    }
}

// These are the same criteria that mark a line in the first analog case, but under searchText, so
// marking depends on searchProtocol mode and not on the criteria alone.
TEST(Series5Search, NothingMarkedOutsideAProtocolSearch) {
    Session s;
    s.search.searchMode = searchText;
    s.search.criteria.searchDataKind = dataAnalog;
    s.search.criteria.searchAddress = 5;
    s.search.criteria.searchIndex = 1;
    test::decodeText(s, protocolSERIES5, analogExchange);
    EXPECT_TRUE(markedLines(s).empty());
    EXPECT_FALSE(s.search.searchMatchFound);
}

// One extracted grid row as text; the defaulted equality lets EXPECT_EQ compare whole vectors of
// rows, and PrintTo makes gtest print them readably when they differ.
struct Row {
    std::string time, value, delta, egu;
    bool operator==(const Row&) const = default;
    friend void PrintTo(const Row& r, std::ostream* os) {
        *os << "{" << r.time << ", " << r.value << ", " << r.delta << ", " << r.egu << "}";
    }
};

// Decodes the trace with extraction on for one kind, address and index, then collects rows 1
// through extractRowCount, reading columns 0 to 3 as time, value, delta and egu; with the default
// multiplier 1 and offset 0, the egu column repeats the value.
std::vector<Row> extractRows(dataKind kind, int32_t address, int32_t index, const std::string& trace,
                             double multiplier = 1, double offset = 0) {
    Session s;
    s.extracted.setTitles(false);
    auto& ex = s.search.extract;
    ex.extractActive = true;
    ex.extractDataKind = kind;
    ex.extractAddress = address;
    ex.extractIndex = index;
    ex.extractMultiplier = multiplier;
    ex.extractOffset = offset;
    test::decodeText(s, protocolSERIES5, trace);
    std::vector<Row> rows;
    for (int32_t r = 1; r <= ex.extractRowCount; ++r)
        rows.push_back({s.extracted.cell(0, r), s.extracted.cell(1, r), s.extracted.cell(2, r), s.extracted.cell(3, r)});
    return rows;
}

TEST(Series5Extract, ValuesOfOnePointWithEgu) {
    const std::string trace = "10:00:00.000\n" + analogExchange +
                              "\n10:00:01.500\n"
                              "R: 05 00 00 00 64 FF 6A 7F FF 3E E0\n";
    // Egu is value times multiplier plus offset: -100 × 2 + 1 = -199.00 and -150 × 2 + 1 =
    // -299.00; delta is the change from the previous row, 0 for the first and -150 - (-100) = -50
    // for the second.
    EXPECT_EQ(extractRows(dataAnalog, 5, 1, trace, 2, 1),
              (std::vector<Row>{{"10:00:00.000", "-100", "0", "-199.00"}, {"10:00:01.500", "-150", "-50", "-299.00"}}));
    // Another address or another kind on the same trace yields no rows.
    EXPECT_TRUE(extractRows(dataAnalog, 6, 1, trace).empty());
    EXPECT_TRUE(extractRows(dataStatus, 5, 1, trace).empty());
}

TEST(Series5Extract, StatusControlsAndOutputs) {
    // Status bits of a scan, COS dump items, control requests (value 0) and setpoints.
    EXPECT_EQ(extractRows(dataStatus, 5, 21, statusExchange), (std::vector<Row>{{"00:00:00.000", "1", "0", "1.00"}}));
    EXPECT_EQ(extractRows(dataStatus, 5, 7, cosDumpExchange), (std::vector<Row>{{"00:00:00.000", "0", "0", "0.00"}}));
    EXPECT_EQ(extractRows(dataDigitalOutput, 5, 7, controlSelect),
              (std::vector<Row>{{"00:00:00.000", "0", "0", "0.00"}}));
    // A multiplier of 0.5 gives 32768 × 0.5 = 16,384.00, with a thousands separator in the egu
    // column.
    EXPECT_EQ(extractRows(dataAnalogOutput, 5, 4, "Q: 85 1C 04 01 2B CA\nR: 05 00 00 80 00 AD C0\n", 0.5),
              (std::vector<Row>{{"00:00:00.000", "32768", "0", "16,384.00"}}));
    // Both points of a pulse output group.
    EXPECT_EQ(extractRows(dataDigitalOutput, 5, 2, "Q: 85 23 42 83 A9 C7\n").size(), 1u);
    // The same single query gives one row under point 2 and one under point 3.
    EXPECT_EQ(extractRows(dataDigitalOutput, 5, 3, "Q: 85 23 42 83 A9 C7\n").size(), 1u);
}

// extractActive is never set here; the other settings alone add nothing, neither to
// extractRowCount nor to the grid.
TEST(Series5Extract, NothingAddedWhenInactive) {
    Session s;
    auto& ex = s.search.extract;
    ex.extractDataKind = dataAnalog;
    ex.extractAddress = 5;
    ex.extractIndex = 1;
    test::decodeText(s, protocolSERIES5, analogExchange);
    EXPECT_EQ(ex.extractRowCount, 0);
    EXPECT_EQ(s.extracted.rowCount(), 0);
}

}  // namespace
}  // namespace pex
