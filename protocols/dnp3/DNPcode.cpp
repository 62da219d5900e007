// DNP3 link frame (little-endian fields):
//
//   0-1  05 64          start
//   2    L              octets from the control byte to the end of the user data, CRCs not counted
//   3    control        DIR(7) PRM(6) FCB(5) FCV/DFC(4) function(0-3)
//   4-5  destination
//   6-7  source
//   8-9  header CRC     CRC-16/DNP over bytes 0-7, low byte first
//   10.. user data      blocks of 16 octets (the last one shorter), each followed by its CRC
//
// The first user-data octet is the transport header: FIN(7) FIR(6) sequence(0-5).
// Frames are decoded one by one; the state a station pair needs for its next
// frame (sequences, object header in progress, bytes of an object cut by the
// end of the frame) is kept in its stream record.
#include "protocols/dnp3/DNPcode.h"

#include <algorithm>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"
#include "protocols/dnp3/DNPdefs.h"

namespace pex {

using namespace dnp;

namespace {
// Start, length, control, destination, source and the header CRC pair.
constexpr int32_t headerSize = 10;
constexpr int32_t blockSpan = 18;  // 16 data bytes and their CRC pair

// Frame offset of user-data byte u.
int32_t userDataOffset(int32_t u) { return headerSize + blockSpan * (u / 16) + u % 16; }

// Only the low byte of v is shown.
std::string hex2(uint32_t v) { return byteToHex(v & 0xFF); }

// Two upper-case digits with no separator; the caller adds the separator.
void appendHex(std::string& out, uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 15]);
}
}  // namespace

// Streams are cleared, so sequence and fragment state never carries from one parse to the next.
void DnpDecoder::beginParse() {
    streams_.clear();
    current_ = -1;
    auto& m = s.search.match;
    m.clearObjectMatches();
    m.classScanValueText.clear();
    m.classScanTimeText.clear();
}

// A class-scan row still pending after the last frame is emitted here.
void DnpDecoder::endParse() { flushClassScan(); }

// The "Class" prefix means objectStep has added at least one class to the text since the last
// flush.
void DnpDecoder::flushClassScan() {
    auto& m = s.search.match;
    const auto& ex = s.search.extract;
    if (ex.extractActive && ex.extractShowClassScans && m.classScanValueText.rfind("Class", 0) == 0) {
        s.add_extractedData(m.classScanValueText, 60, m.classScanTimeText, "");
        m.classScanValueText.clear();
        m.classScanTimeText.clear();
    }
}

// Object match flags are cleared along with the state, so the next header starts with no match.
void DnpDecoder::resetObjectState(Stream& stream) {
    stream.obj = ObjectState{};
    s.search.match.clearObjectMatches();
}

// Streams are keyed by the ordered (source, destination) pair, so the two directions between two
// stations are separate streams. Once maxStreams exist, a new pair gets -1.
int DnpDecoder::findStream(uint16_t source, uint16_t destination, bool create) {
    for (size_t i = 0; i < streams_.size(); ++i)
        if (streams_[i].source == source && streams_[i].destination == destination) return static_cast<int>(i);
    if (!create || static_cast<int>(streams_.size()) >= maxStreams) return -1;
    Stream fresh;
    fresh.source = source;
    fresh.destination = destination;
    streams_.push_back(std::move(fresh));
    s.search.match.clearObjectMatches();
    return static_cast<int>(streams_.size()) - 1;
}

// ------------------------------------------------------------------ framing

int32_t DnpDecoder::parseMessage(directionType zd, int32_t first, int32_t last, int32_t& extraneousCount) {
    extraneousCount = 0;
    zd_ = zd;
    const int32_t n = last - first + 1;
    // Fewer than 10 bytes cannot hold a header: -1 asks for more data.
    if (n <= 9) return -1;

    int32_t start = -1;
    // A start needs 05 64 and a matching header CRC over bytes 0-7. The bound keeps the CRC pair
    // inside the buffer.
    for (int32_t i = first; i + 9 <= last; ++i) {
        if (s.traceValue(zd, i) != 0x05 || s.traceValue(zd, i + 1) != 0x64) continue;
        if (crc16Dnp(s, zd, i, 8) == s.traceUInt16(zd, i + 8, true)) {
            start = i;
            break;
        }
    }
    // With no header found, only the last 9 bytes are kept, since a frame could still start among
    // them.
    if (start < 0) {
        extraneousCount = n - 9;
        return 0;
    }
    // Bytes before the header are reported as extraneous. The caller then comes back with the
    // header at first.
    if (start > first) {
        extraneousCount = start - first;
        return 0;
    }

    const uint8_t length = s.traceValue(zd, first + 2);
    const uint8_t control = s.traceValue(zd, first + 3);
    const uint16_t dest = s.traceUInt16(zd, first + 4, true);
    const uint16_t src = s.traceUInt16(zd, first + 6, true);
    // The length counts control, destination and source (5 octets) plus user data. For length 68:
    // 63 user bytes in 4 blocks, so size = 10 + 63 + 8 = 81.
    const int32_t userBytes = length >= 5 ? length - 5 : 0;
    const int32_t size = length >= 5 ? headerSize + userBytes + 2 * ((userBytes + 15) / 16) : 0;
    // A frame not yet complete in the buffer returns -1 so the caller waits for more bytes.
    if (length >= 5 && n < size) return -1;

    frameStart_ = first;
    frameSize_ = length >= 5 ? size : headerSize;
    // consumed_ starts at 8, so user byte u is reached at consumed_ = 8 + u.
    frameDataBytes_ = 8 + userBytes;
    lastCrcPos_ = frameSize_ - 2;
    // The first line covers header bytes 0-7; writeLine adds the header CRC pair at offset 8.
    pos_ = 8;
    consumed_ = 8;
    pendingFirst_ = 0;
    fromMaster_ = (control & linkDIR) != 0;
    s.parseStats.messageDirection(fromMaster_ ? Q : R);
    cannotContinue_ = false;
    exception_ = false;

    // Per-frame match states and a pending class-scan row.
    flushClassScan();
    auto& m = s.search.match;
    const auto& c = s.search.criteria;
    m.rtuToOrFromMatched = src == c.searchRtuToOrFrom || dest == c.searchRtuToOrFrom;
    m.rtuToMatched = dest == c.searchRtuTo;
    m.rtuFromMatched = src == c.searchRtuFrom;
    m.extractAddressMatched = src == s.search.extract.extractAddress || dest == s.search.extract.extractAddress;

    // A frame too short for any user data shows only its header line.
    if (length < 5) {
        writeLine(linkHeaderText(control, dest, src, length), 0);
        s.parseStats.countShortMessage();
        return 0;
    }
    const int32_t result = first + size;

    current_ = findStream(src, dest, true);
    if (current_ < 0) {
        // With no stream to keep state in, the single line covers the whole frame.
        pos_ = frameSize_;
        writeLine("too many station pairs", 0);
        return result;
    }
    writeLine(linkHeaderText(control, dest, src, length), 0);
    if (userBytes == 0) return result;

    // After a CRC error, the caller resumes after the failing block's CRC pair, and no later block
    // is decoded.
    if (!checkBlocks()) return frameStart_ + pos_;

    Stream& stream = st();
    // Carried-over bytes are limited: a frame that would overflow them is shown, not decoded.
    const bool fir = (s.traceValue(zd, first + headerSize) & tpFIR) != 0;
    // The transport header is never carried over, hence userBytes - 1.
    if (!fir && static_cast<int64_t>(stream.leftover.size()) + userBytes - 1 > leftoverCapacity) {
        consumeAll(false);
        writeLine("carried-over data too long", 1);
        resetObjectState(stream);
        stream.leftover.clear();
        stream.leftoverRead = 0;
        stream.tpInProgress = stream.appInProgress = false;
        stream.appFunction = -1;
        return result;
    }

    if (!transportStep()) {
        // A resend without a known function code ends the stream's fragment too.
        if (cannotContinue_) cannotContinue();
        return result;
    }
    // An application header is present only in a FIR segment; later segments continue the stored
    // function.
    if (stream.tpFir) {
        if (frameDataLeft() < 2) {
            consumeAll(false);
            writeLine("Application header too short", 2);
            cannotContinue_ = true;
        } else if (!applicationHeaderStep()) {
            return result;  // resent fragment
        } else if (!fromMaster_) {
            if (frameDataLeft() < 2) {
                consumeAll(false);
                writeLine("IIN FLAGS: too short", 2);
                cannotContinue_ = true;
            } else {
                internalIndicationsStep();
            }
        }
    }
    if (exception_) s.parseStats.countExceptionResponse();
    if (cannotContinue_) {
        cannotContinue();
        return result;
    }

    // Steps run until one cannot complete; the rest of the frame is then carried over.
    while (objectStep()) {
    }
    carryOver();
    writeLine("", 4);  // a CRC pair not shown yet

    // The application fragment ends only when the final transport segment also has the application
    // FIN bit set.
    if (stream.tpFin) {
        stream.tpInProgress = false;
        if (stream.appFin) {
            stream.appInProgress = false;
            stream.appFunction = -1;
        }
    }
    return result;
}

// The direction bit chooses master or remote. Bit 4 is shown as FCV for primary frames and DFC for
// secondary ones.
std::string DnpDecoder::linkHeaderText(uint8_t control, uint16_t dest, uint16_t src, uint8_t length) {
    const bool dir = (control & linkDIR) != 0;
    const bool primary = (control & linkPRM) != 0;
    const uint8_t code = control & 15;
    std::string t = dir ? "DATALINK: From (master): " : "DATALINK: From (remote): ";
    t += std::to_string(src) + " To: " + std::to_string(dest) + " Size: " + std::to_string(length);

    bool known = false;
    const char* fn = linkFunctionText(primary, code, known);
    std::string function;
    if (known) {
        function = fn;
    } else {
        function = std::string(primary ? "Unknown PRIM Data Link function: 0x" : "Unknown SECND Data Link function: 0x") +
                   hex2(code);
        // The flag is tested only after the transport step, so an unknown link function still
        // shows the transport line before decoding stops.
        cannotContinue_ = true;
    }
    std::string flags = primary ? "PRM," : "";
    if (control & linkFCB) flags += "FCB,";
    if (control & linkFCV) flags += primary ? "FCV," : "DFC,";
    if (flags.empty()) flags = "(none)";
    return t + " " + function + ", flags: " + flags;
}

// Checks every data block; on a bad one shows the blocks up to it and the CRC error.
bool DnpDecoder::checkBlocks() {
    // Each 16-byte block (the last one shorter) is checked against the CRC pair after it.
    const int32_t userBytes = frameDataBytes_ - 8;
    int32_t bad = -1;
    uint16_t badCrc = 0;
    for (int32_t u = 0; u < userBytes; u += 16) {
        const int32_t count = std::min<int32_t>(16, userBytes - u);
        const int32_t off = userDataOffset(u);
        const uint16_t crc = crc16Dnp(s, zd_, frameStart_ + off, count);
        if (crc != s.traceUInt16(zd_, frameStart_ + off + count, true)) {
            bad = u;
            badCrc = crc;
            break;
        }
    }
    if (bad < 0) return true;

    s.parseStats.countCrcError();
    // Each block up to the bad one gets its own line. Reading its bytes moves pos_ so writeLine
    // also takes in that block's CRC pair.
    for (int32_t u = 0; u <= bad; u += 16) {
        const int32_t count = std::min<int32_t>(16, userBytes - u);
        for (int32_t k = 0; k < count; ++k) readByte(false);
        if (u < bad) {
            writeLine("", 1);
        } else {
            writeLine("CRC ERROR:  calculated CRC:  0x" + byteToHex(badCrc >> 8) + byteToHex(badCrc & 0xFF), 1);
        }
    }
    return false;
}

// Transport header; false for a resent segment (already shown).
bool DnpDecoder::transportStep() {
    // Reads from the frame only, like the application header.
    Stream& stream = st();
    const uint8_t th = readByte(false);
    stream.tpFir = (th & tpFIR) != 0;
    stream.tpFin = (th & tpFIN) != 0;
    const int q = th & 0x3F;
    std::string notes;
    bool resend = false;
    // A FIR segment drops any half-decoded object and carried-over bytes from an earlier series.
    if (stream.tpFir) {
        resetObjectState(stream);
        stream.tpInProgress = true;
        stream.leftover.clear();
        stream.leftoverRead = 0;
    } else if (stream.tpInProgress) {
        if (q == stream.tpLastSeq) {
            resend = true;
        } else if (q != (stream.tpLastSeq + 1) % 64) {
            notes += " (sequences missing from datastream)";
            cannotContinue_ = true;
        }
    } else if (q == stream.tpLastSeq) {
        resend = true;
    } else {
        notes += " (fragment start missing from datastream)";
        cannotContinue_ = true;
    }
    if (resend) notes += " (resend of same sequence, DNPparse cannot reparse at this time, see prior parse)";

    const char* position = stream.tpFir && stream.tpFin ? " First&Final "
                           : stream.tpFir              ? " First "
                           : stream.tpFin              ? " Final "
                                                       : " (middle) ";
    stream.tpLastSeq = q;
    if (!stream.tpFir) {
        // appFunction -1 means no application header has been seen for this series, so middle
        // segments cannot be decoded.
        if (stream.appFunction < 0) {
            notes += " -- Application header not in datastream";
            cannotContinue_ = true;
        } else {
            notes += " -- FROM AH FUNC 0x" + hex2(static_cast<uint32_t>(stream.appFunction));
        }
    }
    writeLine("TRANSPORT: Seq:" + std::to_string(q) + position + notes, 1);
    if (resend) {
        consumeAll(false);
        writeLine("See previous parsing", 1);
        return false;
    }
    return true;
}

// Also drops the carried-over bytes. Resetting appFunction to -1 makes any following non-FIR
// segment report the missing header.
void DnpDecoder::cannotContinue() {
    Stream& stream = st();
    consumeAll(true);
    writeLine("CANNOT CONTINUE", 1);
    resetObjectState(stream);
    stream.leftover.clear();
    stream.leftoverRead = 0;
    stream.tpInProgress = false;
    stream.appInProgress = false;
    stream.appFunction = -1;
}

// Moves the bytes of an object cut by the end of the frame to the stream's buffer.
void DnpDecoder::carryOver() {
    // The count includes unread carried-over bytes, so the message reports everything still
    // waiting, not just this frame's bytes.
    const int64_t d = available();
    if (d <= 0) return;
    Stream& stream = st();
    while (frameDataLeft() > 0) stream.leftover.push_back(readByte(false));
    const int64_t t = static_cast<int64_t>(stream.leftover.size());
    std::string text = "(" + std::to_string(d) + " remaining bytes to be processed with next fragment)";
    if (t > d) text += " (" + std::to_string(t) + " total bytes awaiting processing)";
    writeLine(text, 1);
}

// ------------------------------------------------------------- byte reader

bool DnpDecoder::isCrcPos(int32_t offset) const {
    // The header CRC is at offset 8, and block CRCs sit every 18 bytes after it, plus lastCrcPos_
    // for a short final block. With 20 user bytes, the CRC pairs start at 8, 26 and 32.
    if (offset == 8) return true;
    if (offset < 8 || offset > lastCrcPos_) return false;
    return offset == lastCrcPos_ || (offset - 8) % blockSpan == 0;
}

// Without a current stream, no bytes are carried over.
int32_t DnpDecoder::leftoverUnread() const {
    if (current_ < 0) return 0;
    const Stream& stream = st();
    return static_cast<int32_t>(stream.leftover.size()) - stream.leftoverRead;
}

int64_t DnpDecoder::available() const { return static_cast<int64_t>(leftoverUnread()) + frameDataLeft(); }

// With takeLeftover, carried-over bytes are read first, and the buffer is emptied once all are
// read. Past the frame's data, 0 is returned. pos_ then marks the end of the bytes the next line
// covers.
uint8_t DnpDecoder::readByte(bool takeLeftover) {
    if (takeLeftover && leftoverUnread() > 0) {
        Stream& stream = st();
        const uint8_t b = stream.leftover[static_cast<size_t>(stream.leftoverRead++)];
        if (stream.leftoverRead >= static_cast<int32_t>(stream.leftover.size())) {
            stream.leftover.clear();
            stream.leftoverRead = 0;
        }
        return b;
    }
    if (consumed_ >= frameDataBytes_) return 0;
    const int32_t off = userDataOffset(consumed_ - 8);
    pos_ = off + 1;
    ++consumed_;
    return s.traceValue(zd_, frameStart_ + off);
}

// Little-endian: bytes 34 12 give 0x1234.
uint64_t DnpDecoder::readUnsigned(int n, bool takeLeftover) {
    uint64_t v = 0;
    for (int k = 0; k < n; ++k) v |= static_cast<uint64_t>(readByte(takeLeftover)) << (8 * k);
    return v;
}

// Index i counts unread carried-over bytes first, then the frame's unread user bytes. Anything
// past the frame returns 0.
uint8_t DnpDecoder::peekByte(int64_t i) const {
    const int32_t unread = leftoverUnread();
    if (i < unread) {
        const Stream& stream = st();
        return stream.leftover[static_cast<size_t>(stream.leftoverRead + i)];
    }
    const int64_t u = consumed_ - 8 + (i - unread);
    if (u < 0 || u >= frameDataBytes_ - 8) return 0;
    return s.traceValue(zd_, frameStart_ + userDataOffset(static_cast<int32_t>(u)));
}

uint64_t DnpDecoder::peekUnsigned(int64_t i, int n) const {
    uint64_t v = 0;
    for (int k = 0; k < n; ++k) v |= static_cast<uint64_t>(peekByte(i + k)) << (8 * k);
    return v;
}

// Stops early when no bytes remain, so a short object never reads past the data.
void DnpDecoder::skipBytes(int64_t n) {
    for (int64_t k = 0; k < n && available() > 0; ++k) readByte(true);
}

// Reads the rest of the frame, so its bytes go into the next line's hex.
void DnpDecoder::consumeAll(bool takeLeftover) {
    if (takeLeftover && current_ >= 0) {
        st().leftover.clear();
        st().leftoverRead = 0;
    }
    while (frameDataLeft() > 0) readByte(false);
}

// ------------------------------------------------------------- line writer

bool DnpDecoder::lineMatches(int kind) const {
    // Only protocol searches mark lines. Object criteria mark only object lines (kind 4), and then
    // only when every enabled criterion matched.
    if (s.search.searchMode != searchProtocol) return false;
    const auto& c = s.search.criteria;
    const auto& m = s.search.match;
    if (c.searchRtuFilter && !m.rtuToOrFromMatched && !m.rtuToMatched && !m.rtuFromMatched) return false;
    const bool objectCriteria = c.searchClassEnabled || c.searchVariationEnabled || c.searchIndexEnabled;
    if (!objectCriteria) return true;
    if (kind < 4) return false;
    return (!c.searchClassEnabled || m.classMatched) && (!c.searchVariationEnabled || m.variationMatched) &&
           (!c.searchIndexEnabled || m.indexMatched);
}

// A line covers the bytes from pendingFirst_ to pos_, plus a CRC pair that directly follows. An
// empty text with no new bytes writes nothing.
void DnpDecoder::writeLine(const std::string& rawText, int kind) {
    const std::string text = trim(rawText);
    if (isCrcPos(pos_) && pos_ + 2 <= frameSize_) pos_ += 2;
    if (text.empty() && pos_ == pendingFirst_) return;
    const bool isMatch = lineMatches(kind);
    if (s.options.dnpFormatWide)
        writeWide(text, isMatch);
    else
        writeStandard(text, isMatch);
    pendingFirst_ = pos_;
}

void DnpDecoder::writeHexLine(int32_t firstOffset, int32_t count, int32_t indent, const std::string& hex,
                              const std::string& text, bool isMatch) {
    const directionType dir = fromMaster_ ? Q : R;
    // The start index moves back by the indent so the hex columns line up with the trace bytes.
    const int32_t index = frameStart_ + firstOffset - indent;
    const std::string line = hex + text;
    if (isMatch) {
        s.search.searchMatchFound = true;
        s.addline_with_match_indicator(zd_, dir, line, index, count + indent);
    } else {
        s.addline_normal(zd_, dir, line, index, count + indent);
    }
}

// Pending bytes as "XX " each, "^" or "(" ... ")" around CRC pairs, broken into
// several lines when long.
void DnpDecoder::writeStandard(const std::string& text, bool isMatch) {
    // More than 34 bytes fall back to the wide layout. Up to 10 bytes fit one line. Up to 16 split
    // 8 + rest when no CRC lies at the cut. Up to 20 split 10 + rest.
    const int32_t a = pendingFirst_;
    const int32_t n = pos_ - a;
    if (n > 34) {
        writeWide(text, isMatch);
        return;
    }
    std::vector<int32_t> breaks;  // part lengths
    if (n <= 10) {
        breaks.push_back(n);
    } else if (n <= 16 && !isCrcPos(a + 7) && !isCrcPos(a + 8)) {
        breaks = {8, n - 8};
    } else if (n <= 20) {
        breaks = {10, n - 10};
    } else {
        // A part ends after each CRC pair that more bytes follow.
        int32_t partStart = 0;
        for (int32_t k = 0; k + 2 < n; ++k) {
            if (isCrcPos(a + k)) {
                breaks.push_back(k + 2 - partStart);
                partStart = k + 2;
            }
        }
        breaks.push_back(n - partStart);
    }

    int32_t partStart = 0;
    for (size_t b = 0; b < breaks.size(); ++b) {
        const int32_t len = breaks[b];
        std::string hex;
        bool open = false;
        for (int32_t k = partStart; k < partStart + len; ++k) {
            const int32_t off = a + k;
            appendHex(hex, s.traceValue(zd_, frameStart_ + off));
            const int32_t after = partStart + len - 1 - k;  // bytes after this one in the line
            // A CRC pair followed by more data in the line is bracketed, as "XX(CC CC)XX". At the
            // line's end it is marked "XX^CC CC".
            if (isCrcPos(off + 1) && off + 1 < a + n) {
                if (after >= 3) {
                    hex.push_back('(');
                    open = true;
                } else {
                    hex.push_back('^');
                }
            } else if (open && isCrcPos(off - 1)) {
                hex.push_back(')');
                open = false;
            } else {
                hex.push_back(' ');
            }
        }
        if (b + 1 < breaks.size()) {
            writeHexLine(a + partStart, len, 0, hex, "", false);  // an extra line keeps its separators
        } else {
            // Only the last part carries the text, after hex padded to 31 columns.
            writeHexLine(a + partStart, len, 0, padRight(hex, 31, 2), text, isMatch);
        }
        partStart += len;
    }
}

// One line per CRC block, data blocks aligned in 18 columns.
void DnpDecoder::writeWide(const std::string& text, bool isMatch) {
    // Lines break at block ends; a block's range includes its CRC pair.
    const int32_t a = pendingFirst_;
    const int32_t end = pos_;
    int32_t partStart = a;
    while (true) {
        // End of the block holding partStart.
        const int32_t blockEnd =
            partStart < headerSize ? headerSize : headerSize + ((partStart - headerSize) / blockSpan + 1) * blockSpan;
        const int32_t partEnd = std::min(end, blockEnd);
        // The first line is indented by the start's column in its block. Starting at offset 13
        // gives indent 3 (9 spaces), so data bytes line up in 18 columns.
        const int32_t indent = (partStart == a && partStart >= headerSize && end > a) ? (partStart + 8) % blockSpan : 0;
        std::string hex(static_cast<size_t>(indent) * 3, ' ');
        for (int32_t off = partStart; off < partEnd; ++off) {
            appendHex(hex, s.traceValue(zd_, frameStart_ + off));
            hex.push_back(isCrcPos(off + 1) && off + 1 < end ? '^' : ' ');
        }
        if (partEnd >= end) {
            writeHexLine(partStart, partEnd - partStart, indent, padRight(hex, 55, 2), text, isMatch);
            return;
        }
        writeHexLine(partStart, partEnd - partStart, indent, hex, "", false);  // an extra line keeps its separators
        partStart = partEnd;
    }
}

}  // namespace pex
