// The AB CIP example traces decode without a stray byte, and their key lines
// read as the traffic they describe.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// Decodes the AB CIP example traces from the source tree and checks the query and response
// tallies, a zero X tally, and chosen output lines with their exact offsets, bytes and text.
// decodeExample returns right-trimmed page lines. countContaining matches substrings anywhere in a
// line, while expectEachOnce needs whole lines that occur exactly once.
size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// The page of an example, which holds the given numbers of queries and
// responses and no extraneous bytes.
std::vector<std::string> decodeExample(const char* file, int queries, int responses) {
    Session s;
    EXPECT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/" + file));
    selectProtocol(s, protocolABCIP);
    EXPECT_TRUE(decode(s));
    // The tallies come from the session's parse statistics after decode, indexed by Q, R and X.
    EXPECT_EQ(s.parseStats.totalMessages[Q], queries) << file;
    EXPECT_EQ(s.parseStats.totalMessages[R], responses) << file;
    EXPECT_EQ(s.parseStats.totalMessages[X], 0) << file;
    // F pads the text column to 45 characters, so trimming lets the expected literals end at their
    // last visible character.
    return rtrimmed(pageLines(s));
}

void expectEachOnce(const std::vector<std::string>& page, std::initializer_list<const char*> wanted) {
    // Whole-line equality with a count of exactly one, so a duplicated line fails as well as a
    // missing one.
    for (const char* line : wanted) EXPECT_EQ(std::count(page.begin(), page.end(), line), 1) << line;
}

TEST(AbcipExamples, Df1) {
    const auto page = decodeExample("abcip-df1.txt", 6, 6);
    EXPECT_EQ(countContaining(page, "DF1 ACK"), 6u);
    EXPECT_EQ(countContaining(page, "DF1 Ending"), 6u);
    // The PumpTimer line shows nine bytes outrunning the 25-column hex field and followed by a
    // single blank before the text, as F writes it.
    expectEachOnce(page, {
             "24        4C 65 76 65 6C           Tag 'Level'",
             "30        03 00                    Num of Elements to Read '3'",
             "24        00 00 25 42              Value := '41.25'",
             "28        00 40 23 42              Value := '40.8125'",
             "32        00 00 1E 42              Value := '39.50'",
             "38        00 00 5E 42              Value := '55.50'",
             "52        04 00                    OR mask is '4'",
             "54        F7 FF                    AND mask is '65527'",
             "26        50 75 6D 70 54 69 6D 65 72 Tag 'PumpTimer'",
             "34        00 00 10 27 00 00        Struct Type continued",
             "44        0B 21                    Status 'Tag does not exist'",
         });
}

TEST(AbcipExamples, EtherNetIp) {
    // Three Read Tag requests and an UnRegister Session query are among the four queries checked
    // below.
    const auto page = decodeExample("abcip-enip.txt", 4, 3);
    EXPECT_EQ(countContaining(page, "Read Tag Service '76'"), 3u);
    // The session the controller assigns, in every message after the first.
    EXPECT_EQ(std::count(page.begin(), page.end(), "4         02 1C 0F 6A              Session Handle '1779375106'"), 6);
    // Offsets are positions in each message's own buffer, so reply values such as the one at 56
    // repeat the small numbers of the queries.
    expectEachOnce(page, {
             "66        46 6C 6F 77 5F 52 61 74 65 Tag 'Flow_Rate'",
             "84        2C 01                    Instance '300'",
             "90        01 00                    Route",
             "56        00 00 4C 41              Value := '12.75'",
             "70        EC FF FF FF              Value := '-20'",
             "36        03 80 FE 00              Connection ID '16678915'",
             "52        05 01 00 00              Value := '261'",
             "0         66 00                    [QUERY] SCC 'UnRegister Session'",
         });
}

}  // namespace
}  // namespace pex::test
