// Arbitrary bytes as a pcap capture decoded with the AB CIP decoder: messages
// split over, and packed into, TCP segments reach the decoder as the pcap
// driver hands them over.
//
// Input: byte 0 options, bytes 1-4 the IPv4 address filter, then the file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    pex::Session s;
    auto& o = s.options.pcap;
    o.ipv4Filter = (data[0] & 1) != 0;
    o.filterIsRemote = (data[0] & 2) != 0;
    o.ipv4 = {data[1], data[2], data[3], data[4]};
    o.portFilter = (data[0] & 4) != 0;
    o.port = 44818;
    s.options.FilterXtraneous = (data[0] & 8) != 0;
    const std::string file(reinterpret_cast<const char*>(data) + 5, size - 5);
    std::istringstream in(file);
    if (!pex::readPcapStream(s, in, static_cast<int64_t>(file.size()))) return 0;
    s.LoadedFileType = pex::filetypePCAP;
    s.selectedProtocol = pex::protocolABCIP;
    pex::decode(s);
    return 0;
}
