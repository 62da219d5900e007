// IEC 60870-5-104 decoder.
//
// APDU layout (all multi-octet fields little-endian):
//
//   0      start 0x68
//   1      length of the rest (4 for S and U frames, 4 + ASDU for I frames)
//   2..5   control field CF1..CF4
//            I: CF1 bit 0 = 0      N(S) = CF2:CF1 >> 1, N(R) = CF4:CF3 >> 1
//            S: CF1 bits 0-1 = 01  N(R) = CF4:CF3 >> 1
//            U: CF1 bits 0-1 = 11  bits 2-7 STARTDT/STOPDT/TESTFR act/con
//   6      type identification (bit 7 ignored)
//   7      variable structure qualifier: bit 7 SQ, bits 0-6 number of objects
//   8      cause of transmission: bit 7 T(est), bit 6 P/N, bits 0-5 cause
//   9      originator address
//   10..11 common address of the ASDU
//   12..   information objects: 3-octet address (only the first one when SQ = 1)
//          followed by the element of the type
#include "protocols/iec104/IECcode.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/StringUtils.h"
#include "core/session.h"
#include "core/timeutils.h"

namespace pex {

using namespace iec;

namespace {

// Spaces as wide as the hex column, for lines that carry no bytes so their text lines up with the
// others.
const std::string blankHexColumn(hexColumn, ' ');

std::string hexColumnText(const std::string& hex) { return padRight(hex, hexColumn, 0); }

std::string formatTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    char buf[48];
    // Fields are zero-padded to fixed widths with three-digit milliseconds; snprintf truncates
    // rather than writing past buf.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return buf;
}

}  // namespace

void IecDecoder::beginParse() {
    // Clears all per-message state; typeId 255 cannot equal any parsed type, which is masked to
    // 0-127, so it marks that no ASDU has been decoded yet.
    st_ = iec_comm_state{};
    st_.typeId = 255;
    frameLen_ = 0;
    pos_ = 0;
    s.search.match.clearObjectMatches();
}

// ---- framing

int32_t IecDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) {
    // Returns -1 when the bytes so far cannot hold a frame, 0 with extraneousCount set when
    // leading bytes are to be dropped, and otherwise the index just past the decoded frame.
    extraneousCount = 0;
    const int32_t available = lastIndex - firstIndex + 1;
    if (available < apciSize) return -1;

    int32_t start = -1;
    for (int32_t i = firstIndex; i <= lastIndex; ++i) {
        if (s.traceValue(zd, i) == startByte) {
            start = i;
            break;
        }
    }
    // Bytes before the start octet are reported as extraneous before any frame is decoded.
    if (start > firstIndex) {
        extraneousCount = start - firstIndex;
        return 0;
    }
    if (start < 0) {
        // Without a start octet, all but the last apciSize - 1 bytes are reported extraneous: 10
        // bytes with an apciSize of 6 drop 5.
        extraneousCount = available - (apciSize - 1);
        return 0;
    }

    // The length octet counts the bytes after itself, so 2 is added for the start and length
    // octets: 0x0E gives a 16-byte frame.
    const int len = s.traceValue(zd, firstIndex + 1) + 2;
    if (len > available) return -1;

    st_.zd = zd;
    st_.dir = s.traceByte(zd, firstIndex).dir;
    frameLen_ = len;
    // The frame is copied into frame_ so decoding works on offsets from the start octet.
    for (int i = 0; i < len; ++i) frame_[static_cast<size_t>(i)] = s.traceValue(zd, firstIndex + i);

    if (len < apciSize) {
        writeShortFrame(firstIndex, len);
        return firstIndex + len;
    }
    writeApciLine(firstIndex);
    // The ASDU is decoded only when its header fits; a frame shorter than that gets its APCI line
    // alone.
    if (len >= apciSize + asduHeaderSize) decodeAsdu(firstIndex, len);
    return firstIndex + len;
}

std::string IecDecoder::hexText(int offset, int count) const {
    // Each byte becomes two uppercase hex digits and a space, so count bytes give 3 * count
    // characters.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(static_cast<size_t>(count) * 3);
    for (int i = offset; i < offset + count; ++i) {
        const uint8_t b = byteAt(i);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
        out.push_back(' ');
    }
    return out;
}

// A length octet below 4 leaves no room for the control field.
void IecDecoder::writeShortFrame(int32_t first, int len) {
    s.parseStats.countShortMessage();
    s.addline_normal(st_.zd, st_.dir,
                     hexColumnText(hexText(0, len)) + "APDU too short:  length " + std::to_string(byteAt(1)), first,
                     len);
}

void IecDecoder::writeApciLine(int32_t first) {
    const uint8_t cf1 = byteAt(2), cf2 = byteAt(3), cf3 = byteAt(4), cf4 = byteAt(5);
    const std::string length = "  length " + std::to_string(byteAt(1));
    // The receive sequence is 15 bits with CF3 bit 0 dropped: CF3 0x0A and CF4 0x01 give 128 + 5 =
    // 133.
    const int recvSeq = cf4 * 128 + cf3 / 2;
    std::string text;
    switch (cf1 & 3) {
        case 1:
            text = "S-Format:  recv seq " + std::to_string(recvSeq) + length;
            break;
        case 3: {
            text = "U-Format:" + length;
            static const char* functions[] = {" STARTDT-ACT", " STARTDT-CON", " STOPDT-ACT",
                                              " STOPDT-CON",  " TESTFR-ACT",  " TESTFR-CON"};
            // Each set function bit 2-7 adds its name, so several can appear on one line.
            for (int bit = 2; bit <= 7; ++bit)
                if (cf1 & (1 << bit)) text += functions[bit - 2];
            break;
        }
        default:
            // The send sequence is built from CF1 and CF2 the same way as the receive sequence.
            text = "I-Format:  send seq " + std::to_string(cf2 * 128 + cf1 / 2) + "  recv seq " +
                   std::to_string(recvSeq) + length;
            break;
    }
    s.addline_normal(st_.zd, st_.dir, hexColumnText(hexText(0, apciSize)) + text, first, apciSize);
}

// ---- ASDU

void IecDecoder::decodeAsdu(int32_t first, int len) {
    st_.typeId = byteAt(6) & 0x7F;
    st_.sq = (byteAt(7) & 0x80) != 0;
    st_.objExpected = byteAt(7) & 0x7F;
    st_.objParsed = 0;
    st_.causeId = byteAt(8) & 0x3F;
    st_.test = (byteAt(8) & 0x80) != 0;
    st_.ack = (byteAt(8) & 0x40) != 0;
    st_.masterAddr = byteAt(9);
    st_.remoteAddr = u16At(10);

    // The header line owns the ASDU header bytes from offset 6; the type and cause lines that
    // follow carry no bytes (count 0).
    s.addline_normal(st_.zd, st_.dir,
                     hexColumnText(hexText(6, asduHeaderSize)) + "Master addr: " + std::to_string(st_.masterAddr) +
                         ", Remote addr: " + std::to_string(st_.remoteAddr),
                     first + 6, asduHeaderSize);
    s.addline_normal(st_.zd, st_.dir,
                     blankHexColumn + typeName(st_.typeId) + (st_.sq ? ", sequential, " : ", with indexes, ") +
                         " obj count: " + std::to_string(st_.objExpected),
                     0, 0);
    s.addline_normal(st_.zd, st_.dir,
                     blankHexColumn + "Cause: " + causeText(st_.causeId) + (st_.test ? " (TEST)" : "") +
                         (st_.ack ? ", P/N=1 (FAIL), " : ", P/N=0 (OK)"),
                     0, 0);

    // Objects start after the APCI and the ASDU header.
    pos_ = apciSize + asduHeaderSize;
    for (int c = pos_; c < len;) {
        // Object bytes are shown in chunks of at most chunkBytes, and e, the chunk's last offset,
        // bounds which objects can be decoded for it.
        const int n = std::min(chunkBytes, len - c);
        const int e = c + n - 1;
        std::string pendingHex = hexText(c, n);
        // Each chunk gives at least its hex line; further lines follow while objects complete
        // inside it, and an object that does not fit yet stays at pos_ to be decoded once a later
        // chunk's end reaches it.
        for (;;) {
            const std::string object = decodeObject(e);
            if (object.empty() && pendingHex.empty()) break;
            // The chunk's first line shows its bytes; further lines only objects.
            const bool showsBytes = !pendingHex.empty();
            const std::string line = (showsBytes ? hexColumnText(pendingHex) : blankHexColumn) + object;
            const int count = showsBytes ? n : 0;
            // Whether a line is flagged is judged from the object state left by decodeObject.
            if (searchMatch()) {
                s.search.searchMatchFound = true;
                s.addline_with_match_indicator(st_.zd, st_.dir, line, first + c, count);
            } else {
                s.addline_normal(st_.zd, st_.dir, line, first + c, count);
            }
            pendingHex.clear();
            if (object.empty()) break;
        }
        c += n;
    }
}

int IecDecoder::elementSize(const ElementLayout& layout, int p, int e) const {
    // Adds up the piece sizes; a segment piece also adds the length octet found at its place in
    // the data, and -1 is returned if that octet lies past e.
    int size = 0;
    for (int i = 0; i < layout.count; ++i) {
        const Piece piece = layout.pieces[static_cast<size_t>(i)];
        if (piece == Piece::Segment) {
            if (p + size > e) return -1;
            size += byteAt(p + size);
        }
        size += pieceSize(piece);
    }
    return size;
}

// Decodes the next object ending no later than e and returns its text, or an empty text when none
// fits.
std::string IecDecoder::decodeObject(int e) {
    const ElementLayout& layout = elementLayout(st_.typeId);
    // Past the announced objects, or a type whose elements are not known:
    // the rest of the ASDU is shown as hexadecimal only.
    if (st_.objParsed >= st_.objExpected || layout.count == 0) {
        pos_ = e;
        return {};
    }
    // With SQ set only the first object carries an address; later ones are numbered on from it, so
    // with a first address of 100 the third object is 102.
    const bool withAddress = st_.objParsed == 0 || !st_.sq;
    const int addressSize = withAddress ? ioaSize : 0;
    const int size = elementSize(layout, pos_ + addressSize, e);
    // An object that does not fit before e leaves pos_ and the counters unchanged.
    if (size < 0 || e - pos_ + 1 < size + addressSize) return {};

    if (withAddress) {
        st_.currentObjAddr = static_cast<int32_t>(u24At(pos_));
        pos_ += ioaSize;
    } else {
        st_.currentObjAddr = st_.firstObjAddr + st_.objParsed;
    }
    if (st_.objParsed == 0) st_.firstObjAddr = st_.currentObjAddr;

    // decodeElement fills the value, time and quality texts that extractObject then passes on, so
    // this order must hold.
    std::string text = std::to_string(st_.currentObjAddr) + ": " + decodeElement(layout);
    ++st_.objParsed;
    extractObject();
    return text;
}

std::string IecDecoder::decodeElement(const ElementLayout& layout) {
    // The extract row takes the value (without "= "), the object's own time
    // tag and its quality; an element without a value leaves the value empty.
    valueText_.clear();
    timeText_.clear();
    qualityText_.clear();
    // Stores the number in the state and its text for the extract row.
    auto setValue = [this](auto v, std::string text) {
        st_.currentVal = v;
        valueText_ = std::move(text);
    };

    std::string out;
    bool transient = false;
    for (int i = 0; i < layout.count; ++i) {
        // Each piece reads at pos_, which advances by the piece size after the switch.
        const int p = pos_;
        const uint8_t b = byteAt(p);
        std::string piece;
        switch (layout.pieces[static_cast<size_t>(i)]) {
            case Piece::SIQvalue:
                setValue(int32_t{b & 1}, std::to_string(b & 1));
                piece = "= " + valueText_;
                break;
            case Piece::DIQvalue:
            case Piece::SEPvalue:
                setValue(int32_t{b & 3}, std::to_string(b & 3));
                piece = "= " + valueText_;
                break;
            case Piece::VTI:
                // Bits 0-6 give the position, read as unsigned, and bit 7 the transient flag: 0x85
                // gives 5 TRANSIENT.
                setValue(int32_t{b & 0x7F}, std::to_string(b & 0x7F));
                piece = "= " + valueText_ + ((b & 0x80) ? " TRANSIENT" : "");
                transient = (b & 0x80) != 0;
                break;
            case Piece::NVA: {
                const auto v = static_cast<int16_t>(u16At(p));
                setValue(int32_t{v}, std::to_string(v));
                piece = "= " + valueText_;
                break;
            }
            case Piece::BCRvalue: {
                const auto v = static_cast<int32_t>(u32At(p));
                setValue(v, std::to_string(v));
                piece = "= " + valueText_;
                break;
            }
            case Piece::BSI: {
                const uint32_t v = u32At(p);
                setValue(v, std::to_string(v));
                piece = "= " + valueText_;
                break;
            }
            case Piece::Float: {
                // The four octets' bit pattern is reinterpreted as a float, not converted.
                const float v = std::bit_cast<float>(u32At(p));
                setValue(v, formatReal(v));
                piece = "= " + valueText_;
                break;
            }
            case Piece::QualityPoint:
                // The quality text goes both on the line and into the extract row.
                piece = qualityText_ = qualityWords(b, false);
                break;
            case Piece::QDS:
                piece = qualityText_ = qualityWords(b, true);
                break;
            case Piece::QDP:
                piece = qualityText_ = qdpWords(b);
                break;
            case Piece::BCRstatus:
                piece = bcrStatusText(b);
                // The counter status text is trimmed before it becomes the quality.
                qualityText_ = trim(piece);
                break;
            case Piece::SCD: {
                const uint16_t status = u16At(p), changed = u16At(p + 2);
                // Only the status word becomes the value; the change-detection word is shown but
                // not kept.
                setValue(uint32_t{status}, std::to_string(status));
                char buf[32];
                std::snprintf(buf, sizeof buf, "= 0x%04X CD=0x%04X", status, changed);
                piece = buf;
                break;
            }
            case Piece::SPE:
                setValue(int32_t{b & 0x3F}, std::to_string(b & 0x3F));
                piece = speText(b);
                break;
            case Piece::OCI:
                setValue(int32_t{b & 0x0F}, std::to_string(b & 0x0F));
                piece = ociText(b);
                break;
            case Piece::QOS:
                piece = qosText(b);
                break;
            case Piece::SCO:
                // Bit 0 gives ON or OFF and bit 7 select or execute; the whole text is the
                // extracted value.
                piece = valueText_ =
                    std::string((b & 1) ? "ON" : "OFF") + qualifierWord(b) + ((b & 0x80) ? "/SELECT" : "/EXECUTE");
                break;
            case Piece::DCO:
            case Piece::RCO: {
                const bool dco = layout.pieces[static_cast<size_t>(i)] == Piece::DCO;
                const int v = b & 3;
                // Only states 1 and 2 are named; 0 and 3 show as ERROR, so DCO 0x82 gives ON, the
                // qualifier word and /SELECT.
                piece = v == 1 ? (dco ? "OFF" : "LOWER") : v == 2 ? (dco ? "ON" : "HIGHER") : "ERROR";
                piece += qualifierWord(b) + ((b & 0x80) ? "/SELECT" : "/EXECUTE");
                valueText_ = piece;
                break;
            }
            case Piece::CP16elapsed:
                piece = "elapsed=" + std::to_string(u16At(p)) + "ms";
                break;
            case Piece::CP16duration:
                piece = "duration=" + std::to_string(u16At(p)) + "ms";
                break;
            case Piece::CP16operating:
                piece = "operating=" + std::to_string(u16At(p)) + "ms";
                break;
            case Piece::CP24:
                piece = timeText_ = cp24Text(p);
                break;
            case Piece::CP56:
                piece = timeText_ = cp56Text(p);
                break;
            case Piece::COI:
                piece = valueText_ =
                    coiCauseWord(b) + ((b & 0x80) ? "/LOCAL-PARAMETERS-CHANGED" : "/LOCAL-PARAMETERS-NO-CHANGE");
                break;
            case Piece::QPM:
                // Bit 6 reports a local parameter change and bit 7 the operating state.
                piece = coiCauseWord(b) + ((b & 0x40) ? "/LOCAL-PARAMETERS-CHANGED" : "/LOCAL-PARAMETERS-NO-CHANGE") +
                        ((b & 0x80) ? "/NOT-IN-OPERATION" : "/IN-OPERATION");
                break;
            case Piece::QOI:
                piece = valueText_ = qoiText(b);
                break;
            case Piece::QRP:
                piece = valueText_ = qrpText(b);
                break;
            case Piece::QPA:
                piece = valueText_ = qpaText(b);
                break;
            case Piece::Read:
                piece = valueText_ = "READ";
                break;
            case Piece::TestPattern: {
                const auto v = static_cast<int16_t>(u16At(p));
                setValue(int32_t{v}, std::to_string(v));
                piece = "= " + valueText_;
                break;
            }
            case Piece::NOF:
                piece = "file=" + std::to_string(u16At(p));
                break;
            case Piece::NOS:
                piece = "section=" + std::to_string(b);
                break;
            case Piece::LOF:
                piece = "length=" + std::to_string(u24At(p));
                break;
            case Piece::FRQ:
                piece = frqText(b);
                break;
            case Piece::SRQ:
                piece = srqText(b);
                break;
            case Piece::SCQ:
                piece = scqText(b);
                break;
            case Piece::LSQ:
                piece = lsqText(b);
                break;
            case Piece::CHS:
                piece = "CHS=0x" + byteToHex(b);
                break;
            case Piece::AFQ:
                piece = afqText(b);
                break;
            case Piece::SOF:
                piece = sofText(b);
                break;
            case Piece::Segment:
                piece = "segment=" + std::to_string(b);
                // The segment's own bytes are skipped here on top of the piece size added below,
                // matching the length that elementSize counted.
                pos_ += b;
                break;
        }
        pos_ += pieceSize(layout.pieces[static_cast<size_t>(i)]);
        if (i > 0) out += ' ';
        out += piece;
    }
    // A step position's transient flag goes with its quality.
    if (transient) qualityText_ = qualityText_.empty() ? "TRANSIENT" : "TRANSIENT " + qualityText_;
    return out;
}

// CP24Time2a: milliseconds (2), minute with invalid bit 7 (1).
std::string IecDecoder::cp24Text(int p) {
    const int ms = u16At(p);
    const int minute = byteAt(p + 2) & 0x3F;
    const bool invalid = (byteAt(p + 2) & 0x80) != 0;
    // A minute of 60 or more or milliseconds of 60000 or more are rejected before any timestamp is
    // stored.
    if (minute >= 60 || ms / 1000 >= 60) return "INVALID TIMETAG RECEIVED";
    // The timestamp is a fraction of a day from minute and milliseconds alone: minute 1 and 30000
    // ms give 90000 / 86400000.
    st_.timestamp = (minute * 60000.0 + ms) / 86400000.0;
    // Bit 7 of the minute octet only adds a marker; the time is still shown.
    return formatTime(1899, 12, 30, 0, minute, ms / 1000, ms % 1000) + (invalid ? "!INVALID!" : "");
}

// CP56Time2a: milliseconds (2), minute (1), hour (1), day (1), month (1), year (1).
std::string IecDecoder::cp56Text(int p) {
    const int ms = u16At(p);
    const int minute = byteAt(p + 2) & 0x3F;
    const bool invalid = (byteAt(p + 2) & 0x80) != 0;
    const int hour = byteAt(p + 3) & 0x1F;
    const int day = byteAt(p + 4) & 0x1F;
    const int month = byteAt(p + 5) & 0x0F;
    // The year octet's 7 bits are an offset from 2000.
    const int year = 2000 + (byteAt(p + 6) & 0x7F);
    const int second = ms / 1000;
    // The day is checked against the month's length for the decoded year, so an impossible day is
    // refused, as are out-of-range hours, minutes and seconds.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour >= 24 || minute >= 60 ||
        second >= 60)
        return "INVALID TIMESTAMP RECEIVED";
    // The timestamp is a whole day count plus the fraction of the day: hour 12, minute 0 and 0 ms
    // add 0.5.
    st_.timestamp = static_cast<double>(daysFromCivil(year, month, day) + 25569) +
                    ((hour * 60 + minute) * 60000.0 + ms) / 86400000.0;
    return formatTime(year, month, day, hour, minute, second, ms % 1000) + (invalid ? " INVALID!" : "");
}

// ---- search and extract

bool IecDecoder::searchMatch() const {
    const auto& sd = s.search;
    const auto& c = sd.criteria;
    // A match needs protocol search mode, the searched type and object address, and the searched
    // address at either end of the link.
    return sd.searchMode == searchProtocol && st_.typeId == c.searchObjectType && st_.currentObjAddr == c.searchIndex &&
           (c.searchAddress == st_.masterAddr || c.searchAddress == st_.remoteAddr);
}

void IecDecoder::extractObject() {
    const auto& ex = s.search.extract;
    // Unlike search, only the remote address is compared, and the texts passed on are the ones
    // decodeElement left for this object.
    if (!ex.extractActive || st_.typeId != ex.extractObjectType || st_.currentObjAddr != ex.extractIndex ||
        st_.remoteAddr != ex.extractAddress)
        return;
    s.add_extractedData(valueText_, st_.typeId, timeText_, qualityText_);
}

}  // namespace pex
