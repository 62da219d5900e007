// Fisher ROC / ROC Plus constants and texts: opcode names, the texts of the
// clock, history, alarm and event records, and the built-in point type names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pex::roc {

constexpr int headerSize = 6;   // destination unit and group, source unit and group, opcode, length
constexpr int crcSize = 2;
constexpr int minFrameSize = headerSize + crcSize;
constexpr int hexColumn = 23;   // width of the hexadecimal column of every line
constexpr int hexGap = 2;       // blanks kept after a wider column
constexpr int textFieldColumn = 7;  // bytes per hexadecimal column of a text field
constexpr int noteRowBytes = 20;    // bytes per row of a note over undecoded data

// ": General Update", ..., ": [unknown opcode]".
std::string_view opcodeName(int opcode);
// "SUN" .. "SAT" for 1-7, "???" otherwise.
std::string_view weekdayName(int day);
// The words of the General Update selection flags ("AGA PI ...").
std::string selectionWords(uint8_t flags);

std::string_view historyCommandText(int command);
std::string_view historyTypeText(int type);

// ---- ROC alarm and event records (opcodes 121 and 122)
std::string_view alarmSensorText(int sensor);  // bits 4-7 of the alarm byte
std::string_view alarmStateText(int state);    // bits 0-3
std::string alarmCodeText(int sensor, int code);

// Layout of the bytes 8-21 of an event record.
enum EventKind : uint8_t {
    ekOperatorText = 1,
    ekParameterChange = 2,
    ekFst = 3,
    ekPower = 4,
    ekSystem = 5,
    ekCalibration = 6,  // laid out as a parameter change
};
struct EventCode {
    EventKind kind;
    std::string_view text;
};
const EventCode& eventCode(uint8_t code);

// ---- ROC Plus alarm and event records (opcodes 118 and 119)
std::string_view plusAlarmTypeText(int type);
std::string_view plusAlarmConditionText(int condition);
std::string_view plusEventTypeText(int type);
std::string_view systemEventText(int code);
// Code of a user event: only 151-153 are named.
std::string_view userEventText(int code);
// ") - BIN", ") - INT8", ...; empty above 17 (undefined value type).
std::string_view valueTypeWord(int code);

// Name of a point type before any data-folder table: "not used" where none.
std::string_view builtInPointTypeName(int type);

}  // namespace pex::roc
