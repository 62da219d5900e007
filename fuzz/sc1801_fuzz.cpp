// The SC1801 decoder through the text driver. First byte: bit 0 raw text
// (else the rest are byte runs, see byte_runs.h), bit 1 filter extraneous lines.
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
    s.options.FilterXtraneous = (flags & 2) != 0;
    s.selectedProtocol = pex::protocolSC1801;
    const std::string text =
        (flags & 1) ? std::string(reinterpret_cast<const char*>(data), size) : pex::fuzz::byteRuns(data, size);
    s.unparsed.lines = pex::splitTextLines(text);
    pex::decode(s);
    return 0;
}
