/*
 * Checks how single trace lines are classified into a LineKind, with the direction stored in the
 * Session, and how HexTokenReader pulls bytes from data lines. classifyLine takes the line by
 * reference and may rewrite it, cutting off a custom-delimiter prefix, and can fill an optional
 * timestamp prefix. Classification can depend on earlier lines: extraneous and translator blocks
 * carry over within one Session, and Modbus query state turns x lines into responses. Time-of-day
 * and timestamp parsing are checked on their own, with times given as a fraction of a day.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/session.h"
#include "core/textreader.h"

namespace pex {
namespace {

// Reads bytes until nextHexByte fails: "0103" gives 1 and 3, "123" gives only 0x12 as the odd
// digit is dropped, and 0X01 after "Q:" gives none while 0x01 is read.
std::vector<int> bytesOf(const std::string& line) {
    std::vector<int> out;
    HexTokenReader r(line);
    uint8_t v;
    while (r.nextHexByte(v)) out.push_back(v);
    return out;
}

struct LineCase {
    const char* line;
    LineKind kind;
    directionType dir;
    std::vector<int> bytes;
};

TEST(TextReader, ClassifiesLinesOneByOne) {
    const LineCase cases[] = {
        {"q: 01 03 00 00 00 0A C5 CD", lkData, Q, {1, 3, 0, 0, 0, 0x0A, 0xC5, 0xCD}},
        {"R: 01 03", lkData, R, {1, 3}},
        {"R >01 03", lkData, R, {1, 3}},
        {"R:01 03", lkComment, U, {}},
        {"Port1> 01 03", lkData, U, {1, 3}},
        {"Description of this port> 01", lkComment, U, {}},
        {"Q: 0x01 0x03 0xff", lkData, Q, {1, 3, 0xFF}},
        {"Q: 0X01", lkData, Q, {}},
        {"0x01 0x03", lkComment, U, {}},
        {"01 03 02 00 0A", lkData, U, {1, 3, 2, 0, 0x0A}},
        {"0103", lkData, U, {1, 3}},
        {"123", lkData, U, {0x12}},
        {"M: a message", lkMessage, U, {}},
        {"MS: a note", lkParser, U, {}},
        {"", lkBlank, U, {}},
        {"ASE 2000 V2 Communications Test Set", lkPageHeader, U, {}},
        {"just words", lkComment, U, {}},
        {"12:34:56.789", lkTimestamp, U, {}},
    };
    // A fresh Session per case keeps direction and block state from carrying over.
    for (const auto& c : cases) {
        Session s;
        std::string line = c.line;
        const LineKind kind = classifyLine(s, line);
        EXPECT_EQ(kind, c.kind) << c.line;
        // Lines without a marker leave the direction U; "R:01 03", with no space after the colon,
        // is a comment rather than data.
        EXPECT_EQ(s.currentDirection, c.dir) << c.line;
        if (kind == lkData) {
            EXPECT_EQ(bytesOf(line), c.bytes) << c.line;
        }
    }
}

TEST(TextReader, HexLineWithAsciiColumnAfterBar) {
    const std::string early = "01 03 02 00 0A |  ....";
    // A bar right after the bytes makes isHexLine false, while the same bytes padded to 40 columns
    // before the bar count as a hex line; bytesOf stops at the bar in both.
    EXPECT_EQ(bytesOf(early), (std::vector<int>{1, 3, 2, 0, 0x0A}));
    EXPECT_FALSE(isHexLine(early));
    std::string late = "01 03 02 00 0A";
    late.resize(40, ' ');
    late += "|  ....";
    EXPECT_TRUE(isHexLine(late));
    EXPECT_EQ(bytesOf(late).size(), 5u);
}

TEST(TextReader, ExtraneousAndTranslatorBlocksContinue) {
    Session s;
    // Bare hex after an X line stays extraneous until a blank line; a "Translator block" line
    // claims every following line, blank ones too, until a Q: line.
    std::vector<std::pair<std::string, LineKind>> seq = {
        {"X: 01 02", lkExtraneous}, {"03 04", lkExtraneous}, {"", lkBlank},
        {"Translator block", lkTranslator}, {"anything", lkTranslator}, {"", lkTranslator},
        {"Q: 01", lkData},
    };
    for (auto& [text, kind] : seq) {
        std::string line = text;
        EXPECT_EQ(classifyLine(s, line), kind) << text;
    }
}

TEST(TextReader, XLinesFollowTheModbusQueryFlagAndTheParseXOption) {
    Session s;
    std::string line = "X: 01 02";
    // By default X lines are extraneous and left unchanged.
    EXPECT_EQ(classifyLine(s, line), lkExtraneous);
    EXPECT_EQ(line, "X: 01 02");

    s.options.ParseXtraneus = true;
    line = "X: 01 02";
    EXPECT_EQ(classifyLine(s, line), lkData);
    EXPECT_EQ(s.currentDirection, X);

    // With Modbus selected and the last frame a query, a lowercase x line is taken as the
    // response, direction R.
    s.selectedProtocol = protocolMODBUS;
    s.modbusLastWasQuery = true;
    line = "x: 01 02";
    EXPECT_EQ(classifyLine(s, line), lkData);
    EXPECT_EQ(s.currentDirection, R);
}

TEST(TextReader, CustomDelimiters) {
    Session s;
    s.options.delimiters.UseCustomCB = true;
    std::optional<DelimiterTimestamp> prefix;

    std::string line = "10:00:00.000 TX: 01 02";
    // The time and the TX: marker are cut from the line and returned in prefix, the time as a
    // fraction of a day: 10 hours are 36000000 ms, so time times 86400000 gives 36000000.
    EXPECT_EQ(classifyLine(s, line, &prefix), lkData);
    EXPECT_EQ(s.currentDirection, Q);
    EXPECT_EQ(line, "01 02");
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(prefix->text, "10:00:00.000 TX:");
    EXPECT_NEAR(prefix->time * 86400000.0, 36000000.0, 0.5);

    line = "(READ) : (OK  ) : (RAW) : 05 06";
    EXPECT_EQ(classifyLine(s, line, &prefix), lkData);
    EXPECT_EQ(s.currentDirection, R);
    // A line without a time clears prefix instead of keeping the previous one.
    EXPECT_FALSE(prefix.has_value());

    line = "Q: 01 02";  // the default markers are not looked at in this mode
    EXPECT_EQ(classifyLine(s, line, &prefix), lkComment);

    // "$" means: only at the start of the line; the "$" itself is not searched for.
    s.options.delimiters.delimiters[3] = "$RX:";
    line = "RX:07";
    EXPECT_EQ(classifyLine(s, line, &prefix), lkData);
    EXPECT_EQ(line, "07");
    line = "xx RX:07";
    EXPECT_EQ(classifyLine(s, line, &prefix), lkComment);
}

struct TimeCase {
    const char* text;
    bool ok;
    int ms;  // milliseconds of the day
};

// One fractional digit counts as milliseconds (".7" gives 7 ms), 12 AM is midnight and 12 PM noon,
// and brackets, a leading space or a date before the time are allowed; more than three fractional
// digits, hour 24 and minute 60 are rejected.
TEST(TextReader, TimesOfDay) {
    const TimeCase cases[] = {
        {"12:34:56.789", true, ((12 * 60 + 34) * 60 + 56) * 1000 + 789},
        {"1:02:03 PM", true, ((13 * 60 + 2) * 60 + 3) * 1000},
        {"12:00:00 AM", true, 0},
        {"12:15:00 PM", true, (12 * 60 + 15) * 60 * 1000},
        {"12:34:56.7", true, ((12 * 60 + 34) * 60 + 56) * 1000 + 7},
        {"12:34:56.1234", false, 0},
        {"12:34:56.123456", false, 0},
        {"24:00:00", false, 0},
        {"10:60:00", false, 0},
        {"[10:00:00.000]", true, 36000000},
        {" 12:00:00", true, 43200000},
        {"Rx at 2021-03-04,08:09:10.500 ok", true, ((8 * 60 + 9) * 60 + 10) * 1000 + 500},
        {"ab:cd:ef", false, 0},
        {"no time here", false, 0},
    };
    for (const auto& c : cases) {
        double t = -1;
        EXPECT_EQ(parseTimeOfDay(c.text, t), c.ok) << c.text;
        if (c.ok) {
            // Rounding t times 86400000 gives whole milliseconds; for example 1:02:03 PM is
            // ((13*60+2)*60+3)*1000 = 46923000.
            EXPECT_EQ(std::llround(t * 86400000.0), c.ms) << c.text;
        }
    }
}

TEST(TextReader, TimestampRejectsHexAndMessageLines) {
    double t;
    // Space-separated pairs read as hex bytes, not a time, and M: message lines are refused even
    // in lowercase after a control character; plain text with a time passes.
    EXPECT_FALSE(parseTimestamp("12 34 56", t));
    EXPECT_FALSE(parseTimestamp("M: at 12:00:00", t));
    EXPECT_FALSE(parseTimestamp("\x01m: at 12:00:00", t));
    EXPECT_TRUE(parseTimestamp("at 12:00:00", t));
}

}  // namespace
}  // namespace pex
