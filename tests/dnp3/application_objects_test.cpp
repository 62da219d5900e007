// Application headers, internal indications, qualifiers and ranges, and the
// object formats: one small frame per case, the object lines compared by text.
#include "tests/dnp3/dnpfixture.h"

namespace pex::test {
namespace {

// One table row: a frame built from fc and the raw object bytes that follow the application
// header, and the text lines its decoding must give.
struct ObjectCase {
    const char* name;
    int fc;  // request function, or -1 for a response
    Bytes objects;
    std::vector<std::string> expected;  // lines after the application header (and IIN)
};

// Texts of the lines after the application header / IIN line, without the closing blank.
std::vector<std::string> objectTexts(Session& s, int fc, const Bytes& objects) {
    // A request has link, transport and application lines before its objects and a response adds
    // the IIN line, hence 3 or 4 lines skipped; the loop stops one short of the end to drop the
    // closing blank line.
    const bool isRequest = fc >= 0;
    const Bytes frame = isRequest ? request(static_cast<uint8_t>(fc), objects) : response(objects);
    auto t = texts(decodeDnp(s, traceLine(isRequest ? 'Q' : 'R', frame)));
    const size_t skip = isRequest ? 3 : 4;
    std::vector<std::string> out;
    // Lines with only a hex column (long objects broken over two lines) are left out.
    for (size_t i = skip; i + 1 < t.size(); ++i)
        if (!t[i].empty()) out.push_back(t[i]);
    return out;
}

// Times are six little-endian bytes counting milliseconds since 1970.
const Bytes time2024{0x2E, 0xDB, 0x20, 0xC8, 0x8C, 0x01};  // 2024-01-02 03:04:05.678
// Only the top byte is set: 3 * 2^40 = 3298534883328 ms, past what a 32-bit count of seconds
// reaches.
const Bytes time2074{0x00, 0x00, 0x00, 0x00, 0x00, 0x03};  // past 2038: 2074-07-11 11:41:23.328
// All six bytes zero decode to the epoch itself, shown as 1970-01-01 00:00:00.000.
const Bytes time1970{0, 0, 0, 0, 0, 0};

// First row traced: 1E 02 is group 30 variation 2, qualifier 00 with start 0 and stop 1; each
// point then has a flag byte and a 16-bit little-endian value, so 01 FE FF reads Online, -2 and 00
// 05 00 Offline, 5. When a header cannot be read, the bytes after it are reported: with an unknown
// variation, 8 bytes minus group, variation and qualifier leave 5; with start 5 above stop 3, 8
// minus the 5 header bytes leave 3.
const ObjectCase objectCases[] = {
    {"analog 16-bit with flags",
     -1,
     {0x1E, 0x02, 0x00, 0x00, 0x01, 0x01, 0xFE, 0xFF, 0x00, 0x05, 0x00},
     {"OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-1",
      "AI 0 = -2 [Online]", "AI 1 = 5 [Offline]"}},
    {"analog 32-bit, float and double",
     -1,
     cat({{0x1E, 0x01, 0x00, 0x03, 0x03, 0x21, 0x40, 0xE2, 0x01, 0x00},
          {0x1E, 0x05, 0x00, 0x04, 0x04, 0x01, 0x00, 0x00, 0xC0, 0x3F},
          {0x1E, 0x06, 0x00, 0x05, 0x05, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0},
          {0x1E, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}),
     {"OBJ: 30 VAR 1 (Analog Input 32-bit w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 3-3",
      "AI 3 = 123456 [Online over_range]", "OBJ: 30 VAR 5 (Analog Input Short Float w/flags)",
      "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 4-4", "AI 4 = 1.50 [Online]",
      "OBJ: 30 VAR 6 (Analog Input Long Float w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 5-5",
      "AI 5 = -2.25 [Online Restart]", "OBJ: 30 VAR 3 (Analog Input 32-bit)", "QUAL x00 (no index, 1 byte start/stop)",
      "POINTS: 0-0", "AI 0 = -1"}},
    {"packed binary inputs",
     -1,
     {0x01, 0x01, 0x00, 0x00, 0x02, 0x05, 0x01, 0x01, 0x00, 0x00, 0x09, 0xFF, 0x02},
     {"OBJ: 1 VAR 1 (Packed Binary Input)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-2",
      "DI 0 = 1, 1 = 0, 2 = 1,", "OBJ: 1 VAR 1 (Packed Binary Input)", "QUAL x00 (no index, 1 byte start/stop)",
      "POINTS: 0-9", "DI 0 = 1, 1 = 1, 2 = 1, 3 = 1, 4 = 1, 5 = 1, 6 = 1, 7 = 1,", "DI 8 = 0, 9 = 1,"}},
    {"packed double-bit inputs and binary inputs with flags",
     -1,
     {0x03, 0x01, 0x00, 0x00, 0x02, 0x39, 0x01, 0x02, 0x00, 0x00, 0x01, 0x81, 0x21},
     {"OBJ: 3 VAR 1 (Double-Bit Packed Binary Input)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-2",
      "DI 0 = 01, 1 = 10, 2 = 11,", "OBJ: 1 VAR 2 (Binary Input w/flags)", "QUAL x00 (no index, 1 byte start/stop)",
      "POINTS: 0-1", "DI 0 = 1 [Online]", "DI 1 = 0 [Online chatter_filter]"}},
    {"binary events with absolute and relative time",
     -1,
     cat({{0x02, 0x02, 0x17, 0x02, 0x07}, {0x81}, time2024, {0x08, 0x80}, time1970,
          {0x02, 0x03, 0x17, 0x01, 0x04, 0x01, 0x0A, 0x00}, {0x04, 0x02, 0x17, 0x01, 0x09, 0x81}, time2074}),
     {"OBJ: 2 VAR 2 (Binary Event w/flags w/time)", "QUAL x17 (1-byte index, 1 byte qty)", "QTY: 2",
      "DI 7 = 1 [Online] time: 2024-01-02 03:04:05.678", "DI 8 = 1 [Offline] time: 1970-01-01 00:00:00.000",
      "OBJ: 2 VAR 3 (Binary Event w/flags w/rel-time)", "QUAL x17 (1-byte index, 1 byte qty)", "QTY: 1",
      "DI 4 = 0 [Online] rel time: 10", "OBJ: 4 VAR 2 (Double-Bit Binary Event w/flags w/time)",
      "QUAL x17 (1-byte index, 1 byte qty)", "QTY: 1", "DI 9 = 2 [Online] time: 2074-07-11 11:41:23.328"}},
    {"analog event with time and counters",
     -1,
     cat({{0x20, 0x03, 0x28, 0x01, 0x00, 0x0C, 0x01, 0x01, 0x64, 0x00, 0x00, 0x00}, time2024,
          {0x14, 0x01, 0x00, 0x00, 0x00, 0x21, 0x10, 0x27, 0x00, 0x00},
          {0x14, 0x02, 0x00, 0x01, 0x01, 0x41, 0xFF, 0xFF},
          {0x15, 0x06, 0x00, 0x02, 0x02, 0x01, 0x07, 0x00}, time1970,
          {0x14, 0x05, 0x00, 0x03, 0x03, 0x0F, 0x00, 0x00, 0x00}}),
     {"OBJ: 32 VAR 3 (Analog Event 32-bit w/flags w/time)", "QUAL x28 (2-byte index, 2 byte qty)", "QTY: 1",
      "AI 268 = 100 [Online] time: 2024-01-02 03:04:05.678", "OBJ: 20 VAR 1 (Binary Counter 32-bit w/flags)",
      "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-0", "ACC 0 = 10000 [Online roll_over]",
      "OBJ: 20 VAR 2 (Binary Counter 16-bit w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 1-1",
      "ACC 1 = 65535 [Online discontinuity]", "OBJ: 21 VAR 6 (Frozen Counter 16-bit w/flags w/time)",
      "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 2-2", "ACC 2 = 7 [Online] time: 1970-01-01 00:00:00.000",
      "OBJ: 20 VAR 5 (Binary Counter 32-bit)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 3-3",
      "ACC 3 = 15"}},
    {"select with a control block",
     3,
     {0x0C, 0x01, 0x28, 0x01, 0x00, 0x05, 0x00, 0x41, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {"OBJ: 12 VAR 1 (Binary Output Command - Control Block)", "QUAL x28 (2-byte index, 2 byte qty)", "QTY: 1",
      "DO 5 Control Block: CLOSE/PULSE-ON, Count: 1 On-Time: 1000 ms.  Off-Time: 0 ms. Success"}},
    {"control block echo with status, control status",
     -1,
     {0x0C, 0x01, 0x17, 0x01, 0x02, 0xA3, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
      0x0D, 0x01, 0x00, 0x00, 0x01, 0x00, 0x7E},
     {"OBJ: 12 VAR 1 (Binary Output Command - Control Block)", "QUAL x17 (1-byte index, 1 byte qty)", "QTY: 1",
      "DO 2 Control Block: TRIP/LATCH-ON (CLEAR), Count: 2 On-Time: 0 ms.  Off-Time: 0 ms. point does not support",
      "OBJ: 13 VAR 1 (Control Status)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-1", "DO 0  [Success]",
      "DO 1  [non-participating]"}},
    {"analog output block and BCD",
     5,
     {0x29, 0x02, 0x17, 0x01, 0x03, 0x10, 0x00, 0x00, 0x65, 0x01, 0x00, 0x00, 0x00, 0x34, 0x12},
     {"OBJ: 41 VAR 2 (Analog Output block 16-bit)", "QUAL x17 (1-byte index, 1 byte qty)", "QTY: 1",
      "AO 3 = 16 [0x00]", "OBJ: 101 VAR 1 (Small BCD)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-0",
      "PNT 0 = 1234"}},
    {"octet string and deprecated float with units",
     -1,
     {0x6E, 0x05, 0x00, 0x00, 0x00, 0x61, 0x62, 0x01, 0x63, 0x64, 0x64, 0x01, 0x00, 0x00, 0x00, 0x19, 0x01, 0x00,
      0x00, 0xC0, 0x3F},
     {"OBJ: 110 VAR 5 (string - Static)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-0",
      "STR 0 = \"ab[01]cd\"", "OBJ: 100 VAR 1 (short floating point (deprecated!))",
      "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-0", "PNT 0 = 1.50 unknown unit [Online]"}},
    {"time write without index",
     2,
     cat({{0x32, 0x01, 0x07, 0x01}, time2024}),
     {"OBJ: 50 VAR 1 (Time/Date)", "QUAL x07 (no index, 1 byte qty)", "QTY: 1", "time: 2024-01-02 03:04:05.678"}},
    // The last millisecond of 9999 is a date; a count past it cannot be shown as one.
    {"times at the end of the year 9999 and past it",
     2,
     {0x32, 0x01, 0x07, 0x03, 0xFF, 0xDB, 0x1F, 0xD2, 0x77, 0xE6, 0x00, 0xDC, 0x1F, 0xD2, 0x77, 0xE6, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF},
     {"OBJ: 50 VAR 1 (Time/Date)", "QUAL x07 (no index, 1 byte qty)", "QTY: 3", "time: 9999-12-31 23:59:59.999",
      "time: -?? INVALID TIMESTAMP!-  253402300800000", "time: -?? INVALID TIMESTAMP!-  281474976710655"}},
    {"read with an index list",
     1,
     {0x01, 0x02, 0x17, 0x04, 0x03, 0x05, 0x06, 0x07, 0x1E, 0x01, 0x00, 0x00, 0x04},
     {"OBJ: 1 VAR 2 (Binary Input w/flags)", "QUAL x17 (1-byte index, 1 byte qty)", "QTY: 4", "[ 3 5-7 ]",
      "OBJ: 30 VAR 1 (Analog Input 32-bit w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-4"}},
    {"unknown variation of a known group",
     -1,
     {0x1E, 0x09, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03},
     {"OBJ: 30 VAR 9 (Analog Input-UNKNOWN VARIATION)", "QUAL x00 (no index, 1 byte start/stop)",
      "(5 remaining bytes to be processed with next fragment)"}},
    {"unknown group",
     1,
     {0x63, 0x01, 0x06, 0x3C, 0x02, 0x06},
     {"OBJ: 99 VAR 1 ()", "QUAL x06 (no index, ALL POINTS)", "OBJ: 60 VAR 2 (Class 1 Poll)",
      "QUAL x06 (no index, ALL POINTS)"}},
    {"all points followed by data",
     -1,
     {0x1E, 0x02, 0x06, 0x01, 0x02, 0x00},
     {"OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)", "QUAL x06 (no index, ALL POINTS)",
      "Unknown:  Obj: 30, Var: 2, Qty Expected: 0, Qty Received: 0",
      "(3 remaining bytes to be processed with next fragment)"}},
    {"start above stop",
     -1,
     {0x1E, 0x02, 0x00, 0x05, 0x03, 0x01, 0x02, 0x00},
     {"OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "-- INVALID",
      "(3 remaining bytes to be processed with next fragment)"}},
    {"unsupported range code",
     -1,
     {0x1E, 0x02, 0x03, 0x01, 0x02, 0x00},
     {"OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)", "QUAL x03 (no index, 1 byte absolute addr)",
      "?? UNSUPPORTED QUAL VALUE", "(3 remaining bytes to be processed with next fragment)"}},
    {"two objects, then a new header",
     -1,
     {0x1E, 0x04, 0x00, 0x00, 0x01, 0x05, 0x00, 0x06, 0x00, 0x0A, 0x02, 0x00, 0x00, 0x00, 0x01},
     {"OBJ: 30 VAR 4 (Analog Input 16-bit)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-1", "AI 0 = 5",
      "AI 1 = 6", "OBJ: 10 VAR 2 (Binary Output w/flags)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 0-0",
      "DO 0 = 0 [Online]"}},
    {"quantity 0, then objects without data",
     -1,
     {0x1E, 0x02, 0x07, 0x00, 0x3C, 0x02, 0x07, 0x05, 0x3C, 0x03, 0x08, 0xFF, 0xFF, 0x1E, 0x04, 0x00, 0x01, 0x01,
      0x2A, 0x00},
     {"OBJ: 30 VAR 2 (Analog Input 16-bit w/flags)", "QUAL x07 (no index, 1 byte qty)", "QTY: 0",
      "OBJ: 60 VAR 2 (Class 1 Poll)", "QUAL x07 (no index, 1 byte qty)", "QTY: 5", "OBJ: 60 VAR 3 (Class 2 Poll)",
      "QUAL x08 (no index, 2 byte qty)", "QTY: 65535", "(65535 objects without data not shown)",
      "OBJ: 30 VAR 4 (Analog Input 16-bit)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 1-1", "AI 1 = 42"}},
    {"device attribute",
     -1,
     {0x00, 0xF3, 0x00, 0xF3, 0xF3, 0x01, 0x03, 0x76, 0x31, 0x32, 0x00, 0xF0, 0x00, 0xF0, 0xF0, 0x02, 0x02, 0x00,
      0x08},
     {"OBJ: 0 VAR 243 (Device Attributes)", "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 243-243",
      "ATR 243 Device hardware version: \"v12\"", "OBJ: 0 VAR 240 (Device Attributes)",
      "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 240-240", "ATR 240 Max transmit fragment size"}},
    {"class assignment disables events",
     22,
     {0x3C, 0x01, 0x06, 0x1E, 0x00, 0x06},
     {"OBJ: 60 VAR 1 (Disable Events)", "QUAL x06 (no index, ALL POINTS)", "OBJ: 30 VAR 0 (Analog Input)",
      "QUAL x06 (no index, ALL POINTS)"}},
    {"storage object and internal indications",
     -1,
     {0x51, 0x01, 0x07, 0x01, 0x02, 0x1E, 0x01, 0x50, 0x01, 0x00, 0x07, 0x07, 0x01},
     {"OBJ: 81 VAR 1 (Storage Object)", "QUAL x07 (no index, 1 byte qty)", "QTY: 1",
      "Storage object: Status: 2 Group: 30 Vari: 1", "OBJ: 80 VAR 1 (Internal Indications)",
      "QUAL x00 (no index, 1 byte start/stop)", "POINTS: 7-7", "IIN 7 = 1,"}},
};

// Each case decodes in a fresh Session, so fragment sequence and search state from one case cannot
// reach the next.
TEST(DnpObjects, FormatTable) {
    for (const auto& c : objectCases) {
        Session s;
        expectLines(objectTexts(s, c.fc, c.objects), c.expected, c.name);
    }
}

// Each user part is transport byte, application control, function code and, for responses, two IIN
// bytes. In the restart case C3 is first and final with sequence 3, and IIN 80 02 sets Restart in
// the first byte and Object Unknown in the second; in the all-bits case 3F sets only six bits of
// the second byte. The unsolicited label follows control bit 10 (F2), not the function: all-bits
// sends 82 with E0 and shows a plain response.
TEST(DnpApplication, HeadersAndInternalIndications) {
    struct Case {
        const char* name;
        char dir;
        Bytes user;
        std::vector<std::string> expected;  // after link and transport lines
    } cases[] = {
        {"response without objects", 'R', {0xC0, 0xC0, 0x81, 0x00, 0x00},
         {"APP LAYER: Seq:0 First&Final: remote response (no App-Confirm)", "IIN FLAGS: (none)"}},
        {"restart and object unknown", 'R', {0xC0, 0xC3, 0x81, 0x80, 0x02},
         {"APP LAYER: Seq:3 First&Final: remote response (no App-Confirm)", "IIN FLAGS: Restart,Object Unknown,"}},
        {"all bits", 'R', {0xC0, 0xE0, 0x82, 0xFF, 0x3F},
         {"APP LAYER: Seq:0 First&Final: remote response (App-Confirm-Request)",
          "IIN FLAGS: Restart,Trouble,Local,need time,Class 1 ready,Class 2 ready,Class 3 ready,All Stations,Function "
          "Unknown,Object Unknown,Bad parameterBuffer overflow,Already executing,Bad config,"}},
        {"unsolicited", 'R', {0xC0, 0xF2, 0x82, 0x00, 0x00},
         {"APP LAYER: Unsol Seq:2 First&Final: remote response (App-Confirm-Request) (Unsolicited)",
          "IIN FLAGS: (none)"}},
        {"confirm", 'Q', {0xC0, 0xC5, 0x00}, {"APP LAYER: Seq:5 First&Final: master app confirm"}},
        {"authentication request", 'Q', {0xC0, 0xC1, 0x20}, {"APP LAYER: Seq:1 First&Final: authentication request (no App-Confirm)"}},
        {"unknown master function", 'Q', {0xC0, 0xC0, 0x40, 0x01, 0x02},
         {"APP LAYER: Seq:0 First&Final: Unknown Master App Function Code: 0x40 (no App-Confirm)", "CANNOT CONTINUE"}},
        {"unknown remote function", 'R', {0xC0, 0xC0, 0x84, 0x00, 0x00},
         {"APP LAYER: Seq:0 First&Final: Unknown Remote App Function Code: 0x84 (no App-Confirm)", "IIN FLAGS: (none)",
          "CANNOT CONTINUE"}},
    };
    for (const auto& c : cases) {
        Session s;
        // Master frames use link control C4 and responses 44, with the two addresses swapped
        // between them.
        const Bytes frame = c.dir == 'Q' ? dnpFrame(0xC4, 1, 1024, c.user) : dnpFrame(0x44, 1024, 1, c.user);
        const auto t = texts(decodeDnp(s, traceLine(c.dir, frame)));
        ASSERT_GE(t.size(), 3u) << c.name;
        // The slice starts past the link and transport lines and ends before the closing line; the
        // size check keeps it from inverting.
        expectLines(std::vector<std::string>(t.begin() + 2, t.end() - 1), c.expected, c.name);
    }
    Session s;
    // The first two frames set an error bit in the second IIN byte (02, then 04); the third has
    // only Restart in the first byte, so two exception responses are counted.
    decodeDnp(s, traceLine('R', dnpFrame(0x44, 1024, 1, {0xC0, 0xC0, 0x81, 0x80, 0x02})) + "\n" +
                     traceLine('R', dnpFrame(0x44, 1024, 1, {0xC1, 0xC1, 0x81, 0x00, 0x04})) + "\n" +
                     traceLine('R', dnpFrame(0x44, 1024, 1, {0xC2, 0xC2, 0x81, 0x80, 0x00})));
    EXPECT_EQ(s.parseStats.exceptionResponses, 2);
}

// A response in two fragments of one transport segment each, a resent second
// fragment, then a fragment whose start is missing.
TEST(DnpApplication, FragmentSequences) {
    // By control byte: 82 is first with sequence 2; 03 is a middle fragment sent twice with one
    // sequence, so the second copy is shown as a resend and not parsed again; 44 closes the
    // message with sequence 4; 06 arrives with no first fragment before it, and its decoding ends
    // in CANNOT CONTINUE.
    const std::string trace =
        traceLine('R', response({0x1E, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00}, 0xC0, 0x82)) + "\n" +
        traceLine('R', dnpFrame(0x44, 1024, 1, {0xC1, 0x03, 0x81, 0x00, 0x00, 0x1E, 0x04, 0x00, 0x01, 0x01, 0x06, 0x00})) +
        "\n" + traceLine('R', dnpFrame(0x44, 1024, 1, {0xC2, 0x03, 0x81, 0x00, 0x00, 0x1E})) + "\n" +
        traceLine('R', dnpFrame(0x44, 1024, 1, {0xC3, 0x44, 0x81, 0x00, 0x00})) + "\n" +
        traceLine('R', dnpFrame(0x44, 1024, 1, {0xC4, 0x06, 0x81, 0x00, 0x00, 0x1E}));
    Session s;
    const auto t = texts(decodeDnp(s, trace));
    std::vector<std::string> apps;
    // Each APP LAYER line is paired with the line after it, the IIN flags or the resend notice.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].rfind("APP LAYER", 0) == 0) apps.push_back(t[i] + " | " + t[i + 1]);
    expectLines(apps, {
                          "APP LAYER: Seq:2 First:  remote response (no App-Confirm) | IIN FLAGS: (none)",
                          "APP LAYER: Seq:3 (middle): remote response (no App-Confirm) | IIN FLAGS: (none)",
                          "APP LAYER: Seq:3 (resend of same sequence, DNPparse cannot reparse at this time, see prior "
                          "parse) (middle): remote response (no App-Confirm) | See previous parsing",
                          "APP LAYER: Seq:4 Final: remote response (no App-Confirm) | IIN FLAGS: (none)",
                          "APP LAYER: Seq:6 (fragment start missing from datastream) (middle): remote response (no "
                          "App-Confirm) | IIN FLAGS: (none)",
                      });
    EXPECT_EQ(t[t.size() - 2], "CANNOT CONTINUE");
    // The middle fragment's own object, point 1 after point 0 in the first fragment, is still
    // decoded.
    EXPECT_NE(std::find(t.begin(), t.end(), "AI 1 = 6"), t.end());
}

// Qualifier 5B gives a one-byte count and a two-byte size before each object. In the error case
// the size 0F is 15: sequence (4 bytes), user (2), ID (2), error code (1) and the 6-byte time,
// leaving no text, hence an empty string. Non-printable string bytes show as bracketed hex, as 09
// in the last case, and the file command whose size 28 is a byte short of its fields is reported
// as garbled.
const ObjectCase secureAndFileCases[] = {
    {"authentication challenge",
     -1,
     {0x78, 0x01, 0x5B, 0x01, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x01, 0xAA, 0xBB, 0xCC, 0xDD},
     {"OBJ: 120 VAR 1 (Authentication challenge)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 12", "Seq: 1", "User: 2", "HMAC alg: SHA-256 16 octets", "Reason: CRITICAL",
      "Challenge Data (len=4)"}},
    {"authentication error without text",
     -1,
     cat({{0x78, 0x07, 0x5B, 0x01, 0x0F, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x0C}, time1970}),
     {"OBJ: 120 VAR 7 (Authentication error)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 15", "Seq: 5", "User: 1", "ID: 3", "Error: MAX_SESSION_KEY_REQ_EXCEEDED",
      "Time: 1970-01-01 00:00:00.000", "= \"\""}},
    {"session key status",
     -1,
     {0x78, 0x05, 0x5B, 0x01, 0x0F, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x01, 0x03, 0x02, 0x00, 0xC1,
      0xC2, 0xE1, 0xE2},
     {"OBJ: 120 VAR 5 (Authentication session key status resp)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 15", "Seq: 9", "User: 1", "Key wrap alg: AES-256", "Key status: OK",
      "HMAC alg: SHA-256 8 octets", "Challenge Data Length: 2", "Challenge Data", "MAC Value (len=2)"}},
    {"user status change",
     2,
     {0x78, 0x0A, 0x5B, 0x01, 0x16, 0x00, 0x04, 0x01, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x1E, 0x00, 0x03, 0x00,
      0x02, 0x00, 0x01, 0x00, 0x6F, 0x70, 0x73, 0x11, 0x12, 0x21},
     {"OBJ: 120 VAR 10 (Authentication User Status Change)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 22", "Method: Symmetric AES-256/SHA-256-HMAC", "Operation: ADD", "Seq: 7", "Role: ENGINEER",
      "Interval: 30", "Username Length: 3", "User Public Key Length: 2", "Certification Data Length: 1",
      "Username \"ops\"", "User Public Key", "Certification Data"}},
    {"update key change reply",
     -1,
     {0x78, 0x0C, 0x5B, 0x01, 0x0E, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6A, 0x6F,
      0x99, 0x98},
     {"OBJ: 120 VAR 12 (Authentication Update Key Change Response)", "QUAL x5B (2-byte size, variable array)",
      "QTY: 1", "Object Size: 14", "Seq: 2", "User: 3", "Username Length: 2", "Outstation Challenge Data Length: 2",
      "Username \"jo\"", "Outstation Challenge Data"}},
    {"HMAC",
     -1,
     {0x78, 0x09, 0x5B, 0x01, 0x04, 0x00, 0x01, 0x02, 0x03, 0x04},
     {"OBJ: 120 VAR 9 (Authentication HMAC)", "QUAL x5B (2-byte size, variable array)", "QTY: 1", "Object Size: 4",
      "Hex data (len=4)"}},
    {"file transport, last block",
     -1,
     {0x46, 0x05, 0x5B, 0x01, 0x12, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x80, 0x30, 0x31, 0x32, 0x33,
      0x34, 0x35, 0x36, 0x37, 0x38, 0x39},
     {"OBJ: 70 VAR 5 (File Control - Transport)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 18", "Handle=7", "Block# 3(last)", "File data (len=10)"}},
    {"file open command",
     25,
     cat({{0x46, 0x03, 0x5B, 0x01, 0x1D, 0x00, 0x1A, 0x00, 0x03, 0x00}, time1970,
          {0xA4, 0x01, 0x11, 0x22, 0x33, 0x44, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0x00, 0x04, 0x05, 0x00, 0x61, 0x2E,
           0x62}}),
     {"OBJ: 70 VAR 3 (File Control - Command)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 29", "Created: 1970-01-01 00:00:00.000", "Permissions: OR,OW,-,GR,-,-,WR,-,-", "Key= 0x11223344",
      "Size=4096", "Mode= WRITE", "Max-block=1024", "ID=5", "Name=\"a.b\""}},
    {"file command one byte short",
     25,
     cat({{0x46, 0x03, 0x5B, 0x01, 0x1C, 0x00, 0x1A, 0x00, 0x03, 0x00}, time1970,
          {0xA4, 0x01, 0x11, 0x22, 0x33, 0x44, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0x00, 0x04, 0x05, 0x00, 0x61,
           0x2E}}),
     {"OBJ: 70 VAR 3 (File Control - Command)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 28", "garbled response", "(24 remaining bytes to be processed with next fragment)"}},
    {"file command status with text",
     -1,
     {0x46, 0x04, 0x5B, 0x01, 0x0F, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x09, 0x00,
      0x03, 0x6F, 0x6B},
     {"OBJ: 70 VAR 4 (File Control - Command Status)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 15", "Handle=1", "Size=256", "Max-block=256", "ID=9", "Status: File-not-found", "ID=9 \"ok\""}},
    {"file transport status",
     -1,
     {0x46, 0x06, 0x5B, 0x01, 0x09, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x14},
     {"OBJ: 70 VAR 6 (File Control - Transport Status)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 9", "Handle=2", "Block# 1", "Status: Block-Sequence-Error", "Handle=2"}},
    {"file descriptor",
     -1,
     cat({{0x46, 0x07, 0x5B, 0x01, 0x16, 0x00, 0x14, 0x00, 0x02, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00}, time2024,
          {0xFF, 0x01, 0x07, 0x00, 0x6C, 0x67}}),
     {"OBJ: 70 VAR 7 (File Control - File Descriptor)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 22", "Type= File", "Size=32", "Created=2024-01-02 03:04:05.678",
      "Permissions: OR,OW,OE,GR,GW,GE,WR,WW,WE", "ID=7", "Name \"lg\""}},
    {"file authentication",
     29,
     {0x46, 0x02, 0x5B, 0x01, 0x10, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x0E, 0x00, 0x02, 0x00, 0xDE, 0xAD, 0xBE, 0xEF,
      0x6A, 0x6F, 0x70, 0x77},
     {"OBJ: 70 VAR 2 (File Control - Authentication)", "QUAL x5B (2-byte size, variable array)", "QTY: 1",
      "Object Size: 16", "Key= 0xDEADBEEF", "Username \"jo\"", "Password \"pw\""}},
    {"group 70 variation 8 with its size prefix",
     -1,
     {0x46, 0x08, 0x5B, 0x01, 0x05, 0x00, 0x2F, 0x61, 0x2F, 0x62, 0x09},
     {"OBJ: 70 VAR 8 (File Control - File Specification string)", "QUAL x5B (2-byte size, variable array)",
      "QTY: 1", "Object Size: 5", "= \"/a/b[09]\""}},
};

// Each case again decodes in its own Session.
TEST(DnpObjects, SecureAuthenticationAndFileObjects) {
    for (const auto& c : secureAndFileCases) {
        Session s;
        expectLines(objectTexts(s, c.fc, c.objects), c.expected, c.name);
    }
}

// A field line shows exactly the bytes of its field.
TEST(DnpObjects, FieldLinesShowTheirOwnBytes) {
    // Lines are kept raw here, hex column included: link, transport, application, IIN, OBJ, QUAL,
    // the count byte 01, the size bytes 04 00, the four data bytes and the closing line make ten.
    Session s;
    const auto lines = decodeDnp(s, traceLine('R', response({0x78, 0x09, 0x5B, 0x01, 0x04, 0x00, 0x01, 0x02, 0x03, 0x04})));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[7], padRight("04 00", 31, 2) + "Object Size: 4");
    EXPECT_EQ(lines[6].substr(0, 3), "01 ");
    // The ^ marks where the link CRC follows: transport, control, function, two IIN bytes and six
    // header bytes take 11 bytes, so the four data bytes end the frame's last block.
    EXPECT_EQ(lines[8].substr(0, 12), "01 02 03 04^");
    EXPECT_EQ(textOf(lines[8]), "Hex data (len=4)");
}

// Joins a hex column padded by padRight(hex, 31, 2) with the line's text, as decoded lines lay
// them out.
std::string std31(const std::string& hex, const std::string& text) { return padRight(hex, 31, 2) + text; }

// A control block over a CRC pair is broken after 10 bytes; device attribute
// type and length octets get lines of their own.
TEST(DnpObjects, LongObjectsAndAttributeLines) {
    Session s;
    auto lines = decodeDnp(s, traceLine('Q', request(0x03, {0x0C, 0x01, 0x28, 0x01, 0x00, 0x05, 0x00, 0x41, 0x01, 0xE8,
                                                          0x03, 0, 0, 0, 0, 0, 0, 0})));
    // Nine lines: link, transport, application, OBJ, QUAL, QTY, the extra hex-only line and the
    // control line, then the closing line.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[5], std31("01 00", "QTY: 1"));
    // A data block holds 16 bytes: transport, control, function and the 5 header bytes take 8, so
    // the CRC pair follows the eighth of the 13 bytes of index (2) and control block (11).
    EXPECT_EQ(lines[6], "05 00 41 01 E8 03 00 00^7D A2 ");  // an extra line: every byte keeps its separator
    // The other 5 bytes of the control block close the frame before its last CRC pair, and the
    // point's text goes on this line.
    EXPECT_EQ(lines[7], std31("00 00 00 00 00^FF FF",
                              "DO 5 Control Block: CLOSE/PULSE-ON, Count: 1 On-Time: 1000 ms.  Off-Time: 0 ms. Success"));

    Session a;
    // After the POINTS line the type byte 01 and the length byte 03 each get a hex-only line, then
    // the 3 value bytes carry the text; with the IIN line that makes eleven.
    lines = decodeDnp(a, traceLine('R', response({0x00, 0xF3, 0x00, 0xF3, 0xF3, 0x01, 0x03, 0x76, 0x31, 0x32})));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[6], std31("F3 F3", "POINTS: 243-243"));
    EXPECT_EQ(lines[7], padRight("01", 31, 2));
    EXPECT_EQ(lines[8], padRight("03", 31, 2));
    EXPECT_EQ(lines[9], std31("76 31 32^CC 2B", "ATR 243 Device hardware version: \"v12\""));
}

TEST(DnpSearchExtract, ExtractRowOfOnePoint) {
    Session s;
    // Only point index 1 of address 1, as an analog, is extracted.
    s.search.extract.extractActive = true;
    s.search.extract.extractAddress = 1;
    s.search.extract.extractIndex = 1;
    s.search.extract.extractDataKind = dataAnalog;
    // The first frame holds points 0 and 1; only point 1, flag 20 and value 5, gives a row, and
    // flag 20 without the online bit reads "Offline over_range". The third frame, built with 7 as
    // its last argument, gives no row, so two rows remain.
    decodeDnp(s, traceLine('R', response({0x1E, 0x02, 0x00, 0x00, 0x01, 0x01, 0xFE, 0xFF, 0x20, 0x05, 0x00})) + "\n" +
                     traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x08, 0x00}, 0xC1, 0xC1)) + "\n" +
                     traceLine('R', response({0x1E, 0x02, 0x00, 0x01, 0x01, 0x01, 0x09, 0x00}, 0xC2, 0xC2, 7)));
    ASSERT_EQ(s.search.extract.extractRowCount, 2);
    // Column 1 holds the value, column 4 the group and column 6 the status text.
    EXPECT_EQ(s.extracted.cell(1, 1), "5");
    EXPECT_EQ(s.extracted.cell(4, 1), "30");
    EXPECT_EQ(s.extracted.cell(6, 1), "Offline over_range");
    EXPECT_EQ(s.extracted.cell(1, 2), "8");
    EXPECT_EQ(s.extracted.cell(2, 2), "3");
    EXPECT_EQ(s.extracted.cell(6, 2), "Online");
}

// Every object that carries a point value reaches the extract: binaries,
// double-bits, outputs, counters, frozen counters and analogs, static, event
// and frozen, with and without time.
struct ValueObject {
    uint8_t group, variation;
    dataKind kind;
    Bytes object;  // one object, point 0
    std::string value, status, time;
};

// Little-endian: FE FF and FE FF FF FF are -2, 64 00 and 64 00 00 00 are 100.
const Bytes i16{0xFE, 0xFF}, i32{0xFE, 0xFF, 0xFF, 0xFF}, u16{0x64, 0x00}, u32{0x64, 0x00, 0x00, 0x00};
const Bytes f32{0x00, 0x00, 0xA4, 0x41}, f64{0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x34, 0x40};  // 20.5
const std::string t2024 = "2024-01-02 03:04:05.678";

// Counter groups 20-23: variations 1-4 with flags, then by group the frozen
// and event forms with time, and the forms without flags.
std::vector<ValueObject> counterObjects(uint8_t g) {
    const dataKind k = dataAccumulator;
    std::vector<ValueObject> v = {{g, 1, k, cat({{0x01}, u32}), "100", "Online", ""},
                                  {g, 2, k, cat({{0x01}, u16}), "100", "Online", ""},
                                  {g, 3, k, cat({{0x01}, u32}), "100", "Online", ""},
                                  {g, 4, k, cat({{0x01}, u16}), "100", "Online", ""}};
    if (g == 20) {
        for (uint8_t var : {5, 7}) v.push_back({g, var, k, u32, "100", "", ""});
        for (uint8_t var : {6, 8}) v.push_back({g, var, k, u16, "100", "", ""});
        return v;
    }
    for (uint8_t var : {5, 7}) v.push_back({g, var, k, cat({{0x01}, u32, time2024}), "100", "Online", t2024});
    for (uint8_t var : {6, 8}) v.push_back({g, var, k, cat({{0x01}, u16, time2024}), "100", "Online", t2024});
    if (g == 21) {
        for (uint8_t var : {9, 11}) v.push_back({g, var, k, u32, "100", "", ""});
        for (uint8_t var : {10, 12}) v.push_back({g, var, k, u16, "100", "", ""});
    }
    return v;
}

// Analog event groups (32, 33, 42, 43): variations 1-8.
std::vector<ValueObject> analogEventObjects(uint8_t g, dataKind k) {
    return {{g, 1, k, cat({{0x01}, i32}), "-2", "Online", ""},
            {g, 2, k, cat({{0x01}, i16}), "-2", "Online", ""},
            {g, 3, k, cat({{0x01}, i32, time2024}), "-2", "Online", t2024},
            {g, 4, k, cat({{0x01}, i16, time2024}), "-2", "Online", t2024},
            {g, 5, k, cat({{0x01}, f32}), "20.50", "Online", ""},
            {g, 6, k, cat({{0x01}, f64}), "20.50", "Online", ""},
            {g, 7, k, cat({{0x01}, f32, time2024}), "20.50", "Online", t2024},
            {g, 8, k, cat({{0x01}, f64, time2024}), "20.50", "Online", t2024}};
}

// Worked values: packed double-bit 02 gives point 0 the low two bits, "10"; the flagged double-bit
// forms take the state from the top two bits of 81, binary 10, so "2"; single-bit 81 gives "1"
// from the top bit. Relative time 0A 00 shows as "10", and group 41's trailing control status byte
// 00 as "0x00".
std::vector<ValueObject> valueObjects() {
    const dataKind st = dataStatus, dout = dataDigitalOutput, ai = dataAnalog, ao = dataAnalogOutput;
    std::vector<ValueObject> v = {
        {1, 1, st, {0x01}, "1", "", ""},
        {1, 2, st, {0x81}, "1", "Online", ""},
        {2, 1, st, {0x81}, "1", "Online", ""},
        {2, 2, st, cat({{0x81}, time2024}), "1", "Online", t2024},
        {2, 3, st, {0x81, 0x0A, 0x00}, "1", "Online", "10"},
        {3, 1, st, {0x02}, "10", "", ""},
        {3, 2, st, {0x81}, "2", "Online", ""},
        {4, 1, st, {0x81}, "2", "Online", ""},
        {4, 2, st, cat({{0x81}, time2024}), "2", "Online", t2024},
        {4, 3, st, {0x81, 0x0A, 0x00}, "2", "Online", "10"},
        {10, 1, dout, {0x01}, "1", "", ""},
        {10, 2, dout, {0x81}, "1", "Online", ""},
        {11, 1, dout, {0x81}, "1", "Online", ""},
        {11, 2, dout, cat({{0x81}, time2024}), "1", "Online", t2024},
        {30, 1, ai, cat({{0x01}, i32}), "-2", "Online", ""},
        {30, 2, ai, cat({{0x01}, i16}), "-2", "Online", ""},
        {30, 3, ai, i32, "-2", "", ""},
        {30, 4, ai, i16, "-2", "", ""},
        {30, 5, ai, cat({{0x01}, f32}), "20.50", "Online", ""},
        {30, 6, ai, cat({{0x01}, f64}), "20.50", "Online", ""},
        {31, 1, ai, cat({{0x01}, i32}), "-2", "Online", ""},
        {31, 2, ai, cat({{0x01}, i16}), "-2", "Online", ""},
        {31, 3, ai, cat({{0x01}, i32, time2024}), "-2", "Online", t2024},
        {31, 4, ai, cat({{0x01}, i16, time2024}), "-2", "Online", t2024},
        {31, 5, ai, u32, "100", "", ""},
        {31, 6, ai, u16, "100", "", ""},
        {31, 7, ai, cat({{0x01}, f32}), "20.50", "Online", ""},
        {31, 8, ai, cat({{0x01}, f64}), "20.50", "Online", ""},
        {40, 1, ao, cat({{0x01}, i32}), "-2", "Online", ""},
        {40, 2, ao, cat({{0x01}, i16}), "-2", "Online", ""},
        {40, 3, ao, cat({{0x01}, f32}), "20.50", "Online", ""},
        {40, 4, ao, cat({{0x01}, f64}), "20.50", "Online", ""},
        {41, 1, ao, cat({i32, {0x00}}), "-2", "0x00", ""},
        {41, 2, ao, cat({i16, {0x00}}), "-2", "0x00", ""},
        {41, 3, ao, cat({f32, {0x00}}), "20.50", "0x00", ""},
        {41, 4, ao, cat({f64, {0x00}}), "20.50", "0x00", ""},
    };
    for (uint8_t g : {20, 21, 22, 23})
        for (auto& o : counterObjects(g)) v.push_back(o);
    // Analog event groups 32 and 33 are extracted as analog inputs, 42 and 43 as analog outputs.
    for (const auto& [g, k] : {std::pair{32, ai}, {33, ai}, {42, ao}, {43, ao}})
        for (auto& o : analogEventObjects(static_cast<uint8_t>(g), k)) v.push_back(o);
    return v;
}

// Each response holds the object twice under two headers (point 0 each): both are rows.
TEST(DnpSearchExtract, EveryValueObjectOfThePoint) {
    for (const auto& o : valueObjects()) {
        const std::string name = "group " + std::to_string(o.group) + " variation " + std::to_string(o.variation);
        // Qualifier 00 with start and stop 0, so each copy holds point 0 only.
        const Bytes header{o.group, o.variation, 0x00, 0x00, 0x00};
        Session s;
        s.search.extract.extractActive = true;
        s.search.extract.extractAddress = 1;
        s.search.extract.extractIndex = 0;
        s.search.extract.extractDataKind = o.kind;
        decodeDnp(s, traceLine('R', response(cat({header, o.object, header, o.object}))));
        // Two copies under two headers give two rows; a repeated point is not merged into one.
        ASSERT_EQ(s.search.extract.extractRowCount, 2) << name;
        for (int row = 1; row <= 2; ++row) {
            // Column 5 holds the time text, empty for objects without time.
            EXPECT_EQ(s.extracted.cell(1, row), o.value) << name;
            EXPECT_EQ(s.extracted.cell(4, row), std::to_string(o.group)) << name;
            EXPECT_EQ(s.extracted.cell(5, row), o.time) << name;
            EXPECT_EQ(s.extracted.cell(6, row), o.status) << name;
        }
    }
    // A float event after a static value of the same point in one frame.
    Session s;
    s.search.extract.extractActive = true;
    s.search.extract.extractAddress = 1;
    s.search.extract.extractDataKind = dataAnalog;
    // A static 30/1 value 14 00 00 00, which is 20, is followed by event 32/7 under qualifier 28
    // with index 0, holding the float 20.5 and a time; each gives its own row with its own group.
    decodeDnp(s, traceLine('R', response(cat({{0x1E, 0x01, 0x00, 0x00, 0x00, 0x01, 0x14, 0x00, 0x00, 0x00},
                                               {0x20, 0x07, 0x28, 0x01, 0x00, 0x00, 0x00, 0x01}, f32, time2024}))));
    ASSERT_EQ(s.search.extract.extractRowCount, 2);
    EXPECT_EQ(s.extracted.cell(1, 1), "20");
    EXPECT_EQ(s.extracted.cell(4, 1), "30");
    EXPECT_EQ(s.extracted.cell(1, 2), "20.50");
    EXPECT_EQ(s.extracted.cell(4, 2), "32");
    EXPECT_EQ(s.extracted.cell(5, 2), t2024);
}

TEST(DnpSearchExtract, ClassScanRowWrittenAtTheEnd) {
    Session s;
    s.search.extract.extractActive = true;
    s.search.extract.extractShowClassScans = true;
    s.search.extract.extractAddress = 1;
    // The timestamp line before the read fills column 0; reading group 60 variations 2, 3 and 4
    // with qualifier 06 (all points) becomes one class scan row listing classes 1, 2 and 3.
    decodeDnp(s, "12:30:45.250\n" + traceLine('Q', request(0x01, {0x3C, 0x02, 0x06, 0x3C, 0x03, 0x06, 0x3C, 0x04, 0x06})));
    ASSERT_EQ(s.search.extract.extractRowCount, 1);
    EXPECT_EQ(s.extracted.cell(0, 1), "12:30:45.250");
    EXPECT_EQ(s.extracted.cell(1, 1), "Class scan: 1, 2, 3");
    EXPECT_EQ(s.extracted.cell(4, 1), "60");
}

TEST(DnpSearchExtract, ProtocolSearchMarksTheMatchingPoint) {
    Session s;
    s.search.searchMode = searchProtocol;
    s.search.criteria.searchRtuFilter = true;
    s.search.criteria.searchRtuFrom = 1;
    s.search.criteria.searchIndexEnabled = true;
    s.search.criteria.searchIndex = 1;
    // Only address 1, point 1 should match: the first frame's points 0 to 2 hold 5, 6 and 7, so
    // "AI 1 = 6" is marked, while the second frame, built with 2 as its last argument, holds point
    // 1 = 5 and stays unmarked.
    decodeDnp(s, traceLine('R', response({0x1E, 0x04, 0x00, 0x00, 0x02, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00})) + "\n" +
                     traceLine('R', response({0x1E, 0x04, 0x00, 0x01, 0x01, 0x05, 0x00}, 0xC0, 0xC0, 2)));
    std::vector<std::string> marked;
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
        if (s.parsed.line(i).find(markEmphasis) != std::string_view::npos)
            marked.push_back(textOf(OutputPage::plainText(s.parsed.line(i))));
    expectLines(marked, {"AI 1 = 6"});
    // The match flag is set on the Session as well as the line being marked.
    EXPECT_TRUE(s.search.searchMatchFound);
}

}  // namespace
}  // namespace pex::test
