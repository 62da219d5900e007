// The DNP3 decoder through the text driver. The first byte selects options;
// with bit 1 clear the rest is turned into link frames with valid CRCs (so
// that the transport, application and object layers are reached), otherwise
// it is read as trace text as it is.
//
// Frame records: [n][flags][n user-data bytes]; flags bit 0 direction, bits 1-2
// the outstation address, bit 3 a wrong block CRC, bit 4 a blank line after.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/session.h"
#include "shell/commands.h"

namespace {

uint16_t crcDnp(const uint8_t* p, size_t n) {
    uint16_t c = 0;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA6BC) : static_cast<uint16_t>(c >> 1);
    }
    return static_cast<uint16_t>(~c);
}

void appendHex(std::string& out, uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
}

std::string framesToText(const uint8_t* data, size_t size) {
    std::string text;
    size_t i = 0;
    while (i + 2 <= size) {
        const size_t n = std::min<size_t>({data[i], 250, size - i - 2});
        const uint8_t flags = data[i + 1];
        const uint8_t* user = data + i + 2;
        i += 2 + n;
        const bool fromMaster = flags & 1;
        const uint16_t outstation = static_cast<uint16_t>(1 + ((flags >> 1) & 3));
        const uint16_t dest = fromMaster ? outstation : 1024;
        const uint16_t src = fromMaster ? 1024 : outstation;
        uint8_t header[8] = {0x05, 0x64, static_cast<uint8_t>(5 + n), static_cast<uint8_t>(fromMaster ? 0xC4 : 0x44),
                             static_cast<uint8_t>(dest & 0xFF), static_cast<uint8_t>(dest >> 8),
                             static_cast<uint8_t>(src & 0xFF), static_cast<uint8_t>(src >> 8)};
        text += fromMaster ? "Q:" : "R:";
        for (uint8_t b : header) appendHex(text, b);
        uint16_t c = crcDnp(header, 8);
        appendHex(text, c & 0xFF);
        appendHex(text, c >> 8);
        for (size_t b = 0; b < n; b += 16) {
            const size_t len = std::min<size_t>(16, n - b);
            for (size_t k = 0; k < len; ++k) appendHex(text, user[b + k]);
            c = crcDnp(user + b, len);
            if ((flags & 8) && b + 16 >= n) c ^= 1;
            appendHex(text, c & 0xFF);
            appendHex(text, c >> 8);
        }
        text += (flags & 16) ? "\n\n" : "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pex::Session s;
    const uint8_t opt = data[0];
    s.options.dnpFormatWide = (opt & 1) != 0;
    if (opt & 4) {
        s.search.searchMode = pex::searchProtocol;
        s.search.criteria.searchIndexEnabled = true;
        s.search.criteria.searchIndex = 1;
    }
    if (opt & 8) {
        s.search.extract.extractActive = true;
        s.search.extract.extractShowClassScans = true;
        s.search.extract.extractAddress = 1;
        s.search.extract.extractIndex = 0;
        s.search.extract.extractDataKind = static_cast<pex::dataKind>(1 + (opt >> 4) % 6);
    }
    s.selectedProtocol = pex::protocolDNP;
    const std::string text = (opt & 2) ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                       : framesToText(data + 1, size - 1);
    s.unparsed.lines = pex::splitTextLines(text);
    pex::decode(s);
    return 0;
}
