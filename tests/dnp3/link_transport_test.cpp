// Link frames, block CRCs, transport sequences, carried-over bytes and the two
// hex-column layouts.
#include "tests/dnp3/dnpfixture.h"

namespace pex::test {
namespace {

// Hex column padded to 31 (Standard) followed by the text.
std::string std31(const std::string& hex, const std::string& text) { return padRight(hex, 31, 2) + text; }
// Wide-layout counterpart of std31: the same padding call, with the hex column padded to 55
// instead of 31.
std::string wide55(const std::string& hex, const std::string& text) { return padRight(hex, 55, 2) + text; }

// Length byte 5 covers control, destination and source with no user data, so the frame is the
// 8-byte header plus its 2 CRC bytes; addresses are little-endian, so 1024 = 0x0400 is written 00
// 04.
TEST(DnpLink, ResetLinkFrameFromTheMaster) {
    const Bytes reset = dnpFrame(0xC0, 1, 1024, {});
    ASSERT_EQ(reset, (Bytes{0x05, 0x64, 0x05, 0xC0, 0x01, 0x00, 0x00, 0x04, 0xE9, 0x21}));
    Session s;
    // In the hex column a caret separates bytes from the CRC that closes their block, and the
    // frame's output ends with a line holding one blank.
    expectLines(decodeDnp(s, traceLine('Q', reset)),
                {std31("05 64 05 C0 01 00 00 04^E9 21",
                       "DATALINK: From (master): 1024 To: 1 Size: 5 PRIM reset link (need DL confirm), flags: PRM,"),
                 " "});
    EXPECT_EQ(s.parseStats.goodMessages[Q], 1);
    EXPECT_EQ(s.parseStats.crcErrors, 0);
}

// Control bytes with empty user data: bit 0x80 gives master or remote in the text, 0x40 picks the
// PRIM or SECND function table, and the low four bits give the function, so 0x4D is PRIM function
// 0x0D and 0x05 SECND function 0x05, neither of which has a name.
TEST(DnpLink, FunctionAndFlagTexts) {
    struct Case {
        uint8_t control;
        const char* text;
    } cases[] = {
        {0xC9, "DATALINK: From (master): 1024 To: 1 Size: 5 PRIM request link status (need DL confirm), flags: PRM,"},
        {0xF3, "DATALINK: From (master): 1024 To: 1 Size: 5 PRIM user data (need DL confirm), flags: PRM,FCB,FCV,"},
        {0x00, "DATALINK: From (remote): 1024 To: 1 Size: 5 SECND link ACK, flags: (none)"},
        {0x1B, "DATALINK: From (remote): 1024 To: 1 Size: 5 SECND link status response, flags: DFC,"},
        {0x21, "DATALINK: From (remote): 1024 To: 1 Size: 5 SECND link NACK, flags: FCB,"},
        {0x4D, "DATALINK: From (remote): 1024 To: 1 Size: 5 Unknown PRIM Data Link function: 0x0D, flags: PRM,"},
        {0x05, "DATALINK: From (remote): 1024 To: 1 Size: 5 Unknown SECND Data Link function: 0x05, flags: (none)"},
    };
    for (const auto& c : cases) {
        Session s;
        const auto lines = decodeDnp(s, traceLine('Q', dnpFrame(c.control, 1, 1024, {})));
        // Two lines only: the link line and the blank separator, since no user data follows the
        // header.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(textOf(lines[0]), c.text);
    }
}

// The decoder's own results on incomplete, damaged and short blocks.
TEST(DnpLink, IncompleteWrongHeaderCrcAndShortLength) {
    // Drives the decoder directly. parseMessage returns -1 to ask for more bytes, reports skipped
    // bytes through extraneous, and on a decoded frame returns the offset just past it.
    Session s;
    DnpDecoder dec(s);
    auto load = [&](const Bytes& bytes) { return loadBytes(s, Q, bytes); };
    dec.beginParse();
    const Bytes reset = dnpFrame(0xC0, 1, 1024, {});
    int32_t extraneous = 0;

    // Seven bytes: wait for more.
    int32_t last = load(Bytes(reset.begin(), reset.begin() + 7));
    // Seven bytes are fewer than the 10-byte header block, so the header CRC cannot be checked yet
    // and nothing counts as extraneous.
    EXPECT_EQ(dec.parseMessage(Q, 0, last, extraneous), -1);
    EXPECT_EQ(extraneous, 0);

    // A frame whose data block has not all arrived: wait as well, nothing written.
    const Bytes withData = request(0x01, {0x3C, 0x02, 0x06});
    // Everything except the last CRC byte of the data block is loaded, so the frame is still
    // incomplete.
    last = load(Bytes(withData.begin(), withData.end() - 1));
    EXPECT_EQ(dec.parseMessage(Q, 0, last, extraneous), -1);
    EXPECT_EQ(s.parsed.lineCount(), 0);

    // Wrong header CRC: no frame; all but the last 9 bytes are extraneous.
    Bytes bad = reset;
    // Bytes 8 and 9 hold the header CRC; flipping byte 9 breaks the check while the length stays
    // valid.
    bad[9] ^= 0xFF;
    last = load(cat({{0x11, 0x22}, bad}));
    // 12 bytes loaded (2 garbage plus the 10-byte frame), less the last 9, leaves 3 extraneous.
    EXPECT_EQ(dec.parseMessage(Q, 0, last, extraneous), 0);
    EXPECT_EQ(extraneous, 3);

    // Garbage before a valid frame is reported on its own.
    last = load(cat({{0x11, 0x22}, reset}));
    EXPECT_EQ(dec.parseMessage(Q, 0, last, extraneous), 0);
    EXPECT_EQ(extraneous, 2);
    // Restarting at offset 2 decodes the 10-byte frame and returns 12, the offset just past it,
    // with extraneous back to 0.
    EXPECT_EQ(dec.parseMessage(Q, 2, last, extraneous), 12);
    EXPECT_EQ(extraneous, 0);

    // Length below 5: the link line, a short message, nothing recognised.
    Bytes shortFrame{0x05, 0x64, 0x04, 0xC0, 0x01, 0x00, 0x00, 0x04};
    const uint16_t crc = dnpCrc(shortFrame);
    shortFrame.push_back(crc & 0xFF);
    shortFrame.push_back(crc >> 8);
    last = load(shortFrame);
    // The page keeps whatever earlier calls on this session wrote, so only the growth is checked.
    const int32_t lines = s.parsed.lineCount();
    EXPECT_EQ(dec.parseMessage(Q, 0, last, extraneous), 0);
    EXPECT_EQ(s.parseStats.shortMessages, 1);
    // Exactly one line is added, the link line, with no transport or application lines after it.
    ASSERT_EQ(s.parsed.lineCount(), lines + 1);
    EXPECT_EQ(textOf(OutputPage::plainText(s.parsed.line(lines))),
              "DATALINK: From (master): 1024 To: 1 Size: 4 PRIM reset link (need DL confirm), flags: PRM,");
}

// 15 user bytes (transport, application control, function and four 3-byte class objects) plus 5
// give length 20 = 0x14. They all fit in one 16-byte block, so the only data CRC closes the last
// qualifier line, and objects print in byte order.
TEST(DnpLink, ReadRequestWithClassObjects) {
    Session s;
    const Bytes frame = request(0x01, {0x3C, 0x02, 0x06, 0x3C, 0x03, 0x06, 0x3C, 0x04, 0x06, 0x3C, 0x01, 0x06});
    expectLines(decodeDnp(s, traceLine('Q', frame)),
                {
                    std31("05 64 14 C4 01 00 00 04^D7 60", "DATALINK: From (master): 1024 To: 1 Size: 20 PRIM user "
                                                          "data (no DL confirm), flags: PRM,"),
                    std31("C0", "TRANSPORT: Seq:0 First&Final"),
                    std31("C0 01", "APP LAYER: Seq:0 First&Final: read (no App-Confirm)"),
                    std31("3C 02", "OBJ: 60 VAR 2 (Class 1 Poll)"),
                    std31("06", "QUAL x06 (no index, ALL POINTS)"),
                    std31("3C 03", "OBJ: 60 VAR 3 (Class 2 Poll)"),
                    std31("06", "QUAL x06 (no index, ALL POINTS)"),
                    std31("3C 04", "OBJ: 60 VAR 4 (Class 3 Poll)"),
                    std31("06", "QUAL x06 (no index, ALL POINTS)"),
                    std31("3C 01", "OBJ: 60 VAR 1 (Class 0 Poll)"),
                    std31("06^8A 51", "QUAL x06 (no index, ALL POINTS)"),
                    " ",
                });
}

// Six 32-bit analog inputs: 40 user bytes in three CRC blocks.
Bytes multiBlockResponse() {
    // Transport, control, 0x81 and two IIN bytes make 5; object 1E 01, qualifier 00 and range 00
    // 05 make 5; six 5-byte points (flag plus 32-bit value) make 30. That gives 40 user bytes,
    // length 45 = 0x2D, and blocks of 16, 16 and 8.
    return response({0x1E, 0x01, 0x00, 0x00, 0x05, 0x01, 0x01, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0x01, 0x03, 0, 0, 0,
                     0x01, 0x04, 0, 0, 0, 0x01, 0x05, 0, 0, 0, 0x01, 0x06, 0, 0, 0},
                    0xC1, 0xC1);
}

TEST(DnpLink, StandardLayoutOfAMultiBlockFrame) {
    const Bytes frame = multiBlockResponse();
    // 10 header bytes, 40 user bytes and three 2-byte data CRCs make 56; offset 26 = 10 + 16 is
    // the first byte after the first data block.
    ASSERT_EQ(frame.size(), 56u);
    ASSERT_EQ(frame[26], 0x77);  // CRC of the first data block
    Session s;
    // A data CRC that falls inside a point's bytes is shown in parentheses on that point's line:
    // the first block ends after AI 1's flag, the second inside AI 4's value. The frame's last CRC
    // follows a caret.
    expectLines(decodeDnp(s, traceLine('R', frame)),
                {
                    std31("05 64 2D 44 00 04 01 00^E5 71", "DATALINK: From (remote): 1 To: 1024 Size: 45 PRIM user "
                                                          "data (no DL confirm), flags: PRM,"),
                    std31("C1", "TRANSPORT: Seq:1 First&Final"),
                    std31("C1 81", "APP LAYER: Seq:1 First&Final: remote response (no App-Confirm)"),
                    std31("00 00", "IIN FLAGS: (none)"),
                    std31("1E 01", "OBJ: 30 VAR 1 (Analog Input 32-bit w/flags)"),
                    std31("00", "QUAL x00 (no index, 1 byte start/stop)"),
                    std31("00 05", "POINTS: 0-5"),
                    std31("01 01 00 00 00", "AI 0 = 1 [Online]"),
                    std31("01(77 BD)02 00 00 00", "AI 1 = 2 [Online]"),
                    std31("01 03 00 00 00", "AI 2 = 3 [Online]"),
                    std31("01 04 00 00 00", "AI 3 = 4 [Online]"),
                    std31("01 05(F6 E5)00 00 00", "AI 4 = 5 [Online]"),
                    std31("01 06 00 00 00^7B C8", "AI 5 = 6 [Online]"),
                    " ",
                });
}

// Wide indents each line by three characters per byte of its start within its data block: APP at
// block offset 1, IIN at 3, the object at 5, AI 0 at 10. A point that crosses a block end is
// split: its bytes up to the CRC go on an extra line without text (AI 1 starts at 15), and the
// rest opens the next block at column 0.
TEST(DnpLink, WideLayoutOfAMultiBlockFrame) {
    Session s;
    s.options.dnpFormatWide = true;
    const std::string in3 = "   ";
    auto ind = [&](int columns) {
        std::string t;
        for (int i = 0; i < columns; ++i) t += in3;
        return t;
    };
    const auto lines = decodeDnp(s, traceLine('R', multiBlockResponse()));
    expectLines(lines, {
                           wide55("05 64 2D 44 00 04 01 00^E5 71", "DATALINK: From (remote): 1 To: 1024 Size: 45 "
                                                                  "PRIM user data (no DL confirm), flags: PRM,"),
                           wide55("C1", "TRANSPORT: Seq:1 First&Final"),
                           wide55(ind(1) + "C1 81", "APP LAYER: Seq:1 First&Final: remote response (no App-Confirm)"),
                           wide55(ind(3) + "00 00", "IIN FLAGS: (none)"),
                           wide55(ind(5) + "1E 01", "OBJ: 30 VAR 1 (Analog Input 32-bit w/flags)"),
                           wide55(ind(7) + "00", "QUAL x00 (no index, 1 byte start/stop)"),
                           wide55(ind(8) + "00 05", "POINTS: 0-5"),
                           wide55(ind(10) + "01 01 00 00 00", "AI 0 = 1 [Online]"),
                           ind(15) + "01^77 BD ",  // an extra line keeps its last separator
                           wide55("02 00 00 00", "AI 1 = 2 [Online]"),
                           wide55(ind(4) + "01 03 00 00 00", "AI 2 = 3 [Online]"),
                           wide55(ind(9) + "01 04 00 00 00", "AI 3 = 4 [Online]"),
                           ind(14) + "01 05^F6 E5 ",
                           wide55("00 00 00", "AI 4 = 5 [Online]"),
                           wide55(ind(3) + "01 06 00 00 00^7B C8", "AI 5 = 6 [Online]"),
                           " ",
                       });
    // An indented line is linked as if it began at its block's column 0.
    ASSERT_GE(s.parsed.lineCount(), 3);
    // Row 2 is the APP LAYER line. Its bytes sit at frame offsets 11 and 12 behind one column of
    // indent, so it is linked from offset 10, the block's first byte, over 3 bytes.
    EXPECT_EQ(s.parsed.row(2).LineIndex, 10);
    EXPECT_EQ(s.parsed.row(2).LineCount, 3);
}

TEST(DnpLink, BadSecondBlockCrcShowsTheFirstBlockAndTheError) {
    Bytes frame = multiBlockResponse();
    // The second data block's CRC occupies offsets 10 + 18 + 16 = 44 and 45, so only its high byte
    // changes.
    frame[45] ^= 0x03;  // second block's CRC: F6 E5 -> F6 E6
    Session s;
    // rtrimmed drops trailing blanks, so the run lines compare without their separators.
    const auto lines = rtrimmed(decodeDnp(s, traceLine('R', frame)));
    // The first block's 18 bytes appear undecoded in 10-byte lines, and the failing block ends on
    // the CRC ERROR line with the calculated value. The third block's 10 bytes come out as
    // extraneous runs of 1 and 9.
    expectLines(lines, {
                           std31("05 64 2D 44 00 04 01 00^E5 71", "DATALINK: From (remote): 1 To: 1024 Size: 45 PRIM "
                                                                 "user data (no DL confirm), flags: PRM,"),
                           "C1 C1 81 00 00 1E 01 00 00 05",
                           "01 01 00 00 00 01^77 BD",
                           "02 00 00 00 01 03 00 00 00 01",
                           std31("04 00 00 00 01 05^F6 E6", "CRC ERROR:  calculated CRC:  0xE5F6"),
                           "",
                           "00   (extraneous:1)",
                           "",
                           "00 00 01 06 00 00 00 7B C8   (extraneous:9)",
                           "",
                       });
    EXPECT_EQ(s.parseStats.crcErrors, 1);
}

// The first frame's transport byte 0x45 is First with sequence 5, carrying one 16-bit point, AI 0
// = 2. The second frame's 0x05 repeats sequence 5 without First or Final, so it is treated as a
// resend. Its bytes get "See previous parsing" and the function 0x81 remembered from the first
// frame.
TEST(DnpTransport, ResentSegmentIsShownOnce) {
    Session s;
    const Bytes first = response({0x1E, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00}, 0x45);
    const Bytes again = dnpFrame(0x44, 1024, 1, {0x05, 0x01, 0x02, 0x00});
    const auto lines = decodeDnp(s, traceLine('R', first) + "\n" + traceLine('R', again));
    // Nine lines for the first frame (link, transport, app, IIN, object, qualifier, range, point,
    // blank) and four for the resend.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(textOf(lines[1]), "TRANSPORT: Seq:5 First");
    EXPECT_EQ(textOf(lines[7]), "AI 0 = 2 [Online]");
    expectLines(std::vector<std::string>(lines.begin() + 9, lines.end()),
                {
                    std31("05 64 09 44 00 04 01 00^09 CD", "DATALINK: From (remote): 1 To: 1024 Size: 9 PRIM user "
                                                          "data (no DL confirm), flags: PRM,"),
                    std31("05", "TRANSPORT: Seq:5 (middle)  (resend of same sequence, DNPparse cannot reparse at "
                                "this time, see prior parse) -- FROM AH FUNC 0x81"),
                    std31("01 02 00^61 E3", "See previous parsing"),
                    " ",
                });
}

// The same frame twice, a middle segment of a fragment never seen: the resend
// has no function code to go on from either.
TEST(DnpTransport, ResendWithoutAFunctionCodeCannotContinue) {
    // Transport byte 05 is a middle segment, so with no fragment start in the stream the first
    // copy abandons. The second copy is still recognised as a resend of sequence 5 before it
    // abandons too.
    const std::string frame = "R: 05 64 08 44 01 00 0A 00 D9 03 05 01 02 55 47\n";
    Session s;
    expectLines(texts(decodeDnp(s, frame + frame)),
                {"DATALINK: From (remote): 10 To: 1 Size: 8 PRIM user data (no DL confirm), flags: PRM,",
                 "TRANSPORT: Seq:5 (middle)  (fragment start missing from datastream) -- Application header not in "
                 "datastream",
                 "CANNOT CONTINUE", "",
                 "DATALINK: From (remote): 10 To: 1 Size: 8 PRIM user data (no DL confirm), flags: PRM,",
                 "TRANSPORT: Seq:5 (middle)  (resend of same sequence, DNPparse cannot reparse at this time, see prior "
                 "parse) -- Application header not in datastream",
                 "See previous parsing", "CANNOT CONTINUE", ""});
}

// A bad CRC on the second block: the first block's 18 bytes are one run, cut
// in two lines in the Standard layout; the extra line keeps its last blank.
TEST(DnpLink, ExtraLinesOfARunKeepTheirSeparators) {
    // Length 0x17 = 23 is 5 plus 18 user bytes: a full first block of 16 and a second of 2, whose
    // CRC 0C B8 does not match.
    const std::string frame =
        "R: 05 64 17 44 01 00 0B 00 B4 94 C0 C0 81 00 00 1E 02 00 00 01 01 0A 00 01 14 00 8A 51 01 02 0C B8\n";
    const std::string link = "DATALINK: From (remote): 11 To: 1 Size: 23 PRIM user data (no DL confirm), flags: PRM,";
    const std::string crc = "CRC ERROR:  calculated CRC:  0x380D";
    Session s;
    // Standard cuts the 18-byte run into 10 and 8 bytes: the first part is an extra line that
    // keeps its last blank, and the second carries the empty text padded to 31. Wide keeps the
    // whole run on one line.
    expectLines(decodeDnp(s, frame), {std31("05 64 17 44 01 00 0B 00^B4 94", link), "C0 C0 81 00 00 1E 02 00 00 01 ",
                                      std31("01 0A 00 01 14 00^8A 51", ""), std31("01 02^0C B8", crc), " "});
    Session w;
    w.options.dnpFormatWide = true;
    expectLines(decodeDnp(w, frame), {wide55("05 64 17 44 01 00 0B 00^B4 94", link),
                                      wide55("C0 C0 81 00 00 1E 02 00 00 01 01 0A 00 01 14 00^8A 51", ""),
                                      wide55("01 02^0C B8", crc), " "});
}

// Text traces in both layouts: the index prefix of a qualifier of 0x70 or more,
// the fields a failed file-object check has read, and the object state an
// invalid range leaves to the stream's next frame.
TEST(DnpObjectsInBothLayouts, QualifierFileCheckAndInvalidRange) {
    // lines and wideHex run in parallel: wideHex[i] is the Wide hex column for lines[i], so both
    // must have the same count.
    struct Case {
        const char* name;
        const char* trace;
        std::vector<std::pair<std::string, std::string>> lines;  // hex column (Standard), text
        std::vector<std::string> wideHex;                        // hex column (Wide), line by line
    };
    auto link = [](int src, int size) {
        return "DATALINK: From (remote): " + std::to_string(src) + " To: 1 Size: " + std::to_string(size) +
               " PRIM user data (no DL confirm), flags: PRM,";
    };
    const std::string app = "APP LAYER: Seq:0 First&Final: remote response (no App-Confirm)";
    const std::string ai16 = "OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)";
    // In the last case the range 05 to 03 is invalid, leaving the 3 point bytes waiting. The next
    // frame, transport 0x81 (Final, sequence 1), still under object 30 variation 2, adds 3 more,
    // so 6 remain.
    const std::vector<Case> cases = {
        {"qualifier 0x97: no index prefix, the values in step",
         "R: 05 64 14 44 01 00 0C 00 85 80 C0 C0 81 00 00 1E 02 97 02 01 0A 00 01 14 00 D5 24\n",
         {{"05 64 14 44 01 00 0C 00^85 80", link(12, 20)}, {"C0", "TRANSPORT: Seq:0 First&Final"}, {"C0 81", app},
          {"00 00", "IIN FLAGS: (none)"}, {"1E 02", ai16}, {"97", "QUAL x97 (1-byte index, 1 byte qty)"},
          {"02", "QTY: 2"}, {"01 0A 00", "= 10 [Online]"}, {"01 14 00^D5 24", "= 20 [Online]"}},
         {"05 64 14 44 01 00 0C 00^85 80", "C0", "   C0 81", "         00 00", "               1E 02",
          "                     97", "                        02", "                           01 0A 00",
          "                                    01 14 00^D5 24"}},
        {"file command one byte short: its name offset and size are read",
         "R: 05 64 2E 44 01 00 0D 00 E3 1E C0 C0 81 00 00 46 03 5B 01 1E 00 1A 00 05 00 00 DA D0 00 00 00 00 00 A4 01 "
         "DE AD BE EF E8 03 00 00 01 F5 3D 00 00 04 2A 00 61 2E 74 78 7E BA\n",
         {{"05 64 2E 44 01 00 0D 00^E3 1E", link(13, 46)}, {"C0", "TRANSPORT: Seq:0 First&Final"}, {"C0 81", app},
          {"00 00", "IIN FLAGS: (none)"}, {"46 03", "OBJ: 70 VAR 3 (File Control - Command)"},
          {"5B", "QUAL x5B (2-byte size, variable array)"}, {"01", "QTY: 1"}, {"1E 00", "Object Size: 30"},
          {"1A 00 05 00", "garbled response"}, {"00^DA D0 ", ""},
          {"00 00 00 00 00 A4 01 DE AD BE EF E8 03 00 00 01^F5 3D ", ""},
          {"00 00 04 2A 00 61 2E 74 78^7E BA", "(26 remaining bytes to be processed with next fragment)"}},
         {"05 64 2E 44 01 00 0D 00^E3 1E", "C0", "   C0 81", "         00 00", "               46 03",
          "                     5B", "                        01", "                           1E 00",
          "                                 1A 00 05 00", "                                             00^DA D0 ",
          "00 00 00 00 00 A4 01 DE AD BE EF E8 03 00 00 01^F5 3D ", "00 00 04 2A 00 61 2E 74 78^7E BA"}},
        {"stop below start: the next frame goes on under the same header",
         "R: 05 64 12 44 01 00 0E 00 B9 F0 40 C0 81 00 00 1E 02 00 05 03 01 0A 00 B4 70\n"
         "R: 05 64 09 44 01 00 0E 00 F4 81 81 01 14 00 91 C0\n",
         {{"05 64 12 44 01 00 0E 00^B9 F0", link(14, 18)}, {"40", "TRANSPORT: Seq:0 First"}, {"C0 81", app},
          {"00 00", "IIN FLAGS: (none)"}, {"1E 02", ai16}, {"00", "QUAL x00 (no index, 1 byte start/stop)"},
          {"05 03", "-- INVALID"}, {"01 0A 00^B4 70", "(3 remaining bytes to be processed with next fragment)"},
          {"", ""}, {"05 64 09 44 01 00 0E 00^F4 81", link(14, 9)},
          {"81", "TRANSPORT: Seq:1 Final  -- FROM AH FUNC 0x81"},
          {"", "Unknown:  Obj: 30, Var: 2, Qty Expected: -1, Qty Received: 0"},
          {"01 14 00^91 C0", "(6 remaining bytes to be processed with next fragment)"}},
         {"05 64 12 44 01 00 0E 00^B9 F0", "40", "   C0 81", "         00 00", "               1E 02",
          "                     00", "                        05 03", "                              01 0A 00^B4 70",
          "", "05 64 09 44 01 00 0E 00^F4 81", "81", "", "   01 14 00^91 C0"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> standard, wide;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const auto& [hex, text] = c.lines[i];
            // A pair with empty hex and empty text stands for the blank frame separator; any other
            // entry with empty text must have hex, because its last character is read.
            const bool blank = hex.empty() && text.empty();
            // Extra lines of a run (no text) are written as they are.
            standard.push_back(blank ? " " : text.empty() && hex.back() == ' ' ? hex : std31(hex, text));
            wide.push_back(blank ? " " : text.empty() && c.wideHex[i].back() == ' ' ? c.wideHex[i] : wide55(c.wideHex[i], text));
        }
        // Each frame's output ends with one line holding a blank.
        standard.push_back(" ");
        wide.push_back(" ");
        Session s;
        expectLines(decodeDnp(s, c.trace), standard, std::string(c.name) + " (Standard)");
        Session w;
        w.options.dnpFormatWide = true;
        expectLines(decodeDnp(w, c.trace), wide, std::string(c.name) + " (Wide)");
    }
}

TEST(DnpTransport, ObjectCutByTheFrameEndContinuesInTheNextFrame) {
    Session s;
    // Points 0 to 1, 3 bytes each: AI 0 is 01 FE FF, little-endian 0xFFFE = -2, and AI 1 is cut
    // after 01 10, so 2 bytes wait for the next frame.
    const Bytes first = response({0x1E, 0x02, 0x00, 0x00, 0x01, 0x01, 0xFE, 0xFF, 0x01, 0x10}, 0x40);
    // Transport 0x81 is Final with sequence 1; its single byte 00 completes AI 1 as 0x0010 = 16.
    const Bytes second = dnpFrame(0x44, 1024, 1, {0x81, 0x00});
    const auto lines = decodeDnp(s, traceLine('R', first) + "\n" + traceLine('R', second));
    expectLines(lines, {
                           std31("05 64 14 44 00 04 01 00^9D D7", "DATALINK: From (remote): 1 To: 1024 Size: 20 PRIM "
                                                                 "user data (no DL confirm), flags: PRM,"),
                           std31("40", "TRANSPORT: Seq:0 First"),
                           std31("C0 81", "APP LAYER: Seq:0 First&Final: remote response (no App-Confirm)"),
                           std31("00 00", "IIN FLAGS: (none)"),
                           std31("1E 02", "OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)"),
                           std31("00", "QUAL x00 (no index, 1 byte start/stop)"),
                           std31("00 01", "POINTS: 0-1"),
                           std31("01 FE FF", "AI 0 = -2 [Online]"),
                           std31("01 10^9E 1D", "(2 remaining bytes to be processed with next fragment)"),
                           " ",
                           std31("05 64 07 44 00 04 01 00^0C 3C", "DATALINK: From (remote): 1 To: 1024 Size: 7 PRIM "
                                                                 "user data (no DL confirm), flags: PRM,"),
                           std31("81", "TRANSPORT: Seq:1 Final  -- FROM AH FUNC 0x81"),
                           std31("00^9E 4F", "AI 1 = 16 [Online]"),
                           " ",
                       });
}

// Frames from outstations 1 and 2 alternate, and each source keeps its own carried-over bytes,
// sequence and function code. Station 2's first frame ends its object cleanly (AI 7 = 0x2A = 42)
// but is First only, so its fragment stays open. Its Final segment then starts a new object header
// under function 0x81.
TEST(DnpTransport, InterleavedStationPairsKeepTheirOwnState) {
    Session s;
    const Bytes aFirst = response({0x1E, 0x02, 0x00, 0x00, 0x01, 0x01, 0xFE, 0xFF, 0x01, 0x10}, 0x40, 0xC0, 1);
    const Bytes bWhole = response({0x1E, 0x04, 0x00, 0x07, 0x07, 0x2A, 0x00}, 0x40, 0xC3, 2);
    const Bytes aSecond = dnpFrame(0x44, 1024, 1, {0x81, 0x00});
    const Bytes bSecond = dnpFrame(0x44, 1024, 2, {0x81, 0x1E, 0x04, 0x00, 0x08, 0x08, 0x2B, 0x00});
    const auto t = texts(decodeDnp(s, traceLine('R', aFirst) + "\n" + traceLine('R', bWhole) + "\n" +
                                          traceLine('R', aSecond) + "\n" + traceLine('R', bSecond)));
    expectLines(t, {
                       "DATALINK: From (remote): 1 To: 1024 Size: 20 PRIM user data (no DL confirm), flags: PRM,",
                       "TRANSPORT: Seq:0 First",
                       "APP LAYER: Seq:0 First&Final: remote response (no App-Confirm)",
                       "IIN FLAGS: (none)",
                       "OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)",
                       "QUAL x00 (no index, 1 byte start/stop)",
                       "POINTS: 0-1",
                       "AI 0 = -2 [Online]",
                       "(2 remaining bytes to be processed with next fragment)",
                       "",
                       "DATALINK: From (remote): 2 To: 1024 Size: 17 PRIM user data (no DL confirm), flags: PRM,",
                       "TRANSPORT: Seq:0 First",
                       "APP LAYER: Seq:3 First&Final: remote response (no App-Confirm)",
                       "IIN FLAGS: (none)",
                       "OBJ: 30 VAR 4 (Analog Input 16-bit)",
                       "QUAL x00 (no index, 1 byte start/stop)",
                       "POINTS: 7-7",
                       "AI 7 = 42",
                       "",
                       "DATALINK: From (remote): 1 To: 1024 Size: 7 PRIM user data (no DL confirm), flags: PRM,",
                       "TRANSPORT: Seq:1 Final  -- FROM AH FUNC 0x81",
                       "AI 1 = 16 [Online]",
                       "",
                       "DATALINK: From (remote): 2 To: 1024 Size: 13 PRIM user data (no DL confirm), flags: PRM,",
                       "TRANSPORT: Seq:1 Final  -- FROM AH FUNC 0x81",
                       "OBJ: 30 VAR 4 (Analog Input 16-bit)",
                       "QUAL x00 (no index, 1 byte start/stop)",
                       "POINTS: 8-8",
                       "AI 8 = 43",
                       "",
                   });
}

TEST(DnpTransport, SequenceGapsEndTheFrameAndForgetTheFragment) {
    Session s;
    // The first frame opens sequence 0. The next carries sequence 2, so the gap ends that frame
    // and drops the open fragment. Sequence 3 then follows 2, but has no fragment to join.
    const Bytes first = response({0x1E, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00}, 0x40);
    const Bytes skipped = dnpFrame(0x44, 1024, 1, {0x02, 0x1E, 0x04});
    const Bytes orphan = dnpFrame(0x44, 1024, 1, {0x83, 0x1E});
    const auto lines = decodeDnp(s, traceLine('R', first) + "\n" + traceLine('R', skipped) + "\n" +
                                        traceLine('R', orphan));
    const auto t = texts(lines);
    // 17 lines: nine for the first frame, the skipped frame's link line at index 9, and the seven
    // checked from index 10.
    ASSERT_EQ(t.size(), 17u);
    expectLines(std::vector<std::string>(t.begin() + 10, t.end()),
                {
                    "TRANSPORT: Seq:2 (middle)  (sequences missing from datastream) -- FROM AH FUNC 0x81",
                    "CANNOT CONTINUE",
                    "",
                    "DATALINK: From (remote): 1 To: 1024 Size: 7 PRIM user data (no DL confirm), flags: PRM,",
                    "TRANSPORT: Seq:3 Final  (fragment start missing from datastream) -- Application header not in "
                    "datastream",
                    "CANNOT CONTINUE",
                    "",
                });
    // The CANNOT CONTINUE line shows the frame's remaining bytes and its CRC.
    EXPECT_EQ(lines[11].substr(0, 6), "1E 04^");
}

// 0xC6 asks for PRIM function 6, which has no name; the transport and application headers still
// decode, but decoding stops before the objects.
TEST(DnpTransport, UnknownLinkFunctionCannotContinue) {
    Session s;
    const auto t = texts(decodeDnp(s, traceLine('Q', dnpFrame(0xC6, 1, 1024, {0xC0, 0xC0, 0x01, 0x3C, 0x02, 0x06}))));
    expectLines(t, {
                       "DATALINK: From (master): 1024 To: 1 Size: 11 Unknown PRIM Data Link function: 0x06, flags: PRM,",
                       "TRANSPORT: Seq:0 First&Final",
                       "APP LAYER: Seq:0 First&Final: read (no App-Confirm)",
                       "CANNOT CONTINUE",
                       "",
                   });
}

// The request's segment has transport and application control but no function code. The response
// has its function but only one of the two IIN bytes. Each abandons at the header it cannot
// finish.
TEST(DnpTransport, ShortFirstSegments) {
    Session s;
    const auto t = texts(decodeDnp(s, traceLine('Q', dnpFrame(0xC4, 1, 1024, {0xC0, 0xC0})) + "\n" +
                                          traceLine('R', dnpFrame(0x44, 1024, 1, {0xC0, 0xC0, 0x81, 0x00}))));
    expectLines(t, {
                       "DATALINK: From (master): 1024 To: 1 Size: 7 PRIM user data (no DL confirm), flags: PRM,",
                       "TRANSPORT: Seq:0 First&Final",
                       "Application header too short",
                       "CANNOT CONTINUE",
                       "",
                       "DATALINK: From (remote): 1 To: 1024 Size: 9 PRIM user data (no DL confirm), flags: PRM,",
                       "TRANSPORT: Seq:0 First&Final",
                       "APP LAYER: Seq:0 First&Final: remote response (no App-Confirm)",
                       "IIN FLAGS: too short",
                       "CANNOT CONTINUE",
                       "",
                   });
}

TEST(DnpTransport, TooManyStationPairs) {
    std::string trace;
    // Each of the 501 frames comes from a new source address with empty user data, so each opens a
    // new station pair.
    for (int src = 1; src <= 501; ++src) trace += traceLine('R', dnpFrame(0x44, 1024, src, {})) + "\n";
    Session s;
    const auto t = texts(decodeDnp(s, trace));
    ASSERT_GE(t.size(), 2u);
    // The message is the last line before the final blank and appears once, so the first 500 pairs
    // are kept and only the 501st frame reports it.
    EXPECT_EQ(t[t.size() - 2], "too many station pairs");
    EXPECT_EQ(std::count(t.begin(), t.end(), "too many station pairs"), 1);
}

// Objects that never complete pile up; past 65536 carried-over bytes the frame is not decoded.
TEST(DnpTransport, CarriedOverDataIsBounded) {
    // Object 0x78 variation 9 with qualifier 5B holds one object of size 0xFFFF. It never
    // completes, so every later segment's bytes pile up behind it.
    Bytes firstUser{0x40, 0xC0, 0x81, 0x00, 0x00, 0x78, 0x09, 0x5B, 0x01, 0xFF, 0xFF};
    std::string trace = traceLine('R', dnpFrame(0x44, 1024, 1, firstUser)) + "\n";
    for (int seq = 1; seq <= 270; ++seq) {
        Bytes user(250, 0xAB);
        // The transport sequence is taken mod 64, so segments stay contiguous across the wrap from
        // 63 to 0; each carries 249 data bytes after its transport byte.
        user[0] = static_cast<uint8_t>(seq % 64);
        trace += traceLine('R', dnpFrame(0x44, 1024, 1, user)) + "\n";
    }
    Session s;
    const auto t = texts(decodeDnp(s, trace));
    // Segment 263 leaves 2 + 263 * 249 bytes waiting; segment 264 would pass 65536.
    EXPECT_NE(std::find(t.begin(), t.end(), "(65489 remaining bytes to be processed with next fragment)"), t.end());
    const auto tooLong = std::find(t.begin(), t.end(), "carried-over data too long");
    ASSERT_NE(tooLong, t.end());
    EXPECT_EQ(std::count(t.begin(), t.end(), "carried-over data too long"), 1);
    ASSERT_LT(tooLong + 3, t.end());
    // The stream starts afresh: segment 265 has no fragment to continue.
    EXPECT_EQ(*(tooLong + 3), "TRANSPORT: Seq:9 (middle)  (fragment start missing from datastream) -- Application "
                              "header not in datastream");
}

}  // namespace
}  // namespace pex::test
