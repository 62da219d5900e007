// HEX-ASCII dump: every group shown as hexadecimal and characters, 20 bytes a
// line. Its protocol search looks for a byte pattern in each direction's
// bytes, across lines and groups, and marks the line of each occurrence's
// first byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/decoder.h"

namespace pex {

class HexDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;
    // Dump form: bytes from firstIndex up to the first later byte whose btime
    // exceeds maxTime, to the "Parsed" or the "Un-Parsed" page.
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, bool toUnparsedPage,
                         int32_t maxTime);
    bool checksMessages() const override { return false; }

private:
    // The last pattern-length bytes of one direction and the page line of each, as a ring.
    struct PatternWindow {
        std::vector<uint8_t> bytes;
        std::vector<int32_t> lines;
        std::size_t next = 0;
        std::size_t filled = 0;
    };
    void followPattern(const std::vector<uint8_t>& pattern, directionType dir, uint8_t byte, int32_t line);

    std::array<PatternWindow, 4> windows_;  // by direction
};

}  // namespace pex
