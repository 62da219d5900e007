// Series 5: fixed four-byte polls and the RTU's answers, paired through the
// last poll seen for each RTU address.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/decoder.h"
#include "protocols/series5/series5Defs.h"

namespace pex {

class Series5Decoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // Last request seen for an RTU address; opcode 0 means none.
    struct Poll {
        uint8_t opcode = 0;
        uint8_t d1 = 0;
        uint8_t d2 = 0;
    };

    // ---- framing
    int32_t checkLength() const { return s.options.series5CRC ? 2 : 1; }
    // Check text of the code that follows message bytes 0 .. count-1; a mismatch counts as a CRC error.
    std::string checkText(int32_t count);
    int32_t decodeRequest(int32_t available);
    int32_t decodeResponse(int32_t available);

    // ---- message decoding
    void requestDataLine(uint8_t addr, uint8_t opcode, uint8_t d1, uint8_t d2);
    std::string controlPointText(uint8_t d2) const;
    void responseBody(uint8_t addr, uint8_t opcode, const Poll& poll, int32_t baseLen);
    void dataLines(uint8_t addr, uint8_t opcode, uint8_t firstPoint, int32_t dataLen);

    // ---- search and extract
    // Hands one point to extract; true when it meets the search criteria.
    bool hook(dataKind kind, uint8_t addr, int32_t point, int64_t value);

    // ---- lines
    uint8_t byteAt(int32_t offset) const { return s.traceValue(zd_, first_ + offset); }
    // A line over message bytes offset .. offset+count-1: the bytes, then the text.
    void line(int32_t offset, int32_t count, std::string_view text, bool match = false);

    std::array<Poll, s5::pollTableSize> polls_{};
    directionType zd_ = Q;
    directionType dir_ = Q;
    int32_t first_ = 0;  // trace index of message byte 0
};

}  // namespace pex
