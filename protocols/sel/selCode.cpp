// SEL Fast Meter decoder.
//
// Message layout (c = the 0xA5 byte):
//
//   c          0xA5
//   c+1        command byte (a byte counts only if it is in the command table)
//   c+2        length L of the whole message, checksum included
//   c+3..L-2   body
//   c+L-1      checksum: sum of bytes c .. c+L-2, modulo 256
//
// 0xA5 and a command alone are a complete request.
//
// Fast Operate request body (0xE0 remote bit, 0xE3 breaker):
//   c+3 operate code, c+4 validation = 4 * code + 1 (mod 256)
//
// Fast Meter data block (0xD1 response, L = 148, 160, 200 or 240):
//   c+3 status, c+4..c+83 20 big-endian floats, c+84..c+91 timestamp,
//   c+92..c+L-3 TAR bytes, c+L-2 reserved
#include "protocols/sel/selCode.h"

#include "core/StringUtils.h"
#include "core/session.h"
#include "protocols/sel/selDefs.h"

namespace pex {

using namespace sel;

void SelDecoder::line(directionType zd, directionType dir, int32_t first, int32_t count, const std::string& text) {
    s.emitLine(zd, dir, padRight(s.bytesToHexText(zd, first, count), hexColumn, hexGap) + text, false);
}

// ---- framing

int32_t SelDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) {
    extraneousCount = 0;
    const directionType dir = s.traceByte(zd, firstIndex).dir;
    int32_t c = firstIndex;
    while (c < lastIndex && !(s.traceValue(zd, c) == syncByte && commandName(s.traceValue(zd, c + 1))))
        ++c;
    if (c >= lastIndex) {
        s.hexAsciiDump(zd, firstIndex, lastIndex, false);
        s.parseStats.failMessage();  // no message in the block
        return lastIndex + 1;
    }
    if (c > firstIndex) {
        s.hexAsciiDump(zd, firstIndex, c - 1, false);
        s.addline_blank();
    }
    return decodeMessage(zd, c, lastIndex - c + 1, dir);
}

// A message whose length or checksum does not hold shows only its first line
// and counts as failed; decoding resumes two bytes on, where the search for the
// next message starts.
int32_t SelDecoder::decodeMessage(directionType zd, int32_t c, int32_t available, directionType dir) {
    const uint8_t cmd = s.traceValue(zd, c + 1);
    line(zd, dir, c, 2, std::string("QUERY:    ") + commandName(cmd));
    if (available == 2) return c + 2;

    const int length = s.traceValue(zd, c + 2);
    uint8_t sum = 0;
    if (length >= minLength && available >= length)
        for (int i = 0; i < length - 1; ++i) sum = static_cast<uint8_t>(sum + s.traceValue(zd, c + i));
    if (length < minLength || available < length || sum != s.traceValue(zd, c + length - 1)) {
        s.parseStats.failMessage();
        return c + 2;
    }

    line(zd, dir, c + 2, 1, "Length: " + std::to_string(length));
    const int32_t bodyEnd = c + length - 2;
    if (dir == Q && (cmd == cmdRemoteBit || cmd == cmdBreaker))
        writeOperate(zd, c, bodyEnd);
    else if (dir != Q && cmd == cmdFastMeterData && isDataBlockLength(length))
        writeDataBlock(zd, c, length);
    else
        s.hexAsciiDump(zd, c + 3, bodyEnd, false);
    line(zd, dir, c + length - 1, 1, "Checksum");
    return c + length;
}

// ---- message bodies

// Code and validation are shown only where they lie in the body; body bytes
// behind them are dumped.
void SelDecoder::writeOperate(directionType zd, int32_t c, int32_t bodyEnd) {
    if (c + 3 > bodyEnd) return;
    const uint8_t code = s.traceValue(zd, c + 3);
    line(zd, Q, c + 3, 1, "Operate Code: " + std::to_string(code));
    if (c + 4 > bodyEnd) return;
    const uint8_t validation = s.traceValue(zd, c + 4);
    const uint8_t expected = static_cast<uint8_t>(4 * code + 1);
    line(zd, Q, c + 4, 1,
         "Operate Validation: " + std::to_string(validation) +
             (validation == expected ? std::string(" (ok)")
                                     : " FAIL!  Validation should be " + std::to_string(expected)));
    if (validation != expected) s.parseStats.failMessage();
    s.hexAsciiDump(zd, c + 5, bodyEnd, false);
}

void SelDecoder::writeDataBlock(directionType zd, int32_t c, int length) {
    line(zd, R, c + statusOffset, 1, "status: " + std::to_string(s.traceValue(zd, c + statusOffset)));
    const auto& names = analogNames(length);
    for (int i = 0; i < analogCount; ++i) {
        const int32_t at = c + analogOffset + 4 * i;
        line(zd, R, at, 4, padRight(names[static_cast<size_t>(i)], 12, 0) + formatReal(s.traceSingle(zd, at, false)));
    }
    line(zd, R, c + timestampOffset, timestampSize, "Timestamp (future enhancement)");
    for (int j = 0; tarOffset + j <= length - 3; ++j)
        line(zd, R, c + tarOffset + j, 1,
             "TAR" + std::to_string(j) + ": " + std::to_string(s.traceValue(zd, c + tarOffset + j)));
    line(zd, R, c + length - 2, 1, "reserved: " + std::to_string(s.traceValue(zd, c + length - 2)));
}

}  // namespace pex
