/*
 * Hands the lines of a text trace to a protocol decoder. run repeatedly calls collectGroup, which
 * reads consecutive data lines of one direction, writes the other lines to the page, and packs
 * their bytes into the Q trace store through appendBytes; dispatchGroup then passes those bytes to
 * the decoder message by message. An incomplete message at a group's end is moved to the store's
 * front so the next group of the same direction continues it; otherwise the pending bytes are
 * written as extraneous. classifyLine updates the session's timestamp, direction and previous line
 * kind as lines are read.
 */
#include "core/textdriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "core/decoder.h"
#include "core/session.h"
#include "core/textreader.h"

namespace pex {

namespace {

class TextDriver {
public:
    TextDriver(Session& s, ProtocolDecoder& dec, const std::vector<std::string>& lines)
        : s_(s), dec_(dec), lines_(lines) {}

    void run();

private:
    // Returns the index of the first line not taken into the group.
    size_t collectGroup(size_t start);
    void appendBytes(const std::string& line);
    // Index of the first byte of an incomplete message, or -1.
    int32_t dispatchGroup(int32_t lastIndex);
    void flushPendingAsExtraneous();

    Session& s_;
    ProtocolDecoder& dec_;
    const std::vector<std::string>& lines_;
    // Bytes held at the front of traceData[Q], including a message carried over from the previous
    // group.
    int32_t byteCount_ = 0;
    // Reset for every group in run.
    int32_t droppedBytes_ = 0;
    int32_t totalBytes_ = 0;
};

void TextDriver::run() {
    s_.parseStats.InitRawByteCountStats();
    dec_.beginParse();
    // Both directions share the Q store, each byte tagged with its own direction; it is sized once
    // to the most a group may hold.
    s_.traceData[Q].assignZeros(maxGroupBytes);
    s_.traceData[R].clear();
    s_.previousTimestamp = 0;
    s_.currentDirection = U;

    using clock = std::chrono::steady_clock;
    auto lastProgress = clock::now();
    size_t lineIndex = 0;
    while (lineIndex < lines_.size()) {
        const auto now = clock::now();
        if (now - lastProgress >= std::chrono::seconds(2)) {
            lastProgress = now;
            char pct[32];
            std::snprintf(pct, sizeof pct, "%.2f", 100.0 * static_cast<double>(lineIndex) / lines_.size());
            s_.showProgress(std::string("Parsing text file: ") + pct + " percent complete");
        }
        droppedBytes_ = 0;
        lineIndex = collectGroup(lineIndex);
        // A group of only comments or timestamps has nothing to decode.
        if (byteCount_ == 0) continue;
        const int32_t incompleteAt = dispatchGroup(byteCount_ - 1);
        if (droppedBytes_ > 0) {
            s_.addline_parser("Group longer than " + std::to_string(maxGroupBytes) + " bytes: " +
                              std::to_string(droppedBytes_) + " bytes not decoded");
        }
        if (incompleteAt < 0) {
            byteCount_ = 0;
            // Output is released only when no message is pending, since the lines of a continued
            // message are not yet written.
            s_.releaseOutput();
            continue;
        }
        // Keep the incomplete message at the front; the next group is appended behind it.
        TraceStore& data = s_.traceData[Q];
        // With 120 bytes and the incomplete message at 100, bytes 100..119 move to 0..19 and
        // byteCount_ becomes 20; copying forward is sound because each destination lies below its
        // source.
        for (int32_t i = incompleteAt; i < byteCount_; ++i) {
            data.setValue(i - incompleteAt, data.value(i));
            data.setDir(i - incompleteAt, data.dir(i));
        }
        byteCount_ -= incompleteAt;
        // After dropped bytes the message cannot be completed, and a full store leaves no room to
        // continue it.
        if (droppedBytes_ > 0 || byteCount_ >= maxGroupBytes) flushPendingAsExtraneous();
    }
    // An incomplete message still pending when the lines run out.
    if (byteCount_ > 0) flushPendingAsExtraneous();
    dec_.endParse();
    s_.parseStats.totalBytes = totalBytes_;
}

void TextDriver::flushPendingAsExtraneous() {
    s_.addline_extraneous(Q, 0, byteCount_);
    byteCount_ = 0;
}

size_t TextDriver::collectGroup(size_t start) {
    // The pending message's direction is read from its first byte.
    bool continuation = byteCount_ > 0;
    const directionType pendingDir = continuation ? s_.traceByte(Q, 0).dir : U;
    directionType groupDir = continuation ? pendingDir : U;
    bool hasData = false;

    std::string line;
    for (size_t i = start; i < lines_.size(); ++i) {
        line.assign(lines_[i]);
        std::optional<DelimiterTimestamp> prefix;
        // Saved before classifyLine can move the session's timestamp.
        const double groupTime = s_.currentTimestamp;
        const LineKind kind = classifyLine(s_, line, &prefix);

        if (hasData) {
            // Page headers and translator lines do not break a group; any other kind, a timestamp
            // included, or a change of direction ends it.
            if ((kind != lkData && kind != lkPageHeader && kind != lkTranslator) || s_.currentDirection != groupDir) {
                // The line is read again with the next group; its time is not this group's.
                s_.currentTimestamp = groupTime;
                return i;
            }
        } else if (continuation && s_.currentDirection != pendingDir) {
            // A line of another direction (data, "X:" or "M:"): the pending
            // incomplete message will not be continued.
            flushPendingAsExtraneous();
            continuation = false;
        }
        groupDir = s_.currentDirection;

        switch (kind) {
            case lkData:
                hasData = true;
                // A time found in front of a custom delimiter is written before the line's bytes.
                if (prefix) s_.addline_timestamp(prefix->text, s_.currentDirection, prefix->time);
                appendBytes(line);
                break;
            case lkExtraneous:
                s_.addline_extraneous(line);
                break;
            case lkTimestamp:
                // While an incomplete message waits for its continuation, timestamp, message and
                // comment lines of its direction are not written.
                if (!continuation) writeTimestampLine(s_, line);
                break;
            case lkMessage:
                if (!continuation) s_.addline_message(line);
                break;
            case lkParser:
                s_.addline_parser(line);
                break;
            case lkComment:
                if (!continuation) s_.addline_comment(line);
                break;
            case lkBlank:
            case lkPageHeader:
            case lkTranslator:
                break;
        }
    }
    return lines_.size();
}

void TextDriver::appendBytes(const std::string& line) {
    HexTokenReader reader(line);
    uint8_t v;
    TraceStore& data = s_.traceData[Q];
    while (reader.nextHexByte(v)) {
        // Bytes beyond maxGroupBytes are only counted, for the "not decoded" line.
        if (byteCount_ >= maxGroupBytes) {
            ++droppedBytes_;
            continue;
        }
        data.setValue(byteCount_, v);
        data.setDir(byteCount_, s_.currentDirection);
        data.setErrorBits(byteCount_, 0);
        ++totalBytes_;
        ++s_.parseStats.rawBytes[s_.currentDirection];
        ++byteCount_;
    }
}

// parseMessage returns a negative result for an incomplete message, or the index after a decoded
// one; a positive extraneous count asks to skip that many bytes. A result equal to first with no
// skip means no progress, so the rest is written as extraneous to end the loop.
int32_t TextDriver::dispatchGroup(int32_t lastIndex) {
    int32_t first = 0;
    while (first <= lastIndex) {
        int32_t extraneous = 0;
        s_.parseStats.beginMessage();
        const int32_t result = dec_.parseMessage(Q, first, lastIndex, extraneous);
        const bool consumed = extraneous <= 0 && result > first;
        if (extraneous > 0 || result >= 0)
            s_.parseStats.countMessage(s_.traceByte(Q, first).dir, consumed, dec_.checksMessages());
        if (extraneous > 0) {
            // Clamped to the group: first 95, lastIndex 99 and extraneous 10 give 5.
            extraneous = std::min(extraneous, lastIndex - first + 1);
            s_.addline_extraneous(Q, first, extraneous);
            first += extraneous;
        } else if (result < 0) {
            return first;
        } else if (result > first) {
            s_.addline_blank();
            // Clamped so a decoder reporting an end past the group cannot push first beyond
            // lastIndex + 1.
            first = std::min(result, lastIndex + 1);
        } else {
            s_.addline_extraneous(Q, first, lastIndex - first + 1);
            return -1;
        }
    }
    return -1;
}

}  // namespace

void parseTextTrace(Session& s, ProtocolDecoder& decoder, const std::vector<std::string>& lines) {
    TextDriver(s, decoder, lines).run();
}

}  // namespace pex
