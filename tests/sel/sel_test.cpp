// SEL Fast Meter decoder: traces in, "Parsed" page out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "tests/support/pagetest.h"
#include "tests/support/tracebytes.h"

namespace pex::test {
namespace {

// A decoded line: the hex column is 25 wide with at least two blanks after the bytes.
std::string L(const std::string& hex, const std::string& text) { return padRight(hex, 25, 2) + text; }
// A dump line: hex padded to 64, a bar, four blanks, the characters.
std::string D(const std::string& hex, const std::string& chars) { return padRight(hex, 64, 0) + "|    " + chars; }
// The page's blank line after each message and after each dump of skipped bytes; it holds one
// space, so an empty string would not match it.
const std::string B = " ";

// Decodes the whole trace into the given session and returns its page as lines; the session keeps
// its parseStats afterwards, so callers can check counters on the same object.
std::vector<std::string> decodeSel(Session& s, const std::string& trace) {
    decodeText(s, protocolSEL, trace);
    return pageLines(s);
}

// Appends the additive checksum of the bytes.
Bytes withChecksum(Bytes m) {
    // The sum is kept in eight bits, so it wraps modulo 256. Example for A5 E0 06 05 15: A5 + E0 =
    // 0x185 keeps 0x85, then 0x8B, 0x90 and 0xA5, which is the checksum byte of the valid operate
    // case below.
    uint8_t sum = 0;
    // Adding two uint8_t values yields an int; the cast brings the sum back into eight bits on
    // every step.
    for (uint8_t b : m) sum = static_cast<uint8_t>(sum + b);
    // The checksum goes last, after every byte it covers, so the message grows by one byte.
    m.push_back(sum);
    return m;
}


// The length byte counts the whole message, from A5 to the checksum: A5 E0 06 05 15 A5 is six
// bytes. A command pair with no length after it is decoded alone, with no length or checksum line.
TEST(SelDecode, Messages) {
    // In these pages the operate validation is expected to equal 4 × code + 1 modulo 256: code 5
    // gives 21, code 2 gives 9, and code 64 gives 257, which wraps to 1.
    const std::vector<PageCase> cases = {
        {"a command alone is a request", "Q: A5 C0\n", {L("A5 C0", "QUERY:    Relay Definition Block"), B}},
        {"remote bit operate, validation ok",
         "Q: A5 E0 06 05 15 A5\n",
         {L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), L("06", "Length: 6"), L("05", "Operate Code: 5"),
          L("15", "Operate Validation: 21 (ok)"), L("A5", "Checksum"), B}},
        {"breaker operate, validation failed",
         "Q: A5 E3 06 02 08 98\n",
         {L("A5 E3", "QUERY:    Fast Operate Break Control"), L("06", "Length: 6"), L("02", "Operate Code: 2"),
          L("08", "Operate Validation: 8 FAIL!  Validation should be 9"), L("98", "Checksum"), B}},
        {"validation wraps modulo 256",
         "Q: A5 E0 06 40 01 CC\n",
         {L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), L("06", "Length: 6"), L("40", "Operate Code: 64"),
          L("01", "Operate Validation: 1 (ok)"), L("CC", "Checksum"), B}},
        {"operate of length 5 shows its code only, length 4 neither",
         "Q: A5 E0 05 05 8F\n\nQ: A5 E0 04 89\n",
         {L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), L("05", "Length: 5"), L("05", "Operate Code: 5"),
          L("8F", "Checksum"), B, L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), L("04", "Length: 4"),
          L("89", "Checksum"), B}},
        {"operate body bytes behind the validation are dumped",
         "Q: A5 E0 08 05 15 41 42 2A\n",
         {L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), L("08", "Length: 8"), L("05", "Operate Code: 5"),
          L("15", "Operate Validation: 21 (ok)"), D("41 42", "AB"), L("2A", "Checksum"), B}},
        {"an operate command in the response direction is dumped",
         "R: A5 E0 06 05 15 A5\n",
         {L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), L("06", "Length: 6"), D("05 15", ".."),
          L("A5", "Checksum"), B}},
        {"other messages: name, length, dump of the body, checksum",
         "R: A5 C0 07 41 42 E9 D8\n\nQ: A5 C1 04 6A\n",
         {L("A5 C0", "QUERY:    Relay Definition Block"), L("07", "Length: 7"), D("41 42 E9", "ABé"),
          L("D8", "Checksum"), B, L("A5 C1", "QUERY:    Fast Meter Config Block"), L("04", "Length: 4"),
          L("6A", "Checksum"), B}},
        {"garbage before a message is dumped, then a blank line",
         "Q: 11 22 A5 B9\n",
         {D("11 22", ".\""), B, L("A5 B9", "QUERY:    Fast Meter Status Acknowledge"), B}},
        {"0xA5 before a byte that is no command starts nothing",
         "Q: A5 00 A5 A5\n",
         {D("A5 00 A5 A5", "¥.¥¥"), B}},
        {"two messages in one block",
         "Q: A5 C0 A5 E0 06 05 15 A5\n",
         {L("A5 C0", "QUERY:    Relay Definition Block"), B, L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"),
          L("06", "Length: 6"), L("05", "Operate Code: 5"), L("15", "Operate Validation: 21 (ok)"),
          L("A5", "Checksum"), B}},
    };
    // A fresh session for each case keeps decoder state and counters from carrying over from the
    // case before.
    for (const auto& c : cases) {
        Session s;
        expectPage(s, protocolSEL, c);
    }
}

// A message that does not hold together shows its first line only; decoding
// resumes two bytes on and the skipped bytes are dumped. No error counter rises,
// but neither the message nor the dump is a good message.
TEST(SelDecode, BadChecksumShortAndWrongLength) {
    // Each rejected message shows only its two command bytes, and the bytes after them come back
    // as a dump. In the last case A5 C0 05 A5 C0 claims five bytes, but its sum 0x0F is not C0, so
    // the 05 is dumped and the A5 C0 behind it is found again as a bare command.
    const std::vector<PageCase> cases = {
        {"checksum off by one",
         "Q: A5 E0 06 05 15 A6\n",
         {L("A5 E0", "QUERY:    Fast Operate Remote Bit Control"), B, D("06 05 15 A6", "...¦"), B}},
        {"fewer bytes than the length announces",
         "Q: A5 C0 09 01\n",
         {L("A5 C0", "QUERY:    Relay Definition Block"), B, D("09 01", ".."), B}},
        {"a length below 4 is no message",
         "Q: A5 C0 03 68\n",
         {L("A5 C0", "QUERY:    Relay Definition Block"), B, D("03 68", ".h"), B}},
        {"a length byte of 0 reads nothing before the message",
         "Q: A5 C0 00\n",
         {L("A5 C0", "QUERY:    Relay Definition Block"), B, D("00", "."), B}},
        {"the search resumes inside the rejected message",
         "Q: A5 C0 05 A5 C0\n",
         {L("A5 C0", "QUERY:    Relay Definition Block"), B, D("05", "."), B,
          L("A5 C0", "QUERY:    Relay Definition Block"), B}},
    };
    // Two messages each: the rejected one and what follows it (a dump, or in the
    // last case the dump of 05 and a whole command).
    const int good[] = {0, 0, 0, 0, 1};
    // An index loop, since each case is paired with its entry in good.
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        Session s;
        expectPage(s, protocolSEL, c);
        EXPECT_EQ(s.parseStats.crcErrors, 0) << c.name;
        EXPECT_EQ(s.parseStats.shortMessages, 0) << c.name;
        EXPECT_EQ(s.parseStats.totalMessages[Q], 2) << c.name;
        EXPECT_EQ(s.parseStats.goodMessages[Q], good[i]) << c.name;
        EXPECT_EQ(s.parseStats.protoBytes[X], 0) << c.name;  // dumped, not extraneous
    }
}

// Fast Meter data block: status 7, analog value i = i - 5, timestamp bytes
// 20..27, TAR byte j = j, reserved 0x55.
Bytes dataBlock(int length) {
    // Starts with the two command bytes, the length byte, which must fit in eight bits, and the
    // status byte 7.
    Bytes m{0xA5, 0xD1, static_cast<uint8_t>(length), 0x07};
    // Twenty analog values, each a float sent as four bytes, most significant first.
    for (int i = 0; i < 20; ++i) {
        const float v = static_cast<float>(i - 5);
        uint32_t bits;
        // memcpy copies the float's bit pattern into an integer without breaking type aliasing;
        // -5.0f becomes 0xC0A00000, shown as C0 A0 00 00 on the IA line.
        std::memcpy(&bits, &v, 4);
        for (int k = 3; k >= 0; --k) m.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    }
    // After 4 + 80 bytes, the eight timestamp bytes 20 to 27 fill offsets 84 to 91.
    for (int k = 0; k < 8; ++k) m.push_back(static_cast<uint8_t>(0x20 + k));
    // TAR bytes start at offset 92; with the reserved byte and the checksum the message is 92 +
    // (length − 94) + 2 = length bytes, so length must be at least 94.
    for (int j = 0; j < length - 94; ++j) m.push_back(static_cast<uint8_t>(j));
    m.push_back(0x55);
    return withChecksum(m);
}

TEST(SelDecode, FastMeterDataBlockOf148Bytes) {
    const Bytes m = dataBlock(148);
    // Asserted first, since every offset used below relies on this length.
    ASSERT_EQ(m.size(), 148u);
    const char* names[] = {"IA:", "IB:", "IC:", "IP:", "VA:", "VB:", "VC:", "VS:", "FREQ:", "VBAT:",
                           "IAX:", "IBX:", "ICX:", "IPX:", "VAX:", "VBX:", "VCX:", "VSX:", "FREQX:", "VBATX:"};
    // 148 is 0x94, so the length byte shows as 94.
    std::vector<std::string> expected = {L("A5 D1", "QUERY:    Fast Meter Data Block"), L("94", "Length: 148"),
                                         L("07", "status: 7")};
    // Analog line i takes bytes 4 + 4i to 7 + 4i; its value i − 5 prints with two decimals, so i =
    // 0 gives -5.00.
    for (int i = 0; i < 20; ++i)
        expected.push_back(L(hexText(m, 4 + 4 * i, 4), padRight(names[i], 12, 0) + std::to_string(i - 5) + ".00"));
    expected.push_back(L("20 21 22 23 24 25 26 27", "Timestamp (future enhancement)"));
    // All 54 TAR lines (148 − 94), taken from offset 92 on; TAR byte j holds j.
    for (int j = 0; j < 54; ++j) expected.push_back(L(hexText(m, 92 + j, 1), "TAR" + std::to_string(j) + ": " + std::to_string(j)));
    expected.push_back(L("55", "reserved: 85"));
    // Offset 147 is the last byte, the checksum.
    expected.push_back(L(hexText(m, 147, 1), "Checksum"));
    expected.push_back(B);

    Session s;
    const auto page = decodeSel(s, traceLine('R', m));
    expectLines(page, expected, "148-byte block");
    EXPECT_EQ(page[3], L("C0 A0 00 00", "IA:         -5.00"));
    // All 148 bytes count as protocol bytes of the response direction.
    EXPECT_EQ(s.parseStats.protoBytes[R], 148);
}

// Every size uses the second name set from 160 bytes on and has L - 94 TAR bytes.
TEST(SelDecode, FastMeterDataBlockSizes) {
    // tarBytes is length − 94, matching what dataBlock writes.
    const struct {
        int length;
        int tarBytes;
    } sizes[] = {{160, 66}, {200, 106}, {240, 146}};
    for (const auto& z : sizes) {
        const Bytes m = dataBlock(z.length);
        Session s;
        const auto page = decodeSel(s, traceLine('R', m));
        const std::string name = std::to_string(z.length) + "-byte block";
        // Three lines for command, length and status, 20 analog lines, one timestamp line, the TAR
        // lines, then reserved, checksum and blank; for 160 that is 3 + 20 + 1 + 66 + 3 = 93.
        ASSERT_EQ(page.size(), 3u + 20 + 1 + static_cast<size_t>(z.tarBytes) + 3) << name;
        EXPECT_EQ(page[3], L(hexText(m, 4, 4), "IAX:        -5.00")) << name;
        // page[7] is analog value 4 (page index minus 3), at offset 4 + 16 = 20, with value 4 − 5
        // = −1.
        EXPECT_EQ(page[7], L(hexText(m, 20, 4), "VA/VABX:    -1.00")) << name;
        // page[12] is analog value 9 at offset 40, value 4; its name differs from the 148-byte
        // set.
        EXPECT_EQ(page[12], L(hexText(m, 40, 4), "VDC/VBATX:  4.00")) << name;
        // page[22] is the last analog value, 19, at offset 80.
        EXPECT_EQ(page[22], L(hexText(m, 80, 4), "VDC/VBATY:  14.00")) << name;
        // TAR lines start at page index 24, so the last one is at 23 + tarBytes; its byte sits at
        // length − 3, before the reserved byte and the checksum.
        const size_t lastTar = 23 + static_cast<size_t>(z.tarBytes);
        // The mask mirrors the uint8_t cast in dataBlock; for all three sizes the last TAR value
        // is below 256 anyway.
        EXPECT_EQ(page[lastTar], L(hexText(m, static_cast<size_t>(z.length) - 3, 1),
                                   "TAR" + std::to_string(z.tarBytes - 1) + ": " + std::to_string((z.tarBytes - 1) & 0xFF)))
            << name;
        EXPECT_EQ(page[lastTar + 1], L("55", "reserved: 85")) << name;
    }
}

// A data block of another length, or in the query direction, is dumped.
TEST(SelDecode, DataBlockOfAnotherLengthOrDirectionIsDumped) {
    // A 100-byte response, a length none of the layouts above uses, and a 148-byte message sent as
    // a query; both are expected as a generic dump.
    for (const auto& [dir, length] : {std::pair{'R', 100}, std::pair{'Q', 148}}) {
        Bytes m{0xA5, 0xD1, static_cast<uint8_t>(length)};
        // Filling offsets 3 to length − 2 with 'A' leaves room for the checksum, so the message
        // has exactly length bytes.
        for (int i = 3; i < length - 1; ++i) m.push_back(0x41);
        m = withChecksum(m);
        Session s;
        const auto page = decodeSel(s, traceLine(dir, m));
        // The body leaves out A5 D1, the length byte and the checksum.
        const size_t body = static_cast<size_t>(length) - 4;
        // Command and length lines, the body dumped 20 bytes per line rounded up, then checksum
        // and blank: 100 bytes give 96 body bytes in 5 dump lines, 9 lines in all; 148 bytes give
        // 8 dump lines, 12 in all.
        ASSERT_EQ(page.size(), 2 + (body + 19) / 20 + 2) << length;
        // The first dump line holds the bytes from offset 3 on.
        EXPECT_EQ(page[2], D(hexText(m, 3, 20), std::string(20, 'A'))) << length;
        EXPECT_EQ(page[page.size() - 2], L(hexText(m, m.size() - 1, 1), "Checksum")) << length;
    }
}

// Checks the example trace as a whole, through counts and sample texts rather than every line.
TEST(SelExamples, FastMeterTrace) {
    Session s;
    const auto page = decodeExample(s, protocolSEL, "sel-fast-meter.txt");
    EXPECT_EQ(s.parseStats.protoBytes[X], 0);
    expectEveryByteShownOnce(s, "example");
    // Nine command lines but five checksum lines: a bare command pair shows no checksum line.
    EXPECT_EQ(countContaining(page, "QUERY:    "), 9u);
    EXPECT_EQ(countContaining(page, "Checksum"), 5u);
    for (const char* text : {"QUERY:    Relay Definition Block", "Length: 148", "VA:         7,621.50",
                             "FREQ:       60.01", "TAR53: 0", "Operate Validation: 9 (ok)",
                             "Operate Validation: 6 FAIL!  Validation should be 5",
                             "QUERY:    Fast Meter Status Acknowledge"})
        EXPECT_GE(countContaining(page, text), 1u) << text;
}

}  // namespace
}  // namespace pex::test
