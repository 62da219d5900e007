// Text driver with the IEC 104 decoder on a generated trace of typical
// traffic: interrogation responses, spontaneous events with CP56 time tags,
// S-frame acknowledgements and test frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/session.h"
#include "shell/commands.h"

namespace {

// Writes "R: " or "Q: " followed by two uppercase hex digits and a space for each byte, so each
// line ends with a space.
std::string hexLine(char dir, const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string line{dir, ':', ' '};
    for (uint8_t b : bytes) {
        line.push_back(digits[b >> 4]);
        line.push_back(digits[b & 15]);
        line.push_back(' ');
    }
    return line;
}

// Prepends the 6-byte header: the start byte, a length of four plus the ASDU, the send count as ns
// << 1 and ns >> 7, and a zero receive count. The 89-byte float ASDU gets a length of 93.
std::vector<uint8_t> iFrame(int ns, std::vector<uint8_t> asdu) {
    asdu.insert(asdu.begin(), {0x68, static_cast<uint8_t>(4 + asdu.size()), static_cast<uint8_t>(ns << 1),
                               static_cast<uint8_t>(ns >> 7), 0, 0});
    return asdu;
}

// Adds frames until textBytes, which counts each line plus its newline, reaches targetBytes. The
// last round may overshoot the target.
std::vector<std::string> makeTrace(size_t targetBytes, size_t& textBytes) {
    std::vector<std::string> lines;
    textBytes = 0;
    auto add = [&](std::string line) {
        textBytes += line.size() + 1;
        lines.push_back(std::move(line));
    };
    int ns = 0;
    for (unsigned n = 0; textBytes < targetBytes; ++n) {
        // ns advances on every round, including rounds that send no I-frame, so it starts at 1 and
        // wraps at 0x7FFF.
        ns = (ns + 1) & 0x7FFF;
        // lo and hi are the low two bytes of n, so values change from round to round.
        const uint8_t lo = static_cast<uint8_t>(n), hi = static_cast<uint8_t>(n >> 8);
        // The trace cycles through four frame kinds in turn. The test exchange adds two lines, so
        // each cycle of four rounds adds five lines.
        switch (n % 4) {
            case 0: {  // 16 short floats, SQ = 1
                std::vector<uint8_t> a = {0x0D, 0x90, 0x14, 0x00, 0x01, 0x00, 0xE8, 0x03, 0x00};
                // Adds 16 five-byte elements after the 9 leading bytes, 89 bytes in all.
                for (int i = 0; i < 16; ++i) a.insert(a.end(), {lo, hi, 0x80, 0x3F, 0x00});
                add(hexLine('R', iFrame(ns, a)));
                break;
            }
            case 1: {  // 4 single points with CP56 time, SQ = 0
                std::vector<uint8_t> a = {0x1E, 0x04, 0x03, 0x00, 0x01, 0x00};
                // Adds four 11-byte objects, each a 3-byte address 100 + i, a value byte taken
                // from lo & 1, and 7 time bytes beginning with lo and hi. This gives 6 + 44 = 50
                // bytes.
                for (uint8_t i = 0; i < 4; ++i)
                    a.insert(a.end(), {static_cast<uint8_t>(100 + i), 0, 0, static_cast<uint8_t>(lo & 1), lo, hi,
                                       0x1E, 0x0E, 0x05, 0x03, 0x18});
                add(hexLine('R', iFrame(ns, a)));
                break;
            }
            case 2:  // S-frame acknowledgement
                // The S-frame carries ns in its receive position.
                add(hexLine('Q', {0x68, 0x04, 0x01, 0x00, static_cast<uint8_t>(ns << 1), static_cast<uint8_t>(ns >> 7)}));
                break;
            case 3:  // test frame exchange
                add(hexLine('Q', {0x68, 0x04, 0x43, 0x00, 0x00, 0x00}));
                add(hexLine('R', {0x68, 0x04, 0x83, 0x00, 0x00, 0x00}));
                break;
        }
    }
    return lines;
}

void BM_TextDriverIec104(benchmark::State& state) {
    size_t textBytes = 0;
    // range(0) is the trace size in MiB. The trace is generated once, outside the timed loop.
    const auto lines = makeTrace(static_cast<size_t>(state.range(0)) << 20, textBytes);
    int64_t traceBytes = 0;
    for (auto _ : state) {
        pex::Session s;
        s.selectedProtocol = pex::protocolIEC104;
        s.unparsed.lines = lines;
        pex::decode(s);
        benchmark::DoNotOptimize(s.parsed.lineCount());
        // This keeps the frame bytes the decoder counted in the last iteration.
        traceBytes = s.parseStats.totalBytes;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
    // SetBytesProcessed rates the text, while this counter rates frame bytes. It multiplies by the
    // iteration count, and kIsRate divides by the elapsed time, giving megabytes per second.
    state.counters["trace_MB_per_s"] = benchmark::Counter(
        static_cast<double>(traceBytes) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
// One run over 64 MiB of text with three iterations.
BENCHMARK(BM_TextDriverIec104)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
