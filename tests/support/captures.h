// Writers of captures for the tests, the fuzz seeds and the benchmark's
// generator: TCP and UDP packets over IPv4 or IPv6 in the link layers the
// import reads, saved as classic pcap (either byte order, micro- or
// nanosecond times) or as pcapng.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pex::test {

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
    // A nonzero value replaces only the EtherType written in the link header, while the IP bytes
    // still follow ipv6, so a mismatched type can be written on purpose.
    uint16_t etherType = 0;  // 0: by family
    uint32_t sec = 1499085296;  // 2017-07-03 12:34:56 UTC
    // With nanoseconds, classic pcap stores usec * 1000 + nsecExtra, so 789000 and 5 give
    // 789000005; microsecond outputs drop nsecExtra.
    uint32_t usec = 789000;
    uint32_t nsecExtra = 0;     // nanoseconds below the microsecond (nanosecond formats only)
};

// Overwrites two bytes at a position the caller has already allocated; unlike the append helpers
// it does not grow the vector.
inline void putBE16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
}
// Least significant byte first, so 65535 gives FF FF 00 00.
inline void appendLE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void appendLE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void appendBE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

// The IP packet (no link layer header), its EtherType in etherType.
inline std::vector<uint8_t> buildIpPacket(const PacketSpec& p, uint16_t& etherType) {
    std::vector<uint8_t> l4;
    if (p.tcp) {
        // The header is 20 bytes plus options, all zero apart from the fields set below, so
        // window, urgent pointer and checksum stay 0.
        const size_t hdr = 20 + static_cast<size_t>(p.tcpOptionBytes);
        l4.assign(hdr, 0);
        putBE16(l4, 0, p.sport);
        putBE16(l4, 2, p.dport);
        l4[4] = static_cast<uint8_t>(p.seq >> 24);
        l4[5] = static_cast<uint8_t>(p.seq >> 16);
        l4[6] = static_cast<uint8_t>(p.seq >> 8);
        l4[7] = static_cast<uint8_t>(p.seq);
        // Data offset in 32-bit words in the high nibble: 20 bytes give 0x50, 24 give 0x60.
        l4[12] = static_cast<uint8_t>((hdr / 4) << 4);
        l4[13] = 0x18;  // PSH ACK
        for (size_t i = 20; i < hdr; ++i) l4[i] = 0x01;  // NOP options
    } else {
        // An 8-byte UDP header with the checksum left 0. The length counts header and payload, so
        // a 10-byte payload gives 18.
        l4.assign(8, 0);
        putBE16(l4, 0, p.sport);
        putBE16(l4, 2, p.dport);
        putBE16(l4, 4, static_cast<uint16_t>(8 + p.payload.size()));
    }
    l4.insert(l4.end(), p.payload.begin(), p.payload.end());
    // 6 and 17 are the IP protocol numbers of TCP and UDP.
    const uint8_t proto = p.tcp ? 6 : 17;
    std::vector<uint8_t> ip;
    if (!p.ipv6) {
        // The first byte holds version 4 and the header length in words: 20 bytes give 0x45, 24
        // give 0x46.
        const size_t ihl = 20 + static_cast<size_t>(p.ipOptionBytes);
        ip.assign(ihl, 0);
        ip[0] = static_cast<uint8_t>(0x40 | (ihl / 4));
        // Total length covers every header and the payload, so TCP with 10 payload bytes gives 20
        // + 20 + 10 = 50. The header checksum at bytes 10-11 stays 0.
        putBE16(ip, 2, static_cast<uint16_t>(ihl + l4.size()));
        ip[8] = 64;
        ip[9] = proto;
        for (size_t i = 0; i < 4; ++i) {
            ip[12 + i] = p.src4[i];
            ip[16 + i] = p.dst4[i];
        }
        etherType = 0x0800;
    } else {
        // A fixed 40-byte header with no extension headers, so ipOptionBytes has no effect here.
        // Its payload length counts only the transport bytes, unlike the IPv4 total length.
        ip.assign(40, 0);
        ip[0] = 0x60;
        putBE16(ip, 4, static_cast<uint16_t>(l4.size()));
        ip[6] = proto;
        ip[7] = 64;
        for (size_t i = 0; i < 16; ++i) {
            ip[8 + i] = p.src6[i];
            ip[24 + i] = p.dst6[i];
        }
        etherType = 0x86DD;
    }
    ip.insert(ip.end(), l4.begin(), l4.end());
    return ip;
}

// Link layers a frame can be written in.
enum class Link { Ethernet, Vlan, QinQ, Cooked, Cooked2, Raw };

// Maps to pcap LINKTYPE numbers: Linux cooked, Linux cooked v2, raw IP, and Ethernet. Ethernet
// also covers Vlan and QinQ, whose tags sit inside the Ethernet frame.
inline uint32_t linkTypeOf(Link l) {
    switch (l) {
        case Link::Cooked: return 113;
        case Link::Cooked2: return 276;
        case Link::Raw: return 101;
        default: return 1;
    }
}

// The packet as a frame of that link layer.
inline std::vector<uint8_t> buildFrame(const PacketSpec& p, Link link = Link::Ethernet) {
    uint16_t etherType;
    const std::vector<uint8_t> ip = buildIpPacket(p, etherType);
    if (p.etherType) etherType = p.etherType;
    std::vector<uint8_t> f;
    switch (link) {
        case Link::Ethernet:
        case Link::Vlan:
        case Link::QinQ:
            // Destination and source MAC, six bytes each, 10 through 1B.
            for (size_t i = 0; i < 12; ++i) f.push_back(static_cast<uint8_t>(0x10 + i));
            // The QinQ outer tag goes before the 802.1Q tag, giving a 22-byte header against 18
            // for Vlan and 14 for Ethernet.
            if (link == Link::QinQ) {
                appendBE16(f, 0x88A8);
                appendBE16(f, 0x0064);  // outer VLAN 100
            }
            if (link != Link::Ethernet) {
                appendBE16(f, 0x8100);
                appendBE16(f, 0x2007);  // priority 1, VLAN 7
            }
            appendBE16(f, etherType);
            break;
        // Linux cooked header of 16 bytes: packet type, ARPHRD type, address length 6, an 8-byte
        // address field holding 20..25 and two zeros, then the protocol.
        case Link::Cooked:
            appendBE16(f, 0);  // sent to us
            appendBE16(f, 1);  // ARPHRD_ETHER
            appendBE16(f, 6);
            for (size_t i = 0; i < 8; ++i) f.push_back(i < 6 ? static_cast<uint8_t>(0x20 + i) : 0);
            appendBE16(f, etherType);
            break;
        // Linux cooked v2 header of 20 bytes: protocol, two reserved bytes, a 4-byte interface
        // index, ARPHRD type, packet type 0, address length 6, then the 8-byte address field.
        case Link::Cooked2:
            appendBE16(f, etherType);
            appendBE16(f, 0);
            for (uint8_t b : {0, 0, 0, 2}) f.push_back(b);  // interface 2
            appendBE16(f, 1);
            f.push_back(0);
            f.push_back(6);
            for (size_t i = 0; i < 8; ++i) f.push_back(i < 6 ? static_cast<uint8_t>(0x20 + i) : 0);
            break;
        // The IP packet alone, so an EtherType override has no effect.
        case Link::Raw:
            break;
    }
    f.insert(f.end(), ip.begin(), ip.end());
    // Padding is filled with 0xEE and lies outside every IP length, so a reader must use the IP
    // length to leave it out.
    if (link == Link::Ethernet || link == Link::Vlan || link == Link::QinQ)
        f.insert(f.end(), static_cast<size_t>(p.padding), 0xEE);
    return f;
}

// A capture file being written: classic pcap or pcapng, either byte order.
struct CaptureFormat {
    bool pcapng = false;
    // Byte order of every header and block field written through u16 and u32; frame contents are
    // untouched.
    bool bigEndian = false;
    bool nanoseconds = false;
    Link link = Link::Ethernet;
};

// The constructor writes the file header, and each add or addFrame appends one record to bytes,
// which holds a complete file after every call. In pcapng a frame names an interface by index, and
// the resolution given to addInterface sets its timestamp units.
class CaptureWriter {
public:
    explicit CaptureWriter(CaptureFormat f = {}) : f_(f) {
        if (!f_.pcapng) {
            // Magic, version 2.4, thiszone and sigfigs 0, snaplen 65535, link type. Written in the
            // chosen order, the magic tells a reader that order: big-endian gives A1 B2 C3 D4.
            u32(f_.nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4);
            u16(2);
            u16(4);
            u32(0);
            u32(0);
            u32(65535);
            u32(linkTypeOf(f_.link));
        } else {
            // Section header: no options, section length unknown.
            u32(0x0A0D0D0A);
            // A 28-byte section header block: type, length, byte-order magic, version 1.0, an
            // 8-byte section length and the trailing length.
            u32(28);
            u32(0x1A2B3C4D);
            u16(1);
            u16(0);
            u32(0xFFFFFFFF);
            u32(0xFFFFFFFF);
            u32(28);
            // Interface 0 takes the format's link type; add() writes to it.
            addInterface(linkTypeOf(f_.link), f_.nanoseconds ? 9 : 6);
        }
    }
    // pcapng: another interface (its index is the count before), with if_tsresol.
    int addInterface(uint32_t linkType, uint8_t tsresol) {
        // A 32-byte block: type and length (8), link type, reserved, snaplen 0 (8), the if_tsresol
        // option with 3 pad bytes (8), end of options (4) and the trailing length (4). A tsresol
        // of 6 or 9 means ticks of 10^-6 or 10^-9 seconds.
        u32(1);
        u32(32);
        u16(static_cast<uint16_t>(linkType));
        u16(0);
        u32(0);
        u16(9);  // if_tsresol
        u16(1);
        bytes.push_back(tsresol);
        bytes.insert(bytes.end(), 3, 0);
        u16(0);  // opt_endofopt
        u16(0);
        u32(32);
        // Records each interface's resolution by index for addFrame; only 9 counts as nanoseconds.
        nanoInterfaces_.push_back(tsresol == 9);
        return interfaces_++;
    }
    CaptureWriter& add(const PacketSpec& p) { return addFrame(p.sec, p.usec, buildFrame(p, f_.link), 0, p.nsecExtra); }
    CaptureWriter& addFrame(uint32_t sec, uint32_t usec, const std::vector<uint8_t>& frame, uint32_t itf = 0,
                            uint32_t nsecExtra = 0) {
        if (!f_.pcapng) {
            // Each record holds seconds, subseconds, then captured and original length, both the
            // frame size, then the frame without padding.
            const uint32_t sub = f_.nanoseconds ? usec * 1000 + nsecExtra : usec;
            u32(sec);
            u32(sub);
            u32(static_cast<uint32_t>(frame.size()));
            u32(static_cast<uint32_t>(frame.size()));
            bytes.insert(bytes.end(), frame.begin(), frame.end());
            return *this;
        }
        // An index without a recorded interface falls back to microseconds.
        const bool nano = itf < nanoInterfaces_.size() && nanoInterfaces_[itf];
        // One 64-bit tick count, written high word first. 1499085296 s and 789000 µs give
        // 1499085296789000; the arithmetic is done in 64 bits so nanosecond counts fit.
        const uint64_t ticks =
            static_cast<uint64_t>(sec) * (nano ? 1000000000u : 1000000u) + (nano ? usec * 1000ull + nsecExtra : usec);
        // Data is padded to a multiple of 4, so 61 bytes become 64. Adding 28 fixed bytes before
        // the data and the 4-byte trailing length gives a block length of 96.
        const uint32_t padded = static_cast<uint32_t>((frame.size() + 3) & ~size_t{3});
        const uint32_t len = 32 + padded;
        u32(6);
        u32(len);
        u32(itf);
        u32(static_cast<uint32_t>(ticks >> 32));
        u32(static_cast<uint32_t>(ticks));
        u32(static_cast<uint32_t>(frame.size()));
        u32(static_cast<uint32_t>(frame.size()));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        bytes.insert(bytes.end(), padded - frame.size(), 0);
        u32(len);
        return *this;
    }
    // The file so far; public so tests can read, cut or alter it directly.
    std::vector<uint8_t> bytes;

private:
    void u32(uint32_t x) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(x >> (f_.bigEndian ? 24 - 8 * i : 8 * i)));
    }
    void u16(uint16_t x) {
        for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<uint8_t>(x >> (f_.bigEndian ? 8 - 8 * i : 8 * i)));
    }
    CaptureFormat f_;
    // Counts the interfaces written, including the one the pcapng constructor adds; addInterface
    // returns the count before incrementing it.
    int interfaces_ = 0;
    std::vector<bool> nanoInterfaces_;
};

// The classic little-endian Ethernet pcap of the first tests; magic is
// written little-endian: 0xA1B2C3D4 gives the bytes D4 C3 B2 A1.
class PcapWriter {
public:
    // Always little-endian with one link type. The magic is written as given, and timestamps are
    // stored unscaled.
    explicit PcapWriter(uint32_t magic = 0xA1B2C3D4, uint32_t linkType = 1) {
        appendLE32(bytes, magic);
        appendLE16(bytes, 2);
        appendLE16(bytes, 4);
        appendLE32(bytes, 0);
        appendLE32(bytes, 0);
        appendLE32(bytes, 65535);
        appendLE32(bytes, linkType);
    }
    // Always an Ethernet frame, whatever linkType the header names.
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

}  // namespace pex::test
