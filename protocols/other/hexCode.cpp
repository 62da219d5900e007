/*
 * Dumps each group through the session. In protocol search mode it also feeds every dumped byte
 * into a ring buffer per direction. The rings are reset only by beginParse, so a pattern can begin
 * in one group and end in a later one.
 */
#include "protocols/other/hexCode.h"

#include "core/session.h"

namespace pex {

void HexDecoder::beginParse() { windows_ = {}; }

int32_t HexDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) {
    extraneousCount = 0;
    // maxInt32 as the time limit lets every byte up to lastIndex count.
    return parseMessage(zd, firstIndex, lastIndex, false, maxInt32);
}

int32_t HexDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, bool toUnparsedPage,
                                 int32_t maxTime) {
    // n can be shorter than the range when a later byte passes maxTime, and the return value
    // resumes right after it.
    const int32_t n = s.countBytesUntil(zd, firstIndex, lastIndex - firstIndex + 1, maxTime);
    const int32_t firstLine = s.parsed.lineCount();
    s.hexAsciiDump(zd, firstIndex, firstIndex + n - 1, toUnparsedPage);
    const std::vector<uint8_t>& pattern = s.search.criteria.hexPattern;
    if (!toUnparsedPage && s.search.searchMode == searchProtocol && !pattern.empty()) {
        // The dump writes 20 bytes a line.
        for (int32_t k = 0; k < n; ++k) {
            const byteRecord& b = s.traceByte(zd, firstIndex + k);
            // Example: byte 45 of the group lies on line firstLine + 2.
            followPattern(pattern, b.dir, b.binaryV, firstLine + k / 20);
        }
    }
    return firstIndex + n;
}

void HexDecoder::followPattern(const std::vector<uint8_t>& pattern, directionType dir, uint8_t byte, int32_t line) {
    // Masking with 3 keeps any direction value inside the four windows.
    PatternWindow& w = windows_[dir & 3];
    const size_t len = pattern.size();
    // A new pattern length resets the ring, so bytes kept for an old pattern never count.
    if (w.bytes.size() != len) {
        w.bytes.assign(len, 0);
        w.lines.assign(len, 0);
        w.next = w.filled = 0;
    }
    w.bytes[w.next] = byte;
    w.lines[w.next] = line;
    w.next = (w.next + 1) % len;
    if (w.filled < len) ++w.filled;
    if (w.filled < len) return;
    // w.next is now the oldest byte: the candidate occurrence's first byte.
    for (size_t k = 0; k < len; ++k)
        if (w.bytes[(w.next + k) % len] != pattern[k]) return;
    s.search.searchMatchFound = true;
    // The line of the oldest byte is marked, which is the line where the occurrence starts.
    s.markLineAsMatch(w.lines[w.next]);
}

}  // namespace pex
