// Arbitrary text through the text reader and driver with the IEC 104
// decoder, with protocol search and data extract switched on by the first
// byte so their paths run too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/session.h"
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
    s.unparsed.lines = pex::splitTextLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    pex::decode(s);
    return 0;
}
