// Grouping and dispatch of the text driver, with a scripted decoder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/pagetest.h"
#include "core/StringUtils.h"
#include "core/decoder.h"
#include "core/textdriver.h"

namespace pex {
namespace {

// Decodes fixed-length messages whose first byte is their length; a byte 0xEE
// is junk before a message; 0xFF is not recognised.
class LengthPrefixedDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    // These count the driver's calls to each hook, so a test can check that each hook runs exactly
    // once per trace.
    int begins = 0, ends = 0;
    std::vector<std::vector<int>> messages;
    std::vector<double> times;  // currentTimestamp of each message

    void beginParse() override { ++begins; }
    void endParse() override { ++ends; }
    // The driver reads the return value as follows: 0 means nothing is recognised at first, with
    // extraneous set if leading junk was counted. -1 means the message needs more bytes than the
    // group holds. Any other value is the index just past the decoded message.
    int32_t parseMessage(directionType zd, int32_t first, int32_t last, int32_t& extraneous) override {
        int32_t junk = 0;
        while (first + junk <= last && s.traceValue(zd, first + junk) == 0xEE) ++junk;
        if (junk > 0) {
            extraneous = junk;
            return 0;
        }
        const int len = s.traceValue(zd, first);
        // A length of 0 is refused too, because such a message would return first and never move
        // forward.
        if (len == 0xFF || len == 0) return 0;
        // For example, with first=2, len=5 and last=4: 2+5-1=6 > 4, so the message is incomplete
        // and -1 tells the driver to wait for more bytes.
        if (first + len - 1 > last) return -1;
        std::vector<int> msg;
        for (int i = 0; i < len; ++i) msg.push_back(s.traceValue(zd, first + i));
        messages.push_back(msg);
        times.push_back(s.currentTimestamp);
        s.addline_normal(zd, s.traceByte(zd, first).dir, s.bytesToHexText(zd, first, len), first, len);
        return first + len;
    }
};

struct Run {
    Session s;
    std::unique_ptr<LengthPrefixedDecoder> dec;
    std::vector<std::string> page;
};

std::unique_ptr<Run> run(const std::string& text, std::function<void(Session&)> setup = {}) {
    auto r = std::make_unique<Run>();
    // The setup callback runs before the decoder is built and before parsing, so option changes
    // apply to the whole trace.
    if (setup) setup(r->s);
    r->dec = std::make_unique<LengthPrefixedDecoder>(r->s);
    parseTextTrace(r->s, *r->dec, splitTextLines(text));
    r->page = test::pageLines(r->s);
    return r;
}

TEST(TextDriver, EmptyPageCallsHooksOnce) {
    auto r = run("");
    EXPECT_EQ(r->dec->begins, 1);
    EXPECT_EQ(r->dec->ends, 1);
    EXPECT_EQ(r->s.parsed.lineCount(), 0);
}

TEST(TextDriver, BlankLineAndDirectionChangeEndGroups) {
    // Q groups give 2+2+3=7 raw bytes in three messages and R gives 2, for 9 in total. Both the
    // blank line and the switch from Q to R end a group.
    auto r = run("Q: 02 01\nQ: 02 02\n\nQ: 03 01 01\nR: 02 09\n");
    ASSERT_EQ(r->dec->messages.size(), 4u);
    EXPECT_EQ(r->s.parseStats.totalMessages[Q], 3);
    EXPECT_EQ(r->s.parseStats.totalMessages[R], 1);
    EXPECT_EQ(r->s.parseStats.rawBytes[Q], 7);
    EXPECT_EQ(r->s.parseStats.rawBytes[R], 2);
    EXPECT_EQ(r->s.parseStats.totalBytes, 9);
}

TEST(TextDriver, IncompleteMessageIsContinuedByTheNextGroupAndWrittenOnce) {
    // The second group starts a 5-byte message with only 3 bytes; the next group completes it.
    auto r = run("Q: 02 01 05 01 02\n\nQ: 03 04\nR: 02 07\n");
    // The 05 group has 3 of its 5 bytes, so it returns -1. The blank line does not drop those
    // bytes, and the next Q group supplies 03 04, so the five-byte message is decoded and written
    // once.
    ASSERT_EQ(r->dec->messages.size(), 3u);
    EXPECT_EQ(r->dec->messages[0], (std::vector<int>{2, 1}));
    EXPECT_EQ(r->dec->messages[1], (std::vector<int>{5, 1, 2, 3, 4}));
    EXPECT_EQ(r->s.parseStats.totalMessages[Q], 2);
    test::expectLines(test::rtrimmed(r->page), {"02 01", "", "05 01 02 03 04", "", "02 07", ""});
}

TEST(TextDriver, PendingBytesOfTheOtherDirectionBecomeOneExtraneousBlock) {
    auto r = run("Q: 05 01\nR: 02 07\n");
    // The pending 05 01 cannot be completed because an R line follows, so those bytes are flushed
    // as one extraneous block, counted under X.
    test::expectLines(r->page, {"05 01   (extraneous:2)", " ", "02 07 ", " "});
    EXPECT_EQ(r->s.parseStats.totalMessages[X], 1);
}

TEST(TextDriver, XAndMLinesEndAPendingMessageOfEitherDirection) {
    // "05" announces five bytes; two are pending when the X or M line comes.
    struct Case {
        const char* name;
        const char* trace;
        std::vector<std::string> page;
    };
    const std::vector<Case> cases = {
        {"query, X line", "Q: 05 01\n\nX: 01 02\n\nQ: 02 03\n",
         {"05 01   (extraneous:2)", " ", "X: 01 02 ", "02 03 ", " "}},
        {"response, X line", "R: 05 01\n\nX: 01 02\n\nR: 02 03\n",
         {"05 01   (extraneous:2)", " ", "X: 01 02 ", "02 03 ", " "}},
        {"query, M line", "Q: 05 01\n\nM: a note\n\nQ: 02 03\n",
         {"05 01   (extraneous:2)", " ", "M: a note ", "02 03 ", " "}},
        {"response, M line", "R: 05 01\nM: a note\nR: 02 03\n",
         {"05 01   (extraneous:2)", " ", "M: a note ", "02 03 ", " "}},
    };
    for (const auto& c : cases) {
        // Message filtering is turned off so the M line shows on the page. In every case the two
        // pending bytes become extraneous before the X or M line, and only 02 03 is decoded.
        auto r = run(c.trace, [](Session& s) { s.options.FilterMessage = false; });
        test::expectLines(r->page, c.page, c.name);
        EXPECT_EQ(r->dec->messages.size(), 1u) << c.name;
    }
}

TEST(TextDriver, IncompleteAtTheEndIsWrittenAsExtraneous) {
    auto r = run("Q: 02 01 09 01\n");
    // 09 announces nine bytes, but only two remain when the input ends, so they are written as
    // extraneous and counted in protoBytes[X].
    test::expectLines(r->page, {"02 01 ", " ", "09 01   (extraneous:2)", " "});
    EXPECT_EQ(r->s.parseStats.protoBytes[X], 2);
}

TEST(TextDriver, JunkBeforeAFrameIsExtraneousAndDecodingGoesOn) {
    auto r = run("Q: EE EE 02 01\n");
    test::expectLines(r->page, {"EE EE   (extraneous:2)", " ", "02 01 ", " "});
    EXPECT_EQ(r->dec->messages.size(), 1u);
}

TEST(TextDriver, NothingRecognisedMakesTheRestExtraneous) {
    auto r = run("Q: FF 01 02 03 04\n");
    test::expectLines(r->page, {"FF 01 02 03 04   (extraneous:5)", " "});
    EXPECT_EQ(r->s.parseStats.totalMessages[X], 1);
    EXPECT_EQ(r->s.parseStats.protoBytes[X], 5);
    EXPECT_EQ(r->s.parseStats.protoBytes[R], 5);
}

TEST(TextDriver, GroupIsCutAtTenThousandBytesWithANote) {
    std::string line = "Q:";
    // The line holds 12000 FF bytes. The driver keeps the first 10000 as one group and reports the
    // 2000 left over on the last page line before the final blank line.
    for (int i = 0; i < 12000; ++i) line += " FF";
    auto r = run(line + "\n");
    EXPECT_EQ(r->s.parseStats.protoBytes[X], 10000);
    EXPECT_EQ(r->s.parseStats.rawBytes[Q], 10000);
    ASSERT_GE(r->page.size(), 2u);
    EXPECT_EQ(r->page[r->page.size() - 2], "Group longer than 10000 bytes: 2000 bytes not decoded");
}

TEST(TextDriver, TimestampsCommentsAndNotes) {
    auto r = run("12:00:00.000\nQ: 02 01\n12:00:00.250\nsome words\nM: hello\nMS: a note\n",
                 [](Session& s) { s.options.FilterComments = false; });
    test::expectLines(r->page, {"12:00:00.000  ", " ", "02 01 ", " ", "12:00:00.250 -- Time delta 250 ms  ", " ",
                                "some words ", "MS: a note", " "});
}

TEST(TextDriver, CustomDelimiterTimestampIsWrittenOnce) {
    auto r = run("10:00:00.000 TX: 02 01\n10:00:00.100 RX : 02 03\n",
                 [](Session& s) { s.options.delimiters.UseCustomCB = true; });
    test::expectLines(r->page, {"10:00:00.000 TX:  ", " ", "02 01 ", " ", "10:00:00.100 RX :  ", " ", "02 03 ", " "});
}

TEST(TextDriver, HexDumpOfA45ByteGroup) {
    Session s;
    std::string line = "R:";
    for (int i = 0; i < 45; ++i) line += " 41";
    test::decodeText(s, protocolHEXASCII, line + "\n");
    const auto page = test::pageLines(s);
    // At 20 bytes per row, 45 bytes fill rows of 20, 20 and 5, and a blank line follows, giving
    // four page lines.
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(s.parsed.row(0).LineCount, 20);
    EXPECT_EQ(s.parsed.row(1).LineIndex, 20);
    EXPECT_EQ(s.parsed.row(2).LineCount, 5);
    // The five hex cells take 15 columns, and 49 spaces pad the row to 64 before the ASCII column.
    EXPECT_EQ(page[2], std::string("41 41 41 41 41 ").append(49, ' ') + "|    AAAAA");
    EXPECT_EQ(page[3], " ");
    EXPECT_EQ(s.parseStats.totalMessages[R], 1);
}

TEST(TextDriver, HexDumpShowsControlCharactersAsDots) {
    Session s;
    test::decodeText(s, protocolHEXASCII, "Q: 41 0D 42\n");
    // 0x0D is shown as '.' in the ASCII column, whereas the dump test in output_test keeps 0x7F as
    // it is.
    EXPECT_EQ(test::pageLines(s)[0], std::string("41 0D 42 ").append(55, ' ') + "|    A.B");
}

TEST(TextDriver, BsapShowsEveryGroupAsExtraneous) {
    Session s;
    test::decodeText(s, protocolBSAP, "Q: 01 02\n\nR: 03\n");
    // BSAP decoding recognises nothing here, so each group becomes one extraneous block.
    test::expectLines(test::pageLines(s), {"01 02   (extraneous:2)", " ", "03   (extraneous:1)", " "});
    EXPECT_EQ(s.parseStats.totalMessages[X], 2);
}

// The timestamp line after a group is read before the group is decoded; the
// group's messages keep the time of the line before them.
TEST(TextDriver, MessagesKeepTheTimeBeforeThem) {
    auto r = run("10:00:00.000\nQ: 02 01\n10:00:01.500\nR: 02 02\nQ: 02 03\n");
    ASSERT_EQ(r->dec->times.size(), 3u);
    EXPECT_EQ(formatTimeOfDay(r->dec->times[0]), "10:00:00.000");
    EXPECT_EQ(formatTimeOfDay(r->dec->times[1]), "10:00:01.500");
    // The third message has no timestamp line of its own after the R message, so it keeps
    // 10:00:01.500.
    EXPECT_EQ(formatTimeOfDay(r->dec->times[2]), "10:00:01.500");
}

}  // namespace
}  // namespace pex
