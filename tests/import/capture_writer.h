// Tiny writers of pcap captures and trap files for the import tests, and a
// scripted decoder that stands in for a framed protocol.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/decoder.h"
#include "core/session.h"

namespace pex::test {

// ---- pcap

struct PacketSpec {
    bool ipv6 = false;
    bool tcp = true;
    std::array<uint8_t, 4> src4{10, 0, 0, 1};
    std::array<uint8_t, 4> dst4{10, 0, 0, 2};
    std::array<uint8_t, 16> src6{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::array<uint8_t, 16> dst6{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x1A, 0, 0, 0, 0, 0, 2};
    uint16_t sport = 1025;
    uint16_t dport = 502;
    uint32_t seq = 1;
    std::vector<uint8_t> payload;
    int ipOptionBytes = 0;   // IPv4 options (multiple of 4)
    int tcpOptionBytes = 0;  // TCP options (multiple of 4)
    int padding = 0;         // Ethernet padding after the IP packet
    uint16_t etherType = 0;  // 0: by family
    uint32_t sec = 1499085296;  // 2017-07-03 12:34:56 UTC
    uint32_t usec = 789000;
};

inline void putBE16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
}
inline void appendLE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void appendLE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

// An Ethernet frame carrying the packet.
inline std::vector<uint8_t> buildFrame(const PacketSpec& p) {
    std::vector<uint8_t> l4;
    if (p.tcp) {
        const size_t hdr = 20 + static_cast<size_t>(p.tcpOptionBytes);
        l4.assign(hdr, 0);
        putBE16(l4, 0, p.sport);
        putBE16(l4, 2, p.dport);
        l4[4] = static_cast<uint8_t>(p.seq >> 24);
        l4[5] = static_cast<uint8_t>(p.seq >> 16);
        l4[6] = static_cast<uint8_t>(p.seq >> 8);
        l4[7] = static_cast<uint8_t>(p.seq);
        l4[12] = static_cast<uint8_t>((hdr / 4) << 4);
        l4[13] = 0x18;  // PSH ACK
        for (size_t i = 20; i < hdr; ++i) l4[i] = 0x01;  // NOP options
    } else {
        l4.assign(8, 0);
        putBE16(l4, 0, p.sport);
        putBE16(l4, 2, p.dport);
        putBE16(l4, 4, static_cast<uint16_t>(8 + p.payload.size()));
    }
    l4.insert(l4.end(), p.payload.begin(), p.payload.end());
    const uint8_t proto = p.tcp ? 6 : 17;

    std::vector<uint8_t> f(14, 0);
    for (size_t i = 0; i < 12; ++i) f[i] = static_cast<uint8_t>(0x10 + i);
    std::vector<uint8_t> ip;
    if (!p.ipv6) {
        const size_t ihl = 20 + static_cast<size_t>(p.ipOptionBytes);
        ip.assign(ihl, 0);
        ip[0] = static_cast<uint8_t>(0x40 | (ihl / 4));
        putBE16(ip, 2, static_cast<uint16_t>(ihl + l4.size()));
        ip[8] = 64;
        ip[9] = proto;
        for (size_t i = 0; i < 4; ++i) {
            ip[12 + i] = p.src4[i];
            ip[16 + i] = p.dst4[i];
        }
        putBE16(f, 12, p.etherType ? p.etherType : 0x0800);
    } else {
        ip.assign(40, 0);
        ip[0] = 0x60;
        putBE16(ip, 4, static_cast<uint16_t>(l4.size()));
        ip[6] = proto;
        ip[7] = 64;
        for (size_t i = 0; i < 16; ++i) {
            ip[8 + i] = p.src6[i];
            ip[24 + i] = p.dst6[i];
        }
        putBE16(f, 12, p.etherType ? p.etherType : 0x86DD);
    }
    f.insert(f.end(), ip.begin(), ip.end());
    f.insert(f.end(), l4.begin(), l4.end());
    f.insert(f.end(), static_cast<size_t>(p.padding), 0xEE);
    return f;
}

class PcapWriter {
public:
    // magic is written little-endian: 0xA1B2C3D4 gives the bytes D4 C3 B2 A1.
    explicit PcapWriter(uint32_t magic = 0xA1B2C3D4, uint32_t linkType = 1) {
        appendLE32(bytes, magic);
        appendLE16(bytes, 2);
        appendLE16(bytes, 4);
        appendLE32(bytes, 0);
        appendLE32(bytes, 0);
        appendLE32(bytes, 65535);
        appendLE32(bytes, linkType);
    }
    PcapWriter& add(const PacketSpec& p) { return addFrame(p.sec, p.usec, buildFrame(p)); }
    PcapWriter& addFrame(uint32_t sec, uint32_t usec, const std::vector<uint8_t>& frame) {
        appendLE32(bytes, sec);
        appendLE32(bytes, usec);
        appendLE32(bytes, static_cast<uint32_t>(frame.size()));
        appendLE32(bytes, static_cast<uint32_t>(frame.size()));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// ---- trap files

struct TrapRecord {
    uint8_t value;
    bool transmitted;    // 'T' at offset 3
    int32_t timeMs;
    const char* status = "   ";
};

inline std::vector<uint8_t> trapFile(const std::string& header, const std::vector<TrapRecord>& records) {
    std::vector<uint8_t> b(header.begin(), header.end());
    static const char digits[] = "0123456789ABCDEF";
    for (const auto& r : records) {
        b.push_back(static_cast<uint8_t>(digits[r.value >> 4]));
        b.push_back(static_cast<uint8_t>(digits[r.value & 15]));
        b.push_back(' ');
        b.push_back(r.transmitted ? 'T' : 'R');
        appendLE32(b, static_cast<uint32_t>(r.timeMs));
        for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(r.status[i]));
    }
    return b;
}

// ---- files

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("pex_import_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempDir() { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const auto path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

private:
    std::filesystem::path dir_;
};

// ---- a framed protocol for the drivers

// Frames carry their length like a Modbus TCP header: bytes 4-5 (big-endian)
// count the bytes after byte 5. Returns -1 until the whole frame is there and
// records every call.
class ScriptedDecoder : public ProtocolDecoder {
public:
    struct Call {
        directionType zd;
        int32_t first, last;
        double timestamp;
    };
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override { ++begins; }
    void endParse() override { ++ends; }
    int32_t parseMessage(directionType zd, int32_t first, int32_t last, int32_t& extraneousCount) override {
        calls.push_back({zd, first, last, s.currentTimestamp});
        extraneousCount = 0;
        if (last - first + 1 < 6) return -1;
        const int32_t n = 6 + s.traceUInt16(zd, first + 4, false);
        if (last - first + 1 < n) return -1;
        s.emitHexBlock(zd, s.traceByte(zd, first).dir, first, "frame", n);
        return first + n;
    }
    std::vector<Call> calls;
    int begins = 0, ends = 0;
};

// Recognises nothing, or calls the first `leading` bytes extraneous.
class RefusingDecoder : public ProtocolDecoder {
public:
    RefusingDecoder(Session& s, int32_t leading) : ProtocolDecoder(s), leading_(leading) {}
    void beginParse() override {}
    int32_t parseMessage(directionType, int32_t first, int32_t, int32_t& extraneousCount) override {
        extraneousCount = leading_;
        return first;
    }

private:
    int32_t leading_;
};

}  // namespace pex::test
