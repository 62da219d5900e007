// SuperFlo decoder: frames in, "Parsed" page out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "tests/support/pagetest.h"
#include "tests/support/tracebytes.h"

namespace pex::test {
namespace {

// A line showing bytes: hex column of 25, then the text.
std::string L(const std::string& hex, const std::string& text) { return padRight(hex, 25, 0) + text; }
// A parameter line: the value, padded to 45, then its label.
std::string P(const std::string& hex, const std::string& value, const std::string& label) {
    // Pads the hex to 25 and the hex plus value to 45, so the label starts 45 characters in
    // whatever the widths; for hex 04 and value 4 that is 04, 23 spaces, 4, 19 spaces, then the
    // label.
    return padRight(padRight(hex, 25, 0) + value, 45, 0) + label;
}
// A line without bytes.
std::string T(const std::string& text) { return std::string(25, ' ') + text; }
// A single space: the line that closes every decoded frame and every extraneous block in the
// expected pages.
const std::string B = " ";

// A frame with its length byte and CRC (computed by the buffer form of the routine).
Bytes frame(uint8_t b0, uint8_t op, const Bytes& body) {
    // Four head bytes, the body and two CRC bytes make 6 + body size, so the length byte equals
    // the whole frame length; an empty body gives 6, matching the Len: 6 that the head lines show.
    Bytes f{b0, 0x01, static_cast<uint8_t>(6 + body.size()), op};
    f.insert(f.end(), body.begin(), body.end());
    // The checksum covers the head bytes and the body, is returned through crc, and is appended
    // low byte first.
    uint16_t crc = 0;
    crc16ModbusBuf(f.data(), static_cast<int>(f.size()), crc);
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return f;
}
// Group 10, unit 1.
Bytes req(uint8_t op, const Bytes& body) { return frame(0xA4, op, body); }
// Group 0, unit 1.
Bytes rsp(uint8_t op, const Bytes& body) { return frame(0x55, 0x80 | op, body); }

std::string queryHead(const Bytes& f) {
    // Len is the frame size, the same value frame() writes into byte 2, so this head fits only
    // frames built that way or hand-written to agree.
    return L(hexText(f, 0, 3), "QUERY    Group: 10 Unit: 1 Len: " + std::to_string(f.size()));
}
std::string responseHead(const Bytes& f) {
    // RESPONSE is eight characters; the three spaces after QUERY in queryHead bring both heads to
    // the same width.
    return L(hexText(f, 0, 3), "RESPONSE Group: 0 Unit: 1 Len: " + std::to_string(f.size()));
}
std::string opcodeLine(const Bytes& f, const std::string& name) {
    // Masking with 0x7F drops the bit that rsp sets, so a request and a response of the same
    // opcode show the same number; an opcode byte of 0xFF shows as 127.
    return L(hexText(f, 3, 1), "Opcode " + std::to_string(f[3] & 0x7F) + ": " + name);
}
std::string crcLine(const Bytes& f) {
    const size_t n = f.size();
    // The hex column keeps wire order, while the value reads high byte first: last bytes B0 B4
    // give CRC: 0xB4B0. hexText of one byte is cut to its first two characters.
    return L(hexText(f, n - 2, 2), "CRC: 0x" + hexText({f[n - 1]}).substr(0, 2) + hexText({f[n - 2]}).substr(0, 2));
}
std::string hexOf(const Bytes& b) { return hexText(b); }

// Names: "METER RUN 1" and five NUL bytes; 16 printable characters.
const Bytes meterName{0x4D, 0x45, 0x54, 0x45, 0x52, 0x20, 0x52, 0x55, 0x4E, 0x20, 0x31, 0, 0, 0, 0, 0};
// Sixteen bytes are shown eight to a line, with the text only on the second line and each NUL
// rendered as [00].
const std::vector<std::string> meterNameLines = {"4D 45 54 45 52 20 52 55 ",
                                                 "4E 20 31 00 00 00 00 00  METER RUN 1[00][00][00][00][00]"};
const Bytes orificeName{'O', 'R', 'I', 'F', 'I', 'C', 'E', ' ', 'R', 'U', 'N', ' ', '2', ' ', ' ', ' '};
// The name's trailing spaces stay in the text column, so the line ends in three spaces.
const std::vector<std::string> orificeNameLines = {"4F 52 49 46 49 43 45 20 ",
                                                   "52 55 4E 20 32 20 20 20  ORIFICE RUN 2   "};
// 2024-03-05 14:30:12 and the same hour as a 5-byte time.
const Bytes time1{0x03, 0x05, 0x18, 0x0E, 0x1E, 0x0C};
const std::string time1Text = "2024-03-05 14:30:12";
// Shares its first four bytes with time1; the expectations show it with minutes and seconds at
// zero.
const Bytes hour1{0x03, 0x05, 0x18, 0x0E, 0x00};

void expectCase(const PageCase& c) {
    // Uses a fresh Session per case and requires every frame to pass its CRC check; frames from
    // frame() carry a computed CRC, while hand-written traces rely on theirs being right.
    Session s;
    expectPage(s, protocolSUPERFLO, c);
    EXPECT_EQ(s.parseStats.crcErrors, 0) << c.name;
}

TEST(SuperfloDecode, HeaderGroupsAndErrorResponse) {
    // CRCs worked out by hand for these two.
    expectCase({"request of group 10 and error response of group 0",
                "Q: A4 01 06 01 B0 B4\nR: 55 01 06 FF 03 C8\n",
                {L("A4 01 06", "QUERY    Group: 10 Unit: 1 Len: 6"), L("01", "Opcode 1: Read ID Message"),
                 L("B0 B4", "CRC: 0xB4B0"), B, L("55 01 06", "RESPONSE Group: 0 Unit: 1 Len: 6"),
                 L("FF", "Opcode 127: ERROR RESPONSE (OPCODE 255)"), L("03 C8", "CRC: 0xC803"), B}});

    // Each row pairs a first byte with the group its head must show, in both directions.
    const struct {
        uint8_t b0;
        bool response;
        int group;
    } groups[] = {{0xA0, false, 6}, {0xA9, false, 15}, {0xAF, false, 5}, {0x50, true, 11}, {0x54, true, 15}, {0x5F, true, 10}};
    for (const auto& g : groups) {
        // An empty body keeps every frame at six bytes, so only the first byte varies; responses
        // carry opcode 0x81, since a request first byte with that bit set is rejected as
        // extraneous.
        const Bytes f = frame(g.b0, g.response ? 0x81 : 0x01, {});
        Session s;
        decodeText(s, protocolSUPERFLO, traceLine(g.response ? 'R' : 'Q', f));
        // Only the head line is compared.
        EXPECT_EQ(pageLines(s)[0], L(hexText(f, 0, 3), std::string(g.response ? "RESPONSE" : "QUERY   ") +
                                                           " Group: " + std::to_string(g.group) + " Unit: 1 Len: 6"));
    }
}

TEST(SuperfloDecode, Requests) {
    // A body of 22 bytes: point number, the 16-byte name, a float and the state byte; the
    // short-frame test cuts this same layout.
    const Bytes wdo = req(15, cat({{0x03}, meterName, leFloat(2.5f), {0x01}}));
    const Bytes wao = req(16, cat({{0x07}, meterName, leFloat(-1.0f)}));
    const Bytes hourly = req(21, {0x02, 0x05, 0x03, 0x05, 0x18, 0x0E, 0x03, 0x05, 0x18, 0x0F});
    const Bytes setTime = req(30, cat({{0x09}, orificeName, time1}));
    const std::vector<PageCase> cases = {
        {"write discrete output", traceLine('Q', wdo),
         joinLines({{queryHead(wdo), opcodeLine(wdo, "Write Discrete Output"), L("03", "DO Point Number: 3")},
               meterNameLines,
               {L("00 00 20 40", "Pulse Duration:  2.50"), L("01", "New State:       1"), crcLine(wdo), B}})},
        {"write analog output", traceLine('Q', wao),
         joinLines({{queryHead(wao), opcodeLine(wao, "Write Analog Output"), L("07", "AO Point Number: 7")},
               meterNameLines,
               {L("00 00 80 BF", "AO Output Value: -1.00"), crcLine(wao), B}})},
        {"read hourly history", traceLine('Q', hourly),
         {queryHead(hourly), opcodeLine(hourly, "Read Hourly History"), L("02", "Run Number:      2"),
          L("05", "Sequence Number: 5"), L("03 05 18 0E", "Start Hour: 2024-03-05 14:00:00"),
          L("03 05 18 0F", "End Hour  : 2024-03-05 15:00:00"), crcLine(hourly), B}},
        // Byte 4 carries no field: it is shown as a raw byte.
        {"set date and time", traceLine('Q', setTime),
         joinLines({{queryHead(setTime), opcodeLine(setTime, "Set Date and Time"), L("09", "")},
               orificeNameLines,
               {L(hexOf(time1), "New Time: " + time1Text), crcLine(setTime), B}})},
    };
    for (const auto& c : cases) expectCase(c);
}

TEST(SuperfloDecode, ReadIdSetTimeAndOtherBodies) {
    // Each run entry is a 16-byte name and a flags byte, so two entries take 34 body bytes before
    // the six-byte time.
    const Bytes id = rsp(1, cat({{0x02}, meterName, {0x81}, orificeName, {0x00}, time1}));
    // Three runs announced, one entry present: the RTU time follows it.
    const Bytes idFewer = rsp(1, cat({{0x03}, meterName, {0x81}, time1}));
    // A single unlabeled byte then the time, as in the request without the name.
    const Bytes setTime = rsp(30, cat({{0x00}, time1}));
    // A single body byte is labeled by opcode: I/O Point Number under 5, Run/Function Number under
    // 2.
    const Bytes ioRequest = req(5, {0x03});
    const Bytes staticRequest = req(2, {0x01});
    // Twenty-five body bytes from frame byte 4: bytes 4 to 23 fill one line of 20 and bytes 24 to
    // 28 the next, padded to 60 before the note.
    const Bytes longer = req(3, Bytes(25, 0x41));
    const Bytes unknown = req(26, {});
    // A response with no body produces only head, opcode and CRC lines and no too-short note,
    // unlike the Read ID response without body in the short-frame test.
    const Bytes dailyResponse = rsp(20, {});
    const std::vector<PageCase> cases = {
        {"read ID message", traceLine('R', id),
         joinLines({{responseHead(id), opcodeLine(id, "Read ID Message"), L("02", "Number of Runs: 2")},
               meterNameLines,
               {L("81", "Flags: 0x81")},
               orificeNameLines,
               {L("00", "Flags: 0x00"), L(hexOf(time1), "RTU Time: " + time1Text), crcLine(id), B}})},
        {"read ID message with fewer entries than runs", traceLine('R', idFewer),
         joinLines({{responseHead(idFewer), opcodeLine(idFewer, "Read ID Message"), L("03", "Number of Runs: 3")},
               meterNameLines,
               {L("81", "Flags: 0x81"), L(hexOf(time1), "RTU Time: " + time1Text), crcLine(idFewer), B}})},
        // Two runs in a frame of 40 bytes: the second entry starts at 22, not past
        // N - 17 = 23, so it is an entry (its flags would be the CRC), not the time.
        {"read ID message whose second entry is cut by the CRC",
         "R: 55 01 28 81 02 54 41 4E 4B 20 31 20 20 20 20 20 20 20 20 20 20 01 4D 45 54 45 52 20 32 20 20 20 20 20 "
         "20 20 20 20 0C AE\n",
         {L("55 01 28", "RESPONSE Group: 0 Unit: 1 Len: 40"), L("81", "Opcode 1: Read ID Message"),
          L("02", "Number of Runs: 2"), "54 41 4E 4B 20 31 20 20 ", "20 20 20 20 20 20 20 20  TANK 1          ",
          L("01", "Flags: 0x01"), "4D 45 54 45 52 20 32 20 ", "20 20 20 20 20 20 20 20  METER 2         ",
          T("Frame too short for its layout: fields from byte 38 on are missing"), L("0C AE", "CRC: 0xAE0C"), B}},
        {"set date and time response", traceLine('R', setTime),
         {responseHead(setTime), opcodeLine(setTime, "Set Date and Time"), L("00", ""),
          L(hexOf(time1), "New Time: " + time1Text), crcLine(setTime), B}},
        {"one body byte: point or run number",
         traceLine('Q', ioRequest) + "\n" + traceLine('Q', staticRequest),
         {queryHead(ioRequest), opcodeLine(ioRequest, "Read I/O Point"), L("03", "I/O Point Number: 3"),
          crcLine(ioRequest), B, queryHead(staticRequest), opcodeLine(staticRequest, "Read Static Parameters"),
          L("01", "Run/Function Number: 1"), crcLine(staticRequest), B}},
        {"longer bodies of other opcodes in lines of 20", traceLine('Q', longer),
         {queryHead(longer), opcodeLine(longer, "Write Static Parameters"), hexText(longer, 4, 20),
          padRight(hexText(longer, 24, 5), 60, 0) + "This opcode not yet decoded", crcLine(longer), B}},
        {"unknown opcode, and a response without body", traceLine('Q', unknown) + traceLine('R', dailyResponse),
         {queryHead(unknown), opcodeLine(unknown, "[unknown opcode]"), crcLine(unknown), B,
          responseHead(dailyResponse), opcodeLine(dailyResponse, "Read Daily History"), crcLine(dailyResponse), B}},
    };
    for (const auto& c : cases) expectCase(c);
}

TEST(SuperfloDecode, StaticParameters) {
    // Body: function index, 16-byte name, seven floats from byte 21, two single bytes at 49 and
    // 50, eight floats from 51, then the time at 83, making 85 body bytes and a 91-byte frame.
    Bytes body = cat({{0x04}, orificeName});
    for (int k = 1; k <= 7; ++k) body = cat({body, leFloat(static_cast<float>(k))});
    body = cat({body, {0x01, 0x02}});
    for (int k = 8; k <= 15; ++k) body = cat({body, leFloat(static_cast<float>(k) * 1000)});
    const Bytes f = rsp(2, cat({body, time1}));
    ASSERT_EQ(f.size(), 91u);
    // One parameter line, in the P layout, for the four bytes at a frame offset.
    auto fl = [&](int at, const std::string& value, const std::string& label) {
        return P(hexText(f, static_cast<size_t>(at), 4), value, label);
    };
    // Values from 1,000 up carry a thousands separator; the name's label follows its second line,
    // padded to 45 like any value.
    expectCase({"read static parameters", traceLine('R', f),
                {responseHead(f), opcodeLine(f, "Read Static Parameters"), P("04", "4", "-- Function Index"),
                 orificeNameLines[0], padRight(orificeNameLines[1], 45, 0) + "-- Name",
                 fl(21, "1.00", "-- Specific Gravity"), fl(25, "2.00", "-- Mole Percent CO2"),
                 fl(29, "3.00", "-- Mole Percent N2"), fl(33, "4.00", "-- BTU Content"),
                 fl(37, "5.00", "-- Specific Heat/Pipe Size/Pipe Wall Roughness"),
                 fl(41, "6.00", "-- Pipe Diameter/Meter K Factor"),
                 fl(45, "7.00", "-- Orifice Diameter/Meter M Factor/V-Cone Diameter/Probe Width"),
                 P("01", "1", "-- Tap/Fpv Config/Calc Method"),
                 P("02", "2", "-- Tap Location/GQ Archive Method/Calculation Method"),
                 fl(51, "8,000.00", "-- Temperature Base"), fl(55, "9,000.00", "-- Pressure Base"),
                 fl(59, "10,000.00", "-- Atmospheric Pressure"), fl(63, "11,000.00", "-- Low Cutoff"),
                 fl(67, "12,000.00", "-- Factor or Coefficient 1"), fl(71, "13,000.00", "-- Factor or Coefficient 2"),
                 fl(75, "14,000.00", "-- Ks-Sensor Rotor Factor/Orifice Edge Radius"),
                 fl(79, "15,000.00", "-- DP Switching Level/Measurement Time"),
                 L(hexOf(time1), "Current Time: " + time1Text), crcLine(f), B}});
}

TEST(SuperfloDecode, InstantaneousData) {
    const char* labels[] = {"-- Delta A Deviation/Differential Pressure",
                            "-- Static Pressure",
                            "-- Temperature",
                            "-- Instantaneous Uncorrected Flow Rate/Square Root Extension",
                            "-- Instantaneous Corrected Flow Rate",
                            "-- Current Day Flow Total",
                            "-- Current Day Energy Total",
                            "-- Total Accumulated Flow",
                            "-- Sensor Blockage/Instantaneous Flow Rate/Beta",
                            "-- Supercompressibility Factor",
                            "-- Yv/Roh/Roughness/CdFt/Fr",
                            "-- C Prime/Beta/Roughness/EV/E_over_D",
                            "-- Z (Base)/Kre/Density/K",
                            "-- Z (Standard or Flowing)/Re/ReD/Fb",
                            "-- K/Epsilon/Flow Factor/Fg/Z (Standard)",
                            "-- Y/Isentropic Exponent/Qv/Fa",
                            "-- Z (Flowing)/Velocity of Approach E/Ftf",
                            "-- D Orifice/Flowing Pressure Factor/Pipe Diameter/Fpb",
                            "-- Mu Viscosity/Flowing Temperature Factor/Orifice Diameter/Ftb",
                            "-- Fa/Roughness Factor Ini/Expansion Factor Y",
                            "-- Cd/Instantaneous Flow Rate (Wet)/Y Subfactor",
                            "-- Yesterday Total",
                            "-- Uncorrected Total/ReD"};
    Bytes body{0x01};
    // Twenty-three floats 0, 0.5, … 11 follow the run byte; with the time, that is 99 body bytes,
    // and float k starts at frame byte 5 + 4k, the offset the loop below reads.
    for (int k = 0; k < 23; ++k) body = cat({body, leFloat(0.5f * static_cast<float>(k))});
    const Bytes f = rsp(4, cat({body, time1}));
    ASSERT_EQ(f.size(), 105u);
    std::vector<std::string> expected = {responseHead(f), opcodeLine(f, "Read Instantaneous and Calculated Data"),
                                         P("01", "1", "-- Run/Function Number")};
    const char* values[] = {"0.00", "0.50", "1.00", "1.50", "2.00", "2.50", "3.00", "3.50",
                            "4.00", "4.50", "5.00", "5.50", "6.00", "6.50", "7.00", "7.50",
                            "8.00", "8.50", "9.00", "9.50", "10.00", "10.50", "11.00"};
    // Pairs each float's bytes with its expected text and label, in frame order.
    for (int k = 0; k < 23; ++k)
        expected.push_back(P(hexText(f, static_cast<size_t>(5 + 4 * k), 4), values[k], labels[k]));
    expected.insert(expected.end(), {L(hexOf(time1), "Current Time: " + time1Text), crcLine(f), B});
    expectCase({"read instantaneous data", traceLine('R', f), expected});
}

TEST(SuperfloDecode, ReadIoPointByLength) {
    // Body sizes are 21 for the counter, 23 analog output, 30 discrete output, 32 discrete input,
    // 52 analog input and 34 other; with the six frame bytes, these give the sizes asserted below.
    const Bytes counter = rsp(5, cat({{0x01}, meterName, {0x10, 0x27, 0x05, 0x00}}));
    const Bytes analogOut = rsp(5, cat({{0x02}, meterName, leFloat(100.0f), {0x02, 0x01}}));
    const Bytes discreteOut = rsp(5, cat({{0x03}, meterName, leFloat(0.5f), {0xA1, 0x03, 0x00}, time1}));
    // Off time: year byte 69 is 2069; into-alarm year 70 is 1970.
    const Bytes discreteIn =
        rsp(5, cat({{0x04}, meterName, time1, {0x0C, 0x1F, 0x45, 0x17, 0x3B, 0x3B}, {0x01, 0x04, 0x00}}));
    const Bytes analogIn = rsp(5, cat({{0x05}, meterName, leFloat(1234.5f), leFloat(-1.0f), leFloat(0.0f), {0x0F},
                                       {0x01, 0x01, 0x46, 0x00, 0x00, 0x00}, time1, leFloat(2.5f), leFloat(100.0f), {0x06, 0x00}}));
    // Thirty-three body bytes after the point number make a 40-byte frame, a size none of the
    // layouts has; the expectation shows those bytes raw from byte 5 in lines of 20 and 13, with
    // the note after them.
    const Bytes other = rsp(5, cat({{0x06}, Bytes(33, 0x41)}));
    // Only the point number: the note has no bytes of its own, and the page goes straight on to
    // the CRC.
    const Bytes pointOnly = rsp(5, {0x06});
    ASSERT_EQ(counter.size(), 27u);
    ASSERT_EQ(analogOut.size(), 29u);
    ASSERT_EQ(discreteOut.size(), 36u);
    ASSERT_EQ(discreteIn.size(), 38u);
    ASSERT_EQ(analogIn.size(), 58u);
    ASSERT_EQ(other.size(), 40u);
    auto head = [](const Bytes& f, const std::string& point) {
        // std::stoi with base 16 turns the point byte's hex text into the number shown, so 05
        // reads as 5.
        return joinLines({{responseHead(f), opcodeLine(f, "Read I/O Point"), L(point, "I/O Point Number: " + std::to_string(std::stoi(point, nullptr, 16)))},
                     meterNameLines});
    };
    const std::vector<PageCase> cases = {
        {"counter (27 bytes)", traceLine('R', counter),
         joinLines({head(counter, "01"),
               {L("10 27", "Current Count: 10000"), L("05 00", "Change Index:  5"), crcLine(counter), B}})},
        {"analog output (29 bytes)", traceLine('R', analogOut),
         joinLines({head(analogOut, "02"),
               {L("00 00 C8 42", "Output Value: 100.00"), L("02 01", "Change Index: 258"), crcLine(analogOut), B}})},
        {"discrete output (36 bytes)", traceLine('R', discreteOut),
         joinLines({head(discreteOut, "03"),
               {L("00 00 00 3F", "Pulse Duration: 0.50"), L("A1", "Current State:  0xA1"),
                L("03 00", "ChangeIndex:    3"), L(hexOf(time1), "Last Change:    " + time1Text), crcLine(discreteOut),
                B}})},
        {"discrete input (38 bytes)", traceLine('R', discreteIn),
         joinLines({head(discreteIn, "04"),
               {L(hexOf(time1), "Last On Time:    " + time1Text),
                L("0C 1F 45 17 3B 3B", "Last Off Time:   2069-12-31 23:59:59"), L("01", "Current State:   1"),
                L("04 00", "Change Index:    4"), crcLine(discreteIn), B}})},
        {"analog input (58 bytes)", traceLine('R', analogIn),
         joinLines({head(analogIn, "05"),
               {L("00 50 9A 44", "High Alarm Limit:         1,234.50"),
                L("00 00 80 BF", "Low Alarm Limit:          -1.00"), L("00 00 00 00", "Manual Value:             0.00"),
                L("0F", "Scan Status:              0x0F"),
                L("01 01 46 00 00 00", "Last Into Alarm:          1970-01-01 00:00:00"),
                L(hexOf(time1), "Last Out Of Alarm:        " + time1Text),
                L("00 00 20 40", "Last Alarm Extreme Value: 2.50"),
                L("00 00 C8 42", "Current Value:            100.00"), L("06 00", "Change Index:             6"),
                crcLine(analogIn), B}})},
        {"another length (40 bytes) is shown raw", traceLine('R', other),
         {responseHead(other), opcodeLine(other, "Read I/O Point"), L("06", "I/O Point Number: 6"),
          hexText(other, 5, 20), padRight(hexText(other, 25, 13), 60, 0) + "Unexpected response length",
          crcLine(other), B}},
        {"a point number alone", traceLine('R', pointOnly),
         {responseHead(pointOnly), opcodeLine(pointOnly, "Read I/O Point"), L("06", "I/O Point Number: 6"),
          T("Unexpected response length"), crcLine(pointOnly), B}},
    };
    for (const auto& c : cases) expectCase(c);
}

TEST(SuperfloDecode, HourlyHistory) {
    // Run, count and flag bytes, the five-byte hour and K = 3 floats: 3 + 5 + 12 + 6 = 26 = 4 × 3
    // + 14, the hourly form.
    const Bytes hourly = rsp(21, cat({{0x01, 0x03, 0x00}, hour1, leFloat(1.0f), leFloat(2.0f), leFloat(2.5f)}));
    ASSERT_EQ(hourly.size(), 4u * 3 + 14);
    const Bytes hour2{0x03, 0x05, 0x18, 0x0F, 0x00};
    // Two records of a five-byte time and two floats, 13 bytes each: 3 + 26 + 6 = 35, which is not
    // 4 × 2 + 14 = 22, so the record form applies.
    const Bytes records = rsp(21, cat({{0x02, 0x02, 0x01}, hour1, leFloat(1.0f), leFloat(2.0f), hour2, leFloat(3.0f), leFloat(4.0f)}));
    ASSERT_EQ(records.size(), 35u);
    // A record of 11 bytes holds one float; its last two bytes are shown raw.
    const Bytes leftover = rsp(21, cat({{0x03, 0x01, 0x00}, hour1, leFloat(5.0f), {0xEE, 0xFF}}));
    const std::vector<PageCase> cases = {
        {"hourly form: N = 4K + 14", traceLine('R', hourly),
         {responseHead(hourly), opcodeLine(hourly, "Read Hourly History"), L("01", "Run Number       : 1"),
          L("03", "Number of Records: 3"), L("00", "COMPLETE"), L(hexOf(hour1), "Time:  2024-03-05 14:00:00"),
          L("00 00 80 3F", "Hour 1 Value:  1.00"), L("00 00 00 40", "Hour 2 Value:  2.00"),
          L("00 00 20 40", "Hour 3 Value:  2.50"), crcLine(hourly), B}},
        {"record form: 13-byte records of a time and two floats", traceLine('R', records),
         {responseHead(records), opcodeLine(records, "Read Hourly History"), L("02", "Run Number       : 2"),
          L("02", "Number of Records: 2"), L("01", "MORE DATA"),
          L(hexOf(hour1), "2024-03-05 14:00:00-- Record 1 Time"), L("00 00 80 3F", "1.00-- TOTAL GAS FLOW   "),
          L("00 00 00 40", "2.00-- TOTAL ENERGY FLOW"), L(hexOf(hour2), "2024-03-05 15:00:00-- Record 2 Time"),
          L("00 00 40 40", "3.00-- TOTAL GAS FLOW   "), L("00 00 80 40", "4.00-- TOTAL ENERGY FLOW"), crcLine(records),
          B}},
        {"record form with bytes left in the record", traceLine('R', leftover),
         {responseHead(leftover), opcodeLine(leftover, "Read Hourly History"), L("03", "Run Number       : 3"),
          L("01", "Number of Records: 1"), L("00", "COMPLETE"),
          L(hexOf(hour1), "2024-03-05 14:00:00-- Record 1 Time"), L("00 00 A0 40", "5.00-- TOTAL GAS FLOW   "),
          L("EE FF", ""), crcLine(leftover), B}},
    };
    for (const auto& c : cases) expectCase(c);
}

// The frame size picks the form: K = 24 and N = 110 hourly, K = 10 and
// N = 139 records of 13 bytes.
TEST(SuperfloDecode, HistoryFormBySize) {
    // Count byte 24 with 24 floats: 3 + 5 + 96 + 6 = 110 = 4 × 24 + 14.
    Bytes hourly{0x01, 24, 0x00};
    hourly = cat({hourly, hour1});
    for (int i = 0; i < 24; ++i) hourly = cat({hourly, leFloat(1.0f)});
    Bytes records{0x01, 10, 0x00};
    // Ten 13-byte records: 3 + 130 + 6 = 139, while 4 × 10 + 14 would be 54.
    for (int i = 0; i < 10; ++i) records = cat({records, hour1, leFloat(1.0f), leFloat(2.0f)});
    const Bytes h = rsp(21, hourly), r = rsp(21, records);
    ASSERT_EQ(h.size(), 110u);
    ASSERT_EQ(r.size(), 139u);
    Session s;
    decodeText(s, protocolSUPERFLO, traceLine('R', h) + traceLine('R', r));
    const auto page = pageLines(s);
    // The first frame takes head and opcode, three single bytes, time, 24 floats, CRC and blank,
    // for 32 lines; the second takes head, opcode, three bytes, ten records of three lines, CRC
    // and blank, for 37.
    ASSERT_EQ(page.size(), (2 + 3 + 1 + 24 + 1 + 1) + (2 + 3 + 30 + 1 + 1u));
    // Index 29 is 2 + 3 + 1 + 23, the last float; the second frame starts at 32, its records at
    // 37, and record 10 begins at 37 + 3 × 9 = 64.
    EXPECT_EQ(page[29], L("00 00 80 3F", "Hour 24 Value:  1.00"));
    EXPECT_EQ(page[32 + 5 + 27], L(hexOf(hour1), "2024-03-05 14:00:00-- Record 10 Time"));
    EXPECT_EQ(page[32 + 5 + 29], L("00 00 00 40", "2.00-- TOTAL ENERGY FLOW"));
}

// Floats beyond the 50th label: the value padded to 20, then "-- Value n".
TEST(SuperfloDecode, HistoryRecordOfMoreThanFiftyFloats) {
    Bytes body = cat({{0x01, 0x01, 0x00}, hour1});
    // One record of the time and 52 floats: a 222-byte frame, not 4 × 1 + 14, so it is read in the
    // record form, as its labels show.
    for (int k = 1; k <= 52; ++k) body = cat({body, leFloat(static_cast<float>(k))});
    const Bytes f = rsp(21, body);
    ASSERT_EQ(f.size(), 222u);
    Session s;
    decodeText(s, protocolSUPERFLO, traceLine('R', f));
    const auto page = pageLines(s);
    // Six lines before the floats put float k at page index 5 + k, so 6.00 sits at 11 and 51.00 at
    // 56.
    ASSERT_EQ(page.size(), 2 + 3 + 1 + 52 + 2u);
    EXPECT_EQ(page[11], L(hexOf(leFloat(6.0f)), "6.00-- AVERAGE SQUARE ROOT EXTRACTION"));
    EXPECT_EQ(page[36], L(hexOf(leFloat(31.0f)), "31.00-- AVERAGE AIR      "));
    // From float 32 on, the labels turn to AVERAGE #n, up to #50.
    EXPECT_EQ(page[37], L(hexOf(leFloat(32.0f)), "32.00-- AVERAGE #32      "));
    EXPECT_EQ(page[55], L(hexOf(leFloat(50.0f)), "50.00-- AVERAGE #50      "));
    EXPECT_EQ(page[56], L(hexOf(leFloat(51.0f)), "51.00               -- Value 51"));
    EXPECT_EQ(page[57], L(hexOf(leFloat(52.0f)), "52.00               -- Value 52"));
}

// A frame shorter than its layout: the fields that fit, one note without
// bytes, the rest of the body raw; nothing past the CRC is read.
TEST(SuperfloDecode, ShortFramesAtEachFieldBoundary) {
    const Bytes fullBody = cat({{0x03}, meterName, leFloat(2.5f), {0x01}});
    // Keeps only the first bodyBytes of the full body, with the length byte and CRC recomputed for
    // the shorter frame, so each frame still passes its CRC and only the layout is short.
    auto wdo = [&](size_t bodyBytes) { return req(15, Bytes(fullBody.begin(), fullBody.begin() + static_cast<long>(bodyBytes))); };
    // The byte number is the frame offset where the first missing field starts: the body begins at
    // 4, the name at 5, the float at 21 and the state at 25.
    auto note = [](int from) { return T("Frame too short for its layout: fields from byte " + std::to_string(from) + " on are missing"); };
    auto start = [](const Bytes& f) { return std::vector<std::string>{queryHead(f), opcodeLine(f, "Write Discrete Output")}; };
    // Cuts at 0, 1, 16, 20 and 21 body bytes: before the point, before the name, inside the name,
    // inside the float and before the state. A field that does not fit whole is not shown in part;
    // its bytes follow the note raw.
    const Bytes f0 = wdo(0), f1 = wdo(1), f16 = wdo(16), f20 = wdo(20), f21 = wdo(21);
    // Two bytes past the full layout appear raw after the state, with no note.
    const Bytes longer = req(15, cat({fullBody, {0xAB, 0xCD}}));
    const std::vector<std::string> point{L("03", "DO Point Number: 3")};
    const std::vector<std::string> pulse{L("00 00 20 40", "Pulse Duration:  2.50")};
    // No records: the note falls at byte 7, right after the run, count and flag bytes at 4 to 6,
    // and the remaining byte is raw.
    const Bytes noRecords = rsp(21, {0x01, 0x00, 0x00, 0x77});
    // Six record bytes for a count of two: the expectation shows no record decoded and all six
    // bytes raw after the note at 7.
    const Bytes tinyRecords = rsp(21, {0x01, 0x02, 0x00, 1, 2, 3, 4, 5, 6});
    const Bytes idEmpty = rsp(1, {});
    // The one run entry ends at byte 21, so the time would start at 22; five bytes are too few for
    // the six-byte time, and they stay raw.
    const Bytes idNoTime = rsp(1, cat({{0x01}, meterName, {0x81}, {1, 2, 3, 4, 5}}));
    const std::vector<PageCase> cases = {
        {"no body", traceLine('Q', f0), joinLines({start(f0), {note(4), crcLine(f0), B}})},
        {"point number only", traceLine('Q', f1), joinLines({start(f1), point, {note(5), crcLine(f1), B}})},
        {"name cut short", traceLine('Q', f16),
         joinLines({start(f16), point, {note(5), L(hexText(f16, 5, 15), ""), crcLine(f16), B}})},
        {"pulse duration cut short", traceLine('Q', f20),
         joinLines({start(f20), point, meterNameLines, {note(21), L(hexText(f20, 21, 3), ""), crcLine(f20), B}})},
        {"new state missing", traceLine('Q', f21),
         joinLines({start(f21), point, meterNameLines, pulse, {note(25), crcLine(f21), B}})},
        {"bytes behind the layout are shown raw", traceLine('Q', longer),
         joinLines({start(longer), point, meterNameLines, pulse,
               {L("01", "New State:       1"), L("AB CD", ""), crcLine(longer), B}})},
        {"history record form without records", traceLine('R', noRecords),
         {responseHead(noRecords), opcodeLine(noRecords, "Read Hourly History"), L("01", "Run Number       : 1"),
          L("00", "Number of Records: 0"), L("00", "COMPLETE"), note(7), L("77", ""), crcLine(noRecords), B}},
        {"history records under 5 bytes", traceLine('R', tinyRecords),
         {responseHead(tinyRecords), opcodeLine(tinyRecords, "Read Hourly History"), L("01", "Run Number       : 1"),
          L("02", "Number of Records: 2"), L("00", "COMPLETE"), note(7), L("01 02 03 04 05 06", ""),
          crcLine(tinyRecords), B}},
        {"read ID without body", traceLine('R', idEmpty),
         {responseHead(idEmpty), opcodeLine(idEmpty, "Read ID Message"), note(4), crcLine(idEmpty), B}},
        {"read ID without room for the RTU time", traceLine('R', idNoTime),
         joinLines({{responseHead(idNoTime), opcodeLine(idNoTime, "Read ID Message"), L("01", "Number of Runs: 1")},
               meterNameLines,
               {L("81", "Flags: 0x81"), note(22), L("01 02 03 04 05", ""), crcLine(idNoTime), B}})},
    };
    for (const auto& c : cases) expectCase(c);
}

// Only a frame whose CRC checks is a frame; anything else is extraneous.
TEST(SuperfloDecode, BadCrcAndExtraneousBytes) {
    const Bytes good = req(1, {});
    Bytes badCrc = good;
    // Flipping the low bit of the CRC's high byte is enough for the whole frame to count as
    // extraneous.
    badCrc.back() ^= 0x01;
    // Request nibble with the response bit set (CRC repaired): not a frame.
    const Bytes mixed = frame(0xA4, 0x81, {});
    // A length byte of 5 with a CRC over its three bytes: too short to be a frame.
    Bytes five{0xA4, 0x01, 0x05};
    uint16_t crc = 0;
    // The CRC is computed over the three bytes so that it matches; only the length byte below 6
    // keeps this from being a frame.
    crc16ModbusBuf(five.data(), 3, crc);
    five.insert(five.end(), {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)});
        // The garbage case shows decoding picking up again at the next valid frame after
        // extraneous bytes; a frame missing its last byte is extraneous as a whole.
        const std::vector<PageCase> cases = {
        {"wrong CRC", traceLine('Q', badCrc), {extraneousLine(badCrc), B}},
        {"direction bits disagree", traceLine('Q', mixed), {extraneousLine(mixed), B}},
        {"length below 6", traceLine('Q', five), {extraneousLine(five), B}},
        {"garbage before a frame, then the frame", traceLine('Q', cat({{0x11, 0x22}, good})),
         {extraneousLine({0x11, 0x22}), B, queryHead(good), opcodeLine(good, "Read ID Message"), crcLine(good), B}},
        {"a frame reaching past the block", traceLine('Q', Bytes(good.begin(), good.end() - 1)),
         {extraneousLine(Bytes(good.begin(), good.end() - 1)), B}},
    };
    for (const auto& c : cases) expectCase(c);
}

TEST(SuperfloExamples, PollTrace) {
    Session s;
    const auto page = decodeExample(s, protocolSUPERFLO, "superflo.txt");
    EXPECT_EQ(s.parseStats.protoBytes[X], 0);
    expectEveryByteShownOnce(s, "example");
    // Each decoded frame has one CRC line, so twelve matches means twelve frames.
    EXPECT_EQ(countContaining(page, "CRC: 0x"), 12u);
    // EXPECT_GE lets a text recur; each must appear on one line or more.
    for (const char* text : {"RTU Time: 2024-03-05 14:30:12", "1,834,512.00        -- Total Accumulated Flow",
                             "Last Out Of Alarm:        2024-03-04 22:40:00", "Hour 4 Value:  1,186.80",
                             "New Time: 2024-03-05 14:30:05", "This opcode not yet decoded",
                             "Opcode 127: ERROR RESPONSE (OPCODE 255)"})
        EXPECT_GE(countContaining(page, text), 1u) << text;
}

}  // namespace
}  // namespace pex::test
