// pcap import and decode with the HEX dump on a generated capture of about
// 110 MB: Modbus-TCP-like polls (12-byte queries, 1 200-byte responses) with
// TCP timestamp options, some UDP and IPv6 packets and filtered ACKs.
//
//   pcap_bench                              run the benchmarks
//   pcap_bench --write-capture=FILE         write the capture and stop
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "protocols/other/hexCode.h"
#include "shell/commands.h"

namespace {

// Least significant byte first, the order of the pcap headers written here.
void le32(std::string& out, uint32_t x) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(x >> (8 * i)));
}
// Most significant byte first, the order of the Ethernet, IPv4, TCP and UDP fields.
void be16(std::string& out, uint16_t x) {
    out.push_back(static_cast<char>(x >> 8));
    out.push_back(static_cast<char>(x));
}
void be32(std::string& out, uint32_t x) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(x >> (8 * i)));
}

// One Ethernet/IPv4/TCP frame (12 option bytes) or, with udp, Ethernet/IPv4/UDP.
std::string frame(bool udp, bool toRtu, uint32_t seq, const std::string& payload) {
    // Twelve filler address bytes, then the type field: a 14-byte Ethernet header.
    std::string f(12, '\x11');
    be16(f, 0x0800);
    // l4 is the UDP header (8 bytes) or the TCP header with its 12 option bytes (20 + 12 = 32).
    const int l4 = udp ? 8 : 32;
    f.push_back(0x45);
    f.push_back(0);
    // The IPv4 total length: a 12-byte TCP query gives 20 + 32 + 12 = 64.
    be16(f, static_cast<uint16_t>(20 + l4 + payload.size()));
    f.append(4, '\0');
    f.push_back(64);
    f.push_back(udp ? 17 : 6);
    f.append(2, '\0');
    const char master[4] = {10, 0, 0, 1}, rtu[4] = {10, 0, 0, 2};
    // toRtu decides which side is the source. Queries go from master to rtu port 502, and
    // responses come back the other way.
    f.append(toRtu ? master : rtu, 4);
    f.append(toRtu ? rtu : master, 4);
    be16(f, toRtu ? 49152 : 502);
    be16(f, toRtu ? 502 : 49152);
    if (udp) {
        be16(f, static_cast<uint16_t>(8 + payload.size()));
        be16(f, 0);
    } else {
        be32(f, seq);
        be32(f, 0);
        // Data offset of 8 words, i.e. the 32-byte header that the four option bytes and eight
        // value bytes complete.
        f.push_back(static_cast<char>(8 << 4));
        f.push_back(0x18);
        f.append(6, '\0');
        f.append("\x01\x01\x08\x0a", 4);
        f.append(8, '\x22');
    }
    return f + payload;
}

// One record header: seconds and microseconds of the timestamp, then the captured and the original
// length. Both lengths are the full frame size.
void record(std::string& out, uint64_t us, const std::string& f) {
    le32(out, static_cast<uint32_t>(us / 1000000));
    le32(out, static_cast<uint32_t>(us % 1000000));
    le32(out, static_cast<uint32_t>(f.size()));
    le32(out, static_cast<uint32_t>(f.size()));
    out += f;
}

// The 24-byte global header, then cycles of a query, a response and an empty ACK, with a UDP
// packet every 50th cycle, until the target size is reached. The cycle that crosses the target
// adds at most about 1.6 KB, within the 4096 reserved bytes.
std::string makeCapture(size_t targetBytes) {
    std::string out;
    out.reserve(targetBytes + 4096);
    le32(out, 0xA1B2C3D4);
    out.append("\x02\x00\x04\x00", 4);
    le32(out, 0);
    le32(out, 0);
    le32(out, 65535);
    le32(out, 1);
    uint64_t us = 1499085296ull * 1000000;
    uint32_t seqQ = 1, seqR = 1000000;
    std::string response(1200, '\0');
    for (uint32_t n = 0; out.size() < targetBytes; ++n) {
        std::string query = {0, static_cast<char>(n), 0, 0, 0, 6, 1, 3, 0, 0, 0, 100};
        record(out, us, frame(false, true, seqQ, query));
        // The sequence numbers advance by the payload sizes, so each direction's TCP stream stays
        // contiguous.
        seqQ += 12;
        us += 1500;
        // The response bytes vary with n, so no two consecutive responses are equal.
        for (size_t i = 0; i < response.size(); ++i) response[i] = static_cast<char>((n + i * 7) & 0xFF);
        record(out, us, frame(false, false, seqR, response));
        seqR += 1200;
        us += 300;
        record(out, us, frame(false, true, seqQ, ""));  // ACK without payload: filtered
        us += 8000;
        if (n % 50 == 0) record(out, us, frame(true, false, 0, std::string(64, '\x05')));
    }
    return out;
}

// The capture is built and written once, on the first call, and both benchmarks read that same
// file. main removes it after the run.
const std::string& capturePath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "pex_pcap_bench.pcap";
        const std::string bytes = makeCapture(110u * 1000 * 1000);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }();
    return path;
}

void BM_PcapRead(benchmark::State& state) {
    const std::string& path = capturePath();
    // Throughput is the capture's file size per iteration.
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        pex::Session s;
        if (!pex::loadFile(s, path)) state.SkipWithError("capture not read");
        benchmark::DoNotOptimize(s.traceData[pex::Q].size());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PcapRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PcapReadAndDecodeHex(benchmark::State& state) {
    const std::string& path = capturePath();
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        pex::Session s;
        if (!pex::loadFile(s, path)) state.SkipWithError("capture not read");
        s.selectedProtocol = pex::protocolHEXASCII;
        pex::decode(s);
        // These counters are set in every iteration; the last one's values are reported.
        state.counters["parsed_lines"] = s.parsed.lineCount();
        state.counters["unparsed_lines"] = static_cast<double>(s.unparsed.lines.size());
        state.counters["payload_MB"] = s.parseStats.totalBytes / 1e6;
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PcapReadAndDecodeHex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // "--write-capture=" is 16 characters, so argv[i] + 16 is FILE. Returning here skips
        // benchmark::Initialize and the benchmarks.
        if (std::strncmp(argv[i], "--write-capture=", 16) == 0) {
            const std::string bytes = makeCapture(110u * 1000 * 1000);
            std::ofstream(argv[i] + 16, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove(std::filesystem::temp_directory_path() / "pex_pcap_bench.pcap");
    return 0;
}
