// The dialogs' fields as the one mapping turns them into criteria, and the
// command line's stricter reading of the same fields.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "search/criteria.h"

namespace pex {
namespace {

// Looks up the mapping and applies the input to a copy of start. If no mapping exists, it records
// a failure and still returns start unchanged, so the caller's checks fail instead of crashing.
SearchDefs applied(supported_protocols p, CriteriaKind k, const CriteriaInput& in, SearchDefs start = {}) {
    const CriteriaMapping* m = criteriaMapping(p, k);
    EXPECT_NE(m, nullptr);
    if (m) applyCriteria(*m, in, start);
    return start;
}

// The value the RTU fields hold when they are not to be matched, as the cases below expect.
constexpr int32_t maxI = maxInt32;

TEST(CriteriaMapping, ModbusSearchRtuOptionsAndIndex) {
    struct Case {
        const char* name;
        CriteriaInput in;
        bool filter;
        int32_t toOrFrom, to, from;
        bool indexEnabled;
        int32_t index;
    };
    // Each input field is text plus an optional tick. rtu-dir 0, 1 and 2 fill to-or-from, to or
    // from, and leave the other two at maxI. Text that is not a number, or that goes beyond 32
    // bits, becomes 0. An index given without a tick flag counts as ticked, as in "only to".
    const std::vector<Case> cases = {
        // "Any RTU": the edit's number goes nowhere; the unticked index is stored all the same
        {"any RTU", {{"rtu", {"5", false}}, {"rtu-dir", {"0"}}, {"index", {"12", false}}}, false, maxI, maxI, maxI,
         false, 12},
        {"to or from", {{"rtu", {"5"}}, {"rtu-dir", {"0"}}}, true, 5, maxI, maxI, false, 0},
        {"only to", {{"rtu", {"7"}}, {"rtu-dir", {"1"}}, {"index", {"40001"}}}, true, maxI, 7, maxI, true, 40001},
        {"only from", {{"rtu", {" 9 "}}, {"rtu-dir", {"2"}}}, true, maxI, maxI, 9, false, 0},
        // command line: --rtu without --rtu-dir
        {"no direction", {{"rtu", {"3"}}}, true, 3, maxI, maxI, false, 0},
        {"not numbers", {{"rtu", {"abc"}}, {"rtu-dir", {"0"}}, {"index", {"1x"}}}, true, 0, maxI, maxI, true, 0},
        {"beyond 32 bits", {{"rtu", {"4294967296"}}, {"rtu-dir", {"1"}}}, true, maxI, 0, maxI, false, 0},
    };
    for (const auto& c : cases) {
        SearchDefs before;  // values of an earlier search must not survive
        // The 44s and the ticked index show that every field is rewritten: cases without an index
        // field expect it unticked and 0.
        before.criteria.searchRtuTo = before.criteria.searchRtuFrom = before.criteria.searchRtuToOrFrom = 44;
        before.criteria.searchIndexEnabled = true;
        const auto d = applied(protocolMODBUS, CriteriaKind::Search, c.in, before).criteria;
        EXPECT_EQ(d.searchRtuFilter, c.filter) << c.name;
        EXPECT_EQ(d.searchRtuToOrFrom, c.toOrFrom) << c.name;
        EXPECT_EQ(d.searchRtuTo, c.to) << c.name;
        EXPECT_EQ(d.searchRtuFrom, c.from) << c.name;
        EXPECT_EQ(d.searchIndexEnabled, c.indexEnabled) << c.name;
        EXPECT_EQ(d.searchIndex, c.index) << c.name;
    }
}

TEST(CriteriaMapping, DnpSearchObjectCriteria) {
    // rtu-dir 2 sends RTU 1 to searchRtuFrom; class and index come through ticked because their
    // entries carry no tick flag.
    const auto c = applied(protocolDNP, CriteriaKind::Search,
                           {{"rtu", {"1"}},
                            {"rtu-dir", {"2"}},
                            {"class", {"60"}},
                            {"variation", {"300", false}},  // not a byte: 0, box unticked
                            {"index", {"7"}}})
                       .criteria;
    EXPECT_TRUE(c.searchRtuFilter);
    EXPECT_EQ(c.searchRtuFrom, 1);
    EXPECT_TRUE(c.searchClassEnabled);
    EXPECT_EQ(c.searchClass, 60);
    EXPECT_FALSE(c.searchVariationEnabled);
    EXPECT_EQ(c.searchVariation, 0);
    EXPECT_TRUE(c.searchIndexEnabled);
    EXPECT_EQ(c.searchIndex, 7);
}

TEST(CriteriaMapping, IecSearchAndExtract) {
    // One input serves both kinds: the search and extract mappings read the same field names into
    // their own members. The extract gets a multiplier of 1.0 when no EGU field is given.
    const CriteriaInput in{{"address", {"1000"}}, {"index", {"4001"}}, {"object-type", {"13"}}};
    const auto s = applied(protocolIEC104, CriteriaKind::Search, in).criteria;
    EXPECT_EQ(s.searchAddress, 1000);
    EXPECT_EQ(s.searchIndex, 4001);
    EXPECT_EQ(s.searchObjectType, 13);
    EXPECT_EQ(s.searchDataKind, dataIecObject);
    const auto e = applied(protocolIEC104, CriteriaKind::Extract, in).extract;
    EXPECT_EQ(e.extractAddress, 1000);
    EXPECT_EQ(e.extractIndex, 4001);
    EXPECT_EQ(e.extractObjectType, 13);
    EXPECT_EQ(e.extractDataKind, dataIecObject);
    EXPECT_EQ(e.extractMultiplier, 1.0);
    // type identifications stop at 127
    EXPECT_EQ(applied(protocolIEC104, CriteriaKind::Search, {{"object-type", {"128"}}}).criteria.searchObjectType, 0);
}

TEST(CriteriaMapping, ExtractModesKindsAndEgu) {
    struct Case {
        const char* name;
        supported_protocols p;
        CriteriaInput in;
        int32_t mode;
        dataKind kind;
        bool classScans;
        double multiplier, offset;
    };
    // A "queries" field switches the Modbus extract to mode 1 only when ticked. EGU text may carry
    // thousands separators ("1,234.50" reads as 1234.5). Unreadable or absent EGU text gives 1 and
    // 0, not the 3 and 4 set before.
    const std::vector<Case> cases = {
        {"modbus data", protocolMODBUS, {{"address", {"1"}}, {"index", {"11"}}, {"queries", {"", false}}}, 0,
         dataStatus, false, 1.0, 0.0},
        {"modbus queries", protocolMODBUS, {{"address", {"1"}}, {"queries", {""}}}, 1, dataStatus, false, 1.0, 0.0},
        // the edits as formatReal filled them read back
        {"formatted EGU", protocolMODBUS,
         {{"egu-multiplier", {"1,234.50"}}, {"egu-offset", {"-2.0E-05"}}}, 0, dataStatus, false, 1234.5, -2.0e-5},
        {"EGU not numbers", protocolDNP, {{"egu-multiplier", {"abc"}}, {"egu-offset", {""}}, {"kind", {"1"}}}, 0,
         dataAnalog, false, 1.0, 0.0},
        {"kind and class scans", protocolDNP, {{"kind", {"5"}}, {"class-scans", {""}}}, 0, dataControlBlock, true, 1.0,
         0.0},
        // a choice outside the items leaves the kind as it was
        {"kind outside", protocolDNP, {{"kind", {"9"}}}, 0, dataAccumulator, false, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SearchDefs before;
        before.extract.extractDataKind = dataAccumulator;
        before.extract.extractMultiplier = 3;
        before.extract.extractOffset = 4;
        const auto e = applied(c.p, CriteriaKind::Extract, c.in, before).extract;
        EXPECT_EQ(e.modbusExtractMode, c.mode) << c.name;
        // The data kind is checked only for DNP, the one protocol among these cases whose inputs
        // set it; kind 1 maps to dataAnalog and 5 to dataControlBlock.
        if (c.p == protocolDNP) {
            EXPECT_EQ(e.extractDataKind, c.kind) << c.name;
        }
        EXPECT_EQ(e.extractShowClassScans, c.classScans) << c.name;
        EXPECT_DOUBLE_EQ(e.extractMultiplier, c.multiplier) << c.name;
        EXPECT_DOUBLE_EQ(e.extractOffset, c.offset) << c.name;
    }
}

// The Series 5, VANCOMM and ROC dialogs: RTU address, point index (VANCOMM:
// group.point, ROC: the TLP) and data type, for search and extract alike.
TEST(CriteriaMapping, RtuPointDialogs) {
    struct Case {
        const char* name;
        supported_protocols p;
        CriteriaInput in;
        int32_t address, index;
        std::optional<int32_t> sub, parameter;  // checked where the dialog sets them
        dataKind kind;
    };
    // ROC packs unit and group into one address as unit * 256 + group: 3 and 1 give 769, 255 and
    // 255 give 65535, and group 256 becomes 0, giving 768. The point type goes to the index, the
    // location to the sub-index and the parameter to the parameter; empty or unreadable text
    // becomes 0. VANCOMM splits the index text at the dot into index and sub-index, reading each
    // side on its own.
    const std::vector<Case> cases = {
        {"series 5", protocolSERIES5, {{"address", {"5"}}, {"index", {"21"}}, {"kind", {"1"}}}, 5, 21, {}, {},
         dataAnalog},
        {"series 5 analog output", protocolSERIES5, {{"kind", {"4"}}}, 0, 0, {}, {}, dataAnalogOutput},
        // five items: "Control Block" is DNP3's only; outside the items the kind stays
        {"series 5 kind outside", protocolSERIES5, {{"kind", {"5"}}}, 0, 0, {}, {}, dataAccumulator},
        {"series 5 not numbers", protocolSERIES5, {{"address", {"five"}}, {"index", {"1.5"}}, {"kind", {"0"}}}, 0, 0,
         {}, {}, dataStatus},
        {"vancomm 2.2", protocolVANCOMM, {{"address", {"5"}}, {"index", {"2.2"}}, {"kind", {"0"}}}, 5, 2, 2, {},
         dataStatus},
        {"vancomm 7", protocolVANCOMM, {{"index", {"7"}}, {"kind", {"1"}}}, 0, 7, 0, {}, dataAnalog},
        {"vancomm empty", protocolVANCOMM, {{"index", {""}}}, 0, 0, 0, {}, dataAccumulator},
        {"vancomm group not a number", protocolVANCOMM, {{"index", {"x.3"}}}, 0, 0, 3, {}, dataAccumulator},
        {"vancomm point not a number", protocolVANCOMM, {{"index", {"2.x"}}}, 0, 2, 0, {}, dataAccumulator},
        {"vancomm point missing", protocolVANCOMM, {{"index", {"2."}}}, 0, 2, 0, {}, dataAccumulator},
        // the second field ends at the next "."
        {"vancomm three fields", protocolVANCOMM, {{"index", {"2.3.4"}}}, 0, 2, 3, {}, dataAccumulator},
        {"roc unit 3 group 1", protocolFISHERROC,
         {{"unit", {"3"}}, {"group", {"1"}}, {"type", {"1"}}, {"location", {"0"}}, {"parameter", {"13"}}}, 769, 1, 0,
         13, dataAccumulator},
        {"roc empty fields", protocolFISHERROC, {{"unit", {""}}, {"group", {"2"}}, {"location", {"x"}}}, 2, 0, 0, 0,
         dataAccumulator},
        // a group of 256 would be the next unit's group 0
        {"roc group beyond a byte", protocolFISHERROC, {{"unit", {"3"}}, {"group", {"256"}}}, 768, 0, 0, 0,
         dataAccumulator},
        {"roc unit 255 group 255", protocolFISHERROC, {{"unit", {"255"}}, {"group", {"255"}}}, 65535, 0, 0, 0,
         dataAccumulator},
    };
    for (const auto& c : cases) {
        SearchDefs before;  // values of an earlier dialog must not survive, but for the kind
        // The 99s show that dialogs which set a sub-index or parameter overwrite them. The kind
        // stays dataAccumulator in every case that gives no kind, or one outside the items.
        before.criteria.searchSubIndex = before.criteria.searchParameter = 99;
        before.extract.extractSubIndex = before.extract.extractParameter = 99;
        before.criteria.searchDataKind = before.extract.extractDataKind = dataAccumulator;
        const auto s = applied(c.p, CriteriaKind::Search, c.in, before).criteria;
        const auto e = applied(c.p, CriteriaKind::Extract, c.in, before).extract;
        EXPECT_EQ(s.searchAddress, c.address) << c.name;
        EXPECT_EQ(e.extractAddress, c.address) << c.name;
        EXPECT_EQ(s.searchIndex, c.index) << c.name;
        EXPECT_EQ(e.extractIndex, c.index) << c.name;
        if (c.sub) {
            EXPECT_EQ(s.searchSubIndex, *c.sub) << c.name;
            EXPECT_EQ(e.extractSubIndex, *c.sub) << c.name;
        }
        if (c.parameter) {
            EXPECT_EQ(s.searchParameter, *c.parameter) << c.name;
            EXPECT_EQ(e.extractParameter, *c.parameter) << c.name;
        }
        EXPECT_EQ(s.searchDataKind, c.kind) << c.name;
        EXPECT_EQ(e.extractDataKind, c.kind) << c.name;
    }
}

TEST(CriteriaMapping, RtuPointExtractEgu) {
    SearchDefs before;  // an earlier extract's figures
    before.extract.extractMultiplier = 3;
    before.extract.extractOffset = 4;
    const CriteriaInput egu{{"egu-multiplier", {"0.5"}}, {"egu-offset", {"x"}}};
    // Each of the three reads "0.5" as the multiplier and the unreadable offset as 0, not the 4
    // set before.
    for (const auto p : {protocolSERIES5, protocolFISHERROC, protocolVANCOMM}) {
        const auto e = applied(p, CriteriaKind::Extract, egu, before).extract;
        EXPECT_EQ(e.extractMultiplier, 0.5) << p;
        EXPECT_EQ(e.extractOffset, 0.0) << p;
    }
    // The VANCOMM dialog has no EGU edits: 1 and 0, whatever the last extract used.
    const auto van = applied(protocolVANCOMM, CriteriaKind::Extract, {{"index", {"2.2"}}}, before).extract;
    EXPECT_EQ(van.extractMultiplier, 1.0);
    EXPECT_EQ(van.extractOffset, 0.0);
    // "Extract Querries" changes nothing.
    const CriteriaInput in{{"address", {"5"}}, {"index", {"2.2"}}, {"kind", {"0"}}};
    CriteriaInput withQueries = in;
    withQueries["queries"] = {""};
    const auto a = applied(protocolVANCOMM, CriteriaKind::Extract, in, before).extract;
    const auto b = applied(protocolVANCOMM, CriteriaKind::Extract, withQueries, before).extract;
    // Both runs must agree on every field the queries switch could touch, including
    // modbusExtractMode.
    EXPECT_EQ(std::tie(a.extractAddress, a.extractIndex, a.extractSubIndex, a.extractDataKind, a.modbusExtractMode),
              std::tie(b.extractAddress, b.extractIndex, b.extractSubIndex, b.extractDataKind, b.modbusExtractMode));
}

// Flags are read before the protocol is known, so a field's name must take a
// value in every dialog that has it or in none.
TEST(CriteriaMapping, AFieldNameTakesAValueEverywhereOrNowhere) {
    // emplace keeps the first entry for a name, so every later field with that name is compared
    // with the first one seen. A switch takes no value; every other field kind takes one.
    std::map<std::string_view, bool> takesValue;
    for (const auto& m : criteriaMappings())
        for (const auto& f : m.fields) {
            const bool value = f.kind != FieldKind::Switch;
            const auto [it, added] = takesValue.emplace(f.name, value);
            EXPECT_EQ(it->second, value) << f.name << " of protocol " << m.protocol;
        }
}

TEST(CriteriaMapping, HexPatterns) {
    auto pattern = [](const CriteriaInput& in) {
        return applied(protocolHEXASCII, CriteriaKind::Search, in).criteria.hexPattern;
    };
    EXPECT_EQ(pattern({{"hex", {"68 04"}}}), (std::vector<uint8_t>{0x68, 0x04}));
    // Hex digits may be single or lowercase, and ascii text arrives as UTF-8 and is stored as
    // Latin-1 bytes. A pattern is cut to 8 bytes from hex and to 50 from ascii, and giving no
    // field yields an empty pattern.
    EXPECT_EQ(pattern({{"hex", {"1 a0 FF"}}}), (std::vector<uint8_t>{0x01, 0xA0, 0xFF}));
    EXPECT_EQ(pattern({{"ascii", {"A\xC3\xA9"}}}), (std::vector<uint8_t>{0x41, 0xE9}));  // "Aé" as Latin-1
    EXPECT_EQ(pattern({{"hex", {"01 02 03 04 05 06 07 08 09"}}}).size(), 8u);
    EXPECT_EQ(pattern({{"ascii", {std::string(60, 'x')}}}).size(), 50u);
    EXPECT_TRUE(pattern({}).empty());
}

TEST(CriteriaMapping, OnlyTheProtocolsWithDialogs) {
    // Protocols without a dialog get no mapping: SEL, BSAP and SC1801 for search, and HEXASCII and
    // SC1801 for extract. HEXASCII still has the search mapping used above.
    EXPECT_EQ(criteriaMapping(protocolSEL, CriteriaKind::Search), nullptr);
    EXPECT_EQ(criteriaMapping(protocolHEXASCII, CriteriaKind::Extract), nullptr);
    EXPECT_EQ(criteriaMapping(protocolBSAP, CriteriaKind::Search), nullptr);
    EXPECT_EQ(criteriaMapping(protocolSC1801, CriteriaKind::Search), nullptr);
    EXPECT_EQ(criteriaMapping(protocolSC1801, CriteriaKind::Extract), nullptr);
}

TEST(CriteriaStrict, CommandLineValues) {
    // Each dereference relies on the mapping existing; the tests above apply every one of these
    // protocol and kind pairs.
    const CriteriaMapping& dnp = *criteriaMapping(protocolDNP, CriteriaKind::Search);
    const CriteriaMapping& dnpX = *criteriaMapping(protocolDNP, CriteriaKind::Extract);
    const CriteriaMapping& hex = *criteriaMapping(protocolHEXASCII, CriteriaKind::Search);
    const CriteriaMapping& modX = *criteriaMapping(protocolMODBUS, CriteriaKind::Extract);
    const CriteriaMapping& s5 = *criteriaMapping(protocolSERIES5, CriteriaKind::Search);
    const CriteriaMapping& vanX = *criteriaMapping(protocolVANCOMM, CriteriaKind::Extract);
    const CriteriaMapping& roc = *criteriaMapping(protocolFISHERROC, CriteriaKind::Search);
    struct Case {
        const CriteriaMapping& m;
        const char* field;
        std::string text;
        std::optional<std::string> canonical;
    };
    // strictFieldText returns a field's canonical text or nullopt. Signs are dropped ("+12"
    // becomes "12", "+2.02" becomes "2.2") and names become item numbers ("TO" is 1,
    // "digital-output" is 3, "Analog" is 1). Text that the dialogs would read as 0 or truncate is
    // rejected, such as "12x", 2147483648, 256 for a byte, nine hex bytes or 51 ascii characters.
    const std::vector<Case> cases = {
        {dnp, "index", "12", "12"},
        {dnp, "index", "+12", "12"},
        {dnp, "index", "12x", std::nullopt},
        {dnp, "index", "", std::nullopt},
        {dnp, "index", "2147483648", std::nullopt},
        {dnp, "class", "255", "255"},
        {dnp, "class", "256", std::nullopt},
        {dnp, "variation", "-1", std::nullopt},
        {dnp, "rtu-dir", "TO", "1"},
        {dnp, "rtu-dir", "both", std::nullopt},
        {dnpX, "kind", "digital-output", "3"},
        {modX, "egu-multiplier", "0.5", "0.5"},
        {modX, "egu-multiplier", "1e3", "1e3"},
        {modX, "egu-multiplier", "1,5", std::nullopt},  // not read as 15
        {modX, "egu-offset", "nan", std::nullopt},
        {modX, "queries", "", ""},
        {hex, "hex", "68 04", "68 04"},
        {hex, "hex", "680", std::nullopt},
        {hex, "hex", "01 02 03 04 05 06 07 08 09", std::nullopt},
        {hex, "hex", "", std::nullopt},
        {hex, "ascii", std::string(50, 'a'), std::string(50, 'a')},
        {hex, "ascii", std::string(51, 'a'), std::nullopt},
        {hex, "ascii", "\xE2\x82\xAC", std::nullopt},  // the euro sign is no Latin-1 character
        {s5, "kind", "Analog", "1"},
        {s5, "kind", "control-block", std::nullopt},
        {vanX, "index", "2.2", "2.2"},
        {vanX, "index", "+2.02", "2.2"},
        {vanX, "index", "7", "7"},
        {vanX, "index", "2.", std::nullopt},
        {vanX, "index", ".2", std::nullopt},
        {vanX, "index", "2.2.2", std::nullopt},
        {vanX, "index", "2.x", std::nullopt},
        {vanX, "index", "x", std::nullopt},
        {vanX, "index", "2147483648.1", std::nullopt},
        {vanX, "queries", "", ""},
        {roc, "unit", "255", "255"},
        {roc, "unit", "256", std::nullopt},
        {roc, "group", "-1", std::nullopt},
        {roc, "parameter", "13", "13"},
    };
    for (const auto& c : cases) {
        std::string why;
        const CriteriaField* f = c.m.field(c.field);
        // The assertion stops the test before a field name missing from the mapping is
        // dereferenced.
        ASSERT_NE(f, nullptr) << c.field;
        const auto got = strictFieldText(*f, c.text, why);
        EXPECT_EQ(got, c.canonical) << c.field << " [" << c.text << "]";
        // Every rejection must carry a reason in why; accepted values place no demand on it.
        if (!got) {
            EXPECT_FALSE(why.empty()) << c.field;
        }
    }
}

}  // namespace
}  // namespace pex
