// AB CIP messages in, field lines out: DF1 and EtherNet/IP envelopes, the
// Multiple Service Packet with each service, single services of Send Unit
// Data, request paths, service offsets, element counts and cut messages.
#include <algorithm>

#include "core/textdriver.h"
#include "protocols/abcip/abcipCode.h"
#include "tests/abcip/abcipfixture.h"

namespace pex::test {
namespace {

// ---- DF1

TEST(AbcipDf1, AcknowledgementIsTheWholeBlock) {
    // Each case pairs a query or reply trace with the page it must give: one hex line, one ACK
    // line and the blank line that ends a message. In the third case the bytes after 10 06 stay on
    // the hex line but get no line of their own.
    struct Case {
        const char* trace;
        std::vector<std::string> page;
    } cases[] = {
        {"Q: 10 06\n", {padRight("10 06", 60, 0), F(0, "10 06", "[QUERY] DF1 ACK"), " "}},
        {"R: 10 06\n", {padRight("10 06", 60, 0), F(0, "10 06", "[REPLY] DF1 ACK"), " "}},
        {"Q: 10 06 01 02 03\n", {padRight("10 06 01 02 03", 60, 0), F(0, "10 06", "[QUERY] DF1 ACK"), " "}},
    };
    for (const auto& c : cases) {
        Session s;
        expectLines(decodeAbcip(s, c.trace), c.page, c.trace);
        // Whatever follows the ACK, the block counts as a single message, unlike the bytes that
        // follow a frame's BCC.
        EXPECT_EQ(s.parseStats.totalMessages[Q] + s.parseStats.totalMessages[R], 1) << c.trace;
    }
}

// The TNS and the element count hold stuffed 10 10; the second one is
// followed by 03, which must not end the frame.
TEST(AbcipDf1, StuffedFrameRequestAndReply) {
    // Offsets on the page count bytes after destuffing. The raw 10 10 00 at 6 shows as TNS "10
    // 00", so A2 stands at 8, not 9. With the multiple service header at 10 to 15 and its count at
    // 16, offset 4 names byte 20. The raw 10 10 03 near the end reads as the element count 0x0310
    // = 784, and only the later unstuffed 10 03 closes the frame.
    const Bytes request = {0x10, 0x02, 0x01, 0x00, 0x0F, 0x00, 0x10, 0x10, 0x00, 0xA2, 0x00, 0x0A, 0x02,
                           0x20, 0x02, 0x24, 0x01, 0x01, 0x00, 0x04, 0x00, 0x52, 0x02, 0x91, 0x02, 0x41,
                           0x42, 0x10, 0x10, 0x03, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03, 0x69};
    // In the reply the service count stands at 14, so offset 4 points four bytes past it, to 18;
    // the stuffed 10 10 00 again reads as 16.
    const Bytes reply = {0x10, 0x02, 0x00, 0x01, 0x4F, 0x00, 0x10, 0x10, 0x00, 0xA2, 0x00, 0x8A, 0x00, 0x00,
                         0x00, 0x01, 0x00, 0x04, 0x00, 0xD2, 0x00, 0x00, 0x00, 0xC3, 0x00, 0x10, 0x10, 0x00,
                         0x20, 0x00, 0x10, 0x03, 0xAA};
    // Both frames go in one run, the reply after the query.
    Session s;
    expectLines(decodeAbcip(s, traceText('Q', request) + traceText('R', reply)),
                lines({hexLines(request),
                       {
                           F(0, "10 02", "DF1 Start Message"),
                           F(2, "01", "Destination '1'"),
                           F(3, "00", "Source '0'"),
                           F(4, "0F", "Command '15'"),
                           F(5, "00", "STS '0'"),
                           F(6, "10 00", "TNS value '16'"),
                           F(8, "A2", "Function '162'"),
                           F(9, "00", "Extra '0'"),
                       },
                       multipleRequestLines(10, 1),
                       {
                           F(18, "04 00", "Offset '4' for service '1'"),
                           F(-1, "", "Item 1" + dashes),
                           F(20, "52", "Read Fragmented Tag Service '82'"),
                           F(21, "02", "Path Words '2'"),
                           F(22, "91", "Extended Symbol Segment '145'"),
                           F(23, "02", "Tag Length '2'"),
                           F(24, "41 42", "Tag 'AB'"),
                           F(26, "10 03", "Num of Elements to Read '784'"),
                           F(28, "00 00 00 00", "Start Offset '0' get until full"),
                           F(-1, "", "Items End  " + dashes),
                           F(32, "10 03", "DF1 Ending"),
                           F(34, "69", "BCC '105'"),
                           " ",
                       },
                       hexLines(reply),
                       {
                           F(0, "10 02", "DF1 Start Message"),
                           F(2, "00", "Destination '0'"),
                           F(3, "01", "Source '1'"),
                           F(4, "4F", "Command '79'"),
                           F(5, "00", "STS '0'"),
                           F(6, "10 00", "TNS value '16'"),
                           F(8, "A2", "Function '162'"),
                           F(9, "00", "Extra '0'"),
                           F(10, "8A", "Multiple Packet Service Reply '138'"),
                           F(11, "00", "Service Reserve '0'"),
                           F(12, "00", "Service Gen Status 'OK, no error'"),
                           F(13, "00", "Service Additional Status Words '0'"),
                           F(14, "01 00", "Num Services Packs '1'"),
                           F(16, "04 00", "Offset '4' for service '1'"),
                           F(-1, "", "Item 1   " + dashes),
                           F(18, "D2", "Receive Read Tag Fragmented Service '210'"),
                           F(19, "00", "Service Reserve '0'"),
                           F(20, "00", "Service Gen Status 'OK, no error'"),
                           F(21, "00", "Service Num Status Words '0'"),
                           F(22, "C3 00", "Abbreviated Type 'Integer'"),
                           F(24, "10 00", "Value := '16'"),  // 784 asked for, two fit before DLE ETX
                           F(26, "20 00", "Value := '32'"),
                           F(-1, "", "Items End " + dashes),
                           F(28, "10 03", "DF1 Ending"),
                           F(30, "AA", "BCC '170'"),
                           " ",
                       }}));
    // One query and one reply: the stuffed 10 03 started no extra message.
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    EXPECT_EQ(s.parseStats.totalMessages[R], 1);
}

// A frame ends at its BCC; the bytes after it are the next message.
TEST(AbcipDf1, FrameEndsAfterItsBcc) {
    Session s;
    // Here 10 03 at 4 ends the frame and 5F is its BCC, so the 10 06 behind it becomes a second
    // message with its own hex line and offsets from 0.
    const auto page = decodeAbcip(s, "Q: 10 02 07 01 10 03 5F 10 06\n");
    expectLines(page, {padRight("10 02 07 01 10 03 5F", 60, 0), F(0, "10 02", "DF1 Start Message"),
                       F(2, "07", "Destination '7'"), F(3, "01", "Source '1'"), F(4, "10 03", "DF1 Ending"),
                       F(6, "5F", "BCC '95'"), " ", padRight("10 06", 60, 0), F(0, "10 06", "[QUERY] DF1 ACK"), " "});
}

// ---- encapsulation

TEST(AbcipEncapsulation, SessionCommandsAndOtherFirstWords) {
    // The first argument of encap is the command, shown little-endian as the first word: 101 as 65
    // 00, 102 as 66 00, 99 as 63 00.
    const Bytes reg = encap(101, {0x01, 0x00, 0x00, 0x00});
    const Bytes unreg = encap(102, {});
    const Bytes identity = encap(99, {});
    const Bytes unknown = encap(1, {0xAA});
    // Register Session shows its four data bytes from 24, after the header lines, and UnRegister
    // has no data. List Identity and the unknown code 1 give only their command line, in either
    // direction.
    Session s;
    expectLines(decodeAbcip(s, traceText('Q', reg) + traceText('R', reg) + traceText('Q', unreg) +
                                   traceText('Q', identity) + traceText('R', unknown)),
                lines({hexLines(reg), encapLines(true, "65 00", "Register Session", 4),
                       {F(24, "01 00", "Protocol Version '1'"), F(26, "00 00", "Options Flags '0'"), " "},
                       hexLines(reg), encapLines(false, "65 00", "Register Session", 4),
                       {F(24, "01 00", "Protocol Version '1'"), F(26, "00 00", "Options Flags '0'"), " "},
                       hexLines(unreg), encapLines(true, "66 00", "UnRegister Session", 0), {" "},
                       hexLines(identity), {F(0, "63 00", "[QUERY] SCC 'List Identity'"), " "},
                       hexLines(unknown), {F(0, "01 00", "[REPLY] SCC 'Unknown Service Command Code'"), " "}}));
}

TEST(AbcipEncapsulation, StatusAndSenderContextOfTheHeader) {
    // The third argument lands in the status field at 8: 100 is shown as 'Invalid session handle'
    // on the sixth of the eight page lines.
    const Bytes bad = encap(102, {}, 100);
    Session s;
    const auto page = decodeAbcip(s, traceText('R', bad));
    ASSERT_EQ(page.size(), 8u);
    EXPECT_EQ(page[5], F(8, "64 00 00 00", "Status 'Invalid session handle'"));
    // The same session decodes a second message; a status with no name is shown as unknown, its
    // four bytes little-endian.
    const Bytes odd = encap(102, {}, 0x00012345);
    const auto page2 = decodeAbcip(s, traceText('R', odd));
    EXPECT_EQ(page2[5], F(8, "45 23 01 00", "Status 'Unknown Error Command Code'"));
}

// One Read Tag per Send Unit Data, on a symbolic path of odd length, and its
// reply of three reals.
const Bytes readSpeed = {0x4C, 0x04, 0x91, 0x05, 0x53, 0x70, 0x65, 0x65, 0x64, 0x00, 0x03, 0x00};
// Send Unit Data puts the CIP service at 46. Path Words 4 means 8 bytes: 91, the length 5, the
// five tag bytes and a pad byte that evens out the odd tag length, so the count lands at 56.
const std::vector<std::string> readSpeedLines = {
    F(46, "4C", "Read Tag Service '76'"),
    F(47, "04", "Path Words '4'"),
    F(48, "91", "Extended Symbol Segment '145'"),
    F(49, "05", "Tag Length '5'"),
    F(50, "53 70 65 65 64", "Tag 'Speed'"),
    F(55, "00", "Pad Byte"),
    F(56, "03 00", "Num of Elements to Read '3'"),
};
// Type CA is followed by three little-endian floats: 3FC00000 is 1.5, C0100000 is -2.25 and
// 449A5000 is 1234.5, shown with two decimals and a thousands separator.
const Bytes speedValues = {0xCC, 0x00, 0x00, 0x00, 0xCA, 0x00, 0x00, 0x00, 0xC0, 0x3F,
                           0x00, 0x00, 0x10, 0xC0, 0x00, 0x50, 0x9A, 0x44};
const std::vector<std::string> speedValueLines = {
    F(46, "CC", "Receive Read Tag Service '204'"),
    F(47, "00", "Service Reserve '0'"),
    F(48, "00", "Service Gen Status 'OK, no error'"),
    F(49, "00", "Service Num Status Words '0'"),
    F(50, "CA 00", "Abbreviated Type 'Real'"),
    F(52, "00 00 C0 3F", "Value := '1.50'"),
    F(56, "00 00 10 C0", "Value := '-2.25'"),
    F(60, "00 50 9A 44", "Value := '1,234.50'"),
};

// The reply shows three values because the request before it in the same run asked for three.
TEST(AbcipSendUnitData, SingleReadTagAndItsReply) {
    const Bytes q = sendUnitData(readSpeed);
    const Bytes r = sendUnitData(speedValues);
    Session s;
    expectLines(decodeAbcip(s, traceText('Q', q) + traceText('R', r)),
                lines({hexLines(q), sendUnitDataLines(true, readSpeed.size()), readSpeedLines, {" "},
                       hexLines(r), sendUnitDataLines(false, speedValues.size()), speedValueLines, {" "}}));
}

// A reply whose CIP message does not start with a reply code ends after the
// sequence count; a request takes whatever stands at 46 as one request service.
TEST(AbcipSendUnitData, CodeAt46DecidesTheMessage) {
    Session s;
    // Decodes one message on the shared session and drops its hex lines and Send Unit Data header
    // lines, leaving the lines from 46 on. Only the number of header lines matters, so the length
    // passed is 0.
    auto tail = [&](char dir, const Bytes& cip) {
        const auto page = decodeAbcip(s, traceText(dir, sendUnitData(cip)));
        const size_t header = hexLines(sendUnitData(cip)).size() + sendUnitDataLines(dir == 'Q', 0).size();
        return std::vector<std::string>(page.begin() + static_cast<long>(header), page.end());
    };
    // A request code 4C inside a reply gives nothing after the header except the blank line.
    expectLines(tail('R', {0x4C, 0x00}), {" "}, "request code in a reply");
    // A reply code inside a request is shown as an unknown request service, followed by its path
    // word count.
    expectLines(tail('Q', {0xCC, 0x00}), {F(46, "CC", "Unknown service byte '204'"), F(47, "00", "Path Words '0'"), " "},
                "reply code in a request");
    // Status 08 marks the service as unsupported; the two bytes after the status words produce no
    // line.
    expectLines(tail('R', {0x8E, 0x00, 0x08, 0x00, 0x01, 0x02}),
                {F(46, "8E", "Unknown service reply found!! '142'"), F(47, "00", "Service Reserve '0'"),
                 F(48, "08", "Service Gen Status 'Service unsupported'"), F(49, "00", "Service Num Status Words '0'"),
                 " "},
                "single unknown reply: no service data");
}

// Read Tag of "A" (odd length) as the first service of a packet at 46, at offset 60.
const Bytes readA = {0x4C, 0x02, 0x91, 0x01, 0x41, 0x00, 0x01, 0x00};
// The packet header sits at 46 to 51 and its count at 52. Offsets count from that count field, so
// offset 8 puts the first service at 60.
const std::vector<std::string> readAAt60 = {
    F(60, "4C", "Read Tag Service '76'"),        F(61, "02", "Path Words '2'"),
    F(62, "91", "Extended Symbol Segment '145'"), F(63, "01", "Tag Length '1'"),
    F(64, "41", "Tag 'A'"),                      F(65, "00", "Pad Byte"),
    F(66, "01 00", "Num of Elements to Read '1'"),
};

// Read Tag, an unknown service and a Read Tag with bytes its layout does not
// name: each service ends at the next one's start.
TEST(AbcipSendUnitData, MultipleServicePacketWithAnUnknownServiceBetweenReadTags) {
    // Offsets 8, 16 and 26 from the count at 52 give services at 60, 68 and 78. Item 2, code 03,
    // has no known layout: after its class and instance path, its four remaining bytes up to 78
    // are Service Data. Item 3 names class 114 and a count of 1230, and its last three bytes, up
    // to the packet's end at 89, are Service Data as well.
    const Bytes cip = join({multipleRequestHeader(),
                            {0x03, 0x00, 0x08, 0x00, 0x10, 0x00, 0x1A, 0x00},
                            readA,
                            {0x03, 0x02, 0x20, 0x01, 0x24, 0x01, 0x01, 0x00, 0x01, 0x00},
                            {0x4C, 0x02, 0x20, 0x72, 0x24, 0x00, 0xCE, 0x04, 0x00, 0x01, 0x00}});
    const Bytes q = sendUnitData(cip);
    Session s;
    expectLines(decodeAbcip(s, traceText('Q', q)),
                lines({hexLines(q), sendUnitDataLines(true, cip.size()), multipleRequestLines(46, 3),
                       {
                           F(54, "08 00", "Offset '8' for service '1'"),
                           F(56, "10 00", "Offset '16' for service '2'"),
                           F(58, "1A 00", "Offset '26' for service '3'"),
                           F(-1, "", "Item 1" + dashes),
                       },
                       readAAt60,
                       {
                           F(-1, "", "Item 2" + dashes),
                           F(68, "03", "Unknown service byte '3'"),
                           F(69, "02", "Path Words '2'"),
                           F(70, "20", "Logical Class Segment '32'"),
                           F(71, "01", "Class '1'"),
                           F(72, "24", "Logical Instance Segment '36'"),
                           F(73, "01", "Instance '1'"),
                           F(74, "01 00 01 00", "Service Data '4'"),
                           F(-1, "", "Item 3" + dashes),
                           F(78, "4C", "Read Tag Service '76'"),
                           F(79, "02", "Path Words '2'"),
                           F(80, "20", "Logical Class Segment '32'"),
                           F(81, "72", "Class '114'"),
                           F(82, "24", "Logical Instance Segment '36'"),
                           F(83, "00", "Instance '0'"),
                           F(84, "CE 04", "Num of Elements to Read '1230'"),
                           F(86, "00 01 00", "Service Data '3'"),
                           F(-1, "", "Items End  " + dashes),
                           " ",
                       }}));
}

// Offsets past the packet or into the offset table are refused; the service
// before them runs to the packet's end.
TEST(AbcipSendUnitData, BadServiceOffsets) {
    // Offset 255 names byte 52 + 255 = 307, past the packet, and offset 2 names 54, inside the
    // offset table. Both are refused and shown at those bytes. With no valid service after it,
    // item 1 keeps AA BB CC DD at 68 as its Service Data.
    const Bytes cip = join({multipleRequestHeader(),
                            {0x03, 0x00, 0x08, 0x00, 0xFF, 0x00, 0x02, 0x00},
                            readA,
                            {0xAA, 0xBB, 0xCC, 0xDD}});
    const Bytes q = sendUnitData(cip);
    Session s;
    expectLines(decodeAbcip(s, traceText('Q', q)),
                lines({hexLines(q), sendUnitDataLines(true, cip.size()), multipleRequestLines(46, 3),
                       {
                           F(54, "08 00", "Offset '8' for service '1'"),
                           F(56, "FF 00", "Offset '255' for service '2'"),
                           F(58, "02 00", "Offset '2' for service '3'"),
                           F(-1, "", "Item 1" + dashes),
                       },
                       readAAt60,
                       {
                           F(68, "AA BB CC DD", "Service Data '4'"),
                           F(-1, "", "Item 2" + dashes),
                           F(307, "", "Invalid service offset '255'"),
                           F(-1, "", "Item 3" + dashes),
                           F(54, "", "Invalid service offset '2'"),
                           F(-1, "", "Items End  " + dashes),
                           " ",
                       }}));
}

// ---- SendRRData

// Unconnected Send wrapping a Multiple Service Packet with every tag service
// (symbolic paths of both parities, a logical path with a 16-bit instance),
// then the reply with values, error status words and the element counts of
// the request.
TEST(AbcipSendRRData, MultipleServicePacketOfEachServiceAndItsReply) {
    // The packet starts at 50, behind the Unconnected Send header, with its count at 56, so
    // offsets 10, 24, 38 and 50 give services at 66, 80, 94 and 106. Its 66 bytes are 6 of header,
    // 2 of count, 8 of offsets, then 14, 14, 12 and 10 of services.
    const Bytes packet = join({multipleRequestHeader(),
                               {0x04, 0x00, 0x0A, 0x00, 0x18, 0x00, 0x26, 0x00, 0x32, 0x00},
                               {0x52, 0x03, 0x91, 0x04, 0x54, 0x65, 0x6D, 0x70, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00},
                               {0x4D, 0x03, 0x91, 0x03, 0x53, 0x65, 0x74, 0x00, 0xC3, 0x00, 0x01, 0x00, 0xE8, 0x03},
                               {0x4E, 0x02, 0x91, 0x02, 0x42, 0x78, 0x02, 0x00, 0x0F, 0x00, 0xF0, 0xFF},
                               {0x4C, 0x03, 0x20, 0x6B, 0x25, 0x00, 0x2C, 0x01, 0x01, 0x00}});
    // The offset arithmetic in the expected lines depends on this size.
    ASSERT_EQ(packet.size(), 66u);
    // The request data from 40 is the Unconnected Send header, the 66-byte packet from 50 and 4
    // route bytes, which makes the 80 passed to sendRRDataLines.
    const Bytes q = sendRRData(unconnectedSend(packet, {0x01, 0x00, 0x01, 0x00}));
    // The reply data is 44 bytes from 40; with the count at 44, offsets 10, 20, 26 and 30 point to
    // 54, 64, 70 and 74.
    const Bytes replies = join({{0x8A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1A, 0x00, 0x1E, 0x00},
                                {0xD2, 0x00, 0x00, 0x00, 0xC3, 0x00, 0xFF, 0xFF, 0x10, 0x00},
                                {0xCD, 0x00, 0xFF, 0x01, 0x05, 0x21},
                                {0xCE, 0x00, 0x00, 0x00},
                                {0xCC, 0x00, 0x00, 0x00, 0xC4, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}});
    const Bytes r = sendRRData(replies);
    Session s;
    // Reply item 1 reads two integers because the Read Fragmented request asked for 2, and item 4
    // reads one double integer after a request for 1. The write reply with status FF shows its one
    // status word and no values.
    expectLines(decodeAbcip(s, traceText('Q', q) + traceText('R', r)),
                lines({hexLines(q), sendRRDataLines(true, 80), unconnectedSendLines(66), multipleRequestLines(50, 4),
                       {
                           F(58, "0A 00", "Offset '10' for service '1'"),
                           F(60, "18 00", "Offset '24' for service '2'"),
                           F(62, "26 00", "Offset '38' for service '3'"),
                           F(64, "32 00", "Offset '50' for service '4'"),
                           F(-1, "", "Item 1" + dashes),
                           F(66, "52", "Read Fragmented Tag Service '82'"),
                           F(67, "03", "Path Words '3'"),
                           F(68, "91", "Extended Symbol Segment '145'"),
                           F(69, "04", "Tag Length '4'"),
                           F(70, "54 65 6D 70", "Tag 'Temp'"),
                           F(74, "02 00", "Num of Elements to Read '2'"),
                           F(76, "00 00 00 00", "Start Offset '0' get until full"),
                           F(-1, "", "Item 2" + dashes),
                           F(80, "4D", "Write Tag Service '77'"),
                           F(81, "03", "Path Words '3'"),
                           F(82, "91", "Extended Symbol Segment '145'"),
                           F(83, "03", "Tag Length '3'"),
                           F(84, "53 65 74", "Tag 'Set'"),
                           F(87, "00", "Pad Byte"),
                           F(88, "C3 00", "Abbreviated Type 'Integer'"),
                           F(90, "01 00", "Number of Elements to Write '1'"),
                           F(92, "E8 03", "Value := '1000'"),
                           F(-1, "", "Item 3" + dashes),
                           F(94, "4E", "Read Modify Write Tag Service '78'"),
                           F(95, "02", "Path Words '2'"),
                           F(96, "91", "Extended Symbol Segment '145'"),
                           F(97, "02", "Tag Length '2'"),
                           F(98, "42 78", "Tag 'Bx'"),
                           F(100, "02 00", "Mask block_size '2'"),
                           F(102, "0F 00", "OR mask is '15'"),
                           F(104, "F0 FF", "AND mask is '65520'"),
                           F(-1, "", "Item 4" + dashes),
                           F(106, "4C", "Read Tag Service '76'"),
                           F(107, "03", "Path Words '3'"),
                           F(108, "20", "Logical Class Segment '32'"),
                           F(109, "6B", "Class '107'"),
                           F(110, "25", "Logical Instance Segment '37'"),
                           F(111, "00", "Pad Byte"),
                           F(112, "2C 01", "Instance '300'"),
                           F(114, "01 00", "Num of Elements to Read '1'"),
                           F(-1, "", "Items End  " + dashes),
                           F(116, "01 00", "Route Path block_size '1'"),
                           F(118, "01 00", "Route"),
                           " ",
                       },
                       hexLines(r), sendRRDataLines(false, 44),
                       {
                           F(40, "8A", "Multiple Packet Service Reply '138'"),
                           F(41, "00", "Service Reserve '0'"),
                           F(42, "00", "Service Gen Status 'OK, no error'"),
                           F(43, "00", "Service Additional Status Words '0'"),
                           F(44, "04 00", "Num Services Packs '4'"),
                           F(46, "0A 00", "Offset '10' for service '1'"),
                           F(48, "14 00", "Offset '20' for service '2'"),
                           F(50, "1A 00", "Offset '26' for service '3'"),
                           F(52, "1E 00", "Offset '30' for service '4'"),
                           F(-1, "", "Item 1   " + dashes),
                           F(54, "D2", "Receive Read Tag Fragmented Service '210'"),
                           F(55, "00", "Service Reserve '0'"),
                           F(56, "00", "Service Gen Status 'OK, no error'"),
                           F(57, "00", "Service Num Status Words '0'"),
                           F(58, "C3 00", "Abbreviated Type 'Integer'"),
                           F(60, "FF FF", "Value := '-1'"),
                           F(62, "10 00", "Value := '16'"),
                           F(-1, "", "Item 2   " + dashes),
                           F(64, "CD", "Receive Write Tag Service '205'"),
                           F(65, "00", "Service Reserve '0'"),
                           F(66, "FF", "Service Gen Status 'Unknown error - check the additional status code for details'"),
                           F(67, "01", "Service Num Status Words '1'"),
                           F(68, "05 21", "Status 'Tried to access beyond the end of the object'"),
                           F(-1, "", "Item 3   " + dashes),
                           F(70, "CE", "Receive Read Modify Write Tag Service '206'"),
                           F(71, "00", "Service Reserve '0'"),
                           F(72, "00", "Service Gen Status 'OK, no error'"),
                           F(73, "00", "Service Num Status Words '0'"),
                           F(-1, "", "Item 4   " + dashes),
                           F(74, "CC", "Receive Read Tag Service '204'"),
                           F(75, "00", "Service Reserve '0'"),
                           F(76, "00", "Service Gen Status 'OK, no error'"),
                           F(77, "00", "Service Num Status Words '0'"),
                           F(78, "C4 00", "Abbreviated Type 'Double integer'"),
                           F(80, "FE FF FF FF", "Value := '-2'"),
                           F(-1, "", "Items End " + dashes),
                           " ",
                       }}));
}

// An Unconnected Send wrapping a single service: the service runs to the
// embedded length, a pad byte evens it out, the route path follows.
TEST(AbcipSendRRData, SingleEmbeddedServiceAndTheRoutePath) {
    // In each case the embedded service starts at 50, and the route path follows it.
    struct Case {
        const char* name;
        Bytes embedded, route;
        std::vector<std::string> tail;  // lines after the Unconnected Send
    } cases[] = {
        {"mask size 3 and three route words",
         {0x4E, 0x02, 0x91, 0x02, 0x41, 0x42, 0x03, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
         {0x03, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04},
         {F(50, "4E", "Read Modify Write Tag Service '78'"), F(51, "02", "Path Words '2'"),
          F(52, "91", "Extended Symbol Segment '145'"), F(53, "02", "Tag Length '2'"), F(54, "41 42", "Tag 'AB'"),
          F(56, "03 00", "Mask block_size '3'"), F(58, "01 02 03 04 05 06", "Service Data '6'"),
          F(64, "03 00", "Route Path block_size '3'"), F(66, "", "Invalid Number of Route Words: 3")}},
        {"odd length, two route words",
         {0x4C, 0x02, 0x20, 0x6B, 0x24, 0x01, 0x01, 0x00, 0xFF},
         {0x00, 0x02, 0x00, 0x01, 0x00, 0x12, 0x02, 0x00},
         {F(50, "4C", "Read Tag Service '76'"), F(51, "02", "Path Words '2'"),
          F(52, "20", "Logical Class Segment '32'"), F(53, "6B", "Class '107'"),
          F(54, "24", "Logical Instance Segment '36'"), F(55, "01", "Instance '1'"),
          F(56, "01 00", "Num of Elements to Read '1'"), F(58, "FF", "Service Data '1'"), F(59, "00", "Pad Byte"),
          F(60, "02 00", "Route Path block_size '2'"), F(62, "01 00 12 02", "Route")}},
    };
    // The first case has 14 bytes, so its route starts at 64; with mask size 3, the six mask bytes
    // appear as Service Data, and the 3 route words are refused. The second has 9 bytes, so its
    // route's first byte, 00, stands at 59 and reads as the pad byte. Block size 2 then starts at
    // 60, and the byte FF past the element count is Service Data.
    for (const auto& c : cases) {
        const Bytes q = sendRRData(unconnectedSend(c.embedded, c.route));
        Session s;
        expectLines(decodeAbcip(s, traceText('Q', q)),
                    lines({hexLines(q), sendRRDataLines(true, q.size() - 40),
                           unconnectedSendLines(static_cast<unsigned>(c.embedded.size())), c.tail, {" "}}),
                    c.name);
    }
}

// Anything but an Unconnected Send at 40 is the request itself; a reply at 40
// is a Multiple Service Packet reply or one reply service.
TEST(AbcipSendRRData, MessagesWithoutUnconnectedSend) {
    struct Case {
        const char* name;
        char dir;
        Bytes cip;
        std::vector<std::string> tail;
    } cases[] = {
        {"forward open request",
         'Q',
         {0x54, 0x02, 0x20, 0x06, 0x24, 0x01, 0x0A, 0x09, 0x00, 0x00},
         {F(40, "54", "Unknown service byte '84'"), F(41, "02", "Path Words '2'"),
          F(42, "20", "Logical Class Segment '32'"), F(43, "06", "Class '6'"),
          F(44, "24", "Logical Instance Segment '36'"), F(45, "01", "Instance '1'")}},
        {"reply of an embedded service",
         'R',
         {0x81, 0x00, 0x00, 0x00, 0x01, 0x00},
         {F(40, "81", "Unknown service reply found!! '129'"), F(41, "00", "Service Reserve '0'"),
          F(42, "00", "Service Gen Status 'OK, no error'"), F(43, "00", "Service Num Status Words '0'")}},
        {"no reply code", 'R', {0x01, 0x00}, {}},
    };
    // The Forward Open request shows only its service code and path; the bytes after the path give
    // no line. A reply whose first byte is no reply code, such as 01, shows nothing after the
    // SendRRData lines.
    for (const auto& c : cases) {
        const Bytes m = sendRRData(c.cip);
        Session s;
        expectLines(decodeAbcip(s, traceText(c.dir, m)),
                    lines({hexLines(m), sendRRDataLines(c.dir == 'Q', c.cip.size()), c.tail, {" "}}), c.name);
    }
}

// ---- framing

// Register Session, a Send Unit Data and UnRegister Session back to back in one
// block; each counts its offsets from its own first byte.
TEST(AbcipFraming, ThreeMessagesInOneBlock) {
    // Register Session is 28 bytes and the Send Unit Data 58, so UnRegister starts at 86 in the
    // block.
    const Bytes reg = encap(101, {0x01, 0x00, 0x00, 0x00});
    const Bytes read = sendUnitData(readSpeed);
    const Bytes unreg = encap(102, {});
    Session s;
    const auto page = decodeAbcip(s, traceText('Q', join({reg, read, unreg})));
    expectLines(page, lines({hexLines(reg), encapLines(true, "65 00", "Register Session", 4),
                             {F(24, "01 00", "Protocol Version '1'"), F(26, "00 00", "Options Flags '0'"), " "},
                             hexLines(read), sendUnitDataLines(true, readSpeed.size()), readSpeedLines, {" "},
                             hexLines(unreg), encapLines(true, "66 00", "UnRegister Session", 0), {" "}}));
    // All three count as queries, and none as extraneous bytes.
    EXPECT_EQ(s.parseStats.totalMessages[Q], 3);
    EXPECT_EQ(s.parseStats.totalMessages[X], 0);
    // Each hex line refers to its own bytes of the block.
    const rowRecord& firstOfUnreg = s.parsed.row(static_cast<int32_t>(page.size() - 9));
    // LineIndex counts from the block's first byte, not the message's; LineCount 20 is the number
    // of bytes on that first hex line, 20 of UnRegister's 24.
    EXPECT_EQ(firstOfUnreg.LineIndex, 86);
    EXPECT_EQ(firstOfUnreg.LineCount, 20);
}

// A reply of 1,200 value bytes is one message, decoded whole; the message
// after it in the block starts right behind it.
TEST(AbcipFraming, MessageOver1024Bytes) {
    // Class 107, instance 7 and an element count of 0x012C, that is 300.
    const Bytes read = sendUnitData({0x4C, 0x02, 0x20, 0x6B, 0x24, 0x07, 0x2C, 0x01});  // 300 elements
    Bytes values = {0xCC, 0x00, 0x00, 0x00, 0xC4, 0x00};
    for (int i = 0; i < 300; ++i) {
        // Each value is the double integer i, little-endian, so value 299 reads 2B 01 00 00.
        values.insert(values.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x00, 0x00});
    }
    const Bytes reply = sendUnitData(values);
    // 46 bytes of header, 6 of reply service and type, and 300 × 4 of values make 1252.
    ASSERT_EQ(reply.size(), 1252u);
    const Bytes unreg = encap(102, {});
    Session s;
    const auto page = decodeAbcip(s, traceText('Q', read) + traceText('R', join({reply, unreg})));
    // The reply and the UnRegister behind it in the same block make two replies.
    EXPECT_EQ(s.parseStats.totalMessages[R], 2);
    // Counting the Value lines shows that all 1,200 value bytes were decoded, not only the first
    // 1024.
    int valueLines = 0;
    for (const auto& l : page)
        if (l.find("Value := '") != std::string::npos) ++valueLines;
    EXPECT_EQ(valueLines, 300);
    // The last value stands at 52 + 299 × 4 = 1248.
    const std::string last = F(1248, "2B 01 00 00", "Value := '299'");
    const auto at = std::find(page.begin(), page.end(), last);
    ASSERT_NE(at, page.end());
    // The blank line closes the big reply, and the next line is UnRegister's first hex line.
    EXPECT_EQ(*(at + 1), " ");
    EXPECT_EQ(*(at + 2), padRight("66 00 00 00 78 56 34 12 00 00 00 00 01 00 00 00 00 00 00 80 ", 60, 0));
    // Two hex lines later comes the UnRegister command line, with offsets from its own start.
    EXPECT_EQ(*(at + 4), F(0, "66 00", "[REPLY] SCC 'UnRegister Session'"));
    // That hex line refers to byte 1252 of the block, right after the reply.
    EXPECT_EQ(s.parsed.row(static_cast<int32_t>(at - page.begin() + 2)).LineIndex, 1252);
}

// Each cut of a Send Unit Data Read Tag request shows the fields that fit
// and nothing after; a symbolic segment cut short is one "Path Segment" line.
TEST(AbcipFraming, ShortMessageAtEachFieldBoundary) {
    const Bytes full = sendUnitData(readSpeed);
    // These are the lines a cut can show in full: the header lines, plus the service code and path
    // word count at 46 and 47.
    const auto fixedFields =
        lines({sendUnitDataLines(true, readSpeed.size()), {readSpeedLines[0], readSpeedLines[1]}});
    // Offset past the field of an expected line, from its index and hex columns.
    auto fieldEnd = [](const std::string& line) {
        // Reads the offset from the first 10 columns and the byte count from the 25-column hex
        // field, at three columns per byte: "03 00" ends at column 4, so (4 + 2) / 3 = 2 bytes.
        const size_t used = line.substr(10, 25).find_last_not_of(' ');
        return std::stoi(line.substr(0, 10)) + static_cast<int>(used == std::string::npos ? 0 : (used + 2) / 3);
    };
    // Every cut from 1 byte up to one short of the whole, so the element count at 56 and 57 never
    // fits and its line is never expected.
    for (size_t len = 1; len < full.size(); ++len) {
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(len));
        std::vector<std::string> expected = hexLines(cut);
        for (const auto& line : fixedFields)
            if (fieldEnd(line) <= static_cast<int>(len)) expected.push_back(line);
        if (len > 48 && len < 56)  // inside the symbolic segment (bytes 48-55)
            expected.push_back(F(48, hexOf(Bytes(full.begin() + 48, full.begin() + static_cast<long>(len))), "Path Segment '145'"));
        // From 56 on, the whole path shows: segment, tag length, tag and pad.
        if (len >= 56) expected.insert(expected.end(), readSpeedLines.begin() + 2, readSpeedLines.begin() + 6);
        expected.push_back(" ");
        Session s;
        expectLines(decodeAbcip(s, traceText('Q', cut)), expected, "cut at " + std::to_string(len));
        // However short, each cut counts as one query.
        EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    }
}

// A Multiple Service Packet cut inside its offset table, and inside its first
// service: the services whose start lies past the cut are refused.
TEST(AbcipFraming, MultipleServicePacketCut) {
    // The packet is 30 bytes: 6 of header, 6 of count and offsets, then services of 10 and 8. With
    // the count at 56, the services sit at 56 + 6 = 62 and 56 + 16 = 72.
    const Bytes packet = join({multipleRequestHeader(),
                               {0x02, 0x00, 0x06, 0x00, 0x10, 0x00},
                               {0x52, 0x03, 0x91, 0x04, 0x54, 0x65, 0x6D, 0x70, 0x02, 0x00},
                               {0x4C, 0x02, 0x20, 0x6B, 0x24, 0x01, 0x01, 0x00}});
    const Bytes q = sendRRData(unconnectedSend(packet, {0x01, 0x00, 0x01, 0x00}));
    // The length on the header lines stays that of the uncut message.
    const auto head = lines({sendRRDataLines(true, q.size() - 40), unconnectedSendLines(30), multipleRequestLines(50, 2)});
    struct Case {
        size_t len;
        std::vector<std::string> tail;
    } cases[] = {
        {61, {F(58, "06 00", "Offset '6' for service '1'")}},
        {66,
         {F(58, "06 00", "Offset '6' for service '1'"), F(60, "10 00", "Offset '16' for service '2'"),
          F(-1, "", "Item 1" + dashes), F(62, "52", "Read Fragmented Tag Service '82'"), F(63, "03", "Path Words '3'"),
          F(64, "91 04", "Path Segment '145'"), F(-1, "", "Item 2" + dashes),
          F(72, "", "Invalid service offset '16'"), F(-1, "", "Items End  " + dashes)}},
    };
    // A cut at 61 holds the first offset but only one byte of the second, so no item starts. A cut
    // at 66 ends two bytes into service 1's symbolic segment, shown as one Path Segment line, and
    // service 2 at 72 lies past the cut.
    for (const auto& c : cases) {
        const Bytes cut(q.begin(), q.begin() + static_cast<long>(c.len));
        Session s;
        expectLines(decodeAbcip(s, traceText('Q', cut)), lines({hexLines(cut), head, c.tail, {" "}}),
                    "cut at " + std::to_string(c.len));
    }
}

// ---- element counts

// The reply reads as many values as the last request service at its index
// asked for: none before any request, one after a service that is no read.
// A new run forgets them.
TEST(AbcipElementCounts, RepliesFollowTheRequestAtTheirIndex) {
    // A Read Fragmented Tag of 'A' asking for 3 elements, a Write Tag of one value 5, and a reply
    // of three reals that each run decodes only as far as the counts allow.
    const Bytes readFragmented = sendUnitData({0x52, 0x02, 0x91, 0x01, 0x41, 0x00, 0x03, 0x00, 0, 0, 0, 0});
    const Bytes writeTag = sendUnitData({0x4D, 0x02, 0x91, 0x01, 0x41, 0x00, 0xC2, 0x00, 0x01, 0x00, 0x05});
    const Bytes reals = sendUnitData({0xD2, 0x00, 0x00, 0x00, 0xCA, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00,
                                      0x00, 0x40, 0x00, 0x00, 0x40, 0x40});
    const std::string one = F(52, "00 00 80 3F", "Value := '1.00'");
    const std::string two = F(56, "00 00 00 40", "Value := '2.00'");
    const std::string three = F(60, "00 00 40 40", "Value := '3.00'");
    const std::string written = F(56, "05", "Value := '5'");
    Session s;
    // One decoder serves every run, so the counts are forgotten at the start of a run, not by
    // building a new decoder.
    AbcipDecoder decoder(s);
    // Value lines of a run over the given messages, in page order.
    auto run = [&](const std::string& trace) {
        // The page is cleared by hand, as decode does before each run.
        s.parsed.clear();
        parseTextTrace(s, decoder, splitTextLines(trace));
        std::vector<std::string> values;
        for (const auto& l : pageLines(s))
            if (l.find("Value := '") != std::string::npos) values.push_back(l);
        return values;
    };
    // A reply with no request before it shows no values.
    EXPECT_EQ(run(traceText('R', reals)), std::vector<std::string>{});
    EXPECT_EQ(run(traceText('Q', readFragmented) + traceText('R', reals)), (std::vector<std::string>{one, two, three}));
    EXPECT_EQ(run(traceText('R', reals)), std::vector<std::string>{}) << "a new run starts without counts";
    // After the write, the last request at index 1 asks for no read, so the reply shows one value;
    // the 5 is the write request's own value line.
    EXPECT_EQ(run(traceText('Q', readFragmented) + traceText('Q', writeTag) + traceText('R', reals)),
              (std::vector<std::string>{written, one}));
}

// A reply of the struct type shows its handle and two lines per value; an
// error status hides the values.
TEST(AbcipElementCounts, StructValuesAndErrorStatus) {
    // A Read Tag of 'T' for one element.
    const Bytes read = sendUnitData({0x4C, 0x02, 0x91, 0x01, 0x54, 0x00, 0x01, 0x00});
    // Type A0 02 is a struct, followed by the handle 0x8A0F = 35343 and twelve bytes, shown six to
    // a line.
    const Bytes timer = sendUnitData({0xCC, 0x00, 0x00, 0x00, 0xA0, 0x02, 0x0F, 0x8A, 0x01, 0x02, 0x03, 0x04, 0x05,
                                      0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C});
    // Status 04 carries one status word, 0x210B; the type and value bytes after it are not shown.
    const Bytes refused = sendUnitData({0xCC, 0x00, 0x04, 0x01, 0x0B, 0x21, 0xC4, 0x00, 0x01, 0x00, 0x00, 0x00});
    Session s;
    const auto page = decodeAbcip(s, traceText('Q', read) + traceText('R', timer) + traceText('R', refused));
    const std::vector<std::string> timerLines = {
        F(46, "CC", "Receive Read Tag Service '204'"),
        F(47, "00", "Service Reserve '0'"),
        F(48, "00", "Service Gen Status 'OK, no error'"),
        F(49, "00", "Service Num Status Words '0'"),
        F(50, "A0 02", "Abbreviated Type 'Timer, Counter, or Control'"),
        F(52, "0F 8A", "Abbreviated Type Handle '35343'"),
        F(54, "01 02 03 04 05 06", "Struct Type"),
        F(60, "07 08 09 0A 0B 0C", "Struct Type continued"),
        " ",
    };
    const std::vector<std::string> refusedLines = {
        F(46, "CC", "Receive Read Tag Service '204'"),
        F(47, "00", "Service Reserve '0'"),
        F(48, "04", "Service Gen Status 'Tag does not exist or the IOI is invalid'"),
        F(49, "01", "Service Num Status Words '1'"),
        F(50, "0B 21", "Status 'Tag does not exist'"),
        " ",
    };
    // std::search finds each list of lines only as one unbroken run on the page.
    const auto timerAt = std::search(page.begin(), page.end(), timerLines.begin(), timerLines.end());
    EXPECT_NE(timerAt, page.end());
    const auto refusedAt = std::search(page.begin(), page.end(), refusedLines.begin(), refusedLines.end());
    EXPECT_NE(refusedAt, page.end());
    // The refused reply is the last thing on the page: its status word line, then the blank line.
    EXPECT_EQ(page.back(), " ");
    EXPECT_EQ(*(page.end() - 2), refusedLines[4]);
}

// ---- class 1 I/O (UDP 2222)

// Common packet format without encapsulation: the Sequenced Address item
// (connection id 0x12345678, sequence 5), then the Connected Data item
// (CIP sequence count 3, ten bytes of I/O data).
TEST(AbcipIo, ConnectionSequenceAndData) {
    // The packet begins with the item count and has no encapsulation header, so offsets start at
    // 0. Data length 12 covers the 2-byte CIP sequence count and the ten bytes of I/O data: 18 +
    // 12 = 30 bytes in all.
    const Bytes packet = {0x02, 0x00, 0x02, 0x80, 0x08, 0x00, 0x78, 0x56, 0x34, 0x12, 0x05, 0x00, 0x00, 0x00,
                          0xB1, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44,
                          0x55, 0x66};
    Session s;
    // The ten data bytes are split after eight; the other two go on a continuation line at 28 with
    // no text.
    expectLines(decodeAbcip(s, traceText('Q', packet)),
                lines({hexLines(packet),
                       {
                           F(0, "02 00", "[QUERY] Class 1 I/O Item Count '2'"),
                           F(2, "02 80", "Address Type '32770' (Sequenced Address)"),
                           F(4, "08 00", "Address Length '8'"),
                           F(6, "78 56 34 12", "Connection ID '305419896'"),
                           F(10, "05 00 00 00", "Encapsulation Sequence '5'"),
                           F(14, "B1 00", "Data Type '177' (Connected Data)"),
                           F(16, "0C 00", "Data Length '12'"),
                           F(18, "03 00", "CIP Sequence Count '3'"),
                           F(20, "01 00 00 00 11 22 33 44", "I/O Data (10 bytes)"),
                           F(28, "55 66", ""),
                           " ",
                       }}));
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
}

}  // namespace
}  // namespace pex::test
