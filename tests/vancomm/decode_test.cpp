// VANCOMM decoder: requests and responses in, "Parsed" page out. The BCH
// bytes of the traces were computed apart from the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocols/vancomm/vancommDefs.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// The decoder's empty lines come out of pageLines as this single space, so every blank line in an
// expected list is written as B.
const std::string B = " ";  // empty line

// First line of a response: the RTU address and the six status bits, gfa first.
std::string rtuStatus(int rtu, const std::string& bits) {
    // The order here matches the order of characters in bits, so bits[0] is the gfa flag and
    // bits[5] the ack flag.
    static const char* names[] = {"gfa", "rst", "scd", "v24", "ise", "ack"};
    std::string line = "rtu: " + std::to_string(rtu);
    // Each flag character is appended as it stands: rtuStatus(5, "000001") gives "rtu: 5 gfa: 0
    // rst: 0 scd: 0 v24: 0 ise: 0 ack: 1". bits must hold at least six characters.
    for (size_t i = 0; i < 6; ++i) line += std::string(" ") + names[i] + ": " + bits[i];
    return line;
}

// "1-BIT STATUS: " line of a group with its sixteen bits written out, point 0 first.
std::string oneBit(int group, const std::string& bits) {
    // The point count follows bits.size() rather than a fixed sixteen, and each item keeps a
    // trailing space, as the decoder writes it: oneBit(2, "10") gives "1-BIT STATUS: 2.0=1 2.1=0
    // ".
    std::string line = "1-BIT STATUS: ";
    for (size_t i = 0; i < bits.size(); ++i)
        line += std::to_string(group) + "." + std::to_string(i) + "=" + bits[i] + " ";
    return line;
}

// "2-BIT STATUS: " line with eight state/memory pairs such as "1+".
std::string twoBit(int group, const std::vector<std::string>& items) {
    // Items are copied verbatim after "group.index=", so twoBit(7, {"1+", "0-"}) gives "2-BIT
    // STATUS: 7.0=1+ 7.1=0- ".
    std::string line = "2-BIT STATUS: ";
    for (size_t i = 0; i < items.size(); ++i)
        line += std::to_string(group) + "." + std::to_string(i) + "=" + items[i] + " ";
    return line;
}

// The session keeps what the decode produced, so callers can still read parseStats, parsed rows or
// trace values from s after taking the lines.
std::vector<std::string> decodeVancomm(Session& s, const std::string& trace) {
    decodeText(s, protocolVANCOMM, trace);
    return pageLines(s);
}

// name labels a failing comparison, trace is the text fed to the decoder, and expected holds the
// whole page in order.
struct Case {
    const char* name;
    std::string trace;
    std::vector<std::string> expected;
};

// Every message is followed by the driver's empty line; a response block by one of its own.
const std::vector<Case>& exchanges() {
    // Built once on the first call and kept until exit. In each trace, "Q:" lines are requests and
    // "R:" lines responses, and a blank line separates exchanges. A typical expected page runs:
    // request bytes with their BCH verdict, a blank line, the request's description lines, a blank
    // line, the response's rtuStatus line, a blank line, then for each block its bytes line, its
    // data lines and a blank line, and one more blank line closing the response.
    static const std::vector<Case> all = {
        {"analog pairs: signed 12-bit values, a last group of two bytes; byte 1 low nibble ignored",
         "Q: FE 5A 05 04 0A 03 29\nR: FD B0 05 01 06 40 05 FF F8 00 7F F0 CB\n",
         {"FE 5A 05 04 0A 03 29  BCH OKAY", B, "rtu: 5 : Analog read registers 0-127", "Start analog 10 analog count 3",
          B, rtuStatus(5, "000001"), B, "FD B0 05 01 06 40 05 FF F8 00 7F F0 CB  BCH OKAY",
          "ANALOG: 10=100 11=5 12=-1 13=-2048 14=2047 ", B, B}},

        {"analog: a last single byte is ignored",
         "Q: FE 5A 05 04 0A 03 29\nR: FD 70 05 00 06 40 05 12 00\n",
         {"FE 5A 05 04 0A 03 29  BCH OKAY", B, "rtu: 5 : Analog read registers 0-127", "Start analog 10 analog count 3",
          B, rtuStatus(5, "000000"), B, "FD 70 05 00 06 40 05 12 00  BCH OKAY", "ANALOG: 10=100 11=5 ", B, B}},

        {"analog bank 256: start byte 10 is point 266",
         "Q: FE 50 05 06 0A 01 9D\nR: FD 50 05 00 00 10 15\n",
         {"FE 50 05 06 0A 01 9D  BCH OKAY", B, "rtu: 5 : Analog read registers 256-383",
          "Start analog 266 analog count 1", B, rtuStatus(5, "000000"), B, "FD 50 05 00 00 10 15  BCH OKAY",
          "ANALOG: 266=1 ", B, B}},

        {"two blocks: the second continues the point numbers",
         "Q: FE 50 03 04 14 04 8B\nR: FD 64 03 00 00 10 02 6D 40 00 30 04 C9\n",
         {"FE 50 03 04 14 04 8B  BCH OKAY", B, "rtu: 3 : Analog read registers 0-127", "Start analog 20 analog count 4",
          B, rtuStatus(3, "000000"), B, "FD 64 03 00 00 10 02 6D  BCH OKAY", "ANALOG: 20=1 21=2 ", B,
          "40 00 30 04 C9  BCH OKAY", "ANALOG: 22=3 23=4 ", B, B}},

        {"1-bit status: word 8001 sets points 0 and 15",
         "Q: FE 50 09 0D 02 01 08\nR: FD 50 09 00 80 01 B4\n",
         {"FE 50 09 0D 02 01 08  BCH OKAY", B, "rtu: 9 : Status read - momentary",
          "Start status group 2  group count 1", B, rtuStatus(9, "000000"), B, "FD 50 09 00 80 01 B4  BCH OKAY",
          oneBit(2, "1000000000000001"), B, B}},

        {"2-bit status: state and memory of eight points",
         "Q: FE 50 09 0E 07 01 01\nR: FD 50 09 00 C4 80 17\n",
         {"FE 50 09 0E 07 01 01  BCH OKAY", B, "rtu: 9 : Status read - memory (+ means memory set, - means not set)",
          "Start status group 7  group count 1", B, rtuStatus(9, "000000"), B, "FD 50 09 00 C4 80 17  BCH OKAY",
          twoBit(7, {"1+", "0-", "0+", "0-", "1-", "0-", "0-", "0-"}), B, B}},

        {"RBE: CDC makes the items of both blocks 2-bit; a part item is left out",
         "Q: FE 50 09 13 00 03 A2\nR: FD 76 09 00 01 03 80 40 2E 50 04 00 01 05 5A\n",
         {"FE 50 09 13 00 03 A2  BCH OKAY", B, "rtu: 9 : Status read - RBE", "Start status group 0  group count 3", B,
          rtuStatus(9, "000000"), B, "FD 76 09 00 01 03 80 40 2E   CDC=TRUE BCH OKAY",
          twoBit(3, {"1-", "0-", "0-", "0-", "0+", "0-", "0-", "0-"}), B, "50 04 00 01 05 5A  BCH OKAY",
          twoBit(4, {"0-", "0-", "0-", "0-", "0-", "0-", "0-", "0+"}), B, B}},

        {"CDC on a status response only shows on the block line",
         "Q: FE 50 08 0C 00 01 5C\nR: FD 52 08 00 00 10 92\n",
         {"FE 50 08 0C 00 01 5C  BCH OKAY", B,
          "rtu: 8 : Status read - all (user must know which are memory and combine points manually)",
          "Start status group 0  group count 1", B, rtuStatus(8, "000000"), B,
          "FD 52 08 00 00 10 92   CDC=TRUE BCH OKAY", oneBit(0, "0000000000010000"), B, B}},

        {"16-bit accumulators, a trailing byte left out",
         "Q: FE 50 03 19 05 02 66\nR: FD 80 03 00 00 01 FF FF 07 68\n",
         {"FE 50 03 19 05 02 66  BCH OKAY", B, "rtu: 3 : Accumulator read - 16 bit", "Start accum 5 accum count 2", B,
          rtuStatus(3, "000000"), B, "FD 80 03 00 00 01 FF FF 07 68  BCH OKAY", "16-BIT ACCUM: 5=1 6=65535 ", B, B}},

        {"32-bit accumulators are unsigned",
         "Q: FE 50 03 1A 01 01 1A\nR: FD A0 03 00 FF FF FF FF 01 02 03 C3\n",
         {"FE 50 03 1A 01 01 1A  BCH OKAY", B, "rtu: 3 : Accumulator read - 32 bit", "Start accum 1 accum count 1", B,
          rtuStatus(3, "000000"), B, "FD A0 03 00 FF FF FF FF 01 02 03 C3  BCH OKAY", "32-BIT ACCUM: 1=4294967295 ",
          B, B}},

        {"internal status: both registers; with three data bytes no line",
         "Q: FE 30 03 3D CE\nR: FD 70 03 3F 12 34 00 02 B5\n\nR: FD 60 03 00 12 34 00 8F\n",
         {"FE 30 03 3D CE  BCH OKAY", B, "rtu: 3 : Special Command:  Read Internal Status", B, rtuStatus(3, "111111"),
          B, "FD 70 03 3F 12 34 00 02 B5  BCH OKAY", " First status register =4660  Second status register =2", B, B,
          rtuStatus(3, "000000"), B, "FD 60 03 00 12 34 00 8F  BCH OKAY", B, B}},

        {"special command acknowledged",
         "Q: FE 30 03 3C 0F\nR: FD 30 03 10 F2\n",
         {"FE 30 03 3C 0F  BCH OKAY", B, "rtu: 3 : Special Command:  Unit Restart", B, rtuStatus(3, "010000"), B,
          "FD 30 03 10 F2  BCH OKAY", "Special Command:  Acknowledge from RTU", B, B, B}},

        {"analog output select",
         "Q: FE 60 04 20 03 01 F4 5A\nR: FD 70 04 00 20 03 01 F4 F7\n",
         {"FE 60 04 20 03 01 F4 5A  BCH OKAY", B, "rtu: 4 : D/A (Analog Output) Select Before Operate Command",
          "AO 3 value 500", B, rtuStatus(4, "000000"), B, "FD 70 04 00 20 03 01 F4 F7  BCH OKAY",
          "RTU 4 Analog control response:  point: 3 value 500", B, B}},

        {"analog output operate: no parameter line in the request",
         "Q: FE 40 04 21 03 7D\nR: FD 70 04 00 21 03 00 10 A2\n",
         {"FE 40 04 21 03 7D  BCH OKAY", B, "rtu: 4 : D/A (Analog Output) Operate After Select Command", B,
          rtuStatus(4, "000000"), B, "FD 70 04 00 21 03 00 10 A2  BCH OKAY",
          "RTU 4 Analog control response:  point: 3 value 16", B, B}},

        {"raise/lower: four entries, low nibble of the second byte first",
         "Q: FE 60 04 23 01 9A 0C 4C\nR: FD 70 04 00 23 01 9A 0C E1\n",
         {"FE 60 04 23 01 9A 0C 4C  BCH OKAY", B, "rtu: 4 : Relay Raise/Lower Direct Operate Command",
          "R/L Group: 1 R/L data: #1 RAISE  200 ms.  #2 LOWER  0 ms.  #3 RAISE  100 ms.  #4 RAISE  50 ms.  ", B,
          rtuStatus(4, "000000"), B, "FD 70 04 00 23 01 9A 0C E1  BCH OKAY",
          "RTU 4 Raise/Lower response:   point: 1  R/L data #1 RAISE  200 ms.  #2 LOWER  0 ms.  #3 RAISE  100 ms.  "
          "#4 RAISE  50 ms.  ",
          B, B}},

        {"relay select, Ferranti numbering",
         "Q: FE 60 04 24 02 81 01 45\nR: FD 70 04 00 24 02 81 01 E8\n",
         {"FE 60 04 24 02 81 01 45  BCH OKAY", B, "rtu: 4 : Relay Select Before Operate Command",
          "DO Group: 2 relay(s): 0, 7, 15", B, rtuStatus(4, "000000"), B, "FD 70 04 00 24 02 81 01 E8  BCH OKAY",
          "RTU 4 Control response:   group: 2 relay(s): 0, 7, 15", B, B}},

        {"relay direct operate without relays",
         "Q: FE 60 04 26 02 00 00 75\nR: FD 70 04 00 26 02 00 00 D8\n",
         {"FE 60 04 26 02 00 00 75  BCH OKAY", B, "rtu: 4 : Relay Direct Operate Command",
          "DO Group: 2 relay(s): NONE!", B, rtuStatus(4, "000000"), B, "FD 70 04 00 26 02 00 00 D8  BCH OKAY",
          "RTU 4 Control response:   group: 2 relay(s): NONE!", B, B}},

        {"unsupported dataset, then its response",
         "Q: FE 50 04 2D 01 02 B6\nR: FD 40 04 00 11 21\n",
         {"FE 50 04 2D 01 02 B6  BCH OKAY", B, "rtu: 4 : Unsupported Dataset 0xB modifier 1", B, rtuStatus(4, "000000"),
          B, "FD 40 04 00 11 21  BCH OKAY", "Not yet decoded:  Dataset 0xB modifier 1", B, B, B}},

        {"ACK and NRP flags",
         "Q: FE 50 08 C4 00 01 1A\n",
         {"FE 50 08 C4 00 01 1A  BCH OKAY", B, "rtu: 8 : Analog read registers 0-127 (ACK) (NRP)",
          "Start analog 0 analog count 1", B}},

        {"response without its poll",
         "R: FD 50 08 00 11 22 E5\n",
         {rtuStatus(8, "000000"), B, "FD 50 08 00 11 22 E5  BCH OKAY", "Poll not in datastream, cannot decode", B,
          "Not yet decoded:  Dataset 0x0 modifier 0", B, B, B}},

        {"BCH errors: the request, and the second block of a response",
         "Q: FE 50 08 04 00 01 60\nR: FD 54 08 00 00 10 EA 30 00 20 C6\n",
         {"FE 50 08 04 00 01 60  BCH ERROR, CALC = 61", B, "rtu: 8 : Analog read registers 0-127",
          "Start analog 0 analog count 1", B, rtuStatus(8, "000000"), B, "FD 54 08 00 00 10 EA  BCH OKAY",
          "ANALOG: 0=1 ", B, "30 00 20 C6  BCH ERROR, CALC = C7", "ANALOG: 1=2 ", B, B}},

        {"bytes before the sync are extraneous; a sync as the last byte is not a message",
         "R: 11 22 FD 50 08 00 11 22 E5\n\nQ: 11 FE\n",
         {"11 22   (extraneous:2)", B, rtuStatus(8, "000000"), B, "FD 50 08 00 11 22 E5  BCH OKAY",
          "Poll not in datastream, cannot decode", B, "Not yet decoded:  Dataset 0x0 modifier 0", B, B, B,
          "11 FE   (extraneous:2)", B}},
    };
    return all;
}

TEST(VancommDecode, RequestsAndResponses) {
    for (const auto& c : exchanges()) {
        // A fresh Session per case keeps a request from one case from serving as the poll of the
        // next, which the "response without its poll" case depends on.
        Session s;
        // c.name is passed so a mismatch names the case that failed.
        expectLines(decodeVancomm(s, c.trace), c.expected, c.name);
    }
}

// A length nibble past the bytes, or a field the dataset needs past the data:
// one line with the bytes and a note, counted as short, nothing else.
TEST(VancommDecode, ShortMessages) {
    const struct {
        const char* name;
        std::string trace;
        std::vector<std::string> expected;
        // The expected counters differ per case: goodQ is 1 only where a complete request precedes
        // the short response, and totalQ/totalR count the messages seen in each direction.
        int32_t goodQ, totalQ, totalR;
    } cases[] = {
        {"request nibble past the bytes", "Q: FE 60 08 04 00\n",
         {"FE 60 08 04 00  SHORT (needs 8 bytes, has 5)", B}, 0, 1, 0},
        {"request without room for address and dataset", "Q: FE 20 08 3F\n",
         {"FE 20 08 3F  SHORT (needs 5 bytes, has 4)", B}, 0, 1, 0},
        {"relay request without its second relay byte", "Q: FE 50 08 24 02 81 21\n",
         {"FE 50 08 24 02 81 21  SHORT (needs 8 bytes, has 7)", B}, 0, 1, 0},
        {"first block nibble past the bytes", "R: FD 70 08 00 11\n",
         {"FD 70 08 00 11  SHORT (needs 9 bytes, has 5)", B}, 0, 0, 1},
        {"first block without room for address and status", "R: FD 20 08 81\n",
         {"FD 20 08 81  SHORT (needs 5 bytes, has 4)", B}, 0, 0, 1},
        {"relay response without its relay bytes", "Q: FE 60 04 24 02 81 01 45\nR: FD 60 04 00 24 02 81 72\n",
         {"FE 60 04 24 02 81 01 45  BCH OKAY", B, "rtu: 4 : Relay Select Before Operate Command",
          "DO Group: 2 relay(s): 0, 7, 15", B, "FD 60 04 00 24 02 81 72  SHORT (needs 9 bytes, has 8)", B},
         1, 1, 1},
        {"second block nibble past the bytes", "Q: FE 50 08 04 00 01 61\nR: FD 54 08 00 00 10 EA 30 00\n",
         {"FE 50 08 04 00 01 61  BCH OKAY", B, "rtu: 8 : Analog read registers 0-127", "Start analog 0 analog count 1",
          B, rtuStatus(8, "000000"), B, "FD 54 08 00 00 10 EA  BCH OKAY", "ANALOG: 0=1 ", B,
          "30 00  SHORT (needs 4 bytes, has 2)", B},
         1, 1, 1},
        {"second block of length 0", "Q: FE 50 08 04 00 01 61\nR: FD 54 08 00 00 10 EA 00\n",
         {"FE 50 08 04 00 01 61  BCH OKAY", B, "rtu: 8 : Analog read registers 0-127", "Start analog 0 analog count 1",
          B, rtuStatus(8, "000000"), B, "FD 54 08 00 00 10 EA  BCH OKAY", "ANALOG: 0=1 ", B,
          "00  SHORT (needs 2 bytes, has 1)", B},
         1, 1, 1},
    };
    for (const auto& c : cases) {
        Session s;
        expectLines(decodeVancomm(s, c.trace), c.expected, c.name);
        const auto& st = s.parseStats;
        // Every case holds exactly one short message, whether it is the request, the first block
        // or a later block.
        EXPECT_EQ(st.shortMessages, 1) << c.name;
        EXPECT_EQ(st.crcErrors, 0) << c.name;
        // A short message is never counted as good, though an earlier complete request in the same
        // trace still is.
        EXPECT_EQ(st.goodMessages[Q], c.goodQ) << c.name;
        // No response is good in these cases, because each response is the short one.
        EXPECT_EQ(st.goodMessages[R], 0) << c.name;
        EXPECT_EQ(st.totalMessages[Q], c.totalQ) << c.name;
        EXPECT_EQ(st.totalMessages[R], c.totalR) << c.name;
        // All these traces start with a sync byte, so nothing lands in the X total.
        EXPECT_EQ(st.totalMessages[X], 0) << c.name;
    }
}

// Checks that a request cut short does not become the poll a later response is decoded against.
TEST(VancommDecode, ShortRequestRecordsNoPoll) {
    Session s;
    const auto lines = decodeVancomm(s, "Q: FE 50 08 24 02 81 21\nR: FD 50 08 00 11 22 E5\n");
    ASSERT_GE(lines.size(), 6u);
    // The layout is the short request line, a blank line, rtuStatus, a blank line and the response
    // bytes line, so index 5 is the first line the response's data would take. It reports no poll,
    // as when the request is absent.
    EXPECT_EQ(lines[5], "Poll not in datastream, cannot decode");
}

// Each message counts once, in the direction its sync byte gives; a BCH error
// keeps it out of the good ones.
TEST(VancommDecode, Counters) {
    Session s;
    // "Q: 11 22" has no sync byte, so it is counted under X and not under Q.
    decodeVancomm(s,
                  "Q: FE 50 08 04 00 01 61\nR: FD 54 08 00 00 10 EA 30 00 20 C7\n\n"  // good pair
                  "Q: FE 50 08 04 00 01 60\nR: FD 54 08 00 00 10 EA 30 00 20 C6\n\n"  // both BCH errors
                  "R: FD 50 08 00 11 22 E5\n\nQ: 11 22\n");                          // good, extraneous
    const auto& st = s.parseStats;
    // Only the first request is good; the second carries a BCH error.
    EXPECT_EQ(st.goodMessages[Q], 1);
    // The first and third responses are good. The second fails because its second block has a BCH
    // error, although its first block checks out.
    EXPECT_EQ(st.goodMessages[R], 2);
    // One error from the second request and one from the second response's last block.
    EXPECT_EQ(st.crcErrors, 2);
    EXPECT_EQ(st.shortMessages, 0);
    // Both requests with a sync byte count toward the Q total, good or not.
    EXPECT_EQ(st.totalMessages[Q], 2);
    EXPECT_EQ(st.totalMessages[R], 3);
    EXPECT_EQ(st.totalMessages[X], 1);
}

TEST(VancommDecode, InvertedBitReversedTraceDecodesAsThePlainOne) {
    Session plain, inverted;
    // The plain decode serves as the reference page, so the test needs no copy of the expected
    // lines.
    const auto expected = decodeVancomm(plain, "Q: FE 5A 05 04 0A 03 29\nR: FD B0 05 01 06 40 05 FF F8 00 7F F0 CB\n");
    expectLines(decodeVancomm(inverted, "Q: 80 A5 5F DF AF 3F 6B\nR: 40 F2 5F 7F 9F FD 5F 00 E0 FF 01 F0 2C\n"),
                expected, "inverted");
    // The bytes stay converted in the trace.
    EXPECT_EQ(inverted.traceValue(Q, 0), 0xFD);
    EXPECT_EQ(inverted.traceValue(Q, 12), 0xCB);
    // After conversion the BCH checks pass, so each direction counts one good message.
    EXPECT_EQ(inverted.parseStats.goodMessages[Q], 1);
    EXPECT_EQ(inverted.parseStats.goodMessages[R], 1);
}

// Lines with bytes name them: a request's first line, the first block line
// from the sync byte, later block lines from their header.
TEST(VancommDecode, LinesReferenceTheirBytes) {
    Session s;
    decodeVancomm(s, "Q: FE 50 03 04 14 04 8B\nR: FD 64 03 00 00 10 02 6D 40 00 30 04 C9\n");
    struct Ref {
        int32_t index;
        int count;
    };
    std::vector<Ref> refs;
    // Only rows that point at trace bytes have LineCount > 0; description, status and blank rows
    // are skipped.
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
        if (s.parsed.row(i).LineCount > 0) refs.push_back({s.parsed.row(i).LineIndex, s.parsed.row(i).LineCount});
    // Three such rows: the request line, the response's first block line and its second block
    // line.
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].index, 0);
    EXPECT_EQ(refs[0].count, 7);
    EXPECT_EQ(refs[1].index, 0);  // the response is a group of its own
    // Indexing restarts at the response's sync byte, so the first block covers bytes 0 to 7.
    EXPECT_EQ(refs[1].count, 8);
    // The second block starts right after the first, and 8 + 5 = 13 matches the response's byte
    // total below.
    EXPECT_EQ(refs[2].index, 8);
    EXPECT_EQ(refs[2].count, 5);
    EXPECT_EQ(s.parseStats.protoBytes[Q], 7);
    EXPECT_EQ(s.parseStats.protoBytes[R], 13);
}

TEST(VancommDecode, RelayNumberingOfBothVendors) {
    const struct {
        // x and y are the two relay bytes of a control message.
        uint8_t x, y;
        const char* ferranti;
        const char* harris;
    } cases[] = {
        {0x00, 0x01, "15", "0"},
        {0x80, 0x00, "0", "15"},
        {0x01, 0x80, "7, 8", "7, 8"},
        {0x10, 0x02, "3, 14", "1, 12"},
        {0x00, 0x00, "NONE!", "NONE!"},
        {0xFF, 0xFF, "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15",
         "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15"},
    };
    for (const auto& c : cases) {
        // The third argument false selects the Ferranti column and true the Harris one.
        EXPECT_EQ(vancomm::relayList(c.x, c.y, false), c.ferranti) << int(c.x) << " " << int(c.y);
        EXPECT_EQ(vancomm::relayList(c.x, c.y, true), c.harris) << int(c.x) << " " << int(c.y);
    }
    // The option reaches both the request and the response.
    Session s;
    // Set before decoding, so the request and response pages both use Harris numbering.
    s.options.vancommHarris = true;
    const auto lines = decodeVancomm(s, "Q: FE 60 04 24 02 81 01 45\nR: FD 70 04 00 24 02 81 01 E8\n");
    ASSERT_EQ(lines.size(), 11u);
    // With x=0x81 and y=0x01, Harris gives 15 and 8 from x and 0 from y, listed ascending.
    // Ferranti would give "0, 7, 15".
    EXPECT_EQ(lines[3], "DO Group: 2 relay(s): 0, 8, 15");
    EXPECT_EQ(lines[8], "RTU 4 Control response:   group: 2 relay(s): 0, 8, 15");
}

TEST(VancommDecode, DatasetNames) {
    const struct {
        uint8_t code;
        const char* name;
    } cases[] = {
        {4, "Analog read registers 0-127"},
        {19, "Status read - RBE"},
        {28, "Special Command:  Defrost Accumulator"},
        {63, "Special Command:  Poll (station check)"},
        {0, "Unsupported Dataset 0x0 modifier 0"},
        {16, "Unsupported Dataset 0x4 modifier 0"},
        {58, "Unsupported Dataset 0xE modifier 2"},
        {31, "Unsupported Dataset 0x7 modifier 3"},
    };
    // Codes without a name fall back to the text "Unsupported Dataset", with the code split as
    // shown: 58 gives dataset 58 >> 2 = 0xE and modifier 58 & 3 = 2.
    for (const auto& c : cases) EXPECT_EQ(vancomm::datasetName(c.code), c.name) << int(c.code);
    // The same split of the code is used for the "Not yet decoded" line of a response.
    EXPECT_EQ(vancomm::notDecodedText(58), "Not yet decoded:  Dataset 0xE modifier 2");
}

}  // namespace
}  // namespace pex::test
