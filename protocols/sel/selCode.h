// SEL Fast Meter: two-byte commands and length-prefixed messages with an
// additive checksum. Fast Operate requests and the Fast Meter data block are
// decoded field by field; every other message is named and dumped.
#pragma once

#include <cstdint>
#include <string>

#include "core/decoder.h"

namespace pex {

class SelDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // Framing.
    int32_t decodeMessage(directionType zd, int32_t c, int32_t available, directionType dir);
    // Message bodies.
    void writeOperate(directionType zd, int32_t c, int32_t bodyEnd);
    void writeDataBlock(directionType zd, int32_t c, int length);
    void line(directionType zd, directionType dir, int32_t first, int32_t count, const std::string& text);
};

}  // namespace pex
