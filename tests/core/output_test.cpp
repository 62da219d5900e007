// Output operations, formatReal, locateErrors, helpers and writers.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/pagetest.h"
#include "core/StringUtils.h"
#include "core/hexascii.h"
#include "core/timeutils.h"

namespace pex {
namespace {

// Replaces the query trace with count bytes base, base+1 and so on, each with direction Q. The
// values wrap past 0xFF.
void fillTrace(Session& s, int count, uint8_t base = 0x10) {
    s.traceData[Q].data.clear();
    for (int i = 0; i < count; ++i) {
        byteRecord b;
        b.binaryV = static_cast<uint8_t>(base + i);
        b.dir = Q;
        s.traceData[Q].data.push_back(b);
    }
}

TEST(Output, ExtraneousBlockOf45Bytes) {
    Session s;
    fillTrace(s, 45);
    // 45 bytes at 20 per row give three rows, the last holding bytes 40 to 44, followed by one
    // blank line.
    s.addline_extraneous(Q, 0, 45);
    const auto page = test::pageLines(s);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0].substr(0, 60), s.bytesToHexText(Q, 0, 20));
    // The hex text of 20 bytes fills 60 columns at three per byte, and the extraneous tag follows
    // right after it.
    EXPECT_EQ(page[0].substr(60), "  (extraneous:45)");
    // The short last row is not padded to 60 columns, so the tag follows its hex text directly.
    EXPECT_EQ(page[2], s.bytesToHexText(Q, 40, 5) + "  (extraneous:45)");
    EXPECT_EQ(page[3], " ");
    EXPECT_EQ(s.parsed.row(1).LineIndex, 20);
    EXPECT_EQ(s.parsed.row(2).LineCount, 5);
    EXPECT_EQ(s.parsed.row(2).Dir, Q);
    EXPECT_EQ(s.parseStats.protoBytes[X], 45);
    EXPECT_EQ(s.parseStats.protoBytes[R], 45);
    EXPECT_EQ(s.parseStats.totalMessages[X], 1);

    Session filtered;
    // With extraneous filtering the lines are dropped, but the statistics still count 45 bytes and
    // one message.
    filtered.options.FilterXtraneous = true;
    fillTrace(filtered, 45);
    filtered.addline_extraneous(Q, 0, 45);
    EXPECT_EQ(filtered.parsed.lineCount(), 0);
    EXPECT_EQ(filtered.parseStats.protoBytes[X], 45);
    EXPECT_EQ(filtered.parseStats.totalMessages[X], 1);
}

TEST(Output, MatchLineOfAQuery) {
    Session s;
    s.addline_with_match_indicator(Q, Q, "text", 3, 2);
    // In the stored text, a query match line is framed by the control bytes shown. LineIndex and
    // LineCount are the byte start 3 and count 2 passed in, and the 2 bytes are also added to
    // protoBytes[Q].
    EXPECT_EQ(s.parsed.line(0), "\x03\x02text\x02\x03");
    EXPECT_EQ(s.parsed.row(0).LineIndex, 3);
    EXPECT_EQ(s.parsed.row(0).LineCount, 2);
    ASSERT_EQ(s.parsed.ranges().size(), 1u);
    EXPECT_EQ(s.parsed.ranges()[0].role, BackgroundRole::Match);
    EXPECT_EQ(s.parsed.ranges()[0].lastCol, -1);
    EXPECT_EQ(s.parseStats.protoBytes[Q], 2);
}

TEST(Output, TimestampLineOfAResponse) {
    Session s;
    s.addline_timestamp("12:00:00.000", R, 0.5);
    ASSERT_EQ(s.parsed.lineCount(), 2);
    EXPECT_EQ(s.parsed.line(0), "12:00:00.000  ");
    EXPECT_EQ(s.parsed.line(1), " ");
    // A timestamp line is written as the text followed by a blank line. In direction R it gets the
    // TimestampR background.
    EXPECT_EQ(s.parsed.ranges()[0].role, BackgroundRole::TimestampR);
}

TEST(Output, TimeGapSearchMarksGapsAboveTheThreshold) {
    Session s;
    s.search.searchMode = searchTimeGap;
    s.options.timeGapMs = 1000;
    // Timestamps are fractions of a day, so 10000 ms becomes 10000/86400000. From a to b is 1500
    // ms, above the 1000 ms threshold, so a note goes before b. From b to c is 500 ms, so no note
    // is added.
    s.addline_timestamp("a", Q, 10000.0 / 86400000.0);
    s.addline_timestamp("b", Q, 11500.0 / 86400000.0);
    s.addline_timestamp("c", Q, 12000.0 / 86400000.0);
    const auto page = test::pageLines(s);
    test::expectLines(page, {"a  ", " ", "Time gap exceeds threshhold: 1500", "b  ", " ", "c  ", " "});
    EXPECT_TRUE(s.search.searchMatchFound);
}

TEST(Output, FilteredCommentsAndMessages) {
    Session s;
    s.addline_comment("c");
    s.addline_message("m");
    // Both filters are on by default, so nothing is written. Once they are off, each call adds one
    // line, and the comment is wrapped in \x01 markers with a trailing space.
    EXPECT_EQ(s.parsed.lineCount(), 0);
    s.options.FilterComments = s.options.FilterMessage = false;
    s.addline_comment("c");
    s.addline_message("m");
    EXPECT_EQ(s.parsed.line(0), "\x01" "c \x01");
    EXPECT_EQ(s.parsed.lineCount(), 2);
}

TEST(Output, LocateErrorsMarksTheCellOfTheFlaggedByte) {
    Session s;
    fillTrace(s, 20);
    s.traceData[Q].setErrorBits(12, errParity);
    // The bytes shown are 10 to 14. The flagged byte 12 is the third cell, at column 6 with three
    // columns per cell. On the query line one marker character comes first, moving it to column 7.
    s.addline_normal(Q, Q, s.bytesToHexText(Q, 10, 5) + "text", 10, 5);  // query: one marker first
    s.addline_normal(Q, R, s.bytesToHexText(Q, 10, 5), 10, 5);
    s.addline_blank();
    s.locateErrors();
    std::vector<BackgroundRange> errors;
    for (const auto& r : s.parsed.ranges())
        if (r.role == BackgroundRole::Error) errors.push_back(r);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 0);
    EXPECT_EQ(errors[0].firstCol, 1 + 6);
    EXPECT_EQ(errors[1].firstCol, 6);
    // A mark covers the two hex digits of the cell, columns 6 to 7.
    EXPECT_EQ(errors[1].lastCol, 7);
    EXPECT_TRUE(s.parsed.row(0).HasError);
    EXPECT_FALSE(s.parsed.row(2).HasError);
    // Repeating the pass must leave the same two ranges, so marks are not added twice.
    s.locateErrors();  // a second pass does not add the marks twice
    EXPECT_EQ(s.parsed.ranges().size(), 2u);
}

TEST(Helpers, FormatReal) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},          {0.00005, "5.0E-05"},   {2e10, "2.0E10"},          {1234.5, "1,234.50"},
        {-1234.5, "-1,234.50"}, {1.23456, "1.2346"},  {0.0001, "0.0001"},        {-0.00002, "-2.0E-05"},
        {9999999999.0, "9,999,999,999.00"}, {1234567.125, "1,234,567.125"}, {100, "100.00"},
    };
    // As the cases show, 0.0001 stays fixed while 0.00005 switches to E notation, and
    // 9,999,999,999 stays fixed while 2e10 switches. Fixed values get thousands separators and at
    // least two decimals, as in 100.00 and 1,234,567.125.
    for (const auto& [x, text] : cases) EXPECT_EQ(formatReal(x), text) << x;
}

TEST(Helpers, ByteOrders) {
    Session s;
    for (uint8_t v : {0x12, 0x34, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00}) {
        byteRecord b;
        b.binaryV = v;
        s.traceData[Q].data.push_back(b);
    }
    // With the flag true the bytes 12 34 read as 0x3412, and with it false they read as 0x1234.
    EXPECT_EQ(s.traceUInt16(Q, 0, true), 0x3412);
    EXPECT_EQ(s.traceUInt16(Q, 0, false), 0x1234);
    // FF FE read in the other order give 0xFFFE, which as a signed 16-bit value is -2.
    EXPECT_EQ(s.traceInt16(Q, 2, false), -2);
    // 3F 80 00 00 read high byte first is the IEEE single-precision pattern for 1.0.
    EXPECT_EQ(s.traceSingle(Q, 4, false), 1.0f);
    EXPECT_EQ(s.traceUInt32(Q, 0, false), 0x1234FFFEu);
    EXPECT_EQ(s.traceUInt32(Q, 0, true), 0xFEFF3412u);
    EXPECT_EQ(s.traceUInt16(Q, 7, false), 0x0000);  // second byte past the end reads as zero
    const uint8_t buf[] = {1, 2, 3};
    EXPECT_EQ(bytesToUInt24(buf, false), 0x010203u);
    EXPECT_EQ(bytesToUInt24(buf, true), 0x030201u);
}

TEST(Helpers, TextHelpers) {
    EXPECT_EQ(padRight("ab  ", 5, 0), "ab   ");
    EXPECT_EQ(padRight("ab  ", 1, 2), "ab  ");
    // Fields are numbered from 1, and asking past the last field gives an empty string.
    EXPECT_EQ(extractField("12.5", '.', 2), "5");
    EXPECT_EQ(extractField("12.5", '.', 3), "");
    EXPECT_EQ(extractField("12", '.', 1), "12");
    EXPECT_EQ(zeroPadInt(7, 3), "007");
    EXPECT_EQ(spacePadInt(7, 3), "  7");
    EXPECT_EQ(zeroPadInt(1234, 2), "1234");
    EXPECT_EQ(byteToHex(0xA), "0A");
    // byteToHex does not cut its result to two digits: 0x1AB gives three.
    EXPECT_EQ(byteToHex(0x1AB), "1AB");
    EXPECT_EQ(toBinaryString(5, 4), "0101");
    EXPECT_EQ(withTrailingBackslash("a"), "a\\");
    EXPECT_EQ(withTrailingBackslash(""), "");
    EXPECT_EQ(hexPairToByte("7f"), 0x7F);
    // A single hex digit does not count as a pair, so the result is 0.
    EXPECT_EQ(hexPairToByte("7"), 0);
    EXPECT_EQ(hexTextToBytes("41 4G2", 6), "A\x42");
}

TEST(Helpers, Calendar) {
    const auto d = unixTimeToDayNumber(0);
    // Day numbers count from 1600-01-01, which is day 0 (see the next lines), so 1970-01-01 is day
    // 135140 and becomes the date value 25569.0.
    EXPECT_EQ(d.dayNumber, 135140);
    EXPECT_EQ(d.secondsOfDay, 0);
    EXPECT_EQ(dayNumberToDate(135140), 25569.0);  // 1970-01-01
    EXPECT_EQ(dayNumberToDate(-1), 0.0);
    EXPECT_EQ(secondsToTime(-1), 0.0);
    EXPECT_EQ(formatDateTime(dayNumberToDate(0)), "1600-01-01 00:00:00.000");
    // 1600 is a leap year, so day 59 is 29 February.
    EXPECT_EQ(formatDateTime(dayNumberToDate(59)), "1600-02-29 00:00:00.000");
    EXPECT_EQ(formatDateTime(unixMillisToDateTime(4102444800123LL)), "2100-01-01 00:00:00.123");
    // Counts of milliseconds (DNP3) and of seconds (ROC Plus) from 1970.
    EXPECT_EQ(unixCountText(4102444800123ULL, 1), "2100-01-01 00:00:00.123");
    EXPECT_EQ(unixCountText(0xFFFFFFFFu, 1000), "2106-02-07 06:28:15");
    EXPECT_EQ(unixCountText(253402300799999ULL, 1), "9999-12-31 23:59:59.999");
    // One millisecond past 9999-12-31 23:59:59.999, the value is printed as invalid together with
    // its raw count.
    EXPECT_EQ(unixCountText(253402300800000ULL, 1), "-?? INVALID TIMESTAMP!-  253402300800000");
    EXPECT_EQ(unixCountText(253402300800ULL, 1000), "-?? INVALID TIMESTAMP!-  253402300800");
}

TEST(Helpers, HexAsciiDumpAndHexBlock) {
    Session s;
    fillTrace(s, 3);
    s.traceData[Q].setValue(0, 0x41);
    s.traceData[Q].setValue(1, 0x00);
    s.traceData[Q].setValue(2, 0x7F);
    s.hexAsciiDump(Q, 0, 2, false);
    // 0x00 is shown as '.', 0x7F is kept, and the hex part is padded to 64 columns.
    EXPECT_EQ(test::pageLines(s)[0], std::string("41 00 7F ").append(55, ' ') + "|    A.\x7F");

    Session t;
    fillTrace(t, 25);
    // 25 bytes make two rows of 20 and 5. Only the last row is padded to 60 columns and followed
    // by the suffix "CRC OK".
    t.emitHexBlock(Q, R, 0, "CRC OK", 25);
    ASSERT_EQ(t.parsed.lineCount(), 2);
    EXPECT_EQ(t.parsed.row(0).LineCount, 20);
    EXPECT_EQ(t.parsed.row(1).LineIndex, 20);
    EXPECT_EQ(t.parsed.row(1).LineCount, 5);
    EXPECT_EQ(t.parsed.line(1), padRight(t.bytesToHexText(Q, 20, 5), 60, 0) + "CRC OK");
}

TEST(Writers, PlainTextDropsMarkersHtmlAndRtfKeepStyles) {
    Session s;
    s.addline_with_match_indicator(Q, Q, "query <1>", 0, 0);
    s.addline_timestamp("12:00:00.000", R, 0.5);
    s.addline_parser("note {x}");
    // Plain text drops the control markers but keeps the blank " " lines that follow the timestamp
    // and the parser note.
    EXPECT_EQ(writePlainText(s.parsed), "query <1>\n12:00:00.000  \n \nnote {x}\n \n");

    const std::string html = writeHtml(s.parsed, s.options.colors);
    EXPECT_NE(html.find("-//W3C//DTD HTML 3.2 Final//EN"), std::string::npos);
    EXPECT_NE(html.find("<title>PlusToHtml view</title>"), std::string::npos);
    // HTML escapes < and > and wraps the match line in colour, background and bold tags.
    EXPECT_NE(html.find("<font color=\"#0000FF\"><span style=\"background-color:#FFFF00\"><b>query &lt;1&gt;"),
              std::string::npos);
    EXPECT_NE(html.find("background-color:#FF00FF\">12:00:00.000  "), std::string::npos);

    const std::string rtf = writeRtf(s.parsed, s.options.colors);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("\\red0\\green0\\blue255;"), std::string::npos);
    // RTF keeps < and > as they are but escapes braces with a backslash.
    EXPECT_NE(rtf.find("{\\cf2\\highlight5\\b query <1>}\\par"), std::string::npos);
    EXPECT_NE(rtf.find("note \\{x\\}"), std::string::npos);
}

TEST(Extract, RowsWithDeltaAndEgu) {
    Session s;
    s.extracted.setTitles(false);
    s.search.extract.extractMultiplier = 2;
    s.search.extract.extractOffset = 1;
    s.add_extractedData(int64_t{100});
    s.add_extractedData(int64_t{130});
    // cell takes the column first, and data starts at row 1. The delta is 0 on the first row and
    // 30 on the next. The third column is 130*2+1 = 261.00, using the multiplier and offset set
    // above.
    EXPECT_EQ(s.extracted.cell(2, 1), "0");
    EXPECT_EQ(s.extracted.cell(2, 2), "30");
    EXPECT_EQ(s.extracted.cell(3, 2), "261.00");
    s.add_extractedData(1500.5);
    s.add_extractedData(1000.25);
    // The value 1000.25 is formatted with a thousands separator, and its delta from 1500.5 is
    // -500.25.
    EXPECT_EQ(s.extracted.cell(1, 4), "1,000.25");
    EXPECT_EQ(s.extracted.cell(2, 4), "-500.25");
    EXPECT_EQ(s.search.extract.extractRowCount, 4);
    // extractRowCount counts data rows only, while rowCount also includes the title row.
    EXPECT_GE(s.extracted.rowCount(), 5);

    // The four-argument form puts the timestamp in column 0. On this row the delta column shows
    // "-" and the last column is left empty.
    s.add_extractedData("Class 1", 60, "10:00:00.000", "");
    EXPECT_EQ(s.extracted.cell(0, 5), "10:00:00.000");
    EXPECT_EQ(s.extracted.cell(2, 5), "-");
    EXPECT_EQ(s.extracted.cell(4, 5), "60");
    EXPECT_EQ(s.extracted.cell(5, 5), "");
    s.add_extractedData("17", 30, "t", "ONLINE");
    EXPECT_EQ(s.extracted.cell(2, 6), "0");
    EXPECT_EQ(s.extracted.cell(5, 6), "t");
    EXPECT_EQ(s.extracted.cell(6, 6), "ONLINE");
    // The CSV begins with the title row and ends rows with CRLF.
    EXPECT_EQ(s.extracted.toCsv().substr(0, 39), "taplo timestamp,value,delta,EGU,,,\r\n00:");
}

}  // namespace
}  // namespace pex
