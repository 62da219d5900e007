// The ROC frame: header, opcode and CRC lines, the direction, short frames,
// a bad CRC, opcodes without a decoder, and data that ends inside a field.
#include "tests/roc/rocfixture.h"

namespace pex::test {
namespace {

TEST(RocFrame, ClockPollAsQueryAndAsResponse) {
    // CRC-16/ARC of 01 00 03 00 07 00 is 0xA503.
    ASSERT_EQ(arc({0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39}), 0xBB3D);
    ASSERT_EQ(frame(1, 0, 3, 0, 7, {}), (Bytes{0x01, 0x00, 0x03, 0x00, 0x07, 0x00, 0x03, 0xA5}));
    Session s;
    expectLines(decodeRoc(s, "Q: 01 00 03 00 07 00 03 A5\n"),
                {L("01 00 03 00 07 00", "QUERY: Dest Unit: 1, Dest Grp: 0, Src Unit: 3, Src Grp: 0, Length: 0"),
                 T("Opcode: 7: Read Real-time clock"), L("03 A5", "CRC (good)"), " ", " "});
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    EXPECT_EQ(s.parseStats.goodMessages[Q], 1);  // a frame with a good CRC
    EXPECT_EQ(s.parseStats.shortMessages, 0);
    EXPECT_EQ(s.parseStats.protoBytes[Q], 8);

    // As a response the (empty) data goes to the clock reply, which finds no
    // time and no byte left to show.
    Session r;
    expectLines(decodeRoc(r, "R: 01 00 03 00 07 00 03 A5\n"),
                {L("01 00 03 00 07 00", "RESP:  Dest Unit: 1, Dest Grp: 0, Src Unit: 3, Src Grp: 0, Length: 0"),
                 T("Opcode: 7: Read Real-time clock"), L("03 A5", "CRC (good)"), " ", " "});
}

TEST(RocFrame, BadCrcShowsTheComputedBytesAndCountsNothing) {
    Session s;
    expectLines(decodeRoc(s, "Q: 01 00 03 00 07 00 03 A6\n"),
                {L("01 00 03 00 07 00", "QUERY: Dest Unit: 1, Dest Grp: 0, Src Unit: 3, Src Grp: 0, Length: 0"),
                 T("Opcode: 7: Read Real-time clock"), L("03 A6", "CRC. Fails validation.  Calculated to 03 A5"), " ",
                 " "});
    EXPECT_EQ(s.parseStats.crcErrors, 0);
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    EXPECT_EQ(s.parseStats.goodMessages[Q], 0);
}

TEST(RocFrame, OpcodesWithoutADecoder) {
    const Bytes empty = query(50, {});
    const Bytes three = reply(50, {0xAA, 0xBB, 0xCC});
    const Bytes pointers = reply(120, {0x01, 0x02});
    const Bytes clockQuery = query(103, {0x09});  // opcode 103 has no query decoder
    runCases({
        {"opcode 50 without data", traceLine('Q', empty),
         queryPage(empty, "50: [unknown opcode]", {"Opcode 50 is not yet decoded!"})},
        {"opcode 50 with data", traceLine('R', three),
         replyPage(three, "50: [unknown opcode]",
                   {"Opcode 50 is not yet decoded!", padRight("AA BB CC", 60, 0)})},
        {"a named opcode without a decoder", traceLine('R', pointers),
         replyPage(pointers, "120: Alarm/Event Pointer Data",
                   {"Opcode 120 is not yet decoded!", padRight("01 02", 60, 0)})},
        {"a query of a response-only opcode", traceLine('Q', clockQuery),
         queryPage(clockQuery, "103: RTU Status", {})},
    });
}

// Every byte of a frame cut short goes back to the driver as extraneous.
TEST(RocFrame, ShortFrames) {
    const Bytes whole = frame(1, 0, 3, 0, 7, {});
    for (size_t n = 1; n < whole.size(); ++n) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
        Session s;
        expectLines(decodeRoc(s, traceLine('Q', cut)),
                    {"Short message", hex(cut) + "   (extraneous:" + std::to_string(n) + ")", " "},
                    std::to_string(n) + " bytes");
        EXPECT_EQ(s.parseStats.shortMessages, 1);
        EXPECT_EQ(s.parseStats.protoBytes[X], static_cast<int32_t>(n));
    }
    // Length 3 announces 11 bytes; 10 are there.
    const Bytes announced = query(10, {0x02, 0x05, 0x03});
    const Bytes cut(announced.begin(), announced.end() - 1);
    Session s;
    expectLines(decodeRoc(s, traceLine('Q', cut)),
                {L("03 01 01 00 0A 03", "QUERY: Dest Unit: 3, Dest Grp: 1, Src Unit: 1, Src Grp: 0, Length: 3"),
                 T("Opcode: 10: Configurable Opcode Read"), "Short message",
                 hex(cut) + "   (extraneous:10)", " "});
    EXPECT_EQ(s.parseStats.shortMessages, 1);
    EXPECT_EQ(s.parseStats.totalMessages[X], 1);
}

TEST(RocFrame, FramesOfOneGroupAndBytesLeftOver) {
    const Bytes poll = query(7, {});
    const Bytes set = query(8, {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18});
    std::vector<std::string> expected = queryPage(poll, "7: Read Real-time clock", {});
    for (const auto& l : queryPage(set, "8: Write Real-time clock", {L("1E 2D 0E 0F 03 18", "RTU time:  2024-03-15 14:45:30")}))
        expected.push_back(l);
    expected.insert(expected.end(), {"Short message", "AA BB   (extraneous:2)", " "});
    Session s;
    expectLines(decodeRoc(s, traceLine('Q', cat({poll, set, {0xAA, 0xBB}}))), expected);
    EXPECT_EQ(s.parseStats.totalMessages[Q], 2);
}

// A line without direction marker is neither query nor response: decoded as a query.
TEST(RocFrame, UndirectedFrameIsDecodedAsAQuery) {
    const Bytes set = query(8, {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18});
    Session s;
    expectLines(decodeRoc(s, hex(set) + "\n"),
                framePage(set, "?????: ", "8: Write Real-time clock",
                          {L("1E 2D 0E 0F 03 18", "RTU time:  2024-03-15 14:45:30")}));
    // The data line has the query colour; the header keeps the frame's direction.
    EXPECT_NE(s.parsed.line(0)[0], markQuery);
    EXPECT_EQ(s.parsed.line(2)[0], markQuery);
}

// Decoding stops at the first field that does not fit the frame's data; the
// bytes left are shown and nothing is read from the CRC or the next frame.
TEST(RocFrame, DataEndingInsideAField) {
    const Bytes clock = reply(7, {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18, 0x00});
    const Bytes status = reply(103, {0x00, 0x00, 0x0C, 0x01, 0x02, 0x18, 0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18, 0x01,
                                     0x80, 0x46, 0x42, 0x31, 0x30, 0x37, 0x00});
    const Bytes next = query(7, {});
    std::vector<std::string> expected =
        replyPage(clock, "7: Read Real-time clock",
                  {L("1E 2D 0E 0F 03 18", "RTU time:  2024-03-15 14:45:30"), L("00", "Leap Year: 0")});
    for (const auto& l : replyPage(status, "103: RTU Status",
                                   {L("00 00 0C 01 02 18", "Last Power Off:  2024-02-01 12:00:00"),
                                    L("1E 2D 0E 0F 03 18", "Last Power ON:   2024-03-15 14:45:30"),
                                    L("01", "Manual Status:   0x01"), L("80", "Alarm Status:    0x80"),
                                    L("46 42 31 30 37 00", "Not decoded: the next field needs 20 bytes, 6 left")}))
        expected.push_back(l);
    for (const auto& l : queryPage(next, "7: Read Real-time clock", {})) expected.push_back(l);
    Session s;
    expectLines(decodeRoc(s, traceLine('R', cat({clock, status})) + traceLine('Q', next)), expected);

    // A parameter-change event cut inside its TLP: the note shows the two bytes left.
    Session p;
    expectLines(decodeRoc(p, "R: 03 01 07 07 77 0F 01 2D 67 2E 67 01 5B 77 E9 62 67 61 73 67 00 2B 4D\n"),
                {L("03 01 07 07 77 0F", "RESP:  Dest Unit: 3, Dest Grp: 1, Src Unit: 7, Src Grp: 7, Length: 15"),
                 T("Opcode: 119: ROCPlus Request Event Log Data"), L("01", "Number of Events Req: 1"),
                 L("2D 67", "Start Event Index:    26413"), L("2E 67", "Current Event Index:  26414"),
                 L("01", "Event:   26413 - Parameter Change Event"), L("5B 77 E9 62", "2022-08-02 19:13:31"),
                 L("67 61 73", "Op ID:   gas"), L("67 00", "Not decoded: the next field needs 4 bytes, 2 left"),
                 L("2B 4D", "CRC (good)"), " ", " "});
}

}  // namespace
}  // namespace pex::test
