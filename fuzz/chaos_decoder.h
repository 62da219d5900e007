// A decoder for the fuzz targets of the drivers: the first byte of each call
// picks an outcome (incomplete, extraneous, nothing, past the block, or a
// message of some length), so every branch of a driver gets exercised.
#pragma once

#include <cstdint>

#include "core/decoder.h"
#include "core/session.h"

namespace pex::fuzz {

class ChaosDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType zd, int32_t first, int32_t last, int32_t& extraneousCount) override {
        const int32_t avail = last - first + 1;
        const uint8_t v = s.traceValue(zd, first);
        switch (v & 7) {
            case 0:
                return avail > (v >> 3) ? first + 1 : -1;
            case 1:
                extraneousCount = 1 + v % 40;
                return first;
            case 2:
                return 0;
            case 3:
                return first + avail + 3;
            default: {
                const int32_t n = 1 + (v >> 3) % avail;
                s.emitHexBlock(zd, s.traceByte(zd, first).dir, first, "chaos", n);
                return first + n;
            }
        }
    }
};

}  // namespace pex::fuzz
