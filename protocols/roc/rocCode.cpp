// Fisher ROC / ROC Plus decoder.
//
// Frame (multi-byte numbers little-endian):
//
//   0      destination unit
//   1      destination group
//   2      source unit
//   3      source group
//   4      opcode
//   5      data length N
//   6..    N data bytes, laid out by the opcode
//   6+N    CRC-16/ARC of bytes 0 .. 5+N, low byte first
//
// A frame is a query or a response by the direction of its first byte; no
// state pairs a response with its query. The RTU is the destination of a
// query and the source of a response, as unit * 256 + group.
//
// Every line starts with a hexadecimal column of the bytes it shows, 23
// characters wide (wider columns keep two blanks). The data decoders read
// their fields through need(): a field that does not fit the N data bytes
// ends the decoding with a note over the bytes left, never reading the CRC
// or the next frame.
#include "protocols/roc/rocCode.h"

#include <algorithm>
#include <cstdio>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"
#include "core/timeutils.h"
#include "protocols/roc/ROCdefs.h"
#include "protocols/roc/RocDM.h"

namespace pex {

using namespace roc;

namespace {

// 1 gives "1 byte", and 0 or 2 give "0 bytes" or "2 bytes".
std::string bytesText(int n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// A 32-bit count of seconds since 1970-01-01 00:00:00 (no time zone).
std::string unixSecondsText(uint32_t seconds) { return unixCountText(seconds, 1000); }

}  // namespace

// ---- framing

int32_t RocDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) {
    // Only the short-message path reports extraneous bytes; a decoded frame leaves the count at
    // zero.
    extraneousCount = 0;
    const int32_t available = lastIndex - firstIndex + 1;
    const directionType dir = s.traceByte(zd, firstIndex).dir;
    // Too short: every byte goes back to the driver as extraneous.
    auto shortMessage = [&] {
        s.addline_normal(zd, dir, "Short message");
        extraneousCount = available;
        s.parseStats.countShortMessage();
        return 0;
    };
    // Eight bytes are needed for the header plus the CRC, even with no data.
    if (available < minFrameSize) return shortMessage();

    const uint8_t opcode = s.traceValue(zd, firstIndex + 4);
    // Opcode and length are read before the data is known to be complete, so the header and opcode
    // lines are printed even for a truncated frame.
    const int n = s.traceValue(zd, firstIndex + 5);
    std::string header = padRight(s.bytesToHexText(zd, firstIndex, headerSize), hexColumn, hexGap);
    header += dir == Q ? "QUERY: " : dir == R ? "RESP:  " : "?????: ";
    header += "Dest Unit: " + num(s.traceValue(zd, firstIndex)) + ", Dest Grp: " +
              num(s.traceValue(zd, firstIndex + 1)) + ", Src Unit: " + num(s.traceValue(zd, firstIndex + 2)) +
              ", Src Grp: " + num(s.traceValue(zd, firstIndex + 3)) + ", Length: " + num(n);
    s.emitLine(zd, dir, header, false);
    s.addline_normal(zd, dir, std::string(hexColumn, ' ') + "Opcode: " + num(opcode) + std::string(opcodeName(opcode)));
    // Needs the whole frame: with n = 10, 18 bytes must be available, or every byte is handed back
    // as extraneous after the two lines already shown.
    if (available < n + minFrameSize) return shortMessage();

    // Anything but a response (U, X) is decoded as a query.
    const bool query = dir != R;
    zd_ = zd;
    dir_ = query ? Q : R;
    data_ = firstIndex + headerSize;
    n_ = n;
    shownEnd_ = 0;
    // A query names the RTU in bytes 0-1 and a response in bytes 2-3; unit 1, group 2 gives 258.
    const int32_t station = query ? firstIndex : firstIndex + 2;
    rtu_ = s.traceValue(zd, station) * 256 + s.traceValue(zd, station + 1);
    // Chosen for each frame: the tables loaded into the options if present, otherwise the built-in
    // ones.
    tables_ = s.options.rocTables ? &s.options.rocTables->tables() : &RocDM::builtIn();
    // A field running past the data stops only the data decoding; the CRC line below is still
    // written.
    try {
        decodeData(opcode, query);
    } catch (const DataEnds& e) {
        writeDataEnds(e);
    }

    // The CRC position comes from the length byte, not from how far decoding got.
    const int32_t crcIndex = data_ + n;
    const uint16_t computed = crc16Arc(s, zd, firstIndex, headerSize + n);
    std::string crcLine = padRight(s.bytesToHexText(zd, crcIndex, crcSize), hexColumn, hexGap);
    if (s.traceUInt16(zd, crcIndex, true) == computed) {
        crcLine += "CRC (good)";
    } else {
        // The computed value is shown low byte first, in the same order as the bytes on the wire.
        crcLine += "CRC. Fails validation.  Calculated to " + byteToHex(computed & 0xFF) + " " + byteToHex(computed >> 8);
        s.parseStats.failMessage();  // no counter of its own
    }
    s.emitLine(zd, dir, crcLine, false);
    s.addline_blank();
    // The index of the byte after this frame's CRC, where the next frame starts.
    return firstIndex + n + minFrameSize;
}

// Opcodes 7, 103 and 255 show nothing for a query. Opcode 10 shows only the three header fields
// for a query, and the values and table version for a response.
void RocDecoder::decodeData(uint8_t opcode, bool query) {
    auto remoteAcknowledge = [this] { textLine("Remote acknowledge"); };
    switch (opcode) {
        case 0: return query ? generalUpdateRequest() : generalUpdateData();
        case 7: if (!query) clockReply(); return;
        case 8: return query ? clockSetting() : remoteAcknowledge();
        case 10: return configurableOpcode(!query, !query);
        case 11: return query ? configurableOpcode(true, false) : remoteAcknowledge();
        case 17: return query ? loginRequest() : remoteAcknowledge();
        case 103: if (!query) rtuStatus(); return;
        case 118: case 119: case 121: case 122: return query ? logRequest(opcode) : logData(opcode);
        case 139: return query ? historyRequest() : historyData();
        case 167: return query ? firstTlpLine() : contiguousValues();
        case 180: return query ? parameterList() : parameterValues();
        case 181: return query ? parameterValues() : remoteAcknowledge();
        case 255: if (!query) errorIndicator(); return;
        default: return notDecoded(opcode);
    }
}

void RocDecoder::writeDataEnds(const DataEnds& e) {
    // The clamp keeps the note inside the data bytes; if everything was already shown, nothing
    // more is written.
    const int from = std::clamp(shownEnd_, 0, n_);
    if (from >= n_) return;
    // Counts from the first unshown byte to the end of the failing field, at least 1. With n_ =
    // 10, shownEnd_ = 8 and a 4-byte field at 8, the note says "needs 4 bytes, 2 left".
    const int needed = std::max(e.offset + e.count, from + 1) - from;
    writeNote(from, "Not decoded: the next field needs " + bytesText(needed) + ", " + num(n_ - from) + " left");
}

void RocDecoder::writeNote(int offset, std::string_view text) {
    if (offset >= n_) return textLine(text);
    // Rows of 20 bytes with the text on the last row only; 45 bytes from offset 0 give rows of 20,
    // 20 and 5.
    for (int p = offset; p < n_; p += noteRowBytes) {
        const int k = std::min(noteRowBytes, n_ - p);
        line(p, k, p + k >= n_ ? text : std::string_view());
    }
}

// ---- reading the data and writing lines

void RocDecoder::need(int offset, int count) const {
    // A zero-length field ending exactly at n_ passes. Every reader and line() calls this first,
    // so a bad field throws before any trace byte is read.
    if (offset < 0 || count < 0 || offset + count > n_) throw DataEnds{offset, count};
}

uint8_t RocDecoder::u8(int offset) const {
    need(offset, 1);
    // Offsets are relative to the first data byte, not to the frame.
    return s.traceValue(zd_, data_ + offset);
}

uint16_t RocDecoder::u16(int offset) const {
    need(offset, 2);
    return s.traceUInt16(zd_, data_ + offset, true);
}

uint32_t RocDecoder::u32(int offset) const {
    need(offset, 4);
    return s.traceUInt32(zd_, data_ + offset, true);
}

std::string RocDecoder::realText(int offset) const {
    need(offset, 4);
    return formatReal(s.traceSingle(zd_, data_ + offset, true));
}

void RocDecoder::line(int offset, int count, std::string_view text, bool match) {
    need(offset, count);
    std::string l = padRight(s.bytesToHexText(zd_, data_ + offset, count), hexColumn, hexGap);
    l += text;
    s.emitLine(zd_, dir_, l, match);
    // A high-water mark of the bytes shown, which writeDataEnds uses to start its note after them.
    shownEnd_ = std::max(shownEnd_, offset + count);
}

// Shows no bytes and leaves shownEnd_ unchanged.
void RocDecoder::textLine(std::string_view text) {
    std::string l(hexColumn, ' ');
    l += text;
    s.addline_normal(zd_, dir_, l);
}

void RocDecoder::textField(int offset, int count, std::string_view label, std::string_view suffix, bool match) {
    need(offset, count);
    int column = offset;
    // Long fields are split into 7-byte hexadecimal rows with the text on the last one. A 20-byte
    // field at 14 gives rows 14-20, 21-27 and then 28-33 with the text.
    for (; offset + count - column > textFieldColumn; column += textFieldColumn) line(column, textFieldColumn, {});
    std::string text(label);
    text += characters(offset, count);
    text += suffix;
    line(column, offset + count - column, text, match);
}

// Byte 0 left out, 1-31 as [XX], 128-255 as Latin-1 characters (in UTF-8).
std::string RocDecoder::characters(int offset, int count) const {
    need(offset, count);
    std::string out;
    for (int i = offset; i < offset + count; ++i) {
        const uint8_t c = s.traceValue(zd_, data_ + i);
        if (c == 0) continue;
        if (c < 32) {
            out += "[" + byteToHex(c) + "]";
        } else if (c < 128) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two-byte UTF-8: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string RocDecoder::dateTimeText(int offset, bool yearHigh) const {
    need(offset, yearHigh ? 7 : 6);
    // The bytes are seconds, minutes, hour, day, month and year. A year byte of 24 gives 2024 and
    // 99 gives 1999; a 16-bit year of 7 * 256 + 232 = 2024 is used as is.
    int year = u8(offset + 5) + (yearHigh ? u8(offset + 6) * 256 : 0);
    if (year < 70)
        year += 2000;
    else if (year < 1000)
        year += 1900;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, u8(offset + 4), u8(offset + 3),
                  u8(offset + 2), u8(offset + 1), u8(offset));
    return buf;
}

// ROC Plus times are unsigned: counts from 2^31 on are dates after 2038.
std::string RocDecoder::plusTimeText(int offset) const { return unixSecondsText(u32(offset)); }

std::string RocDecoder::tlpNumbers(int offset) const {
    need(offset, 3);
    return "(" + num(u8(offset)) + "," + num(u8(offset + 1)) + "," + num(u8(offset + 2)) + ")";
}

// ---- opcode 0: general update

void RocDecoder::generalUpdateRequest() {
    // The selection byte is printed as the words of its set bits.
    line(0, 1, "Block Number: " + num(u8(0)));
    line(1, 1, "SELECTED:  " + selectionWords(u8(1)));
}

void RocDecoder::generalUpdateData() {
    static const char* const counts[] = {
        "Number of Discrete Inputs:        ", "Number of Timed Duration Inputs:  ",
        "Number of Analog Inputs:          ", "Number of Meter Runs:             ",
        "Number of Pulse Inputs:           ", "Number of PIDs:                   ",
        "Number of Tanks:                  ", "Number of Analog Outputs:         ",
        "Number of Timed Duration Outputs: ", "Number of Discrete Outputs:       ",
    };
    // Bytes 0-9 hold the per-kind counts that size every section after offset 36.
    for (int i = 0; i < 10; ++i) line(i, 1, counts[i] + num(u8(i)));
    line(10, 2, "Alarm Pointer:        " + num(u16(10)));
    line(12, 2, "Event Pointer:        " + num(u16(12)));
    line(14, 2, "Hourly Hist Pointer:  " + num(u16(14)));
    // The first five analog inputs.
    for (int p = 16; p < 36; p += 4) line(p, 4, "Diagnostic Value:   " + realText(p));

    int p = 36;
    auto states = [&](int count, const char* label) {
        // Each state byte is shown as its value halved, then its lowest bit.
        for (int k = 0; k < count; ++k, ++p) line(p, 1, label + num(u8(p) / 2) + " = " + num(u8(p) % 2));
    };
    auto points = [&](int count, const char* label) {
        for (int k = 0; k < count; ++k, p += 5) {
            line(p, 1, label + num(u8(p)));
            line(p + 1, 4, "Value:              " + realText(p + 1));
        }
    };
    states(u8(0), "DI                 #");
    points(u8(1), "Timed Input        #");
    // The first five analog inputs were already shown as diagnostic values, so only the rest
    // follow; max keeps a count below five from going negative.
    points(std::max(u8(2) - 5, 0), "AI                 #");
    // After the one-byte DI states and five-byte points, runs take 16 bytes, pulse inputs 13, PIDs
    // 9 and tanks 4. With two DIs and no other points, the block number lands at offset 38.
    for (int k = 1; k <= u8(3); ++k, p += 16) {
        const std::string run = "Meter Run #" + num(k);
        line(p, 4, run + " Current gas flow " + realText(p) + " MCF/day");
        line(p + 4, 4, run + " Current energy   " + realText(p + 4) + " MMBTU/day");
        line(p + 8, 4, run + " Total MCF        " + realText(p + 8) + " since contract hr");
        line(p + 12, 4, run + " Total BMBTU      " + realText(p + 12) + " since contract hr");
    }
    for (int k = 0; k < u8(4); ++k, p += 13) {
        line(p, 1, "Pulse Input        #" + num(u8(p)));
        line(p + 1, 4, "Raw Counts:         " + num(u32(p + 1)));
        line(p + 5, 4, "Rate (EU):          " + realText(p + 5));
        line(p + 9, 4, "Total Today:        " + realText(p + 9));
    }
    for (int k = 1; k <= u8(5); ++k, p += 9) {
        line(p, 1, "PID                #" + num(k) + " Status: 0x" + byteToHex(u8(p)));
        line(p + 1, 4, "Primary Setpoint:   " + realText(p + 1));
        line(p + 5, 4, "Secondary Setpoint: " + realText(p + 5));
    }
    for (int k = 1; k <= u8(6); ++k, p += 4)
        line(p, 4, "Tank #: " + num(k) + " Volume since contract hour: " + realText(p));
    points(u8(7), "AO                 #");
    points(u8(8), "Timed Output       #");
    states(u8(9), "DO                 #");
    line(p, 1, "Block #" + num(u8(p)));
}

// ---- opcodes 7 and 8: the clock

namespace {
// Byte 6 of 7 or 8 is the high byte of a 16-bit year.
bool isYearHigh(uint8_t b) { return b == 7 || b == 8; }
}  // namespace

void RocDecoder::clockReply() {
    // Reading byte 6 only when it exists keeps a 6-byte reply from throwing before the time is
    // shown.
    const bool yearHigh = n_ > 6 && isYearHigh(u8(6));
    // Byte 6 set to 7 or 8 is taken as the year's high byte; any other value is a leap-year byte.
    line(0, yearHigh ? 7 : 6, "RTU time:  " + dateTimeText(0, yearHigh));
    if (!yearHigh) line(6, 1, "Leap Year: " + num(u8(6)));
    line(7, 1, "Weekday:   " + std::string(weekdayName(u8(7))));
}

void RocDecoder::clockSetting() {
    // Only the 7-byte form can carry a 16-bit year. Other lengths show the 6-byte time, then leap
    // year and weekday, and byte 8 as the century only when it exists.
    if (n_ == 7) {
        const bool yearHigh = isYearHigh(u8(6));
        line(0, yearHigh ? 7 : 6, "RTU time:  " + dateTimeText(0, yearHigh));
        if (!yearHigh) line(6, 1, "Leap Year: " + num(u8(6)));
        return;
    }
    line(0, 6, "RTU time:  " + dateTimeText(0));
    if (n_ == 6) return;
    line(6, 1, "Leap Year: " + num(u8(6)));
    line(7, 1, "Weekday:   " + std::string(weekdayName(u8(7))));
    if (n_ >= 9) line(8, 1, "Century:   " + num(u8(8)));
}

// ---- opcodes 10 and 11: configurable opcode tables

void RocDecoder::configurableOpcode(bool withValues, bool withVersion) {
    line(0, 1, "Table Number: " + num(u8(0)));
    line(1, 1, "Start Location: " + num(u8(1)));
    line(2, 1, "Number of Locations: " + num(u8(2)));
    if (!withValues) return;
    int p = 3;
    if (withVersion) {
        // The table version is read as a signed value straight from the trace, so its bounds are
        // checked here first.
        need(3, 4);
        line(3, 4, "Table Version: " + num(s.traceInt32(zd_, data_ + 3, true)));
        p = 7;
    }
    const int count = u8(2);
    if (count == 0) return;
    // The value bytes are shared out evenly between the locations.
    const int width = (n_ - p) / count;
    if (width == 0)
        return writeNote(p, "Fewer value bytes (" + num(n_ - p) + ") than locations (" + num(count) + ")");
    for (int i = 0; i < count; ++i, p += width) {
        need(p, width);
        std::string value;
        switch (width) {
            case 2: value = num(u16(p)); break;
            case 4: value = num(u32(p)); break;
            case 8: value = std::to_string(s.traceUInt64(zd_, data_ + p, true)); break;
            // Widths other than 2, 4 and 8 show only the first byte, though the line covers the
            // whole width.
            default: value = num(u8(p)); break;
        }
        // Locations are numbered from the start location in byte 1.
        line(p, width, "value " + num(u8(1) + i) + " = " + value);
    }
}

// ---- opcode 17: login

void RocDecoder::loginRequest() {
    textField(0, 3, "Operator ID:  ");
    line(3, 2, "Password:     " + num(u16(3)));
    // The access level takes whatever bytes follow the password.
    if (n_ > 5) textField(5, n_ - 5, "Access Level: ");
}

// ---- opcode 103: RTU status

void RocDecoder::rtuStatus() {
    line(0, 6, "Last Power Off:  " + dateTimeText(0));
    line(6, 6, "Last Power ON:   " + dateTimeText(6));
    line(12, 1, "Manual Status:   0x" + byteToHex(u8(12)));
    line(13, 1, "Alarm Status:    0x" + byteToHex(u8(13)));
    int p = 14;
    // Replies shorter than 103 bytes carry a 20-byte product ID, and longer ones a 40-byte one.
    // That moves every later field: the current time ends at byte 101 in the short layout and at
    // byte 121 in the long one.
    const int productLength = n_ < 103 ? 20 : 40;
    textField(p, productLength, "Product ID:   ");
    p += productLength;
    textField(p, 20, "Hardware ID:  ");
    textField(p + 20, 20, "Firmware      ");
    p += 40;
    line(p, 2, "Unit: " + num(u8(p)) + " Group:" + num(u8(p + 1)));
    textField(p + 2, 20, "Station Name: ");
    line(p + 22, 6, "Current Time:    " + dateTimeText(p + 22));
}

// ---- opcodes 118, 119, 121 and 122: log requests

void RocDecoder::logRequest(uint8_t opcode) {
    // Opcodes 118 and 121 ask for alarms, 119 and 122 for events.
    const bool alarms = opcode == 118 || opcode == 121;
    line(0, 1, (alarms ? "Number of Alarms Req: " : "Number of Events Req: ") + num(u8(0)));
    line(1, 2, (alarms ? "Start Alarm Pointer:  " : "Start Event Pointer:  ") + num(u16(1)));
}

// ---- opcode 139: history

void RocDecoder::historyRequest() {
    const int command = u8(0);
    line(0, 1, historyCommandText(command));
    line(1, 1, "History Segment: " + num(u8(1)));
    // Only command 1 carries the index, type, periods and point list.
    if (command != 1) return;
    line(2, 2, "Segment Index: " + num(u16(2)));
    line(4, 1, historyTypeText(u8(4)));
    line(5, 1, "Number of Time Periods: " + num(u8(5)));
    line(6, 1, "Request Timestamps: " + num(u8(6)));
    const int points = u8(7);
    line(7, 1, "Number of Points: " + num(points));
    for (int i = 0; i < points; ++i) line(8 + i, 1, "Requested Point: " + num(u8(8 + i)));
}

void RocDecoder::historyData() {
    const int command = u8(0);
    line(0, 1, historyCommandText(command));
    line(1, 1, "History Segment: " + num(u8(1)));
    if (command == 0) {
        const int points = u8(2);
        line(2, 1, "Number of Points: " + num(points));
        for (int i = 0; i < points; ++i) line(3 + i, 1, "Configured Point: " + num(u8(3 + i)));
    } else if (command == 1) {
        line(2, 2, "Current Index: " + num(u16(2)));
        line(4, 1, "Number of Time Periods: " + num(u8(4)));
        // Only a value of exactly 1 adds a timestamp before each value.
        const bool timestamps = u8(5) == 1;
        line(5, 1, "Request Timestamps: " + num(u8(5)));
        const int points = u8(6);
        line(6, 1, "Number of Points: " + num(points));
        // Each point takes 4 bytes, or 8 with timestamps: two points with timestamps fill bytes
        // 7-22.
        for (int i = 0, p = 7; i < points; ++i, p += 4) {
            if (timestamps) {
                line(p, 4, "Timestamp: " + unixSecondsText(u32(p)));
                p += 4;
            }
            line(p, 4, "Value: " + num(u32(p)));
        }
    }
}

// ---- opcode 255: error indicator

void RocDecoder::errorIndicator() {
    static const char* const errorCode = "Error code (meaning depends on model, use RTU documentation)";
    static const char* const errorByte = "Byte in message from RTU with error";
    // The 3-byte form names the failing opcode. Longer data is read as code/byte pairs, so an odd
    // length ends in a not-decoded note.
    if (n_ == 3) {
        line(0, 1, errorCode);
        line(1, 1, "Opcoded that had error");
        line(2, 1, errorByte);
        return;
    }
    for (int p = 0; p < n_; p += 2) {
        need(p, 2);
        line(p, 1, errorCode);
        line(p + 1, 1, errorByte);
    }
}

void RocDecoder::notDecoded(uint8_t opcode) {
    s.addline_normal(zd_, dir_, "Opcode " + num(opcode) + " is not yet decoded!");
    // The raw bytes go out as one hex block; shownEnd_ is not advanced and no field check is made.
    s.emitHexBlock(zd_, dir_, data_, "", n_);
}

}  // namespace pex
