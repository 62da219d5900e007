/*
 * Tables describing SuperFlo opcodes and message bodies: opcode names, the byte size of each field
 * kind, and fixed field layouts that the decoder walks in order. requestLayout and responseLayout
 * choose a layout by opcode. ioPointLayout chooses the point-specific tail of a Read I/O Point
 * response from the frame length alone. An empty Layout sends the decoder to its fallback
 * handling. Field offsets count from byte 0 of the frame, so body fields start at 4, after the
 * address, unit, length and opcode bytes.
 */
#include "protocols/superflo/superfloDefs.h"

#include <array>
#include <iterator>

#include "core/StringUtils.h"
#include "core/nametable.h"

namespace pex::superflo {

namespace {

// Sparse and in ascending code order; codes with no entry, such as 26-29 or 31, are looked up with
// unknownOpcode as the fallback. The 127 entry matches an opcode byte of 255, because the decoder
// keeps only bits 0-6.
constexpr CodeName<int> opcodeNames[] = {
    {1, "Read ID Message"},
    {2, "Read Static Parameters"},
    {3, "Write Static Parameters"},
    {4, "Read Instantaneous and Calculated Data"},
    {5, "Read I/O Point"},
    {6, "Write I/O Point"},
    {7, "Read Static2 Parameters"},
    {8, "Write Static2 Parameters"},
    {9, "Read Old Month Static2 Parameters"},
    {10, "Read Old Month Static Parameters"},
    {11, "Read Old Month Instantaneous and Calculated Data"},
    {12, "Read Extended Gas Quality Static Parameters"},
    {13, "Write Extended Gas Quality Static Parameters"},
    {14, "Read Old Month Extended Gas Quality Static Parameters"},
    {15, "Write Discrete Output"},
    {16, "Write Analog Output"},
    {17, "Read Extended Static Flow Factor Parameters"},
    {18, "Write Extended Static Flow Factor Parameters"},
    {19, "Read Old Month Extended Static Flow Factor Parameters"},
    {20, "Read Daily History"},
    {21, "Read Hourly History"},
    {22, "Read Audit Trail"},
    {23, "Read Alarm Trail"},
    {24, "Read Audit Trail with Sequence Numbers"},
    {25, "Read Alarm Trail with Sequence Numbers"},
    {30, "Set Date and Time"},
    {32, "Read Serial Port Assignments"},
    {33, "Write Serial Port Assignments"},
    {34, "Read System Parameters"},
    {35, "Write System Parameters"},
    {36, "Read Local Parameters"},
    {37, "Write Local Parameters"},
    {38, "Read Extra Parameters"},
    {39, "Write Extra Parameters"},
    {40, "Read ESD Parameters"},
    {41, "Write ESD Parameters"},
    {42, "Read K Factor Parameters"},
    {43, "Write K Factor Parameters"},
    {44, "Read Old Month K Factor Parameters"},
    {50, "Read Unit Capabilities"},
    {51, "Write Unit Configuration"},
    {52, "Enter Calibration Mode"},
    {53, "Read Meter Calibration Data"},
    {54, "Write Meter Calibration Data"},
    {55, "Exit Calibration Mode"},
    {56, "Set Input to Manual"},
    {57, "Set Input to Live"},
    {58, "Read Spare Calibration Data"},
    {59, "Write Spare Calibration Data"},
    {60, "Write As Found As Left Data"},
    {61, "Read Enable/Disable Function Data"},
    {62, "Write Enable/Disable Function Data"},
    {63, "Read Unit Configuration Data"},
    {64, "Read I/O Table Data"},
    {65, "Write I/O Table Data"},
    {66, "Write Host Password"},
    {67, "Read Radio Scheduling Parameters"},
    {68, "Write Radio Scheduling Parameters"},
    {69, "Read Tank Level Sensor Parameters"},
    {70, "Write Tank Level Sensor Parameters"},
    {71, "Read Instantaneous Tank Level Data"},
    {72, "Read PLC Program Block"},
    {73, "Write PLC Program Block"},
    {74, "Read Ultrasonic Meter Configuration"},
    {75, "Write Ultrasonic Meter Configuration"},
    {76, "Read Ultrasonic Meter Instantaneous Data"},
    {77, "Write PLC Registers"},
    {78, "Read Extended Tank Parameters"},
    {79, "Write Extended Tank Parameters"},
    {80, "RTU Wake-Up Message (Host Port Only)"},
    {81, "Read Additional Configuration Info"},
    {82, "Read Memory Block"},
    {83, "Rescan Expansion Boards"},
    {84, "Read General Plunger Data"},
    {85, "Read Customer Modbus Register Indices"},
    {86, "Write Customer Modbus Register Indices"},
    {90, "Read Generic Block Definition"},
    {91, "Read generic Block Data"},
    {92, "Write Generic Block Data"},
    {95, "Read Callout Parameters"},
    {96, "Write Callout Parameters"},
    {97, "Read Callout Function Names and Status"},
    {98, "Read “More” Functions"},
    {99, "RTU Host Callout Message (Host Port Only)"},
    {100, "Read Password Table"},
    {101, "Write Password Table"},
    {127, "ERROR RESPONSE (OPCODE 255)"},
};
// Passed to nameOf as the default for codes missing from opcodeNames.
constexpr const char* unknownOpcode = "[unknown opcode]";

using enum Kind;
// One-letter aliases keep the layout rows short.
constexpr Label B = Label::Before;
constexpr Label A = Label::After;

// The point number is at 4, its 16-byte name at 5-20, the pulse duration float at 21-24, and the
// new state at 25.
constexpr Field writeDiscrete[] = {
    {4, U8, B, "DO Point Number: "},
    {5, Name, B, ""},
    {21, Float, B, "Pulse Duration:  "},
    {25, U8, B, "New State:       "},
};
// Same head as writeDiscrete, with the output value float at 21-24.
constexpr Field writeAnalog[] = {
    {4, U8, B, "AO Point Number: "},
    {5, Name, B, ""},
    {21, Float, B, "AO Output Value: "},
};
// The start and end hours are 4 bytes each (month, day, year, hour), so the end hour begins at 6 +
// 4 = 10.
constexpr Field hourlyRequest[] = {
    {4, U8, B, "Run Number:      "},
    {5, U8, B, "Sequence Number: "},
    {6, Hour, B, "Start Hour: "},
    {10, Hour, B, "End Hour  : "},
};
// Byte 4 is not in this layout, so writeField shows it as a raw line before the name.
constexpr Field setTimeRequest[] = {
    {5, Name, B, ""},
    {21, DateTime, B, "New Time: "},
};

// Holds only the run count; readIdResponse lays out the entries and the RTU time from that count.
constexpr Field readIdHeader[] = {
    {4, U8, B, "Number of Runs: "},
};
// After-labels list the alternative meanings a slot takes under different configurations. Offsets
// advance by kindSize, so the one-byte fields at 49 and 50 put the next float at 51.
constexpr Field staticParameters[] = {
    {4, U8, A, "-- Function Index"},
    {5, Name, A, "-- Name"},
    {21, Float, A, "-- Specific Gravity"},
    {25, Float, A, "-- Mole Percent CO2"},
    {29, Float, A, "-- Mole Percent N2"},
    {33, Float, A, "-- BTU Content"},
    {37, Float, A, "-- Specific Heat/Pipe Size/Pipe Wall Roughness"},
    {41, Float, A, "-- Pipe Diameter/Meter K Factor"},
    {45, Float, A, "-- Orifice Diameter/Meter M Factor/V-Cone Diameter/Probe Width"},
    {49, U8, A, "-- Tap/Fpv Config/Calc Method"},
    {50, U8, A, "-- Tap Location/GQ Archive Method/Calculation Method"},
    {51, Float, A, "-- Temperature Base"},
    {55, Float, A, "-- Pressure Base"},
    {59, Float, A, "-- Atmospheric Pressure"},
    {63, Float, A, "-- Low Cutoff"},
    {67, Float, A, "-- Factor or Coefficient 1"},
    {71, Float, A, "-- Factor or Coefficient 2"},
    {75, Float, A, "-- Ks-Sensor Rotor Factor/Orifice Edge Radius"},
    {79, Float, A, "-- DP Switching Level/Measurement Time"},
    {83, DateTime, B, "Current Time: "},
};
// There are 23 floats packed back to back from 5 to 96, then the current time at 97-102.
constexpr Field instantaneousData[] = {
    {4, U8, A, "-- Run/Function Number"},
    {5, Float, A, "-- Delta A Deviation/Differential Pressure"},
    {9, Float, A, "-- Static Pressure"},
    {13, Float, A, "-- Temperature"},
    {17, Float, A, "-- Instantaneous Uncorrected Flow Rate/Square Root Extension"},
    {21, Float, A, "-- Instantaneous Corrected Flow Rate"},
    {25, Float, A, "-- Current Day Flow Total"},
    {29, Float, A, "-- Current Day Energy Total"},
    {33, Float, A, "-- Total Accumulated Flow"},
    {37, Float, A, "-- Sensor Blockage/Instantaneous Flow Rate/Beta"},
    {41, Float, A, "-- Supercompressibility Factor"},
    {45, Float, A, "-- Yv/Roh/Roughness/CdFt/Fr"},
    {49, Float, A, "-- C Prime/Beta/Roughness/EV/E_over_D"},
    {53, Float, A, "-- Z (Base)/Kre/Density/K"},
    {57, Float, A, "-- Z (Standard or Flowing)/Re/ReD/Fb"},
    {61, Float, A, "-- K/Epsilon/Flow Factor/Fg/Z (Standard)"},
    {65, Float, A, "-- Y/Isentropic Exponent/Qv/Fa"},
    {69, Float, A, "-- Z (Flowing)/Velocity of Approach E/Ftf"},
    {73, Float, A, "-- D Orifice/Flowing Pressure Factor/Pipe Diameter/Fpb"},
    {77, Float, A, "-- Mu Viscosity/Flowing Temperature Factor/Orifice Diameter/Ftb"},
    {81, Float, A, "-- Fa/Roughness Factor Ini/Expansion Factor Y"},
    {85, Float, A, "-- Cd/Instantaneous Flow Rate (Wet)/Y Subfactor"},
    {89, Float, A, "-- Yesterday Total"},
    {93, Float, A, "-- Uncorrected Total/ReD"},
    {97, DateTime, B, "Current Time: "},
};
// Point number and name; the rest depends on the frame length.
constexpr Field ioPointHeader[] = {
    {4, U8, B, "I/O Point Number: "},
    {5, Name, B, ""},
};
// hourlyHistoryResponse also reads byte 5 as the record count, and byte 6 says whether more
// records follow.
constexpr Field hourlyHeader[] = {
    {4, U8, B, "Run Number       : "},
    {5, U8, B, "Number of Records: "},
    {6, MoreData, B, ""},
};
// Byte 4 comes before the time and is shown as a raw line.
constexpr Field setTimeResponse[] = {
    {5, DateTime, B, "New Time: "},
};

// Used for frame length 27: the counters end at byte 24, leaving exactly the two CRC bytes. Each
// point tail below likewise ends right before the CRC of its frame length.
constexpr Field counterPoint[] = {
    {21, U16, B, "Current Count: "},
    {23, U16, B, "Change Index:  "},
};
// Used for frame length 29; the change index at 25-26 is the last field.
constexpr Field analogOutputPoint[] = {
    {21, Float, B, "Output Value: "},
    {25, U16, B, "Change Index: "},
};
// Used for frame length 36; the last-change date-time fills 28-33.
constexpr Field discreteOutputPoint[] = {
    {21, Float, B, "Pulse Duration: "},
    {25, Hex8, B, "Current State:  0x"},
    {26, U16, B, "ChangeIndex:    "},
    {28, DateTime, B, "Last Change:    "},
};
// Used for frame length 38; the change index at 34-35 ends the body.
constexpr Field discreteInputPoint[] = {
    {21, DateTime, B, "Last On Time:    "},
    {27, DateTime, B, "Last Off Time:   "},
    {33, U8, B, "Current State:   "},
    {34, U16, B, "Change Index:    "},
};
// Used for frame length 58; the change index at 54-55 ends just before the CRC.
constexpr Field analogInputPoint[] = {
    {21, Float, B, "High Alarm Limit:         "},
    {25, Float, B, "Low Alarm Limit:          "},
    {29, Float, B, "Manual Value:             "},
    {33, Hex8, B, "Scan Status:              0x"},
    {34, DateTime, B, "Last Into Alarm:          "},
    {40, DateTime, B, "Last Out Of Alarm:        "},
    {46, Float, B, "Last Alarm Extreme Value: "},
    {50, Float, B, "Current Value:            "},
    {54, U16, B, "Change Index:             "},
};

}  // namespace

// Codes missing from opcodeNames get unknownOpcode.
const char* opcodeName(int opcode) { return nameOf(opcodeNames, opcode, unknownOpcode); }

// Hour is month, day, year and hour; HourMinute adds the minute and DateTime adds the second. The
// sizes 4, 5 and 6 match the parts counts that dateText is called with.
int kindSize(Kind k) {
    switch (k) {
        case U8:
        case Hex8:
        case MoreData: return 1;
        case U16: return 2;
        case Float:
        case Hour: return 4;
        case HourMinute: return 5;
        case DateTime: return 6;
        case Name: return 16;
    }
    // Reached only for a value outside the enumerators; one byte keeps the field walk moving.
    return 1;
}

// Only four request opcodes have a layout; the empty Layout sends every other request to
// otherBody.
Layout requestLayout(int opcode) {
    switch (opcode) {
        case opWriteDiscrete: return writeDiscrete;
        case opWriteAnalog: return writeAnalog;
        case opReadHourly: return hourlyRequest;
        case opSetTime: return setTimeRequest;
        default: return {};
    }
}

// The Read ID, I/O point and hourly layouts cover only the headers, and their own decoders add the
// variable parts.
Layout responseLayout(int opcode) {
    switch (opcode) {
        case opReadId: return readIdHeader;
        case opReadStatic: return staticParameters;
        case opReadInstant: return instantaneousData;
        case opReadIoPoint: return ioPointHeader;
        case opReadHourly: return hourlyHeader;
        case opSetTime: return setTimeResponse;
        default: return {};
    }
}

// The point kind is inferred from N alone; any other length gives an empty layout and the raw
// fallback.
Layout ioPointLayout(int frameLength) {
    switch (frameLength) {
        case 27: return counterPoint;
        case 29: return analogOutputPoint;
        case 36: return discreteOutputPoint;
        case 38: return discreteInputPoint;
        case 58: return analogInputPoint;
        default: return {};
    }
}

// Built once on the first call. The list gives 31 fixed names at indices 0-30, and the loop fills
// the rest. There is no range check, so i must lie in 0 to historyLabelCount - 1, which
// hourlyHistoryResponse keeps.
const std::string& historyLabel(int i) {
    static const std::array<std::string, historyLabelCount> labels = [] {
        std::array<std::string, historyLabelCount> t = {
            "-- TOTAL GAS FLOW   ", "-- TOTAL ENERGY FLOW", "-- AVERAGE DP       ", "-- AVERAGE PRESSURE ",
            "-- AVERAGE TEMP     ", "-- AVERAGE SQUARE ROOT EXTRACTION",        "-- FLOW TIME        ",
            "-- AVERAGE GRAVITY  ", "-- AVERAGE BTU      ", "-- AVERAGE CO2      ", "-- AVERAGE N2       ",
            "-- AVERAGE METHANE  ", "-- AVERAGE ETHANE   ", "-- AVERAGE PROPANE  ", "-- AVERAGE H20      ",
            "-- AVERAGE H2S      ", "-- AVERAGE H2       ", "-- AVERAGE CO       ", "-- AVERAGE O2       ",
            "-- AVERAGE I-BUTANE ", "-- AVERAGE N-BUTANE ", "-- AVERAGE I-PENTANE", "-- AVERAGE N-PENTANE",
            "-- AVERAGE N-HEXANE ", "-- AVERAGE N-HEPTANE", "-- AVERAGE N-OCTANE ", "-- AVERAGE N-NONANE ",
            "-- AVERAGE N-DECANE ", "-- AVERAGE HELIUM   ", "-- AVERAGE ARGON    ", "-- AVERAGE AIR      ",
        };
        // Index n - 1 gets a numbered label, so index 31 becomes "-- AVERAGE #32" padded to 20
        // characters.
        for (int n = 32; n <= historyLabelCount; ++n)
            t[static_cast<size_t>(n - 1)] = padRight("-- AVERAGE #" + std::to_string(n), 20, 0);
        return t;
    }();
    // Returns a reference into the static array, which stays valid for the life of the program.
    return labels[static_cast<size_t>(i)];
}

}  // namespace pex::superflo
