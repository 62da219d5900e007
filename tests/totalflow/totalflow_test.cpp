// TotalFlow decoder: supervisory frames and extended-protocol packets in,
// "Parsed" page out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "protocols/totalflow/totalflowCode.h"
#include "tests/support/pagetest.h"
#include "tests/support/tracebytes.h"

namespace pex::test {
namespace {

// A line showing bytes: hex column of 50, at least three blanks, the text.
std::string L(const std::string& hex, const std::string& text) { return padRight(hex, 50, 3) + text; }
// A text line without bytes.
std::string T(const std::string& text) { return std::string(50, ' ') + text; }
// The one-blank page line that follows each decoded block and each handed-back run of bytes in the
// expected pages below.
const std::string B = " ";

// Four uppercase hex digits of the low 16 bits, so 0xB162 gives "B162"; eight chars hold them plus
// the terminator.
std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// CRC-16/ARC by the table-free reflected routine (the decoder uses the bytewise one).
uint16_t arc(const Bytes& bytes) {
    // A scratch session, so the bytes land in its trace array Q rather than in the session under
    // test.
    Session scratch;
    // loadBytes returns the last index, so adding one gives the byte count as the end argument.
    return crc16Arc(scratch, Q, 0, loadBytes(scratch, Q, bytes) + 1);
}

// A supervisory frame with a 10-character name and a valid CRC.
Bytes supervisory(bool longForm, const std::string& name, uint8_t control, uint8_t slot) {
    // The short form starts with 0x01, the long form with FF 01. With the 10-byte name, control,
    // slot and CRC, that makes 15 or 16 bytes; the name length is not checked.
    Bytes f = longForm ? Bytes{0xFF, 0x01} : Bytes{0x01};
    f.insert(f.end(), name.begin(), name.end());
    f.insert(f.end(), {control, slot});
    const uint16_t crc = arc(f);
    // The CRC over all the bytes before it, high byte first: the long form in SupervisoryFrames
    // ends in B1 62 for 0xB162.
    f.insert(f.end(), {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)});
    return f;
}
std::string frameLine(const Bytes& f, const std::string& name, const std::string& type, int slot) {
    // Recomputes the CRC over all but the last two bytes and shows it as both received and
    // calculated. This fits only frames from supervisory, whose CRC is valid.
    const std::string crc = hex4(arc(Bytes(f.begin(), f.end() - 2)));
    return L(hexText(f), "Name: \"" + name + "\" Type: " + type + " recv_crc 0x" + crc + " calc_crc 0x" + crc +
                             " slot=" + std::to_string(slot));
}
// A 15-byte short-form frame with control 'X'. Most tests put it first so the packets behind it
// get decoded; alone it gives no frame start.
const Bytes station = supervisory(false, "STATION1  ", 'X', 1);
const std::string stationLine =
    frameLine(station, "STATION1", "\"X\" (Extended Protocol frame)", 1);

// A packet: len, its complement, the contents, a CRC of 0xBEEF.
Bytes packet(const Bytes& contents) {
    // Length and one's complement are little-endian, so 3 content bytes give 03 00 FC FF.
    const auto len = static_cast<uint16_t>(contents.size());
    const auto comp = static_cast<uint16_t>(~len);
    Bytes p{static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(comp),
            static_cast<uint8_t>(comp >> 8)};
    p.insert(p.end(), contents.begin(), contents.end());
    // The CRC is a fixed 0xBEEF, not computed over the contents, and the page shows it with no
    // calculated value.
    p.insert(p.end(), {0xEF, 0xBE});
    return p;
}
const std::string crcLine = L("EF BE", "CRC:0xBEEF");
// Record contents: rec_type 1, the method, six bytes without a field, the fields.
Bytes record(uint8_t method, const Bytes& fields) { return packet(cat({{0x01, method, 0, 0, 0, 0, 0, 0}, fields})); }
std::string recordHead(const Bytes& p) {
    // Covers the four length bytes, rec_type and method. The shown len is the packet size less 4
    // length bytes and 2 CRC bytes: record(3, {7, 9}) has 16 bytes and shows len:10.
    return L(hexText(p, 0, 6), "len:" + std::to_string(p.size() - 6) + ", rec_type:1, method:" + std::to_string(p[5]));
}

// Four bytes that the page shows as SYNC FRAME.
const Bytes sync{0xD3, 0xD9, 0xCE, 0xC3};
// Contents are header_type 0 (XSINGLE), request_type 1 and number_records 1. This 9-byte packet
// goes before transfer-form records.
const Bytes xsingle = packet({0x00, 0x01, 0x01});
const std::vector<std::string> xsingleLines = {
    L("03 00 FC FF 00 01 01", "len:3, header_type:XSINGLE, request_type:1, number_records:1"), crcLine};

// CRC mismatches are shown, never counted as errors.
void expectCase(const PageCase& c) {
    // A fresh session per case, so parse statistics start from zero. The bad-CRC case too must
    // leave crcErrors at 0.
    Session s;
    expectPage(s, protocolTOTALFLOW, c);
    EXPECT_EQ(s.parseStats.crcErrors, 0) << c.name;
}

TEST(TotalflowDecode, SupervisoryFrames) {
    // Frames and CRCs worked out by hand.
    const std::string shortForm = "01 53 54 41 54 49 4F 4E 31 20 20 58 01 18 B7";
    // The name field has two leading and two trailing blanks; both ends are trimmed to "TANK 3".
    const std::string longForm = "FF 01 20 20 54 41 4E 4B 20 33 20 20 52 02 B1 62";
    const std::string badCrc = "FF 01 20 20 54 41 4E 4B 20 33 20 20 52 02 B1 63";
    // A name starting with NUL, with inner blanks, 0x7F and one trailing blank. Only that blank is
    // trimmed, NUL shows as [00], and slot 255 prints unsigned.
    const Bytes oddName = supervisory(true, std::string("\0AB CD  \x7F ", 10), 'T', 255);
    const std::vector<PageCase> cases = {
        {"long form alone", "Q: " + longForm + "\n",
         {L(longForm, "Name: \"TANK 3\" Type: \"R\" (request for data) recv_crc 0xB162 calc_crc 0xB162 slot=2"), B}},
        {"short and long form in one block", "Q: " + shortForm + " " + longForm + "\n",
         {L(shortForm,
            "Name: \"STATION1\" Type: \"X\" (Extended Protocol frame) recv_crc 0x18B7 calc_crc 0x18B7 slot=1"),
          L(longForm, "Name: \"TANK 3\" Type: \"R\" (request for data) recv_crc 0xB162 calc_crc 0xB162 slot=2"), B}},
        {"a CRC mismatch shows in the two values", "R: " + badCrc + "\n",
         {L(badCrc, "Name: \"TANK 3\" Type: \"R\" (request for data) recv_crc 0xB163 calc_crc 0xB162 slot=2"), B}},
        {"a short-form frame alone is 15 bytes: no frame start", "Q: " + shortForm + "\n",
         {shortForm + "   (extraneous:15)", B}},
        {"name: only blanks trimmed, control bytes in hex", traceLine('Q', oddName),
         {frameLine(oddName, "[00]AB CD  \x7F", "\"T\" (Transfer of data)", 255), B}},
    };
    for (const auto& c : cases) expectCase(c);
}

// Known letters get their description. Other printable values are quoted, 0x05 is shown in hex,
// and 0xC4 appears as a character.
TEST(TotalflowDecode, ControlLetters) {
    const struct {
        uint8_t control;
        const char* text;
    } letters[] = {
        {'D', "\"D\" (Download request)"},
        {'E', "\"E\" (Exception broadcast, reading alarm log file or ACK)"},
        {'R', "\"R\" (request for data)"},
        {'T', "\"T\" (Transfer of data)"},
        {'X', "\"X\" (Extended Protocol frame)"},
        {'Q', "Unknown control value \"Q\""},
        {0x05, "Unknown control value 0x05"},
        {0x20, "Unknown control value \" \""},
        {0xC4, "Unknown control value \"Ä\""},
    };
    for (const auto& l : letters) {
        // Each letter goes in a long-form frame named RTU at slot 3.
        const Bytes f = supervisory(true, "RTU       ", l.control, 3);
        expectCase({l.text, traceLine('Q', f), {frameLine(f, "RTU", l.text, 3), B}});
    }
}

TEST(TotalflowDecode, ResponseExchange) {
    // Header type 2, request 5 and two records come first. Then come little-endian trans_ID 0x1234
    // = 4660, block_size 0x0200 = 512, packet_size 256, app_instance 7, flags 0x00A5 and
    // ack_timeout 0x7530 = 30000. Zeros fill the rest of the 21 bytes.
    const Bytes header = packet({0x02, 0x05, 0x02, 0x34, 0x12, 0x00, 0x02, 0x00, 0x01, 0x07, 0x00, 0xA5, 0x00, 0x30,
                                 0x75, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_EQ(header.size(), 27u);
    // App 7, array 3, register 100, two items and app_crc 0xCAFE, then two 4-byte items shown as
    // floats at registers 100 and 101.
    const Bytes items = record(2, cat({{0x07, 0x03, 0x64, 0x00, 0x02, 0x00, 0xFE, 0xCA}, leFloat(1.5f), leFloat(-2.0f)}));
    // App 7 and data_ID 9, then three bytes without a field, shown raw.
    const Bytes raw = record(3, {0x07, 0x09, 0xAA, 0xBB, 0xCC});
    // In the R direction the sync frame also gets a warning line.
    expectCase({"sync frame, XPACKET header, records with items and raw bytes",
                traceLine('R', cat({station, sync, header, items, raw})),
                {stationLine, L("D3 D9 CE C3", "SYNC FRAME"), T("Unexpected sync frame, supposed to be only on querries"),
                 L("15 00 EA FF 02 05 02", "len:21, header_type:XPACKET, request_type:5, number_records:2"),
                 L("34 12 00 02 00 01 07 00 A5 00 30 75 00 00",
                   "trans_ID:4660, block_size:512, packet_size:256, app_instance:7, flags:0x00A5, ack_timeout:30000"),
                 L("00 00 00 00", ""), crcLine,
                 L("18 00 E7 FF 01 02", "len:24, rec_type:1, method:2"),
                 L("00 00 00 00 00 00 07 03 64 00 02 00 FE CA",
                   "app:7, array:3, register:100, number_items:2, app_crc:0xCAFE"),
                 L("00 00 C0 3F", "Coordinate:7:3:100 = 1.50"), L("00 00 00 C0", "Coordinate:7:3:101 = -2.00"), crcLine,
                 L("0D 00 F2 FF 01 03", "len:13, rec_type:1, method:3"),
                 L("00 00 00 00 00 00 07 09", "app:7, data_ID:9"), L("AA BB CC", ""), crcLine, B}});
}

TEST(TotalflowDecode, QueryAfterSyncCarriesTransferRecords) {
    // In transfer form, method 5 gives data_ID 0x21 = 33 plus raw bytes, method 6 two bad blocks
    // 10 and 11, and method 7 no field. Each record gets its own CRC line.
    const Bytes method5 = record(5, {0x21, 0x01, 0x02});
    const Bytes method6 = record(6, {0x02, 0x0A, 0x00, 0x0B, 0x00});
    const Bytes method7 = record(7, {0x21, 0x02, 0x01});
    expectCase({"XSINGLE header, methods 5, 6 and 7", traceLine('Q', cat({station, sync, xsingle, method5, method6, method7})),
                joinLines({{stationLine, L("D3 D9 CE C3", "SYNC FRAME")},
                      xsingleLines,
                      {recordHead(method5), L("00 00 00 00 00 00 21", "data_ID:33"), L("01 02", ""), crcLine,
                       recordHead(method6), L("00 00 00 00 00 00 02 0A 00 0B 00", "bad_blocks:2, 10, 11"), crcLine,
                       recordHead(method7), L("00 00 00 00 00 00 21 02 01", ""), crcLine, B}})});
}

// Without a sync frame a query carries request-form records: one field line
// over bytes 6 to the end of the packet, no CRC line.
TEST(TotalflowDecode, RequestFormRecords) {
    // Multi-byte fields are little-endian, so 02 01 reads as revision 258.
    const struct {
        uint8_t method;
        Bytes fields;
        const char* text;
    } methods[] = {
        {2, {0x07, 0x03, 0x64, 0x00, 0x02, 0x00, 0xFE, 0xCA},
         "application_slot:7, arrayno:3, registerno:100, number_items:2, app_crc:0xCAFE"},
        {3, {0x07, 0x09}, "application_slot:7, data_ID:9"},
        {4, {0x07, 0x09}, "application_slot:7, data_ID:9"},
        {5, {0x21, 0x02, 0x01}, "data_ID:33, revision:258"},
        {6, {0x21, 0x02, 0x01, 0x0A, 0x00, 0x14, 0x00}, "data_ID:33, revision:258, startSeq:10, stopSeq:20"},
        {7, {0x21, 0x02, 0x01, 0x0A, 0x00, 0x14, 0x00}, "data_ID:33, revision:258, numDays:10, spare:20"},
        {8, {0x05, 0x21}, "block_no:5, data_ID:33"},
        {9, {0x21, 0x02, 0x01, 0x0A, 0x00, 0x14, 0x00}, "data_ID:33, revision:258, stream_no:10, modifier:20"},
        {10, {0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, "bad_blocks:3, 1, 2, 3"},
        {11, {0x01, 0x02}, ""},  // no fields known: the bytes alone
    };
    for (const auto& m : methods) {
        const Bytes p = record(m.method, m.fields);
        // The field line's hex runs from byte 6 through the two CRC bytes.
        expectCase({m.text, traceLine('Q', cat({station, p})),
                    {stationLine, recordHead(p), L(hexText(p, 6), m.text), B}});
    }

    // Wider than 16 bytes: still one line, up to the packet's last byte.
    const std::string tank = "01 54 41 4E 4B 20 31 20 20 20 20 52 03 76 90";
    const uint16_t tankCrc = arc({0x01, 0x54, 0x41, 0x4E, 0x4B, 0x20, 0x31, 0x20, 0x20, 0x20, 0x20, 0x52, 0x03});
    // len 18 covers rec_type 1, method 9, six zeros, data_ID 7, revision 2, stream_no 1, modifier
    // 0 and four bytes without a field. With CRC 12 34, the field line holds 18 bytes from byte 6.
    expectCase({"a field line of 18 bytes",
                "Q: " + tank + " 12 00 ED FF 01 09 00 00 00 00 00 00 07 02 00 01 00 00 00 AA BB CC 12 34\n",
                {L(tank, "Name: \"TANK 1\" Type: \"R\" (request for data) recv_crc 0x7690 calc_crc 0x" + hex4(tankCrc) +
                             " slot=3"),
                 L("12 00 ED FF 01 09", "len:18, rec_type:1, method:9"),
                 L("00 00 00 00 00 00 07 02 00 01 00 00 00 AA BB CC 12 34",
                   "data_ID:7, revision:2, stream_no:1, modifier:0"),
                 B}});
}

// A line goes on in the next only past 255 bytes, and a bad-block number is
// never split: its two bytes stay on one line.
TEST(TotalflowDecode, BadBlockLinesPast255Bytes) {
    // A count of 255 then the numbers 1 to 255 as little-endian words: 511 bytes in a 525-byte
    // packet.
    Bytes numbers{255};
    std::string text = "bad_blocks:255";
    for (int i = 1; i <= 255; ++i) {
        numbers.insert(numbers.end(), {static_cast<uint8_t>(i), 0});
        text += ", " + std::to_string(i);
    }
    const Bytes request = record(10, numbers);  // numbers at offsets 13..522, CRC 523-524
    // Numbers start at odd offsets, so bytes 6..260 end on a whole number. A full 255 bytes from
    // 261 would split 515-516, so the second line stops at 514. The last line, 515..524, takes the
    // CRC with it.
    expectCase({"request form, method 10", traceLine('Q', cat({station, request})),
                {stationLine, recordHead(request), L(hexText(request, 6, 255), text), L(hexText(request, 261, 254), ""),
                 L(hexText(request, 515), ""), B}});
    const Bytes transfer = record(6, numbers);
    // Transfer form breaks the same way, but its third line stops after 8 bytes and the CRC gets
    // its own line.
    expectCase({"transfer form, method 6", traceLine('R', cat({station, xsingle, transfer})),
                joinLines({{stationLine}, xsingleLines,
                           {recordHead(transfer), L(hexText(transfer, 6, 255), text),
                            L(hexText(transfer, 261, 254), ""), L(hexText(transfer, 515, 8), ""), crcLine, B}})});
}

// Transfer-form items: the area behind the five fields divided evenly.
TEST(TotalflowDecode, ItemsBySize) {
    // App 7, array 3 and register 100; items adds the count and a zero app_crc, making eight field
    // bytes.
    const Bytes fields2{0x07, 0x03, 0x64, 0x00};
    auto items = [&](uint16_t count, const Bytes& area) {
        return record(2, cat({fields2, {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0x00, 0x00},
                              area}));
    };
    auto fieldLine = [](const Bytes& p, int count) {
        return L(hexText(p, 6, 14), "app:7, array:3, register:100, number_items:" + std::to_string(count) +
                                        ", app_crc:0x0000");
    };
    // Area size over count gives the item size: 3/3 = 1 and 6/3 = 2. 7/2 = 3 leaves one byte over.
    // Counts of 0, or 5 over 4 bytes, leave the area as hex, and 18/1 = 18.
    const Bytes bytes1 = items(3, {0x00, 0x7F, 0xFF});
    const Bytes words = items(3, {0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80});
    const Bytes odd = items(2, {1, 2, 3, 4, 5, 6, 7});
    const Bytes none = items(0, {1, 2, 3, 4});
    const Bytes tooMany = items(5, {1, 2, 3, 4});
    const Bytes big = items(1, Bytes(18, 0x44));
    auto block = [](const Bytes& p) { return traceLine('R', cat({station, xsingle, p})); };
    auto page = [&](const Bytes& p, std::vector<std::string> lines) {
        return joinLines({{stationLine}, xsingleLines, {recordHead(p)}, lines, {crcLine, B}});
    };
    const std::vector<PageCase> cases = {
        {"1-byte items are unsigned", block(bytes1),
         page(bytes1, {fieldLine(bytes1, 3), L("00", "Coordinate:7:3:100 = 0"), L("7F", "Coordinate:7:3:101 = 127"),
                       L("FF", "Coordinate:7:3:102 = 255")})},
        {"2-byte items are signed", block(words),
         page(words, {fieldLine(words, 3), L("FF FF", "Coordinate:7:3:100 = -1"), L("01 00", "Coordinate:7:3:101 = 1"),
                      L("00 80", "Coordinate:7:3:102 = -32768")})},
        {"other sizes are ???; the remainder is shown raw", block(odd),
         page(odd, {fieldLine(odd, 2), L("01 02 03", "Coordinate:7:3:100 = ???"),
                    L("04 05 06", "Coordinate:7:3:101 = ???"), L("07", "")})},
        {"no items: the area as hex", block(none), page(none, {fieldLine(none, 0), L("01 02 03 04", "")})},
        {"more items than bytes: the area as hex", block(tooMany),
         page(tooMany, {fieldLine(tooMany, 5), L("01 02 03 04", "")})},
        {"an item of 18 bytes stays on one line", block(big),
         page(big, {fieldLine(big, 1), L(hexText(Bytes(18, 0x44)), "Coordinate:7:3:100 = ???")})},
    };
    for (const auto& c : cases) expectCase(c);
}

// Fields must lie before the packet CRC; the CRC bytes are never a field.
TEST(TotalflowDecode, RecordsTooShortForTheirFields) {
    // App and array fit, but the 2-byte register has only one byte before the CRC, so 64 stays
    // raw.
    const Bytes twoFields = record(2, {0x07, 0x03, 0x64});
    const Bytes noField = record(3, {});
    // len 0 shows only the length; len 1 adds rec_type alone.
    const Bytes empty = packet({});
    const Bytes typeOnly = packet({0x01});
    // A count of 3 with one whole number, 10, and a lone 0B.
    const Bytes badBlocks = record(6, {0x03, 0x0A, 0x00, 0x0B});
    auto block = [](std::initializer_list<Bytes> packets) {
        Bytes b = cat({station, xsingle});
        for (const auto& p : packets) b = cat({b, p});
        return traceLine('R', b);
    };
    const std::vector<PageCase> cases = {
        {"method 2 with room for two fields", block({twoFields}),
         joinLines({{stationLine}, xsingleLines,
               {recordHead(twoFields), L("00 00 00 00 00 00 07 03", "app:7, array:3"), L("64", ""), crcLine, B}})},
        {"no room for any field", block({noField}),
         joinLines({{stationLine}, xsingleLines,
               {recordHead(noField), L("00 00 00 00 00 00", ""), crcLine, B}})},
        {"len 0 and 1", block({empty, typeOnly}),
         joinLines({{stationLine}, xsingleLines,
               {L("00 00 FF FF", "len:0"), crcLine, L("01 00 FE FF 01", "len:1, rec_type:1"), crcLine, B}})},
        {"bad-block numbers that do not fit", block({badBlocks}),
         joinLines({{stationLine}, xsingleLines,
               {recordHead(badBlocks), L("00 00 00 00 00 00 03 0A 00", "bad_blocks:3, 10"), L("0B", ""), crcLine,
                B}})},
    };
    for (const auto& c : cases) expectCase(c);
}

// What cannot be decoded is handed back as extraneous bytes, never hidden.
TEST(TotalflowDecode, FailuresAndExtraneousBytes) {
    Bytes badComplement = record(3, {0x07, 0x09});
    // Flips the low bit of the complement's first byte, so length and complement disagree.
    badComplement[2] ^= 0x01;
    // Dropping the last 3 bytes leaves a packet whose length reaches past the block end.
    const Bytes cut = record(3, {0x07, 0x09, 1, 2, 3, 4});
    // header_type 7 starts no header, and 21 zeros of type 0 do not make a header either. Both are
    // shown raw after a failure line, the 27 bytes split 16 and 11, and the xsingle behind them
    // still decodes.
    const Bytes notHeader = packet({0x07, 0x01, 0x01});
    const Bytes xsingleOf21 = packet(Bytes(21, 0x00));
    const Bytes tank = supervisory(true, "  TANK 3  ", 'R', 2);
    const std::string tankLine = frameLine(tank, "TANK 3", "\"R\" (request for data)", 2);
    // A frame start needs 16 bytes, so 20 bytes give 5 handed back, then the last 15 as their own
    // run.
    const std::vector<PageCase> cases = {
        {"no frame start in 20 bytes: all but the last 15, then those", traceLine('Q', Bytes(20, 0x22)),
         {extraneousLine(Bytes(5, 0x22)), B, extraneousLine(Bytes(15, 0x22)), B}},
        {"bytes before the frame start", traceLine('Q', cat({{0x33, 0x44}, tank})), {extraneousLine({0x33, 0x44}), B, tankLine, B}},
        // The frame start needs 16 bytes to the end of the block.
        {"bytes before a lone short frame", traceLine('Q', cat({{0x33}, station})), {extraneousLine({0x33}), B, extraneousLine(station), B}},
        {"a length whose complement does not agree ends the exchange", traceLine('R', cat({station, badComplement})),
         {stationLine, B, extraneousLine(badComplement), B}},
        {"a packet reaching past the block", traceLine('R', cat({station, xsingle, Bytes(cut.begin(), cut.end() - 3)})),
         joinLines({{stationLine}, xsingleLines, {B, extraneousLine(Bytes(cut.begin(), cut.end() - 3)), B}})},
        {"a second frame reaching past the block", traceLine('Q', cat({station, {0x01, 0x41, 0x42}})),
         {stationLine, B, extraneousLine({0x01, 0x41, 0x42}), B}},
        {"a trailing byte", traceLine('Q', cat({station, {0x99}})), {stationLine, B, extraneousLine({0x99}), B}},
        {"packets that are no header", traceLine('R', cat({station, notHeader, xsingleOf21, xsingle})),
         joinLines({{stationLine, T("Failed to load header!  (Program bug?)"), L(hexText(notHeader), ""),
                T("Failed to load header!  (Program bug?)"), L(hexText(xsingleOf21, 0, 16), ""),
                L(hexText(xsingleOf21, 16), "")},
               xsingleLines, {B}})},
    };
    for (const auto& c : cases) expectCase(c);
}

// The rest of a block is handed back on the next call at its first byte, also
// when the other direction was decoded in between (as the trap driver does).
TEST(TotalflowDecode, RestOfABlockAcrossDirections) {
    // Drives the decoder directly: beginParse, then parseMessage per direction with first and last
    // index, adding to the extraneous count.
    Session s;
    TotalflowDecoder dec(s);
    dec.beginParse();
    // Behind the frame: a byte that starts no packet, then a whole long frame.
    const Bytes tank = supervisory(true, "TANK 3    ", 'R', 2);
    // The station frame, 0x55 and a 16-byte long frame: 32 bytes, last index 31.
    const int32_t lastQ = loadBytes(s, Q, cat({station, {0x55}, tank}));
    const int32_t lastR = loadBytes(s, R, station);
    int32_t extraneous = 0;
    // Returns 15, the index just behind the station frame, with nothing handed back.
    EXPECT_EQ(dec.parseMessage(Q, 0, lastQ, extraneous), 15);
    EXPECT_EQ(extraneous, 0);
    EXPECT_EQ(dec.parseMessage(R, 0, lastR, extraneous), 0);  // 15 bytes: no frame start
    EXPECT_EQ(extraneous, 15);
    extraneous = 0;
    // Resumed at 15, 0x55 starts no packet, so all 17 remaining bytes come back.
    EXPECT_EQ(dec.parseMessage(Q, 15, lastQ, extraneous), 0);
    EXPECT_EQ(extraneous, 17);
    // Asked again, the bytes are looked at afresh: one byte before a frame start.
    extraneous = 0;
    EXPECT_EQ(dec.parseMessage(Q, 15, lastQ, extraneous), 0);
    EXPECT_EQ(extraneous, 1);
}

TEST(TotalflowExamples, ExtendedProtocolTrace) {
    Session s;
    const auto page = decodeExample(s, protocolTOTALFLOW, "totalflow.txt");
    EXPECT_EQ(s.parseStats.protoBytes[X], 0);
    expectEveryByteShownOnce(s, "example");
    // Five frames named FCU-12 and one sync frame, with no warning about it.
    EXPECT_EQ(countContaining(page, "Name: \"FCU-12\""), 5u);
    EXPECT_EQ(countContaining(page, "SYNC FRAME"), 1u);
    EXPECT_EQ(countContaining(page, "Unexpected sync frame"), 0u);
    // Each text appears once; decoded floats carry a thousands separator, as in 1,423.70.
    for (const char* text : {"application_slot:7, arrayno:3, registerno:0, number_items:4, app_crc:0x5A3C",
                             "len:21, header_type:XPACKET, request_type:1, number_records:1",
                             "Coordinate:7:3:2 = 1,423.70", "app:7, data_ID:9",
                             "data_ID:4, revision:2, startSeq:120, stopSeq:135"})
        EXPECT_EQ(countContaining(page, text), 1u) << text;
}

}  // namespace
}  // namespace pex::test
