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

void ParseStats::countMessage(directionType byteDir, bool consumed, bool checked) {
    if (!consumed && !checkCodeFailed) return;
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

int32_t Session::traceSize(directionType zd) const { return zd <= R ? traceData[zd].size() : 0; }

byteRecord Session::traceByte(directionType zd, int32_t i) const { return zd <= R ? traceData[zd].at(i) : byteRecord{}; }

}  // namespace pex
