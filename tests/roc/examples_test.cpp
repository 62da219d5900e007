// The ROC Plus example decodes with the project's data folder: every frame
// whole with a good CRC, and the key lines read right.
#include <algorithm>

#include "tests/roc/rocfixture.h"

namespace pex::test {
namespace {

// Counts the page lines that contain the text anywhere, so a test can require a line to appear
// exactly once without matching its whole layout of hex bytes and padding.
size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// The data folder is set before the trace is loaded and the protocol chosen, so the later decode
// works with the project's ROC data folder rather than a default location.
void loadExample(Session& s) {
    s.options.DatabaseLocation = std::string(PEX_SOURCE_DIR) + "/data/roc/";
    ASSERT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/roc-plus-two-meters.txt"));
    selectProtocol(s, protocolFISHERROC);
}

// Nine queries and nine responses, each ending in a good CRC, with no extraneous or short frames;
// every listed text must appear exactly once.
TEST(RocExamples, TwoFlowComputers) {
    Session s;
    loadExample(s);
    ASSERT_TRUE(decode(s));
    const auto lines = pageLines(s);
    EXPECT_EQ(s.parseStats.totalMessages[Q], 9);
    EXPECT_EQ(s.parseStats.totalMessages[R], 9);
    EXPECT_EQ(s.parseStats.totalMessages[X], 0);
    EXPECT_EQ(s.parseStats.shortMessages, 0);
    EXPECT_EQ(countContaining(lines, "CRC (good)"), 18u);
    EXPECT_EQ(countContaining(lines, "Not decoded"), 0u);
    for (const char* text : {"Operator ID:  LOI", "RTU time:  2024-03-15 14:45:31",
                             "Meter Run #1 Current gas flow 1,215.40 MCF/day",
                             "North Meter Station",
                             "1,019.30 -- ROC_FLOAT -- Orifice Meter Run Values -- Energy Rate per Day",
                             "TLP: (111,0,0) -- UINT8 -- Sampler/Odorizer Parameters -- Mode",
                             "Alarm:   41 - (SRBX) SET: Parameter Alarm", "TLP:     (111,0,0) - UINT8",
                             "Event time:  2024-03-15 02:10:41", "TLP: (140,0,0) -- Unknown Type: 140",
                             "Opcoded that had error"})
        EXPECT_EQ(countContaining(lines, text), 1u) << text;
}

TEST(RocExamples, SearchForTheOdorizerModeOfTheSouthStation) {
    Session s;
    loadExample(s);
    s.search.searchMode = searchProtocol;
    // The address holds 11 in its high byte and 2 in its low byte, 2818.
    s.search.criteria.searchAddress = 11 * 256 + 2;
    s.search.criteria.searchIndex = 111;
    s.search.criteria.searchSubIndex = 0;
    s.search.criteria.searchParameter = 0;
    ASSERT_TRUE(decode(s));
    std::vector<int32_t> matches;
    // Lines matching the search carry markEmphasis. Exactly one may match, and its plain text is
    // the odorizer mode line.
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
        if (s.parsed.line(i).find(markEmphasis) != std::string_view::npos) matches.push_back(i);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(OutputPage::plainText(s.parsed.line(matches[0])),
              L("6F 00 00", "TLP: (111,0,0) -- UINT8 -- Sampler/Odorizer Parameters -- Mode"));
}

}  // namespace
}  // namespace pex::test
