// Shared shape of the decoder fuzz targets: the first byte picks how the rest
// becomes a text trace (read as text, one line of raw bytes, or protocol
// records turned into well-formed messages by the target), which then runs
// through the text driver with the target's decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/session.h"
#include "shell/commands.h"

namespace pex::fuzz {

inline void appendHex(std::string& out, uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
}

// The input piece by piece; reads past its end give zero.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    bool done() const { return i_ >= n_; }
    uint8_t byte() { return i_ < n_ ? p_[i_++] : 0; }
    size_t left() const { return n_ - i_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
};

// Flags byte: bits 0-1 the mode (0 text, 1 raw bytes, 2-3 records), bit 2 the
// direction of the raw line, bit 3 "filter extraneous".
template <typename RecordsToText>
int runTarget(const uint8_t* data, size_t size, supported_protocols protocol, RecordsToText recordsToText) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    std::string text;
    switch (flags & 3) {
        case 0:
            text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
            break;
        case 1:
            text = (flags & 4) ? "R:" : "Q:";
            for (size_t i = 1; i < size; ++i) appendHex(text, data[i]);
            break;
        default: {
            Input in(data + 1, size - 1);
            text = recordsToText(in);
            break;
        }
    }
    Session s;
    s.options.FilterXtraneous = (flags & 8) != 0;
    s.selectedProtocol = protocol;
    s.unparsed.lines = splitTextLines(text);
    decode(s);
    return 0;
}

}  // namespace pex::fuzz
