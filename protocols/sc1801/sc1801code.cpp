// SC1801 messages as they appear in the trace:
//
//   poll      opcode | RTU address | (not interpreted)          byte 0 bit 6 clear, exactly 3 bytes
//   response  byte 0 bit 6 set | x | x | L bits 11-6 | L bits 5-0 | L + 1 data bytes
//
// The data are points, one after the other:
//   byte 0    bit 5: 1 status (2 bytes), 0 analog (4 bytes); bits 0-1: card bits 3-2
//             status: bit 4 state, bit 3 changed, bit 2 point bit 4
//   byte 1    bits 4-5: card bits 1-0; bits 0-3: point bits 3-0
//   bytes 2-3 analog value: low six bits of byte 2 * 64 + low six bits of byte 3
#include "protocols/sc1801/sc1801code.h"

#include <algorithm>
#include <array>

#include "core/session.h"
#include "protocols/sc1801/sc1801Defs.h"

namespace pex {

using namespace sc1801;

// ---------------------------------------------------------------- framing

int32_t Sc1801Decoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                    int32_t& extraneousCount) {
    zd_ = zd;
    first_ = firstIndex;
    const int32_t available = lastIndex - firstIndex + 1;
    if (available <= 0) return 0;
    return (byteAt(0) & responseBit) ? decodeResponse(available, extraneousCount) : decodePoll(available);
}

// ---------------------------------------------------------------- message decoding

int32_t Sc1801Decoder::decodePoll(int32_t available) {
    dir_ = Q;
    s.parseStats.messageDirection(dir_);
    if (available > pollBytes) return 0;  // not a poll: the block is extraneous
    if (available < pollBytes) {
        s.parseStats.countShortMessage();
        return 0;
    }
    hexLine(0, pollBytes);
    textLine("");
    textLine("Query Opcode: " + std::to_string(byteAt(0)) + " RTU " + std::to_string(byteAt(1)));
    textLine("");
    return first_ + pollBytes;
}

int32_t Sc1801Decoder::decodeResponse(int32_t available, int32_t& extraneousCount) {
    dir_ = R;
    s.parseStats.messageDirection(dir_);
    if (available < headerBytes) {
        s.parseStats.countShortMessage();
        return 0;
    }
    const int32_t len = announcedLength(byteAt(3), byteAt(4));
    const int32_t whole = headerBytes + len + 1;
    hexLine(0, headerBytes);
    textLine("");
    if (available < whole) {
        // The whole block, header included, becomes one extraneous block.
        textLine("Response expected len: " + std::to_string(len + 1) + ", only received " +
                 std::to_string(available - headerBytes));
        s.parseStats.countShortMessage();
        extraneousCount = available;
        return 0;
    }
    textLine("Response expected len: " + std::to_string(len + 1));

    int32_t p = headerBytes;
    for (int32_t chunk = headerBytes; chunk < whole; chunk += chunkBytes) {
        const int32_t n = std::min(chunkBytes, whole - chunk);
        textLine("");
        hexLine(chunk, n);
        // Points that start in this chunk; the last may run into the next one.
        while (p < chunk + n) p = pointLine(p, whole);
    }
    return first_ + whole;
}

int32_t Sc1801Decoder::pointLine(int32_t p, int32_t end) {
    const int32_t size = pointSize(byteAt(p));
    if (p + size > end) {
        const int32_t have = end - p;
        textLine(s.bytesToHexText(zd_, first_ + p, have) + "  (point does not fit: " + std::to_string(have) +
                 " of " + std::to_string(size) + " bytes)");
        return end;
    }
    std::array<uint8_t, maxPointBytes> bytes{};
    for (int32_t k = 0; k < size; ++k) bytes[static_cast<size_t>(k)] = byteAt(p + k);
    textLine(pointText(bytes.data()));
    return p + size;
}

// ---------------------------------------------------------------- lines

uint8_t Sc1801Decoder::byteAt(int32_t offset) const { return s.traceValue(zd_, first_ + offset); }

void Sc1801Decoder::hexLine(int32_t offset, int32_t count) {
    s.addline_normal(zd_, dir_, s.bytesToHexText(zd_, first_ + offset, count), first_ + offset, count);
}

// Text lines carry no byte reference: they do not start with the bytes.
void Sc1801Decoder::textLine(std::string_view text) { s.addline_normal(zd_, dir_, text); }

}  // namespace pex
