// pcap capture import: the reader that turns TCP and UDP payloads into one
// trace, and the driver that decodes it packet by packet.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/options.h"
#include "import/ipUtils.h"

namespace pex {

class Session;
class ProtocolDecoder;

// One accepted packet.
struct internal_ip_packet_type {
    uint16_t sport = 0;
    uint16_t dport = 0;
    int32_t len = 0;        // payload bytes
    int32_t dataStart = 0;  // trace index of the first payload byte
    int32_t dataStop = 0;   // trace index of the last payload byte
    ip_type ipType = IPV4;
    ipv4_address ipv4_src, ipv4_dest;
    ipv6_address ipv6_src, ipv6_dest;
    int64_t timeMs = 0;  // capture time, ms since 1970-01-01 (btime is relative and saturates)
    // The connection (the two ends' addresses and ports, and TCP or UDP) as a
    // number, and which end sent the packet: 0 the end that sent the
    // connection's first accepted packet (normally the client), 1 the other.
    int32_t connection = 0;
    uint8_t connectionSide = 0;
    bool tcp = false;
    uint32_t tcpSeq = 0;  // TCP: sequence number of the first payload byte
};

// What the reader leaves for the driver.
struct PcapImport {
    std::vector<internal_ip_packet_type> packets;
    int32_t acceptedPackets = 0;
    int32_t filteredPackets = 0;   // other kinds, no payload, or refused by a filter
    int32_t duplicatePackets = 0;  // TCP packets repeating the last sequence number
    int32_t totalBytes = 0;        // payload bytes in the trace
    int32_t connections = 0;       // connections numbered in the packet table
    int64_t startMs = 0;           // time of the first record, ms since 1970-01-01
    PcapOptions filters;           // the filters the capture was read with
};

// Reads a classic pcap capture into the session's trace; false (after a
// message box) when the file is refused or cannot be read.
bool readPcapFile(Session& s, const std::string& fileName);
// The same from a stream of the given size in bytes (size < 0: unknown).
bool readPcapStream(Session& s, std::istream& in, int64_t size);

// The pcap driver: decodes the imported capture packet by packet and rebuilds
// the "Un-Parsed" page.
void parsePcapTrace(Session& s, ProtocolDecoder& decoder);

// Last index of the packet run holding trace index `index`, and its packet
// number (index in the packet table); -1 and packet 0 when no packet holds it.
int32_t packetRunEnd(const Session& s, int32_t index, int32_t& packetNumber);

}  // namespace pex
