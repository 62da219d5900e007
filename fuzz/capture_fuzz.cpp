// Arbitrary bytes as a capture file of any format (classic pcap through
// libpcap, pcapng blocks, every link layer), read and decoded kept as the
// window does or streamed as the command line does.
//
// Input: byte 0 options, then the file.
//   bit 0 streamed (read twice, page released to a sink)   bit 1 DNP3 (direction from port 20000)
//   bit 2 the decoder of chaos (every driver outcome)       bit 3 IPv4 address filter 10.0.0.1
//   bit 4 Modbus (port 502, the framing of each packet)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/session.h"
#include "fuzz/chaos_decoder.h"
#include "fuzz/streamed.h"
#include "import/filetype_pcap_io.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    pex::Session s;
    const pex::fuzz::Streamed streamed(s, (options & 1) != 0);
    s.options.pcap.ipv4Filter = (options & 8) != 0;
    s.options.pcap.ipv4 = {10, 0, 0, 1};
    if (!pex::readPcapMemory(s, std::vector<uint8_t>(data + 1, data + size))) return 0;
    s.LoadedFileType = pex::filetypePCAP;
    s.selectedProtocol = (options & 2)    ? pex::protocolDNP
                         : (options & 16) ? pex::protocolMODBUS
                                          : pex::protocolHEXASCII;
    if (options & 4) {
        pex::fuzz::ChaosDecoder dec(s);
        pex::parsePcapTrace(s, dec);
        s.releaseOutput();
    } else {
        pex::decode(s);
    }
    return 0;
}
