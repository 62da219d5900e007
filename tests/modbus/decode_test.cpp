// Modbus traces in, "Parsed" page out. Check codes in the traces were computed
// separately; every expected line is written from the decoder's documented texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/pagetest.h"
#include "protocols/modbus/ModbusCode.h"
#include "protocols/modbus/ModbusDM.h"

namespace pex {
namespace {

using test::decodeText;
using test::expectLines;
using test::pageLines;

// A line over message bytes: the bytes, padded to column 27, then the text.
std::string H(std::string hex, const std::string& text) {
    // Hex shorter than 25 characters is padded to column 27; longer hex keeps two blanks before
    // the text.
    hex.resize(std::max<size_t>(27, hex.size() + 2), ' ');
    return hex + text;
}
// A header line that covers no bytes: 27 blanks, then the text.
std::string I(const std::string& text) { return std::string(27, ' ') + text; }
// A plain line.
std::string P(const std::string& text) { return text; }
// The driver's extraneous block of up to 20 bytes.
std::string Xtra(const std::string& hex, int count) { return hex + "   (extraneous:" + std::to_string(count) + ")"; }
const std::string B = " ";  // blank line after each message

// Every row lands in set "Test", the set that useMap selects.
OffsetRow row(int32_t start, int32_t end, int32_t offset, std::string type, std::string swap = "NO SWAP") {
    OffsetRow r;
    r.OffsetSet = "Test";
    r.StartRegister = start;
    r.EndRegister = end;
    r.Offset = offset;
    r.RegisterType = std::move(type);
    r.SwapMode = std::move(swap);
    return r;
}

// Defaults: no map, RTU framing and a CRC check. lrc switches the check to a single LRC byte.
struct Case {
    const char* name;
    std::string trace;
    std::vector<std::string> expected;
    std::vector<OffsetRow> map = {};
    ModbusEncodingType encoding = ModbusRTU;
    bool lrc = false;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Installs the rows as a shared map on the session options and selects set "Test", the name that
// row gives them.
void useMap(Session& s, const std::vector<OffsetRow>& rows) {
    auto map = std::make_shared<ModbusDM>();
    map->setRows(rows);
    s.options.modbusMap = map;
    s.options.modbus.offsetSet = "Test";
}

// Encoding and check are set on every run, and the map only when the case has rows, all before the
// trace is decoded.
void runCase(const Case& c, Session& s) {
    s.options.modbus.encoding = c.encoding;
    s.options.modbus.checkLRC = c.lrc;
    if (!c.map.empty()) useMap(s, c.map);
    decodeText(s, protocolMODBUS, c.trace);
}

// Polls two registers from 10 (00 0A) on RTU 1. The response is read against this poll, so its
// values are labelled 10 and 11. When a map row covers them, its offset is added once; for
// example, row(0, 99, 1) turns start 5 into 6.
const std::string readQ10 = H("01 03 00 0A 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 2");
// Polls from register 0. Its CRC is C4 0B. With lrc set, the single check byte is FA, the two's
// complement of 01+03+00+00+00+02 = 06. Error lines give the expected and received codes and
// length 6, the bytes before the check.
const std::string readQ0 = H("01 03 00 00 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 0 Count: 2");
// Response header without a length. Decoded responses append ".  LEN: n" from their byte-count
// byte, while unpaired responses print it bare.
const std::string resp3 = "Resp: RTU: 1 FC: 3 Read Output (Holding) Registers";

// Without a map, registers read as unsigned 16-bit, so 00 01 FF FF gives 1 and 65535. A SIGN
// 32-BIT row joins them as 0x0001FFFF = 131071, and a swapped 16-bit 12 34 reads 0x3412 = 13330.
// Coil bits print from the highest point down, so 05 (binary 101) sets points 2 and 0. A FLOAT row
// reads 41 20 00 00 as 10.00, and a DOUBLE row reads 40 09 21 FB 54 44 2D 18 as 3.1416. A frame
// with the wrong function, no poll, a bad check or cut short is printed again as one extraneous
// block.
const std::vector<Case> rtuCases = {
    {"registers without a map",
     "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n",
     {readQ10, H("E4 09", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"), I("Qty 2 of 16-bit integer registers"),
      H("00 01", "10: 1"), H("FF FF", "11: 65535"), H("AA 43", "CRC"), B}},
    {"signed 32-bit row",
     "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n",
     {readQ10, H("E4 09", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"), I("Qty 1 of 32-bit integer registers"),
      H("00 01 FF FF", "10: 131071"), H("AA 43", "CRC"), B},
     {row(10, 11, 0, "SIGN 32-BIT")}},
    {"16-bit register with swapped bytes",
     "Q: 01 03 00 0A 00 01 A4 08\nR: 01 03 02 12 34 B5 33\n",
     {H("01 03 00 0A 00 01", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 1"),
      H("A4 08", "CRC"), B, H("01 03 02", resp3 + ".  LEN: 2"), I("Qty 1 of 16-bit integer registers (SWAP BYTES)"),
      H("12 34", "10: 13330"), H("B5 33", "CRC"), B},
     {row(10, 10, 0, "UNSIGN 16-BIT", "SWAP BYTE")}},
    {"coils, bit 0 is the first point",
     "Q: 01 01 00 00 00 03 7C 0B\nR: 01 01 01 05 91 8B\n",
     {H("01 01 00 00 00 03", "Query:  RTU: 1 FC: 1 Read Output (Coil) Status Start: 0 Count: 3"), H("7C 0B", "CRC"), B,
      H("01 01 01", "Resp: RTU: 1 FC: 1 Read Output (Coil) Status.  LEN: 1"), H("05", "2: 1  1: 0  0: 1  "),
      H("91 8B", "CRC"), B}},
    {"exception response",
     "Q: 01 03 00 00 00 02 C4 0B\nR: 01 83 02 C0 F1\n",
     {readQ0, H("C4 0B", "CRC"), B, H("01 83 02", "EXCEPTION Response:  RTU: 1 Error #2 Illegal data access"),
      H("C0 F1", "CRC"), B}},
    {"response with another function code than the poll",
     "Q: 01 03 00 00 00 02 C4 0B\nR: 01 04 02 00 01 78 F0\n",
     {readQ0, H("C4 0B", "CRC"), B, H("01 04 02", "Resp: RTU: 1 FC: 4 Read Input Registers"),
      P("Expected FC: 3. Cannot parse!"), Xtra("01 04 02 00 01 78 F0", 7), B}},
    {"response without a poll",
     "R: 01 03 02 00 01 79 84\n",
     {H("01 03 02", resp3), P("Poll not in datastream, cannot parse!"), Xtra("01 03 02 00 01 79 84", 7), B}},
    {"byte count that does not fit the map",
     "Q: 01 03 00 00 00 02 C4 0B\nR: 01 03 0A 00 01 00 02 00 03 00 04 00 05 CF 24\n",
     {readQ0, H("C4 0B", "CRC"), B, H("01 03 0A", resp3 + ".  LEN: 10"),
      P("Received 10 bytes for 2 points.  But 4 were expected.  Modbus Offset table error?"),
      I("Qty 5 of 16-bit integer registers"), H("00 01", "0: 1"), H("00 02", "1: 2"), H("00 03", "2: 3"),
      H("00 04", "3: 4"), H("00 05", "4: 5"), H("CF 24", "CRC"), B},
     {row(0, 9, 0, "UNSIGN 32-BIT")}},
    {"CRC error",
     "Q: 01 03 00 00 00 02 C4 0C\n",
     {readQ0, H("C4 0C", "CRC error.  Expected C40B received: C40C length: 6"), Xtra("01 03 00 00 00 02 C4 0C", 8), B}},
    {"LRC check",
     "Q: 01 03 00 00 00 02 FA\n\nQ: 01 03 00 00 00 02 FB\n",
     {readQ0, H("FA", "LRC"), B, readQ0, H("FB", "LRC error.  Expected: FA received: FB length: 6"),
      Xtra("01 03 00 00 00 02 FB", 7), B},
     {}, ModbusRTU, true},
    {"individual bits",
     "Q: 01 03 00 0A 00 01 A4 08\nR: 01 03 02 A5 0F 83 10\n",
     {H("01 03 00 0A 00 01", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 1"),
      H("A4 08", "CRC"), B, H("01 03 02", resp3 + ".  LEN: 2"), I("Qty 1 of Registers as individual bits"),
      H("A5", "10/15: 1  10/14: 0  10/13: 1  10/12: 0  10/11: 0  10/10: 1  10/09: 0  10/08: 1  "),
      H("0F", "10/07: 0  10/06: 0  10/05: 0  10/04: 0  10/03: 1  10/02: 1  10/01: 1  10/00: 1  "), B,
      H("83 10", "CRC"), B},
     {row(10, 10, 0, "INDIVIDUAL BITS")}},
    {"individual bits with swapped bytes",
     "Q: 01 03 00 0A 00 01 A4 08\nR: 01 03 02 A5 0F 83 10\n",
     {H("01 03 00 0A 00 01", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 1"),
      H("A4 08", "CRC"), B, H("01 03 02", resp3 + ".  LEN: 2"),
      I("Qty 1 of Registers as individual bits (SWAP BYTES)"),
      H("A5", "10/07: 1  10/06: 0  10/05: 1  10/04: 0  10/03: 0  10/02: 1  10/01: 0  10/00: 1  "),
      H("0F", "10/15: 0  10/14: 0  10/13: 0  10/12: 0  10/11: 1  10/10: 1  10/09: 1  10/08: 1  "), B,
      H("83 10", "CRC"), B},
     {row(10, 10, 0, "INDIVIDUAL BITS", "SWAP BYTE")}},
    {"32-bit register as bits with swapped words",
     "Q: 01 03 00 0A 00 01 A4 08\nR: 01 03 04 01 02 04 08 59 09\n",
     {H("01 03 00 0A 00 01", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 10 Count: 1"),
      H("A4 08", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"),
      I("Qty 1 of Registers as individual bits (SWAP WORDS)"),
      H("01", "10/15: 0  10/14: 0  10/13: 0  10/12: 0  10/11: 0  10/10: 0  10/09: 0  10/08: 1  "),
      H("02", "10/07: 0  10/06: 0  10/05: 0  10/04: 0  10/03: 0  10/02: 0  10/01: 1  10/00: 0  "),
      H("04", "10/31: 0  10/30: 0  10/29: 0  10/28: 0  10/27: 0  10/26: 1  10/25: 0  10/24: 0  "),
      H("08", "10/23: 0  10/22: 0  10/21: 0  10/20: 0  10/19: 1  10/18: 0  10/17: 0  10/16: 0  "), B,
      H("59 09", "CRC"), B},
     {row(10, 10, 0, "INDIVIDUAL BITS", "SWAP WORD")}},
    {"Daniels time record (20 bytes, no row)",
     "Q: 01 03 00 05 00 01 94 0B\n"
     "R: 01 03 14 30 31 2D 4A 61 6E 2D 32 30 31 36 20 31 32 3A 33 34 3A 35 36 DD D0\n",
     {H("01 03 00 05 00 01", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 5 Count: 1"),
      H("94 0B", "CRC"), B, H("01 03 14", resp3 + ".  LEN: 20"), I("Qty 1 of 20-byte registers (Daniels)"),
      H("30 31 2D 4A 61 6E 2D 32", ""), H("30 31 36 20 31 32 3A 33", ""), H("34 3A 35 36", "5: 01-Jan-2016 12:34:56"),
      H("DD D0", "CRC"), B}},
    {"Daniels event and alarm records",
     "Q: 01 03 00 07 00 14 F4 04\n"
     "R: 01 03 28 02 00 00 07 47 F1 20 00 46 1F A0 00 3F C0 00 00 40 10 00 00\n"
     "   00 01 00 08 00 00 00 00 00 00 00 00 BF 80 00 00 00 00 00 00 DC C3\n",
     {H("01 03 00 07 00 14", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 7 Count: 20"),
      H("F4 04", "CRC"), B, H("01 03 28", resp3 + ".  LEN: 40"), I("Qty 2 of 20-byte registers (Daniels)"),
      H("02 00 00 07", "7:  EVENT: Flags: 0200, Register: 7"),
      H("47 F1 20 00 46 1F A0 00", "Timestamp: 01/02/16  12:34:56"),
      H("3F C0 00 00 40 10 00 00", "Old Val: 1.50, New Val: 2.25"),
      H("00 01 00 08", "8:  ALARM: Flags: 0001, Register: 8"),
      H("00 00 00 00 00 00 00 00", "Timestamp: 00/00/00  00:00:00"),
      H("BF 80 00 00 00 00 00 00", "Old Val: -1.00, New Val: 0.00"), H("DC C3", "CRC"), B},
     {row(7, 8, 0, "DANIEL EVENT")}},
    {"Enron history, operator and alarm records",
     "Q: 01 03 00 64 00 01 C5 D5\n"
     "R: 01 03 14 47 A2 1C 00 47 F0 75 80 3F 80 00 00 C0 20 00 00 49 74 24 00 91 98\n\n"
     "Q: 02 03 00 C8 00 01 05 C7\n"
     "R: 02 03 14 00 10 00 05 47 C5 49 00 47 89 8B 80 40 40 00 00 40 80 00 00 2B B5\n\n"
     "Q: 03 03 01 2C 00 01 45 DD\n"
     "R: 03 03 14 00 01 00 06 48 66 6D C0 47 F0 9F 80 41 48 00 00 00 00 00 00 F4 77\n",
     {H("01 03 00 64 00 01", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 100 Count: 1"),
      H("C5 D5", "CRC"), B, H("01 03 14", resp3 + ".  LEN: 20"), I("Qty 1 of 20-byte Enron History records"),
      H("47 A2 1C 00 47 F0 75 80", "100:  Timestamp: 08:30:00  12/31/15"), H("3F 80 00 00", "1st Val: 1.00"),
      H("C0 20 00 00", "2nd Val: -2.50"), H("49 74 24 00", "3rd Val: 1,000,000.00"), H("91 98", "CRC"), B,
      H("02 03 00 C8 00 01", "Query:  RTU: 2 FC: 3 Read Output (Holding) Registers Start: 200 Count: 1"),
      H("05 C7", "CRC"), B, H("02 03 14", "Resp: RTU: 2 FC: 3 Read Output (Holding) Registers.  LEN: 20"),
      I("Qty 1 of 20-byte Enron Operator Event records"), H("00 10 00 05", "200:  Event: Flags: 0010, Register: 5"),
      H("47 C5 49 00 47 89 8B 80", "Timestamp: 07/04/23  10:10:10"),
      H("40 40 00 00 40 80 00 00", "Old Val: 3.00, New Val: 4.00"), H("2B B5", "CRC"), B,
      H("03 03 01 2C 00 01", "Query:  RTU: 3 FC: 3 Read Output (Holding) Registers Start: 300 Count: 1"),
      H("45 DD", "CRC"), B, H("03 03 14", "Resp: RTU: 3 FC: 3 Read Output (Holding) Registers.  LEN: 20"),
      I("Qty 1 of 20-byte Enron Alarm Event records"), H("00 01 00 06", "Alarm: Flags: 0001, Register: 6"),
      H("48 66 6D C0 47 F0 9F 80", "Timestamp: 12/31/99  23:59:59"),
      H("41 48 00 00 00 00 00 00", "Value: 12.50, Unused: 0.00"), H("F4 77", "CRC"), B},
     {row(100, 100, 0, "ENRON HISTORY"), row(200, 200, 0, "ENRON OPERATOR EVENT"),
      row(300, 300, 0, "ENRON ALARM EVENT")}},
    {"float, double, signed 16 and 64 bits with an offset",
     "Q: 01 03 00 00 00 02 C4 0B\nR: 01 03 04 41 20 00 00 EF C5\n\n"
     "Q: 02 03 00 02 00 04 E5 FA\nR: 02 03 08 40 09 21 FB 54 44 2D 18 A9 B9\n\n"
     "Q: 03 03 00 06 00 01 65 E9\nR: 03 03 02 FF FE 01 F4\n\n"
     "Q: 04 03 00 07 00 04 F5 9D\nR: 04 03 08 FF FF FF FF FF FF FF FF C5 9F\n\n"
     "Q: 01 06 00 01 41 20 00 00 CF F1\n",
     {H("01 03 00 00 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 40001 Count: 2"),
      H("C4 0B", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"), I("Qty 1 of 32-bit float registers"),
      H("41 20 00 00", "40001: 10.00"), H("EF C5", "CRC"), B,
      H("02 03 00 02 00 04", "Query:  RTU: 2 FC: 3 Read Output (Holding) Registers Start: 40003 Count: 4"),
      H("E5 FA", "CRC"), B, H("02 03 08", "Resp: RTU: 2 FC: 3 Read Output (Holding) Registers.  LEN: 8"),
      I("Qty 1 of 64-bit double precision float"), H("40 09 21 FB 54 44 2D 18", "40003: 3.1416"), H("A9 B9", "CRC"), B,
      H("03 03 00 06 00 01", "Query:  RTU: 3 FC: 3 Read Output (Holding) Registers Start: 40007 Count: 1"),
      H("65 E9", "CRC"), B, H("03 03 02", "Resp: RTU: 3 FC: 3 Read Output (Holding) Registers.  LEN: 2"),
      I("Qty 1 of 16-bit integer registers"), H("FF FE", "40007: -2"), H("01 F4", "CRC"), B,
      H("04 03 00 07 00 04", "Query:  RTU: 4 FC: 3 Read Output (Holding) Registers Start: 40008 Count: 4"),
      H("F5 9D", "CRC"), B, H("04 03 08", "Resp: RTU: 4 FC: 3 Read Output (Holding) Registers.  LEN: 8"),
      I("Qty 1 of 64-bit integer registers"), H("FF FF FF FF FF FF FF FF", "40008: -1"), H("C5 9F", "CRC"), B,
      // a float register written with function 6 takes four data bytes
      H("01 06 00 01", "Query:  RTU: 1 FC: 6 Preset Single Register (Write) - Register: 1"),
      I("Qty 1 of 32-bit float registers"), H("41 20 00 00", "40002: 10.00"), H("CF F1", "CRC"), B},
     {row(0, 1, 40001, "FLOAT"), row(2, 5, 40001, "DOUBLE"), row(6, 6, 40001, "SIGN 16-BIT"),
      row(7, 10, 40001, "SIGN 64-BIT")}},
    {"write functions and their responses",
     "Q: 01 05 00 AC FF 00 4C 1B\nR: 01 05 00 AC FF 00 4C 1B\n\n"
     "Q: 01 06 00 01 00 03 98 0B\nR: 01 06 00 01 00 03 98 0B\n\n"
     "Q: 01 0F 00 13 00 0A 02 CD 01 72 CB\nR: 01 0F 00 13 00 0A 24 09\n\n"
     "Q: 01 10 00 01 00 02 04 00 0A 01 02 92 30\nR: 01 10 00 01 00 02 10 08\n\n"
     "Q: 01 16 00 04 00 F2 00 25 67 EE\nR: 01 16 00 04 00 F2 00 25 67 EE\n",
     {H("01 05 00 AC", "Query:  RTU: 1 FC: 5 Force Single Coil (Write) - Coil: 172"), H("FF 00", "Force Coil: FF00"),
      H("4C 1B", "CRC"), B, H("01 05 00 AC", "Resp: RTU: 1 FC: 5 Force Single Coil (Write).  Coil: 172"),
      H("FF 00", "Force Coil: FF00"), H("4C 1B", "CRC"), B,
      H("01 06 00 01", "Query:  RTU: 1 FC: 6 Preset Single Register (Write) - Register: 1"),
      I("Qty 1 of 16-bit integer registers"), H("00 03", "1: 3"), H("98 0B", "CRC"), B,
      H("01 06 00 01", "Resp: RTU: 1 FC: 6 Preset Single Register (Write). Register: 1"),
      I("Qty 1 of 16-bit integer registers"), H("00 03", "1: 3"), H("98 0B", "CRC"), B,
      H("01 0F 00 13 00 0A 02", "Query:  RTU: 1 FC: 15 Force Multiple Coils (Write) Start: 19 Count: 10 LEN: 2"),
      H("CD", "26: 1  25: 1  24: 0  23: 0  22: 1  21: 1  20: 0  19: 1  "), H("01", "28: 0  27: 1  "),
      H("72 CB", "CRC"), B,
      H("01 0F 00 13 00 0A", "Resp: RTU: 1 FC: 15 Force Multiple Coils (Write). Register: 19. Qty: 10"),
      H("24 09", "CRC"), B,
      H("01 10 00 01 00 02 04", "Query:  RTU: 1 FC: 16 Preset Multiple Registers (Write) Start: 1 Count: 2 LEN: 4"),
      I("Qty 2 of 16-bit integer registers"), H("00 0A", "1: 10"), H("01 02", "2: 258"), H("92 30", "CRC"), B,
      H("01 10 00 01 00 02", "Resp: RTU: 1 FC: 16 Preset Multiple Registers (Write). Register: 1. Qty: 2"),
      H("10 08", "CRC"), B,
      H("01 16 00 04", "Query:  RTU: 1 FC: 22 Mask Write 4X Register Register: 4"),
      H("00 F2", "AND MASK: 0000000011110010"), H("00 25", " OR MASK: 0000000000100101"), H("67 EE", "CRC"), B,
      H("01 16 00 04", "Resp: RTU: 1 FC: 22 Mask Write 4X Register. Register: 4"),
      H("00 F2", "AND MASK: 0000000011110010"), H("00 25", " OR MASK: 0000000000100101"), H("67 EE", "CRC"), B}},
    {"offset applied once to the start and the values",
     "Q: 01 03 00 05 00 02 D4 0A\nR: 01 03 04 00 07 00 08 4A 34\n",
     {H("01 03 00 05 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 6 Count: 2"),
      H("D4 0A", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"), I("Qty 2 of 16-bit integer registers"),
      H("00 07", "6: 7"), H("00 08", "7: 8"), H("4A 34", "CRC"), B},
     {row(0, 99, 1, "UNSIGN 16-BIT")}},
    {"coil functions numbered by the coil rows",
     "Q: 01 01 00 00 00 03 7C 0B\nR: 01 01 01 05 91 8B\n",
     {H("01 01 00 00 00 03", "Query:  RTU: 1 FC: 1 Read Output (Coil) Status Start: 1 Count: 3"), H("7C 0B", "CRC"), B,
      H("01 01 01", "Resp: RTU: 1 FC: 1 Read Output (Coil) Status.  LEN: 1"), H("05", "3: 1  2: 0  1: 1  "),
      H("91 8B", "CRC"), B},
     {row(0, 99, 40001, "UNSIGN 16-BIT"), row(0, 99, 1, "COIL/DISCRETE")}},
    {"functions 7 and 8 with their protocol lengths",
     "Q: 01 07 41 E2\nR: 01 07 6D E3 DD\n\nQ: 01 08 00 00 12 34 ED 7C\nR: 01 08 00 00 12 34 ED 7C\n",
     {H("01 07", "Query:  RTU: 1 FC: 7 Read Exception Status"), H("41 E2", "CRC"), B,
      H("01 07", "Resp: RTU: 1 FC: 7 Read Exception Status"), H("6D", ""), H("E3 DD", "CRC"), B,
      H("01 08 00 00 12 34", "Query:  RTU: 1 FC: 8 Diagnostics - Diag code: 0 Data: 4660"), H("ED 7C", "CRC"), B,
      H("01 08", "Resp: RTU: 1 FC: 8 Diagnostics"), H("00 00 12 34", ""), H("ED 7C", "CRC"), B}},
    {"frame cut short: no stale bytes of the message before",
     "Q: 01 03 00 00 00 02 C4 0B\n\nQ: 01 03\n",
     {readQ0, H("C4 0B", "CRC"), B, H("01 03", ""), P("Message too short: 2 bytes received, 8 bytes expected"),
      Xtra("01 03", 2), B}},
    {"response cut short inside its data",
     "Q: 01 03 00 00 00 02 C4 0B\nR: 01 03 04 00 01\n",
     {readQ0, H("C4 0B", "CRC"), B, H("01 03 04 00 01", ""), P("Message too short: 5 bytes received, 9 bytes expected"),
      Xtra("01 03 04 00 01", 5), B}},
    {"an X line after a query is the response",
     "Q: 01 03 00 0A 00 02 E4 09\nX: 01 03 04 00 01 FF FF AA 43\n",
     {readQ10, H("E4 09", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"), I("Qty 2 of 16-bit integer registers"),
      H("00 01", "10: 1"), H("FF FF", "11: 65535"), H("AA 43", "CRC"), B}},
};

// Parameterised over the RTU cases; a failing line names its case.
class RtuCases : public ::testing::TestWithParam<Case> {};

// Each case decodes into a fresh session, so no map or pending poll carries over from the case
// before.
TEST_P(RtuCases, PageMatches) {
    Session s;
    runCase(GetParam(), s);
    expectLines(pageLines(s), GetParam().expected, GetParam().name);
}

// One test instance per RTU case.
INSTANTIATE_TEST_SUITE_P(Modbus, RtuCases, ::testing::ValuesIn(rtuCases));

// ---- ASCII frames (LRC)

const std::string asciiQuery = "3A 30 31 30 33 30 30 30 30 30 30 30 32 46 41";  // ":010300000002FA"

// Unlike H, a dump line pads the hex to 64 columns and ends with the bar and the frame's
// characters; resize also cuts hex longer than 64.
std::string dumpLine(const std::string& hex, const std::string& chars) {
    std::string line = hex;
    line.resize(64, ' ');
    return line + "|    " + chars;
}

// An ASCII frame is a colon, hex characters and CR LF. Its dump line and a dashed line come before
// the decoded lines. A second colon before the CR LF leaves only a blank line for the first frame.
// A block that ends before CR LF is too short, with all 15 bytes extraneous. Bytes before the
// colon form their own extraneous block. An LRC error sends all 17 bytes back as extraneous.
const std::vector<Case> asciiCases = {
    {"frame with CR LF",
     "Q: " + asciiQuery + " 0D 0A\n",
     {dumpLine(asciiQuery + " 0D 0A", ":010300000002FA.."), P("----------"), readQ0, H("FA", "LRC"), B},
     {}, ModbusASCII, true},
    {"frame without terminator is skipped",
     "Q: " + asciiQuery + " " + asciiQuery + " 0D 0A\n",
     {B, dumpLine(asciiQuery + " 0D 0A", ":010300000002FA.."), P("----------"), readQ0, H("FA", "LRC"), B},
     {}, ModbusASCII, true},
    {"block ending inside the frame",
     "Q: " + asciiQuery + "\n",
     {dumpLine(asciiQuery, ":010300000002FA"), P("Message too short: the block ends before the frame's CR LF"),
      Xtra(asciiQuery, 15), B},
     {}, ModbusASCII, true},
    {"two bytes before the colon",
     // the two bytes are extraneous; the driver goes on with the frame
     "Q: 41 42 " + asciiQuery + " 0D 0A\n",
     {Xtra("41 42", 2), B, dumpLine(asciiQuery + " 0D 0A", ":010300000002FA.."), P("----------"), readQ0,
      H("FA", "LRC"), B},
     {}, ModbusASCII, true},
    {"LRC error in an ASCII frame",
     "Q: 3A 30 31 30 33 30 30 30 30 30 30 30 32 46 42 0D 0A\n",
     {dumpLine("3A 30 31 30 33 30 30 30 30 30 30 30 32 46 42 0D 0A", ":010300000002FB.."), P("----------"), readQ0,
      H("FB", "LRC error.  Expected: FA received: FB length: 6"),
      Xtra("3A 30 31 30 33 30 30 30 30 30 30 30 32 46 42 0D 0A", 17), B},
     {}, ModbusASCII, true},
};

class AsciiCases : public ::testing::TestWithParam<Case> {};

// Fresh session per case, as for the RTU cases.
TEST_P(AsciiCases, PageMatches) {
    Session s;
    runCase(GetParam(), s);
    expectLines(pageLines(s), GetParam().expected, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Modbus, AsciiCases, ::testing::ValuesIn(asciiCases));

// ---- TCP frames

const std::string tcpHeader1 = "TCP header: transaction: 0001, length: ";

// A TCP frame opens with a six-byte header: transaction, a protocol field (00 00 is accepted, 00
// 01 is not) and a length counting from the unit byte on, which is 6 for 01 03 00 00 00 02.
// Responses pair with queries by transaction whatever their order, and an answered query stops
// being outstanding. A frame running past its block waits for the next block; an X line ends the
// wait and returns the partial frame as extraneous. The length also bounds bad frames, so the next
// frame still decodes.
const std::vector<Case> tcpCases = {
    {"query",
     "Q: 00 01 00 00 00 06 01 03 00 00 00 02\n",
     {H("00 01 00 00 00 06", tcpHeader1 + "6"), readQ0, B}, {}, ModbusTCP},
    {"response split over two blocks decodes once",
     "Q: 00 01 00 00 00 06 01 03 00 00 00 02\nR: 00 01 00 00 00 07 01 03 04\n\nR: 00 01 FF FF\n",
     {H("00 01 00 00 00 06", tcpHeader1 + "6"), readQ0, B, H("00 01 00 00 00 07", tcpHeader1 + "7"),
      H("01 03 04", resp3 + ".  LEN: 4"), I("Qty 2 of 16-bit integer registers"), H("00 01", "0: 1"),
      H("FF FF", "1: 65535"), B},
     {}, ModbusTCP},
    {"not a TCP header",
     "Q: 00 01 00 01 00 06 01 03 00 00 00 02\n",
     {P("This block does not appear to be ModbusTCP.  Perhaps Modbus RTU?"),
      Xtra("00 01 00 01 00 06 01 03 00 00 00 02", 12), B},
     {}, ModbusTCP},
    {"unknown function: the rest of the unit as hex, next frame intact",
     "Q: 00 02 00 00 00 05 01 2B 0E 01 00 00 03 00 00 00 06 01 03 00 00 00 02\n",
     {H("00 02 00 00 00 05", "TCP header: transaction: 0002, length: 5"),
      H("01 2B", "Query:  RTU: 1 FC: 43 Unknown function code"), H("0E 01 00", ""), B,
      H("00 03 00 00 00 06", "TCP header: transaction: 0003, length: 6"), readQ0, B},
     {}, ModbusTCP},
    {"responses pair by transaction, whatever their order",
     "Q: 00 01 00 00 00 06 01 03 00 00 00 02\n\nQ: 00 02 00 00 00 06 01 03 00 0A 00 02\n\n"
     "R: 00 02 00 00 00 07 01 03 04 00 01 00 02\n\nR: 00 01 00 00 00 07 01 03 04 00 03 00 04\n",
     {H("00 01 00 00 00 06", tcpHeader1 + "6"), readQ0, B,
      H("00 02 00 00 00 06", "TCP header: transaction: 0002, length: 6"), readQ10, B,
      H("00 02 00 00 00 07", "TCP header: transaction: 0002, length: 7"), H("01 03 04", resp3 + ".  LEN: 4"),
      I("Qty 2 of 16-bit integer registers"), H("00 01", "10: 1"), H("00 02", "11: 2"), B,
      H("00 01 00 00 00 07", tcpHeader1 + "7"), H("01 03 04", resp3 + ".  LEN: 4"),
      I("Qty 2 of 16-bit integer registers"), H("00 03", "0: 3"), H("00 04", "1: 4"), B},
     {}, ModbusTCP},
    {"a response to nothing keeps its length; the next frame of the block decodes",
     "Q: 00 01 00 00 00 06 01 03 00 00 00 02\n\n"
     "R: 00 09 00 00 00 05 01 03 02 00 05 00 01 00 00 00 07 01 03 04 00 03 00 04\n",
     {H("00 01 00 00 00 06", tcpHeader1 + "6"), readQ0, B,
      H("00 09 00 00 00 05", "TCP header: transaction: 0009, length: 5"), H("01 03 02", resp3),
      P("Poll not in datastream, cannot parse!"), H("00 05", ""), B,
      H("00 01 00 00 00 07", tcpHeader1 + "7"), H("01 03 04", resp3 + ".  LEN: 4"),
      I("Qty 2 of 16-bit integer registers"), H("00 03", "0: 3"), H("00 04", "1: 4"), B},
     {}, ModbusTCP},
    {"an answered query is no longer outstanding; a function mismatch keeps the length",
     "Q: 00 01 00 00 00 06 01 03 00 00 00 02\n\nR: 00 01 00 00 00 05 01 04 02 00 05\n\n"
     "R: 00 01 00 00 00 07 01 03 04 00 03 00 04\n",
     {H("00 01 00 00 00 06", tcpHeader1 + "6"), readQ0, B, H("00 01 00 00 00 05", tcpHeader1 + "5"),
      H("01 04 02", "Resp: RTU: 1 FC: 4 Read Input Registers"), P("Expected FC: 3. Cannot parse!"), H("00 05", ""),
      B, H("00 01 00 00 00 07", tcpHeader1 + "7"), H("01 03 04", resp3),
      P("Poll not in datastream, cannot parse!"), H("00 03 00 04", ""), B},
     {}, ModbusTCP},
    {"an X line ends an incomplete frame",
     "Q: 00 01 00 00 00 06 01 03\n\nX: 01 02\n\nQ: 00 02 00 00 00 06 01 03 00 0A 00 02\n",
     {Xtra("00 01 00 00 00 06 01 03", 8), B, P("X: 01 02 "),
      H("00 02 00 00 00 06", "TCP header: transaction: 0002, length: 6"), readQ10, B},
     {}, ModbusTCP},
    {"unit shorter than its function needs",
     "Q: 00 01 00 00 00 04 01 03 00 00\n",
     {H("00 01 00 00 00 04", tcpHeader1 + "4"), H("01 03 00 00", ""),
      P("Message too short: 4 bytes received, 6 bytes expected"), B},
     {}, ModbusTCP},
};

class TcpCases : public ::testing::TestWithParam<Case> {};

// A fresh session per case, so no outstanding transaction carries over between cases.
TEST_P(TcpCases, PageMatches) {
    Session s;
    runCase(GetParam(), s);
    expectLines(pageLines(s), GetParam().expected, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Modbus, TcpCases, ::testing::ValuesIn(tcpCases));

// ---- swap modes on 32- and 64-bit values: bytes 01 02 03 04 (05 06 07 08)

struct SwapCase {
    // mode is the row's swap text and header the suffix it adds to the quantity line. value32 and
    // value64 are the decimal values read from bytes 01..04 and 01..08.
    const char* mode;
    const char* header;
    const char* value32;
    const char* value64;
};

// DWORD swaps change only 64-bit values: each gives the same 32-bit result as the mode without
// DWORD. SWAP DWORD, WORD, BYTE reverses all eight bytes, just like LSB.
const SwapCase swapCases[] = {
    {"NO SWAP", "", "16909060", "72623859790382856"},                                    // 01020304, 0102030405060708
    {"LSB", " (BYTES LSB)", "67305985", "578437695752307201"},                           // 04030201, 0807060504030201
    {"SWAP BYTE", " (SWAP BYTES)", "33620995", "144401074084972551"},                    // 02010403, 0201040306050807
    {"SWAP WORD", " (SWAP WORDS)", "50594050", "217299790240154886"},                    // 03040102, 0304010207080506
    {"SWAP WORD, BYTE", " (SWAP WORDS, BYTES)", "67305985", "289077004534744581"},       // 04030201, 0403020108070605
    {"SWAP DWORD", " (SWAP DWORDS)", "16909060", "361984551007945476"},                  // 01020304, 0506070801020304
    {"SWAP DWORD, WORD", " (SWAP DWORDS, WORDS)", "50594050", "506660481457717506"},     // 03040102, 0708050603040102
    {"SWAP DWORD, BYTE", " (SWAP DWORDS, BYTES)", "33620995", "433761765302535171"},     // 02010403, 0605080702010403
    {"SWAP DWORD, WORD, BYTE", " (SWAP DWORDS, WORDS, BYTES)", "67305985", "578437695752307201"},
};

// Each mode gets a fresh session whose map applies it to a 32-bit row at 0-1 and a 64-bit row at
// 16-19. The second poll starts at 00 10 = 16, inside the 64-bit row.
TEST(ModbusSwap, ThirtyTwoAndSixtyFourBitValues) {
    for (const auto& c : swapCases) {
        Session s;
        useMap(s, {row(0, 1, 0, "UNSIGN 32-BIT", c.mode), row(16, 19, 0, "UNSIGN 64-BIT", c.mode)});
        decodeText(s, protocolMODBUS,
                   "Q: 01 03 00 00 00 02 C4 0B\nR: 01 03 04 01 02 03 04 5B 3C\n\n"
                   "Q: 02 03 00 10 00 04 45 FF\nR: 02 03 08 01 02 03 04 05 06 07 08 6A 57\n");
        expectLines(pageLines(s),
                    {readQ0, H("C4 0B", "CRC"), B, H("01 03 04", resp3 + ".  LEN: 4"),
                     I(std::string("Qty 1 of 32-bit integer registers") + c.header),
                     H("01 02 03 04", std::string("0: ") + c.value32), H("5B 3C", "CRC"), B,
                     H("02 03 00 10 00 04", "Query:  RTU: 2 FC: 3 Read Output (Holding) Registers Start: 16 Count: 4"),
                     H("45 FF", "CRC"), B, H("02 03 08", "Resp: RTU: 2 FC: 3 Read Output (Holding) Registers.  LEN: 8"),
                     I(std::string("Qty 1 of 64-bit integer registers") + c.header),
                     H("01 02 03 04 05 06 07 08", std::string("16: ") + c.value64), H("6A 57", "CRC"), B},
                    c.mode);
    }
}

// ---- counters, lines links, direction guessing

TEST(ModbusCounters, QueriesResponsesExceptionsAndErrors) {
    Session s;
    decodeText(s, protocolMODBUS,
               "Q: 01 03 00 00 00 02 C4 0B\nR: 01 83 02 C0 F1\n\n"  // exception
               "R: 01 03 04 00 01 FF FF AA 44\n\n"                   // CRC error
               "Q: 01 03 00 00\n");                                   // short
    const auto& st = s.parseStats;
    // The exception response, the bad CRC and the four-byte query each raise their own counter
    // once.
    EXPECT_EQ(st.exceptionResponses, 1);
    EXPECT_EQ(st.crcErrors, 1);
    EXPECT_EQ(st.shortMessages, 1);
    // Each message once: the query; the exception and the response with the CRC error (not good); the
    // short query goes back to the driver as an extraneous block.
    EXPECT_EQ(st.goodMessages[Q], 1);
    EXPECT_EQ(st.goodMessages[R], 0);
    EXPECT_EQ(st.totalMessages[Q], 1);
    EXPECT_EQ(st.totalMessages[R], 2);
    // The two extraneous blocks are the short query and the response with the bad CRC, which is
    // handed back as in the CRC error case.
    EXPECT_EQ(st.totalMessages[X], 2);
}

TEST(ModbusLinks, RtuLinesPointAtTheirBytesAsciiLinesDoNot) {
    Session s;
    decodeText(s, protocolMODBUS, "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n");
    // value line "11: 65535" covers bytes 5-6 of the response's group (01 03 04 00 01 FF FF)
    bool found = false;
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i) {
        // plainText strips the page's markup before the text is searched.
        if (OutputPage::plainText(s.parsed.line(i)).find("11: 65535") == std::string::npos) continue;
        found = true;
        EXPECT_EQ(s.parsed.row(i).LineIndex, 5);
        EXPECT_EQ(s.parsed.row(i).LineCount, 2);
    }
    EXPECT_TRUE(found);

    Session a;
    a.options.modbus.encoding = ModbusASCII;
    a.options.modbus.checkLRC = true;
    decodeText(a, protocolMODBUS, "Q: " + asciiQuery + " 0D 0A\n");
    for (int32_t i = 0; i < a.parsed.lineCount(); ++i)
        if (OutputPage::plainText(a.parsed.line(i)).find("Query:") != std::string::npos) {
            // An ASCII Query line carries an empty link: index 0, count 0.
            EXPECT_EQ(a.parsed.row(i).LineIndex, 0);
            EXPECT_EQ(a.parsed.row(i).LineCount, 0);
        }
}

TEST(ModbusDirection, UndirectedBlocksFollowTheLastMessage) {
    Session s;
    ModbusDecoder dec(s);
    // Replaces the Q stream with the given bytes, all undirected (U), so each message starts at
    // index 0; returns the count, so n - 1 is the last index.
    auto put = [&](std::initializer_list<uint8_t> bytes) {
        s.traceData[Q].data.clear();
        for (uint8_t b : bytes) s.traceData[Q].data.push_back(byteRecord{0, 0, U, 0, b});
        return static_cast<int32_t>(bytes.size());
    };
    // beginParse prepares the decoder before its first message.
    dec.beginParse();
    int32_t extraneous = 0;
    // at the start of a run: a query
    int32_t n = put({0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B});
    // parseMessage returns the number of bytes it used; an undirected frame at the start of a run
    // is taken as a query.
    EXPECT_EQ(dec.parseMessage(Q, 0, n - 1, extraneous), 8);
    EXPECT_TRUE(s.modbusLastWasQuery);
    // directly after a query: a response
    n = put({0x01, 0x03, 0x04, 0x00, 0x01, 0xFF, 0xFF, 0xAA, 0x43});
    EXPECT_EQ(dec.parseMessage(Q, 0, n - 1, extraneous), 9);
    EXPECT_FALSE(s.modbusLastWasQuery);
    // directly after a response: a query again
    n = put({0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B});
    EXPECT_EQ(dec.parseMessage(Q, 0, n - 1, extraneous), 8);
    const auto lines = pageLines(s);
    // Called directly, the decoder adds no blank separators: the response header follows the
    // query's CRC line at index 2, and the page ends on the last CRC line.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], readQ0);
    EXPECT_EQ(lines[2], H("01 03 04", resp3 + ".  LEN: 4"));
    EXPECT_EQ(lines.back(), H("C4 0B", "CRC"));
    // Every byte was used, so none was counted as extraneous.
    EXPECT_EQ(extraneous, 0);
}

TEST(ModbusTcp, IncompleteFrameAsksForMore) {
    Session s;
    s.options.modbus.encoding = ModbusTCP;
    ModbusDecoder dec(s);
    dec.beginParse();
    // Eight bytes: a full header announcing 6 more bytes, but only two of them present.
    for (uint8_t b : {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03}) s.traceData[Q].data.push_back(byteRecord{0, 0, Q, 0, b});
    int32_t extraneous = 0;
    EXPECT_LT(dec.parseMessage(Q, 0, 7, extraneous), 0);  // length 6 asks for 12 bytes
    EXPECT_LT(dec.parseMessage(Q, 0, 3, extraneous), 0);  // header itself incomplete
    // Asking for more bytes neither adds page lines nor counts extraneous bytes.
    EXPECT_EQ(extraneous, 0);
    EXPECT_EQ(s.parsed.lineCount(), 0);
}

// ---- search and extract

TEST(ModbusSearch, ValueAndHeaderLinesAreMarked) {
    // The pair puts 00 01 in register 10 and FF FF in register 11 of RTU 1.
    const std::string trace = "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n";
    // Collects the plain text of every line carrying the emphasis mark.
    auto marked = [](const Session& s) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
            if (s.parsed.line(i).find(markEmphasis) != std::string_view::npos)
                out.push_back(OutputPage::plainText(s.parsed.line(i)));
        return out;
    };
    {
        Session s;  // register 11 of any RTU
        s.search.searchMode = searchProtocol;
        s.search.criteria.searchIndexEnabled = true;
        s.search.criteria.searchIndex = 11;
        decodeText(s, protocolMODBUS, trace);
        // Only the value line of register 11 is marked, not the message headers.
        EXPECT_EQ(marked(s), std::vector<std::string>{H("FF FF", "11: 65535")});
        EXPECT_TRUE(s.search.searchMatchFound);
    }
    {
        Session s;  // register 11 of RTU 2 only: nothing
        s.search.searchMode = searchProtocol;
        s.search.criteria.searchIndexEnabled = true;
        s.search.criteria.searchIndex = 11;
        s.search.criteria.searchRtuFilter = true;
        // Register 11 is only read from RTU 1, so restricting the search to RTU 2 leaves no match
        // and the found flag stays false.
        s.search.criteria.searchRtuToOrFrom = 2;
        decodeText(s, protocolMODBUS, trace);
        EXPECT_TRUE(marked(s).empty());
        EXPECT_FALSE(s.search.searchMatchFound);
    }
    {
        Session s;  // messages to RTU 1: the query header only
        s.search.searchMode = searchProtocol;
        s.search.criteria.searchRtuFilter = true;
        // A filter on messages to RTU 1 marks only the query's header line.
        s.search.criteria.searchRtuTo = 1;
        decodeText(s, protocolMODBUS, trace);
        EXPECT_EQ(marked(s), std::vector<std::string>{readQ10});
    }
    {
        Session s;  // to or from RTU 1: both headers
        s.search.searchMode = searchProtocol;
        s.search.criteria.searchRtuFilter = true;
        // To-or-from matches both the query to RTU 1 and the response from it, so both headers are
        // marked; with no index set, value lines stay unmarked.
        s.search.criteria.searchRtuToOrFrom = 1;
        decodeText(s, protocolMODBUS, trace);
        EXPECT_EQ(marked(s), (std::vector<std::string>{readQ10, H("01 03 04", resp3 + ".  LEN: 4")}));
    }
}

TEST(ModbusExtract, RegisterValuesAndQueries) {
    // The same poll and response twice, so each pair adds one extraction row.
    const std::string trace =
        "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n\n"
        "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n";
    Session s;
    s.search.extract.extractActive = true;
    // Extracts register 11 of RTU 1, whose value is FF FF, read as 65535.
    s.search.extract.extractAddress = 1;
    s.search.extract.extractIndex = 11;
    decodeText(s, protocolMODBUS, trace);
    EXPECT_EQ(s.search.extract.extractRowCount, 2);
    EXPECT_EQ(s.extracted.cell(1, 1), "65535");
    EXPECT_EQ(s.extracted.cell(1, 2), "65535");
    EXPECT_EQ(s.extracted.cell(2, 2), "0");

    Session q;
    q.search.extract.extractActive = true;
    q.search.extract.extractAddress = 1;
    // Mode 1 extracts queries instead of register values, and its cell names the function code.
    q.search.extract.modbusExtractMode = 1;
    decodeText(q, protocolMODBUS, trace);
    EXPECT_EQ(q.search.extract.extractRowCount, 2);
    EXPECT_EQ(q.extracted.cell(1, 1), "Func 3");
}

}  // namespace
}  // namespace pex
