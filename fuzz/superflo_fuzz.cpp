// The SuperFlo decoder through the text driver (see trace_fuzz.h).
//
// Records: [flags][byte 0][opcode byte][n][n body bytes] become a frame of
// n + 6 bytes with its CRC. Flags: bit 0 response line, bit 1 wrong CRC,
// bit 2 a blank line after, bits 4-7 the unit.
#include "fuzz/trace_fuzz.h"

#include "core/crc_routines.h"

namespace {

std::string framesToText(pex::fuzz::Input& in) {
    std::string text;
    while (!in.done()) {
        const uint8_t flags = in.byte();
        uint8_t frame[256];
        frame[0] = in.byte();
        frame[1] = flags >> 4;
        frame[3] = in.byte();
        const size_t n = std::min<size_t>(in.byte(), 249);
        frame[2] = static_cast<uint8_t>(n + 6);
        for (size_t i = 0; i < n; ++i) frame[4 + i] = in.byte();
        uint16_t crc = 0;
        pex::crc16ModbusBuf(frame, static_cast<int>(n + 4), crc);
        if (flags & 2) crc ^= 1;
        frame[n + 4] = static_cast<uint8_t>(crc);
        frame[n + 5] = static_cast<uint8_t>(crc >> 8);
        text += (flags & 1) ? "R:" : "Q:";
        for (size_t i = 0; i < n + 6; ++i) pex::fuzz::appendHex(text, frame[i]);
        text += (flags & 4) ? "\n\n" : "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pex::fuzz::runTarget(data, size, pex::protocolSUPERFLO, framesToText);
}
