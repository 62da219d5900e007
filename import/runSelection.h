// Which of a capture's packets a decode run hands to its decoder. The import
// keeps the TCP and UDP payloads that pass the user's filters; a run then
// judges them one by one, in capture order:
//
// - Without an address or port filter, a protocol with server ports decodes
//   only packets sent to or from one of them; the others are other traffic.
// - TCP segments are judged per stream (connection and sending end) by the
//   sequence numbers of their bytes: a segment whose bytes were all delivered
//   already is a retransmission and is not decoded; one that overlaps
//   delivered bytes delivers only its new bytes. Nothing of another
//   connection, or of the other direction, makes a segment a repeat.
// - Modbus: whether the bytes delivered carry Modbus/TCP framing: MBAP headers
//   that end with them, or, when the stream's or the other direction's last
//   segment was Modbus/TCP, whose last ADU goes on in the next segment.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/definitions.h"
#include "core/options.h"

namespace pex {

struct internal_ip_packet_type;

// What a run does with the packets the import kept.
struct RunCounts {
    int32_t decoded = 0;          // packets handed to the decoder
    int64_t bytes = 0;            // their payload bytes delivered
    int32_t otherTraffic = 0;     // packets neither to nor from a server port
    int32_t retransmissions = 0;  // segments whose bytes were all delivered before
    int64_t repeatedBytes = 0;    // bytes of overlapping segments delivered before, left out
    int32_t mbap = 0;             // decoded packets with Modbus/TCP framing
};

// The part of a packet's payload a run delivers.
struct Delivery {
    int32_t skip = 0;   // bytes left out at the front
    int32_t count = 0;  // bytes delivered from there
    bool mbap = false;  // they carry Modbus/TCP framing
};

// The end of the MBAP headers chained from offset `at` of n payload bytes:
// n when they end with the payload, more when the last ADU (or header) runs
// past it, -1 when a header is not one of Modbus/TCP (protocol identifier 0,
// a length of 2 to 254 bytes).
int64_t mbapChainEnd(const std::function<uint8_t(int32_t)>& byteAt, int32_t n, int64_t at = 0);

class RunSelector {
public:
    explicit RunSelector(const PcapOptions& filters, supported_protocols protocol);

    // Judges the next packet kept by the import (payload(i): its byte i of
    // pk.len); true when the run decodes it, with the bytes it delivers.
    bool take(const internal_ip_packet_type& pk, const std::function<uint8_t(int32_t)>& payload, Delivery& d);
    const RunCounts& counts() const { return counts_; }

    // Whether packets of other ports are left out (no address or port filter,
    // and the protocol has server ports).
    bool portRule() const { return portRule_; }

private:
    struct Stream {
        bool started = false;
        uint32_t highSeq = 0;  // sequence number after the highest byte delivered
        int64_t high = 0;      // the same, counted on from the stream's first byte
        // Delivered bytes [first, end), ascending and apart, a few at most:
        // the oldest are forgotten, so a stream's state stays small.
        std::vector<std::pair<int64_t, int64_t>> delivered;
        // Modbus/TCP: bytes of an ADU still to come in the next segment (at mbapNext).
        int64_t mbapLeft = 0;
        int64_t mbapNext = 0;
        bool mbapLast = false;  // the stream's last delivered segment had Modbus/TCP framing
    };
    static constexpr size_t maxRanges = 8;

    // Trims d to the bytes of the segment not delivered yet; false when there are none.
    bool newBytes(Stream& st, const internal_ip_packet_type& pk, Delivery& d, int64_t& first);
    bool modbusFraming(Stream& st, bool answerToMbap, bool tcp, int64_t first,
                       const std::function<uint8_t(int32_t)>& payload, const Delivery& d);

    supported_protocols protocol_;
    bool portRule_;
    std::map<std::pair<int32_t, uint8_t>, Stream> streams_;  // (connection, side)
    RunCounts counts_;
};

}  // namespace pex
