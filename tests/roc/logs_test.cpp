// Alarm and event logs: the block head, every record layout of opcodes 121,
// 122, 118 and 119, and a block whose last record is cut short.
#include "tests/roc/rocfixture.h"

namespace pex::test {
namespace {

// The six-byte time layout used by ROC alarm and event records, as the Time: lines below show.
const Bytes march15 = {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18};  // 2024-03-15 14:45:30
const Bytes plusMarch15 = {0x0A, 0x5F, 0xF4, 0x65};          // the same as seconds since 1970
const std::string march15Text = "2024-03-15 14:45:30";
// Four-byte floats in the byte order the decoder reads, holding the values their names give, as
// the Val: and Value: lines confirm.
const Bytes one = {0x00, 0x00, 0x80, 0x3F};
const Bytes twoHalf = {0x00, 0x00, 0x20, 0x40};
const Bytes half = {0x00, 0x00, 0x00, 0x3F};
const Bytes hundred = {0x00, 0x00, 0xC8, 0x42};

// Copies text into a fixed-width field: zero bytes pad it out, and a longer text is cut at size.
// chars("", 10) is ten zeros.
Bytes chars(const std::string& text, size_t size) {
    Bytes b(text.begin(), text.end());
    b.resize(size, 0);
    return b;
}

// Concatenates line lists in order, so expected pages can be written record by record.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Wraps data in a response frame of the given opcode and expects the reply page with the opcode
// line and these data lines.
Case logCase(const char* name, uint8_t opcode, const std::string& opcodeText, const Bytes& data,
             const std::vector<std::string>& lines) {
    const Bytes f = reply(opcode, data);
    return {name, traceLine('R', f), replyPage(f, opcodeText, lines)};
}

// Opcode 121 data start with a count byte and two little-endian pointers (05 00 reads 5); alarms
// number on from the start pointer, 5 then 6. A record is flags, code, six time bytes, a ten-byte
// tag and a four-byte float, 22 bytes. A ten-byte text shows seven bytes on one line, and the rest
// with the text on the next.
TEST(RocLogs, RocAlarms) {
    const std::string op = "121: Request Alarm Log Data";
    const Bytes first = cat({{0x11, 0x02}, march15, chars("PT-101", 10), hundred});
    // The second record stops three bytes into its tag, so those three are shown as not decoded.
    const Bytes cut = cat({{0x4F, 0x09}, march15, {0x54, 0x41, 0x47}});
    runCases({
        logCase("no record", 121, op, {0x00, 0x05, 0x00, 0x07, 0x00},
                {L("00", "Number of Alarms Req:  0"), L("05 00", "Start Alarm Pointer:   5"),
                 L("07 00", "Current Alarm Pointer: 7")}),
        logCase("two alarms, the second cut inside its tag", 121, op, cat({{0x02, 0x05, 0x00, 0x07, 0x00}, first, cut}),
                {L("02", "Number of Alarms Req:  2"), L("05 00", "Start Alarm Pointer:   5"),
                 L("07 00", "Current Alarm Pointer: 7"), L("11", "Alarm: 5: SENSOR DP - ALARM SET"),
                 L("02", "Code:  High Alarm"), L(hex(march15), "Time:  " + march15Text),
                 L("50 54 2D 31 30 31 00", ""), L("00 00 00", "Tag:   PT-101"), L("00 00 C8 42", "Value: 100.00"),
                 L("4F", "Alarm: 6: UNDEFINED - UNDEFINED"),
                 L("09", "Code:  INVALID ALARM CODE:  sensor code: 4 alarm code: 9"),
                 L(hex(march15), "Time:  " + march15Text),
                 L("54 41 47", "Not decoded: the next field needs 10 bytes, 3 left")}),
    });
}

// The alarm line and the code line, by sensor (bits 4-7), state (bits 0-3) and code.
TEST(RocLogs, RocAlarmTexts) {
    // The code text depends on the sensor as well. Code 1 is Lo Lo Alarm for sensor 2 but invalid
    // for sensor 6; code 0 is Logic Alarm for sensor 8 but invalid for sensor 7.
    struct AlarmCase {
        uint8_t flags, code;
        const char* alarm;
        const char* codeText;
    } cases[] = {
        {0x11, 2, ": SENSOR DP - ALARM SET", "High Alarm"},
        {0x20, 1, ": SENSOR AP - ALARM CLEAR", "Lo Lo Alarm"},
        {0x33, 7, ": SENSOR PT - PULSE ALARM SET", "Manual Mode"},
        {0x52, 6, ": I/O POINT - PULSE ALARM CLEAR", "A/D Failure"},
        {0x64, 4, ": AGAs - SRBX ALARM CLEAR", "Redundant Total Count Alarm"},
        {0x61, 1, ": AGAs - ALARM SET", "INVALID ALARM CODE:  sensor code: 6 alarm code: 1"},
        {0x75, 0, ": USER TEXT ALARM - SRBXALARM SET", "INVALID ALARM CODE:  sensor code: 7 alarm code: 0"},
        {0x81, 0, ": USER VALUE ALARM - ALARM SET", "Logic Alarm"},
        {0x91, 6, ": MVS SENSOR - ALARM SET", "Sensor Communications Fail Alarm"},
        {0xA1, 5, ": SENSOR MODULE (SM) - ALARM SET", "Channel B Failure Alarm"},
        {0xF6, 0, ": FST ALARMS - UNDEFINED", "INVALID ALARM CODE:  sensor code: 15 alarm code: 0"},
    };
    // Each case is a one-alarm block with start pointer 0, hence "Alarm: 0". After the frame
    // header, the opcode and three head lines, indices 5 and 6 are the alarm and code lines.
    for (const auto& c : cases) {
        Session s;
        const auto lines =
            decodeRoc(s, traceLine('R', reply(121, cat({{0x01, 0x00, 0x00, 0x01, 0x00, c.flags, c.code}, march15,
                                                        chars("", 10), one}))));
        // Stops the case before indexing if the page is too short.
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(lines[5], L(hex({c.flags}), std::string("Alarm: 0") + c.alarm));
        EXPECT_EQ(lines[6], L(hex({c.code}), std::string("Code:  ") + c.codeText));
    }
}

// Opcode 122 records are a code, a parameter byte and six time bytes, then fourteen bytes laid out
// by code. Power events have their own time plus eight unused bytes. Parameter changes have a
// point, op ID, old and new floats and a two-byte tag. Operator text has a point, op ID and ten
// text bytes. FST events have ten text bytes and a float. System events leave all fourteen unused.
// Every layout totals 22 bytes, and events number from 7 to 13.
TEST(RocLogs, RocEvents) {
    const Bytes op1 = {0x4F, 0x50, 0x31};
    const Bytes power = cat({{0x91, 0x00}, march15, {0x00, 0x28, 0x0E, 0x0F, 0x03, 0x18}, Bytes(8, 0)});
    // Tag bytes 02 01 read little-endian as 0x0102 = 258.
    const Bytes change = cat({{0x03, 0x0E}, march15, {0x08}, op1, one, twoHalf, {0x02, 0x01}});
    const Bytes clock = cat({{0xC8, 0x00}, march15, {0x01}, op1, chars("Clock set", 10)});
    const Bytes fst = cat({{0xF0, 0x02}, march15, chars("FST1 done", 10), hundred});
    const Bytes system = cat({{0x90, 0x00}, march15, Bytes(14, 0x11)});
    const Bytes calibration = cat({{0x4F, 0x03}, march15, {0x02}, op1, half, one, {0x00, 0x00}});
    // Code 51 has no name but still takes the parameter-change layout; its tag 10 00 reads 16.
    const Bytes undefined = cat({{0x33, 0x01}, march15, {0x02}, op1, half, one, {0x10, 0x00}});
    const std::string time = "Time:    " + march15Text;
    runCases({logCase(
        "one event of each layout", 122, "122: Request Event Log Data",
        cat({{0x07, 0x07, 0x00, 0x0E, 0x00}, power, change, clock, fst, system, calibration, undefined}),
        {L("07", "Number of Events Req:  7"), L("07 00", "Start Event Pointer:   7"),
         L("0E 00", "Current Event Pointer: 14"),
         // code 145, power: its own time, then unused bytes
         L("91", "Event:   7 - All Power Removed"), L("00", "Param:   0"), L(hex(march15), time),
         L("00 28 0E 0F 03 18", "Event:   2024-03-15 14:40:00"), L("00 00 00 00 00 00 00 00", "Unused"),
         // code 3, parameter change
         L("03", "Event:   8 - Analog Input Configuration Variables"), L("0E", "Param:   14"), L(hex(march15), time),
         L("08", "Point    8"), L("4F 50 31", "Op ID:   OP1"), L("00 00 80 3F", "Old Val: 1.00"),
         L("00 00 20 40", "New Val: 2.50"), L("02 01", "Tag:     258"),
         // code 200, operator text
         L("C8", "Event:   9 - Clock Change Event – (FloBoss 500)"), L("00", "Param:   0"), L(hex(march15), time),
         L("01", "Point  1"), L("4F 50 31", "Op ID: OP1"), L("43 6C 6F 63 6B 20 73", ""),
         L("65 74 00", "Text:  Clock set"),
         // code 240, FST
         L("F0", "Event:   10 - FST"), L("02", "Param:   2"), L(hex(march15), time), L("46 53 54 31 20 64 6F", ""),
         L("6E 65 00", "Text:    FST1 done"), L("00 00 C8 42", "Value:   100.00"),
         // code 144, system
         L("90", "Event:   11 - Initialization Sequence"), L("00", "Param:   0"), L(hex(march15), time),
         L(hex(Bytes(14, 0x11)), "Unused"),
         // code 79, calibration: laid out as a parameter change
         L("4F", "Event:   12 - Calibration Event (INTERNAL USE ONLY)"), L("03", "Param:   3"), L(hex(march15), time),
         L("02", "Point    2"), L("4F 50 31", "Op ID:   OP1"), L("00 00 00 3F", "Old Val: 0.50"),
         L("00 00 80 3F", "New Val: 1.00"), L("00 00", "Tag:     0"),
         // code 51, not in the table
         L("33", "Event:   13 - UNDEFINED Function"), L("01", "Param:   1"), L(hex(march15), time),
         L("02", "Point    2"), L("4F 50 31", "Op ID:   OP1"), L("00 00 00 3F", "Old Val: 0.50"),
         L("00 00 80 3F", "New Val: 1.00"), L("10 00", "Tag:     16")})});
}

// Opcode 118 records are a type byte, a four-byte time in seconds since 1970, then eighteen bytes
// laid out by type, 23 in all. Parameter alarms hold a code, a three-byte TLP, ten-byte text and a
// float. FST alarms hold a number, thirteen-byte text and a float. User text alarms hold eighteen
// text bytes, user value alarms fourteen text bytes and a float, and type 5 leaves all eighteen
// unused.
TEST(RocLogs, RocPlusAlarms) {
    const Bytes tlp = {0x03, 0x00, 0x0E};
    // In these cases 0x40 in the type byte reads SET and its absence CLEARED, 0x80 adds (SRBX),
    // and the low bits pick the kind. Alarm code 2 reads High Alarm, while 0x22 below has no name.
    const Bytes parameter = cat({{0xC1}, plusMarch15, {0x02}, tlp, chars("PT-101 Hi", 10), hundred});
    const Bytes cleared = cat({{0x01}, plusMarch15, {0x22}, tlp, chars("", 10), one});
    const Bytes fstAlarm = cat({{0x42}, plusMarch15, {0x03}, chars("FST3 high lvl", 13), twoHalf});
    const Bytes userText = cat({{0x43}, plusMarch15, chars("Door open at st 4", 18)});
    const Bytes userValue = cat({{0x44}, plusMarch15, chars("Tank level low", 14), half});
    const Bytes other = cat({{0x05}, {0x00, 0x00, 0x00, 0x80}, Bytes(18, 0x20)});
    runCases({logCase(
        "one alarm of each type", 118, "118: ROCPlus Request Alarm Log Data",
        cat({{0x06, 0x14, 0x00, 0x1A, 0x00}, parameter, cleared, fstAlarm, userText, userValue, other}),
        {L("06", "Number of Alarms Req: 6"), L("14 00", "Start Alarm Index:    20"),
         L("1A 00", "Current Alarm Index:  26"),
         L("C1", "Alarm:   20 - (SRBX) SET: Parameter Alarm"), L("0A 5F F4 65", march15Text), L("02", "High Alarm"),
         L("03 00 0E", "TLP:     (3,0,14)"), L("50 54 2D 31 30 31 20", ""), L("48 69 00", "Desc:    PT-101 Hi"),
         L("00 00 C8 42", "Value:   100.00"),
         L("01", "Alarm:   21 - CLEARED: Parameter Alarm"), L("0A 5F F4 65", march15Text),
         L("22", "UNDEFINED ALARM CODE"), L("03 00 0E", "TLP:     (3,0,14)"), L("00 00 00 00 00 00 00", ""),
         L("00 00 00", "Desc:    "), L("00 00 80 3F", "Value:   1.00"),
         L("42", "Alarm:   22 - SET: FST Alarm"), L("0A 5F F4 65", march15Text), L("03", "FST #    3"),
         L("46 53 54 33 20 68 69", ""), L("67 68 20 6C 76 6C", "Desc:    FST3 high lvl"),
         L("00 00 20 40", "Value:   2.50"),
         L("43", "Alarm:   23 - SET: User Text Alarm"), L("0A 5F F4 65", march15Text),
         L("44 6F 6F 72 20 6F 70", ""), L("65 6E 20 61 74 20 73", ""), L("74 20 34 00", "Desc:    Door open at st 4"),
         // 14 characters of description, the value in bytes 19-22
         L("44", "Alarm:   24 - SET: User Value Alarm"), L("0A 5F F4 65", march15Text),
         L("54 61 6E 6B 20 6C 65", ""), L("76 65 6C 20 6C 6F 77", "Desc:    Tank level low"),
         L("00 00 00 3F", "Value:   0.50"),
         // 2^31 seconds: a date after 2038, not an invalid time
         L("05", "Alarm:   25 - CLEARED: UNDEFINED ALARM TYPE"), L("00 00 00 80", "2038-01-19 03:14:08"),
         L(hex(Bytes(18, 0x20)), "Unused")})});
}

// A ROC Plus parameter-change event: op ID, the TLP with its value type, the
// new value in bytes 12-15 and the old one in 16-19.
TEST(RocLogs, RocPlusParameterChangeValueTypes) {
    // type is the value-type byte that follows the TLP; lines are the expected lines for the TLP
    // and the values.
    struct ValueCase {
        uint8_t type;
        Bytes values;  // bytes 12-21
        std::vector<std::string> lines;
    };
    // The bytes of -2 in four-byte little-endian form. Read with an unsigned type they give 254,
    // 65534 or 4294967294 by width.
    const Bytes minusTwo = {0xFE, 0xFF, 0xFF, 0xFF};
    // Integer types read only their width from the front of each four-byte slot: INT8 sees 7F as
    // 127 and INT16 sees 00 80 as -32768. Types 9 and 12 both print STRING, 9 as two
    // four-character texts and 12 as one ten-byte text. DOUBLE uses eight bytes and, like type 12,
    // shows only a new value. Type 20 shows all ten bytes as undefined.
    const std::vector<ValueCase> cases = {
        {0, cat({{0x05, 0, 0, 0, 0xA0, 0, 0, 0, 0, 0}}),
         {L("65 02 03 00", "TLP:     (101,2,3) - BIN"), L("05 00 00 00", "New Val: 00000101"),
          L("A0 00 00 00", "Old Val: 10100000")}},
        {1, cat({minusTwo, {0x7F, 0, 0, 0, 0, 0}}),
         {L("65 02 03 01", "TLP:     (101,2,3) - INT8"), L("FE FF FF FF", "New Val: -2"),
          L("7F 00 00 00", "Old Val: 127")}},
        {2, cat({minusTwo, {0x00, 0x80, 0, 0, 0, 0}}),
         {L("65 02 03 02", "TLP:     (101,2,3) - INT16"), L("FE FF FF FF", "New Val: -2"),
          L("00 80 00 00", "Old Val: -32768")}},
        {3, cat({minusTwo, {0, 0, 0, 0x80, 0, 0}}),
         {L("65 02 03 03", "TLP:     (101,2,3) - INT32"), L("FE FF FF FF", "New Val: -2"),
          L("00 00 00 80", "Old Val: -2147483648")}},
        {4, cat({minusTwo, minusTwo, {0, 0}}),
         {L("65 02 03 04", "TLP:     (101,2,3) - UINT8"), L("FE FF FF FF", "New Val: 254"),
          L("FE FF FF FF", "Old Val: 254")}},
        {5, cat({minusTwo, minusTwo, {0, 0}}),
         {L("65 02 03 05", "TLP:     (101,2,3) - UINT16"), L("FE FF FF FF", "New Val: 65534"),
          L("FE FF FF FF", "Old Val: 65534")}},
        {6, cat({minusTwo, minusTwo, {0, 0}}),
         {L("65 02 03 06", "TLP:     (101,2,3) - UINT32"), L("FE FF FF FF", "New Val: 4294967294"),
          L("FE FF FF FF", "Old Val: 4294967294")}},
        {7, cat({twoHalf, one, {0, 0}}),
         {L("65 02 03 07", "TLP:     (101,2,3) - FLOAT"), L("00 00 20 40", "New Val: 2.50"),
          L("00 00 80 3F", "Old Val: 1.00")}},
        {8, cat({{0x01, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x0C, 0x00, 0, 0}}),
         {L("65 02 03 08", "TLP:     (101,2,3) - Containing TLP"), L("01 00 0D 00", "New TLP: (1,0,13)"),
          L("01 00 0C 00", "Old TLP: (1,0,12)")}},
        {9, cat({{0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x59, 0x5A, 0, 0}}),
         {L("65 02 03 09", "TLP:     (101,2,3) - STRING"), L("41 42 43 44", "New:     ABCD"),
          L("57 58 59 5A", "Old:     WXYZ")}},
        {12, chars("Meter A1", 10),
         {L("65 02 03 0C", "TLP:     (101,2,3) - STRING"), L("4D 65 74 65 72 20 41", ""),
          L("31 00 00", "New:     Meter A1")}},
        {16, cat({{0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0}}),
         {L("65 02 03 10", "TLP:     (101,2,3) - DOUBLE"), L("00 00 00 00 00 00 F8 3F", "New Val: 1.50")}},
        {17, cat({plusMarch15, {0xC0, 0x5D, 0xF4, 0x65}, {0, 0}}),
         {L("65 02 03 11", "TLP:     (101,2,3) - TIME"), L("0A 5F F4 65", "New Time:" + march15Text),
          L("C0 5D F4 65", "Old Time:2024-03-15 14:40:00")}},
        {20, Bytes(10, 0x33), {L(hex(Bytes(10, 0x33)), "UNDEFINED DATA TYPE!")}},
    };
    for (const auto& c : cases) {
        // A head of count 1, start 48 (0x30) and current 49 precedes one 22-byte record. The
        // record holds event type 1, the time, op ID OP1, TLP (101,2,3) and the type byte, then
        // the ten value bytes.
        const Bytes data = cat({{0x01, 0x30, 0x00, 0x31, 0x00, 0x01}, plusMarch15, {0x4F, 0x50, 0x31, 0x65, 0x02, 0x03, c.type},
                                c.values});
        std::vector<std::string> lines = {L("01", "Number of Events Req: 1"), L("30 00", "Start Event Index:    48"),
                                          L("31 00", "Current Event Index:  49"),
                                          L("01", "Event:   48 - Parameter Change Event"), L("0A 5F F4 65", march15Text),
                                          L("4F 50 31", "Op ID:   OP1")};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const Bytes f = reply(119, data);
        Session s;
        // The value type in the message names the failing case.
        expectLines(decodeRoc(s, traceLine('R', f)), replyPage(f, "119: ROCPlus Request Event Log Data", lines),
                    "value type " + std::to_string(c.type));
    }
}

// Opcode 119 records are a type byte, a four-byte time and seventeen bytes laid out by type, 22 in
// all, numbered from index 1 to 9. System events hold a code and sixteen-byte text. FST events
// hold a number, a float, ten-byte text and two spare bytes. User events hold an op ID, a code and
// thirteen-byte text. Calibrate events hold an op ID, a TLP, raw and calibrated floats and three
// spare bytes.
TEST(RocLogs, RocPlusEvents) {
    const Bytes system = cat({{0x02}, plusMarch15, {0x91}, chars("Power fail", 16)});
    const Bytes fst = cat({{0x03}, plusMarch15, {0x02}, hundred, chars("Pump 2 on", 10), {0x00, 0x00}});
    // Code 0x98 has a name, while 0x0A in the next record reads UNDEFINED.
    const Bytes user = cat({{0x04}, plusMarch15, {0x4F, 0x50, 0x31, 0x98}, chars("Reset counts", 13)});
    const Bytes userOther = cat({{0x04}, plusMarch15, {0x4F, 0x50, 0x31, 0x0A}, chars("", 13)});
    // Power-lost and clock-set events show only their second time; the thirteen zero bytes after
    // it get no line.
    const Bytes powerLost = cat({{0x05}, plusMarch15, {0xC0, 0x5D, 0xF4, 0x65}, Bytes(13, 0)});
    const Bytes clockSet = cat({{0x06}, plusMarch15, plusMarch15, Bytes(13, 0)});
    const Bytes calibrate = cat({{0x07}, plusMarch15, {0x4F, 0x50, 0x31, 0x03, 0x00, 0x0E}, half, one, {0, 0, 0}});
    // Type 0 and type 9 both show all seventeen bytes as one unused line, differing only in the
    // event name.
    const Bytes none = cat({{0x00}, plusMarch15, Bytes(17, 0)});
    const Bytes unknown = cat({{0x09}, plusMarch15, Bytes(17, 0)});
    runCases({logCase(
        "one event of each other type", 119, "119: ROCPlus Request Event Log Data",
        cat({{0x09, 0x01, 0x00, 0x0A, 0x00}, system, fst, user, userOther, powerLost, clockSet, calibrate, none, unknown}),
        join({{L("09", "Number of Events Req: 9"), L("01 00", "Start Event Index:    1"),
               L("0A 00", "Current Event Index:  10")},
              {L("02", "Event:   1 - System Event"), L("0A 5F F4 65", march15Text), L("91", "All Power Removed"),
               L("50 6F 77 65 72 20 66", ""), L("61 69 6C 00 00 00 00", ""), L("00 00", "Desc:    Power fail")},
              {L("03", "Event:   2 - FST Event"), L("0A 5F F4 65", march15Text), L("02", "FST #    2"),
               L("00 00 C8 42", "Value:   100.00"), L("50 75 6D 70 20 32 20", ""), L("6F 6E 00", "Desc:    Pump 2 on"),
               L("00 00", "Spare")},
              // user events: operator in bytes 5-7, the code in byte 8, the description from byte 9
              {L("04", "Event:   3 - User Event"), L("0A 5F F4 65", march15Text), L("4F 50 31", "Oper ID: OP1"),
               L("98", "Reserved for ROC800 only"), L("52 65 73 65 74 20 63", ""),
               L("6F 75 6E 74 73 00", "Desc:    Reset counts")},
              {L("04", "Event:   4 - User Event"), L("0A 5F F4 65", march15Text), L("4F 50 31", "Oper ID: OP1"),
               L("0A", "UNDEFINED"), L("00 00 00 00 00 00 00", ""), L("00 00 00 00 00 00", "Desc:    ")},
              {L("05", "Event:   5 - Power Lost Event"), L("0A 5F F4 65", march15Text),
               L("C0 5D F4 65", "Event time:  2024-03-15 14:40:00")},
              {L("06", "Event:   6 - Clock Set Event"), L("0A 5F F4 65", march15Text),
               L("0A 5F F4 65", "Event time:  " + march15Text)},
              {L("07", "Event:   7 - Calibrate Verify Event"), L("0A 5F F4 65", march15Text),
               L("4F 50 31", "Oper ID: OP1"), L("03 00 0E", "TLP:     (3,0,14)"), L("00 00 00 3F", "Raw Val: 0.50"),
               L("00 00 80 3F", "Cal Val: 1.00"), L("00 00 00", "Spare")},
              {L("00", "Event:   8 - No Event"), L("0A 5F F4 65", march15Text), L(hex(Bytes(17, 0)), "Unused")},
              {L("09", "Event:   9 - UNDEFINED EVENT TYPE"), L("0A 5F F4 65", march15Text),
               L(hex(Bytes(17, 0)), "Unused")}}))});
}

}  // namespace
}  // namespace pex::test
