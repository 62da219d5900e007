// Arbitrary bytes as an input file of any kind, gzip-compressed or not: the
// open step (decompression, capture, trap file or text, the no-data check)
// and a decode, kept as the window does or streamed as the command line does,
// so that a capture is decompressed a second time while it is decoded.
//
// Input: byte 0 options, then the file.
//   bit 0 streamed (read twice, page released to a sink)
//   bit 1 compress the file first (so that mutations reach what lies inside a gzip file)
//   bit 2 DNP3 (direction from port 20000; DNP3 framing of text and trap input), else HEX
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/session.h"
#include "fuzz/streamed.h"
#include "shell/commands.h"

namespace {

std::vector<uint8_t> gzip(const uint8_t* data, size_t size) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(size)) + 32);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    pex::Session s;
    const pex::fuzz::Streamed streamed(s, (options & 1) != 0);
    s.selectedProtocol = (options & 4) ? pex::protocolDNP : pex::protocolHEXASCII;
    std::vector<uint8_t> file = (options & 2) ? gzip(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    if (!pex::loadMemory(s, std::move(file), "input")) return 0;
    pex::decode(s);
    return 0;
}
