// The TotalFlow decoder through the text driver (see trace_fuzz.h).
//
// Records: [kind][n][n bytes]. Kind bits 0-1: 0 a supervisory frame (bit 2
// long form; name, control and slot from the bytes; valid CRC), 1 the sync
// frame, 2 a packet with the n bytes as contents (bit 2 a wrong complement),
// 3 the bytes as they are. Bit 3 starts a new block, bit 4 its direction R.
#include "fuzz/trace_fuzz.h"

#include <vector>

namespace {

uint16_t crcArc(const std::vector<uint8_t>& b) {
    uint16_t c = 0;
    for (uint8_t v : b) {
        c ^= v;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    }
    return c;
}

std::string recordsToText(pex::fuzz::Input& in) {
    std::string text = "Q:";
    while (!in.done()) {
        const uint8_t kind = in.byte();
        const size_t n = in.byte();
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < n && !in.done(); ++i) bytes.push_back(in.byte());
        if (kind & 8) text += (kind & 16) ? "\nR:" : "\n\nQ:";
        std::vector<uint8_t> out;
        switch (kind & 3) {
            case 0: {
                if (kind & 4) out.push_back(0xFF);
                out.push_back(0x01);
                for (size_t i = 0; i < 12; ++i) out.push_back(i < bytes.size() ? bytes[i] : ' ');
                const uint16_t crc = crcArc(out);
                out.push_back(static_cast<uint8_t>(crc >> 8));
                out.push_back(static_cast<uint8_t>(crc));
                break;
            }
            case 1:
                out = {0xD3, 0xD9, 0xCE, 0xC3};
                break;
            case 2: {
                const auto len = static_cast<uint16_t>(bytes.size());
                const auto comp = static_cast<uint16_t>(~len ^ ((kind & 4) ? 1 : 0));
                out = {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(comp),
                       static_cast<uint8_t>(comp >> 8)};
                out.insert(out.end(), bytes.begin(), bytes.end());
                out.insert(out.end(), {0xEF, 0xBE});
                break;
            }
            default:
                out = bytes;
                break;
        }
        for (uint8_t b : out) pex::fuzz::appendHex(text, b);
    }
    return text + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pex::fuzz::runTarget(data, size, pex::protocolTOTALFLOW, recordsToText);
}
