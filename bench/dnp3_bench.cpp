// The DNP3 decoder through the text driver on a generated trace: class polls
// and their responses (analog and binary inputs, events with time, counters),
// some responses spread over two frames with an object cut between them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/session.h"
#include "shell/commands.h"

namespace {

// Computes the DNP3 link CRC over p[first, first + n). It starts at zero, shifts right one bit at
// a time, folds in 0xA6BC whenever a set low bit falls out, and inverts the result at the end.
uint16_t crcDnp(const std::vector<uint8_t>& p, size_t first, size_t n) {
    uint16_t c = 0;
    for (size_t i = first; i < first + n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA6BC) : static_cast<uint16_t>(c >> 1);
    }
    return static_cast<uint16_t>(~c);
}

// Builds one trace line for a frame: the 8-byte header and its CRC, then the user data in blocks
// of at most 16 bytes, each followed by its CRC. Every CRC is written low byte first. The line
// starts with "Q:" or "R:", and each byte is a space plus two uppercase hex digits.
std::string frameLine(bool fromMaster, uint16_t outstation, const std::vector<uint8_t>& user) {
    // The master is address 1024 in both directions; the flag only chooses which end is the
    // destination.
    const uint16_t dest = fromMaster ? outstation : 1024;
    const uint16_t src = fromMaster ? 1024 : outstation;
    // The length byte counts the control byte, both addresses and the user data, but no CRCs. The
    // 15-byte poll gives 20.
    std::vector<uint8_t> header{0x05, 0x64, static_cast<uint8_t>(5 + user.size()),
                                static_cast<uint8_t>(fromMaster ? 0xC4 : 0x44), static_cast<uint8_t>(dest & 0xFF),
                                static_cast<uint8_t>(dest >> 8), static_cast<uint8_t>(src & 0xFF),
                                static_cast<uint8_t>(src >> 8)};
    std::vector<uint8_t> out = header;
    uint16_t c = crcDnp(header, 0, 8);
    out.push_back(c & 0xFF);
    out.push_back(c >> 8);
    for (size_t b = 0; b < user.size(); b += 16) {
        const size_t len = std::min<size_t>(16, user.size() - b);
        out.insert(out.end(), user.begin() + static_cast<long>(b), user.begin() + static_cast<long>(b + len));
        c = crcDnp(user, b, len);
        out.push_back(c & 0xFF);
        out.push_back(c >> 8);
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string line = fromMaster ? "Q:" : "R:";
    for (uint8_t v : out) {
        line.push_back(' ');
        line.push_back(digits[v >> 4]);
        line.push_back(digits[v & 15]);
    }
    return line;
}

// Adds rounds until textBytes reaches targetBytes, counting each line plus one newline. add also
// appends an empty line, so every frame is followed by a blank line.
std::vector<std::string> makeTrace(size_t targetBytes, size_t& textBytes) {
    std::vector<std::string> lines;
    textBytes = 0;
    auto add = [&](std::string l) {
        textBytes += l.size() + 1;
        lines.push_back(std::move(l));
        lines.emplace_back();
        textBytes += 1;
    };
    for (unsigned n = 0; textBytes < targetBytes; ++n) {
        // The station cycles 1 to 7 and seq cycles 0 to 15. tseq steps by two, so a split
        // response's second frame can use tseq + 1 without meeting the next round's value.
        const uint16_t rtu = static_cast<uint16_t>(1 + n % 7);
        const uint8_t seq = static_cast<uint8_t>(n & 15);
        const uint8_t tseq = static_cast<uint8_t>((2 * n) & 63);
        // For example, n = 61 gives "12:11:21.125".
        lines.push_back("12:" + std::to_string(10 + n / 60 % 50) + ":" + std::to_string(10 + n % 50) + ".125");
        textBytes += lines.back().size() + 1;
        add(frameLine(true, rtu,
                      {static_cast<uint8_t>(0xC0 | tseq), static_cast<uint8_t>(0xC0 | seq), 0x01, 0x3C, 0x02, 0x06,
                       0x3C, 0x03, 0x06, 0x3C, 0x04, 0x06, 0x3C, 0x01, 0x06}));
        // Response: 16-bit analogs with flags, packed binaries, a timed event and 32-bit counters.
        std::vector<uint8_t> user{0, static_cast<uint8_t>(0xC0 | seq), 0x81, 0x00, 0x00, 0x1E, 0x02, 0x00, 0x00, 0x13};
        for (int i = 0; i < 20; ++i) {
            user.push_back(0x01);
            user.push_back(static_cast<uint8_t>(n + i));
            user.push_back(static_cast<uint8_t>(i));
        }
        for (uint8_t b : std::initializer_list<uint8_t>{0x01, 0x01, 0x00, 0x00, 0x0F, 0x5A, 0xA5, 0x02, 0x02, 0x17, 0x01, 0x03, 0x81, 0x2E, 0xDB,
                          0x20, 0xC8, 0x8C, 0x01, 0x14, 0x01, 0x00, 0x00, 0x03})
            user.push_back(b);
        for (int i = 0; i < 4; ++i)
            for (uint8_t b : std::initializer_list<uint8_t>{0x01, static_cast<uint8_t>(n), 0x10, 0x00, 0x00}) user.push_back(b);
        if (n % 4 == 3) {
            // The same response in two frames, cut inside an object.
            const size_t cut = 37;
            std::vector<uint8_t> first(user.begin(), user.begin() + static_cast<long>(cut));
            std::vector<uint8_t> second{0};
            second.insert(second.end(), user.begin() + static_cast<long>(cut), user.end());
            // The first frame sets the FIR bit (0x40) with tseq. The second sets the FIN bit
            // (0x80) with tseq + 1 wrapped at 64. A single frame sets both.
            first[0] = static_cast<uint8_t>(0x40 | tseq);
            second[0] = static_cast<uint8_t>(0x80 | ((tseq + 1) & 63));
            add(frameLine(false, rtu, first));
            add(frameLine(false, rtu, second));
        } else {
            user[0] = static_cast<uint8_t>(0xC0 | tseq);
            add(frameLine(false, rtu, user));
        }
    }
    return lines;
}

void BM_Dnp3TextTrace(benchmark::State& state) {
    size_t textBytes = 0;
    // range(0) is the trace size in MiB and range(1) selects the wide format. The trace is built
    // once, outside the timed loop, and each iteration copies it into a fresh Session.
    const auto lines = makeTrace(static_cast<size_t>(state.range(0)) << 20, textBytes);
    int64_t pageLines = 0;
    for (auto _ : state) {
        pex::Session s;
        s.options.dnpFormatWide = state.range(1) != 0;
        s.selectedProtocol = pex::protocolDNP;
        s.unparsed.lines = lines;
        pex::decode(s);
        pageLines = s.parsed.lineCount();
        benchmark::DoNotOptimize(pageLines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
    state.counters["page_lines"] = static_cast<double>(pageLines);
}
// Runs twice over 32 MiB of text, narrow then wide, with three iterations each.
BENCHMARK(BM_Dnp3TextTrace)->Args({32, 0})->Args({32, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
