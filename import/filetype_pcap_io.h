// pcap capture import: the reader that turns TCP and UDP payloads into one
// trace, and the driver that decodes it packet by packet.
//
// A session that keeps its trace (the window) reads the whole capture at
// import. One that does not (the command line) counts the packets at import
// and reads the file again while decoding, holding only the packets of
// messages not yet complete and of lines not yet written out.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "core/definitions.h"
#include "core/options.h"
#include "import/ipUtils.h"
#include "import/runSelection.h"

namespace pex {

class Session;
class ProtocolDecoder;

// One packet kept by the import: a TCP or UDP payload that passed the filters.
struct internal_ip_packet_type {
    uint16_t sport = 0;
    uint16_t dport = 0;
    // The payload bytes a decode run delivers (all of them unless part was
    // delivered before): their count and trace indexes. A packet the run does
    // not decode delivers none (dataStop = dataStart - 1).
    int32_t len = 0;
    int32_t dataStart = 0;
    int32_t dataStop = 0;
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
    uint32_t tcpSeq = 0;  // TCP: sequence number of the first byte delivered
    int32_t frame = 0;    // the frame's number in the file, counted from 1 over every frame (as tshark does)
    int32_t id = -1;      // number among the packets the run decodes; -1: not decoded
    bool mbap = false;    // the bytes delivered carry Modbus/TCP framing
    // The whole payload as the import kept it.
    int32_t payloadStart = 0;
    int32_t payloadLen = 0;
    uint32_t payloadSeq = 0;
};

// What the reader leaves for the driver.
struct PcapImport {
    // The packets held: all those kept, or (streaming) those of the run from
    // number firstPacket on.
    std::deque<internal_ip_packet_type> packets;
    int32_t firstPacket = 0;
    int32_t frames = 0;            // frames in the file
    int32_t acceptedPackets = 0;   // packets kept: TCP or UDP payload that passed the filters
    int32_t filteredPackets = 0;   // the other frames: other kinds, no payload, or refused by a filter
    int32_t totalBytes = 0;        // payload bytes kept
    int32_t connections = 0;       // connections numbered in the packet table
    int64_t startMs = 0;           // time of the first record, ms since 1970-01-01
    std::string cutShort;          // why the capture ends inside a packet ("" when it does not)
    PcapOptions filters;           // the filters the capture was read with
    // What the last decode run did with the packets kept. A streamed import
    // counts it ahead for the protocol chosen when the file was read.
    RunCounts run;
    supported_protocols runProtocol = protocolHEXASCII;
    // Streaming: the capture read again by the driver (file, or bytes in memory).
    bool streamed = false;
    std::string fileName;
    std::vector<uint8_t> memory;

    // Packet number n, or nullptr when it is not held.
    const internal_ip_packet_type* packet(int32_t n) const;
};

// The well-known server ports of a protocol (none for most serial protocols).
std::span<const uint16_t> serverPorts(supported_protocols p);
// Direction of a packet that no address filter directs: from a server port a
// response, to one a query; between two server ports a query.
directionType portDirection(supported_protocols p, uint16_t sport, uint16_t dport);

// Which rule gives packets their direction, in words (the pcap settings dialog).
std::string directionRuleText(const PcapOptions& o, supported_protocols p);

// Reads a capture (pcap or pcapng, gzip-compressed or not) into the session's
// trace; false, with the reason in *why, when the file is refused or cannot be read.
bool readPcapFile(Session& s, const std::string& fileName, std::string* why = nullptr);
// The same from bytes in memory or a stream.
bool readPcapMemory(Session& s, std::vector<uint8_t> bytes, std::string* why = nullptr);
bool readPcapStream(Session& s, std::istream& in, int64_t size);

// The pcap driver: decodes the imported capture packet by packet and rebuilds
// the "Un-Parsed" page.
void parsePcapTrace(Session& s, ProtocolDecoder& decoder);

// Last index of the packet run holding trace index `index`, and its packet
// number (index in the packet table); -1 and packet 0 when no packet holds it.
int32_t packetRunEnd(const Session& s, int32_t index, int32_t& packetNumber);
// The packet of the last run that delivered trace index `index` (of element
// Q, or its copy in R), or nullptr.
const internal_ip_packet_type* packetOfByte(const Session& s, directionType zd, int32_t index);

}  // namespace pex
