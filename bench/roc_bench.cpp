// ROC Plus through the text driver: a large generated trace of a host
// polling flow computers (clock, parameter lists of every type, contiguous
// reads, writes, alarm and event logs), with and without protocol search.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/crc_routines.h"
#include "core/session.h"
#include "shell/commands.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One trace line: the two byte pairs at the start trade places between a query and a response,
// then come the opcode, the data length as one byte and the data. The CRC is appended low byte
// first, then every byte is written as two hex digits and a space.
std::string frameLine(const char* mark, uint8_t rtuUnit, bool query, uint8_t opcode, const Bytes& data) {
    Bytes f = query ? Bytes{rtuUnit, 2, 1, 0} : Bytes{1, 0, rtuUnit, 2};
    f.push_back(opcode);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    // crc16Arc works over a session's byte records, so the frame is copied into a throwaway
    // Session's Q trace to be checked.
    pex::Session scratch;
    for (uint8_t b : f) scratch.traceData[pex::Q].data.push_back(pex::byteRecord{0, 0, pex::Q, 0, b});
    const uint16_t crc = pex::crc16Arc(scratch, pex::Q, 0, static_cast<int32_t>(f.size()));
    f.push_back(static_cast<uint8_t>(crc & 0xFF));
    f.push_back(static_cast<uint8_t>(crc >> 8));
    static const char hex[] = "0123456789ABCDEF";
    std::string line = mark;
    for (uint8_t b : f) {
        line.push_back(hex[b >> 4]);
        line.push_back(hex[b & 15]);
        line.push_back(' ');
    }
    return line;
}

// The float's bytes in the host's own order.
void put(Bytes& b, float v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}
// Least significant byte first, whatever the host order.
void put(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Exactly n bytes: the text is cut at n or padded with zeros. "FT-101" in 10 bytes gets four
// zeros.
void putText(Bytes& b, const char* text, size_t n) {
    const size_t len = std::strlen(text);
    for (size_t i = 0; i < n; ++i) b.push_back(i < len ? static_cast<uint8_t>(text[i]) : 0);
}

// A day of polls of 16 flow computers, about `targetBytes` of text.
std::vector<std::string> makeTrace(size_t targetBytes, size_t& textBytes) {
    // Each message's data stays under 256 bytes for the length byte: the four alarms come to 5 + 4
    // * 23 = 97.
    std::vector<std::string> lines;
    textBytes = 0;
    auto add = [&](std::string line) {
        textBytes += line.size() + 1;
        lines.push_back(std::move(line));
    };
    const uint32_t t0 = 1710460800;  // 2024-03-15 00:00:00
    for (size_t n = 0; textBytes < targetBytes; ++n) {
        const auto unit = static_cast<uint8_t>(1 + n % 16);
        // Values repeat every 1000 messages, from 0 to 999 * 1.25 = 1248.75.
        const auto v = static_cast<float>(n % 1000) * 1.25f;
        // A time line before every 25th message, minutes 10 to 59: n = 75 gives 12:13:00.000.
        if (n % 25 == 0) add("12:" + std::to_string(10 + n / 25 % 50) + ":00.000");
        // Six message kinds in turn, so each kind is a sixth of the trace.
        switch (n % 6) {
            case 0:  // clock
                add(frameLine("Q: ", unit, true, 7, {}));
                add(frameLine("R: ", unit, false, 7, {30, 45, 14, 15, 3, 0xE8, 0x07, 6}));
                break;
            case 1: {  // parameter list: floats, a tag, a station name, integers, a TLP
                add(frameLine("Q: ", unit, true, 180,
                              {6, 114, 0, 0, 114, 0, 1, 113, 0, 0, 91, 0, 2, 1, 0, 5, 6, 0, 4}));
                Bytes r{6, 114, 0, 0};
                put(r, v);
                r.insert(r.end(), {114, 0, 1});
                put(r, v * 2);
                r.insert(r.end(), {113, 0, 0});
                putText(r, "FT-101", 10);
                r.insert(r.end(), {91, 0, 2});
                putText(r, "North Meter Station", 20);
                r.insert(r.end(), {1, 0, 5});
                put(r, static_cast<uint32_t>(n));
                r.insert(r.end(), {6, 0, 4, 3, 0, 14});
                add(frameLine("R: ", unit, false, 180, r));
                break;
            }
            case 2: {  // ten contiguous run values
                add(frameLine("Q: ", unit, true, 167, {114, 0, 10, 0}));
                Bytes r{114, 0, 10, 0};
                // Ten floats after the four-byte header: 44 data bytes.
                for (int i = 0; i < 10; ++i) put(r, v + static_cast<float>(i));
                add(frameLine("R: ", unit, false, 167, r));
                break;
            }
            case 3: {  // a write and its acknowledgement
                Bytes w{1, 111, 0, 2};
                put(w, v);
                add(frameLine("Q: ", unit, true, 181, w));
                // The acknowledgement carries no data, so its length byte is 0.
                add(frameLine("R: ", unit, false, 181, {}));
                break;
            }
            case 4: {  // four ROC Plus alarms
                add(frameLine("Q: ", unit, true, 118, {4, 10, 0}));
                Bytes r{4, 10, 0, 14, 0};
                for (int i = 0; i < 4; ++i) {
                    // The alarms alternate between two flag bytes.
                    r.push_back(static_cast<uint8_t>(i % 2 ? 0x01 : 0xC1));
                    // Each message's records share one time, t0 plus the message number.
                    put(r, t0 + static_cast<uint32_t>(n));
                    r.insert(r.end(), {2, 103, 1, 0});
                    putText(r, "PT-101 HI", 10);
                    put(r, v);
                }
                add(frameLine("R: ", unit, false, 118, r));
                break;
            }
            default: {  // four ROC Plus events
                add(frameLine("Q: ", unit, true, 119, {4, 20, 0}));
                Bytes r{4, 20, 0, 24, 0};
                for (int i = 0; i < 4; ++i) {
                    r.push_back(1);
                    put(r, t0 + static_cast<uint32_t>(n));
                    r.insert(r.end(), {'L', 'O', 'I', 111, 0, 2, 7});
                    put(r, v);
                    put(r, v / 2);
                    r.insert(r.end(), {0, 0});
                }
                add(frameLine("R: ", unit, false, 119, r));
                break;
            }
        }
        add("");
    }
    return lines;
}

void decodeRoc(benchmark::State& state, bool search) {
    size_t textBytes = 0;
    // range(0) counts MiB: Arg(64) builds a 64 MiB trace once, outside the timed loop.
    const auto lines = makeTrace(static_cast<size_t>(state.range(0)) << 20, textBytes);
    size_t pageLines = 0;
    for (auto _ : state) {
        // A fresh Session per iteration, so no state from the previous decode carries over.
        pex::Session s;
        s.selectedProtocol = pex::protocolFISHERROC;
        if (search) {
            s.search.searchMode = pex::searchProtocol;
            // Packs two bytes, 3 high and 2 low: 3 * 256 + 2 = 770. The index 114 and parameter 1
            // match entries of the case 1 parameter list.
            s.search.criteria.searchAddress = 3 * 256 + 2;
            s.search.criteria.searchIndex = 114;
            s.search.criteria.searchParameter = 1;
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

void BM_RocPlus(benchmark::State& state) { decodeRoc(state, false); }
void BM_RocPlusWithSearch(benchmark::State& state) { decodeRoc(state, true); }
BENCHMARK(BM_RocPlus)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RocPlusWithSearch)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
