// The Series 5 decoder through the text driver, in both check codes and both
// control addressings, with search and extract on.
//
// First byte: bit 0 search, bit 1 extract, bit 2 LRC8, bit 3 individual
// points, bits 4-6 the data kind of the criteria, bit 7 raw text (else the
// rest are byte runs, see byte_runs.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_runs.h"
#include "core/session.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    pex::Session s;
    const auto kind = static_cast<pex::dataKind>((flags >> 4) & 7);
    if (flags & 1) {
        s.search.searchMode = pex::searchProtocol;
        s.search.criteria.searchDataKind = kind;
        s.search.criteria.searchAddress = 5;
        s.search.criteria.searchIndex = 3;
    }
    if (flags & 2) {
        s.search.extract.extractActive = true;
        s.search.extract.extractDataKind = kind;
        s.search.extract.extractAddress = 5;
        s.search.extract.extractIndex = 3;
    }
    s.options.series5CRC = (flags & 4) == 0;
    s.options.series5ByPairs = (flags & 8) == 0;
    s.selectedProtocol = pex::protocolSERIES5;
    const std::string text =
        (flags & 128) ? std::string(reinterpret_cast<const char*>(data), size) : pex::fuzz::byteRuns(data, size);
    s.unparsed.lines = pex::splitTextLines(text);
    pex::decode(s);
    return 0;
}
