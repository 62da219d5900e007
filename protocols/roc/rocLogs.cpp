// ROC and ROC Plus alarm and event logs (responses to opcodes 118, 119, 121
// and 122):
//
//   0      number of records n
//   1..2   start pointer (index) s
//   3..4   current pointer (index)
//   5..    n records, record i carrying the number s + i:
//            121 ROC alarm 22 bytes     122 ROC event 22 bytes
//            118 ROC Plus alarm 23 bytes 119 ROC Plus event 22 bytes
#include <string>

#include "core/StringUtils.h"
#include "core/session.h"
#include "protocols/roc/ROCdefs.h"
#include "protocols/roc/rocCode.h"

namespace pex {

using namespace roc;

// Shows the three header fields, then hands each record to the decoder for its opcode. Records
// start at byte 5 and sit recordSize bytes apart, and each is numbered start + i. For example,
// opcode 118 with 3 records and start pointer 40 puts records at 5, 28 and 51, numbered 40, 41 and
// 42. The readers throw DataEnds when a field passes the frame's end, so a frame that promises
// more records than it holds ends with the note over the bytes that are left.
void RocDecoder::logData(uint8_t opcode) {
    struct Head {
        const char* count;
        const char* start;
        const char* current;
        int recordSize;
    };
    static const Head rocAlarms{"Number of Alarms Req:  ", "Start Alarm Pointer:   ", "Current Alarm Pointer: ", 22};
    static const Head rocEvents{"Number of Events Req:  ", "Start Event Pointer:   ", "Current Event Pointer: ", 22};
    static const Head plusAlarms{"Number of Alarms Req: ", "Start Alarm Index:    ", "Current Alarm Index:  ", 23};
    static const Head plusEvents{"Number of Events Req: ", "Start Event Index:    ", "Current Event Index:  ", 22};
    // Any opcode other than 121, 122 and 118 takes the ROC Plus event head, so 119 is the
    // fall-through case here and again in the switch below.
    const Head* h = opcode == 121 ? &rocAlarms : opcode == 122 ? &rocEvents : opcode == 118 ? &plusAlarms : &plusEvents;
    const int records = u8(0);
    line(0, 1, h->count + num(records));
    const int start = u16(1);
    line(1, 2, h->start + num(start));
    line(3, 2, h->current + num(u16(3)));
    // records comes from one byte, so there are 0 to 255 records; with 0 the loop does nothing and
    // only the header lines are written.
    for (int i = 0; i < records; ++i) {
        const int r = 5 + i * h->recordSize;
        switch (opcode) {
            case 121: rocAlarm(r, start + i); break;
            case 122: rocEvent(r, start + i); break;
            case 118: plusAlarm(r, start + i); break;
            default: plusEvent(r, start + i); break;
        }
    }
}

// ---- ROC records

void RocDecoder::rocAlarm(int r, int64_t number) {
    // The high nibble is the sensor and the low nibble the state. For b = 0x35 that gives sensor 3
    // and state 5, and the sensor also picks how the code byte that follows is read.
    const uint8_t b = u8(r);
    const int sensor = b >> 4;
    line(r, 1, "Alarm: " + num(number) + std::string(alarmSensorText(sensor)) + std::string(alarmStateText(b & 15)));
    line(r + 1, 1, "Code:  " + alarmCodeText(sensor, u8(r + 1)));
    line(r + 2, 6, "Time:  " + dateTimeText(r + 2));
    textField(r + 8, 10, "Tag:   ");
    line(r + 18, 4, "Value: " + realText(r + 18));
}

// The event code's kind picks the layout of bytes 8-21. Every branch below covers exactly those 14
// bytes (for example 1 + 3 + 10 for operator text, 10 + 4 for FST), which keeps the 22-byte record
// size that logData steps by.
void RocDecoder::rocEvent(int r, int64_t number) {
    const EventCode& code = eventCode(u8(r));
    line(r, 1, "Event:   " + num(number) + " - " + std::string(code.text));
    line(r + 1, 1, "Param:   " + num(u8(r + 1)));
    line(r + 2, 6, "Time:    " + dateTimeText(r + 2));
    switch (code.kind) {
        case ekOperatorText:
            line(r + 8, 1, "Point  " + num(u8(r + 8)));
            textField(r + 9, 3, "Op ID: ");
            textField(r + 12, 10, "Text:  ");
            break;
        case ekFst:
            textField(r + 8, 10, "Text:    ");
            line(r + 18, 4, "Value:   " + realText(r + 18));
            break;
        case ekPower:
            line(r + 8, 6, "Event:   " + dateTimeText(r + 8));
            line(r + 14, 8, "Unused");
            break;
        case ekSystem:
            line(r + 8, 14, "Unused");
            break;
        // This also takes every kind not named above.
        default:  // parameter change, calibration
            line(r + 8, 1, "Point    " + num(u8(r + 8)));
            textField(r + 9, 3, "Op ID:   ");
            line(r + 12, 4, "Old Val: " + realText(r + 12));
            line(r + 16, 4, "New Val: " + realText(r + 16));
            line(r + 20, 2, "Tag:     " + num(u16(r + 20)));
            break;
    }
}

// ---- ROC Plus records

void RocDecoder::plusAlarm(int r, int64_t number) {
    // Bit 7 SRBX, bit 6 set or cleared, bits 0-5 the alarm type.
    const uint8_t b = u8(r);
    // For b = 0xC1 the head reads SRBX, SET, type 1 (parameter alarm). Every type branch covers
    // bytes 5-22, 18 bytes (for example 1 + 3 + 10 + 4 for type 1), which matches the 23-byte ROC
    // Plus alarm record.
    const int type = b & 0x3F;
    std::string head = "Alarm:   " + num(number) + " - ";
    if (b & 0x80) head += "(SRBX) ";
    head += (b & 0x40) ? "SET: " : "CLEARED: ";
    head += plusAlarmTypeText(type);
    line(r, 1, head);
    line(r + 1, 4, plusTimeText(r + 1));
    switch (type) {
        case 1:  // parameter alarm
            line(r + 5, 1, plusAlarmConditionText(u8(r + 5)));
            line(r + 6, 3, "TLP:     " + tlpNumbers(r + 6));
            textField(r + 9, 10, "Desc:    ");
            line(r + 19, 4, "Value:   " + realText(r + 19));
            break;
        case 2:  // FST alarm
            line(r + 5, 1, "FST #    " + num(u8(r + 5)));
            textField(r + 6, 13, "Desc:    ");
            line(r + 19, 4, "Value:   " + realText(r + 19));
            break;
        case 3:  // user text alarm
            textField(r + 5, 18, "Desc:    ");
            break;
        case 4:  // user value alarm
            textField(r + 5, 14, "Desc:    ");
            line(r + 19, 4, "Value:   " + realText(r + 19));
            break;
        default:
            line(r + 5, 18, "Unused");
            break;
    }
}

// Bytes 5-21 depend on the type byte. Types 2, 3, 4, 7 and the default each cover those 17 bytes.
// Types 5 and 6 show only the 4-byte event time at 5-8, and type 1 shows the operator ID at 5-7
// and leaves the rest to parameterChange.
void RocDecoder::plusEvent(int r, int64_t number) {
    const int type = u8(r);
    line(r, 1, "Event:   " + num(number) + " - " + std::string(plusEventTypeText(type)));
    line(r + 1, 4, plusTimeText(r + 1));
    switch (type) {
        case 1:  // parameter change
            textField(r + 5, 3, "Op ID:   ");
            parameterChange(r);
            break;
        case 2:  // system
            line(r + 5, 1, systemEventText(u8(r + 5)));
            textField(r + 6, 16, "Desc:    ");
            break;
        case 3:  // FST
            line(r + 5, 1, "FST #    " + num(u8(r + 5)));
            line(r + 6, 4, "Value:   " + realText(r + 6));
            textField(r + 10, 10, "Desc:    ");
            line(r + 20, 2, "Spare");
            break;
        case 4:  // user: operator, a code, a description
            textField(r + 5, 3, "Oper ID: ");
            line(r + 8, 1, userEventText(u8(r + 8)));
            textField(r + 9, 13, "Desc:    ");
            break;
        case 5:  // power lost
        case 6:  // clock set
            line(r + 5, 4, "Event time:  " + plusTimeText(r + 5));
            break;
        case 7:  // calibrate verify
            textField(r + 5, 3, "Oper ID: ");
            line(r + 8, 3, "TLP:     " + tlpNumbers(r + 8));
            line(r + 11, 4, "Raw Val: " + realText(r + 11));
            line(r + 15, 4, "Cal Val: " + realText(r + 15));
            line(r + 19, 3, "Spare");
            break;
        default:
            line(r + 5, 17, "Unused");
            break;
    }
}

// Bytes 8-10 the TLP, 11 the value type, 12-15 the new value, 16-19 the old
// one; the value lines show those four bytes whatever the type uses.
void RocDecoder::parameterChange(int r) {
    // Checking bytes 8-11 first makes a short record throw DataEnds before the type byte at 11 is
    // read and before any line is written.
    need(r + 8, 4);
    const int valueType = u8(r + 11);
    const std::string_view word = valueTypeWord(valueType);
    // An unknown value type yields a single line over bytes 12-21 instead of the value lines.
    if (word.empty()) return line(r + 12, 10, "UNDEFINED DATA TYPE!");
    // This line spans 4 bytes, so the type byte at 11 is shown together with the three TLP bytes.
    line(r + 8, 4, "TLP:     (" + num(u8(r + 8)) + "," + num(u8(r + 9)) + "," + num(u8(r + 10)) + std::string(word));
    const int newAt = r + 12, oldAt = r + 16;
    // A generic lambda: each case passes a formatter, and both values are shown as 4-byte lines,
    // the new value at 12 before the old one at 16.
    auto values = [&](auto text) {
        line(newAt, 4, "New Val: " + text(newAt));
        line(oldAt, 4, "Old Val: " + text(oldAt));
    };
    switch (valueType) {
        case 0: values([&](int o) { return toBinaryString(u8(o), 8); }); break;
        // Signed types reinterpret the unsigned read. For example, 0xFF at type 1 shows -1, and
        // 0xFFFF at type 2 also shows -1.
        case 1: values([&](int o) { return num(static_cast<int8_t>(u8(o))); }); break;
        case 2: values([&](int o) { return num(static_cast<int16_t>(u16(o))); }); break;
        case 3: values([&](int o) { return num(static_cast<int32_t>(u32(o))); }); break;
        case 4: values([&](int o) { return num(u8(o)); }); break;
        case 5: values([&](int o) { return num(u16(o)); }); break;
        case 6: values([&](int o) { return num(u32(o)); }); break;
        case 7: values([&](int o) { return realText(o); }); break;
        case 8:
            line(newAt, 4, "New TLP: " + tlpNumbers(newAt));
            line(oldAt, 4, "Old TLP: " + tlpNumbers(oldAt));
            break;
        case 9:
            textField(newAt, 4, "New:     ");
            textField(oldAt, 4, "Old:     ");
            break;
        case 16:
            // The 8-byte double at 12-19 fills both value positions, so only the new value is
            // shown. The trace read does not go through need, which is why the range is checked
            // here first.
            need(newAt, 8);
            line(newAt, 8, "New Val: " + formatReal(s.traceDouble(zd_, data_ + newAt, true)));
            break;
        case 17:
            line(newAt, 4, "New Time:" + plusTimeText(newAt));
            line(oldAt, 4, "Old Time:" + plusTimeText(oldAt));
            break;
        // Types 10 to 15 and any other type with a word show one 10-character field over bytes
        // 12-21.
        default:  // 10-15: one string of 10 characters
            textField(newAt, 10, "New:     ");
            break;
    }
}

}  // namespace pex
