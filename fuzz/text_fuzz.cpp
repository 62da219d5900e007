// Arbitrary text through the text reader and driver, with the HEX dump decoder
// and with custom delimiters on and off, and with the hex pattern search or the
// time-gap search running.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/session.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pex::Session s;
    s.options.delimiters.UseCustomCB = (data[0] & 1) != 0;
    s.options.ParseXtraneus = (data[0] & 2) != 0;
    s.options.FilterComments = (data[0] & 4) != 0;
    s.options.delimiters.delimiters[0] = "$TX:";
    s.selectedProtocol = (data[0] & 8) ? pex::protocolBSAP : pex::protocolHEXASCII;
    if (data[0] & 16) {
        s.search.searchMode = pex::searchProtocol;
        s.search.criteria.hexPattern = {0x41, 0x41};
    } else if (data[0] & 32) {
        s.search.searchMode = pex::searchTimeGap;
        s.options.timeGapMs = 0;
    }
    s.unparsed.lines = pex::splitTextLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    pex::decode(s);
    return 0;
}
