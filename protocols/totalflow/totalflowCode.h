// TotalFlow: supervisory frames naming the device, then an extended-protocol
// exchange of an optional sync frame, a header packet and record packets.
#pragma once

#include <cstdint>
#include <string>

#include "core/decoder.h"
#include "protocols/totalflow/totalflowDefs.h"

namespace pex {

class TotalflowDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override { rest_ = {}; }
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // Framing.
    bool isFrameStart(int32_t p) const;
    // Size of the supervisory frame starting at p (16 or 15), 0 when none starts there.
    int frameSizeAt(int32_t p) const;
    void writeSupervisory(int32_t p, int size);
    // Decodes the extended exchange from p; returns where decoding stopped.
    int32_t decodeExchange(int32_t p);
    bool isSyncAt(int32_t p) const;
    // len of the packet at p when its length and complement agree.
    bool packetAt(int32_t p, int& len) const;

    // Packets.
    bool writeHeader(int32_t p, int len);
    void writeRecord(int32_t p, int len, bool transfer);
    // Fields of a record that lie before its CRC; lastEnd is the offset of the
    // last byte they cover (5 when none).
    std::string recordFieldsText(int32_t p, const totalflow::RecordLayout& layout, int contentEnd, int& lastEnd) const;
    // Items of a transfer-form method-2 record; returns the offset after them.
    int writeItems(int32_t p, int contentEnd);
    void writeCrc(int32_t p, int len);

    // One line of the bytes and the text; past 255 bytes the bytes go on in
    // further lines, broken only where a value starts (every `unit` bytes from
    // `unitsFrom`).
    void writeBytes(int32_t first, int32_t count, const std::string& text, int32_t unitsFrom = 0, int unit = 1);
    // Raw bytes without text, in rows of 16.
    void writeHexRows(int32_t first, int32_t count);
    void writeText(const std::string& text);

    uint8_t byteAt(int32_t i) const;
    uint16_t u16At(int32_t i) const;

    // The block being decoded.
    directionType zd_ = Q;
    directionType dir_ = Q;
    int32_t last_ = 0;

    // Bytes of the last block that could not be decoded: handed back as
    // extraneous when the driver asks for them next.
    struct {
        bool pending = false;
        directionType zd = Q;
        int32_t first = 0;
        int32_t last = 0;
    } rest_;
};

}  // namespace pex
