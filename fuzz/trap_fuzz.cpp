// Arbitrary bytes as a serial trap file: the reader in both modes, then the
// driver with the HEX dump and with a decoder that answers every outcome
// (incomplete, extraneous, nothing, past the chunk).
//
// Input: byte 0 options, byte 1 warning ms, byte 2 time-out ms, then the file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/decoder.h"
#include "core/session.h"
#include "import/filetype_trap_io.h"
#include "shell/commands.h"

namespace {

class ChaosDecoder : public pex::ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(pex::directionType zd, int32_t first, int32_t last, int32_t& extraneousCount) override {
        const int32_t avail = last - first + 1;
        const uint8_t v = s.traceValue(zd, first);
        switch (v & 7) {
            case 0:
                return avail > (v >> 3) ? first + 1 : -1;
            case 1:
                extraneousCount = 1 + v % 40;
                return first;
            case 2:
                return 0;
            case 3:
                return first + avail + 3;
            default: {
                const int32_t n = 1 + (v >> 3) % avail;
                s.emitHexBlock(zd, s.traceByte(zd, first).dir, first, "chaos", n);
                return first + n;
            }
        }
    }
};

}  // namespace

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
        ChaosDecoder dec(s);
        pex::parseTrapTrace(s, dec, warning, timeout, split, dnp);
        s.locateErrors();
    } else {
        s.selectedProtocol = (data[0] & 16) ? pex::protocolBSAP : pex::protocolHEXASCII;
        pex::decode(s);
    }
    return 0;
}
