// Capture import is not built yet: pcap files are refused with a message and
// no file is taken for a trap file.
#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "import/filetype_trap_io.h"

namespace pex {

bool readPcapFile(Session& s, const std::string&) {
    s.messageBox("File read error", "pcap import is not available in this build");
    return false;
}

void parsePcapTrace(Session&, ProtocolDecoder&) {}

bool readTrapFile(Session&, const std::string&, bool) { return false; }

void parseTrapTrace(Session&, ProtocolDecoder&, int32_t, int32_t, bool, bool) {}

}  // namespace pex
