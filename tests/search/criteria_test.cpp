// The dialogs' fields as the one mapping turns them into criteria, and the
// command line's stricter reading of the same fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/criteria.h"

namespace pex {
namespace {

SearchDefs applied(supported_protocols p, CriteriaKind k, const CriteriaInput& in, SearchDefs start = {}) {
    const CriteriaMapping* m = criteriaMapping(p, k);
    EXPECT_NE(m, nullptr);
    if (m) applyCriteria(*m, in, start);
    return start;
}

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
        if (c.p == protocolDNP) {
            EXPECT_EQ(e.extractDataKind, c.kind) << c.name;
        }
        EXPECT_EQ(e.extractShowClassScans, c.classScans) << c.name;
        EXPECT_DOUBLE_EQ(e.extractMultiplier, c.multiplier) << c.name;
        EXPECT_DOUBLE_EQ(e.extractOffset, c.offset) << c.name;
    }
}

TEST(CriteriaMapping, HexPatterns) {
    auto pattern = [](const CriteriaInput& in) {
        return applied(protocolHEXASCII, CriteriaKind::Search, in).criteria.hexPattern;
    };
    EXPECT_EQ(pattern({{"hex", {"68 04"}}}), (std::vector<uint8_t>{0x68, 0x04}));
    EXPECT_EQ(pattern({{"hex", {"1 a0 FF"}}}), (std::vector<uint8_t>{0x01, 0xA0, 0xFF}));
    EXPECT_EQ(pattern({{"ascii", {"A\xC3\xA9"}}}), (std::vector<uint8_t>{0x41, 0xE9}));  // "Aé" as Latin-1
    EXPECT_EQ(pattern({{"hex", {"01 02 03 04 05 06 07 08 09"}}}).size(), 8u);
    EXPECT_EQ(pattern({{"ascii", {std::string(60, 'x')}}}).size(), 50u);
    EXPECT_TRUE(pattern({}).empty());
}

TEST(CriteriaMapping, OnlyTheProtocolsWithDialogs) {
    EXPECT_EQ(criteriaMapping(protocolSEL, CriteriaKind::Search), nullptr);
    EXPECT_EQ(criteriaMapping(protocolHEXASCII, CriteriaKind::Extract), nullptr);
    EXPECT_EQ(criteriaMapping(protocolBSAP, CriteriaKind::Search), nullptr);
}

TEST(CriteriaStrict, CommandLineValues) {
    const CriteriaMapping& dnp = *criteriaMapping(protocolDNP, CriteriaKind::Search);
    const CriteriaMapping& dnpX = *criteriaMapping(protocolDNP, CriteriaKind::Extract);
    const CriteriaMapping& hex = *criteriaMapping(protocolHEXASCII, CriteriaKind::Search);
    const CriteriaMapping& modX = *criteriaMapping(protocolMODBUS, CriteriaKind::Extract);
    struct Case {
        const CriteriaMapping& m;
        const char* field;
        std::string text;
        std::optional<std::string> canonical;
    };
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
    };
    for (const auto& c : cases) {
        std::string why;
        const CriteriaField* f = c.m.field(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        const auto got = strictFieldText(*f, c.text, why);
        EXPECT_EQ(got, c.canonical) << c.field << " [" << c.text << "]";
        if (!got) {
            EXPECT_FALSE(why.empty()) << c.field;
        }
    }
}

}  // namespace
}  // namespace pex
