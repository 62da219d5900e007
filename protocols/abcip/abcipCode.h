// AB CIP: CIP tag services in DF1 serial frames and in EtherNet/IP
// encapsulation messages, one message per call, shown as field lines.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/decoder.h"
#include "protocols/abcip/abcipDefs.h"

namespace pex {

class AbcipDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // Framing: copies one message into the buffer and returns the trace bytes it takes.
    int32_t takeMessage(directionType zd, int32_t first, int32_t available);
    int32_t takeDf1Frame(directionType zd, int32_t first, int32_t available);

    // Buffer reads; offsets outside the buffer read 0.
    uint8_t at(int i) const { return i >= 0 && i < n_ ? buf_[static_cast<size_t>(i)] : 0; }
    uint64_t num(int p, int size) const;  // unsigned, least significant byte first
    bool fits(int p, int size, int limit) const { return p >= 0 && size >= 0 && p + size <= limit && limit <= n_; }

    // Field lines: the field's bytes in hex, then its text.
    void fieldLine(int32_t index, int p, int size, std::string_view text);
    void separator(std::string_view text);
    // Writes the field of `size` bytes at p and moves p past it, when the field
    // lies wholly before limit; false (nothing written) otherwise.
    bool textField(int& p, int limit, int size, std::string_view text);
    bool valueField(int& p, int limit, const abcip::FieldDef& f);
    bool fields(int& p, int limit, std::span<const abcip::FieldDef> defs);
    bool statusField(int& p, int limit, int size, std::string_view label);

    // Envelopes.
    void decodeMessage();
    bool encapsulationHeader(int& p);
    void sendRRData(int p);
    void sendUnitData(int p);
    void df1Frame();
    void ioPacket(const std::string& side);
    bool isIoPacket(directionType zd, int32_t first, int32_t available) const;
    void routePath(int p, bool padded);

    // CIP messages and services.
    void cipRequest(int start, int end, bool showServiceData);
    void cipReply(int start, int end);
    void multipleRequest(int m, int end);
    void multipleReply(int r, int end);
    void items(int countAt, int end, bool reply);
    void service(int start, int bound, int index);
    void requestService(int& p, int bound, int index);
    void replyService(int& p, int bound, int index);
    // Reply service byte, reserve, general status and a status word count.
    bool replyHeader(int& p, int bound, std::string_view label, std::string_view countLabel, uint8_t& status,
                     int& words);
    void requestPath(int p, int end);
    std::string tagText(int p, int length) const;
    bool typeField(int& p, int bound, uint16_t& type);
    void values(int& p, int bound, uint16_t type, uint32_t count);
    void serviceData(int p, int bound);

    std::vector<uint8_t> buf_;
    int n_ = 0;
    int etx_ = -1;  // buffer offset of a DF1 frame's DLE ETX, -1 when none
    bool whole_ = false;  // the message is not cut by the end of its block
    bool request_ = true;
    directionType dir_ = Q;
    // Element count of each service index, from the last request service there.
    std::map<int, uint32_t> elementCounts_;
};

}  // namespace pex
