#include "import/runSelection.h"

#include <algorithm>

#include "import/filetype_pcap_io.h"

namespace pex {

// MBAP header: transaction 2 | protocol identifier 2 (0) | length 2 (unit and PDU bytes) | unit ...
int64_t mbapChainEnd(const std::function<uint8_t(int32_t)>& byteAt, int32_t n, int64_t at) {
    while (at < n) {
        // The protocol identifier and the length's high byte are 0, as far as the payload holds them.
        for (int64_t k = at + 2; k <= at + 4; ++k)
            if (k < n && byteAt(static_cast<int32_t>(k)) != 0) return -1;
        if (at + 6 > n) return at + 6;
        const int32_t length = byteAt(static_cast<int32_t>(at + 5));
        if (length < 2 || length > 254) return -1;
        at += 6 + length;
    }
    return at;
}

RunSelector::RunSelector(const PcapOptions& filters, supported_protocols protocol)
    : protocol_(protocol),
      portRule_(!filters.ipv4Filter && !filters.ipv6Filter && !filters.portFilter && !serverPorts(protocol).empty()) {}

bool RunSelector::take(const internal_ip_packet_type& pk, const std::function<uint8_t(int32_t)>& payload,
                       Delivery& d) {
    d = Delivery{0, pk.len, false};
    if (portRule_) {
        const auto ports = serverPorts(protocol_);
        if (std::find(ports.begin(), ports.end(), pk.sport) == ports.end() &&
            std::find(ports.begin(), ports.end(), pk.dport) == ports.end()) {
            ++counts_.otherTraffic;
            return false;
        }
    }
    Stream& st = streams_[{pk.connection, pk.connectionSide}];
    int64_t first = 0;
    if (pk.tcp && !newBytes(st, pk, d, first)) {
        ++counts_.retransmissions;
        return false;
    }
    counts_.repeatedBytes += pk.len - d.count;
    if (protocol_ == protocolMODBUS) {
        const auto other = streams_.find({pk.connection, static_cast<uint8_t>(pk.connectionSide ^ 1)});
        d.mbap = modbusFraming(st, other != streams_.end() && other->second.mbapLast, pk.tcp, first, payload, d);
    }
    ++counts_.decoded;
    counts_.bytes += d.count;
    if (d.mbap) ++counts_.mbap;
    return true;
}

bool RunSelector::newBytes(Stream& st, const internal_ip_packet_type& pk, Delivery& d, int64_t& first) {
    if (!st.started) {
        st.started = true;
        st.highSeq = pk.tcpSeq;
    }
    // Sequence numbers wrap at 2^32: a segment lies within 2^31 of the highest byte delivered.
    const int64_t a = st.high + static_cast<int32_t>(pk.tcpSeq - st.highSeq);
    const int64_t b = a + pk.len;
    int64_t x = a, y = b;  // the first new byte and the end of the last one
    for (const auto& [from, to] : st.delivered)
        if (from <= x && x < to) x = to;
    if (x >= b) return false;
    for (auto it = st.delivered.rbegin(); it != st.delivered.rend(); ++it)
        if (it->first < y && y <= it->second) y = it->first;
    d.skip = static_cast<int32_t>(x - a);
    d.count = static_cast<int32_t>(y - x);
    first = x;

    // [a, b) joins the delivered ranges (merged with those it touches).
    auto& ranges = st.delivered;
    auto it = std::lower_bound(ranges.begin(), ranges.end(), std::make_pair(a, b));
    if (it != ranges.begin() && std::prev(it)->second >= a) --it;
    int64_t from = a, to = b;
    auto last = it;
    while (last != ranges.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    it = ranges.erase(it, last);
    ranges.insert(it, {from, to});
    if (b > st.high) {
        st.high = b;
        st.highSeq = pk.tcpSeq + static_cast<uint32_t>(pk.len);
    }
    const int64_t horizon = st.high - (int64_t{1} << 31);
    while (!ranges.empty() && (ranges.size() > maxRanges || ranges.front().second < horizon))
        ranges.erase(ranges.begin());
    return true;
}

bool RunSelector::modbusFraming(Stream& st, bool answerToMbap, bool tcp, int64_t first,
                                const std::function<uint8_t(int32_t)>& payload, const Delivery& d) {
    const auto at = [&](int32_t k) { return payload(d.skip + k); };
    const int32_t n = d.count;
    // A segment that follows on from a Modbus/TCP one may begin with the rest of its last ADU.
    const bool continues = tcp && st.mbapLast && first == st.mbapNext;
    st.mbapNext = first + n;
    int64_t from = 0;
    if (continues && st.mbapLeft > 0) {
        if (st.mbapLeft >= n) {
            st.mbapLeft -= n;
            return true;
        }
        from = st.mbapLeft;
    }
    const int64_t end = mbapChainEnd(at, n, from);
    // The first part of an ADU cut over segments: Modbus/TCP when the stream or
    // the connection's other direction was (an RTU frame can look like an MBAP
    // header whose length runs past the segment).
    const bool mbap = end == n || (end > n && tcp && (st.mbapLast || answerToMbap));
    st.mbapLeft = mbap ? end - n : 0;
    st.mbapLast = mbap;
    return mbap;
}

}  // namespace pex
