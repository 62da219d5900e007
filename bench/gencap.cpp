// Writes a capture of a master polling eight outstations over TCP, for the
// capture benchmark: Modbus/TCP reads, DNP3 class polls answered with analog
// events, or an IEC 104 station reporting short floats with the master's
// acknowledgements and interrogations.
//
//   pexiton_gencap modbus|dnp3|iec104 PACKETS FILE
#include <cstdint>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/captures.h"

namespace {

using pex::test::CaptureWriter;
using pex::test::PacketSpec;
using Bytes = std::vector<uint8_t>;

// The number of outstations. It sizes the per-connection array, and main cycles through the
// stations in this order.
constexpr int stations = 8;

// Computes the same DNP3 link CRC: start at zero, reflect bit by bit with 0xA6BC, and invert the
// result.
uint16_t crcDnp(const uint8_t* p, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA6BC) : crc >> 1;
    }
    return static_cast<uint16_t>(~crc);
}

// A DNP3 frame: link header and the user data in blocks of 16, each with its CRC.
Bytes dnpFrame(uint8_t control, uint16_t dest, uint16_t src, const Bytes& user) {
    // The length byte counts control, addresses and user data, not CRCs. addCrc appends the CRC of
    // everything from `from` to the current end, so it must run right after each block is
    // inserted.
    Bytes f{0x05, 0x64, static_cast<uint8_t>(5 + user.size()), control, static_cast<uint8_t>(dest),
            static_cast<uint8_t>(dest >> 8), static_cast<uint8_t>(src), static_cast<uint8_t>(src >> 8)};
    auto addCrc = [&f](size_t from) {
        const uint16_t c = crcDnp(f.data() + from, f.size() - from);
        f.push_back(static_cast<uint8_t>(c));
        f.push_back(static_cast<uint8_t>(c >> 8));
    };
    addCrc(0);
    // For example, 38 user bytes go out as blocks of 16, 16 and 6, so the frame is 10 + 38 + 6 =
    // 54 bytes.
    for (size_t at = 0; at < user.size(); at += 16) {
        const size_t start = f.size();
        f.insert(f.end(), user.begin() + static_cast<std::ptrdiff_t>(at),
                 user.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, user.size())));
        addCrc(start);
    }
    return f;
}

// Per-station state: a TCP sequence number for each direction, a counter for the Modbus
// transaction id or the DNP3 sequence, and the IEC 104 frame counts.
struct Connection {
    uint32_t clientSeq = 1000, serverSeq = 900000;
    uint8_t counter = 0;
    uint16_t sendSeq = 0, recvSeq = 0;  // IEC 104
};

class Generator {
public:
    Generator(std::string protocol, uint16_t port) : protocol_(std::move(protocol)), port_(port) {}
    // Turns one payload into a TCP packet between the master's port 40000 + station and the
    // protocol port. Each direction's sequence number advances by the payload length, so
    // consecutive segments line up. Time advances 3.5 ms after a master packet and 6.5 ms after a
    // station's, so one round of two packets spans 10 ms.
    void packet(int station, bool fromMaster, const Bytes& payload) {
        Connection& c = conn_[station];
        PacketSpec p;
        p.src4 = fromMaster ? master : outstation(station);
        p.dst4 = fromMaster ? outstation(station) : master;
        p.sport = fromMaster ? static_cast<uint16_t>(40000 + station) : port_;
        p.dport = fromMaster ? port_ : static_cast<uint16_t>(40000 + station);
        uint32_t& seq = fromMaster ? c.clientSeq : c.serverSeq;
        p.seq = seq;
        seq += static_cast<uint32_t>(payload.size());
        p.payload = payload;
        p.sec = static_cast<uint32_t>(1700000000 + timeUs_ / 1000000);
        p.usec = static_cast<uint32_t>(timeUs_ % 1000000);
        timeUs_ += fromMaster ? 3500 : 6500;
        writer.add(p);
        ++written;
    }
    Connection& conn(int station) { return conn_[station]; }

    CaptureWriter writer;
    // main stops once this reaches PACKETS. Each round writes two packets, so an odd request such
    // as 5 ends at 6.
    long written = 0;

private:
    static constexpr std::array<uint8_t, 4> master{10, 0, 0, 1};
    // The last octet is 10 + k, so stations 0 to 7 get octets 10 to 17.
    static std::array<uint8_t, 4> outstation(int k) { return {10, 0, 1, static_cast<uint8_t>(10 + k)}; }
    std::string protocol_;
    uint16_t port_;
    uint64_t timeUs_ = 0;
    Connection conn_[stations];
};

// One Modbus/TCP read and its reply. The transaction id comes from the pre-incremented 8-bit
// counter, so it runs 1 to 255 and then wraps to 0. The unit is station + 1. Function 4 is used on
// odd rounds and 3 on even ones. Ten registers start at (n * 10) % 200; for example, round 3 of
// station 2 reads unit 3 from register 30.
void modbusRound(Generator& g, int station, long n) {
    Connection& c = g.conn(station);
    const uint16_t tid = static_cast<uint16_t>(++c.counter);
    const uint8_t fc = n % 2 ? 4 : 3;
    const uint16_t start = static_cast<uint16_t>((n * 10) % 200);
    const uint8_t count = 10;
    g.packet(station, true, {static_cast<uint8_t>(tid >> 8), static_cast<uint8_t>(tid), 0, 0, 0, 6,
                             static_cast<uint8_t>(station + 1), fc, static_cast<uint8_t>(start >> 8),
                             static_cast<uint8_t>(start), 0, count});
    // The MBAP length counts the unit, function and byte-count bytes plus 20 data bytes, which
    // gives 23.
    Bytes r{static_cast<uint8_t>(tid >> 8), static_cast<uint8_t>(tid), 0, 0, 0, static_cast<uint8_t>(3 + 2 * count),
            static_cast<uint8_t>(station + 1), fc, static_cast<uint8_t>(2 * count)};
    for (int k = 0; k < count; ++k) {
        r.push_back(static_cast<uint8_t>((n + k) >> 8));
        r.push_back(static_cast<uint8_t>(n * 7 + k));
    }
    g.packet(station, false, r);
}

void dnpRound(Generator& g, int station, long n) {
    Connection& c = g.conn(station);
    // Post-increment makes the first sequence 0; it then cycles through 0 to 15.
    const uint8_t seq = c.counter++ & 0x0F;
    const uint16_t out = static_cast<uint16_t>(10 + station);
    // Class 1, 2 and 3 poll.
    const Bytes req{static_cast<uint8_t>(0xC0 | seq), static_cast<uint8_t>(0xC0 | seq), 0x01, 0x3C, 0x02, 0x06,
                    0x3C, 0x03, 0x06, 0x3C, 0x04, 0x06};
    g.packet(station, true, dnpFrame(0xC4, out, 3, req));
    // Analog input events with flags (g32v1), four of them.
    Bytes rsp{static_cast<uint8_t>(0xC0 | seq), static_cast<uint8_t>(0xE0 | seq), 0x81, 0x00, 0x00,
              0x20, 0x01, 0x28, 0x04, 0x00};
    // Each event is 7 bytes: the index as two bytes, a flag byte, and the value as three low-first
    // bytes plus a zero. For example, n = 2 and k = 1 give v = 27, written 1B 00 00 00.
    for (uint16_t k = 0; k < 4; ++k) {
        const uint32_t v = static_cast<uint32_t>(n * 13 + k);
        rsp.insert(rsp.end(), {static_cast<uint8_t>(k), 0x00, 0x01, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                               static_cast<uint8_t>(v >> 16), 0x00});
    }
    g.packet(station, false, dnpFrame(0x44, 3, out, rsp));
}

// Every 16th round of a station opens with an interrogation I-frame; the other rounds open with an
// S-frame carrying the station's send count. Either way, the station then answers with one
// I-frame.
void iecRound(Generator& g, int station, long n) {
    Connection& c = g.conn(station);
    if (n % 16 == 0) {
        // General interrogation and its confirmation.
        const Bytes gi{0x68, 0x0E, static_cast<uint8_t>(c.recvSeq << 1), static_cast<uint8_t>(c.recvSeq >> 7),
                       static_cast<uint8_t>(c.sendSeq << 1), static_cast<uint8_t>(c.sendSeq >> 7),
                       100, 0x01, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x14};
        g.packet(station, true, gi);
    } else {
        const Bytes s{0x68, 0x04, 0x01, 0x00, static_cast<uint8_t>(c.sendSeq << 1), static_cast<uint8_t>(c.sendSeq >> 7)};
        g.packet(station, true, s);
    }
    // Three short floats, spontaneous.
    Bytes i{0x68, 0, static_cast<uint8_t>(c.sendSeq << 1), static_cast<uint8_t>(c.sendSeq >> 7),
            static_cast<uint8_t>(c.recvSeq << 1), static_cast<uint8_t>(c.recvSeq >> 7), 13, 0x03, 0x03, 0x00, 0x01,
            0x00};
    for (int k = 0; k < 3; ++k) {
        const uint32_t ioa = static_cast<uint32_t>(1000 + k);
        // For example, n = 3 and k = 2 give 3.5.
        float v = static_cast<float>(n % 1000) * 0.5f + static_cast<float>(k);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        i.insert(i.end(), {static_cast<uint8_t>(ioa), static_cast<uint8_t>(ioa >> 8), 0, static_cast<uint8_t>(bits),
                           static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                           static_cast<uint8_t>(bits >> 24), 0x00});
    }
    // The length excludes the start and length bytes: 36 - 2 = 34.
    i[1] = static_cast<uint8_t>(i.size() - 2);
    // The count advances after the frame is built, so the frame carries the old value. It wraps
    // from 32767 to 0.
    c.sendSeq = static_cast<uint16_t>((c.sendSeq + 1) & 0x7FFF);
    g.packet(station, false, i);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pexiton_gencap modbus|dnp3|iec104 PACKETS FILE\n");
        return 2;
    }
    const std::string protocol = argv[1];
    const long packets = std::stol(argv[2]);
    void (*round)(Generator&, int, long);
    uint16_t port;
    // The comma operator sets both the round function and the port in one statement.
    if (protocol == "modbus") round = modbusRound, port = 502;
    else if (protocol == "dnp3") round = dnpRound, port = 20000;
    else if (protocol == "iec104") round = iecRound, port = 2404;
    else {
        std::fprintf(stderr, "pexiton_gencap: unknown protocol %s\n", argv[1]);
        return 2;
    }
    Generator g(protocol, port);
    // n % stations picks the station in turn, and n / stations is that station's own round number.
    for (long n = 0; g.written < packets; ++n) round(g, static_cast<int>(n % stations), n / stations);
    std::ofstream out(argv[3], std::ios::binary);
    // All captured bytes are written at once. The exit status is 1 if the stream failed to open or
    // to write.
    out.write(reinterpret_cast<const char*>(g.writer.bytes.data()), static_cast<std::streamsize>(g.writer.bytes.size()));
    return out ? 0 : 1;
}
