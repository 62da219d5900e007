// SuperFlo: CRC-protected frames addressed by group and unit. Every opcode is
// named; the requests and responses with a known layout are decoded field by
// field, the others shown as raw bytes.
#pragma once

#include <cstdint>
#include <string>

#include "core/decoder.h"
#include "protocols/superflo/superfloDefs.h"

namespace pex {

class SuperfloDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // Framing.
    bool isFrameAt(directionType zd, int32_t p, int32_t lastIndex) const;
    void decodeFrame(directionType zd, int32_t start);

    // Bodies.
    void requestBody(int opcode);
    void responseBody(int opcode);
    void readIdResponse();
    void ioPointResponse();
    void hourlyHistoryResponse();
    void otherBody(int opcode);

    // Fields of the frame being decoded. Offsets count from its first byte;
    // a field is shown only when it lies wholly before the CRC.
    bool fits(int offset, int size) const { return offset + size <= len_ - superflo::crcSize; }
    bool writeFields(superflo::Layout layout);
    bool writeField(const superflo::Field& f);
    void writeName(int offset, superflo::Label at, const char* label);
    void writeLine(int offset, int count, const std::string& text);
    // Bytes between the last field shown and offset, as raw lines.
    void showRawUpTo(int offset);
    // The one note of a frame too short for its layout.
    void noteShort(int offset);
    std::string fieldValue(const superflo::Field& f) const;
    std::string dateText(int offset, int parts) const;

    uint8_t byteAt(int offset) const;

    directionType zd_ = Q;
    directionType dir_ = Q;  // Q for a request, R for a response
    int32_t start_ = 0;
    int len_ = 0;
    int next_ = 0;  // first body byte not shown yet
    bool noted_ = false;
};

}  // namespace pex
