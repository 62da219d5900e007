// IEC 60870-5-104 decoder: traces in, "Parsed" page out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// A line that shows bytes: the hexadecimal column is 54 characters wide.
std::string L(std::string hex, const std::string& text) {
    // Pads with spaces up to 54 characters, or cuts a longer string down to 54, so the decoded
    // text always starts in the same column. A full row of 18 bytes takes 18×3−1 = 53 characters,
    // which leaves one space before the text. For example, "68 04 07 00 00 00" is 17 characters
    // long and gets 37 spaces. Taking hex by value lets it be resized without touching the
    // caller's string.
    hex.resize(54, ' ');
    return hex + text;
}
// A line without bytes.
std::string T(const std::string& text) { return std::string(54, ' ') + text; }
// APCI line of an I-format frame with both sequence numbers 0.
std::string I0(const std::string& lengthHex, const std::string& length) {
    // The four control octets are all 00, which the expected text shows as send seq 0 and recv seq
    // 0. The length is passed twice, as the hex octet and as its decimal reading, because nothing
    // here converts one into the other. The caller must keep the two equal, e.g. "12" with "18" or
    // "0E" with "14".
    return L("68 " + lengthHex + " 00 00 00 00", "I-Format:  send seq 0  recv seq 0  length " + length);
}
// Every expected message ends with this one-space line, bare U- and S-format frames included. A
// missing or extra message therefore shifts all later lines, and the line-by-line comparison
// catches it.
const std::string B = " ";  // separator line after each message
// Matches header rows ending in 00 01 00. The originator octet 00 gives master address 0, and the
// little-endian common address 01 00 gives remote address 1. By the same rule, 47 03 34 12 reads
// as master 3 and remote 0x1234 = 4660.
const std::string MA1 = "Master addr: 0, Remote addr: 1";
// Cause text for cause octet 03. The rows also show 83 giving "spontaneous (TEST)", so bit 7 marks
// the test flag while the low bits still carry cause 3.
const std::string SPONT = "Cause: spontaneous, P/N=0 (OK)";
// Cause text for octet 14 hex (20). The group interrogations count on from it: 19 hex (25) is
// shown as group 5 interrogation.
const std::string GI = "Cause: general interrogation, P/N=0 (OK)";
// Cause text for octet 06. When bit 6 is set, as in 47 hex (7 with P/N), the text becomes "P/N=1
// (FAIL), " with a trailing comma and space. Rows with that bit set spell the whole line out
// instead of using these constants.
const std::string ACT = "Cause: activation, P/N=0 (OK)";
// Cause text for octet 0D (13), used by the file-transfer frames. The first call-directory frame
// and the directory frame in that row carry cause 05 instead and read "request".
const std::string FT = "Cause: file transfer, P/N=0 (OK)";

// One table row: a labelled trace and the complete page the decoder must produce from it, compared
// line by line.
struct Case {
    // Passed to expectLines alongside the row's lines; the text also says which rule the row
    // covers.
    const char* name;
    // Input text with one message per line, each line starting with Q: or R: followed by hex
    // octets. An empty line (\n\n) separates groups, and the split-APDU row shows one frame
    // continuing across such a gap.
    std::string trace;
    // Every page line in order. Decoded frames are built with L, T and I0, extraneous bytes appear
    // as plain strings, and each message is closed by B.
    std::vector<std::string> expected;
};

// Builds the table once, on first call, in a function-local static and hands out a const
// reference, so the test iterates it without copying. The namespace-scope strings used inside are
// defined earlier in this file, so they are initialized before any test body calls this.
const std::vector<Case>& cases() {
    // Worked readings from the rows. S-format 0A 00 is little-endian 10 shifted right one bit,
    // giving recv seq 5, and FF FF gives 32767. I-format 02 01 0A 02 gives send 258>>1 = 129 and
    // recv 522>>1 = 261. Type octet 81 still reads as type 1. VSQ 83 sets SQ with count 3, so IOA
    // E8 03 00 = 1000 runs on to 1001 and 1002. CP56 39 30 1E 0E 25 03 18 is 0x3039 = 12345 ms,
    // minute 30, hour 14, day 5 (low five bits of 25), month 3, year 24.
    static const std::vector<Case> all = {
        {"U formats",
         "Q: 68 04 07 00 00 00\nR: 68 04 0B 00 00 00\nQ: 68 04 13 00 00 00\n"
         "R: 68 04 23 00 00 00\nQ: 68 04 43 00 00 00\nR: 68 04 83 00 00 00\n",
         {L("68 04 07 00 00 00", "U-Format:  length 4 STARTDT-ACT"), B,
          L("68 04 0B 00 00 00", "U-Format:  length 4 STARTDT-CON"), B,
          L("68 04 13 00 00 00", "U-Format:  length 4 STOPDT-ACT"), B,
          L("68 04 23 00 00 00", "U-Format:  length 4 STOPDT-CON"), B,
          L("68 04 43 00 00 00", "U-Format:  length 4 TESTFR-ACT"), B,
          L("68 04 83 00 00 00", "U-Format:  length 4 TESTFR-CON"), B}},

        {"S format, also with an ASDU behind it",
         "Q: 68 04 01 00 0A 00\nR: 68 04 01 00 FF FF\nR: 68 0A 01 00 02 00 64 00 07 00 01 00\n",
         {L("68 04 01 00 0A 00", "S-Format:  recv seq 5  length 4"), B,
          L("68 04 01 00 FF FF", "S-Format:  recv seq 32767  length 4"), B,
          L("68 0A 01 00 02 00", "S-Format:  recv seq 1  length 10"), L("64 00 07 00 01 00", MA1),
          T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: activation confirm, P/N=0 (OK)"), B}},

        {"I format of 12 bytes: header only, announced object missing",
         "R: 68 0A 02 01 0A 02 01 01 03 00 05 00\n",
         {L("68 0A 02 01 0A 02", "I-Format:  send seq 129  recv seq 261  length 10"),
          L("01 01 03 00 05 00", "Master addr: 0, Remote addr: 5"),
          T("OBJ 1: single-point, with indexes,  obj count: 1"), T(SPONT), B}},

        {"single points with addresses, type id bit 7 ignored",
         "R: 68 12 00 00 00 00 81 02 03 00 01 00 01 00 00 01 02 00 00 F1\n",
         {I0("12", "18"), L("81 02 03 00 01 00", MA1), T("OBJ 1: single-point, with indexes,  obj count: 2"), T(SPONT),
          L("01 00 00 01 02 00 00 F1", "1: = 1 "), T("2: = 1 BLOCKEDSUBSTITUTEDNOT-TOPICALINVALID"), B}},

        {"double point: bit 0 is part of the value, not an overflow",
         "R: 68 0E 00 00 00 00 03 01 14 00 01 00 0A 00 00 33\n",
         {I0("0E", "14"), L("03 01 14 00 01 00", MA1), T("OBJ 3: double-point, with indexes,  obj count: 1"), T(GI),
          L("0A 00 00 33", "10: = 3 BLOCKEDSUBSTITUTED"), B}},

        {"step position and bitstring",
         "R: 68 0F 00 00 00 00 05 01 03 00 01 00 05 00 00 85 00\n"
         "R: 68 12 00 00 00 00 07 01 03 00 01 00 07 00 00 78 56 34 12 01\n",
         {I0("0F", "15"), L("05 01 03 00 01 00", MA1), T("OBJ 5: step postion, with indexes,  obj count: 1"), T(SPONT),
          L("05 00 00 85 00", "5: = 5 TRANSIENT "), B,
          I0("12", "18"), L("07 01 03 00 01 00", MA1), T("OBJ 7: 32-bit bitstring, with indexes,  obj count: 1"),
          T(SPONT), L("07 00 00 78 56 34 12 01", "7: = 305419896 OVERFLOW"), B}},

        {"normalized, scaled and normalized without quality",
         "R: 68 10 00 00 00 00 09 01 03 00 01 00 09 00 00 FF FF 01\n"
         "R: 68 10 00 00 00 00 0B 01 03 00 01 00 0B 00 00 18 FC 40\n"
         "R: 68 0F 00 00 00 00 15 01 03 00 01 00 15 00 00 00 40\n",
         {I0("10", "16"), L("09 01 03 00 01 00", MA1), T("OBJ 9: normalized measured, with indexes,  obj count: 1"),
          T(SPONT), L("09 00 00 FF FF 01", "9: = -1 OVERFLOW"), B,
          I0("10", "16"), L("0B 01 03 00 01 00", MA1), T("OBJ 11: scaled measured, with indexes,  obj count: 1"),
          T(SPONT), L("0B 00 00 18 FC 40", "11: = -1000 NOT-TOPICAL"), B,
          I0("0F", "15"), L("15 01 03 00 01 00", MA1),
          T("OBJ 21: measured, normalized w/o quality, with indexes,  obj count: 1"), T(SPONT),
          L("15 00 00 00 40", "21: = 16384"), B}},

        {"short floats, SQ = 1: addresses counted on from the first",
         "R: 68 1C 00 00 00 00 0D 83 14 00 01 00 E8 03 00 00 00 80 3F 00 00 00 00 40 00 00 00 40 40 80\n",
         {I0("1C", "28"), L("0D 83 14 00 01 00", MA1), T("OBJ 13: short float measured, sequential,  obj count: 3"),
          T(GI), L("E8 03 00 00 00 80 3F 00 00 00 00 40 00 00 00 40 40 80", "1000: = 1.00 "), T("1001: = 2.00 "),
          T("1002: = 3.00 INVALID"), B}},

        {"integrated totals",
         "R: 68 12 00 00 00 00 0F 01 25 00 01 00 0F 00 00 A0 86 01 00 65\n"
         "R: 68 19 00 00 00 00 25 01 03 00 01 00 25 00 00 FF FF FF FF 80 39 30 1E 0E 25 03 18\n",
         {I0("12", "18"), L("0F 01 25 00 01 00", MA1), T("OBJ 15: integrated totals, with indexes,  obj count: 1"),
          T("Cause: general counter request, P/N=0 (OK)"),
          L("0F 00 00 A0 86 01 00 65", "15: = 100000  seq=5OVERLFOWADJUSTED"), B,
          I0("19", "25"), L("25 01 03 00 01 00", MA1),
          T("OBJ 37: integrated totals with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("25 00 00 FF FF FF FF 80 39 30 1E 0E 25 03 18", "37: = -1  seq=0INVALID 2024-03-05 14:30:12.345"), B}},

        {"CP24 and CP56 time tags, valid, flagged invalid and impossible",
         "R: 68 15 00 00 00 00 1E 01 03 00 01 00 64 00 00 01 39 30 1E 0E 25 03 18\n"
         "R: 68 11 00 00 00 00 02 01 03 00 01 00 65 00 00 00 40 1F 85\n"
         "R: 68 15 00 00 00 00 1F 01 03 00 01 00 66 00 00 02 00 00 00 00 01 00 18\n"
         "R: 68 11 00 00 00 00 04 01 03 00 01 00 67 00 00 01 00 00 3C\n"
         "R: 68 19 00 00 00 00 24 01 03 00 01 00 68 00 00 00 00 C0 3F 00 E8 03 8A 17 1F 0C 63\n"
         "Q: 68 14 00 00 00 00 67 01 06 00 01 00 00 00 00 60 EA 00 00 01 01 18\n"
         "Q: 68 14 00 00 00 00 67 01 06 00 01 00 00 00 00 00 00 00 00 1E 02 18\n"
         "Q: 68 14 00 00 00 00 67 01 06 00 01 00 00 00 00 00 00 00 00 1D 02 18\n",
         {I0("15", "21"), L("1E 01 03 00 01 00", MA1),
          T("OBJ 30: single-point with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("64 00 00 01 39 30 1E 0E 25 03 18", "100: = 1  2024-03-05 14:30:12.345"), B,
          I0("11", "17"), L("02 01 03 00 01 00", MA1),
          T("OBJ 2: single-point with partial timetag, with indexes,  obj count: 1"), T(SPONT),
          L("65 00 00 00 40 1F 85", "101: = 0  1899-12-30 00:05:08.000!INVALID!"), B,
          I0("15", "21"), L("1F 01 03 00 01 00", MA1),
          T("OBJ 31: double-point with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("66 00 00 02 00 00 00 00 01 00 18", "102: = 2  INVALID TIMESTAMP RECEIVED"), B,
          I0("11", "17"), L("04 01 03 00 01 00", MA1),
          T("OBJ 4: double-point with partial timetag, with indexes,  obj count: 1"), T(SPONT),
          L("67 00 00 01 00 00 3C", "103: = 1  INVALID TIMETAG RECEIVED"), B,
          I0("19", "25"), L("24 01 03 00 01 00", MA1),
          T("OBJ 36: measured short float with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("68 00 00 00 00 C0 3F 00 E8 03 8A 17 1F 0C 63", "104: = 1.50  2099-12-31 23:10:01.000 INVALID!"), B,
          I0("14", "20"), L("67 01 06 00 01 00", MA1), T("OBJ 103: CON clock sync command, with indexes,  obj count: 1"),
          T(ACT), L("00 00 00 60 EA 00 00 01 01 18", "0: INVALID TIMESTAMP RECEIVED"), B,
          I0("14", "20"), L("67 01 06 00 01 00", MA1), T("OBJ 103: CON clock sync command, with indexes,  obj count: 1"),
          T(ACT), L("00 00 00 00 00 00 00 1E 02 18", "0: INVALID TIMESTAMP RECEIVED"), B,
          I0("14", "20"), L("67 01 06 00 01 00", MA1), T("OBJ 103: CON clock sync command, with indexes,  obj count: 1"),
          T(ACT), L("00 00 00 00 00 00 00 1D 02 18", "0: 2024-02-29 00:00:00.000"), B}},

        {"commands with select and execute",
         "Q: 68 12 00 00 00 00 2D 02 06 00 01 00 01 60 00 81 02 60 00 04\n"
         "Q: 68 12 00 00 00 00 2E 02 06 00 01 00 03 60 00 0A 04 60 00 83\n"
         "Q: 68 10 00 00 00 00 2F 83 06 00 01 00 10 00 00 01 0E 11\n"
         "Q: 68 10 00 00 00 00 30 01 06 00 01 00 30 00 00 00 20 80\n"
         "Q: 68 12 00 00 00 00 32 01 06 00 01 00 32 00 00 00 00 C0 3F 01\n"
         "Q: 68 11 00 00 00 00 33 01 06 00 01 00 33 00 00 01 00 00 80\n"
         "Q: 68 15 00 00 00 00 3A 01 06 00 01 00 3A 00 00 80 39 30 1E 0E 25 03 18\n"
         "Q: 68 17 00 00 00 00 3D 01 06 00 01 00 3D 00 00 FF 7F 00 39 30 1E 0E 25 03 18\n",
         {I0("12", "18"), L("2D 02 06 00 01 00", MA1), T("OBJ 45: CON single command, with indexes,  obj count: 2"),
          T(ACT), L("01 60 00 81 02 60 00 04", "24577: ON/DEFAULT-MODE/SELECT"), T("24578: OFF/SHORT-PULSE/EXECUTE"), B,
          I0("12", "18"), L("2E 02 06 00 01 00", MA1), T("OBJ 46: CON double command, with indexes,  obj count: 2"),
          T(ACT), L("03 60 00 0A 04 60 00 83", "24579: ON/LONG-PULSE/EXECUTE"), T("24580: ERROR/DEFAULT-MODE/SELECT"), B,
          I0("10", "16"), L("2F 83 06 00 01 00", MA1), T("OBJ 47: CON regulated step command, sequential,  obj count: 3"),
          T(ACT), L("10 00 00 01 0E 11", "16: LOWER/DEFAULT-MODE/EXECUTE"), T("17: HIGHER/PERSISTENT/EXECUTE"),
          T("18: LOWER/unknown-QU/EXECUTE"), B,
          I0("10", "16"), L("30 01 06 00 01 00", MA1),
          T("OBJ 48: CON setpoint command, normalized, with indexes,  obj count: 1"), T(ACT),
          L("30 00 00 00 20 80", "48: = 8192  QL=0SELECT"), B,
          I0("12", "18"), L("32 01 06 00 01 00", MA1),
          T("OBJ 50: CON setpoint command, short float, with indexes,  obj count: 1"), T(ACT),
          L("32 00 00 00 00 C0 3F 01", "50: = 1.50  QL=1EXECUTE"), B,
          I0("11", "17"), L("33 01 06 00 01 00", MA1), T("OBJ 51: CON 32-bit bitstring, with indexes,  obj count: 1"),
          T(ACT), L("33 00 00 01 00 00 80", "51: = 2147483649"), B,
          I0("15", "21"), L("3A 01 06 00 01 00", MA1),
          T("OBJ 58: CON single command with timetag, with indexes,  obj count: 1"), T(ACT),
          L("3A 00 00 80 39 30 1E 0E 25 03 18", "58: OFF/DEFAULT-MODE/SELECT 2024-03-05 14:30:12.345"), B,
          I0("17", "23"), L("3D 01 06 00 01 00", MA1),
          T("OBJ 61: CON setpoint command, normalized, with indexes,  obj count: 1"), T(ACT),
          L("3D 00 00 FF 7F 00 39 30 1E 0E 25 03 18", "61: = 32767  QL=0EXECUTE 2024-03-05 14:30:12.345"), B}},

        {"system and parameter commands",
         "R: 68 0E 00 00 00 00 46 01 04 00 01 00 00 00 00 82\n"
         "Q: 68 0E 00 00 00 00 64 01 06 00 01 00 00 00 00 15\n"
         "Q: 68 0E 00 00 00 00 65 01 06 00 01 00 00 00 00 05\n"
         "Q: 68 0D 00 00 00 00 66 01 05 00 01 00 10 27 00\n"
         "Q: 68 0F 00 00 00 00 68 01 06 00 01 00 00 00 00 55 AA\n"
         "Q: 68 0E 00 00 00 00 69 01 06 00 01 00 00 00 00 01\n"
         "Q: 68 0E 00 00 00 00 69 01 06 00 01 00 00 00 00 07\n"
         "Q: 68 16 00 00 00 00 6B 01 06 00 01 00 00 00 00 01 00 39 30 1E 0E 25 03 18\n"
         "Q: 68 10 00 00 00 00 6E 01 06 00 01 00 6E 00 00 00 10 41\n"
         "Q: 68 12 00 00 00 00 70 01 06 00 01 00 70 00 00 00 00 80 BF 81\n"
         "Q: 68 0E 00 00 00 00 71 01 06 00 01 00 71 00 00 03\n",
         {I0("0E", "14"), L("46 01 04 00 01 00", MA1), T("OBJ 70: end of initialization, with indexes,  obj count: 1"),
          T("Cause: initialized, P/N=0 (OK)"), L("00 00 00 82", "0: REMOTE-RESET/LOCAL-PARAMETERS-CHANGED"), B,
          I0("0E", "14"), L("64 01 06 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 1"),
          T(ACT), L("00 00 00 15", "0: QOI=21"), B,
          I0("0E", "14"), L("65 01 06 00 01 00", MA1),
          T("OBJ 101: CON counter interrogation command, with indexes,  obj count: 1"), T(ACT),
          L("00 00 00 05", "0: COUNTER-INTERROGATION"), B,
          I0("0D", "13"), L("66 01 05 00 01 00", MA1), T("OBJ 102: CON read command, with indexes,  obj count: 1"),
          T("Cause: request, P/N=0 (OK)"), L("10 27 00", "10000: READ"), B,
          I0("0F", "15"), L("68 01 06 00 01 00", MA1), T("OBJ 104: fixed test pattern, with indexes,  obj count: 1"),
          T(ACT), L("00 00 00 55 AA", "0: = -21931"), B,
          I0("0E", "14"), L("69 01 06 00 01 00", MA1),
          T("OBJ 105: CON reset process command, with indexes,  obj count: 1"), T(ACT), L("00 00 00 01", "0: general reset"),
          B,
          I0("0E", "14"), L("69 01 06 00 01 00", MA1),
          T("OBJ 105: CON reset process command, with indexes,  obj count: 1"), T(ACT),
          L("00 00 00 07", "0: unknown reset process code"), B,
          I0("16", "22"), L("6B 01 06 00 01 00", MA1),
          T("OBJ 107: CON test command with timetag, with indexes,  obj count: 1"), T(ACT),
          L("00 00 00 01 00 39 30 1E 0E 25 03 18", "0: = 1 2024-03-05 14:30:12.345"), B,
          I0("10", "16"), L("6E 01 06 00 01 00", MA1),
          T("OBJ 110: CON parameter of measured, normalized value, with indexes,  obj count: 1"), T(ACT),
          L("6E 00 00 00 10 41", "110: = 4096 UNKNOWN-COI/LOCAL-PARAMETERS-CHANGED/IN-OPERATION"), B,
          I0("12", "18"), L("70 01 06 00 01 00", MA1),
          T("OBJ 112: CON parameter of measured, short float value, with indexes,  obj count: 1"), T(ACT),
          L("70 00 00 00 00 80 BF 81", "112: = -1.00 LOCAL-MANUAL-RESET/LOCAL-PARAMETERS-NO-CHANGE/NOT-IN-OPERATION"), B,
          I0("0E", "14"), L("71 01 06 00 01 00", MA1), T("OBJ 113: CON parameter activation, with indexes,  obj count: 1"),
          T(ACT), L("71 00 00 03", "113: ACT-CYCLIC-TRANSMISSION"), B}},

        {"protection events and packed single points",
         "R: 68 17 00 00 00 00 26 01 03 00 01 00 26 00 00 0A E8 03 39 30 1E 0E 25 03 18\n"
         "R: 68 18 00 00 00 00 27 01 03 00 01 00 27 00 00 03 00 0A 00 39 30 1E 0E 25 03 18\n"
         "R: 68 18 00 00 00 00 28 01 03 00 01 00 28 00 00 01 90 05 00 39 30 1E 0E 25 03 18\n"
         "R: 68 12 00 00 00 00 14 01 14 00 01 00 14 00 00 05 00 01 00 00\n",
         {I0("17", "23"), L("26 01 03 00 01 00", MA1),
          T("OBJ 38: protection event with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("26 00 00 0A E8 03 39 30 1E 0E 25 03 18", "38: = 2 ELAPSED-INVALID elapsed=1000ms 2024-03-05 14:30:12.345"), B,
          I0("18", "24"), L("27 01 03 00 01 00", MA1),
          T("OBJ 39: packed start protection events with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("27 00 00 03 00 0A 00 39 30 1E 0E 25 03 18", "39: = 3 GS/SL1  duration=10ms 2024-03-05 14:30:12.345"), B,
          I0("18", "24"), L("28 01 03 00 01 00", MA1),
          T("OBJ 40: packed output protection circuits with timetag, with indexes,  obj count: 1"), T(SPONT),
          L("28 00 00 01 90 05 00 39 30 1E 0E 25 03 18", "40: = 1 GC BLOCKEDINVALID operating=5ms 2024-03-05 14:30:12.345"),
          B,
          I0("12", "18"), L("14 01 14 00 01 00", MA1),
          T("OBJ 20: packed single-point with status, with indexes,  obj count: 1"), T(GI),
          L("14 00 00 05 00 01 00 00", "20: = 0x0005 CD=0x0001 "), B}},

        {"file transfer, with a segment longer than one line",
         "Q: 68 11 00 00 00 00 7A 01 05 00 01 00 00 00 00 00 00 00 00\n"
         "R: 68 1A 00 00 00 00 7E 01 05 00 01 00 00 00 00 01 00 00 10 00 20 39 30 1E 0E 25 03 18\n"
         "Q: 68 11 00 00 00 00 7A 01 0D 00 01 00 00 00 00 01 00 00 02\n"
         "R: 68 13 00 00 00 00 78 01 0D 00 01 00 00 00 00 01 00 00 10 00 80\n"
         "R: 68 14 00 00 00 00 79 01 0D 00 01 00 00 00 00 01 00 01 00 10 00 00\n"
         "R: 68 25 00 00 00 00 7D 01 0D 00 01 00 00 00 00 01 00 01 14 "
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13\n"
         "R: 68 12 00 00 00 00 7B 01 0D 00 01 00 00 00 00 01 00 01 03 5A\n"
         "Q: 68 11 00 00 00 00 7C 01 0D 00 01 00 00 00 00 01 00 01 23\n",
         {I0("11", "17"), L("7A 01 05 00 01 00", MA1), T("OBJ 122: call directory, with indexes,  obj count: 1"),
          T("Cause: request, P/N=0 (OK)"), L("00 00 00 00 00 00 00", "0: file=0 section=0 DEFAULT"), B,
          I0("1A", "26"), L("7E 01 05 00 01 00", MA1), T("OBJ 126: directory, with indexes,  obj count: 1"),
          T("Cause: request, P/N=0 (OK)"),
          L("00 00 00 01 00 00 10 00 20 39 30 1E 0E 25 03 18",
            "0: file=1 length=4096 STATUS=0/LAST-FILE 2024-03-05 14:30:12.345"),
          B,
          I0("11", "17"), L("7A 01 0D 00 01 00", MA1), T("OBJ 122: call directory, with indexes,  obj count: 1"), T(FT),
          L("00 00 00 01 00 00 02", "0: file=1 section=0 REQUEST-FILE"), B,
          I0("13", "19"), L("78 01 0D 00 01 00", MA1), T("OBJ 120: file ready, with indexes,  obj count: 1"), T(FT),
          L("00 00 00 01 00 00 10 00 80", "0: file=1 length=4096 FRQ=0/NEGATIVE-CONFIRM"), B,
          I0("14", "20"), L("79 01 0D 00 01 00", MA1), T("OBJ 121: section ready, with indexes,  obj count: 1"), T(FT),
          L("00 00 00 01 00 01 00 10 00 00", "0: file=1 section=1 length=4096 SRQ=0/READY"), B,
          I0("25", "37"), L("7D 01 0D 00 01 00", MA1), T("OBJ 125: segment, with indexes,  obj count: 1"), T(FT),
          L("00 00 00 01 00 01 14 00 01 02 03 04 05 06 07 08 09 0A", ""),
          L("0B 0C 0D 0E 0F 10 11 12 13", "0: file=1 section=1 segment=20"), B,
          I0("12", "18"), L("7B 01 0D 00 01 00", MA1),
          T("OBJ 123: last section, last segment, with indexes,  obj count: 1"), T(FT),
          L("00 00 00 01 00 01 03 5A", "0: file=1 section=1 SECTION-TRANSFER-WITHOUT-DEACTIVATION CHS=0x5A"), B,
          I0("11", "17"), L("7C 01 0D 00 01 00", MA1), T("OBJ 124: ack file, with indexes,  obj count: 1"), T(FT),
          L("00 00 00 01 00 01 23", "0: file=1 section=1 POSITIVE-ACK-SECTION/CHECKSUM-FAILED"), B}},

        {"causes, negative confirmation and test bit",
         "R: 68 0A 00 00 00 00 64 00 47 03 34 12\nR: 68 0A 00 00 00 00 64 00 83 00 01 00\n"
         "R: 68 0A 00 00 00 00 64 00 C8 00 01 00\nR: 68 0A 00 00 00 00 64 00 2C 00 01 00\n"
         "R: 68 0A 00 00 00 00 64 00 19 00 01 00\nR: 68 0A 00 00 00 00 64 00 27 00 01 00\n",
         {I0("0A", "10"), L("64 00 47 03 34 12", "Master addr: 3, Remote addr: 4660"),
          T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: activation confirm, P/N=1 (FAIL), "), B,
          I0("0A", "10"), L("64 00 83 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: spontaneous (TEST), P/N=0 (OK)"), B,
          I0("0A", "10"), L("64 00 C8 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: deactivation (TEST), P/N=1 (FAIL), "), B,
          I0("0A", "10"), L("64 00 2C 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: , P/N=0 (OK)"), B,
          I0("0A", "10"), L("64 00 19 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: group 5 interrogation, P/N=0 (OK)"), B,
          I0("0A", "10"), L("64 00 27 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 0"),
          T("Cause: group 2 counter request, P/N=0 (OK)"), B}},

        {"object straddling the 18-byte chunk boundary",
         "R: 68 28 00 00 00 00 24 02 14 00 01 00 0B 00 00 00 00 00 40 00 31 10 17 08 84 07 0D "
         "0C 00 00 00 00 40 40 00 31 10 17 08 84 07 0D\n",
         {I0("28", "40"), L("24 02 14 00 01 00", MA1),
          T("OBJ 36: measured short float with timetag, with indexes,  obj count: 2"), T(GI),
          L("0B 00 00 00 00 00 40 00 31 10 17 08 84 07 0D 0C 00 00", "11: = 2.00  2013-07-04 08:23:04.145"),
          L("00 00 40 40 00 31 10 17 08 84 07 0D", "12: = 3.00  2013-07-04 08:23:04.145"), B}},

        {"object count larger than the bytes hold",
         "R: 68 17 00 00 00 00 0D 83 03 00 01 00 E8 03 00 00 00 80 3F 00 00 00 00 40 00\n",
         {I0("17", "23"), L("0D 83 03 00 01 00", MA1), T("OBJ 13: short float measured, sequential,  obj count: 3"),
          T(SPONT), L("E8 03 00 00 00 80 3F 00 00 00 00 40 00", "1000: = 1.00 "), T("1001: = 2.00 "), B}},

        {"bytes beyond the announced objects",
         "R: 68 1E 00 00 00 00 64 01 07 00 01 00 00 00 00 14 EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE\n",
         {I0("1E", "30"), L("64 01 07 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 1"),
          T("Cause: activation confirm, P/N=0 (OK)"),
          L("00 00 00 14 EE EE EE EE EE EE EE EE EE EE EE EE EE EE", "0: STATION-INTERROGATION_GLOBAL"), L("EE EE", ""),
          B}},

        {"undefined type id: objects shown as bytes only",
         "R: 68 0E 00 00 00 00 11 01 03 00 01 00 01 00 00 00\n",
         {I0("0E", "14"), L("11 01 03 00 01 00", MA1), T("OBJ 17: UNDEFINED, with indexes,  obj count: 1"), T(SPONT),
          L("01 00 00 00", ""), B}},

        {"length octet below 4",
         "Q: 68 02 07 00 68 04 43 00 00 00\nR: 68 00 68 04 83 00 00 00\n",
         {L("68 02 07 00", "APDU too short:  length 2"), B, L("68 04 43 00 00 00", "U-Format:  length 4 TESTFR-ACT"), B,
          L("68 00", "APDU too short:  length 0"), B, L("68 04 83 00 00 00", "U-Format:  length 4 TESTFR-CON"), B}},

        {"bytes before the start octet",
         "Q: 01 02 68 04 43 00 00 00\n",
         {"01 02   (extraneous:2)", B, L("68 04 43 00 00 00", "U-Format:  length 4 TESTFR-ACT"), B}},

        {"no start octet: all but the last five bytes at once",
         "Q: 01 02 03 04 05 06 07\n",
         {"01 02   (extraneous:2)", B, "03 04 05 06 07   (extraneous:5)", B}},

        {"two APDUs in one line",
         "R: 68 04 01 00 02 00 68 04 43 00 00 00\n",
         {L("68 04 01 00 02 00", "S-Format:  recv seq 1  length 4"), B,
          L("68 04 43 00 00 00", "U-Format:  length 4 TESTFR-ACT"), B}},

        {"APDU split over two groups",
         "Q: 68 0E 00 00 00 00 64 01\n\nQ: 06 00 01 00 00 00 00 14\n",
         {I0("0E", "14"), L("64 01 06 00 01 00", MA1), T("OBJ 100: CON interrogation command, with indexes,  obj count: 1"),
          T(ACT), L("00 00 00 14", "0: STATION-INTERROGATION_GLOBAL"), B}},

        {"length octet promising more than the trace holds",
         "Q: 68 0E 00 00 00 00\n",
         {"68 0E 00 00 00 00   (extraneous:6)", B}},
    };
    // The framing rows fix these rules. A length octet below 4 is reported as too short and uses 2
    // + length bytes (68 02 07 00, then 68 00) before the next 68 is decoded. Object bytes are
    // listed 18 per line. In the chunk-boundary row, the 15-byte first object (3 IOA + 4 float + 1
    // quality + 7 time) fills its line together with 3 bytes of the next object, whose text sits
    // on the line with its remaining 12. A count of 3 with bytes for only 2 objects prints 2.
    return all;
}

// Runs all table rows inside this one test, each decoded into its own session.
TEST(Iec104Decode, TraceInPageOut) {
    // Iterates by const reference over the static table from cases().
    for (const auto& c : cases()) {
        // A new Session for each row, so every page is read from an object used for that row's
        // trace alone.
        Session s;
        // Decodes the whole trace text at once. The page is read only after every line has been
        // fed, so a frame split over two groups, as in the split-APDU row, is complete by then.
        decodeText(s, protocolIEC104, c.trace);
        // Compares the session's page lines with the row's expected list, passing the row's name
        // along with them.
        expectLines(pageLines(s), c.expected, c.name);
    }
}

// Real frames of a start-up: STARTDT, general interrogation, end of
// initialization, interrogated data (SQ = 1), ACT TERM and a spontaneous
// value. Bytes taken from pcaps/IEC60870-5-104/JavaRMI_and_IEC_Misc.pcap of
// ITI/ICS-Security-Tools, licensed CC BY 4.0.
TEST(Iec104Decode, RealStartUp) {
    // Twelve frames in capture order. The R side's I-frames step send seq by one (control octets
    // 00 00, 02 00, 04 00, … 0A 00, all with recv octets 02 00 = 1). The Q side's S-frames
    // acknowledge with 04 00, 08 00 and 0C 00, read as recv seq 2, 4 and 6.
    const std::string trace =
        "Q: 68 04 07 00 00 00\n"
        "R: 68 04 0B 00 00 00\n"
        "Q: 68 0E 00 00 00 00 64 01 06 01 0D 91 00 00 00 14\n"
        "R: 68 0E 00 00 02 00 46 01 04 00 0D 91 00 00 00 01\n"
        "R: 68 0E 02 00 02 00 64 01 07 01 0D 91 00 00 00 14\n"
        "Q: 68 04 01 00 04 00\n"
        "R: 68 17 04 00 02 00 01 8A 14 01 0D 91 1A 27 00 00 80 00 00 00 00 00 00 00 00\n"
        "R: 68 0E 06 00 02 00 03 01 14 01 0D 91 98 3A 00 01\n"
        "Q: 68 04 01 00 08 00\n"
        "R: 68 0E 08 00 02 00 64 01 0A 01 0D 91 00 00 00 14\n"
        "R: 68 10 0A 00 02 00 0B 81 03 00 0D 91 3F 9C 00 02 00 00\n"
        "Q: 68 04 01 00 0C 00\n";
    // The common address 0D 91, read little-endian, is 0x910D = 37133. Master address 1 comes from
    // the originator octet 01 that follows causes 06, 07, 14 and 0A in the trace.
    const std::string m1 = "Master addr: 1, Remote addr: 37133";
    // Used for the end-of-initialization and spontaneous frames, whose originator octet is 00.
    const std::string m0 = "Master addr: 0, Remote addr: 37133";
    // Heading shared by the activation, confirmation and termination of the station interrogation.
    // The three frames differ only in cause (06, 07, 0A) and in control octets.
    const std::string gi = "OBJ 100: CON interrogation command, with indexes,  obj count: 1";
    // VSQ 8A is SQ with 10 objects, so IOA 1A 27 00 = 10010 counts on to 10019, and the second
    // quality octet 80 adds INVALID. 98 3A 00 is IOA 15000 with value 1. 3F 9C 00 is IOA 39999
    // with scaled value 02 00 = 2. The end-of-initialization octet 01 reads as local manual reset
    // with parameters unchanged.
    const std::vector<std::string> expected = {
        L("68 04 07 00 00 00", "U-Format:  length 4 STARTDT-ACT"), B,
        L("68 04 0B 00 00 00", "U-Format:  length 4 STARTDT-CON"), B,
        L("68 0E 00 00 00 00", "I-Format:  send seq 0  recv seq 0  length 14"), L("64 01 06 01 0D 91", m1), T(gi),
        T(ACT), L("00 00 00 14", "0: STATION-INTERROGATION_GLOBAL"), B,
        L("68 0E 00 00 02 00", "I-Format:  send seq 0  recv seq 1  length 14"), L("46 01 04 00 0D 91", m0),
        T("OBJ 70: end of initialization, with indexes,  obj count: 1"), T("Cause: initialized, P/N=0 (OK)"),
        L("00 00 00 01", "0: LOCAL-MANUAL-RESET/LOCAL-PARAMETERS-NO-CHANGE"), B,
        L("68 0E 02 00 02 00", "I-Format:  send seq 1  recv seq 1  length 14"), L("64 01 07 01 0D 91", m1), T(gi),
        T("Cause: activation confirm, P/N=0 (OK)"), L("00 00 00 14", "0: STATION-INTERROGATION_GLOBAL"), B,
        L("68 04 01 00 04 00", "S-Format:  recv seq 2  length 4"), B,
        L("68 17 04 00 02 00", "I-Format:  send seq 2  recv seq 1  length 23"), L("01 8A 14 01 0D 91", m1),
        T("OBJ 1: single-point, sequential,  obj count: 10"), T(GI),
        L("1A 27 00 00 80 00 00 00 00 00 00 00 00", "10010: = 0 "), T("10011: = 0 INVALID"), T("10012: = 0 "),
        T("10013: = 0 "), T("10014: = 0 "), T("10015: = 0 "), T("10016: = 0 "), T("10017: = 0 "), T("10018: = 0 "),
        T("10019: = 0 "), B,
        L("68 0E 06 00 02 00", "I-Format:  send seq 3  recv seq 1  length 14"), L("03 01 14 01 0D 91", m1),
        T("OBJ 3: double-point, with indexes,  obj count: 1"), T(GI), L("98 3A 00 01", "15000: = 1 "), B,
        L("68 04 01 00 08 00", "S-Format:  recv seq 4  length 4"), B,
        L("68 0E 08 00 02 00", "I-Format:  send seq 4  recv seq 1  length 14"), L("64 01 0A 01 0D 91", m1), T(gi),
        T("Cause: active termination, P/N=0 (OK)"), L("00 00 00 14", "0: STATION-INTERROGATION_GLOBAL"), B,
        L("68 10 0A 00 02 00", "I-Format:  send seq 5  recv seq 1  length 16"), L("0B 81 03 00 0D 91", m0),
        T("OBJ 11: scaled measured, sequential,  obj count: 1"), T(SPONT), L("3F 9C 00 02 00 00", "39999: = 2 "), B,
        L("68 04 01 00 0C 00", "S-Format:  recv seq 6  length 4"), B,
    };
    // Decoded the same way as a table row, but in a Session of its own, so the counters checked
    // below come from this trace only.
    Session s;
    // Feeds all twelve lines in one call, as the table test does.
    decodeText(s, protocolIEC104, trace);
    // Checks the page first; the two counter checks follow regardless of its outcome.
    expectLines(pageLines(s), expected, "real start-up");
    // Five trace lines start with Q: (STARTDT-ACT, the interrogation and three S-frames). This
    // count must equal five, so every one of them, the S-format frames included, has to be
    // counted.
    EXPECT_EQ(s.parseStats.goodMessages[Q], 5);
    // Seven trace lines start with R:, from STARTDT-CON to the spontaneous scaled value, and all
    // seven must be counted here.
    EXPECT_EQ(s.parseStats.goodMessages[R], 7);
}

}  // namespace
}  // namespace pex::test
