// pcap capture import.
//
// Classic pcap file, every header field little-endian:
//
//   global header (24)  magic A1B2C3D4 | version 2+2 | zone 4 | accuracy 4 | snaplen 4 | link type 4
//   record header (16)  seconds 4 | microseconds 4 | captured length 4 | original length 4
//   record data         captured length bytes, an Ethernet frame
//
// Frame (protocol fields big-endian):
//
//   0  destination MAC 6 | source MAC 6 | EtherType 2
//   14 IPv4: version/IHL 1 | ... | total length @16 | ... | protocol @23 | ... | src @26 | dst @30 | options
//      IPv6: ... | payload length @18 | next header @20 | hop limit | src @22 | dst @38
//   L4 UDP: sport 2 | dport 2 | length 2 | checksum 2 | payload
//      TCP: sport 2 | dport 2 | sequence 4 | ack 4 | data offset (high nibble) 1 | ... | options | payload
//
// The IPv4 header length and the TCP data offset are read, so options are
// skipped; the payload length comes from the IP length fields (Ethernet
// padding is not payload) and is cut to the bytes actually captured.
#include "import/filetype_pcap_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "core/StringUtils.h"
#include "core/decoder.h"
#include "core/session.h"
#include "import/captureTime.h"
#include "protocols/other/hexCode.h"

namespace pex {

namespace {

constexpr uint32_t pcapMagic = 0xA1B2C3D4;
constexpr uint32_t pcapMagicSwapped = 0xD4C3B2A1;
constexpr uint32_t linkTypeEthernet = 1;
constexpr uint32_t initialTcpSequence = 0xA555AAA5;
constexpr size_t globalHeaderSize = 24;
constexpr size_t recordHeaderSize = 16;
constexpr size_t ethernetHeaderSize = 14;
constexpr uint8_t ipProtoTcp = 6;
constexpr uint8_t ipProtoUdp = 17;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

// ---- framing: one Ethernet frame to one TCP or UDP payload

struct FrameInfo {
    internal_ip_packet_type packet;  // ports, family, addresses, len
    bool tcp = false;
    uint32_t sequence = 0;
    size_t payloadOffset = 0;
};

// False for frames of another kind and for frames without payload bytes.
bool classifyFrame(const uint8_t* p, size_t caplen, FrameInfo& f) {
    if (caplen < ethernetHeaderSize) return false;
    const uint16_t etherType = be16(p + 12);
    size_t l4;
    int64_t ipPayload;  // bytes after the IP header, as the IP header says
    uint8_t proto;
    auto& pk = f.packet;
    if (etherType == 0x0800) {
        if (caplen < ethernetHeaderSize + 20) return false;
        const size_t ihl = static_cast<size_t>(p[14] & 0x0F) * 4;
        if (ihl < 20 || ethernetHeaderSize + ihl > caplen) return false;
        proto = p[23];
        ipPayload = static_cast<int64_t>(be16(p + 16)) - static_cast<int64_t>(ihl);
        pk.ipType = IPV4;
        pk.ipv4_src = {p[26], p[27], p[28], p[29]};
        pk.ipv4_dest = {p[30], p[31], p[32], p[33]};
        l4 = ethernetHeaderSize + ihl;
    } else if (etherType == 0x86DD) {
        if (caplen < ethernetHeaderSize + 40) return false;
        proto = p[20];
        ipPayload = be16(p + 18);
        pk.ipType = IPV6;
        std::memcpy(pk.ipv6_src.bytes.data(), p + 22, 16);
        std::memcpy(pk.ipv6_dest.bytes.data(), p + 38, 16);
        l4 = ethernetHeaderSize + 40;
    } else {
        return false;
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

// ---- reader

class PcapReader {
public:
    PcapReader(Session& s, std::istream& in, int64_t size) : s_(s), in_(in), size_(size) {}
    bool run();

private:
    // Bytes read into buf (fewer at the end of the file); -1 on a read error.
    int64_t readBytes(uint8_t* buf, size_t n);
    void readError(const char* title);
    void addPacket(const uint8_t* frame, size_t caplen, int64_t timeMs);

    Session& s_;
    std::istream& in_;
    int64_t size_;
    int64_t consumed_ = 0;
    PcapImport* imp_ = nullptr;
    uint32_t lastSequence_ = initialTcpSequence;
    bool full_ = false;
    ConnectionNumbers connections_;
};

int64_t PcapReader::readBytes(uint8_t* buf, size_t n) {
    in_.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
    if (in_.bad()) return -1;
    const int64_t got = in_.gcount();
    consumed_ += got;
    return got;
}

void PcapReader::readError(const char* title) {
    const char* why = errno != 0 ? std::strerror(errno) : "Read error";
    s_.messageBox(title, why);
}

bool PcapReader::run() {
    s_.parseStats.InitRawByteCountStats();
    s_.traceData[Q].data.clear();
    s_.traceData[R].data.clear();
    s_.traceData[Q].directionIdx = s_.traceData[R].directionIdx = 0;
    s_.pcapImport.reset();
    auto imp = std::make_shared<PcapImport>();
    imp_ = imp.get();
    imp->filters = s_.options.pcap;
    imp->packets.reserve(5000);
    // Payload never exceeds the file; reserving address space up front avoids
    // copying the trace while it grows (untouched pages cost nothing).
    if (size_ > 0) s_.traceData[Q].data.reserve(static_cast<size_t>(std::min<int64_t>(size_, int64_t{1} << 28)));

    uint8_t gh[globalHeaderSize];
    errno = 0;
    const int64_t got = readBytes(gh, sizeof gh);
    if (got < 0) {
        readError(".pcap file read error(1)");
        return false;
    }
    if (got < static_cast<int64_t>(sizeof gh)) return false;
    const uint32_t magic = le32(gh);
    if (magic == pcapMagicSwapped) {
        s_.messageBox("File is Byte Swapped", "Not currently supported. Contact your support represnetative");
        return false;
    }
    if (magic != pcapMagic) {
        s_.messageBox("PCAP file error", "File does not appear to be a .PCAP file.  \"Magic Number\" not found!");
        return false;
    }
    const uint32_t linkType = le32(gh + 20);
    if (linkType != linkTypeEthernet) {
        s_.messageBox("PCAP file network type error", "Your pcap file has network type ID of " +
                                                          std::to_string(linkType) +
                                                          "\nOnly type ID 1 (Ethernet) is supported");
        return false;
    }

    ProgressClock progress;
    std::vector<uint8_t> frame;
    bool first = true;
    while (!full_) {
        if (progress.due())
            s_.showProgress("Reading PCAP file: " + percentText(static_cast<double>(consumed_), static_cast<double>(size_)) +
                            " percent complete");
        uint8_t rh[recordHeaderSize];
        const int64_t h = readBytes(rh, sizeof rh);
        if (h < 0) {
            readError(".pcap file read error(2)");
            return false;
        }
        if (h < static_cast<int64_t>(sizeof rh)) break;
        const uint32_t caplen = le32(rh + 8);
        // A record the file cannot hold ends the capture like any short read.
        if (caplen > size_ - consumed_) break;
        frame.resize(caplen);
        const int64_t d = readBytes(frame.data(), caplen);
        if (d < 0) {
            readError(".pcap file read error(3)");
            return false;
        }
        if (d < static_cast<int64_t>(caplen)) break;
        const int64_t timeMs = static_cast<int64_t>(le32(rh)) * 1000 + le32(rh + 4) / 1000;
        if (first) {
            first = false;
            imp->startMs = timeMs;
            s_.captureStartTime = captureDateTime(timeMs);
        }
        addPacket(frame.data(), caplen, timeMs);
    }
    imp->acceptedPackets = static_cast<int32_t>(imp->packets.size());
    imp->totalBytes = static_cast<int32_t>(s_.traceData[Q].data.size());
    imp->connections = connections_.count();
    s_.pcapImport = std::move(imp);
    return true;
}

void PcapReader::addPacket(const uint8_t* frame, size_t caplen, int64_t timeMs) {
    PcapImport& imp = *imp_;
    FrameInfo f;
    if (!classifyFrame(frame, caplen, f)) {
        ++imp.filteredPackets;
        return;
    }
    internal_ip_packet_type& pk = f.packet;
    const PcapOptions& o = imp.filters;
    if (o.portFilter && o.port != pk.sport && o.port != pk.dport) {
        ++imp.filteredPackets;
        return;
    }
    if ((o.ipv4Filter && !o.ipv6Filter && pk.ipType == IPV6) || (o.ipv6Filter && !o.ipv4Filter && pk.ipType == IPV4)) {
        ++imp.filteredPackets;
        return;
    }
    directionType dir = Q;
    const bool familyFilter = pk.ipType == IPV4 ? o.ipv4Filter : o.ipv6Filter;
    if (familyFilter) {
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
        if (!isSource && !isDest) {
            ++imp.filteredPackets;
            return;
        }
        if (isSource) dir = o.filterIsRemote ? R : Q;
        if (isDest && !o.filterIsRemote) dir = R;
    }
    if (f.tcp) {
        if (f.sequence == lastSequence_) {
            ++imp.duplicatePackets;
            return;
        }
        lastSequence_ = f.sequence;
    }

    auto& data = s_.traceData[Q].data;
    const size_t start = data.size();
    if (static_cast<int64_t>(start) + pk.len > maxInt32 - 1) {
        s_.messageBox("PCAP file error", "The capture holds more payload than one trace can take; only the first " +
                                             std::to_string(imp.packets.size()) + " IP packets were read.");
        full_ = true;
        return;
    }
    const int32_t bt = static_cast<int32_t>(
        std::clamp<int64_t>(timeMs - imp.startMs, -static_cast<int64_t>(maxInt32) - 1, maxInt32));
    const uint8_t* payload = frame + f.payloadOffset;
    for (int32_t i = 0; i < pk.len; ++i) {
        byteRecord b;
        b.binaryV = payload[i];
        b.btime = bt;
        b.dir = U;
        b.trapFileIdx = static_cast<int32_t>(start) + i;
        data.push_back(b);
    }
    data[start].dir = dir;
    data[start].errorBits = errFirstByteOfPacket;
    s_.parseStats.rawBytes[dir] += pk.len;
    pk.dataStart = static_cast<int32_t>(start);
    pk.dataStop = static_cast<int32_t>(start) + pk.len - 1;
    pk.timeMs = timeMs;
    pk.tcp = f.tcp;
    pk.tcpSeq = f.sequence;
    connections_.assign(pk);
    imp.packets.push_back(pk);
}

// ---- driver
//
// Each packet continues only the incomplete message of its own stream (its
// connection and sending end). When packets of other streams came between, the
// message is put together in element R: the pending bytes and the packet are
// copied there (each copy keeps its btime, flags and trace index in
// trapFileIdx) and decoded from the copy.

class PcapDriver {
public:
    PcapDriver(Session& s, ProtocolDecoder& dec, const PcapImport& imp) : s_(s), dec_(dec), imp_(imp), hex_(s) {}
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

    void decodePacket(int32_t n);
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
        hex_.parseMessage(zd, first, last, true, maxInt32);
    }

    Session& s_;
    ProtocolDecoder& dec_;
    const PcapImport& imp_;
    HexDecoder hex_;
    std::map<StreamKey, Pending> pending_;
};

std::string PcapDriver::headerText(int32_t n) const {
    const internal_ip_packet_type& pk = imp_.packets[static_cast<size_t>(n)];
    const bool v4 = pk.ipType == IPV4;
    const std::string src = v4 ? ipv4Text(pk.ipv4_src, pk.sport) : ipv6Text(pk.ipv6_src, pk.sport);
    const std::string dst = v4 ? ipv4Text(pk.ipv4_dest, pk.dport) : ipv6Text(pk.ipv6_dest, pk.dport);
    return " Source: " + padRight(src, 22, 0) + " Dest: " + padRight(dst, 22, 0) +
           " len=" + padRight(std::to_string(pk.len), 3, 0) + " ID=" + padRight(std::to_string(n), 5, 0);
}

void PcapDriver::run() {
    dec_.beginParse();
    s_.traceData[R].data.clear();
    const PcapOptions& o = imp_.filters;
    std::string summary = "MS: .pcap file loaded.";
    if (o.ipv4Filter) summary += " IPv4 address filter: " + ipv4Text(ipv4FromBytes(o.ipv4));
    if (o.ipv6Filter) summary += " IPv6 address filter: " + ipv6Text(ipv6FromGroups(o.ipv6));
    if (o.portFilter) summary += " port filter: " + std::to_string(o.port);
    summary += " Number of IP packets: " + std::to_string(imp_.acceptedPackets);
    if (imp_.filteredPackets > 0) summary += " (" + std::to_string(imp_.filteredPackets) + " packets skipped by filter)";
    if (imp_.duplicatePackets > 0)
        summary += " (" + std::to_string(imp_.duplicatePackets) + " duplicate sequence packets skipped)";
    s_.unparsed.clear();
    s_.addline_with_match_indicator(Q, Q, summary, 0, 0);
    s_.addline_to_unparsed_tab(summary);
    s_.addline_blank();
    s_.addline_to_unparsed_tab("");
    s_.parseStats.totalBytes = imp_.totalBytes;

    ProgressClock progress;
    const int32_t packets = static_cast<int32_t>(imp_.packets.size());
    for (int32_t n = 0; n < packets; ++n) {
        if (progress.due())
            s_.showProgress("Parsing PCAP file: " + percentText(imp_.packets[static_cast<size_t>(n)].dataStart,
                                                                imp_.totalBytes) +
                            " percent complete");
        decodePacket(n);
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

void PcapDriver::decodePacket(int32_t n) {
    const internal_ip_packet_type& pk = imp_.packets[static_cast<size_t>(n)];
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
    auto& dest = s_.traceData[R].data;
    const int32_t at = static_cast<int32_t>(dest.size());
    if (zd == R) {
        // Copy through an index: the source lives in the vector that grows.
        for (int32_t i = first; i <= last; ++i) dest.push_back(dest[static_cast<size_t>(i)]);
    } else {
        const auto& src = s_.traceData[Q].data;
        dest.insert(dest.end(), src.begin() + first, src.begin() + last + 1);
    }
    return at;
}

int32_t PcapDriver::packetOf(directionType zd, int32_t index) const {
    int32_t n = 0;
    packetRunEnd(s_, s_.traceByte(zd, index).trapFileIdx, n);
    return n;
}

std::string PcapDriver::messageHeader(directionType zd, int32_t first) {
    const int32_t n = packetOf(zd, first);
    const int64_t timeMs = imp_.packets[static_cast<size_t>(n)].timeMs;
    s_.currentTimestamp = captureDateTime(timeMs);
    const std::string text = captureDateTimeText(timeMs) + headerText(n);
    s_.addline_timestamp(text, Q, s_.currentTimestamp);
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
    const internal_ip_packet_type& pk = imp_.packets[static_cast<size_t>(n)];
    while (first <= last) {
        const int32_t pageMark = s_.parsed.lineCount();
        const std::string text = messageHeader(zd, first);
        if (byteRecord* b = s_.traceBytePtr(zd, first)) {
            b->errorBits = 0;
            // A message that starts inside a packet (pipelined requests, several
            // responses in one segment) has the direction of its packet.
            if (b->dir == U) b->dir = s_.traceByte(Q, imp_.packets[static_cast<size_t>(packetOf(zd, first))].dataStart).dir;
        }
        int32_t extraneous = 0;
        int32_t result = dec_.parseMessage(zd, first, last, extraneous);
        if (extraneous <= 0 && result < 0) {
            // Incomplete: the stream's next packet goes on with it.
            s_.parsed.truncate(pageMark);
            pending_[streamOf(pk)] = Pending{zd, first, last, pk.tcpSeq + static_cast<uint32_t>(pk.len)};
            return;
        }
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
            ++s_.parseStats.totalMessages[s_.traceByte(zd, first).dir];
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

}  // namespace

bool readPcapStream(Session& s, std::istream& in, int64_t size) { return PcapReader(s, in, size).run(); }

bool readPcapFile(Session& s, const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const int64_t size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) return false;
    return readPcapStream(s, in, size);
}

int32_t packetRunEnd(const Session& s, int32_t index, int32_t& packetNumber) {
    packetNumber = 0;
    if (!s.pcapImport) return -1;
    const auto& packets = s.pcapImport->packets;
    auto it = std::upper_bound(packets.begin(), packets.end(), index,
                               [](int32_t i, const internal_ip_packet_type& p) { return i < p.dataStart; });
    if (it == packets.begin()) return -1;
    --it;
    if (index > it->dataStop) return -1;
    packetNumber = static_cast<int32_t>(it - packets.begin());
    return it->dataStop;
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
