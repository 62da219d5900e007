// VANCOMM decoder.
//
// Request (N + 2 bytes, N = high nibble of byte 1):
//
//   0      sync 0xFE
//   1      bits 4-7 N: bytes from byte 1 up to the last one before the BCH
//   2      RTU address
//   3      bits 0-5 dataset code, bit 6 NRP, bit 7 ACK
//   4      start (point, group or accumulator), or point/group of a control
//   5      count, or first control data byte
//   6      second control data byte
//   N+1    BCH over bytes 1..N
//
// Response: sync 0xFD, then blocks of N + 1 bytes (N = high nibble of the
// header):
//
//   0      header: bits 4-7 N, bit 2 another block follows, bit 1 CDC
//   1..N-1 contents; in the first block: RTU address, RTU status
//          (bit 5 gfa, 4 rst, 3 scd, 2 v24, 1 ise, 0 ack), then data
//   N      BCH over block bytes 0..N-1
//
// A trace of inverted, bit-reversed bytes shows the syncs as 0x80 and 0x40;
// such a trace is turned back in place from its sync byte on.
#include "protocols/vancomm/VancommCode.h"

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"

namespace pex {

using namespace vancomm;

namespace {

bool isSync(uint8_t b) {
    return b == requestSync || b == responseSync || b == invertedRequestSync || b == invertedResponseSync;
}

// Request bytes N must reach for the parameter line of a dataset.
int requestDataBytes(uint8_t code) {
    if ((code >= dsAnalog0 && code <= dsAnalog384) || (code >= dsStatusAll && code <= dsStatusRbe) ||
        code == dsAccum16 || code == dsAccum32)
        return 5;
    if (code == dsAoSelect || code == dsAoDirect || code == dsRaiseLower || code == dsRelaySelect ||
        code == dsRelayDirect)
        return 6;
    return 3;  // address and dataset
}

bool isControl(uint8_t code) { return code >= dsAoSelect && code <= dsRelayDirect; }

}  // namespace

void VancommDecoder::beginParse() {
    polls_.fill(Poll{});
    zd_ = Q;
    msg_ = 0;
    rtu_ = 0;
    points_ = 0;
    rbeTwoBit_ = false;
}

uint8_t VancommDecoder::byteAt(int32_t i) const { return s.traceValue(zd_, i); }

// ---- framing

int32_t VancommDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                     int32_t& extraneousCount) {
    extraneousCount = 0;
    zd_ = zd;
    int32_t sync = -1;
    for (int32_t i = firstIndex; i <= lastIndex; ++i)
        if (isSync(byteAt(i))) {
            sync = i;
            break;
        }
    if (sync < 0 || sync == lastIndex) return 0;
    if (sync > firstIndex) {
        extraneousCount = sync - firstIndex;
        return 0;
    }
    const uint8_t first = byteAt(firstIndex);
    if (first == invertedRequestSync || first == invertedResponseSync)
        for (int32_t i = firstIndex; i <= lastIndex; ++i)
            if (byteRecord* r = s.traceBytePtr(zd, i)) r->binaryV = invertedBitReverse(r->binaryV);

    msg_ = firstIndex;
    s.parseStats.messageDirection(byteAt(firstIndex) == requestSync ? Q : R);
    return byteAt(firstIndex) == requestSync ? decodeRequest(firstIndex, lastIndex)
                                             : decodeResponse(firstIndex, lastIndex);
}

std::string VancommDecoder::bchText(int32_t index, int n, bool& ok) const {
    const uint8_t calc = crc8Vancomm(s, zd_, index, n);
    ok = calc == byteAt(index + n);
    return ok ? " BCH OKAY" : " BCH ERROR, CALC = " + byteToHex(calc);
}

int32_t VancommDecoder::writeShort(directionType dir, int32_t from, int32_t last, int need) {
    const int32_t have = last - from + 1;
    s.addline_normal(zd_, dir,
                     s.bytesToHexText(zd_, from, have) + " SHORT (needs " + std::to_string(need) + " bytes, has " +
                         std::to_string(have) + ")",
                     from, have);
    s.parseStats.countShortMessage();
    return last + 1;
}

int32_t VancommDecoder::decodeRequest(int32_t start, int32_t lastIndex) {
    const int n = byteAt(start + 1) >> 4;
    const int32_t end = start + n + 1;  // the BCH
    if (end > lastIndex) return writeShort(Q, start, lastIndex, n + 2);
    const uint8_t code = n >= 3 ? byteAt(start + 3) & datasetMask : 0;
    const int needed = requestDataBytes(code);
    if (n < needed) return writeShort(Q, start, end, needed + 2);

    bool ok;
    const std::string bch = bchText(start + 1, n, ok);
    const uint8_t address = byteAt(start + 2);
    const uint8_t flags = byteAt(start + 3);
    polls_[address] = Poll{code, (n >= 4 ? byteAt(start + 4) : 0) + startOffset(code)};

    s.addline_normal(zd_, Q, s.bytesToHexText(zd_, start, n + 2) + bch, start, n + 2);
    if (!ok) s.parseStats.countCrcError();
    s.addline_blank();
    s.addline_normal(zd_, Q,
                     "rtu: " + std::to_string(address) + " : " + datasetName(code) +
                         ((flags & ackBit) ? " (ACK)" : "") + ((flags & nrpBit) ? " (NRP)" : ""));
    writeRequestParameters(code, start);
    return end + 1;
}

int32_t VancommDecoder::decodeResponse(int32_t start, int32_t lastIndex) {
    int32_t h = start + 1;
    int n = byteAt(h) >> 4;
    // The first block holds the address and the status before its data.
    if (h + n > lastIndex) return writeShort(R, start, lastIndex, n + 2);
    if (n < 3) return writeShort(R, start, h + n, 5);

    rtu_ = byteAt(start + 2);
    const Poll poll = polls_[rtu_];
    // Control responses read message bytes 5-7.
    if (isControl(poll.dataset) && n < 7) return writeShort(R, start, h + n, 9);

    const uint8_t status = byteAt(start + 3);
    std::string line = "rtu: " + std::to_string(rtu_);
    for (int bit = 5; bit >= 0; --bit)
        line += std::string(" ") + std::string(statusBitNames[5 - bit]) + ": " + ((status >> bit) & 1 ? "1" : "0");
    s.addline_normal(zd_, R, line);
    s.addline_blank();

    points_ = 0;
    rbeTwoBit_ = false;
    bool bchError = false;
    for (bool firstBlock = true;; firstBlock = false) {
        const uint8_t header = byteAt(h);
        const Block b{firstBlock ? start + 4 : h + 1, h + n - 1, (header & cdcBit) != 0};
        bool ok;
        const std::string bch = bchText(h, n, ok);
        bchError = bchError || !ok;
        const int32_t from = firstBlock ? start : h;
        const int count = firstBlock ? n + 2 : n + 1;
        s.addline_normal(zd_, R, s.bytesToHexText(zd_, from, count) + (b.cdc ? "  CDC=TRUE" : "") + bch, from, count);
        if (poll.dataset == 0) {
            s.addline_normal(zd_, R, "Poll not in datastream, cannot decode");
            s.addline_blank();
        }
        decodeBlockData(poll, b);
        s.addline_blank();

        const int32_t next = h + n + 1;
        if (!(header & moreBlocksBit) || next > lastIndex) {
            if (bchError) s.parseStats.countCrcError();
            return next;
        }
        h = next;
        n = byteAt(h) >> 4;
        // A later block needs its header and its BCH at least.
        if (h + n > lastIndex) return writeShort(R, h, lastIndex, n + 1);
        if (n < 1) return writeShort(R, h, h, 2);
    }
}

// ---- message decoding

void VancommDecoder::writeRequestParameters(uint8_t code, int32_t start) {
    // Only the bytes a dataset's line shows are read: the request may end before byte 6.
    auto b = [&](int i) { return byteAt(start + i); };
    auto first = [&] { return std::to_string(b(4) + startOffset(code)); };
    std::string text;
    if (code >= dsAnalog0 && code <= dsAnalog384)
        text = "Start analog " + first() + " analog count " + std::to_string(b(5));
    else if (code >= dsStatusAll && code <= dsStatusRbe)
        text = "Start status group " + first() + "  group count " + std::to_string(b(5));
    else if (code == dsAccum16 || code == dsAccum32)
        text = "Start accum " + first() + " accum count " + std::to_string(b(5));
    else if (code == dsAoSelect || code == dsAoDirect)
        text = "AO " + std::to_string(b(4)) + " value " + std::to_string(b(5) * 256 + b(6));
    else if (code == dsRaiseLower)
        text = "R/L Group: " + std::to_string(b(4)) + " R/L data: " + raiseLowerList(b(5), b(6));
    else if (code == dsRelaySelect || code == dsRelayDirect)
        text = "DO Group: " + std::to_string(b(4)) + " relay(s): " + relayList(b(5), b(6), s.options.vancommHarris);
    else
        return;
    s.addline_normal(zd_, Q, text);
}

void VancommDecoder::decodeBlockData(const Poll& poll, const Block& b) {
    switch (poll.dataset) {
        case dsAnalog0:
        case dsAnalog128:
        case dsAnalog256:
        case dsAnalog384:
            writeAnalogs(poll, b);
            return;
        case dsStatusAll:
        case dsStatusMomentary:
        case dsStatusLatching:
            writeStatusGroups(poll, b, false);
            return;
        case dsStatusMemory:
            writeStatusGroups(poll, b, true);
            return;
        case dsStatusRbe:
            writeRbeItems(b);
            return;
        case dsAccum16:
            writeAccumulators(poll, b, 2);
            return;
        case dsAccum32:
            writeAccumulators(poll, b, 4);
            return;
        case dsReadInternal:
            writeInternalStatus(b);
            return;
        case dsClearAccum:
        case dsDefrostAccum:
        case dsFreezeAccum:
        case dsFreezeClearAccum:
        case dsStatusAck:
        case dsUnitRestart:
        case dsResetInternal:
        case dsPoll:
            s.addline_normal(zd_, R, "Special Command:  Acknowledge from RTU");
            s.addline_blank();
            return;
        default:
            if (isControl(poll.dataset)) {
                writeControlResponse(poll.dataset);
                return;
            }
            s.addline_normal(zd_, R, notDecodedText(poll.dataset));
            s.addline_blank();
            return;
    }
}

// Groups of three bytes hold two signed 12-bit values, the first in b0 and the
// high nibble of b1; a last group of two bytes holds one.
void VancommDecoder::writeAnalogs(const Poll& poll, const Block& b) {
    std::string text = "ANALOG: ";
    bool matched = false;
    auto add = [&](uint32_t raw) {
        const int32_t point = poll.start + points_++;
        const int32_t value = signed12(raw);
        text += std::to_string(point) + "=" + std::to_string(value) + " ";
        matched |= reportValue(dataAnalog, point, 0, value);
    };
    int32_t p = b.first;
    for (; b.last - p + 1 >= 3; p += 3) {
        add(static_cast<uint32_t>(byteAt(p)) << 4 | byteAt(p + 1) >> 4);
        add(static_cast<uint32_t>(byteAt(p + 1) & 0x0F) << 8 | byteAt(p + 2));
    }
    if (b.last - p + 1 == 2) add(static_cast<uint32_t>(byteAt(p)) << 4 | byteAt(p + 1) >> 4);
    writeLine(text, matched);
}

void VancommDecoder::writeStatusGroups(const Poll& poll, const Block& b, bool twoBit) {
    for (int32_t p = b.first; p + 1 <= b.last; p += 2)
        writeStatusLine(poll.start + points_++, s.traceUInt16(zd_, p, false), twoBit);
}

// Report-by-exception: with CDC set the first data byte says whether the
// items of this and later blocks are 2-bit (1) or 1-bit groups.
void VancommDecoder::writeRbeItems(const Block& b) {
    int32_t p = b.first;
    if (b.cdc && p <= b.last) rbeTwoBit_ = byteAt(p++) == 1;
    for (; p + 2 <= b.last; p += 3) {
        writeStatusLine(byteAt(p), s.traceUInt16(zd_, p + 1, false), rbeTwoBit_);
        ++points_;
    }
}

// 1-bit: point i is word bit 15 - i. 2-bit: point i has its state in bit
// 15 - 2i and its memory in bit 14 - 2i.
void VancommDecoder::writeStatusLine(int32_t group, uint16_t word, bool twoBit) {
    std::string text = twoBit ? "2-BIT STATUS: " : "1-BIT STATUS: ";
    bool matched = false;
    const int points = twoBit ? 8 : 16;
    for (int i = 0; i < points; ++i) {
        const int bit = twoBit ? 15 - 2 * i : 15 - i;
        const bool state = (word >> bit) & 1;
        text += std::to_string(group) + "." + std::to_string(i) + "=" + (state ? "1" : "0");
        if (twoBit) text += ((word >> (bit - 1)) & 1) ? "+" : "-";
        text += " ";
        matched |= reportBit(group, i, state);
    }
    writeLine(text, matched);
}

void VancommDecoder::writeAccumulators(const Poll& poll, const Block& b, int width) {
    std::string text = width == 2 ? "16-BIT ACCUM: " : "32-BIT ACCUM: ";
    bool matched = false;
    for (int32_t p = b.first; p + width - 1 <= b.last; p += width) {
        const int32_t point = poll.start + points_++;
        const uint32_t value = width == 2 ? s.traceUInt16(zd_, p, false) : s.traceUInt32(zd_, p, false);
        text += std::to_string(point) + "=" + std::to_string(value) + " ";
        matched |= reportValue(dataAccumulator, point, 0, value);
    }
    writeLine(text, matched);
}

void VancommDecoder::writeInternalStatus(const Block& b) {
    if (b.last - b.first + 1 < 4) return;
    const uint16_t r1 = s.traceUInt16(zd_, b.first, false), r2 = s.traceUInt16(zd_, b.first + 2, false);
    bool matched = reportValue(dataAnalog, firstInternalRegister, 0, r1);
    matched |= reportValue(dataAnalog, secondInternalRegister, 0, r2);
    points_ += 2;
    writeLine(" First status register =" + std::to_string(r1) + " " + " Second status register =" + std::to_string(r2),
              matched);
}

// The point or group and the two data bytes are message bytes 5-7.
void VancommDecoder::writeControlResponse(uint8_t code) {
    const uint8_t b5 = byteAt(msg_ + 5), b6 = byteAt(msg_ + 6), b7 = byteAt(msg_ + 7);
    const std::string rtu = "RTU " + std::to_string(rtu_);
    std::string text;
    if (code == dsRaiseLower)
        text = rtu + " Raise/Lower response:   point: " + std::to_string(b5) + "  R/L data " + raiseLowerList(b6, b7);
    else if (code >= dsRelaySelect)
        text = rtu + " Control response:   group: " + std::to_string(b5) + " relay(s): " +
               relayList(b6, b7, s.options.vancommHarris);
    else
        text = rtu + " Analog control response:  point: " + std::to_string(b5) + " value " +
               std::to_string(b6 * 256 + b7);
    s.addline_normal(zd_, R, text);
}

// ---- search and extract

bool VancommDecoder::searchMatch(dataKind kind, int32_t index, int32_t sub) const {
    const auto& c = s.search.criteria;
    return s.search.searchMode == searchProtocol && kind == c.searchDataKind && index == c.searchIndex &&
           sub == c.searchSubIndex && rtu_ == c.searchAddress;
}

bool VancommDecoder::extractMatch(dataKind kind, int32_t index, int32_t sub) const {
    const auto& ex = s.search.extract;
    return ex.extractActive && kind == ex.extractDataKind && index == ex.extractIndex && sub == ex.extractSubIndex &&
           rtu_ == ex.extractAddress;
}

bool VancommDecoder::reportValue(dataKind kind, int32_t index, int32_t sub, int64_t value) {
    if (extractMatch(kind, index, sub)) s.add_extractedData(value);
    return searchMatch(kind, index, sub);
}

// A status row holds the bit text, which is also the value its EGU is taken from.
bool VancommDecoder::reportBit(int32_t group, int32_t point, bool bit) {
    if (extractMatch(dataStatus, group, point)) {
        s.search.match.extractValueText = bit ? "1" : "0";
        s.add_extractedData(s.search.match.extractValueText);
    }
    return searchMatch(dataStatus, group, point);
}

void VancommDecoder::writeLine(const std::string& text, bool matched) {
    if (matched) {
        s.search.searchMatchFound = true;
        s.addline_with_match_indicator(zd_, R, text, 0, 0);
    } else {
        s.addline_normal(zd_, R, text);
    }
}

}  // namespace pex
