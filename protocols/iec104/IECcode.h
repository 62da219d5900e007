// IEC 60870-5-104: one APDU per call, its APCI line, the ASDU header and the
// information objects in chunks of at most 18 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/decoder.h"
#include "protocols/iec104/IECdefs.h"

namespace pex {

class IecDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // Framing.
    void writeShortFrame(int32_t first, int len);
    void writeApciLine(int32_t first);
    // ASDU.
    void decodeAsdu(int32_t first, int len);
    // Decodes the next object if it ends at or before frame offset e; empty
    // when nothing (more) can be decoded there.
    std::string decodeObject(int e);
    // Octets the element at frame offset p needs, or -1 when its length octet lies past e.
    int elementSize(const iec::ElementLayout& layout, int p, int e) const;
    std::string decodeElement(const iec::ElementLayout& layout);
    bool searchMatch() const;
    void extractObject();

    uint8_t byteAt(int i) const { return i >= 0 && i < frameLen_ ? frame_[static_cast<size_t>(i)] : 0; }
    uint16_t u16At(int i) const { return static_cast<uint16_t>(byteAt(i) | byteAt(i + 1) << 8); }
    uint32_t u24At(int i) const { return u16At(i) | static_cast<uint32_t>(byteAt(i + 2)) << 16; }
    uint32_t u32At(int i) const { return u16At(i) | static_cast<uint32_t>(u16At(i + 2)) << 16; }
    std::string hexText(int offset, int count) const;
    std::string cp24Text(int p);
    std::string cp56Text(int p);

    iec::iec_comm_state st_;
    std::array<uint8_t, iec::frameBufferSize> frame_{};
    int frameLen_ = 0;
    int pos_ = 0;  // decoding position in the frame

    // Texts of the object just decoded, for its extract row.
    std::string valueText_;
    std::string timeText_;
    std::string qualityText_;
};

}  // namespace pex
