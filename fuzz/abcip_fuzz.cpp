// The AB CIP decoder through the text driver. The first byte selects options;
// with bit 4 set the rest is a list of messages turned into hexadecimal data
// lines (so that the fuzzer mutates message bytes directly), otherwise it is
// read as trace text as it is.
//
// Message records: [n][n bytes]; the direction alternates, starting with the
// query when bit 5 is set, and a blank line ends each message's group unless
// bit 6 is set (then messages of one direction run into one block).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/session.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pex::Session s;
    const uint8_t flags = data[0];
    s.options.FilterXtraneous = (flags & 1) != 0;
    s.options.ParseXtraneus = (flags & 2) != 0;
    s.selectedProtocol = pex::protocolABCIP;
    if (flags & 0x10) {
        static const char digits[] = "0123456789ABCDEF";
        bool query = (flags & 0x20) != 0;
        for (size_t i = 1; i < size;) {
            const size_t n = std::min<size_t>(data[i], size - i - 1);
            std::string line = query ? "Q:" : "R:";
            for (size_t k = 0; k < n; ++k) {
                const uint8_t b = data[i + 1 + k];
                line.push_back(' ');
                line.push_back(digits[b >> 4]);
                line.push_back(digits[b & 15]);
            }
            s.unparsed.lines.push_back(line);
            if (!(flags & 0x40)) s.unparsed.lines.emplace_back();
            i += 1 + n;
            query = !query;
        }
    } else {
        s.unparsed.lines = pex::splitTextLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    }
    pex::decode(s);
    return 0;
}
