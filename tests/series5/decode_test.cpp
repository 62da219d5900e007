// Series 5 traces in, "Parsed" page out. Check codes in the traces were
// computed separately (CRC-16/ARC low byte first, or the xor of the bytes);
// every expected line is written by hand from the decoder's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/pagetest.h"
#include "core/StringUtils.h"

namespace pex {
namespace {

using test::decodeText;
using test::expectLines;
using test::pageLines;

// A line over message bytes: the bytes padded to column 14, then the text.
std::string H(const std::string& hex, const std::string& text) { return padRight(hex, 14, 2) + text; }
// The driver's extraneous block.
std::string Xtra(const std::string& hex, int count) { return hex + "   (extraneous:" + std::to_string(count) + ")"; }
// Every decoded message in these pages ends with E followed by B; bytes left to the driver end
// with B alone.
const std::string E = "";   // end of every message
const std::string B = " ";  // the driver's blank line after a message

// crc and pairs default to true, the CRC16 check code and trip/close pair addressing; a case sets
// them false to select the LRC or plain point numbers.
struct Case {
    const char* name;
    std::string trace;
    std::vector<std::string> expected;
    bool crc = true;
    bool pairs = true;
};

// The options go into the session before decoding, since the decoder reads them as it walks the
// trace; the session is returned so callers can inspect both the page and parseStats.
Session run(const Case& c) {
    Session s;
    s.options.series5CRC = c.crc;
    s.options.series5ByPairs = c.pairs;
    decodeText(s, protocolSERIES5, c.trace);
    return s;
}

// Compares pages only; tests that check counters call run directly.
void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const Session s = run(c);
        expectLines(pageLines(s), c.expected, c.name);
    }
}

// 85 addresses RTU 5 and 01 is the analog scan; 00 03 asks for three points from point 0. The CRC
// 38 CD is sent low byte first, so its value is 0xCD38, as the bad-CRC case prints.
const std::string analogPollQ = "Q: 85 01 00 03 38 CD\n";
const std::vector<std::string> analogPoll = {H("85 01", "RTU: 5 opcode: 1 Analog scan, aber False, cosr False"),
                                             H("00 03", "Start point: 0, count 3"), H("38 CD", "CRC"), E, B};
// Three header bytes (RTU 5, status 00, COS count 00), three 16-bit values, most significant byte
// first and read as signed so that FF 9C is −100, and two CRC bytes: 3 + 6 + 2 = 11 bytes.
const std::string analogResponseR = "R: 05 00 00 00 64 FF 9C 7F FF DE D2\n";
const std::vector<std::string> analogResponse = {H("05 00 00", "rtu: 5, COS count 0, message length 11"),
                                                 H("00 64", "AI: 0=100"),
                                                 H("FF 9C", "AI: 1=-100"),
                                                 H("7F FF", "AI: 2=32767"),
                                                 H("DE D2", "CRC"),
                                                 E,
                                                 B};

// Joins expected line lists in the order given.
std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each response is decoded by the opcode of the poll before it, so the same header leads to
// analog, accumulator, status or echo lines. Accumulator and setpoint values read unsigned (FF FF
// is 65535, 80 00 is 32768). In the status scan A5 lists points 23 down to 16, bit 0 being point
// 16. A control response compares its echo with the poll's data bytes, and the last case shows a
// response after a no-reply opcode left unpaired.
TEST(Series5, EachOpcodeWithItsResponse) {
    runCases({
        {"analog scan", analogPollQ + analogResponseR, cat({analogPoll, analogResponse})},
        {"accumulator scan",
         "Q: 85 02 0A 02 0F AD\nR: 05 00 00 12 34 FF FF 10 06\n",
         {H("85 02", "RTU: 5 opcode: 2 Accumulator scan, aber False, cosr False"), H("0A 02", "Start point: 10, count 2"),
          H("0F AD", "CRC"), E, B, H("05 00 00", "rtu: 5, COS count 0, message length 9"), H("12 34", "ACC: 10=4660"),
          H("FF FF", "ACC: 11=65535"), H("10 06", "CRC"), E, B}},
        {"status point scan of 16 points",
         "Q: 85 03 10 10 D5 00\nR: 05 00 00 A5 01 76 90\n",
         {H("85 03", "RTU: 5 opcode: 3 Status point scan, aber False, cosr False"),
          H("10 10", "Start point: 16, count 16"), H("D5 00", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 7"),
          H("A5", "DI:  23=1,  22=0,  21=1,  20=0,  19=0,  18=1,  17=0,  16=1"),
          H("01", "DI:  31=0,  30=0,  29=0,  28=0,  27=0,  26=0,  25=0,  24=1"), H("76 90", "CRC"), E, B}},
        {"control select",
         "Q: 85 04 05 07 2A 5F\nR: 05 00 00 05 07 8E 92\n",
         {H("85 04", "RTU: 5 opcode: 4 Control select, aber False, cosr False"),
          H("05 07", "Timeout to receive operate: 1000 ms. De-energize (Trip) Point 3"), H("2A 5F", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 7"), H("05 07", "Correct control response"),
          H("8E 92", "CRC"), E, B}},
        {"control execute answered with other data bytes",
         "Q: 85 05 02 06 B8 6F\nR: 05 00 00 02 07 8C A2\n",
         {H("85 05", "RTU: 5 opcode: 5 Control execute, aber False, cosr False"),
          H("02 06", "Operation time: 100 ms. Energize (Close) Point 3"), H("B8 6F", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 7"), H("02 07", "CONTROL RESPONSE DOES NOT MATCH MASTER!"),
          H("8C A2", "CRC"), E, B}},
        {"status point change COS dump",
         "Q: 85 0A 02 00 08 6E\nR: 05 00 02 03 01 07 00 7F 74\n",
         {H("85 0A", "RTU: 5 opcode: 10 Status point change COS dump, aber False, cosr False"),
          H("02 00", "Number of changes: 2"), H("08 6E", "CRC"), E, B,
          H("05 00 02", "rtu: 5, COS count 2, message length 9"), H("03 01", "DI: 3=1"), H("07 00", "DI: 7=0"),
          H("7F 74", "CRC"), E, B}},
        {"RTU status clear",
         "Q: 85 0B 01 00 59 5E\nR: 05 01 00 00 09 00 04 81 11 C3\n",
         {H("85 0B", "RTU: 5 opcode: 11 RTU status clear, aber False, cosr False"),
          H("01 00", "Clearing these RTU bits:  (S0) RTU_POWER_CYCLED"), H("59 5E", "CRC"), E, B,
          H("05 01 00", "rtu: 5, COS count 0, message length 10 (S0) RTU_POWER_CYCLED"),
          H("00", "Error bits returned by RTU: "), H("09", " DATATYPE_NOT_EXIST INVALID_OPCODE"), H("00", ""),
          H("04", " PACKET_ERROR"),
          H("81", " INVALID_SELECT_TIMER_OR_NO_RESPONSE_OR_SBO_INVALID_CHECKBACK ANALOG_OUTPUT_FAILURE"),
          H("11 C3", "CRC"), E, B}},
        {"RTU configuration request (no data byte line)",
         "Q: 85 0C 00 00 E9 0F\nR: 05 00 00 10 20 08 19 96\n",
         {H("85 0C", "RTU: 5 opcode: 12 RTU configuration request, aber False, cosr False"), H("E9 0F", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 8"), H("10", "Analog count: 16"),
          H("20", "Status count: 32"), H("08", "Accums count: 8"), H("19 96", "CRC"), E, B}},
        {"analog change count request",
         "Q: 85 0E 00 00 48 CF\nR: 05 00 00 04 01 0F\n",
         {H("85 0E", "RTU: 5 opcode: 14 Analog change count request, aber False, cosr False"), H("48 CF", "CRC"), E,
          B, H("05 00 00", "rtu: 5, COS count 0, message length 6"), H("04", "Analog changes: 4"),
          H("01 0F", "CRC"), E, B}},
        {"analog change ABE dump",
         "Q: 85 0F 00 02 98 CE\nR: 05 00 00 01 00 64 02 FF 38 C0 53\n",
         {H("85 0F", "RTU: 5 opcode: 15 Analog change ABE dump, aber False, cosr False"),
          H("00 02", "Number of changes: 2"), H("98 CE", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 11"), H("01 00 64", "AI: 1=100"),
          H("02 FF 38", "AI: 2=-200"), H("C0 53", "CRC"), E, B}},
        {"analog output select, second opcode of the group",
         "Q: 85 11 35 08 6F 9F\nR: 05 00 00 35 08 DA 96\n",
         {H("85 11", "RTU: 5 opcode: 17 Analog output select, aber False, cosr False"),
          H("35 08", "Channel: 19, value 1288"), H("6F 9F", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 7"), H("35 08", "Correct control response"),
          H("DA 96", "CRC"), E, B}},
        {"analog output setpoint scan",
         "Q: 85 1C 04 01 2B CA\nR: 05 00 00 80 00 AD C0\n",
         {H("85 1C", "RTU: 5 opcode: 28 Analog output setpoint scan, aber False, cosr False"),
          H("04 01", "Start point: 4, count 1"), H("2B CA", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 7"), H("80 00", "AO: 4=32768"), H("AD C0", "CRC"), E,
          B}},
        {"time tagged COS queue dump",
         "Q: 85 1E 01 00 48 9A\nR: 05 00 00 09 01 2C 01 DA 5C\n",
         {H("85 1E", "RTU: 5 opcode: 30 Time tagged COS queue dump, aber False, cosr False"),
          H("01 00", "Number of changes: 1"), H("48 9A", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 9"), H("09 01 2C 01", "DI: 9 tick 300 = 1"),
          H("DA 5C", "CRC"), E, B}},
        {"mapboard digital output",
         "Q: 85 28 01 0C A8 91\nR: 05 00 00 28 01 0C 81 C8\n",
         {H("85 28", "RTU: 5 opcode: 40 Mapboard digital output, aber False, cosr False"),
          H("01 0C", "Point: 12, state: ON"), H("A8 91", "CRC"), E, B,
          H("05 00 00", "rtu: 5, COS count 0, message length 8"), H("28 01 0C", "Correct control response"),
          H("81 C8", "CRC"), E, B}},
        {"pulse output - no reply expects no response",
         "Q: 85 22 42 83 F8 07\nR: 05 00 00 42 83 BD 01\n",
         {H("85 22", "RTU: 5 opcode: 34 Pulse Output - no reply, aber False, cosr False"),
          H("42 83", "Group: 1 RAISE1/LOWER2, timer1 100 ms. timer2 150 ms."), H("F8 07", "CRC"), E, B,
          "Poll not found in datastream, cannot decode", Xtra("05 00 00 42 83 BD 01", 7), B}},
    });
}

// Requests on their own; each decodes to header, data, check code, E and B.
TEST(Series5, RequestDataBytes) {
    // Builds the five expected lines of a request with one data line; opcodeHex is the second byte
    // as sent, and header is the text after "opcode: ".
    auto request = [](const std::string& opcodeHex, const std::string& header, const std::string& data,
                      const std::string& dataText, const std::string& crc) {
        return std::vector<std::string>{H("85 " + opcodeHex, "RTU: 5 opcode: " + header), H(data, dataText),
                                        H(crc, "CRC"), E, B};
    };
    // Among these, address byte 80 gives a broadcast header instead of an RTU number, opcode byte
    // C1 still reads as opcode 1 with aber and cosr both True, and a deadband point byte of 0
    // reads as all points.
    runCases({
        {"control direct execute", "Q: 85 06 01 00 C8 9D\n",
         request("06", "6 Control direct execute, aber False, cosr False", "01 00",
                 "Operation time: 50 ms. Energize (Close) Point 0", "C8 9D")},
        {"accumulator freeze", "Q: 85 07 00 04 99 0E\n",
         request("07", "7 Accumulator freeze, aber False, cosr False", "00 04", "Start point: 0, count 4", "99 0E")},
        {"deadband of all points", "Q: 85 0D 00 05 78 CC\n",
         request("0D", "13 Analog deadband download, aber False, cosr False", "00 05", "ALL POINTS, deadband 5",
                 "78 CC")},
        {"deadband of one point", "Q: 85 0D 03 05 78 3C\n",
         request("0D", "13 Analog deadband download, aber False, cosr False", "03 05", "Point: 3, deadband: 5",
                 "78 3C")},
        {"SOE time sync", "Q: 85 1D 12 34 B4 7D\n",
         request("1D", "29 SOE time sync, aber False, cosr False", "12 34", "Counter: 4660", "B4 7D")},
        {"pulse output", "Q: 85 23 42 83 A9 C7\n",
         request("23", "35 Pulse Output, aber False, cosr False", "42 83",
                 "Group: 1 RAISE1/LOWER2, timer1 100 ms. timer2 150 ms.", "A9 C7")},
        {"unknown opcode: no data byte line",
         "Q: 85 3F 00 00 19 00\n",
         {H("85 3F", "RTU: 5 opcode: 63 Unknown, aber False, cosr False"), H("19 00", "CRC"), E, B}},
        {"broadcast",
         "Q: 80 01 00 03 38 01\n",
         {H("80 01", "BROADCAST MESSAGE:  opcode: 1 Analog scan, aber False, cosr False"),
          H("00 03", "Start point: 0, count 3"), H("38 01", "CRC"), E, B}},
        {"aber and cosr flags",
         "Q: 85 C1 00 03 38 F1\n",
         {H("85 C1", "RTU: 5 opcode: 1 Analog scan, aber True, cosr True"), H("00 03", "Start point: 0, count 3"),
          H("38 F1", "CRC"), E, B}},
    });
}

// crcErrors is the count expected after the case; a bad check code is counted in either direction,
// and the message is still decoded in full.
TEST(Series5, CheckCodeOptions) {
    struct CheckCase {
        Case c;
        int crcErrors;
    };
    // With the LRC a message ends in one byte, the xor of the others: 85 ^ 01 ^ 00 ^ 03 is 0x87,
    // and the analog response shrinks to 10 bytes, ending in 0x82.
    const CheckCase cases[] = {
        {{"LRC8: the response to 3 analog points is 10 bytes",
          "Q: 85 01 00 03 87\nR: 05 00 00 00 64 FF 9C 7F FF 82\n",
          {H("85 01", "RTU: 5 opcode: 1 Analog scan, aber False, cosr False"), H("00 03", "Start point: 0, count 3"),
           H("87", "LRC"), E, B, H("05 00 00", "rtu: 5, COS count 0, message length 10"), H("00 64", "AI: 0=100"),
           H("FF 9C", "AI: 1=-100"), H("7F FF", "AI: 2=32767"), H("82", "LRC"), E, B},
          false},
         0},
        // CRC low byte changed from CD to CE; the message is decoded all the same.
        {{"bad CRC16",
          "Q: 85 01 00 03 38 CE\n",
          {H("85 01", "RTU: 5 opcode: 1 Analog scan, aber False, cosr False"), H("00 03", "Start point: 0, count 3"),
           H("38 CE", "BAD CRC!  Calculated:  0xCD38"), E, B}},
         1},
        // LRC 87 changed to 88 in the poll, 82 to 02 in the response.
        {{"bad LRC8",
          "Q: 85 01 00 03 88\nR: 05 00 00 00 64 FF 9C 7F FF 02\n",
          {H("85 01", "RTU: 5 opcode: 1 Analog scan, aber False, cosr False"), H("00 03", "Start point: 0, count 3"),
           H("88", "BAD LRC!  Calculated:  0x87"), E, B, H("05 00 00", "rtu: 5, COS count 0, message length 10"),
           H("00 64", "AI: 0=100"), H("FF 9C", "AI: 1=-100"), H("7F FF", "AI: 2=32767"),
           H("02", "BAD LRC!  Calculated:  0x82"), E, B},
          false},
         2},
        // CRC E9 0F replaced by 00 00: the calculated value keeps its leading zero.
        {{"calculated CRC shown with four digits",
          "Q: 85 0C 00 00 00 00\n",
          {H("85 0C", "RTU: 5 opcode: 12 RTU configuration request, aber False, cosr False"),
           H("00 00", "BAD CRC!  Calculated:  0x0FE9"), E, B}},
         1},
    };
    // Each case checks both the page and the number of check-code errors.
    for (const auto& c : cases) {
        const Session s = run(c.c);
        expectLines(pageLines(s), c.c.expected, c.c.name);
        EXPECT_EQ(s.parseStats.crcErrors, c.crcErrors) << c.c.name;
    }
}

// In pair mode the data byte names a trip/close pair: 07 and 06 both read as point 3, odd as trip
// and even as close, and 00 is close point 0. In point mode the byte itself is the point, so 07 is
// control point 7.
TEST(Series5, ControlPointAddressing) {
    struct AddressingCase {
        const char* trace;
        bool pairs;
        const char* text;
    } cases[] = {
        {"Q: 85 04 05 07 2A 5F\n", true, "Timeout to receive operate: 1000 ms. De-energize (Trip) Point 3"},
        {"Q: 85 04 05 07 2A 5F\n", false, "Timeout to receive operate: 1000 ms. Control Point 7"},
        {"Q: 85 05 02 06 B8 6F\n", true, "Operation time: 100 ms. Energize (Close) Point 3"},
        {"Q: 85 05 02 06 B8 6F\n", false, "Operation time: 100 ms. Control Point 6"},
        {"Q: 85 06 01 00 C8 9D\n", false, "Operation time: 50 ms. Control Point 0"},
    };
    for (const auto& c : cases) {
        // Only the addressing flag varies; CRC16 stays on to match the traces' check codes.
        Case k{"addressing", c.trace, {}, true, c.pairs};
        const auto lines = pageLines(run(k));
        // Header, data, CRC, E and B: the request decodes fully, so the data line is at index 1.
        ASSERT_EQ(lines.size(), 5u) << c.trace;
        // substr(14) drops the hex column, which H pads to 14 characters.
        EXPECT_EQ(lines[1].substr(14), c.text) << c.trace << " pairs " << c.pairs;
    }
}

// The status byte's set bits are listed after the header, lowest first, each with its Sn tag. A
// COS count above 63 is flagged, and 255 is reported as queue overflow. S2 after a control poll
// also comes with no echo line.
TEST(Series5, ResponseHeaderCosCountAndStatus) {
    // Responses without data: S1 or S5 set, header and check code only, whatever the poll.
    runCases({
        {"S5: control select failed, no echo line",
         "Q: 85 04 05 07 2A 5F\nR: 05 20 00 09 C1\n",
         {H("85 04", "RTU: 5 opcode: 4 Control select, aber False, cosr False"),
          H("05 07", "Timeout to receive operate: 1000 ms. De-energize (Trip) Point 3"), H("2A 5F", "CRC"), E, B,
          H("05 20 00", "rtu: 5, COS count 0, message length 5 (S5) CONTROL_SELECT_FAILED"), H("09 C1", "CRC"), E,
          B}},
        {"S5 in LRC8 mode: 4 bytes", "R: 05 20 00 25\n",
         {H("05 20 00", "rtu: 5, COS count 0, message length 4 (S5) CONTROL_SELECT_FAILED"), H("25", "LRC"), E, B},
         false},
        {"COS count 63", "R: 05 02 3F 51 71\n",
         {H("05 02 3F", "rtu: 5, COS count 63, message length 5 (S1) MASTER_REQUEST_QUESTIONABLE"),
          H("51 71", "CRC"), E, B}},
        {"COS count 64", "R: 05 02 40 10 91\n",
         {H("05 02 40", "rtu: 5, COS count 64 (>63), message length 5 (S1) MASTER_REQUEST_QUESTIONABLE"),
          H("10 91", "CRC"), E, B}},
        {"COS count 255", "R: 05 02 FF 51 21\n",
         {H("05 02 FF", "rtu: 5, COS count 255 (queue overflow), message length 5 (S1) MASTER_REQUEST_QUESTIONABLE"),
          H("51 21", "CRC"), E, B}},
        // S2 with S4 and S7 (status 0xD4): every set bit's text, lowest first.
        {"several status bits", "R: 05 D4 00 4F 01\n",
         {H("05 D4 00", "rtu: 5, COS count 0, message length 5 (S2) RTU_CONFIGURATION_QUESTIONABLE (S4) "
                        "HARDWARE_ERROR (S6) UNDEFINED (S7) UNDEFINED"),
          H("4F 01", "CRC"), E, B}},
        // S2 alone after a poll that expects an echo.
        {"S2 after a control poll",
         "Q: 85 06 01 00 C8 9D\nR: 05 04 00 12 C1\n",
         {H("85 06", "RTU: 5 opcode: 6 Control direct execute, aber False, cosr False"),
          H("01 00", "Operation time: 50 ms. Energize (Close) Point 0"), H("C8 9D", "CRC"), E, B,
          H("05 04 00", "rtu: 5, COS count 0, message length 5 (S2) RTU_CONFIGURATION_QUESTIONABLE"),
          H("12 C1", "CRC"), E, B}},
    });
}

// A response is decoded against a remembered poll for its RTU address; without one it becomes a
// "Poll not found" line and an extraneous block.
TEST(Series5, PairingWithThePoll) {
    {
        // Two responses after one request are both decoded against it.
        const Session s = run({"two responses", analogPollQ + analogResponseR + "\n" + analogResponseR, {}});
        // The poll stays remembered after its first response, so the second response decodes the
        // same way.
        expectLines(pageLines(s), cat({analogPoll, analogResponse, analogResponse}), "two responses");
        // One good query and two good responses, with nothing rejected.
        EXPECT_EQ(s.parseStats.goodMessages[Q], 1);
        EXPECT_EQ(s.parseStats.goodMessages[R], 2);
        EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
        EXPECT_EQ(s.parseStats.totalMessages[R], 2);
    }
    {
        // No poll for the address: the line, then the bytes as one extraneous block, counted only as that.
        const Session s = run({"no poll", analogResponseR, {}});
        expectLines(pageLines(s),
                    {"Poll not found in datastream, cannot decode", Xtra("05 00 00 00 64 FF 9C 7F FF DE D2", 11), B},
                    "no poll");
        // The unpaired bytes count as one extraneous message, not as a response.
        EXPECT_EQ(s.parseStats.totalMessages[R], 0);
        EXPECT_EQ(s.parseStats.goodMessages[R], 0);
        EXPECT_EQ(s.parseStats.totalMessages[X], 1);
    }
    {
        // A poll to another RTU does not pair.
        const Session s = run({"other RTU", "Q: 86 01 00 03 38 89\n" + analogResponseR, {}});
        const auto lines = pageLines(s);
        // Five lines for the poll to the other RTU, then the "Poll not found" line, the extraneous
        // block and B.
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[5], "Poll not found in datastream, cannot decode");
    }
    {
        // A request cut before its check code is not decoded, but its poll is remembered.
        const Session s = run({"cut request", "Q: 85 01 00 03 38\n" + analogResponseR, {}});
        // The cut poll becomes an extraneous block, yet the response after it still decodes in
        // full.
        expectLines(pageLines(s), cat({{Xtra("85 01 00 03 38", 5), B}, analogResponse}), "cut request");
        // A cut request is not counted as a short message.
        EXPECT_EQ(s.parseStats.shortMessages, 0);
    }
}

TEST(Series5, ShortAndCombinedBlocks) {
    {
        // Short responses count and leave their bytes to the driver: cut in the data,
        // one CRC byte missing, cut in the header.
        const Session s =
            run({"short", analogPollQ + "R: 05 00 00 00 64\n\nR: 05 00 00 00 64 FF 9C 7F FF DE\n\nR: 05 00\n", {}});
        expectLines(pageLines(s),
                    cat({analogPoll,
                         {Xtra("05 00 00 00 64", 5), B, Xtra("05 00 00 00 64 FF 9C 7F FF DE", 10), B, Xtra("05 00", 2),
                          B}}),
                    "short");
        // All three cut responses count as short, and none as good.
        EXPECT_EQ(s.parseStats.shortMessages, 3);
        EXPECT_EQ(s.parseStats.goodMessages[R], 0);
    }
    {
        // A request of three bytes is not one.
        const Session s = run({"three bytes", "Q: 85 01 00\n", {}});
        expectLines(pageLines(s), {Xtra("85 01 00", 3), B}, "three bytes");
        // Unlike a cut response, a three-byte request is not counted as short.
        EXPECT_EQ(s.parseStats.shortMessages, 0);
    }
    {
        // Messages follow each other in one group; a response longer than its poll asks leaves the rest over.
        const Session s = run({"one group", "Q: 85 01 00 03 38 CD 05 00 00 00 64 FF 9C 7F FF DE D2 AA\n", {}});
        expectLines(pageLines(s), cat({analogPoll, analogResponse, {Xtra("AA", 1), B}}), "one group");
    }
}

}  // namespace
}  // namespace pex
