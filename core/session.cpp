#include "core/session.h"

namespace pex {

char directionLetter(directionType d) {
    switch (d) {
        case Q: return 'Q';
        case R: return 'R';
        case U: return 'U';
        case X: return 'X';
    }
    return '?';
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

namespace {
const byteRecord zeroRecord{};
}

int32_t Session::traceSize(directionType zd) const {
    if (zd > R) return 0;
    return static_cast<int32_t>(traceData[zd].data.size());
}

const byteRecord& Session::traceByte(directionType zd, int32_t i) const {
    if (zd > R || i < 0) return zeroRecord;
    const auto& d = traceData[zd].data;
    if (static_cast<size_t>(i) >= d.size()) return zeroRecord;
    return d[static_cast<size_t>(i)];
}

byteRecord* Session::traceBytePtr(directionType zd, int32_t i) {
    if (zd > R || i < 0) return nullptr;
    auto& d = traceData[zd].data;
    if (static_cast<size_t>(i) >= d.size()) return nullptr;
    return &d[static_cast<size_t>(i)];
}

}  // namespace pex
