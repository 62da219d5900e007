// VANCOMM: a request naming an RTU and a dataset, answered by one or more
// blocks, each with its BCH check byte. Responses are read through the last
// request seen for their RTU address.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/decoder.h"
#include "core/session.h"
#include "protocols/vancomm/vancommDefs.h"

namespace pex {

class VancommDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    struct Poll {
        uint8_t dataset = 0;  // 0: no request seen for the address
        int32_t start = 0;
    };
    // The data bytes first..last of a response block, and its CDC flag.
    struct Block {
        int32_t first;
        int32_t last;
        bool cdc;
    };

    // Framing.
    int32_t decodeRequest(int32_t start, int32_t lastIndex);
    int32_t decodeResponse(int32_t start, int32_t lastIndex);
    // A message or block that does not fit: its bytes from..last on one line.
    int32_t writeShort(directionType dir, int32_t from, int32_t last, int need);
    // " BCH OKAY" or " BCH ERROR, CALC = ..", over n bytes from index with the check byte behind them.
    std::string bchText(int32_t index, int n, bool& ok) const;

    // Message decoding.
    void writeRequestParameters(uint8_t code, int32_t start);
    void decodeBlockData(const Poll& poll, const Block& b);
    void writeAnalogs(const Poll& poll, const Block& b);
    void writeStatusGroups(const Poll& poll, const Block& b, bool twoBit);
    void writeRbeItems(const Block& b);
    void writeStatusLine(int32_t group, uint16_t word, bool twoBit);
    void writeAccumulators(const Poll& poll, const Block& b, int width);
    void writeInternalStatus(const Block& b);
    void writeControlResponse(uint8_t code);

    // Search and extract.
    bool reportValue(dataKind kind, int32_t index, int32_t sub, int64_t value);
    bool reportBit(int32_t group, int32_t point, bool bit);
    bool searchMatch(dataKind kind, int32_t index, int32_t sub) const;
    bool extractMatch(dataKind kind, int32_t index, int32_t sub) const;
    void writeLine(const std::string& text, bool matched);  // a response data line

    uint8_t byteAt(int32_t i) const;

    std::array<Poll, vancomm::pollTableSize> polls_{};
    directionType zd_ = Q;
    int32_t msg_ = 0;      // first byte of the message being decoded
    uint8_t rtu_ = 0;      // RTU address of the response
    int32_t points_ = 0;   // values decoded so far in the response
    bool rbeTwoBit_ = false;
};

}  // namespace pex
