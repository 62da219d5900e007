// pcap capture import.
//
// Records come from the capture file (see captureFile.cpp). Frames by link type:
//
//   Ethernet         destination MAC 6 | source MAC 6 | EtherType 2 | network layer
//   Linux cooked v1  packet type 2 | ARPHRD 2 | address length 2 | address 8 | protocol 2 | network layer
//   Linux cooked v2  protocol 2 | reserved 2 | interface 4 | ARPHRD 2 | packet type 1 | address length 1 | address 8
//   raw IP, IPv4, IPv6  the network layer itself (raw: the version nibble tells the family)
//   BSD loopback     address family 4 (null: the capturing host's byte order; loop: big-endian) | IP
//
// One or two VLAN tags (802.1Q 8100, 802.1ad 88A8, 9100) may stand before the
// protocol: TPID 2 | TCI 2 | EtherType 2.
//
// Network and transport layers (protocol fields big-endian):
//
//   IPv4: version/IHL 1 | ... | total length @2 | ... | protocol @9 | ... | src @12 | dst @16 | options
//   IPv6: ... | payload length @4 | next header @6 | hop limit | src @8 | dst @24
//   UDP:  sport 2 | dport 2 | length 2 | checksum 2 | payload
//   TCP:  sport 2 | dport 2 | sequence 4 | ack 4 | data offset (high nibble) 1 | ... | options | payload
//
// The IPv4 header length and the TCP data offset are read, so options are
// skipped; the payload length comes from the IP length fields (Ethernet
// padding is not payload) and is cut to the bytes actually captured.
#include "import/filetype_pcap_io.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "core/StringUtils.h"
#include "core/hexascii.h"
#include "core/decoder.h"
#include "core/session.h"
#include "import/captureFile.h"
#include "import/captureTime.h"
#include "protocols/other/hexCode.h"

namespace pex {

namespace {

constexpr uint8_t ipProtoTcp = 6;
constexpr uint8_t ipProtoUdp = 17;
constexpr int maxVlanTags = 2;

uint16_t be16(const uint8_t* p) { return bytesToUInt16(p, false); }
uint32_t be32(const uint8_t* p) { return bytesToUInt32(p, false); }

// ---- framing: one frame to one TCP or UDP payload

struct FrameInfo {
    internal_ip_packet_type packet;  // ports, family, addresses, len
    bool tcp = false;
    uint32_t sequence = 0;
    size_t payloadOffset = 0;
};

// Offset of the network layer and its EtherType, by link type; false for
// frames that carry no IP packet this import reads.
bool findNetworkLayer(uint32_t linkType, const uint8_t* p, size_t caplen, size_t& l3, uint16_t& etherType) {
    switch (linkType) {
        case linkEthernet:
            if (caplen < 14) return false;
            etherType = be16(p + 12);
            l3 = 14;
            break;
        case linkLinuxCooked:
            if (caplen < 16) return false;
            etherType = be16(p + 14);
            l3 = 16;
            break;
        case linkLinuxCooked2:
            if (caplen < 20) return false;
            etherType = be16(p);
            l3 = 20;
            break;
        case linkRaw:
            if (caplen < 1) return false;
            etherType = (p[0] >> 4) == 4 ? 0x0800 : (p[0] >> 4) == 6 ? 0x86DD : 0;
            l3 = 0;
            break;
        case linkIPv4:
            etherType = 0x0800;
            l3 = 0;
            break;
        case linkIPv6:
            etherType = 0x86DD;
            l3 = 0;
            break;
        case linkNull:
        case linkLoop: {
            if (caplen < 4) return false;
            // AF_INET is 2 everywhere; AF_INET6 is 24, 28 or 30 depending on the BSD.
            const uint32_t be = be32(p), le = bytesToUInt32(p, true);
            const uint32_t family = linkType == linkLoop ? be : (be <= 0xFFFF ? be : le);
            etherType = family == 2 ? 0x0800 : (family == 24 || family == 28 || family == 30) ? 0x86DD : 0;
            l3 = 4;
            break;
        }
        default:
            return false;
    }
    for (int tags = 0; etherType == 0x8100 || etherType == 0x88A8 || etherType == 0x9100; ++tags) {
        if (tags == maxVlanTags || l3 + 4 > caplen) return false;
        etherType = be16(p + l3 + 2);
        l3 += 4;
    }
    return etherType == 0x0800 || etherType == 0x86DD;
}

// False for frames of another kind and for frames without payload bytes.
bool classifyFrame(uint32_t linkType, const uint8_t* p, size_t caplen, FrameInfo& f) {
    size_t l3;
    uint16_t etherType;
    if (!findNetworkLayer(linkType, p, caplen, l3, etherType)) return false;
    const uint8_t* ip = p + l3;
    const size_t ipLen = caplen - l3;
    size_t l4;
    int64_t ipPayload;  // bytes after the IP header, as the IP header says
    uint8_t proto;
    auto& pk = f.packet;
    if (etherType == 0x0800) {
        if (ipLen < 20 || (ip[0] >> 4) != 4) return false;
        const size_t ihl = static_cast<size_t>(ip[0] & 0x0F) * 4;
        if (ihl < 20 || ihl > ipLen) return false;
        proto = ip[9];
        ipPayload = static_cast<int64_t>(be16(ip + 2)) - static_cast<int64_t>(ihl);
        pk.ipType = IPV4;
        pk.ipv4_src = {ip[12], ip[13], ip[14], ip[15]};
        pk.ipv4_dest = {ip[16], ip[17], ip[18], ip[19]};
        l4 = l3 + ihl;
    } else {
        if (ipLen < 40 || (ip[0] >> 4) != 6) return false;
        proto = ip[6];
        ipPayload = be16(ip + 4);
        pk.ipType = IPV6;
        std::memcpy(pk.ipv6_src.bytes.data(), ip + 8, 16);
        std::memcpy(pk.ipv6_dest.bytes.data(), ip + 24, 16);
        l4 = l3 + 40;
    }
    size_t l4Header;
    if (proto == ipProtoUdp) {
        l4Header = 8;
        if (l4 + l4Header > caplen) return false;
    } else if (proto == ipProtoTcp) {
        if (l4 + 20 > caplen) return false;
        l4Header = static_cast<size_t>(p[l4 + 12] >> 4) * 4;
        if (l4Header < 20) return false;
        f.tcp = true;
        f.sequence = be32(p + l4 + 4);
    } else {
        return false;
    }
    pk.sport = be16(p + l4);
    pk.dport = be16(p + l4 + 2);
    f.payloadOffset = l4 + l4Header;
    const int64_t captured = static_cast<int64_t>(caplen) - static_cast<int64_t>(f.payloadOffset);
    const int64_t len = std::min(ipPayload - static_cast<int64_t>(l4Header), captured);
    if (len < 1) return false;
    pk.len = static_cast<int32_t>(len);
    return true;
}

// ---- connections

// Numbers the connections of a capture in the order they first appear.
class ConnectionNumbers {
public:
    // Sets the packet's connection number and side.
    void assign(internal_ip_packet_type& pk) {
        End a{pk.sport, {}}, b{pk.dport, {}};
        if (pk.ipType == IPV4) {
            a.addr = {pk.ipv4_src.byte1, pk.ipv4_src.byte2, pk.ipv4_src.byte3, pk.ipv4_src.byte4};
            b.addr = {pk.ipv4_dest.byte1, pk.ipv4_dest.byte2, pk.ipv4_dest.byte3, pk.ipv4_dest.byte4};
        } else {
            a.addr = pk.ipv6_src.bytes;
            b.addr = pk.ipv6_dest.bytes;
        }
        const bool swapped = b < a;
        const Key key{pk.tcp, pk.ipType, swapped ? b : a, swapped ? a : b};
        const auto it = numbers_.try_emplace(key, Entry{static_cast<int32_t>(numbers_.size()), swapped}).first;
        pk.connection = it->second.number;
        pk.connectionSide = swapped == it->second.firstSwapped ? 0 : 1;
    }
    int32_t count() const { return static_cast<int32_t>(numbers_.size()); }

private:
    struct End {
        uint16_t port;
        std::array<uint8_t, 16> addr;
        auto operator<=>(const End&) const = default;
    };
    struct Key {
        bool tcp;
        ip_type family;
        End low, high;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        int32_t number;
        bool firstSwapped;  // whether the first packet went from the high end to the low end
    };
    std::map<Key, Entry> numbers_;
};

// ---- the filters, the direction they give, connections

// With the address filter of the packet's family on: whether the packet is to
// or from the address, and the direction that gives it.
bool addressFilterDirection(const PcapOptions& o, const internal_ip_packet_type& pk, directionType& dir) {
    bool isSource, isDest;
    if (pk.ipType == IPV4) {
        const ipv4_address a = ipv4FromBytes(o.ipv4);
        isSource = a == pk.ipv4_src;
        isDest = a == pk.ipv4_dest;
    } else {
        const ipv6_address a = ipv6FromGroups(o.ipv6);
        isSource = a == pk.ipv6_src;
        isDest = a == pk.ipv6_dest;
    }
    dir = Q;
    if (isSource) dir = o.filterIsRemote ? R : Q;
    if (isDest && !o.filterIsRemote) dir = R;
    return isSource || isDest;
}

bool directedByFilter(const PcapOptions& o, const internal_ip_packet_type& pk) {
    return pk.ipType == IPV4 ? o.ipv4Filter : o.ipv6Filter;
}

class PacketSelector {
public:
    enum Outcome { Accepted, Filtered };
    explicit PacketSelector(const PcapOptions& o) : o_(o) {}
    // An accepted packet leaves its record (with its connection), payload and filter direction.
    Outcome take(const CapturedPacket& cp, FrameInfo& f, directionType& dir);
    int32_t connectionCount() const { return connections_.count(); }

private:
    const PcapOptions& o_;
    ConnectionNumbers connections_;
};

PacketSelector::Outcome PacketSelector::take(const CapturedPacket& cp, FrameInfo& f, directionType& dir) {
    if (!classifyFrame(cp.linkType, cp.data, cp.caplen, f)) return Filtered;
    internal_ip_packet_type& pk = f.packet;
    if (o_.portFilter && o_.port != pk.sport && o_.port != pk.dport) return Filtered;
    if ((o_.ipv4Filter && !o_.ipv6Filter && pk.ipType == IPV6) || (o_.ipv6Filter && !o_.ipv4Filter && pk.ipType == IPV4))
        return Filtered;
    dir = Q;
    if (directedByFilter(o_, pk) && !addressFilterDirection(o_, pk, dir)) return Filtered;
    pk.tcp = f.tcp;
    pk.tcpSeq = pk.payloadSeq = f.sequence;
    pk.payloadLen = pk.len;
    connections_.assign(pk);
    return Accepted;
}

// The run's judgement of a packet the filters accepted.
bool runTakes(RunSelector& run, const FrameInfo& f, const CapturedPacket& cp, Delivery& d) {
    const uint8_t* payload = cp.data + f.payloadOffset;
    return run.take(f.packet, [payload](int32_t i) { return payload[i]; }, d);
}

bool openCapture(const PcapImport& imp, CaptureFile& cap) {
    return imp.fileName.empty() ? cap.openMemory(imp.memory.data(), imp.memory.size()) : cap.open(imp.fileName);
}

std::string portList(std::span<const uint16_t> ports) {
    std::string list;
    for (uint16_t p : ports) list += (list.empty() ? "" : "/") + std::to_string(p);
    return list;
}

// The server end of a packet's connection: the receiver of a query, the sender of a response.
DeviceId deviceOf(const internal_ip_packet_type& pk, directionType dir) {
    const bool toServer = dir != R;
    const uint16_t port = toServer ? pk.dport : pk.sport;
    if (pk.ipType == IPV4) return {ipv4Text(toServer ? pk.ipv4_dest : pk.ipv4_src), port};
    return {ipv6Text(toServer ? pk.ipv6_dest : pk.ipv6_src), port};
}

// ---- reader

class PcapReader {
public:
    PcapReader(Session& s, CaptureFile& cap) : s_(s), cap_(cap) {}
    // False with the reason in why when the capture is refused.
    bool run(std::shared_ptr<PcapImport> imp, std::string& why);

private:
    Session& s_;
    CaptureFile& cap_;
};

std::string linkTypeRefusal(uint32_t linkType) {
    return "link type " + std::to_string(linkType) + " is not supported";
}

bool PcapReader::run(std::shared_ptr<PcapImport> imp, std::string& why) {
    s_.parseStats.InitRawByteCountStats();
    for (TraceStore& t : s_.traceData) t.clear();
    s_.pcapImport.reset();
    imp->filters = s_.options.pcap;
    imp->streamed = !s_.keepTrace;
    TraceStore& trace = s_.traceData[Q];
    // Payload never exceeds the file; reserving up front avoids copying the
    // trace while it grows (untouched pages cost nothing).
    if (!imp->streamed && cap_.size() > 0)
        trace.reserve(static_cast<size_t>(std::min<int64_t>(cap_.size(), int64_t{1} << 28)));

    if (cap_.format() == CaptureFormat::Pcap && !linkTypeSupported(cap_.linkType())) {
        why = linkTypeRefusal(cap_.linkType());
        return false;
    }
    // pcapng: packets of interfaces whose link type is not taken apart.
    int32_t unsupportedPackets = 0;
    uint32_t unsupportedType = 0;

    ProgressClock progress;
    PacketSelector selector(imp->filters);
    // Streaming: what the run will do is counted now, for the summary line at the top of the page.
    imp->runProtocol = s_.selectedProtocol;
    RunSelector runSelector(imp->filters, imp->runProtocol);
    CapturedPacket cp;
    int64_t total = 0;
    bool first = true;
    for (;;) {
        if (progress.due())
            s_.showProgress("Reading PCAP file: " +
                            percentText(static_cast<double>(cap_.position()), static_cast<double>(cap_.size())) +
                            " percent complete");
        const int r = cap_.next(cp);
        if (r < 0) {
            why = cap_.error();
            return false;
        }
        if (r == 0) break;
        ++imp->frames;
        if (first) {
            first = false;
            imp->startMs = cp.timeMs;
            s_.captureStartTime = captureDateTime(cp.timeMs);
        }
        if (!linkTypeSupported(cp.linkType)) {
            ++unsupportedPackets;
            unsupportedType = cp.linkType;
        }
        FrameInfo f;
        directionType dir;
        if (selector.take(cp, f, dir) == PacketSelector::Filtered) {
            ++imp->filteredPackets;
            continue;
        }
        internal_ip_packet_type& pk = f.packet;
        pk.frame = imp->frames;
        if (total + pk.len > maxInt32 - 1) {
            s_.messageBox("PCAP file error", "The capture holds more payload than one trace can take; only the first " +
                                                 std::to_string(imp->acceptedPackets) + " IP packets were read.");
            break;
        }
        pk.dataStart = pk.payloadStart = static_cast<int32_t>(total);
        pk.dataStop = static_cast<int32_t>(total) + pk.len - 1;
        pk.timeMs = cp.timeMs;
        if (imp->streamed) {
            Delivery d;
            runTakes(runSelector, f, cp, d);
        } else {
            const int32_t bt = static_cast<int32_t>(
                std::clamp<int64_t>(cp.timeMs - imp->startMs, -static_cast<int64_t>(maxInt32) - 1, maxInt32));
            trace.appendPacket(cp.data + f.payloadOffset, pk.len, dir, errFirstByteOfPacket, bt);
            imp->packets.push_back(pk);
        }
        s_.parseStats.rawBytes[dir] += pk.len;
        total += pk.len;
        ++imp->acceptedPackets;
    }
    if (unsupportedPackets > 0 && unsupportedPackets == imp->filteredPackets && imp->acceptedPackets == 0) {
        why = linkTypeRefusal(unsupportedType);
        return false;
    }
    imp->totalBytes = static_cast<int32_t>(total);
    imp->connections = selector.connectionCount();
    imp->run = runSelector.counts();
    imp->cutShort = cap_.cutShort();
    s_.pcapImport = std::move(imp);
    return true;
}

bool readCapture(Session& s, CaptureFile& cap, bool opened, std::shared_ptr<PcapImport> imp, std::string* why) {
    std::string reason;
    if (!opened)
        reason = cap.format() == CaptureFormat::None
                     ? "File does not appear to be a .PCAP file.  \"Magic Number\" not found!"
                     : cap.error();
    const bool ok = opened && PcapReader(s, cap).run(std::move(imp), reason);
    if (!ok && why) *why = reason;
    return ok;
}

// ---- the packets of a decode run: all held since the import, or read again
// from the capture one by one (streaming)

class PacketFeed {
public:
    PacketFeed(Session& s, PcapImport& imp, supported_protocols protocol)
        : s_(s),
          imp_(imp),
          protocol_(protocol),
          selector_(imp.filters),
          run_(imp.filters, protocol) {}
    // Judges the run's packets (imp.run) and gives every held packet the run
    // decodes its bytes and direction; a streamed import opens its capture again.
    void start();
    // The number of the next packet, its payload in the trace; false after the last.
    bool next(int32_t& n);
    // Streaming: forgets the bytes of elements Q and R before indexes q and r,
    // and the packets before the one holding Q index p, except what lines
    // still on the page refer to.
    void discardBefore(int32_t q, int32_t r, int32_t p);

private:
    directionType directionOf(const internal_ip_packet_type& pk) const {
        directionType dir;
        if (directedByFilter(imp_.filters, pk) && addressFilterDirection(imp_.filters, pk, dir)) return dir;
        return portDirection(protocol_, pk.sport, pk.dport);
    }
    // A streamed capture read for the counts of a protocol other than the import's.
    RunCounts countRun() const;

    Session& s_;
    PcapImport& imp_;
    supported_protocols protocol_;
    PacketSelector selector_;
    RunSelector run_;
    CaptureFile cap_;
    int32_t next_ = 0;   // held: table index of the next packet; streamed: packets delivered
    int32_t frame_ = 0;  // streamed: frames read
    bool done_ = false;
};

RunCounts PacketFeed::countRun() const {
    CaptureFile cap;
    if (!openCapture(imp_, cap)) return {};
    PacketSelector selector(imp_.filters);
    RunSelector run(imp_.filters, protocol_);
    CapturedPacket cp;
    while (cap.next(cp) == 1) {
        FrameInfo f;
        directionType dir;
        Delivery d;
        if (selector.take(cp, f, dir) == PacketSelector::Accepted) runTakes(run, f, cp, d);
    }
    return run.counts();
}

void PacketFeed::start() {
    s_.parseStats.rawBytes[Q] = s_.parseStats.rawBytes[R] = 0;
    next_ = frame_ = 0;
    done_ = false;
    if (imp_.streamed) {
        for (TraceStore& t : s_.traceData) t.clear();
        imp_.packets.clear();
        imp_.firstPacket = 0;
        if (imp_.runProtocol != protocol_) {
            imp_.run = countRun();
            imp_.runProtocol = protocol_;
        }
        if (!openCapture(imp_, cap_)) done_ = true;  // gone since the import: nothing to decode
        return;
    }
    // A run before may have moved message starts and cleared flags: start over from the payloads.
    TraceStore& trace = s_.traceData[Q];
    int32_t id = 0;
    for (auto& pk : imp_.packets) {
        const int32_t end = pk.payloadStart + pk.payloadLen;
        for (int32_t i = pk.payloadStart; i < end; ++i)
            if (trace.dir(i) != U) trace.setDir(i, U);
        trace.setErrorBits(pk.payloadStart, 0);
        pk.len = pk.payloadLen;
        pk.tcpSeq = pk.payloadSeq;
        Delivery d;
        if (!run_.take(pk, [&trace, &pk](int32_t i) { return trace.value(pk.payloadStart + i); }, d)) {
            pk.id = -1;
            pk.len = 0;
            pk.dataStart = pk.payloadStart;
            pk.dataStop = pk.dataStart - 1;
            continue;
        }
        pk.id = id++;
        pk.dataStart = pk.payloadStart + d.skip;
        pk.len = d.count;
        pk.dataStop = pk.dataStart + pk.len - 1;
        pk.tcpSeq = pk.payloadSeq + static_cast<uint32_t>(d.skip);
        pk.mbap = d.mbap;
        const directionType dir = directionOf(pk);
        trace.setDir(pk.dataStart, dir);
        trace.setErrorBits(pk.dataStart, errFirstByteOfPacket);
        s_.parseStats.rawBytes[dir] += pk.len;
    }
    imp_.run = run_.counts();
}

bool PacketFeed::next(int32_t& n) {
    if (!imp_.streamed) {
        while (next_ < static_cast<int32_t>(imp_.packets.size())) {
            n = next_++;
            if (imp_.packets[static_cast<size_t>(n)].id >= 0) return true;
        }
        return false;
    }
    if (done_ || next_ >= imp_.run.decoded) return false;
    CapturedPacket cp;
    while (cap_.next(cp) == 1) {
        ++frame_;
        FrameInfo f;
        directionType dir;
        Delivery d;
        if (selector_.take(cp, f, dir) != PacketSelector::Accepted || !runTakes(run_, f, cp, d)) continue;
        internal_ip_packet_type& pk = f.packet;
        TraceStore& trace = s_.traceData[Q];
        pk.frame = frame_;
        pk.id = next_;
        pk.dataStart = pk.payloadStart = trace.size();
        pk.len = d.count;
        pk.dataStop = pk.dataStart + pk.len - 1;
        pk.tcpSeq += static_cast<uint32_t>(d.skip);
        pk.mbap = d.mbap;
        pk.timeMs = cp.timeMs;
        dir = directionOf(pk);
        const int32_t bt = static_cast<int32_t>(
            std::clamp<int64_t>(cp.timeMs - imp_.startMs, -static_cast<int64_t>(maxInt32) - 1, maxInt32));
        trace.appendPacket(cp.data + f.payloadOffset + d.skip, pk.len, dir, errFirstByteOfPacket, bt);
        imp_.packets.push_back(pk);
        s_.parseStats.rawBytes[dir] += pk.len;
        n = next_++;
        return true;
    }
    done_ = true;
    return false;
}

void PacketFeed::discardBefore(int32_t q, int32_t r, int32_t p) {
    if (!imp_.streamed) return;
    for (int32_t l = s_.parsed.firstHeldLine(); l < s_.parsed.lineCount(); ++l) {
        const rowRecord& row = s_.parsed.row(l);
        if (row.LineCount == 0) continue;
        if (row.Dir == Q) q = std::min(q, row.LineIndex);
        if (row.Dir == R) {
            r = std::min(r, row.LineIndex);
            p = std::min(p, s_.traceByte(R, row.LineIndex).trapFileIdx);
        }
    }
    s_.traceData[Q].discardBefore(q);
    s_.traceData[R].discardBefore(r);
    p = std::min(p, q);
    while (!imp_.packets.empty() && imp_.packets.front().dataStop < p) {
        imp_.packets.pop_front();
        ++imp_.firstPacket;
    }
}

// ---- driver
//
// Each packet continues only the incomplete message of its own stream (its
// connection and sending end). When packets of other streams came between, the
// message is put together in element R: the pending bytes and the packet are
// copied there (each copy keeps its btime, flags and trace index in
// trapFileIdx) and decoded from the copy.

// Which framing the Modbus decoder gives the packets of a run.
std::string modbusFramingText(const ModbusOptions& m, const RunCounts& run) {
    const char* chosen = m.encoding == ModbusTCP ? "Modbus/TCP" : m.encoding == ModbusASCII ? "ASCII" : "RTU";
    if (m.encodingGiven) return std::string(" Modbus framing: ") + chosen + ", as given.";
    const char* other = m.encoding == ModbusASCII ? "ASCII" : "RTU";
    const int32_t others = run.decoded - run.mbap;
    std::string t = " Modbus framing:";
    if (run.mbap > 0) t += " Modbus/TCP (MBAP header) in " + std::to_string(run.mbap) + " packets";
    if (run.mbap > 0 && others > 0) t += ",";
    if (others > 0) t += std::string(" ") + other + " in " + std::to_string(others) + " packets without an MBAP header";
    return run.decoded > 0 ? t + "." : "";
}

class PcapDriver {
public:
    PcapDriver(Session& s, ProtocolDecoder& dec, PcapImport& imp)
        : s_(s), dec_(dec), imp_(imp), hex_(s), feed_(s, imp, s.selectedProtocol) {}
    void run();

private:
    // Bytes of an incomplete message waiting for the next packet of their stream.
    struct Pending {
        directionType zd;  // Q: the bytes in place; R: a copy
        int32_t first, last;
        uint32_t nextSeq;  // TCP: the sequence number that continues them
    };
    using StreamKey = std::pair<int32_t, uint8_t>;  // connection, side
    static constexpr int64_t maxCopiedBytes = int64_t{1} << 20;  // element R beyond the capture's own size
    static StreamKey streamOf(const internal_ip_packet_type& pk) { return {pk.connection, pk.connectionSide}; }

    std::string summaryText() const;
    void decodePacket(int32_t n);
    // Streaming: forgets what no pending message and no held line needs.
    void forget();
    // Decodes the messages of element zd from first to last, the last bytes
    // coming from packet n; an incomplete message waits for n's stream.
    void decodeRun(directionType zd, int32_t first, int32_t last, int32_t n);
    // Pending bytes that will not be completed: one extraneous block.
    void flush(const Pending& p);
    // Copies bytes to the end of element R; returns the index of the first copy.
    int32_t copyToR(directionType zd, int32_t first, int32_t last);
    // Packet number of a byte of element Q or of its copy in R.
    int32_t packetOf(directionType zd, int32_t index) const;
    // The timestamp line of a message starting at the byte; returns its text.
    std::string messageHeader(directionType zd, int32_t first);
    std::string headerText(int32_t n) const;
    void dumpToUnparsed(directionType zd, int32_t first, int32_t last) {
        if (s_.unparsed.wanted()) hex_.parseMessage(zd, first, last, true, maxInt32);
    }

    Session& s_;
    ProtocolDecoder& dec_;
    PcapImport& imp_;
    HexDecoder hex_;
    PacketFeed feed_;
    std::map<StreamKey, Pending> pending_;
};

std::string PcapDriver::headerText(int32_t n) const {
    const internal_ip_packet_type& pk = *imp_.packet(n);
    const bool v4 = pk.ipType == IPV4;
    const std::string src = v4 ? ipv4Text(pk.ipv4_src, pk.sport) : ipv6Text(pk.ipv6_src, pk.sport);
    const std::string dst = v4 ? ipv4Text(pk.ipv4_dest, pk.dport) : ipv6Text(pk.ipv6_dest, pk.dport);
    return " Source: " + padRight(src, 22, 0) + " Dest: " + padRight(dst, 22, 0) +
           " len=" + padRight(std::to_string(pk.len), 3, 0) + " ID=" + padRight(std::to_string(pk.id), 5, 0) +
           " Frame=" + std::to_string(pk.frame);
}

std::string PcapDriver::summaryText() const {
    const PcapOptions& o = imp_.filters;
    std::string summary = "MS: .pcap file loaded.";
    if (o.ipv4Filter) summary += " IPv4 address filter: " + ipv4Text(ipv4FromBytes(o.ipv4));
    if (o.ipv6Filter) summary += " IPv6 address filter: " + ipv6Text(ipv6FromGroups(o.ipv6));
    if (o.portFilter) summary += " port filter: " + std::to_string(o.port);
    const auto ports = serverPorts(s_.selectedProtocol);
    if (!o.ipv4Filter && !o.ipv6Filter && !ports.empty())
        summary += " Direction inferred from ports (to " + portList(ports) + ": query, from " + portList(ports) +
                   ": response).";
    const RunCounts& run = imp_.run;
    summary += " Number of IP packets: " + std::to_string(run.decoded);
    // Without a filter, frames of other kinds and without payload are other traffic too.
    const bool filtered = o.ipv4Filter || o.ipv6Filter || o.portFilter;
    if (filtered && imp_.filteredPackets > 0)
        summary += " (" + std::to_string(imp_.filteredPackets) + " packets skipped by filter)";
    const int32_t other = run.otherTraffic + (filtered ? 0 : imp_.filteredPackets);
    if (other > 0) summary += " (" + std::to_string(other) + " packets of other traffic)";
    if (run.retransmissions > 0)
        summary += " (" + std::to_string(run.retransmissions) + " retransmitted packets skipped)";
    if (run.repeatedBytes > 0)
        summary += " (" + std::to_string(run.repeatedBytes) + " bytes of overlapping segments sent before skipped)";
    if (s_.selectedProtocol == protocolMODBUS) summary += modbusFramingText(s_.options.modbus, run);
    if (!imp_.cutShort.empty()) summary += " (" + imp_.cutShort + ")";
    return summary;
}

void PcapDriver::run() {
    dec_.beginParse();
    feed_.start();
    s_.traceData[R].clear();
    const std::string summary = summaryText();
    s_.unparsed.clear();
    s_.addline_summary(summary);
    s_.addline_to_unparsed_tab(summary);
    s_.addline_blank();
    s_.addline_to_unparsed_tab("");
    s_.parseStats.totalBytes = static_cast<int32_t>(imp_.run.bytes);
    s_.captureStartTime = captureDateTime(imp_.startMs, s_.options.pcap.utcTimes);

    ProgressClock progress;
    const double progressWhole = imp_.streamed ? static_cast<double>(imp_.run.bytes) : imp_.totalBytes;
    int32_t n;
    while (feed_.next(n)) {
        if (progress.due())
            s_.showProgress("Parsing PCAP file: " + percentText(imp_.packet(n)->dataStart, progressWhole) +
                            " percent complete");
        decodePacket(n);
        s_.releaseOutput();
        forget();
    }
    // The capture ends: what is still pending will not be completed, shown in capture order.
    std::vector<Pending> left;
    for (const auto& [key, p] : pending_) left.push_back(p);
    pending_.clear();
    std::sort(left.begin(), left.end(), [this](const Pending& a, const Pending& b) {
        return s_.traceByte(a.zd, a.first).trapFileIdx < s_.traceByte(b.zd, b.first).trapFileIdx;
    });
    for (const Pending& p : left) flush(p);
    s_.currentTimestamp = s_.captureStartTime;
    dec_.endParse();
}

void PcapDriver::forget() {
    int32_t q = s_.traceSize(Q), r = s_.traceSize(R), p = q;
    for (const auto& [key, pend] : pending_) {
        if (pend.zd == Q) {
            q = std::min(q, pend.first);
        } else {
            r = std::min(r, pend.first);
            p = std::min(p, s_.traceByte(R, pend.first).trapFileIdx);
        }
    }
    feed_.discardBefore(q, r, p);
}

void PcapDriver::decodePacket(int32_t n) {
    const internal_ip_packet_type& pk = *imp_.packet(n);
    s_.currentConnection = pk.connection;
    const auto found = pending_.find(streamOf(pk));
    if (found == pending_.end()) {
        decodeRun(Q, pk.dataStart, pk.dataStop, n);
        return;
    }
    const Pending p = found->second;
    pending_.erase(found);
    if (p.zd == Q && p.last + 1 == pk.dataStart && (!pk.tcp || pk.tcpSeq == p.nextSeq)) {
        decodeRun(Q, p.first, pk.dataStop, n);
        return;
    }
    const bool atEndOfR = p.zd == R && p.last == s_.traceSize(R) - 1;
    // A gap in the stream (a segment the capture missed, or a repeat) ends the
    // pending message. So do streams that interleave without ever completing
    // one: copies stay a fraction of the capture.
    const int64_t copied = int64_t{s_.traceSize(R)} + (atEndOfR ? 0 : p.last - p.first + 1) + pk.len;
    if ((pk.tcp && pk.tcpSeq != p.nextSeq) || copied > int64_t{imp_.totalBytes} + maxCopiedBytes) {
        flush(p);
        decodeRun(Q, pk.dataStart, pk.dataStop, n);
        return;
    }
    const int32_t first = atEndOfR ? p.first : copyToR(p.zd, p.first, p.last);
    const int32_t last = copyToR(Q, pk.dataStart, pk.dataStop) + pk.len - 1;
    decodeRun(R, first, last, n);
}

int32_t PcapDriver::copyToR(directionType zd, int32_t first, int32_t last) {
    TraceStore& dest = s_.traceData[R];
    const int32_t at = dest.size();
    for (int32_t i = first; i <= last; ++i) dest.append(s_.traceByte(zd, i));
    return at;
}

int32_t PcapDriver::packetOf(directionType zd, int32_t index) const {
    int32_t n = 0;
    packetRunEnd(s_, s_.traceByte(zd, index).trapFileIdx, n);
    return n;
}

std::string PcapDriver::messageHeader(directionType zd, int32_t first) {
    const int32_t n = packetOf(zd, first);
    const internal_ip_packet_type& pk = *imp_.packet(n);
    const bool utc = s_.options.pcap.utcTimes;
    s_.currentTimestamp = captureDateTime(pk.timeMs, utc);
    s_.modbusTcpFraming = pk.mbap;
    const std::string text = captureDateTimeText(pk.timeMs, utc) + headerText(n);
    // Time gaps are measured on the capture's own clock, whatever the zone shown.
    s_.addline_timestamp(text, Q, captureDateTime(pk.timeMs));
    return text;
}

void PcapDriver::flush(const Pending& p) {
    const std::string text = messageHeader(p.zd, p.first);
    s_.addline_to_unparsed_tab("");
    s_.addline_to_unparsed_tab(text);
    s_.addline_to_unparsed_tab("");
    dumpToUnparsed(p.zd, p.first, p.last);
    s_.addline_extraneous(p.zd, p.first, p.last - p.first + 1);
}

void PcapDriver::decodeRun(directionType zd, int32_t first, int32_t last, int32_t n) {
    const internal_ip_packet_type& pk = *imp_.packet(n);
    while (first <= last) {
        const int32_t pageMark = s_.parsed.lineCount();
        const std::string text = messageHeader(zd, first);
        TraceStore& trace = s_.traceData[zd];
        trace.setErrorBits(first, 0);
        // A message that starts inside a packet (pipelined requests, several
        // responses in one segment) has the direction of its packet.
        if (trace.dir(first) == U) trace.setDir(first, s_.traceData[Q].dir(imp_.packet(packetOf(zd, first))->dataStart));
        int32_t extraneous = 0;
        s_.parseStats.beginMessage();
        const DeviceScope device(s_, deviceOf(pk, trace.dir(first)));
        int32_t result = dec_.parseMessage(zd, first, last, extraneous);
        if (extraneous <= 0 && result < 0) {
            // Incomplete: the stream's next packet goes on with it.
            s_.parsed.truncate(pageMark);
            pending_[streamOf(pk)] = Pending{zd, first, last, pk.tcpSeq + static_cast<uint32_t>(pk.len)};
            return;
        }
        s_.parseStats.countMessage(trace.dir(first), extraneous <= 0 && result > first, dec_.checksMessages());
        s_.addline_to_unparsed_tab("");
        s_.addline_to_unparsed_tab(text);
        s_.addline_to_unparsed_tab("");
        if (extraneous > 0) {
            extraneous = std::min(extraneous, last - first + 1);
            dumpToUnparsed(zd, first, first + extraneous - 1);
            s_.addline_extraneous(zd, first, extraneous);
            first += extraneous;
        } else if (result > first) {
            result = std::min(result, last + 1);
            dumpToUnparsed(zd, first, result - 1);
            s_.addline_blank();
            s_.addline_to_unparsed_tab("");
            first = result;
        } else {
            dumpToUnparsed(zd, first, last);
            s_.addline_extraneous(zd, first, last - first + 1);
            first = last + 1;
        }
    }
}

// Well-known server ports: a packet from one is a response, one to it a query.
constexpr uint16_t modbusPorts[] = {502};
constexpr uint16_t dnpPorts[] = {20000};
constexpr uint16_t iec104Ports[] = {2404};
constexpr uint16_t enipPorts[] = {44818, 2222};

}  // namespace

const internal_ip_packet_type* PcapImport::packet(int32_t n) const {
    if (n < firstPacket || n - firstPacket >= static_cast<int32_t>(packets.size())) return nullptr;
    return &packets[static_cast<size_t>(n - firstPacket)];
}

std::span<const uint16_t> serverPorts(supported_protocols p) {
    switch (p) {
        case protocolMODBUS: return modbusPorts;
        case protocolDNP: return dnpPorts;
        case protocolIEC104: return iec104Ports;
        case protocolABCIP: return enipPorts;
        default: return {};
    }
}

directionType portDirection(supported_protocols p, uint16_t sport, uint16_t dport) {
    const auto ports = serverPorts(p);
    const bool fromServer = std::find(ports.begin(), ports.end(), sport) != ports.end();
    const bool toServer = std::find(ports.begin(), ports.end(), dport) != ports.end();
    return fromServer && !toServer ? R : Q;
}

std::string directionRuleText(const PcapOptions& o, supported_protocols p) {
    if (o.ipv4Filter && o.ipv6Filter) return "Direction: from the address filters";
    const auto ports = serverPorts(p);
    std::string t;
    if (o.ipv4Filter || o.ipv6Filter) t = std::string("Direction: from the address filter (") +
                                          (o.ipv4Filter ? "IPv6" : "IPv4") + " packets are skipped)";
    else if (!ports.empty())
        t = "Direction: inferred from ports: to " + portList(ports) + " a query, from " + portList(ports) +
            (o.portFilter ? " a response, others a query" : " a response; other traffic is not decoded");
    else
        t = "Direction: every packet a query (no address filter, and the protocol has no server port)";
    return t;
}

bool readPcapFile(Session& s, const std::string& fileName, std::string* why) {
    CaptureFile cap;
    const bool opened = cap.open(fileName);
    auto imp = std::make_shared<PcapImport>();
    imp->fileName = fileName;
    return readCapture(s, cap, opened, std::move(imp), why);
}

bool readPcapMemory(Session& s, std::vector<uint8_t> bytes, std::string* why) {
    auto imp = std::make_shared<PcapImport>();
    imp->memory = std::move(bytes);
    CaptureFile cap;
    const bool opened = cap.openMemory(imp->memory.data(), imp->memory.size());
    const bool ok = readCapture(s, cap, opened, imp, why);
    if (ok && !s.pcapImport->streamed) s.pcapImport->memory.clear();
    return ok;
}

bool readPcapStream(Session& s, std::istream& in, int64_t) {
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return readPcapMemory(s, std::move(bytes));
}

int32_t packetRunEnd(const Session& s, int32_t index, int32_t& packetNumber) {
    packetNumber = 0;
    if (!s.pcapImport) return -1;
    const PcapImport& imp = *s.pcapImport;
    const auto& packets = imp.packets;
    auto it = std::upper_bound(packets.begin(), packets.end(), index,
                               [](int32_t i, const internal_ip_packet_type& p) { return i < p.dataStart; });
    if (it == packets.begin()) return -1;
    --it;
    if (index > it->dataStop) return -1;
    packetNumber = imp.firstPacket + static_cast<int32_t>(it - packets.begin());
    return it->dataStop;
}

const internal_ip_packet_type* packetOfByte(const Session& s, directionType zd, int32_t index) {
    if (zd == R) index = s.traceByte(R, index).trapFileIdx;  // a copy: the byte's place in the capture
    int32_t n;
    if (packetRunEnd(s, index, n) < 0) return nullptr;
    return s.pcapImport->packet(n);
}

void parsePcapTrace(Session& s, ProtocolDecoder& decoder) {
    if (!s.pcapImport) {
        decoder.beginParse();
        decoder.endParse();
        return;
    }
    // Keep the import alive even if a decoder replaced it.
    const std::shared_ptr<PcapImport> imp = s.pcapImport;
    PcapDriver(s, decoder, *imp).run();
}

}  // namespace pex
