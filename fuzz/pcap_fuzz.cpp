// Arbitrary bytes as a pcap capture: the reader with its filters, then the
// driver with the HEX dump and with a decoder that answers every outcome
// (incomplete, extraneous, nothing, past the block).
//
// Input: byte 0 options, bytes 1-4 the IPv4 filter, bytes 5-6 the port, then the file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/chaos_decoder.h"
#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "shell/commands.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    pex::Session s;
    auto& o = s.options.pcap;
    o.ipv4Filter = (data[0] & 1) != 0;
    o.ipv6Filter = (data[0] & 2) != 0;
    o.filterIsRemote = (data[0] & 4) != 0;
    o.portFilter = (data[0] & 8) != 0;
    o.ipv4 = {data[1], data[2], data[3], data[4]};
    o.ipv6 = {0xFE80, 0, 0, 0, 0, 0, 0, static_cast<uint16_t>(data[4])};
    o.port = static_cast<uint16_t>(data[5] << 8 | data[6]);
    s.options.FilterXtraneous = (data[0] & 16) != 0;
    const std::string file(reinterpret_cast<const char*>(data) + 7, size - 7);
    std::istringstream in(file);
    if (!pex::readPcapStream(s, in, static_cast<int64_t>(file.size()))) return 0;
    s.LoadedFileType = pex::filetypePCAP;
    if (data[0] & 32) {
        pex::fuzz::ChaosDecoder dec(s);
        pex::parsePcapTrace(s, dec);
        s.locateErrors();
    } else {
        s.selectedProtocol = (data[0] & 64) ? pex::protocolBSAP : pex::protocolHEXASCII;
        pex::decode(s);
    }
    return 0;
}
