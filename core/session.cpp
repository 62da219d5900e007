/*
 * Small members of Session and its companions: direction letters, message and byte counters of
 * ParseStats, bounds-checked trace access, the text form of a device, and DeviceScope, which
 * switches a session's protocol search and extract off while decoding a device they do not keep to
 * and restores them afterwards.
 */
#include "core/session.h"

namespace pex {

char directionLetter(directionType d) {
    switch (d) {
        case Q: return 'Q';
        case R: return 'R';
        case U: return 'U';
        case X: return 'X';
    }
    // Reached only by values outside the four directions.
    return '?';
}

void ParseStats::countMessage(directionType byteDir, bool consumed, bool checked) {
    // A message counts only when the decoder consumed it or its check code failed.
    if (!consumed && !checkCodeFailed) return;
    // A direction the decoder set for the message wins over its first byte's.
    const directionType d = messageDir != U ? messageDir : byteDir;
    ++totalMessages[d];
    if (consumed && checked && !messageFailed) ++goodMessages[d];
}

void ParseStats::clearMessageCounters() {
    totalMessages[Q] = totalMessages[R] = totalMessages[X] = 0;
    goodMessages[Q] = goodMessages[R] = 0;
    protoBytes[Q] = protoBytes[R] = protoBytes[X] = 0;
    crcErrors = shortMessages = exceptionResponses = 0;
}

void ParseStats::InitRawByteCountStats() {
    totalBytes = 0;
    rawBytes[Q] = rawBytes[R] = 0;
    parityErrors = framingErrors = overrunErrors = 0;
}

// Directions above R have no trace store and read as empty.
int32_t Session::traceSize(directionType zd) const { return zd <= R ? traceData[zd].size() : 0; }

byteRecord Session::traceByte(directionType zd, int32_t i) const { return zd <= R ? traceData[zd].at(i) : byteRecord{}; }

std::string DeviceId::text() const {
    if (address.empty()) return {};
    // A colon marks IPv6, bracketed so the port's colon stays distinct: "[::1]:502".
    const bool v6 = address.find(':') != std::string::npos;
    const std::string a = v6 ? "[" + address + "]" : address;
    return port < 0 ? a : a + ":" + std::to_string(port);
}

// suspended_ and the saved flags are taken before the session changes; only protocol search is
// switched off, so time-gap and text searches still run.
DeviceScope::DeviceScope(Session& s, DeviceId device)
    : s_(s), suspended_(!s.search.device.keeps(device)), searchMode_(s.search.searchMode),
      extractActive_(s.search.extract.extractActive) {
    s_.currentDevice = std::move(device);
    if (!suspended_) return;
    if (searchMode_ == searchProtocol) s_.search.searchMode = searchNone;
    s_.search.extract.extractActive = false;
}

// Restores exactly the values saved at construction.
DeviceScope::~DeviceScope() {
    if (!suspended_) return;
    s_.search.searchMode = searchMode_;
    s_.search.extract.extractActive = extractActive_;
}

}  // namespace pex
