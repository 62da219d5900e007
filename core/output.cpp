// Output operations: every decoder and driver writes the pages through these.
#include <algorithm>
#include <cmath>

#include "core/StringUtils.h"
#include "core/session.h"

namespace pex {

// Query lines are wrapped in markQuery at both ends, and their bytes are added to the Q total; any
// other direction adds to the R total. The stored count is clamped to 8 bits, but the totals get
// the unclamped count.
void Session::addline_normal(directionType zd, directionType dir, std::string_view line, int32_t lineIndex,
                             int32_t lineCount) {
    rowRecord ref{lineIndex, static_cast<uint8_t>(std::clamp(lineCount, 0, 255)), zd, false};
    if (dir == Q) {
        parseStats.protoBytes[Q] += lineCount;
        std::string wrapped;
        wrapped.reserve(line.size() + 2);
        wrapped.push_back(markQuery);
        wrapped.append(line);
        wrapped.push_back(markQuery);
        parsed.append(wrapped, ref);
    } else {
        parseStats.protoBytes[R] += lineCount;
        parsed.append(line, ref);
    }
}

// Stores a zero-length reference with direction U, so locateErrors checks no bytes for the line,
// and no byte totals change.
void Session::addline_normal(directionType zd, directionType dir, std::string_view line) {
    (void)zd;
    const rowRecord empty{0, 0, U, false};
    if (dir == Q) {
        std::string wrapped;
        wrapped.push_back(markQuery);
        wrapped.append(line);
        wrapped.push_back(markQuery);
        parsed.append(wrapped, empty);
    } else {
        parsed.append(line, empty);
    }
}

namespace {
std::string emphasised(std::string_view line) {
    std::string wrapped;
    wrapped.reserve(line.size() + 2);
    wrapped.push_back(markEmphasis);
    wrapped.append(line);
    wrapped.push_back(markEmphasis);
    return wrapped;
}
}  // namespace

// On a query line the emphasis markers sit inside the query markers, the same layout
// markLineAsMatch builds. The Match range covers the whole line just appended.
void Session::addline_with_match_indicator(directionType zd, directionType dir, std::string_view line,
                                           int32_t lineIndex, int32_t lineCount) {
    addline_normal(zd, dir, emphasised(line), lineIndex, lineCount);
    parsed.addRange({parsed.lineCount() - 1, 0, -1, BackgroundRole::Match});
}

void Session::addline_summary(std::string_view line) { addline_normal(Q, Q, emphasised(line)); }

// Bytes and messages are counted even when extraneous lines are filtered out. Each 20-byte line
// ends with the same tail giving the whole count, so 45 bytes give three lines, each ending
// "(extraneous:45)". A blank line follows them, even when the count is 0.
void Session::addline_extraneous(directionType zd, int32_t lineIndex, int32_t lineCount) {
    parseStats.protoBytes[X] += lineCount;
    parseStats.totalMessages[X] += 1;
    if (options.FilterXtraneous) return;
    const std::string tail = "  (extraneous:" + std::to_string(lineCount) + ")";
    for (int32_t done = 0; done < lineCount; done += 20) {
        const int32_t n = std::min<int32_t>(20, lineCount - done);
        std::string line;
        line.push_back(markAltFont);
        line += bytesToHexText(zd, lineIndex + done, n);
        line += tail;
        line.push_back(markAltFont);
        addline_normal(zd, X, line, lineIndex + done, n);
    }
    addline_blank();
}

void Session::addline_extraneous(std::string_view line) {
    if (options.FilterXtraneous) return;
    std::string text;
    text.push_back(markAltFont);
    text.append(line);
    text.push_back(' ');
    text.push_back(markAltFont);
    parsed.append(text, rowRecord{0, 0, X, false});
}

// The blank line holds one space and references no bytes.
void Session::addline_blank() { parsed.append(" ", rowRecord{0, 0, U, false}); }

namespace {
std::string altFontLine(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 3);
    text.push_back(markAltFont);
    text.append(line);
    text.push_back(' ');
    text.push_back(markAltFont);
    return text;
}
}  // namespace

// A set filter flag drops the line, and options sets both the comment and message filters by
// default.
void Session::addline_comment(std::string_view line) {
    if (options.FilterComments) return;
    parsed.append(altFontLine(line), rowRecord{0, 0, U, false});
}

void Session::addline_message(std::string_view line) {
    if (options.FilterMessage) return;
    parsed.append(altFontLine(line), rowRecord{0, 0, U, false});
}

void Session::addline_parser(std::string_view line) {
    std::string text;
    text.push_back(markEmphasis);
    text.append(line);
    text.push_back(markEmphasis);
    parsed.append(text, rowRecord{0, 0, U, false});
    addline_blank();
}

// Timestamps are day fractions, which time-gap mode turns into milliseconds, so 0.5 gives
// 43,200,000. Until lastTimestampValid is set, no gap is measured. After that, a gap above
// timeGapMs writes a match line before this timestamp: previous 1000, now 1600 and threshold 500
// give a gap of 600.
void Session::addline_timestamp(std::string_view line, directionType dir, double lineTimestamp) {
    if (search.searchMode == searchTimeGap) {
        // Rounded: the day fraction of most times is not exact in binary.
        const int64_t t = std::llround(lineTimestamp * 86400000.0);
        if (lastTimestampValid && t - lastTimestamp > options.timeGapMs) {
            search.searchMatchFound = true;
            addline_with_match_indicator(dir, dir, "Time gap exceeds threshhold: " + std::to_string(t - lastTimestamp),
                                         0, 0);
        }
        lastTimestamp = t;
        lastTimestampValid = true;
    }
    // The timestamp line gets a whole-line background chosen by direction and is always followed
    // by a blank line.
    std::string text(line);
    text += "  ";
    parsed.append(text, rowRecord{0, 0, dir, false});
    parsed.addRange({parsed.lineCount() - 1, 0, -1,
                     dir == Q ? BackgroundRole::TimestampQ : BackgroundRole::TimestampR});
    addline_blank();
}

// Errors are located first because release hands each line's ranges to the sink and then drops the
// line, so a released line can never gain a highlight afterwards.
void Session::releaseOutput() {
    if (!parsed.streaming()) return;
    locateErrors();
    parsed.release();
}

// Keeps the query markers outermost with the emphasis inside, so Q abc Q becomes Q E abc E Q. A
// line that is already emphasised is left alone, so a second call adds no duplicate Match range.
void Session::markLineAsMatch(int32_t line) {
    // A line already released to a streaming page's sink can no longer change.
    if (line < parsed.firstHeldLine() || line >= parsed.lineCount()) return;
    const std::string_view t = parsed.line(line);
    const bool query = t.size() >= 2 && t.front() == markQuery && t.back() == markQuery;
    const std::string_view inner = query ? t.substr(1, t.size() - 2) : t;
    if (inner.size() >= 2 && inner.front() == markEmphasis && inner.back() == markEmphasis) return;  // marked already
    std::string text;
    text.reserve(t.size() + 2);
    if (query) text.push_back(markQuery);
    text.push_back(markEmphasis);
    text.append(inner);
    text.push_back(markEmphasis);
    if (query) text.push_back(markQuery);
    parsed.replaceText(line, text);
    parsed.addRange({line, 0, -1, BackgroundRole::Match});
}

void Session::addline_to_unparsed_tab(std::string line) { unparsed.add(std::move(line)); }

// Rebuilds every error highlight of the held lines from the trace, clearing HasError first.
void Session::locateErrors() {
    parsed.removeRanges(BackgroundRole::Error);
    for (int32_t i = parsed.firstHeldLine(); i < parsed.lineCount(); ++i) {
        rowRecord& row = parsed.row(i);
        row.HasError = false;
        int markers = -1;  // the text is read only for a line with an error byte
        for (int k = 0; k < row.LineCount; ++k) {
            if (traceByte(row.Dir, row.LineIndex + k).errorBits == 0) continue;
            if (markers < 0) {
                const std::string_view text = parsed.line(i);
                if (text.size() < 2) break;
                markers = OutputPage::leadingMarkers(text);
            }
            // The hex text starts after the leading markers and takes three columns per byte, so
            // the highlight lands on the byte's first digit: with one marker, byte 2 is column 7.
            const int32_t col = markers + 3 * k;
            parsed.addRange({i, col, col + 1, BackgroundRole::Error});
            row.HasError = true;
        }
    }
}

}  // namespace pex
