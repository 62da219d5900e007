// Clock, general update, configurable opcodes, login, RTU status, log and
// history requests, history data and error replies.
#include "tests/roc/rocfixture.h"

namespace pex::test {
namespace {

// Each value is a 4-byte little-endian IEEE 754 single, in the byte order the expected lines show
// it, and the decoder prints it with two decimals.
const Bytes one = {0x00, 0x00, 0x80, 0x3F};     // 1.0
const Bytes twoHalf = {0x00, 0x00, 0x20, 0x40};  // 2.5
const Bytes minus = {0x00, 0x00, 0x50, 0xC0};    // -3.25
const Bytes half = {0x00, 0x00, 0x00, 0x3F};     // 0.5
const Bytes hundred = {0x00, 0x00, 0xC8, 0x42};  // 100.0
const Bytes big = {0x00, 0x50, 0x9A, 0x44};      // 1234.5
// The bytes run second, minute, hour, day, month, year: 0x1E = 30 s, 0x2D = 45 min, 0x0E = 14 h,
// 0x0F = 15th, 3 = March, and 0x18 = 24 gives 2024.
const Bytes march15 = {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18};  // 2024-03-15 14:45:30

// Builds one host-to-RTU case: the frame gets its header and CRC from query(), goes into the trace
// as a 'Q' line, and queryPage() wraps the given data lines in the header, opcode, CRC and blank
// lines the decoder writes.
Case queryCase(const char* name, uint8_t opcode, const Bytes& data, const std::string& opcodeText,
               const std::vector<std::string>& lines) {
    // The frame is built once so that the trace and the expected header and CRC lines come from
    // the same bytes.
    const Bytes f = query(opcode, data);
    return {name, traceLine('Q', f), queryPage(f, opcodeText, lines)};
}
// Same as queryCase, for an RTU-to-host frame traced as an 'R' line and expected under the "RESP:"
// header.
Case replyCase(const char* name, uint8_t opcode, const Bytes& data, const std::string& opcodeText,
               const std::vector<std::string>& lines) {
    const Bytes f = reply(opcode, data);
    return {name, traceLine('R', f), replyPage(f, opcodeText, lines)};
}

// One request and one full reply of opcode 0. The reply walks every point group in the order the
// counts give, so one count that is off shifts every later line.
TEST(RocOpcodes, GeneralUpdate) {
    // Counts: 2 DI, 0 TDI, 7 AI (5 diagnostic values and 2 entries), one of each other group.
    const Bytes data = cat({{0x02, 0x00, 0x07, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x10, 0x00,
                             0x00, 0x01},
                            one, twoHalf, minus, half, hundred,
                            {0x03, 0x04},
                            {0x07}, one, {0x08}, twoHalf,
                            hundred, twoHalf, big, half,
                            {0x09, 0xA0, 0x86, 0x01, 0x00}, twoHalf, hundred,
                            {0x1F}, one, twoHalf,
                            big,
                            {0x0A}, half,
                            {0x0B}, one,
                            {0x05},
                            {0x01}});
    // The 16-bit fields are little-endian, so "02 01" reads as 0x0102 = 258 and "00 01" as 256.
    // Raw counts take 4 bytes, and A0 86 01 00 = 0x000186A0 = 100000. Meter and tank totals print
    // with a thousands separator, so 1234.5 shows as "1,234.50". The selection line keeps its
    // trailing blank because the comparison is exact.
    runCases({
        queryCase("request", 0, {0x05, 0x45}, "0: General Update",
                  {L("05", "Block Number: 5"), L("45", "SELECTED:  AGA PID DOs ")}),
        replyCase("data", 0, data, "0: General Update",
                  {L("02", "Number of Discrete Inputs:        2"),
                   L("00", "Number of Timed Duration Inputs:  0"),
                   L("07", "Number of Analog Inputs:          7"),
                   L("01", "Number of Meter Runs:             1"),
                   L("01", "Number of Pulse Inputs:           1"),
                   L("01", "Number of PIDs:                   1"),
                   L("01", "Number of Tanks:                  1"),
                   L("01", "Number of Analog Outputs:         1"),
                   L("01", "Number of Timed Duration Outputs: 1"),
                   L("01", "Number of Discrete Outputs:       1"),
                   L("02 01", "Alarm Pointer:        258"),
                   L("10 00", "Event Pointer:        16"),
                   L("00 01", "Hourly Hist Pointer:  256"),
                   L("00 00 80 3F", "Diagnostic Value:   1.00"),
                   L("00 00 20 40", "Diagnostic Value:   2.50"),
                   L("00 00 50 C0", "Diagnostic Value:   -3.25"),
                   L("00 00 00 3F", "Diagnostic Value:   0.50"),
                   L("00 00 C8 42", "Diagnostic Value:   100.00"),
                   L("03", "DI                 #1 = 1"),
                   L("04", "DI                 #2 = 0"),
                   L("07", "AI                 #7"),
                   L("00 00 80 3F", "Value:              1.00"),
                   L("08", "AI                 #8"),
                   L("00 00 20 40", "Value:              2.50"),
                   L("00 00 C8 42", "Meter Run #1 Current gas flow 100.00 MCF/day"),
                   L("00 00 20 40", "Meter Run #1 Current energy   2.50 MMBTU/day"),
                   L("00 50 9A 44", "Meter Run #1 Total MCF        1,234.50 since contract hr"),
                   L("00 00 00 3F", "Meter Run #1 Total BMBTU      0.50 since contract hr"),
                   L("09", "Pulse Input        #9"),
                   L("A0 86 01 00", "Raw Counts:         100000"),
                   L("00 00 20 40", "Rate (EU):          2.50"),
                   L("00 00 C8 42", "Total Today:        100.00"),
                   L("1F", "PID                #1 Status: 0x1F"),
                   L("00 00 80 3F", "Primary Setpoint:   1.00"),
                   L("00 00 20 40", "Secondary Setpoint: 2.50"),
                   L("00 50 9A 44", "Tank #: 1 Volume since contract hour: 1,234.50"),
                   L("0A", "AO                 #10"),
                   L("00 00 00 3F", "Value:              0.50"),
                   L("0B", "Timed Output       #11"),
                   L("00 00 80 3F", "Value:              1.00"),
                   L("05", "DO                 #2 = 1"),
                   L("01", "Block #1")}),
    });
}

// Opcode 7 replies and opcode 8 writes. How the decoder splits the clock bytes depends on how many
// data bytes the frame holds.
TEST(RocOpcodes, Clock) {
    // Opcode 8 uses the same six-byte time layout as the reply to opcode 7.
    const std::string read = "7: Read Real-time clock", write = "8: Write Real-time clock";
    runCases({
        // Byte 6 = 7: 0x07DF is the year 2015, and no leap-year line.
        replyCase("16-bit year", 7, {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0xDF, 0x07, 0x02}, read,
                  {L("1E 2D 0E 0F 03 DF 07", "RTU time:  2015-03-15 14:45:30"), L("02", "Weekday:   MON")}),
        replyCase("year 99", 7, {0x00, 0x00, 0x00, 0x01, 0x01, 0x63, 0x00, 0x07}, read,
                  {L("00 00 00 01 01 63", "RTU time:  1999-01-01 00:00:00"), L("00", "Leap Year: 0"),
                   L("07", "Weekday:   SAT")}),
        replyCase("year 12, weekday out of range", 7, {0x05, 0x04, 0x03, 0x02, 0x01, 0x0C, 0x03, 0x09}, read,
                  {L("05 04 03 02 01 0C", "RTU time:  2012-01-02 03:04:05"), L("03", "Leap Year: 3"),
                   L("09", "Weekday:   ???")}),
        queryCase("set, 6 bytes", 8, march15, write, {L("1E 2D 0E 0F 03 18", "RTU time:  2024-03-15 14:45:30")}),
        queryCase("set, 7 bytes with a 16-bit year", 8, cat({{0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0xE8, 0x07}}), write,
                  {L("1E 2D 0E 0F 03 E8 07", "RTU time:  2024-03-15 14:45:30")}),
        queryCase("set, 7 bytes with the leap-year count", 8, cat({march15, {0x02}}), write,
                  {L("1E 2D 0E 0F 03 18", "RTU time:  2024-03-15 14:45:30"), L("02", "Leap Year: 2")}),
        // From 8 bytes on byte 6 is the leap-year count, whatever it holds.
        queryCase("set, 8 bytes", 8, {0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0xDF, 0x07, 0x02}, write,
                  {L("1E 2D 0E 0F 03 DF", "RTU time:  2123-03-15 14:45:30"), L("07", "Leap Year: 7"),
                   L("02", "Weekday:   MON")}),
        queryCase("set, 9 bytes", 8, cat({march15, {0x00, 0x06, 0x14}}), write,
                  {L("1E 2D 0E 0F 03 18", "RTU time:  2024-03-15 14:45:30"), L("00", "Leap Year: 0"),
                   L("06", "Weekday:   FRI"), L("14", "Century:   20")}),
        replyCase("set, acknowledged", 8, {}, write, {T("Remote acknowledge")}),
    });
}

// Requests and replies of opcodes 10 and 11. The width of each value is not sent; it follows from
// the bytes left over after the header, divided by the number of locations.
TEST(RocOpcodes, ConfigurableOpcodeTables) {
    // Both opcodes share the header of table number, start location and location count.
    const std::string read = "10: Configurable Opcode Read", write = "11: Configurable Opcode Write";
    // The three header lines every write case here starts with: table 0, start 10, four locations.
    const std::vector<std::string> head = {L("00", "Table Number: 0"), L("0A", "Start Location: 10"),
                                           L("04", "Number of Locations: 4")};
    // Takes the vector by value, so each call prepends the header to its own copy.
    auto withHead = [&](std::vector<std::string> values) {
        values.insert(values.begin(), head.begin(), head.end());
        return values;
    };
    // Only read replies carry a 4-byte signed table version: FE FF FF FF = -2. The remaining bytes
    // are shared among the locations. Six bytes over 3 locations gives 16-bit values, and 4 bytes
    // over 1 gives one 32-bit value. Sixteen bytes over 2 gives 64-bit values: 0x0000000112345678
    // = 4600387192, and 0x8000000000000001 prints unsigned as 9223372036854775809. In the writes,
    // 12 bytes over 4 locations gives 3-byte values, and only the first byte of each is shown.
    // Three bytes for 4 locations gives one note line. With a count of zero, the trailing 0xFF
    // produces no line.
    runCases({
        queryCase("read request", 10, {0x02, 0x05, 0x03}, read,
                  {L("02", "Table Number: 2"), L("05", "Start Location: 5"), L("03", "Number of Locations: 3")}),
        replyCase("read data, 16-bit values", 10, {0x02, 0x05, 0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x02, 0x00,
                                                   0x03, 0x00},
                  read,
                  {L("02", "Table Number: 2"), L("05", "Start Location: 5"), L("03", "Number of Locations: 3"),
                   L("FE FF FF FF", "Table Version: -2"), L("01 00", "value 5 = 1"), L("02 00", "value 6 = 2"),
                   L("03 00", "value 7 = 3")}),
        replyCase("read data, a 32-bit value", 10, {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12},
                  read,
                  {L("00", "Table Number: 0"), L("00", "Start Location: 0"), L("01", "Number of Locations: 1"),
                   L("01 00 00 00", "Table Version: 1"), L("78 56 34 12", "value 0 = 305419896")}),
        replyCase("read data, 64-bit values", 10,
                  {0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0x00, 0x01,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
                  read,
                  {L("00", "Table Number: 0"), L("00", "Start Location: 0"), L("02", "Number of Locations: 2"),
                   L("01 00 00 00", "Table Version: 1"), L("78 56 34 12 01 00 00 00", "value 0 = 4600387192"),
                   L("01 00 00 00 00 00 00 80", "value 1 = 9223372036854775809")}),
        queryCase("write, 4 locations of 2 bytes", 11, {0x00, 0x0A, 0x04, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00},
                  write,
                  withHead({L("10 00", "value 10 = 16"), L("20 00", "value 11 = 32"), L("30 00", "value 12 = 48"),
                            L("40 00", "value 13 = 64")})),
        queryCase("write, 3-byte values show their first byte", 11, {0x00, 0x0A, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                                     0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C},
                  write,
                  withHead({L("01 02 03", "value 10 = 1"), L("04 05 06", "value 11 = 4"), L("07 08 09", "value 12 = 7"),
                            L("0A 0B 0C", "value 13 = 10")})),
        queryCase("write, fewer value bytes than locations", 11, {0x00, 0x0A, 0x04, 0x01, 0x02, 0x03}, write,
                  withHead({L("01 02 03", "Fewer value bytes (3) than locations (4)")})),
        queryCase("write, no location", 11, {0x00, 0x0A, 0x00, 0xFF}, write,
                  {L("00", "Table Number: 0"), L("0A", "Start Location: 10"), L("00", "Number of Locations: 0")}),
        replyCase("write acknowledged", 11, {}, write, {T("Remote acknowledge")}),
    });
}

// Text fields: columns of 7 bytes, byte 0 left out, 1-31 as [XX], 128-255 as Latin-1.
TEST(RocOpcodes, LoginAndTextFields) {
    // The operator ID takes 3 bytes and the password a little-endian 16-bit number (E8 03 = 1000,
    // 10 27 = 10000). The access level takes whatever bytes remain.
    const std::string login = "17: Login Request";
    // The long access level spans two hex columns; only its last column carries the text. E9 comes
    // out as the UTF-8 é and 7F passes unchanged. One byte left where the 2-byte password belongs
    // gives a note instead of a value, and an empty login request gives no data lines at all.
    runCases({
        queryCase("login", 17, {0x4C, 0x4F, 0x49, 0xE8, 0x03, 0x31}, login,
                  {L("4C 4F 49", "Operator ID:  LOI"), L("E8 03", "Password:     1000"), L("31", "Access Level: 1")}),
        queryCase("login with a long access level", 17,
                  {0x4A, 0x00, 0x09, 0x10, 0x27, 0x41, 0xE9, 0x7F, 0x42, 0x43, 0x44, 0x45, 0x46}, login,
                  {L("4A 00 09", "Operator ID:  J[09]"), L("10 27", "Password:     10000"),
                   L("41 E9 7F 42 43 44 45", ""), L("46", "Access Level: A\xC3\xA9\x7F" "BCDEF")}),
        queryCase("login without a password", 17, {0x4C, 0x4F, 0x49, 0xE8}, login,
                  {L("4C 4F 49", "Operator ID:  LOI"), L("E8", "Not decoded: the next field needs 2 bytes, 1 left")}),
        // The fields are there as far as N reaches: no note when no byte is left.
        queryCase("login of the operator only", 17, {0x41, 0x42, 0x43}, login, {L("41 42 43", "Operator ID:  ABC")}),
        queryCase("login without data", 17, {}, login, {}),
        replyCase("login acknowledged", 17, {}, login, {T("Remote acknowledge")}),
    });
}

// One opcode 103 reply of 102 bytes, and one of 103 bytes whose longer product ID pushes the later
// fields out of the frame.
TEST(RocOpcodes, RtuStatus) {
    // Pads a text field with NUL bytes to its fixed width. resize would also cut a longer string,
    // though none of the strings here is longer.
    auto text = [](const std::string& chars, size_t size) {
        Bytes b(chars.begin(), chars.end());
        b.resize(size, 0);
        return b;
    };
    // Power-off time and power-on time, six bytes each in the clock layout, then the manual and
    // alarm status bytes.
    const Bytes head = {0x00, 0x00, 0x0C, 0x01, 0x02, 0x18, 0x1E, 0x2D, 0x0E, 0x0F, 0x03, 0x18, 0x01, 0x80};
    // 14 header bytes + three 20-byte texts + unit and group + a 20-byte station name + a 6-byte
    // current time = 14 + 60 + 2 + 20 + 6 = 102.
    const Bytes data = cat({head, text("FB107", 20), text("HW 2.1", 20), text("FW 3.05", 20), {0x03, 0x01},
                            text("North Yard", 20), march15});
    // The size decides the layout the decoder picks, so the fixture must hit 102 exactly.
    ASSERT_EQ(data.size(), 102u);
    // Lines common to both status cases, because the 14-byte head is the same in both.
    const std::vector<std::string> headLines = {
        L("00 00 0C 01 02 18", "Last Power Off:  2024-02-01 12:00:00"),
        L("1E 2D 0E 0F 03 18", "Last Power ON:   2024-03-15 14:45:30"), L("01", "Manual Status:   0x01"),
        L("80", "Alarm Status:    0x80")};
    // Copied so the short case can add its own lines while headLines stays intact for the long
    // case.
    std::vector<std::string> lines = headLines;
    // Each 20-byte text is shown in columns of 7 + 7 + 6 bytes, and only the last column carries
    // the decoded text, with the trailing NULs dropped.
    lines.insert(lines.end(), {L("46 42 31 30 37 00 00", ""), L("00 00 00 00 00 00 00", ""),
                               L("00 00 00 00 00 00", "Product ID:   FB107"),
                               L("48 57 20 32 2E 31 00", ""), L("00 00 00 00 00 00 00", ""),
                               L("00 00 00 00 00 00", "Hardware ID:  HW 2.1"),
                               L("46 57 20 33 2E 30 35", ""), L("00 00 00 00 00 00 00", ""),
                               L("00 00 00 00 00 00", "Firmware      FW 3.05"), L("03 01", "Unit: 3 Group:1"),
                               L("4E 6F 72 74 68 20 59", ""), L("61 72 64 00 00 00 00", ""),
                               L("00 00 00 00 00 00", "Station Name: North Yard"),
                               L("1E 2D 0E 0F 03 18", "Current Time:    2024-03-15 14:45:30")});
    // From 103 data bytes on the product ID has 40 characters.
    const Bytes longStatus = cat({head, text("ROC809", 40), text("HW", 20), text("FW", 20), {0x03, 0x01},
                                  text("North", 7)});
    // 14 + 40 + 20 + 20 + 2 + 7 = 103. Only 7 bytes of the station name are left, and no current
    // time follows.
    ASSERT_EQ(longStatus.size(), 103u);
    // Starts from the same head lines, since the long layout only changes the fields after the
    // head.
    std::vector<std::string> longLines = headLines;
    // The 40-byte product ID splits into five full columns of 7 bytes (35) and a last column of 5.
    longLines.push_back(L("52 4F 43 38 30 39 00", ""));
    for (int i = 0; i < 4; ++i) longLines.push_back(L("00 00 00 00 00 00 00", ""));
    // The station name needs 20 bytes but only 7 remain, so the decoder writes a note and stops.
    // No current time line follows.
    longLines.insert(longLines.end(),
                     {L("00 00 00 00 00", "Product ID:   ROC809"), L("48 57 00 00 00 00 00", ""),
                      L("00 00 00 00 00 00 00", ""), L("00 00 00 00 00 00", "Hardware ID:  HW"),
                      L("46 57 00 00 00 00 00", ""), L("00 00 00 00 00 00 00", ""),
                      L("00 00 00 00 00 00", "Firmware      FW"), L("03 01", "Unit: 3 Group:1"),
                      L("4E 6F 72 74 68 00 00", "Not decoded: the next field needs 20 bytes, 7 left")});
    // Both replies use the same opcode text; only their data length tells them apart.
    runCases({replyCase("status", 103, data, "103: RTU Status", lines),
              replyCase("status with a long product ID", 103, longStatus, "103: RTU Status", longLines)});
}

// Log requests, where the start pointer is little-endian (05 01 = 0x0105 = 261), and opcode 139
// history requests and replies.
TEST(RocOpcodes, LogAndHistoryRequests) {
    // Opcode 139 is used both for the point lists and for the values.
    const std::string history = "139: History Information Data";
    // The first byte picks the command. With 1, the segment, index, history type, period count,
    // timestamp flag, point count and one byte per point follow. With 0, only the segment follows.
    // Any other command stops after the segment, which is why the trailing 0xFF gets no line. A
    // history type out of range prints "UNKNOWN!" but decoding goes on. In replies the index is
    // labelled "Current Index". When the timestamp flag is set, a 4-byte timestamp comes before
    // the values. Each value is 4 bytes little-endian: 40 E2 01 00 = 0x0001E240 = 123456.
    runCases({
        queryCase("alarm log request", 121, {0x0A, 0x05, 0x01}, "121: Request Alarm Log Data",
                  {L("0A", "Number of Alarms Req: 10"), L("05 01", "Start Alarm Pointer:  261")}),
        queryCase("event log request", 122, {0x0A, 0x05, 0x00}, "122: Request Event Log Data",
                  {L("0A", "Number of Events Req: 10"), L("05 00", "Start Event Pointer:  5")}),
        queryCase("ROC Plus alarm log request", 118, {0x02, 0x14, 0x00}, "118: ROCPlus Request Alarm Log Data",
                  {L("02", "Number of Alarms Req: 2"), L("14 00", "Start Alarm Pointer:  20")}),
        queryCase("ROC Plus event log request", 119, {0x02, 0x14, 0x00}, "119: ROCPlus Request Event Log Data",
                  {L("02", "Number of Events Req: 2"), L("14 00", "Start Event Pointer:  20")}),
        queryCase("history of specified points", 139, {0x01, 0x02, 0x10, 0x00, 0x01, 0x18, 0x01, 0x02, 0x05, 0x06},
                  history,
                  {L("01", "Request specified point data"), L("02", "History Segment: 2"),
                   L("10 00", "Segment Index: 16"), L("01", "Type of history: Periodic"),
                   L("18", "Number of Time Periods: 24"), L("01", "Request Timestamps: 1"),
                   L("02", "Number of Points: 2"), L("05", "Requested Point: 5"), L("06", "Requested Point: 6")}),
        queryCase("history type out of range", 139, {0x01, 0x02, 0x10, 0x00, 0x07, 0x18, 0x00, 0x00}, history,
                  {L("01", "Request specified point data"), L("02", "History Segment: 2"),
                   L("10 00", "Segment Index: 16"), L("07", "Type of history: UNKNOWN!"),
                   L("18", "Number of Time Periods: 24"), L("00", "Request Timestamps: 0"),
                   L("00", "Number of Points: 0")}),
        queryCase("configured points", 139, {0x00, 0x03}, history,
                  {L("00", "Request configured points"), L("03", "History Segment: 3")}),
        queryCase("unknown history command", 139, {0x07, 0x02, 0xFF}, history,
                  {L("07", "Unknown command code"), L("02", "History Segment: 2")}),
        replyCase("configured points", 139, {0x00, 0x01, 0x02, 0x03, 0x04}, history,
                  {L("00", "Request configured points"), L("01", "History Segment: 1"),
                   L("02", "Number of Points: 2"), L("03", "Configured Point: 3"), L("04", "Configured Point: 4")}),
        replyCase("values with times", 139,
                  {0x01, 0x00, 0x20, 0x00, 0x01, 0x01, 0x01, 0x0A, 0x5F, 0xF4, 0x65, 0x40, 0xE2, 0x01, 0x00}, history,
                  {L("01", "Request specified point data"), L("00", "History Segment: 0"),
                   L("20 00", "Current Index: 32"), L("01", "Number of Time Periods: 1"),
                   L("01", "Request Timestamps: 1"), L("01", "Number of Points: 1"),
                   L("0A 5F F4 65", "Timestamp: 2024-03-15 14:45:30"), L("40 E2 01 00", "Value: 123456")}),
        replyCase("values without times", 139,
                  {0x01, 0x00, 0x20, 0x00, 0x01, 0x00, 0x02, 0x40, 0xE2, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}, history,
                  {L("01", "Request specified point data"), L("00", "History Segment: 0"),
                   L("20 00", "Current Index: 32"), L("01", "Number of Time Periods: 1"),
                   L("00", "Request Timestamps: 0"), L("02", "Number of Points: 2"),
                   L("40 E2 01 00", "Value: 123456"), L("01 00 00 00", "Value: 1")}),
    });
}

// Opcode 255 replies. Their layout depends on the number of data bytes.
TEST(RocOpcodes, ErrorIndicator) {
    // The same text is expected on every error code line, because the decoder gives no meaning to
    // the code itself.
    const std::string code = "Error code (meaning depends on model, use RTU documentation)";
    // Label of the byte that says where the RTU found the error in the message.
    const std::string where = "Byte in message from RTU with error";
    // Three bytes are read as code, opcode and position. Other lengths are read as pairs of code
    // and position, and an odd byte left over gets a note line.
    runCases({
        replyCase("three bytes", 255, {0x05, 0xB4, 0x02}, "255: Error Indicator",
                  {L("05", code), L("B4", "Opcoded that had error"), L("02", where)}),
        replyCase("two pairs", 255, {0x05, 0x02, 0x07, 0x03}, "255: Error Indicator",
                  {L("05", code), L("02", where), L("07", code), L("03", where)}),
        replyCase("a pair and a byte", 255, {0x05, 0x02, 0x07, 0x03, 0x09}, "255: Error Indicator",
                  {L("05", code), L("02", where), L("07", code), L("03", where),
                   L("09", "Not decoded: the next field needs 2 bytes, 1 left")}),
    });
    // The lines reference their own byte, so an error mark lands on it.
    Session s;
    // Decodes the three-byte error reply so the parsed rows can be checked against the page lines.
    decodeRoc(s, traceLine('R', reply(255, {0x05, 0xB4, 0x02})));
    // Row 4 must map to exactly one page line, index 8, so that a mark on that row highlights only
    // that line.
    EXPECT_EQ(s.parsed.row(4).LineIndex, 8);
    EXPECT_EQ(s.parsed.row(4).LineCount, 1);
}

}  // namespace
}  // namespace pex::test
