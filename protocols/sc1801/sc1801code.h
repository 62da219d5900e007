// SC1801: a three-byte poll and the RTU's list of analog and status points.
// Every message is decoded by itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/decoder.h"

namespace pex {

class Sc1801Decoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    int32_t decodePoll(int32_t available);
    int32_t decodeResponse(int32_t available, int32_t& extraneousCount);
    // Writes the point at message offset p (data end at offset end, exclusive); returns the next offset.
    int32_t pointLine(int32_t p, int32_t end);

    uint8_t byteAt(int32_t offset) const;
    void hexLine(int32_t offset, int32_t count);
    void textLine(std::string_view text);

    directionType zd_ = Q;
    directionType dir_ = Q;
    int32_t first_ = 0;  // trace index of message byte 0
};

}  // namespace pex
