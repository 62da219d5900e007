// Modbus RTU through the text driver: a large generated trace of polls and
// responses (read registers and coils, writes, exceptions), with and without
// a register map that types the values.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/crc_routines.h"
#include "core/session.h"
#include "protocols/modbus/ModbusDM.h"
#include "shell/commands.h"

namespace {

// The offset set that every row of benchMap belongs to. decodeRtu selects it when the map is on,
// so that the mapped values are typed.
const std::string setName = "B";

// One trace line: the mark, then the frame with its Modbus CRC appended low byte first, each byte
// as two upper-case hex digits and a space, the last space included. bytes is taken by value
// because the two CRC bytes are pushed onto it.
std::string hexLine(const char* mark, std::vector<uint8_t> bytes) {
    uint16_t crc = 0;
    pex::crc16ModbusBuf(bytes.data(), static_cast<int>(bytes.size()), crc);
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    static const char hex[] = "0123456789ABCDEF";
    std::string line = mark;
    for (uint8_t b : bytes) {
        line.push_back(hex[b >> 4]);
        line.push_back(hex[b & 15]);
        line.push_back(' ');
    }
    return line;
}

// Adds query and response lines until textBytes, which counts every line's length plus one for its
// newline, reaches targetBytes. The last message may carry it past the target. The fixed seed
// gives every run the same trace.
std::vector<std::string> makeTrace(size_t targetBytes, size_t& textBytes) {
    std::vector<std::string> lines;
    textBytes = 0;
    unsigned seed = 7;
    // Linear congruential step. The comma operator stores the new state and yields bits 16 to 23,
    // a value from 0 to 255.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
    auto add = [&](std::string line) {
        textBytes += line.size() + 1;
        lines.push_back(std::move(line));
    };
    for (size_t n = 0; textBytes < targetBytes; ++n) {
        const uint8_t addr = static_cast<uint8_t>(1 + n % 16);
        // A time line before every 25th message. n / 25 % 50 + 10 runs the seconds from 10 to 59,
        // e.g. n = 50 gives 12:00:12.000.
        if (n % 25 == 0) add("12:00:" + std::to_string(10 + n / 25 % 50) + ".000");
        const uint8_t count = static_cast<uint8_t>(1 + next() % 40);
        // A multiple of 4 below 400: next() = 150 gives 600 % 400 = 200.
        const uint16_t start = static_cast<uint16_t>((next() << 2) % 400);
        switch (n % 5) {
            case 0: case 1: case 2: {  // read holding registers
                add(hexLine("Q: ", {addr, 3, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start), 0, count}));
                // The byte count is two per register, so count 40 gives 80 data bytes.
                std::vector<uint8_t> r = {addr, 3, static_cast<uint8_t>(2 * count)};
                for (int i = 0; i < 2 * count; ++i) r.push_back(static_cast<uint8_t>(next()));
                add(hexLine("R: ", r));
                break;
            }
            case 3: {  // read coils
                add(hexLine("Q: ", {addr, 1, 0, static_cast<uint8_t>(start), 0, count}));
                // One bit per coil, rounded up to whole bytes: count 13 needs (13 + 7) / 8 = 2
                // bytes.
                std::vector<uint8_t> r = {addr, 1, static_cast<uint8_t>((count + 7) / 8)};
                for (int i = 0; i < (count + 7) / 8; ++i) r.push_back(static_cast<uint8_t>(next()));
                add(hexLine("R: ", r));
                break;
            }
            default: {  // write one register, or an exception
                const std::vector<uint8_t> w = {addr, 6, 0, static_cast<uint8_t>(start), 0x12, 0x34};
                add(hexLine("Q: ", w));
                // n % 5 == 4 leaves n % 10 as 4 or 9. So every other write gets the exception
                // response instead of the echoed request.
                add(n % 10 == 4 ? hexLine("R: ", {addr, 0x86, 2}) : hexLine("R: ", w));
                break;
            }
        }
        add("");
    }
    return lines;
}

std::shared_ptr<pex::ModbusDM> benchMap() {
    auto map = std::make_shared<pex::ModbusDM>();
    // Every row names set "B". The third and fourth columns split 0 to 399, the span the generated
    // start addresses fall in, into four typed ranges. The last row spans 0 to 65535.
    map->setRows({{1, "B", 0, 99, 40001, "UNSIGN 16-BIT", "NO SWAP"},
                  {2, "B", 100, 199, 40001, "FLOAT", "SWAP WORD"},
                  {3, "B", 200, 299, 40001, "SIGN 32-BIT", "NO SWAP"},
                  {4, "B", 300, 399, 40001, "INDIVIDUAL BITS", "NO SWAP"},
                  {5, "B", 0, 65535, 1, "COIL/DISCRETE", "NO SWAP"}});
    return map;
}

void decodeRtu(benchmark::State& state, bool withMap) {
    size_t textBytes = 0;
    // range(0) counts MiB: the shift by 20 makes Arg(64) a 64 MiB trace, built once outside the
    // timed loop.
    const auto lines = makeTrace(static_cast<size_t>(state.range(0)) << 20, textBytes);
    const auto map = benchMap();
    size_t pageLines = 0;
    for (auto _ : state) {
        // A fresh Session and a copy of the trace each iteration, so no state from the previous
        // decode carries over.
        pex::Session s;
        s.selectedProtocol = pex::protocolMODBUS;
        if (withMap) {
            s.options.modbusMap = map;
            s.options.modbus.offsetSet = setName;
        }
        s.unparsed.lines = lines;
        pex::decode(s);
        pageLines = static_cast<size_t>(s.parsed.lineCount());
        benchmark::DoNotOptimize(pageLines);
    }
    // Throughput is the trace text per iteration. page_lines is the line count of the last decode.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
    state.counters["page_lines"] = static_cast<double>(pageLines);
}

// The polls only, in groups of about 9000 bytes (a blank line and a new
// marker every 1000 lines): each group holds about a thousand frames.
void BM_ModbusRtuLongGroups(benchmark::State& state) {
    size_t textBytes = 0;
    auto lines = makeTrace(static_cast<size_t>(state.range(0)) << 20, textBytes);
    std::vector<std::string> joined;
    textBytes = 0;
    size_t inGroup = 0;
    for (auto& l : lines) {
        // Only the query lines are kept; time lines, responses and blank lines are dropped.
        if (l.rfind("Q: ", 0) != 0) continue;
        // After every 1000 kept lines an empty line ends the group.
        if (inGroup == 1000) {
            joined.emplace_back();
            inGroup = 0;
        }
        // Only the first line of a group keeps its "Q: " mark. The rest run on unmarked, so the
        // decoder sees one long group. The lines are moved out of lines, which is not used again.
        if (inGroup++ > 0) l.erase(0, 3);
        // Counted again over the kept lines only; the empty separators add nothing.
        textBytes += l.size() + 1;
        joined.push_back(std::move(l));
    }
    size_t pageLines = 0;
    for (auto _ : state) {
        pex::Session s;
        s.selectedProtocol = pex::protocolMODBUS;
        s.unparsed.lines = joined;
        pex::decode(s);
        pageLines = static_cast<size_t>(s.parsed.lineCount());
        benchmark::DoNotOptimize(pageLines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
    state.counters["page_lines"] = static_cast<double>(pageLines);
}

void BM_ModbusRtu(benchmark::State& state) { decodeRtu(state, false); }
void BM_ModbusRtuWithMap(benchmark::State& state) { decodeRtu(state, true); }
BENCHMARK(BM_ModbusRtu)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModbusRtuWithMap)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModbusRtuLongGroups)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
