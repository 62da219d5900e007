// Text driver with the HEX dump decoder on a generated trace of hex lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/session.h"
#include "shell/commands.h"

namespace {

// Query and response lines of 8 and 25 bytes with a time line every ten messages.
std::vector<std::string> makeTrace(size_t targetBytes, size_t& textBytes) {
    // Message lines alternate Q and R, and a time line goes before every 20th, i.e. every ten
    // pairs. The fixed seed gives every run the same bytes.
    std::vector<std::string> lines;
    textBytes = 0;
    unsigned seed = 1;
    for (size_t n = 0; textBytes < targetBytes; ++n) {
        std::string line = (n % 2 == 0) ? "Q: " : "R: ";
        const int count = (n % 2 == 0) ? 8 : 25;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            static const char hex[] = "0123456789ABCDEF";
            // Bits 16 to 23 of the generator state, a byte from 0 to 255.
            const unsigned v = (seed >> 16) & 0xFF;
            line.push_back(hex[v >> 4]);
            line.push_back(hex[v & 15]);
            line.push_back(' ');
        }
        if (n % 20 == 0) {
            lines.push_back("12:00:" + std::to_string(10 + n / 20 % 50) + ".000");
            textBytes += lines.back().size() + 1;
        }
        textBytes += line.size() + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_TextDriverHexDump(benchmark::State& state) {
    size_t textBytes = 0;
    // Arg(64) makes a 64 MiB trace, built once outside the timed loop. Each iteration decodes a
    // fresh copy in a new Session.
    const auto lines = makeTrace(static_cast<size_t>(state.range(0)) << 20, textBytes);
    for (auto _ : state) {
        pex::Session s;
        s.selectedProtocol = pex::protocolHEXASCII;
        s.unparsed.lines = lines;
        pex::decode(s);
        benchmark::DoNotOptimize(s.parsed.lineCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
}
BENCHMARK(BM_TextDriverHexDump)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
