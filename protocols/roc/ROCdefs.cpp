/*
 * Maps the numeric codes of ROC and ROC Plus frames to the texts the decoder prints: opcodes,
 * weekdays, General Update selection flags, history commands, the alarm and event records of both
 * record formats, value types and built-in point types. Almost every lookup goes through one of
 * two helpers. One does a linear search over sparse (code, text) pairs and the other does a
 * bounds-checked index into a dense array. Both return a fallback chosen by the caller for codes
 * outside the table. All tables are function-local statics, so the returned views refer to static
 * storage, and the 256-entry event table is built once on first use.
 */
#include "protocols/roc/ROCdefs.h"

#include <array>

namespace pex::roc {

namespace {

// Text of a code in a short list, or the fallback.
struct CodeText {
    int code;
    std::string_view text;
};
// Scans the pairs in order and returns the first match, so if a code were listed twice the later
// entry would never be returned; a code with no entry gives the fallback.
template <size_t N>
std::string_view lookup(const CodeText (&table)[N], int code, std::string_view fallback) {
    for (const auto& e : table)
        if (e.code == code) return e.text;
    return fallback;
}

// Only indices 0..N-1 reach the table; for the eight weekday names, for example, 8 and -1 both
// give the fallback.
template <size_t N>
std::string_view indexed(const std::string_view (&table)[N], int i, std::string_view fallback) {
    return i >= 0 && static_cast<size_t>(i) < N ? table[i] : fallback;
}

}  // namespace

// Each text starts with ": " so that the caller can append it straight after the printed number,
// giving for example "Opcode: 7: Read Real-time clock".
std::string_view opcodeName(int opcode) {
    static const CodeText names[] = {
        {0, ": General Update"},
        {7, ": Read Real-time clock"},
        {8, ": Write Real-time clock"},
        {10, ": Configurable Opcode Read"},
        {11, ": Configurable Opcode Write"},
        {17, ": Login Request"},
        {103, ": RTU Status"},
        {118, ": ROCPlus Request Alarm Log Data"},
        {119, ": ROCPlus Request Event Log Data"},
        {120, ": Alarm/Event Pointer Data"},
        {121, ": Request Alarm Log Data"},
        {122, ": Request Event Log Data"},
        {139, ": History Information Data"},
        {167, ": Read Contiguous TLPs"},
        {180, ": Request Parameters"},
        {181, ": Set Parameters"},
        {255, ": Error Indicator"},
    };
    return lookup(names, opcode, ": [unknown opcode]");
}

std::string_view weekdayName(int day) {
    static const std::string_view names[] = {"???", "SUN", "MON", "TUE", "WED", "THR", "FRI", "SAT"};
    return indexed(names, day, "???");
}

// Bit k selects word k, so only bits 0-6 count and bit 7 is ignored. Each word ends with a blank:
// flags 0x05 give "AGA PID ", and 0 gives an empty string.
std::string selectionWords(uint8_t flags) {
    static const char* words[] = {"AGA ", "PI ", "PID ", "TNK ", "AOs ", "TDO ", "DOs "};
    std::string out;
    for (int bit = 0; bit < 7; ++bit)
        if (flags & (1 << bit)) out += words[bit];
    return out;
}

std::string_view historyCommandText(int command) {
    // Command 0 asks for the configured points and command 1 for the data of specified points; any
    // other value, including negative ones, gives the fallback.
    static const std::string_view texts[] = {"Request configured points", "Request specified point data"};
    return indexed(texts, command, "Unknown command code");
}

std::string_view historyTypeText(int type) {
    // History types 0-2 are minute, periodic and daily; other values give the UNKNOWN text.
    static const std::string_view texts[] = {"Type of history: Minute", "Type of history: Periodic",
                                             "Type of history: Daily"};
    return indexed(texts, type, "Type of history: UNKNOWN!");
}

// ---- ROC alarm and event records

std::string_view alarmSensorText(int sensor) {
    // The sensor comes from the high nibble of the alarm byte, so it ranges 0-15; codes 0, 4 and
    // 11-14 are not listed and give ": UNDEFINED".
    static const CodeText texts[] = {
        {1, ": SENSOR DP"},        {2, ": SENSOR AP"},         {3, ": SENSOR PT"},
        {5, ": I/O POINT"},        {6, ": AGAs"},              {7, ": USER TEXT ALARM"},
        {8, ": USER VALUE ALARM"}, {9, ": MVS SENSOR"},        {10, ": SENSOR MODULE (SM)"},
        {15, ": FST ALARMS"},
    };
    return lookup(texts, sensor, ": UNDEFINED");
}

std::string_view alarmStateText(int state) {
    // The state is the low nibble, 0-15, but only 0-5 have texts; 6-15 give " - UNDEFINED".
    static const std::string_view texts[] = {" - ALARM CLEAR",       " - ALARM SET",        " - PULSE ALARM CLEAR",
                                             " - PULSE ALARM SET",   " - SRBX ALARM CLEAR", " - SRBXALARM SET"};
    return indexed(texts, state, " - UNDEFINED");
}

// The sensor selects the table and the code selects the text within it. Sensors 1, 2, 3 and 5
// share the dense point list for codes 0-7, and 6, 8, 9 and 10 use sparse lists. Sensors 7, 15 and
// any others have no table, so they always give the INVALID text.
std::string alarmCodeText(int sensor, int code) {
    static const std::string_view point[] = {"Low Alarm",   "Lo Lo Alarm",   "High Alarm",  "Hi Hi Alarm",
                                             "Rate Alarm",  "Status Change", "A/D Failure", "Manual Mode"};
    static const CodeText aga[] = {{0, "Low Alarm"},    {2, "High Alarm"},   {4, "Redundant Total Count Alarm"},
                                   {5, "Redundant Flow Alarm"}, {6, "No Flow Alarm"}, {7, "Manual Mode"}};
    static const CodeText userValue[] = {{0, "Logic Alarm"}};
    static const CodeText mvs[] = {{4, "Input Freeze Mode"},
                                   {5, "EIA-485 Fail Alarm"},
                                   {6, "Sensor Communications Fail Alarm"},
                                   {7, "Off Scan Mode"}};
    static const CodeText module[] = {{0, "Sequence Out of Order Alarm"},   {1, "Phase Discrepancy Detected Alarm"},
                                      {2, "Inconsistent Pulse Count Alarm"}, {3, "Frequency Discrepancy Alarm"},
                                      {4, "Channel A Failure Alarm"},        {5, "Channel B Failure Alarm"}};
    // An empty view is the miss marker: every table text is non-empty, and the empty fallback
    // passed to each helper is the only way text stays empty.
    std::string_view text;
    switch (sensor) {
        case 1: case 2: case 3: case 5: text = indexed(point, code, {}); break;
        case 6: text = lookup(aga, code, {}); break;
        case 8: text = lookup(userValue, code, {}); break;
        case 9: text = lookup(mvs, code, {}); break;
        case 10: text = lookup(module, code, {}); break;
        default: break;
    }
    if (!text.empty()) return std::string(text);
    // For example, sensor 6 with code 1 is not in the AGA list, so the result is "INVALID ALARM
    // CODE:  sensor code: 6 alarm code: 1".
    return "INVALID ALARM CODE:  sensor code: " + std::to_string(sensor) + " alarm code: " + std::to_string(code);
}

const EventCode& eventCode(uint8_t code) {
    // The table has one entry for every byte value, so indexing it with any uint8_t stays in
    // range. The lambda runs only once, during the static's initialisation.
    static const std::array<EventCode, 256> table = [] {
        std::array<EventCode, 256> t;
        // Codes that no call below sets keep this default, for example 17, 51, 80, 82 and 100-143.
        t.fill({ekParameterChange, "UNDEFINED Function"});
        // Writes consecutive codes from first on, one per text. For example, set(146, ekSystem,
        // three texts) fills 146, 147 and 148. None of the calls overlap, so their order does not
        // matter.
        auto set = [&t](int first, EventKind kind, std::initializer_list<std::string_view> texts) {
            int c = first;
            for (auto text : texts) t[static_cast<size_t>(c++)] = {kind, text};
        };
        set(0, ekParameterChange,
            {"Configurable Opcode", "Discrete Input Configuration Variables",
             "Discrete Output Configuration Variables", "Analog Input Configuration Variables",
             "Analog Output Configuration Variables", "Pulse Input Configuration Variables",
             "PID Configuration Variables", "AGA Configuration Variables", "AGA Point Definition",
             "AGA Switched Run Configuration Variables", "AGA Flow Rates Parameter", "Tanks – (ROC300 with ROCPAC)",
             "Clock Configuration Variables", "System Flags", "Communication Port Configuration Variables",
             "System Variables", "FSTs"});
        set(18, ekParameterChange, {"Soft Points", "Database Points", "Tasks – (ROC300 / FloBoss 407)"});
        // Codes 21-39 all carry the same generic text.
        for (int c = 21; c <= 39; ++c) t[static_cast<size_t>(c)] = {ekParameterChange, "User Defined Function"};
        set(40, ekParameterChange,
            {"Multi-Variable Sensor – (ROC300 / FloBoss 407)", "Run Parameters", "Extra Run Parameters",
             "User Lists (FloBoss only)", "Power Control", "Meter Calibration And Sampler – (FloBoss 100/500)",
             "Meter Configuration Parameters – (FloBoss 100/500)", "Meter Flow Values – (FloBoss 100/500)",
             "Mode Change (ROC300/FloBoss 407) or PID Control Parameters (FloBoss 100/500)"});
        set(49, ekOperatorText, {"Upload to Disk (INTERNAL USE ONLY)", "Download to ROC (INTERNAL USE ONLY)"});
        set(52, ekParameterChange,
            {"Battery Parameters – (FloBoss 500)", "Modbus Configuration Parameters – (FloBoss 100/500)",
             "Modbus Function Tables – (FloBoss 100/500)", "Modbus Special Function Table – (FloBoss 100/500)",
             "Analog Input Calibration", "Keypad / Log-On Security Parameters", "Revision Information",
             "Program Flash Control Parameters"});
        set(79, ekCalibration, {"Calibration Event (INTERNAL USE ONLY)"});
        set(81, ekParameterChange, {"Logic Alarm Parameters"});
        set(83, ekParameterChange, {"User Analog Values (RegFlo)", "User Discrete Values (RegFlo)"});
        set(86, ekParameterChange, {"Extended History Parameters"});
        set(144, ekSystem, {"Initialization Sequence"});
        set(145, ekPower, {"All Power Removed"});
        set(146, ekSystem,
            {"ROC Initialized From Default Values", "ROM CRC (Cyclical Redundancy Check) Mismatch",
             "Database Initialized"});
        set(149, ekParameterChange, {"Diag (Diagnostic) - Ram Changed"});
        set(150, ekSystem, {"Program FLASH Memory Event"});
        set(200, ekOperatorText, {"Clock Change Event – (FloBoss 500)"});
        set(240, ekFst, {"FST"});
        set(248, ekOperatorText, {"Text Storage"});
        return t;
    }();
    // Returned by reference into the static table, so the reference stays valid for the rest of
    // the program.
    return table[code];
}

// ---- ROC Plus alarm and event records

std::string_view plusAlarmTypeText(int type) {
    // ROC Plus alarm types 0-4; anything else gives the UNDEFINED text.
    static const std::string_view texts[] = {"No Alarm", "Parameter Alarm", "FST Alarm", "User Text Alarm",
                                             "User Value Alarm"};
    return indexed(texts, type, "UNDEFINED ALARM TYPE");
}

std::string_view plusAlarmConditionText(int condition) {
    // Thirty-four conditions, indexed 0-33, so condition 34 and above give "UNDEFINED ALARM CODE".
    static const std::string_view texts[] = {
        "Low Alarm",
        "Low Low Alarm",
        "High Alarm",
        "High High Alarm",
        "Rate Alarm",
        "Status Change",
        "Point Fail",
        "Scanning Disabled",
        "Scanning Manual",
        "Redundant Total Counts",
        "Redundant Flow Register",
        "No Flow Alarm",
        "Input Freeze Mode",
        "Sensor Communication Failure",
        "485 Communication Failure",
        "Off Scan Mode",
        "Manual Flow Inputs.",
        "Meter Temperature Failure Alarm",
        "Compressibility Calculation Alarm",
        "Sequence Out of Order",
        "Phase Discrepancy",
        "Pulse Synchronization Failure",
        "Frequency Discrepancy",
        "Pulse Input One Failure",
        "Pulse Input Two Failure",
        "Pulse Output Buffer Overrun",
        "Pulse Output Buffer Warning",
        "Relay Fault",
        "Relay Failure",
        "Static Pressure Low Limited",
        "Temperature Low Limited",
        "Analog Output Readback Error",
        "Bad Level A Pulse Stream",
        "Market Pulse Alarm",
    };
    return indexed(texts, condition, "UNDEFINED ALARM CODE");
}

std::string_view plusEventTypeText(int type) {
    // Event types 0-7.
    static const std::string_view texts[] = {"No Event",        "Parameter Change Event", "System Event",
                                             "FST Event",       "User Event",             "Power Lost Event",
                                             "Clock Set Event", "Calibrate Verify Event"};
    return indexed(texts, type, "UNDEFINED EVENT TYPE");
}

std::string_view systemEventText(int code) {
    // A sparse list with a gap at 149 and between 155 and 200; unlisted codes give "UNDEFINED".
    static const CodeText texts[] = {
        {144, "Initialization Sequence"},
        {145, "All Power Removed"},
        {146, "Initialize from defaults."},
        {147, "ROM CRC Error"},
        {148, "Database Initialization"},
        {150, "Program Flash"},
        {151, "Reserved for ROC800 only"},
        {152, "Reserved for ROC800 only"},
        {153, "Reserved for ROC800 only"},
        {154, "Smart Module Inserted"},
        {155, "Smart Module Removed"},
        {200, "Clock Set"},
        {248, "Text Message"},
        {249, "Download Configuration"},
        {250, "Upload Configuration"},
        {251, "Calibration Timeout"},
        {252, "Calibration Cancel"},
        {253, "Calibration Success"},
        {254, "MVS Reset to Factory Defaults"},
    };
    return lookup(texts, code, "UNDEFINED");
}

std::string_view userEventText(int code) {
    // Reuses the system list only for 151-153. Any other code gives "UNDEFINED" even where
    // systemEventText knows it, so 200 gives "UNDEFINED" and not "Clock Set".
    return code >= 151 && code <= 153 ? systemEventText(code) : "UNDEFINED";
}

std::string_view valueTypeWord(int code) {
    // Each word starts with ") - " so that it closes a parenthesis the caller has opened. Codes
    // 9-15 all read STRING, 16 is DOUBLE and 17 is TIME.
    static const std::string_view words[] = {
        ") - BIN",    ") - INT8",   ") - INT16",  ") - INT32",  ") - UINT8",  ") - UINT16",
        ") - UINT32", ") - FLOAT",  ") - Containing TLP",     ") - STRING", ") - STRING", ") - STRING",
        ") - STRING", ") - STRING", ") - STRING", ") - STRING", ") - DOUBLE", ") - TIME",
    };
    return indexed(words, code, {});
}

std::string_view builtInPointTypeName(int type) {
    // A sparse list: gaps such as 8, 18, 21-31 and 123 give "not used". Several codes, for example
    // 32, 33, 35 and 36, share one name.
    static const CodeText names[] = {
        {0, "Configurable Opcode"},
        {1, "Discrete Input"},
        {2, "Discrete Output"},
        {3, "Analog Input"},
        {4, "Analog Output"},
        {5, "Pulse Input"},
        {6, "PID"},
        {7, "AGA Flow Parameters"},
        {9, "Local Display Panel"},
        {10, "AGA Flow Value"},
        {11, "Tank Parameters"},
        {12, "ROC Clock"},
        {13, "System Flag"},
        {14, "Communication Port"},
        {15, "System Variables"},
        {16, "FST Parameters"},
        {17, "Soft Point Parameter"},
        {19, "Database Parameters"},
        {20, "ROC Tasks"},
        {32, "GridManager/GridBoss Parameters"},
        {33, "GridManager/GridBoss Parameters"},
        {35, "GridManager/GridBoss Parameters"},
        {36, "GridManager/GridBoss Parameters"},
        {40, "MVS"},
        {41, "Run Parameters"},
        {42, "Extra Run Parameters"},
        {43, "User List"},
        {44, "Power Control"},
        {45, "Meter Calibration and Sampler"},
        {46, "Meter Configuration Parameters"},
        {47, "Meter Flow Values"},
        {48, "PID Control Parameters"},
        {52, "Battery Parameters"},
        {56, "Analog Input Calibration"},
        {57, "LCD Logon Securities"},
        {59, "Flash Program Control"},
        {65, "Gas Chromatograph User Program Configuration and Status"},
        {66, "Gas Chromatograph Stream data"},
        {84, "HART Extended Point Type"},
        {85, "HART Point Type"},
        {91, "System Variables"},
        {92, "Logon Parameters"},
        {95, "Communication Ports"},
        {96, "FST Parameters"},
        {97, "FST Register Tags"},
        {98, "Soft Point Parameters"},
        {99, "Configurable Opcode"},
        {100, "Power Control Parameters"},
        {101, "Discrete Inputs"},
        {102, "Discrete Outputs"},
        {103, "Analog Inputs"},
        {104, "Analog Outputs"},
        {105, "Pulse Inputs"},
        {106, "RTD"},
        {107, "Thermocouple"},
        {108, "Multi-Variable Sensor"},
        {109, "System Analog Inputs"},
        {110, "PID Control Parameters"},
        {111, "Smapler/Odorizer Parameters"},
        {112, "Station Parameters"},
        {113, "Orifice Meter Run Configuration"},
        {114, "Orifice Meter Run Values"},
        {115, "Turbine Meter Run Configuration"},
        {116, "Turbine Meter Run Values"},
        {117, "Modbus Configuration Parameters (NOT IMPLEMENTED)"},
        {118, "Modbus Register to TLP Mapping (NOT IMPLEMENTED)"},
        {119, "Modbus Event"},
        {120, "Modbus Master Modem Configuration (NOT IMPLEMENTED)"},
        {121, "Modbus Master Table (NOT IMPLEMENTED)"},
        {122, "DS800 Configuration (NOT IMPLEMENTED)"},
        {124, "History Segment Configuration"},
        {125, "History Segment 0  Point Configuration (NOT IMPLEMENTED)"},
        {126, "History Segment 1  Point Configuration (NOT IMPLEMENTED)"},
        {127, "History Segment 2  Point Configuration (NOT IMPLEMENTED)"},
        {128, "History Segment 3  Point Configuration (NOT IMPLEMENTED)"},
        {129, "History Segment 4  Point Configuration (NOT IMPLEMENTED)"},
        {130, "History Segment 5  Point Configuration (NOT IMPLEMENTED)"},
        {131, "History Segment 6  Point Configuration (NOT IMPLEMENTED)"},
        {132, "History Segment 7  Point Configuration (NOT IMPLEMENTED)"},
        {133, "History Segment 8  Point Configuration (NOT IMPLEMENTED)"},
        {134, "History Segment 9  Point Configuration (NOT IMPLEMENTED)"},
        {135, "History Segment 10  Point Configuration (NOT IMPLEMENTED)"},
        {136, "ROC Clock"},
        {137, "Internet Configuration Parameters (NOT IMPLEMENTED)"},
        {138, "User C++ Host Parameters (NOT IMPLEMENTED)"},
    };
    return lookup(names, type, "not used");
}

}  // namespace pex::roc
