// Arbitrary input through the text reader and driver with the VANCOMM
// decoder. The first byte switches protocol search and data extract on (for
// RTU 5 and a point kind it picks), the Harris relay numbering and the
// extraneous filter, and chooses between reading the rest as trace text and
// turning it, byte for byte, into one hexadecimal data line. The decoder
// tells requests from responses by their sync bytes, so one line carries both.
//
// First byte: bit 0 search, bit 1 extract, bits 2-3 kind (status 2.2,
// analog 11, accumulator 7, internal register 990), bit 4 raw bytes, bit 5
// query marker (else response), bit 6 Harris, bit 7 filter extraneous lines.
#include <cstddef>
#include <cstdint>

#include "core/session.h"
#include "fuzz/trace_lines.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pex::Session s;
    const uint8_t flags = data[0];
    static const struct {
        pex::dataKind kind;
        int32_t index, sub;
    } points[] = {{pex::dataStatus, 2, 2}, {pex::dataAnalog, 11, 0}, {pex::dataAccumulator, 7, 0},
                  {pex::dataAnalog, 990, 0}};
    const auto& point = points[(flags >> 2) & 3];
    if (flags & 1) {
        auto& c = s.search.criteria;
        s.search.searchMode = pex::searchProtocol;
        c.searchDataKind = point.kind;
        c.searchAddress = 5;
        c.searchIndex = point.index;
        c.searchSubIndex = point.sub;
    }
    if (flags & 2) {
        auto& ex = s.search.extract;
        ex.extractActive = true;
        ex.extractDataKind = point.kind;
        ex.extractAddress = 5;
        ex.extractIndex = point.index;
        ex.extractSubIndex = point.sub;
        s.extracted.setTitles(false);
    }
    s.options.vancommHarris = (flags & 0x40) != 0;
    s.options.FilterXtraneous = (flags & 0x80) != 0;
    s.selectedProtocol = pex::protocolVANCOMM;
    s.unparsed.lines = fuzzTraceLines(data, size, (flags & 0x10) != 0, (flags & 0x20) ? "Q: " : "R: ");
    pex::decode(s);
    return 0;
}
