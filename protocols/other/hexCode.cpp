#include "protocols/other/hexCode.h"

#include "core/session.h"

namespace pex {

int32_t HexDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) {
    extraneousCount = 0;
    return parseMessage(zd, firstIndex, lastIndex, false, maxInt32);
}

int32_t HexDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, bool toUnparsedPage,
                                 int32_t maxTime) {
    const int32_t n = s.countBytesUntil(zd, firstIndex, lastIndex - firstIndex + 1, maxTime);
    s.hexAsciiDump(zd, firstIndex, firstIndex + n - 1, toUnparsedPage);
    return firstIndex + n;
}

}  // namespace pex
