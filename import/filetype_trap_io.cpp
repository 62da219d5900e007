// Serial trap file import.
//
// Header, 25 bytes of text giving the start time, in one of two forms:
//
//   form 1   "Www MMM dd hh:mm:ss yyyy" LF        month upper case (JAN..DEC)
//            0   4   8  11 14 17  20   24
//   form 2   "yyyy/mm/dd hh:mm:ss.zzz" any LF
//            0    5  8  11 14 17 20  23  24
//
// Then one 11-byte record per byte seen on the line:
//
//   0  high hex digit of the byte (character)   1  low hex digit
//   2  not read                                 3  'T' when the recorder transmitted it
//   4  time in ms since the start, int32 little-endian
//   8  three status characters: 'F' framing, 'O' overrun, 'P' parity error
//
// Trailing bytes that do not fill a record are ignored.
#include "import/filetype_trap_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "core/StringUtils.h"
#include "core/decoder.h"
#include "core/session.h"
#include "import/captureTime.h"
#include "import/inputFile.h"
#include "protocols/other/hexCode.h"

namespace pex {

namespace {

// Both header forms are exactly 25 bytes, the last being the LF at index 24, so the first record
// starts at byte 25.
constexpr size_t trapHeaderSize = 25;
// Bytes past the last whole 11-byte record are never parsed.
constexpr size_t trapRecordSize = 11;
// Upper bound on the bytes nextChunk hands the decoder as one candidate message; a longer run of
// bytes is offered in several chunks.
constexpr int32_t maxChunk = 500;

// Decimal number of the characters, or 99 when one is not a digit.
int headerNumber(const uint8_t* p, int n) {
    // The 99 result fails the hour, minute and second range checks in encodeStart. For example
    // "07" gives 7 and "1a" gives 99.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return 99;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Fails on a date that validDate refuses or a time field out of range; otherwise stores the
// absolute start time and returns true.
bool encodeStart(int y, int mo, int d, int h, int mi, int sec, int ms, int64_t& startMs) {
    if (!validDate(y, mo, d) || h > 23 || mi > 59 || sec > 59 || ms > 999) return false;
    startMs = civilToUnixMs(y, mo, d, h, mi, sec, ms);
    return true;
}

bool parseForm1(const uint8_t* p, int64_t& startMs) {
    static const char* const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The separators and the final LF are checked before any number is read. The weekday letters
    // at 0..2 are never looked at.
    if (p[3] != ' ' || p[7] != ' ' || p[10] != ' ' || p[19] != ' ' || p[13] != ':' || p[16] != ':' || p[24] != '\n')
        return false;
    // Month 0 remains when no upper-case name matches bytes 4..6, and encodeStart's validDate call
    // decides on it. The seconds field is the finest given, so milliseconds are 0.
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (std::memcmp(p + 4, months[m], 3) == 0) month = m + 1;
    return encodeStart(headerNumber(p + 20, 4), month, headerNumber(p + 8, 2), headerNumber(p + 11, 2),
                       headerNumber(p + 14, 2), headerNumber(p + 17, 2), 0, startMs);
}

bool parseForm2(const uint8_t* p, int64_t& startMs) {
    // Index 23 is not checked. "2015/01/05 13:04:09.250" followed by any byte and LF gives
    // 2015-01-05 13:04:09.250.
    if (p[4] != '/' || p[7] != '/' || p[10] != ' ' || p[13] != ':' || p[16] != ':' || p[19] != '.' || p[24] != '\n')
        return false;
    return encodeStart(headerNumber(p, 4), headerNumber(p + 5, 2), headerNumber(p + 8, 2), headerNumber(p + 11, 2),
                       headerNumber(p + 14, 2), headerNumber(p + 17, 2), headerNumber(p + 20, 3), startMs);
}

// ---- driver

class TrapDriver {
public:
    // warningMs marks inter-character gaps. timeoutMs ends a chunk only when splitByTimeout is
    // set. extraDnpSplit also ends a chunk before the byte pair 05 64. hex_ writes the raw bytes
    // of whatever each step consumes.
    TrapDriver(Session& s, ProtocolDecoder& dec, const TrapImport& imp, int32_t warningMs, int32_t timeoutMs,
               bool splitByTimeout, bool extraDnpSplit)
        : s_(s), dec_(dec), imp_(imp), hex_(s), warningMs_(warningMs), timeoutMs_(timeoutMs),
          split_(splitByTimeout), dnpSplit_(extraDnpSplit) {}
    void run();

private:
    bool nextChunk(directionType& d, int32_t& length);
    int32_t extraneousUntilBreak(directionType d, int32_t n, int64_t otherNext);
    void advanceStream(directionType d, int32_t n);

    // The read position of each stream lives in the session's trace store, so anything reading
    // directionIdx sees the driver's progress.
    int32_t& cursor(directionType d) { return s_.traceData[d].directionIdx; }
    int32_t left(directionType d) { return imp_.byteCount[d] - cursor(d); }
    int32_t btime(directionType d, int32_t i) const { return s_.traceByte(d, i).btime; }
    // Gap in ms between byte i and its predecessor in stream d.
    int64_t gap(directionType d, int32_t i) const {
        // Both values are widened before subtracting so that two int32 times far apart cannot
        // overflow.
        return static_cast<int64_t>(btime(d, i)) - static_cast<int64_t>(btime(d, i - 1));
    }

    Session& s_;
    ProtocolDecoder& dec_;
    const TrapImport& imp_;
    HexDecoder hex_;
    int32_t warningMs_, timeoutMs_;
    bool split_, dnpSplit_;
    // This is the btime of the last byte consumed, or -1 before the first message. It feeds the
    // header line's bracketed time and the overlap flag.
    int64_t previousEnd_ = -1;  // ms since the start
};

void TrapDriver::run() {
    // beginParse and the endParse at the end of run bracket every parseMessage call.
    dec_.beginParse();
    s_.unparsed.clear();
    const std::string summary = std::string("MS: Trap file converted using ") +
                                (imp_.rtuIsRemote ? "RTU-as-Remote" : "RTU-as-Master") +
                                " mode. Data byte count: " + std::to_string(imp_.recordCount);
    s_.addline_summary(summary);
    s_.addline_to_unparsed_tab(summary);
    s_.addline_blank();
    s_.addline_to_unparsed_tab("");

    // Both cursors restart at 0 on every run, so the driver can run again over the same import.
    previousEnd_ = -1;
    cursor(Q) = cursor(R) = 0;
    s_.parseStats.totalBytes = imp_.recordCount;

    ProgressClock progress;
    directionType d;
    int32_t length;
    while (nextChunk(d, length)) {
        if (progress.due())
            s_.showProgress("Parsing trap file: " + percentText(cursor(Q) + cursor(R), imp_.recordCount) +
                            " percent complete");
        const directionType other = d == Q ? R : Q;
        // This is the time of the other stream's next unread byte, or maxInt32 when that stream is
        // used up. An extraneous run is then never cut short for a stream that has nothing left.
        const int64_t otherNext = left(other) > 0 ? btime(other, cursor(other)) : maxInt32;
        const int32_t h = cursor(d);
        const int32_t t = btime(d, h);
        const int64_t timeMs = imp_.startMs + t;
        s_.currentTimestamp = captureDateTime(timeMs);
        // The bracketed part is the end time of the previous message. Before the first message it
        // is startMs minus 1 ms, because previousEnd_ is -1.
        std::string line = (d == R ? "R: Next response " : "Q: Next query    ") + captureDateTimeText(timeMs) + " (" +
                           captureTimeOfDayText(imp_.startMs + previousEnd_) + ")";
        // The streams interleave by time, so a message can start before the last consumed byte of
        // the other stream.
        if (t < previousEnd_) line += " [OVERLAPS ABOVE MESSAGE]";
        s_.addline_timestamp(line, d, s_.currentTimestamp);
        s_.addline_to_unparsed_tab(line);
        s_.addline_to_unparsed_tab("");

        // The gap before a message's first byte is no warning.
        s_.traceData[d].setErrorBits(h, s_.traceByte(d, h).errorBits & static_cast<uint8_t>(~errInterCharWarning));
        int32_t extraneous = 0;
        s_.parseStats.beginMessage();
        // The decoder may use at most the chunk's bytes. A result above h is the index just past
        // the message. A positive extraneous is a count of leading bytes it found no message in.
        const int32_t result = dec_.parseMessage(d, h, h + length - 1, extraneous);
        s_.parseStats.countMessage(s_.traceByte(d, h).dir, extraneous <= 0 && result > h, dec_.checksMessages());
        int32_t consumed;
        // There are three outcomes. With extraneous bytes, at most that many are reported as
        // extraneous. With a message, its bytes are consumed; for example, length 40 and result
        // h+12 consume 12. With neither, the chunk is reported as extraneous up to the next break.
        // Each case consumes at least one byte, so the loop always advances.
        if (extraneous > 0)
            consumed = extraneousUntilBreak(d, std::min(extraneous, length), otherNext);
        else if (result > h)
            consumed = std::min(result - h, length);
        else
            consumed = extraneousUntilBreak(d, length, otherNext);
        advanceStream(d, consumed);
        s_.releaseOutput();
    }
    // Leaves the session timestamp at the capture start rather than at the last message.
    s_.currentTimestamp = s_.captureStartTime;
    dec_.endParse();
}

bool TrapDriver::nextChunk(directionType& d, int32_t& length) {
    // When every record is consumed the loop in run stops.
    if (cursor(Q) + cursor(R) >= imp_.recordCount) return false;
    const bool hasQ = left(Q) > 0, hasR = left(R) > 0;
    if (!hasQ && !hasR) return false;
    if (hasQ && hasR) {
        const byteRecord q = s_.traceByte(Q, cursor(Q));
        const byteRecord r = s_.traceByte(R, cursor(R));
        // The stream whose next byte is earliest goes first. Equal times are ordered by position
        // in the file (trapFileIdx).
        d = (q.btime < r.btime || (q.btime == r.btime && q.trapFileIdx < r.trapFileIdx)) ? Q : R;
    } else {
        d = hasQ ? Q : R;
    }
    const int32_t h = cursor(d);
    int32_t l = std::min(maxChunk, left(d));
    // Every byte in the chunk whose gap exceeds warningMs is marked, even past a split made below.
    // The first byte of the next chunk has its mark cleared again in run.
    for (int32_t p = 1; p < l; ++p) {
        if (gap(d, h + p) > warningMs_)
            s_.traceData[d].setErrorBits(h + p, s_.traceByte(d, h + p).errorBits | errInterCharWarning);
    }
    // The chunk ends before the first byte whose gap exceeds timeoutMs. For example, gaps of 1, 1
    // and 40 ms with timeoutMs 20 give length 3.
    if (split_) {
        for (int32_t p = 1; p < l; ++p)
            if (gap(d, h + p) > timeoutMs_) {
                l = p;
                break;
            }
    }
    if (dnpSplit_) {
        // The search starts at p = 1, so a chunk that begins with 05 64 keeps them. The bound
        // check keeps the second byte inside the stream.
        for (int32_t p = 1; p < l; ++p)
            if (s_.traceValue(d, h + p) == 0x05 && h + p + 1 < imp_.byteCount[d] &&
                s_.traceValue(d, h + p + 1) == 0x64) {
                l = p;
                break;
            }
    }
    length = l;
    return true;
}

int32_t TrapDriver::extraneousUntilBreak(directionType d, int32_t n, int64_t otherNext) {
    const int32_t h = cursor(d);
    // The count starts at 1 so that at least one byte is always consumed, even when the very next
    // byte already breaks.
    int32_t count = 1;
    while (count < n) {
        // The run stops where the other stream has a byte earlier than this one, so that stream's
        // bytes are decoded in between.
        if (btime(d, h + count) > otherNext) break;
        if (split_ && gap(d, h + count) > timeoutMs_) break;
        ++count;
    }
    s_.addline_extraneous(d, h, count);
    return count;
}

void TrapDriver::advanceStream(directionType d, int32_t n) {
    int32_t& c = cursor(d);
    // Writes the consumed bytes in hex before the cursor moves past them.
    hex_.parseMessage(d, c, c + n - 1, true, maxInt32);
    c += n;
    // The index is taken before clamping. Callers pass n no greater than the bytes left, so c - 1
    // is the last byte consumed.
    previousEnd_ = btime(d, c - 1);
    c = std::min(c, imp_.byteCount[d]);
    s_.addline_blank();
    s_.addline_to_unparsed_tab("");
}

}  // namespace

bool parseTrapHeader(const uint8_t* header, int64_t& startMs) {
    // Form 1 is tried first. The header must hold at least 25 bytes.
    return parseForm1(header, startMs) || parseForm2(header, startMs);
}

namespace {

// Reads the file through `read` (bytes into a buffer, returns how many; fewer
// only at the end). size is the file's size for progress, or -1.
template <typename Read>
bool readTrap(Session& s, Read read, int64_t size, bool rtuIsRemote) {
    s.parseStats.InitRawByteCountStats();
    // Dropping the old import first means a refused file leaves none, and parseTrapTrace then runs
    // an empty parse.
    s.trapImport.reset();
    uint8_t header[trapHeaderSize];
    if (read(header, trapHeaderSize) != trapHeaderSize) return false;
    auto imp = std::make_shared<TrapImport>();
    if (!parseTrapHeader(header, imp->startMs)) return false;
    imp->rtuIsRemote = rtuIsRemote;

    // The traces are cleared only once the header is accepted. A file refused at the header leaves
    // the old traces in the session.
    for (TraceStore& t : s.traceData) t.clear();

    ProgressClock progress;
    const auto headerBytes = static_cast<int64_t>(trapHeaderSize), recordBytes = static_cast<int64_t>(trapRecordSize);
    // This is the number of whole records for the progress percentage. With size -1 no progress is
    // shown.
    const int64_t expected = size < 0 ? -1 : (size - headerBytes) / recordBytes;
    // Reads 4096 records (45056 bytes) at a time.
    constexpr size_t blockRecords = 4096;
    std::vector<uint8_t> block(blockRecords * trapRecordSize);
    int64_t k = 0;
    for (;;) {
        if (progress.due() && expected > 0)
            s.showProgress("Reading trap file: " + percentText(static_cast<double>(k), static_cast<double>(expected)) +
                           " percent complete");
        // Trailing bytes that do not fill a record are ignored.
        const size_t n = read(block.data(), block.size()) / trapRecordSize;
        // Record counts and trapFileIdx are int32, so a file with more records is refused rather
        // than wrapped.
        if (k + static_cast<int64_t>(n) > maxInt32 - 1) return false;
        for (size_t j = 0; j < n; ++j, ++k) {
            const uint8_t* rec = block.data() + j * trapRecordSize;
            const bool transmitted = rec[3] == 'T';
            // A byte the recorder transmitted goes to R in RTU-as-Remote mode and to Q otherwise.
            // A received byte goes the opposite way.
            const directionType dir = (transmitted ? rtuIsRemote : !rtuIsRemote) ? R : Q;
            uint8_t bits = 0;
            // A status letter counts in any of the three positions. A byte can carry several error
            // bits, and each one is counted.
            for (int i = 8; i < 11; ++i) {
                if (rec[i] == 'F') bits |= errFraming;
                if (rec[i] == 'O') bits |= errOverrun;
                if (rec[i] == 'P') bits |= errParity;
            }
            if (bits & errFraming) ++s.parseStats.framingErrors;
            if (bits & errOverrun) ++s.parseStats.overrunErrors;
            if (bits & errParity) ++s.parseStats.parityErrors;
            byteRecord b;
            // Bytes 4..7 are little-endian. For example 10 27 00 00 gives 10000 ms after the
            // start.
            b.btime = static_cast<int32_t>(static_cast<uint32_t>(rec[4]) | static_cast<uint32_t>(rec[5]) << 8 |
                                           static_cast<uint32_t>(rec[6]) << 16 | static_cast<uint32_t>(rec[7]) << 24);
            b.dir = dir;
            b.binaryV = static_cast<uint8_t>(hexDigitValue(static_cast<char>(rec[0])) * 16 +
                                             hexDigitValue(static_cast<char>(rec[1])));
            b.errorBits = bits;
            // The position in the file is kept so that nextChunk can order bytes with equal times.
            b.trapFileIdx = static_cast<int32_t>(k);
            s.traceData[dir].append(b);
        }
        // A short block means the end of input, because read returns fewer bytes only at the end.
        if (n < blockRecords) break;
    }
    imp->recordCount = static_cast<int32_t>(k);
    for (directionType d : {Q, R}) {
        imp->byteCount[d] = s.traceData[d].size();
        s.parseStats.rawBytes[d] = s.traceData[d].size();
    }
    s.captureStartTime = captureDateTime(imp->startMs);
    // The import is published only after the whole file is read.
    s.trapImport = std::move(imp);
    return true;
}

}  // namespace

bool readTrapStream(Session& s, std::istream& in, int64_t size, bool rtuIsRemote) {
    const auto read = [&in](uint8_t* buf, size_t n) {
        in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
        // gcount gives the bytes actually read, which is short only at end of stream or on
        // failure.
        return static_cast<size_t>(in.gcount());
    };
    return readTrap(s, read, size, rtuIsRemote);
}

bool readTrapInput(Session& s, FILE* in, int64_t size, bool rtuIsRemote) {
    const auto read = [in](uint8_t* buf, size_t n) { return std::fread(buf, 1, n, in); };
    return readTrap(s, read, size, rtuIsRemote);
}

bool readTrapFile(Session& s, const std::string& fileName, bool rtuIsRemote) {
    InputFile in;
    if (!in.open(fileName)) return false;
    // A compressed file's raw size says nothing about its decompressed record count, so progress
    // is disabled with -1.
    return readTrapInput(s, in.get(), in.compressed() ? -1 : in.rawSize(), rtuIsRemote);
}

void parseTrapTrace(Session& s, ProtocolDecoder& decoder, int32_t warningMs, int32_t timeoutMs, bool splitByTimeout,
                    bool extraDnpSplit) {
    // Without an import the decoder is still opened and closed, so it finishes in a consistent
    // state.
    if (!s.trapImport) {
        decoder.beginParse();
        decoder.endParse();
        return;
    }
    // The local shared_ptr keeps the import alive for the whole run, even if the session's pointer
    // is replaced meanwhile.
    const std::shared_ptr<TrapImport> imp = s.trapImport;
    TrapDriver(s, decoder, *imp, warningMs, timeoutMs, splitByTimeout, extraDnpSplit).run();
}

}  // namespace pex
