// Modbus decoder: RTU, ASCII and TCP framing around one PDU decoder for
// queries and responses, typed by the register map.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/decoder.h"
#include "core/options.h"
#include "core/session.h"
#include "protocols/modbus/modbusDefs.h"

namespace pex {

class ModbusDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

    static constexpr int32_t bufferSize = 5016;
    static constexpr int32_t maxBlockBytes = 5001;  // bytes of a block that can be decoded
    static constexpr int hexColumnWidth = 27;

private:
    // Last query seen for an address.
    struct Poll {
        uint8_t function = 0;  // 0 = none
        int32_t start = 0;
        int32_t count = 0;
    };

    // A Modbus/TCP query waiting for its response.
    struct Outstanding {
        uint16_t transaction = 0;
        Poll poll;
    };
    // Queries kept per connection; the oldest goes first (a server that never answers).
    static constexpr size_t maxOutstanding = 256;

    // ---- framing
    int32_t parseAscii(int32_t first, int32_t span, int32_t& extraneousCount);
    int32_t decodeUnit(bool query);
    bool checkCode(int32_t r);
    void shortMessage(int32_t need);

    // ---- pairing
    void rememberPoll(uint8_t addr, const Poll& p);
    Poll pollForResponse(uint8_t addr);

    // ---- PDU
    int32_t unitLength(bool query) const;
    int32_t decodeQuery();
    int32_t decodeResponse();
    int32_t otherResponse(uint8_t fc, bool headerMatch);
    void decodeCoils(uint8_t addr, int32_t o, int32_t reg, int32_t c, int32_t d);
    void decodeRegisters(uint8_t addr, int32_t o, int32_t reg, int32_t c, int32_t d);
    void typedValues(uint8_t addr, point_type t, int32_t w, int32_t f, int32_t n, int32_t o, int32_t reg,
                     const pointdef& def);
    void bitValues(uint8_t addr, int32_t w, int32_t n, int32_t o, int32_t reg, const pointdef& def);
    void danielsRecords(uint8_t addr, int32_t n, int32_t o, int32_t reg);
    void enronRecords(uint8_t addr, point_type t, int32_t n, int32_t o, int32_t reg);
    int32_t valueWidth6(int32_t reg) const;

    // ---- search and extract
    bool headerMatch(uint8_t addr, bool query) const;
    bool valueMatch(uint8_t addr, int32_t n) const;
    bool extractWanted(uint8_t addr, int32_t n) const;

    // ---- unit readers (zero past the bytes of the frame)
    uint8_t u8(int32_t i) const {
        if (i < 0 || i >= avail_) return 0;
        return fromTrace_ ? s.traceValue(zd_, base_ + i) : buf_[static_cast<size_t>(i)];
    }
    const uint8_t* unitBytes(int32_t n);
    uint16_t be16(int32_t i) const { return static_cast<uint16_t>(u8(i) << 8 | u8(i + 1)); }
    float single(int32_t i) const;
    pointdef regDef(int32_t reg, int32_t w) const;
    int32_t standardized(int32_t reg, int32_t w) const { return regDef(reg, w).standardized; }

    // ---- lines
    std::string hexColumn(int32_t i, int32_t n) const;
    void line(std::string_view text, bool match, int32_t offset, int32_t count);
    void plainLine(std::string_view text, bool match);
    void hexLines(int32_t from, int32_t to);

    // The unit is read in place from the trace (RTU, TCP) or from the
    // buffer that holds the binary bytes of an ASCII frame.
    std::array<uint8_t, bufferSize> buf_{};
    bool fromTrace_ = true;
    int32_t base_ = 0;      // trace index of unit byte 0
    int32_t avail_ = 0;     // bytes of the frame from unit byte 0 on (unit and check code)
    int32_t checkLen_ = 0;  // 2 CRC, 1 LRC, 0 TCP
    ModbusEncodingType encoding_ = ModbusRTU;
    std::array<Poll, 256> polls_{};  // RTU and ASCII: last query per address
    std::unordered_map<int32_t, std::deque<Outstanding>> outstanding_;  // TCP, by connection
    uint16_t transaction_ = 0;  // TCP: transaction identifier of the message
    Poll respPoll_;             // the query the response is decoded against
    int32_t linkBase_ = 0;
    directionType zd_ = Q;
    directionType dir_ = Q;
};

}  // namespace pex
