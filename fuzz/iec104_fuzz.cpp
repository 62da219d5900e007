// Arbitrary input through the text reader and driver with the IEC 104
// decoder. The first byte switches protocol search and data extract on, so
// their paths run too, and chooses between reading the rest as trace text
// and turning it, byte for byte, into one hexadecimal data line (so that the
// fuzzer mutates APDU bytes directly).
#include <cstddef>
#include <cstdint>

#include "core/session.h"
#include "fuzz/trace_lines.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pex::Session s;
    const uint8_t flags = data[0];
    if (flags & 1) {
        s.search.searchMode = pex::searchProtocol;
        s.search.criteria.searchObjectType = 13;
        s.search.criteria.searchIndex = 1001;
        s.search.criteria.searchAddress = 1;
    }
    if (flags & 2) {
        s.search.extract.extractActive = true;
        s.search.extract.extractObjectType = flags & 4 ? 30 : 13;
        s.search.extract.extractIndex = flags & 4 ? 100 : 1001;
        s.search.extract.extractAddress = 1;
    }
    s.options.FilterXtraneous = (flags & 8) != 0;
    s.selectedProtocol = pex::protocolIEC104;
    s.unparsed.lines = fuzzTraceLines(data, size, (flags & 0x10) != 0, (flags & 0x20) ? "Q: " : "R: ");
    pex::decode(s);
    return 0;
}
