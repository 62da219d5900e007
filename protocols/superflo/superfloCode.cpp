// SuperFlo decoder.
//
// Frame layout (N bytes; multi-byte values least significant byte first):
//
//   0        request:  high nibble 0xA, group = (low nibble + 6) mod 16
//            response: high nibble 0x5, group = (low nibble + 11) mod 16
//   1        unit
//   2        N, the frame length including the CRC
//   3        opcode in bits 0-6; bit 7 set in a response
//   4..N-3   body
//   N-2,N-1  CRC-16/MODBUS over bytes 0..N-3, low byte first
//
// Date-times are 6 bytes: month, day, two-digit year (below 70: 20xx), hour,
// minute, second. Names are 16 bytes of text.
#include "protocols/superflo/superfloCode.h"

#include <algorithm>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"

namespace pex {

using namespace superflo;

// ---- framing

int32_t SuperfloDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                      int32_t& extraneousCount) {
    // Steps forward one byte at a time until isFrameAt accepts a frame or fewer than minFrame
    // bytes remain.
    extraneousCount = 0;
    int32_t p = firstIndex;
    while (p + minFrame - 1 <= lastIndex && !isFrameAt(zd, p, lastIndex)) ++p;
    // No frame fits in the remaining bytes, so all of them are reported as extraneous and nothing
    // is decoded.
    if (p + minFrame - 1 > lastIndex) {
        extraneousCount = lastIndex - firstIndex + 1;
        return 0;
    }
    // Bytes before a frame are reported alone with a return of 0, and the frame is not decoded in
    // this call; a frame is decoded only when a call starts exactly on it.
    if (p > firstIndex) {
        extraneousCount = p - firstIndex;
        return 0;
    }
    // Returns the index just past the frame, that is, the frame start plus its length byte N.
    decodeFrame(zd, p);
    return p + len_;
}

// Accepts only when the high nibble of byte 0 agrees with the direction in bit 7 of byte 3, when N
// is at least minFrame and ends by lastIndex, and when the CRC-16/MODBUS over the first N - 2
// bytes equals the little-endian trailer.
bool SuperfloDecoder::isFrameAt(directionType zd, int32_t p, int32_t lastIndex) const {
    const uint8_t b0 = s.traceValue(zd, p);
    const bool response = (s.traceValue(zd, p + 3) & responseBit) != 0;
    // A request nibble carrying the response bit, or a response nibble without it, is rejected.
    if (!((b0 >> 4) == requestNibble && !response) && !((b0 >> 4) == responseNibble && response)) return false;
    const int n = s.traceValue(zd, p + 2);
    if (n < minFrame || p + n - 1 > lastIndex) return false;
    return crc16Modbus(s, zd, p, n - crcSize) == s.traceUInt16(zd, p + n - crcSize, true);
}

// Keeps the frame position and length in members so the field helpers can work with offsets from
// byte 0. next_ starts at the body so the header is never repeated as raw bytes. noted_ is reset
// so each frame can get its own short-frame note.
void SuperfloDecoder::decodeFrame(directionType zd, int32_t start) {
    zd_ = zd;
    start_ = start;
    len_ = byteAt(2);
    next_ = bodyOffset;
    noted_ = false;
    const bool response = (byteAt(3) & responseBit) != 0;
    // The direction of the output lines comes from the response bit, not from zd.
    dir_ = response ? R : Q;
    s.parseStats.messageDirection(dir_);
    const int group = response ? responseGroup(byteAt(0)) : requestGroup(byteAt(0));
    const int opcode = byteAt(3) & opcodeMask;

    writeLine(0, 3,
              std::string(response ? "RESPONSE" : "QUERY   ") + " Group: " + std::to_string(group) +
                  " Unit: " + std::to_string(byteAt(1)) + " Len: " + std::to_string(len_));
    writeLine(3, 1, "Opcode " + std::to_string(opcode) + ": " + opcodeName(opcode));
    if (response)
        responseBody(opcode);
    else
        requestBody(opcode);
    // Body bytes that no layout displayed are dumped as raw lines before the CRC line.
    showRawUpTo(len_ - crcSize);
    writeLine(len_ - crcSize, crcSize, "CRC: 0x" + wordToHex(s.traceUInt16(zd_, start_ + len_ - crcSize, true)));
}

// ---- fields

uint8_t SuperfloDecoder::byteAt(int offset) const { return s.traceValue(zd_, start_ + offset); }

// Prints the hex of count bytes, padded to hexColumn, and then the text.
void SuperfloDecoder::writeLine(int offset, int count, const std::string& text) {
    s.emitLine(zd_, dir_, padRight(s.bytesToHexText(zd_, start_ + offset, count), hexColumn, 0) + text, false);
}

// Emits at most rawBytesPerLine bytes per line and advances next_; it does nothing when offset is
// at or before next_.
void SuperfloDecoder::showRawUpTo(int offset) {
    while (next_ < offset) {
        const int n = std::min(rawBytesPerLine, offset - next_);
        writeLine(next_, n, "");
        next_ += n;
    }
}

// Only the first call per frame writes anything, so a layout that runs past the CRC yields one
// note naming the first missing offset.
void SuperfloDecoder::noteShort(int offset) {
    if (noted_) return;
    noted_ = true;
    s.addline_normal(zd_, dir_,
                     padRight("", hexColumn, 0) + "Frame too short for its layout: fields from byte " +
                         std::to_string(offset) + " on are missing");
}

// Stops at the first field that does not fit before the CRC and returns false; callers use this to
// skip the parts that depend on those fields.
bool SuperfloDecoder::writeFields(Layout layout) {
    for (const Field& f : layout)
        if (!writeField(f)) return false;
    return true;
}

// Shows any gap before the field as raw bytes, then the field itself, then moves next_ past it.
// Before-labels come ahead of the value; after-labels are padded out to labelColumn.
bool SuperfloDecoder::writeField(const Field& f) {
    const int size = kindSize(f.kind);
    if (!fits(f.offset, size)) {
        noteShort(f.offset);
        return false;
    }
    showRawUpTo(f.offset);
    if (f.kind == Kind::Name) {
        writeName(f.offset, f.at, f.label);
    } else {
        const std::string hex = padRight(s.bytesToHexText(zd_, start_ + f.offset, size), hexColumn, 0);
        const std::string line = f.at == Label::Before ? hex + f.label + fieldValue(f)
                                                       : padRight(hex + fieldValue(f), labelColumn, 0) + f.label;
        s.emitLine(zd_, dir_, line, false);
    }
    next_ = f.offset + size;
    return true;
}

// Two hex lines of 8 bytes; the second ends with the name's characters.
void SuperfloDecoder::writeName(int offset, Label at, const char* label) {
    // The first 8 name bytes go on a line of their own, and the second line holds the other 8
    // bytes plus the text.
    s.emitLine(zd_, dir_, s.bytesToHexText(zd_, start_ + offset, 8), false);
    std::string line = padRight(s.bytesToHexText(zd_, start_ + offset + 8, 8), 20, 2);
    // All 16 bytes go through appendNameChar, so the text on the second line covers both hex
    // lines.
    for (int i = 0; i < 16; ++i) appendNameChar(line, byteAt(offset + i));
    if (at == Label::After) line = padRight(line, labelColumn, 0) + label;
    s.emitLine(zd_, dir_, line, false);
}

// Name yields an empty value here because writeField prints names through writeName.
std::string SuperfloDecoder::fieldValue(const Field& f) const {
    switch (f.kind) {
        case Kind::U8: return std::to_string(byteAt(f.offset));
        case Kind::Hex8: return byteToHex(byteAt(f.offset));
        case Kind::U16: return std::to_string(s.traceUInt16(zd_, start_ + f.offset, true));
        case Kind::Float: return formatReal(s.traceSingle(zd_, start_ + f.offset, true));
        case Kind::DateTime: return dateText(f.offset, 6);
        case Kind::Hour: return dateText(f.offset, 4);
        case Kind::HourMinute: return dateText(f.offset, 5);
        // Any non-zero flag byte reads as more data.
        case Kind::MoreData: return byteAt(f.offset) != 0 ? "MORE DATA" : "COMPLETE";
        case Kind::Name: break;
    }
    return {};
}

// Month, day, year, hour[, minute[, second]]; missing parts show as 00.
std::string SuperfloDecoder::dateText(int offset, int parts) const {
    // Years below 70 map to 20xx and the rest to 19xx, so 23 gives 2023 and 85 gives 1985. With
    // parts = 4, the minute and second bytes are not read and print as 00.
    const int yy = byteAt(offset + 2);
    auto two = [](int v) { return zeroPadInt(v, 2); };
    return zeroPadInt(yy < 70 ? 2000 + yy : 1900 + yy, 4) + "-" + two(byteAt(offset)) + "-" +
           two(byteAt(offset + 1)) + " " + two(byteAt(offset + 3)) + ":" + two(parts > 4 ? byteAt(offset + 4) : 0) +
           ":" + two(parts > 5 ? byteAt(offset + 5) : 0);
}

// ---- bodies

void SuperfloDecoder::requestBody(int opcode) {
    // Request opcodes that have no layout fall back to otherBody.
    const Layout layout = requestLayout(opcode);
    if (layout.empty())
        otherBody(opcode);
    else
        writeFields(layout);
}

void SuperfloDecoder::responseBody(int opcode) {
    switch (opcode) {
        case opReadId: readIdResponse(); break;
        case opReadIoPoint: ioPointResponse(); break;
        case opReadHourly: hourlyHistoryResponse(); break;
        // These three have fixed layouts; other response opcodes go to otherBody.
        case opReadStatic:
        case opReadInstant:
        case opSetTime: writeFields(responseLayout(opcode)); break;
        default: otherBody(opcode); break;
    }
}

// One name and flags entry per run, then the RTU time: after the last run, or
// as soon as the next entry would start more than N - 17 bytes into the frame.
// An entry cut by the CRC ends the body with the note.
void SuperfloDecoder::readIdResponse() {
    // If the run count does not fit, the note has already been written and nothing more is shown.
    if (!writeFields(responseLayout(opReadId))) return;
    // Byte 4 is the run count that the header layout just printed.
    const int runs = byteAt(4);
    int e = idEntriesOffset;
    // The loop also stops once an entry would start past N - idEntrySize, so a run count larger
    // than the frame can hold ends early.
    for (int i = 0; i < runs && e <= len_ - idEntrySize; ++i, e += idEntrySize) {
        const auto at = static_cast<uint8_t>(e);
        if (!writeField({at, Kind::Name, Label::Before, ""}) ||
            !writeField({static_cast<uint8_t>(at + 16), Kind::Hex8, Label::Before, "Flags: 0x"}))
            return;
    }
    // The time follows the last entry shown; if it does not fit, writeField adds the short-frame
    // note.
    writeField({static_cast<uint8_t>(e), Kind::DateTime, Label::Before, "RTU Time: "});
}

// The point type is known only from the frame length. The header fields are printed first, and the
// point fields only when the header fits.
void SuperfloDecoder::ioPointResponse() {
    const Layout point = ioPointLayout(len_);
    if (!point.empty()) {
        if (writeFields(responseLayout(opReadIoPoint))) writeFields(point);
        return;
    }
    // For an unrecognised length, only the point number is printed, followed by the rest as one
    // hex block with a note, or the note alone when no bytes are left.
    if (!writeField(responseLayout(opReadIoPoint)[0])) return;
    const int count = len_ - crcSize - next_;
    if (count > 0)
        s.emitHexBlock(zd_, dir_, start_ + next_, "Unexpected response length", count);
    else
        s.addline_normal(zd_, dir_, padRight("", hexColumn, 0) + "Unexpected response length");
    // Clamping keeps next_ from moving back when the point number already reaches the CRC.
    next_ += std::max(count, 0);
}

// Hourly form when N = 4K + 14: a time and K floats. Otherwise K records of
// (N - 9) / K bytes: a time, then floats labelled from the history labels.
void SuperfloDecoder::hourlyHistoryResponse() {
    if (!writeFields(responseLayout(opReadHourly))) return;
    // The record count comes from byte 5, and an exact length test chooses between the two forms.
    const int records = byteAt(5);
    if (len_ == 4 * records + historyFloatsOffset + crcSize) {
        writeField({historyRecordsOffset, Kind::HourMinute, Label::Before, "Time:  "});
        for (int i = 1; i <= records; ++i) {
            const int at = historyFloatsOffset + 4 * (i - 1);
            // next_ is set by hand because writeLine does not advance it.
            writeLine(at, 4, "Hour " + std::to_string(i) + " Value:  " + formatReal(s.traceSingle(zd_, start_ + at, true)));
            next_ = at + 4;
        }
        return;
    }
    // The body after the fixed overhead is divided evenly among the records. Zero records gives 0
    // and leads to the short-frame note, and any remainder from the division is later shown as raw
    // bytes.
    const int recordSize = records > 0 ? (len_ - historyOverhead) / records : 0;
    if (recordSize < historyTimeSize) {
        noteShort(historyRecordsOffset);
        return;
    }
    for (int r = 0; r < records; ++r) {
        const int at = historyRecordsOffset + r * recordSize;
        showRawUpTo(at);
        writeLine(at, historyTimeSize, dateText(at, 5) + "-- Record " + std::to_string(r + 1) + " Time");
        // A trailing partial float is ignored. The first historyLabelCount values take their
        // labels from historyLabel, and later ones get a numbered label.
        const int floats = (recordSize - historyTimeSize) / 4;
        for (int k = 0; k < floats; ++k) {
            const int v = at + historyTimeSize + 4 * k;
            const std::string value = formatReal(s.traceSingle(zd_, start_ + v, true));
            writeLine(v, 4, k < historyLabelCount ? value + historyLabel(k)
                                                  : padRight(value, 20, 0) + "-- Value " + std::to_string(k + 1));
        }
        next_ = at + historyTimeSize + 4 * floats;
    }
}

// No body, a one-byte number, or the bytes as they are.
void SuperfloDecoder::otherBody(int opcode) {
    // The body size is the bytes between offset 4 and the CRC. next_ jumps to the CRC so
    // decodeFrame prints no further raw bytes.
    const int count = len_ - crcSize - bodyOffset;
    // A single byte is read as an I/O point number for Read I/O Point and as a run/function number
    // otherwise.
    if (count == 1)
        writeLine(bodyOffset, 1,
                  (opcode == opReadIoPoint ? "I/O Point Number: " : "Run/Function Number: ") +
                      std::to_string(byteAt(bodyOffset)));
    else if (count > 1)
        s.emitHexBlock(zd_, dir_, start_ + bodyOffset, "This opcode not yet decoded", count);
    next_ = len_ - crcSize;
}

}  // namespace pex
