// TotalFlow decoder.
//
// Supervisory frame (CRC-16/ARC over all preceding bytes, most significant byte first):
//
//   long form   0xFF 0x01 | name (10) | control | slot | CRC (2)     16 bytes
//   short form  0x01      | name (10) | control | slot | CRC (2)     15 bytes
//
// Extended protocol (multi-byte fields least significant byte first):
//
//   sync frame  D3 D9 CE C3
//   packet      0-1 len | 2-3 ~len | 4..len+3 contents | len+4..len+5 CRC
//   header      4 header_type | 5 request_type | 6 number_records
//               XPACKET types add 7-8 trans_ID, 9-10 block_size, 11-12 packet_size,
//               13-14 app_instance, 15-16 flags, 17-20 ack_timeout
//   record      4 rec_type | 5 method | fields of the method from byte 12
//
// A request block without a sync frame carries request-form records; a
// response block, or a request block after a sync frame, carries a header
// packet and then transfer-form records.
#include "protocols/totalflow/totalflowCode.h"

#include <algorithm>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"

namespace pex {

using namespace totalflow;

// byteAt reads from the direction chosen for the current block (zd_). u16At reads a 16-bit field
// least significant byte first, the extended protocol's order.
uint8_t TotalflowDecoder::byteAt(int32_t i) const { return s.traceValue(zd_, i); }
uint16_t TotalflowDecoder::u16At(int32_t i) const { return s.traceUInt16(zd_, i, true); }

// ---- framing

int32_t TotalflowDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                       int32_t& extraneousCount) {
    extraneousCount = 0;
    // Bytes the previous call left undecoded in this direction come back here. When this call
    // starts exactly at them, they are reported as extraneous, capped at lastIndex. Clearing
    // pending first means they are handed back only once.
    if (rest_.pending && rest_.zd == zd) {
        rest_.pending = false;
        if (rest_.first == firstIndex) {
            extraneousCount = std::min(rest_.last, lastIndex) - firstIndex + 1;
            return 0;
        }
    }
    zd_ = zd;
    last_ = lastIndex;

    const int32_t length = lastIndex - firstIndex + 1;
    int32_t start = firstIndex;
    while (start + longFrameSize - 1 <= lastIndex && !isFrameStart(start)) ++start;
    // A start is only looked for where a whole long frame (16 bytes) still fits. When none is
    // found, all but the last 15 bytes are extraneous, since a frame may still begin in those. For
    // example, 20 bytes give 5 extraneous bytes. A block shorter than 16 bytes is extraneous in
    // full.
    if (start + longFrameSize - 1 > lastIndex) {
        extraneousCount = length >= longFrameSize ? length - (longFrameSize - 1) : length;
        return 0;
    }
    // The bytes before the frame are reported on their own, so the next call begins exactly at the
    // frame start.
    if (start > firstIndex) {
        extraneousCount = start - firstIndex;
        return 0;
    }

    dir_ = s.traceByte(zd, firstIndex).dir;
    int32_t p = firstIndex;
    bool truncated = false;
    // Consecutive supervisory frames are written until frameSizeAt finds none. A frame that runs
    // past lastIndex stops everything, and the extended exchange is then not decoded.
    for (int size; (size = frameSizeAt(p)) > 0; p += size) {
        if (p + size - 1 > lastIndex) {
            truncated = true;
            break;
        }
        writeSupervisory(p, size);
    }
    if (!truncated) p = decodeExchange(p);
    // Whatever lies from p on is remembered in rest_. The next call that starts at p reports it as
    // extraneous.
    if (p <= lastIndex) rest_ = {true, zd, p, lastIndex};
    return p;
}

bool TotalflowDecoder::isFrameStart(int32_t p) const {
    // Bytes p and p+1 are read without a bound check. parseMessage calls this only while 16 bytes
    // remain from p.
    return (byteAt(p) == longStart && byteAt(p + 1) == frameStart) || byteAt(p) == frameStart;
}

int TotalflowDecoder::frameSizeAt(int32_t p) const {
    if (p > last_) return 0;
    // An 0xFF that is not followed by 0x01 starts no frame. A lone 0x01 starts a short frame.
    if (p + 1 <= last_ && byteAt(p) == longStart && byteAt(p + 1) == frameStart) return longFrameSize;
    return byteAt(p) == frameStart ? shortFrameSize : 0;
}

void TotalflowDecoder::writeSupervisory(int32_t p, int size) {
    supervisory_rec rec;
    rec.length = size;
    // The name begins just after the 0x01. That is p+2 for the 16-byte form and p+1 for the
    // 15-byte form.
    const int32_t nameAt = p + size - shortFrameSize + 1;
    // Leading and trailing spaces are trimmed. An all-space name leaves first at 10, so the name
    // is empty.
    int first = 0, last = nameSize - 1;
    while (first <= last && byteAt(nameAt + first) == ' ') ++first;
    while (last >= first && byteAt(nameAt + last) == ' ') --last;
    for (int i = first; i <= last; ++i) appendNameChar(rec.name, byteAt(nameAt + i));
    rec.control = byteAt(nameAt + nameSize);
    rec.slot = byteAt(nameAt + nameSize + 1);
    // The supervisory CRC is most significant byte first. It covers every byte before it,
    // including the 0xFF of the long form.
    rec.recv_crc = s.traceUInt16(zd_, p + size - 2, false);
    rec.calc_crc = crc16ArcBytewise(s, zd_, p, size - 2);
    if (rec.recv_crc != rec.calc_crc) s.parseStats.failMessage();  // shown, not counted as an error
    writeBytes(p, size,
               "Name: \"" + rec.name + "\" Type: " + controlText(rec.control) + " recv_crc 0x" +
                   wordToHex(rec.recv_crc) + " calc_crc 0x" + wordToHex(rec.calc_crc) +
                   " slot=" + std::to_string(rec.slot));
}

bool TotalflowDecoder::isSyncAt(int32_t p) const {
    if (p + static_cast<int32_t>(syncFrame.size()) - 1 > last_) return false;
    for (size_t i = 0; i < syncFrame.size(); ++i)
        if (byteAt(p + static_cast<int32_t>(i)) != syncFrame[i]) return false;
    return true;
}

bool TotalflowDecoder::packetAt(int32_t p, int& len) const {
    // The length and its complement take 4 bytes. They agree when their sum is 0xFFFF; for
    // example, len 3 goes with 0xFFFC. len is written even when they do not agree.
    if (p + 3 > last_) return false;
    len = u16At(p);
    return len + u16At(p + 2) == 0xFFFF;
}

int32_t TotalflowDecoder::decodeExchange(int32_t p) {
    bool synced = false;
    // A sync frame is shown, and also flagged when it is not in a request. After a sync frame, a
    // request is decoded like a response: a header first, then transfer-form records.
    if (isSyncAt(p)) {
        writeBytes(p, 4, "SYNC FRAME");
        if (dir_ != Q) writeText(unexpectedSyncText);
        p += 4;
        synced = true;
    }
    const bool requestForm = dir_ == Q && !synced;
    bool headerDone = false;
    int len = 0;
    // Only whole packets (len plus 6 bytes of length, complement and CRC) are decoded. The first
    // one that does not fit ends the exchange, and its bytes become rest_.
    while (packetAt(p, len) && p + len + packetOverhead - 1 <= last_) {
        if (requestForm) {
            writeRecord(p, len, false);
        } else if (headerDone) {
            writeRecord(p, len, true);
        } else {
            // Until a header is accepted, each packet is retried as a header. On failure the
            // packet is dumped as raw hex.
            headerDone = writeHeader(p, len);
            if (!headerDone) {
                writeText(failedHeaderText);
                writeHexRows(p, len + packetOverhead);
            }
        }
        p += len + packetOverhead;
    }
    return p;
}

// ---- packets

bool TotalflowDecoder::writeHeader(int32_t p, int len) {
    const uint8_t type = byteAt(p + 4);
    const char* name = headerTypeName(type);
    // The type must be 0 to 3 and len must equal its header length. For example, XPACKET needs len
    // 21, so bytes 21 to 24 carry no field and the CRC sits at 25 and 26.
    if (!name || len != headerLength(type)) return false;
    writeBytes(p, 7,
               "len:" + std::to_string(len) + ", header_type:" + name + ", request_type:" +
                   std::to_string(byteAt(p + 5)) + ", number_records:" + std::to_string(byteAt(p + 6)));
    if (type >= XPACKET) {
        writeBytes(p + 7, 14,
                   "trans_ID:" + std::to_string(u16At(p + 7)) + ", block_size:" + std::to_string(u16At(p + 9)) +
                       ", packet_size:" + std::to_string(u16At(p + 11)) +
                       ", app_instance:" + std::to_string(u16At(p + 13)) + ", flags:0x" + wordToHex(u16At(p + 15)) +
                       ", ack_timeout:" + std::to_string(s.traceUInt32(zd_, p + 17, true)));
        writeBytes(p + 21, 4, "");  // no field here
    }
    writeCrc(p, len);
    return true;
}

void TotalflowDecoder::writeRecord(int32_t p, int len, bool transfer) {
    // contentEnd is the offset of the last content byte. For example, len 8 gives contentEnd 11.
    const int contentEnd = len + contentOffset - 1;
    std::string head = "len:" + std::to_string(len);
    if (len >= 1) head += ", rec_type:" + std::to_string(byteAt(p + 4));
    if (len >= 2) head += ", method:" + std::to_string(byteAt(p + 5));
    // A record too short to hold a method gets -1, which selects the empty default layout.
    const int method = len >= 2 ? byteAt(p + 5) : -1;
    int lastEnd = 5;

    // Bad-block numbers are 16-bit values from byte 13 on.
    const int32_t values = p + badBlockCountOffset + 1;

    // A request-form record has no CRC line: its field line runs to the end of the packet.
    if (!transfer) {
        writeBytes(p, 6, head);
        if (len >= 2) {
            const RecordLayout layout = requestRecord(method);
            // The field line covers len bytes from byte 6. It therefore ends at len+5, the last
            // CRC byte.
            writeBytes(p + 6, len, recordFieldsText(p, layout, contentEnd, lastEnd), values, layout.badBlocks ? 2 : 1);
        }
        return;
    }

    // The head line is capped at the content's end. For example, len 1 shows bytes 0 to 4, and len
    // 0 shows only the length fields.
    writeBytes(p, std::min(6, len + contentOffset), head);
    const RecordLayout layout = transferRecord(method);
    const std::string fields = recordFieldsText(p, layout, contentEnd, lastEnd);
    if (lastEnd > 5) writeBytes(p + 6, lastEnd - 5, fields, values, layout.badBlocks ? 2 : 1);
    int next = lastEnd + 1;
    // Items are decoded only when all five method-2 fields fit, ending at byte 19. The && tests
    // method first, so back() runs only on that non-empty layout.
    if (method == itemMethod && lastEnd == layout.fields.back().offset + layout.fields.back().size - 1)
        next = writeItems(p, contentEnd);
    // Any content left after the fields and items is shown as raw rows before the CRC.
    if (next <= contentEnd) writeHexRows(p + next, contentEnd - next + 1);
    writeCrc(p, len);
}

std::string TotalflowDecoder::recordFieldsText(int32_t p, const RecordLayout& layout, int contentEnd,
                                               int& lastEnd) const {
    std::string text;
    lastEnd = 5;
    for (const RecordField& f : layout.fields) {
        // Fields are taken in order and stop at the first one that does not fit whole. A cut-off
        // record shows only its leading fields.
        if (f.offset + f.size - 1 > contentEnd) break;
        const int v = f.size == 1 ? byteAt(p + f.offset) : u16At(p + f.offset);
        text += f.label + (f.hex ? wordToHex(static_cast<uint16_t>(v)) : std::to_string(v));
        lastEnd = f.offset + f.size - 1;
    }
    if (layout.badBlocks && badBlockCountOffset <= contentEnd) {
        const int count = byteAt(p + badBlockCountOffset);
        text += "bad_blocks:" + std::to_string(count);
        lastEnd = badBlockCountOffset;
        // Only numbers whose two bytes both fit are shown, whatever the count says. For example,
        // contentEnd 16 and count 3 show the numbers at 13 and 15 only.
        for (int i = 0, at = badBlockCountOffset + 1; i < count && at + 1 <= contentEnd; ++i, at += 2) {
            text += ", " + std::to_string(u16At(p + at));
            lastEnd = at + 1;
        }
    }
    return text;
}

// The area behind the five fields, divided evenly among number_items; an item
// of 1, 2 or 4 bytes is an unsigned byte, a signed 16-bit value or a float.
int TotalflowDecoder::writeItems(int32_t p, int contentEnd) {
    constexpr int itemsOffset = 20;
    const int app = byteAt(p + 12), array = byteAt(p + 13), reg = u16At(p + 14), count = u16At(p + 16);
    // Items start after app_crc (bytes 18 and 19). For example, contentEnd 31 and number_items 3
    // give an area of 12, so each item is a 4-byte float at 20, 24 and 28.
    const int area = contentEnd - itemsOffset + 1;
    const int size = count > 0 ? area / count : 0;
    // A count of 0, or fewer bytes than items, decodes no items. The whole area is then left for
    // raw rows.
    if (size == 0) return itemsOffset;
    for (int i = 0; i < count; ++i) {
        const int32_t at = p + itemsOffset + i * size;
        std::string value;
        switch (size) {
            case 1: value = std::to_string(byteAt(at)); break;
            case 2: value = std::to_string(s.traceInt16(zd_, at, true)); break;
            case 4: value = formatReal(s.traceSingle(zd_, at, true)); break;
            default: value = "???"; break;
        }
        writeBytes(at, size,
                   "Coordinate:" + std::to_string(app) + ":" + std::to_string(array) + ":" + std::to_string(reg + i) +
                       " = " + value);
    }
    // Bytes left over when the area is not an exact multiple of the count are shown as raw rows by
    // writeRecord.
    return itemsOffset + count * size;
}

void TotalflowDecoder::writeCrc(int32_t p, int len) {
    // The CRC follows the content at len+4. Only the received value is shown.
    const int32_t at = p + len + contentOffset;
    writeBytes(at, 2, "CRC:0x" + wordToHex(u16At(at)));
}

void TotalflowDecoder::writeBytes(int32_t first, int32_t count, const std::string& text, int32_t unitsFrom,
                                  int unit) {
    const int32_t end = first + count;
    for (int32_t at = first; at < end;) {
        // When a line would end inside a value of the unit's size, its end is pulled back to the
        // last value start after unitsFrom, unless that would leave the line empty. For example,
        // with values from p+13 and lines from p+6, the second line ends at p+514 instead of
        // splitting the value at p+515.
        int32_t next = std::min(end, at + maxLineBytes);
        if (next < end && unit > 1 && next > unitsFrom) {
            const int32_t aligned = unitsFrom + (next - unitsFrom) / unit * unit;
            if (aligned > at) next = aligned;
        }
        const std::string hex = padRight(s.bytesToHexText(zd_, at, next - at), hexColumn, hexGap);
        // The text goes on the first line only. Continuation lines carry bytes alone.
        s.emitLine(zd_, dir_, at == first ? hex + text : hex, false);
        at = next;
    }
}

void TotalflowDecoder::writeHexRows(int32_t first, int32_t count) {
    for (int32_t done = 0; done < count; done += hexRowBytes)
        writeBytes(first + done, std::min(hexRowBytes, count - done), "");
}

// The text is indented by an empty hex column, so it lines up with the text of the byte lines.
void TotalflowDecoder::writeText(const std::string& text) {
    s.addline_normal(zd_, dir_, padRight("", hexColumn, hexGap) + text);
}

}  // namespace pex
