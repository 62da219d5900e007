// Arbitrary bytes as a serial trap file: the reader in both modes, then the
// driver with the HEX dump and with a decoder that answers every outcome
// (incomplete, extraneous, nothing, past the chunk).
//
// Input: byte 0 options, byte 1 warning ms, byte 2 time-out ms, then the file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/chaos_decoder.h"
#include "core/session.h"
#include "import/filetype_trap_io.h"
#include "shell/commands.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    pex::Session s;
    const bool remote = (data[0] & 1) != 0;
    const bool split = (data[0] & 2) != 0;
    const bool dnp = (data[0] & 4) != 0;
    const int32_t warning = 1 + data[1] * 4;
    const int32_t timeout = 1 + data[2] * 8;
    const std::string file(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::istringstream in(file);
    if (!pex::readTrapStream(s, in, static_cast<int64_t>(file.size()), remote)) return 0;
    s.LoadedFileType = pex::filetypeTRAP;
    s.options.trap = {remote, warning, timeout, dnp, split};
    if (data[0] & 8) {
        pex::fuzz::ChaosDecoder dec(s);
        pex::parseTrapTrace(s, dec, warning, timeout, split, dnp);
        s.locateErrors();
    } else {
        s.selectedProtocol = (data[0] & 16) ? pex::protocolBSAP : pex::protocolHEXASCII;
        pex::decode(s);
    }
    return 0;
}
