// The SEL Fast Meter decoder through the text driver (see trace_fuzz.h).
//
// Records: [flags][command][n][n body bytes] become 0xA5, the command, the
// length n + 4, the body and the checksum. Flags: bit 0 response line, bit 1
// wrong checksum, bit 2 the command alone, bit 3 a blank line after.
#include "fuzz/trace_fuzz.h"

namespace {

std::string messagesToText(pex::fuzz::Input& in) {
    std::string text;
    while (!in.done()) {
        const uint8_t flags = in.byte();
        const uint8_t cmd = in.byte();
        const size_t n = std::min<size_t>(in.byte(), 251);
        text += (flags & 1) ? "R:" : "Q:";
        pex::fuzz::appendHex(text, 0xA5);
        pex::fuzz::appendHex(text, cmd);
        if (!(flags & 4)) {
            const auto length = static_cast<uint8_t>(n + 4);
            uint8_t sum = static_cast<uint8_t>(0xA5 + cmd + length);
            pex::fuzz::appendHex(text, length);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t b = in.byte();
                sum = static_cast<uint8_t>(sum + b);
                pex::fuzz::appendHex(text, b);
            }
            pex::fuzz::appendHex(text, static_cast<uint8_t>(sum + ((flags & 2) ? 1 : 0)));
        }
        text += (flags & 8) ? "\n\n" : "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pex::fuzz::runTarget(data, size, pex::protocolSEL, messagesToText);
}
