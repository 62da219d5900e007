// HEX-ASCII dump: every group shown as hexadecimal and characters, 20 bytes a line.
#pragma once

#include "core/decoder.h"

namespace pex {

class HexDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;
    // Dump form: bytes from firstIndex up to the first later byte whose btime
    // exceeds maxTime, to the "Parsed" or the "Un-Parsed" page.
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, bool toUnparsedPage,
                         int32_t maxTime);
};

}  // namespace pex
