// Series 5 messages as they appear in the trace:
//
//   request   1AAAAAAA | CSOOOOOO | D1 | D2 | check
//             A RTU address (0 = broadcast), O opcode, S aber flag, C cosr flag
//   response  0AAAAAAA | status S0-S7 | COS count | data ... | check
//
//   check     LRC8: xor of the bytes before it (1 byte), or
//             CRC16: CRC-16/ARC of the bytes before it, low byte first (2 bytes)
//
// A response carries no opcode: its length and layout come from the last
// request seen for its address (the poll table). Status bits S1, S2 or S5
// mean no data: the response is the header and the check code only.
#include "protocols/series5/series5Code.h"

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"

namespace pex {

using namespace s5;

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// Left-pads with '0' up to width and never shortens a longer text.
std::string hexDigits(uint32_t v, size_t width) {
    std::string h = byteToHex(v);
    if (h.size() < width) h.insert(0, width - h.size(), '0');
    return h;
}

const char* trueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

// Clears every remembered poll, so a response in a new parse cannot pair with a poll from the
// previous one.
void Series5Decoder::beginParse() { polls_.fill(Poll{}); }

// ---------------------------------------------------------------- framing

int32_t Series5Decoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                     int32_t& extraneousCount) {
    (void)extraneousCount;
    // zd_ and first_ must be set before any byteAt or line call, because both read the trace
    // relative to them.
    zd_ = zd;
    first_ = firstIndex;
    const int32_t available = lastIndex - firstIndex + 1;
    // An empty block decodes nothing; returning 0 leaves the bytes to the driver.
    if (available <= 0) return 0;
    return (byteAt(0) & requestBit) ? decodeRequest(available) : decodeResponse(available);
}

// count is both the number of bytes covered and the offset of the check code that follows them.
std::string Series5Decoder::checkText(int32_t count) {
    if (s.options.series5CRC) {
        const uint16_t calc = crc16Arc(s, zd_, first_, count);
        // The stored CRC is low byte first: bytes 0x34 then 0x12 compare as 0x1234.
        if (calc == (byteAt(count) | byteAt(count + 1) << 8)) return "CRC";
        s.parseStats.countCrcError();
        return "BAD CRC!  Calculated:  0x" + hexDigits(calc, 4);
    }
    const uint8_t calc = xor8(s, zd_, first_, count);
    if (calc == byteAt(count)) return "LRC";
    s.parseStats.countCrcError();
    return "BAD LRC!  Calculated:  0x" + hexDigits(calc, 2);
}

int32_t Series5Decoder::decodeRequest(int32_t available) {
    dir_ = Q;
    s.parseStats.messageDirection(dir_);
    // Without four bytes nothing is remembered and 0 is returned.
    if (available < requestBytes) return 0;
    const uint8_t addr = byteAt(0) & addressMask;
    const uint8_t opcode = byteAt(1) & opcodeMask;
    const uint8_t d1 = byteAt(2), d2 = byteAt(3);
    // The poll is remembered before its length and check code are judged.
    polls_[addr] = {opcode, d1, d2};
    const int32_t checkLen = checkLength();
    // When the check code is missing, 0 is returned but the poll stays in the table for the next
    // response.
    if (available < requestBytes + checkLen) return 0;

    // Computed before any line is written, so a CRC error is counted even though the text appears
    // after the data line.
    const std::string check = checkText(requestBytes);
    // Address 0 is shown as a broadcast rather than as an RTU number.
    line(0, 2,
         (addr == 0 ? std::string("BROADCAST MESSAGE: ") : "RTU: " + num(addr)) + " opcode: " + num(opcode) + " " +
             std::string(opcodeInfo(opcode).name) + ", aber " + trueFalse(byteAt(1) & aberBit) + ", cosr " +
             trueFalse(byteAt(1) & cosrBit));
    requestDataLine(addr, opcode, d1, d2);
    line(requestBytes, checkLen, check);
    s.addline_normal(zd_, dir_, "");
    // Returns the trace index just past the check code.
    return first_ + requestBytes + checkLen;
}

int32_t Series5Decoder::decodeResponse(int32_t available) {
    dir_ = R;
    s.parseStats.messageDirection(dir_);
    if (available < responseHeaderBytes) {
        s.parseStats.countShortMessage();
        return 0;
    }
    const uint8_t addr = byteAt(0) & addressMask;
    const uint8_t status = byteAt(1);
    const uint8_t cosCount = byteAt(2);
    const Poll& poll = polls_[addr];
    // Any of the no-data status bits forces a base length of 4, so the poll table is ignored: with
    // CRC the message is 4 - 1 + 2 = 5 bytes.
    const bool noData = (status & statusNoData) != 0;
    // Opcode 0 is the table's "none" value, so the body shows no fields from the remembered poll.
    const uint8_t opcode = noData ? 0 : poll.opcode;
    const int32_t baseLen = noData ? 4 : baseLength(poll.opcode, poll.d1, poll.d2);
    // A base length of 0 means no usable poll for this address, so the response cannot be sized.
    if (baseLen == 0) {
        // Not counted as a message: the driver shows these bytes as an extraneous block.
        s.addline_normal(zd_, dir_, "Poll not found in datastream, cannot decode");
        return 0;
    }
    const int32_t checkLen = checkLength();
    // baseLen counts a one-byte check code, so it is swapped for the real check length; with CRC
    // and baseLen 10 the message is 11 bytes.
    const int32_t whole = baseLen - 1 + checkLen;
    if (available < whole) {
        s.parseStats.countShortMessage();
        return 0;
    }

    const std::string check = checkText(baseLen - 1);
    std::string header = "rtu: " + num(addr) + ", COS count " + num(cosCount);
    // 255 marks a queue overflow; 64 to 254 are flagged as more than 63.
    if (cosCount == 255)
        header += " (queue overflow)";
    else if (cosCount > 63)
        header += " (>63)";
    line(0, responseHeaderBytes, header + ", message length " + num(whole) + statusBitTexts(status));
    responseBody(addr, opcode, poll, baseLen);
    line(baseLen - 1, checkLen, check);
    s.addline_normal(zd_, dir_, "");
    return first_ + whole;
}

// ---------------------------------------------------------------- message decoding

std::string Series5Decoder::controlPointText(uint8_t d2) const {
    // By pairs, an even D2 closes and an odd one trips the same point: 6 closes point 3, 7 trips
    // point 3.
    if (!s.options.series5ByPairs) return " Control Point " + num(d2);
    // Even control bytes close, odd ones trip; both of a pair share the point number.
    return std::string(d2 % 2 == 0 ? " Energize (Close) Point " : " De-energize (Trip) Point ") + num(d2 / 2);
}

// Writes one line over D1 and D2 (message bytes 2-3), marked when any point hooked from it meets
// the search criteria.
void Series5Decoder::requestDataLine(uint8_t addr, uint8_t opcode, uint8_t d1, uint8_t d2) {
    const dataKind kind = opcodeInfo(opcode).kind;
    std::string text;
    bool match = false;
    switch (opcode) {
        case opAnalogScan:
        case opAccumulatorScan:
        case opStatusScan:
        case opAccumulatorFreeze:
        case opAccumulatorReset:
        case opAccumulatorFreezeReset:
        case opSetpointScan:
            text = "Start point: " + num(d1) + ", count " + num(d2);
            break;
        case opControlSelect:
            // D1 counts in 200 ms steps: 5 gives 1000 ms.
            text = "Timeout to receive operate: " + num(d1 * 200) + " ms." + controlPointText(d2);
            match = hook(kind, addr, d2, 0);
            break;
        case opControlExecute:
        case opControlDirect:
            // Here D1 counts in 50 ms steps instead.
            text = "Operation time: " + num(d1 * 50) + " ms." + controlPointText(d2);
            match = hook(kind, addr, d2, 0);
            break;
        case opCosDump:
        case opTimeTaggedCosDump:
            text = "Number of changes: " + num(d1);
            break;
        case opStatusClear:
            text = "Clearing these RTU bits: " + statusBitTexts(d1);
            break;
        case opDeadband:
            // D1 = 0 addresses all points at once.
            text = d1 != 0 ? "Point: " + num(d1) + ", deadband: " + num(d2) : "ALL POINTS, deadband " + num(d2);
            break;
        case opAnalogChangeDump:
            text = "Number of changes: " + num(d2);
            break;
        case opSoeTimeSync:
            // D1 is the high byte: D1 = 1 and D2 = 2 give 258.
            text = "Counter: " + num(d1 * 256 + d2);
            break;
        case opPulseNoReply:
        case opPulse: {
            // The group is the top two bits of D1, and each timer is a low six bits times 50 ms:
            // D1 = 0x85 gives group 2 and timer1 250 ms.
            const int group = d1 >> 6;
            text = "Group: " + num(group) + std::string(raiseLowerText(d2)) + ", timer1 " + num((d1 & 0x3F) * 50) +
                   " ms. timer2 " + num((d2 & 0x3F) * 50) + " ms.";
            // Both hooks run before being combined, so extraction sees both points of the pair (4
            // and 5 for group 2) even when the first matches.
            const bool first = hook(kind, addr, 2 * group, 0);
            const bool second = hook(kind, addr, 2 * group + 1, 0);
            match = first || second;
            break;
        }
        case opMapboard:
            text = "Point: " + num(d2) + ", state: " + std::string(mapboardStateText(d1));
            match = hook(kind, addr, d2, 0);
            break;
        default:
            // Opcodes with no case here and outside the analog-output range get no data line.
            if (opcode < opAnalogOutputFirst || opcode > opAnalogOutputLast) return;  // no data byte line
            // Analog outputs: channel in the high nibble of D1 (plus 16 per opcode of the group of four),
            // 12-bit value in the low nibble and D2.
            const int channel = (d1 >> 4) + 16 * ((opcode - opAnalogOutputFirst) % 4);
            text = "Channel: " + num(channel) + ", value " + num((d1 & 0x0F) * 256 + d2);
            match = hook(kind, addr, channel, 0);
            break;
    }
    line(2, 2, text, match);
}

// Decodes the bytes between the header and the check code according to the opcode taken from the
// remembered poll.
void Series5Decoder::responseBody(uint8_t addr, uint8_t opcode, const Poll& poll, int32_t baseLen) {
    static const char* const mismatch = "CONTROL RESPONSE DOES NOT MATCH MASTER!";
    static const char* const correct = "Correct control response";
    if (echoesControl(opcode)) {
        // A control response echoes the poll's D1 and D2 in bytes 3-4.
        line(3, 2, byteAt(3) == poll.d1 && byteAt(4) == poll.d2 ? correct : mismatch);
        return;
    }
    switch (opcode) {
        case opMapboard:
            // The mapboard echo repeats the opcode itself, then D1 and D2.
            line(3, 3, byteAt(3) == opMapboard && byteAt(4) == poll.d1 && byteAt(5) == poll.d2 ? correct : mismatch);
            break;
        case opStatusClear:
            line(3, 1, "Error bits returned by RTU: ");
            // The four error bytes are message bytes 4 to 7, each decoded by its own index.
            for (int k = 0; k < 4; ++k) line(4 + k, 1, errorBitTexts(k, byteAt(4 + k)));
            break;
        case opConfiguration:
            line(3, 1, "Analog count: " + num(byteAt(3)));
            line(4, 1, "Status count: " + num(byteAt(4)));
            line(5, 1, "Accums count: " + num(byteAt(5)));
            break;
        case opAnalogChangeCount:
            line(3, 1, "Analog changes: " + num(byteAt(3)));
            break;
        case opAnalogScan:
        case opAccumulatorScan:
        case opStatusScan:
        case opCosDump:
        case opAnalogChangeDump:
        case opSetpointScan:
        case opTimeTaggedCosDump:
            // baseLen minus the 3-byte header and the one check byte it counts leaves the data
            // length; baseLen 4 leaves no data.
            dataLines(addr, opcode, poll.d1, baseLen - 4);
            break;
        default:
            break;
    }
}

// Items of the data that starts at message byte 3; points of the scans count up from the poll's start point.
void Series5Decoder::dataLines(uint8_t addr, uint8_t opcode, uint8_t firstPoint, int32_t dataLen) {
    // Item sizes: a status scan packs 8 points into each byte, a COS dump is point and state, an
    // analog change is point and a 16-bit value, and a time-tagged entry adds a 16-bit tick.
    int32_t itemSize = 2;
    if (opcode == opStatusScan) itemSize = 1;
    if (opcode == opAnalogChangeDump) itemSize = 3;
    if (opcode == opTimeTaggedCosDump) itemSize = 4;
    int32_t point = firstPoint;
    // Integer division drops a trailing partial item, so no byte past the data is read.
    for (int32_t item = 0; item < dataLen / itemSize; ++item) {
        const int32_t o = responseHeaderBytes + item * itemSize;
        const uint8_t b0 = byteAt(o);
        std::string text;
        bool match = false;
        switch (opcode) {
            case opAnalogScan: {
                const int16_t v = s.traceInt16(zd_, first_ + o, false);
                text = "AI: " + num(point) + "=" + num(v);
                match = hook(dataAnalog, addr, point++, v);
                break;
            }
            case opAccumulatorScan:
            case opSetpointScan: {
                const uint16_t v = s.traceUInt16(zd_, first_ + o, false);
                text = (opcode == opAccumulatorScan ? "ACC: " : "AO: ") + num(point) + "=" + num(v);
                match = hook(opcode == opAccumulatorScan ? dataAccumulator : dataAnalogOutput, addr, point++, v);
                break;
            }
            case opStatusScan:
                text = "DI: ";
                // Bits are listed from 7 down, so a byte read at start point 10 shows points 17 to
                // 10.
                for (int bit = 7; bit >= 0; --bit) {
                    const int state = (b0 >> bit) & 1;
                    text += spacePadInt(point + bit, 3) + "=" + num(state) + (bit > 0 ? ", " : "");
                    // The hook is called before the "or", so every bit is extracted even after one
                    // has matched.
                    match = hook(dataStatus, addr, point + bit, state) || match;
                }
                // The next status byte carries the next eight points.
                point += 8;
                break;
            case opCosDump:
                text = "DI: " + num(b0) + "=" + num(byteAt(o + 1));
                // In a dump, the point number is the first item byte, not a count from the poll's
                // start point.
                match = hook(dataStatus, addr, b0, byteAt(o + 1));
                break;
            case opAnalogChangeDump: {
                const int16_t v = s.traceInt16(zd_, first_ + o + 1, false);
                text = "AI: " + num(b0) + "=" + num(v);
                match = hook(dataAnalog, addr, b0, v);
                break;
            }
            default:  // time tagged COS queue dump
                // Bytes 1-2 hold the tick and byte 3 the state.
                text = "DI: " + num(b0) + " tick " + num(s.traceUInt16(zd_, first_ + o + 1, false)) + " = " +
                       num(byteAt(o + 3));
                match = hook(dataStatus, addr, b0, byteAt(o + 3));
                break;
        }
        line(o, itemSize, text, match);
    }
}

// ---------------------------------------------------------------- search and extract

bool Series5Decoder::hook(dataKind kind, uint8_t addr, int32_t point, int64_t value) {
    // Opcodes without a data kind never extract or match.
    if (kind == kindNone) return false;
    const auto& ex = s.search.extract;
    // Extraction is independent of the search: a point can be extracted without matching, and the
    // reverse.
    if (ex.extractActive && kind == ex.extractDataKind && point == ex.extractIndex && addr == ex.extractAddress)
        s.add_extractedData(value);
    const auto& c = s.search.criteria;
    return s.search.searchMode == searchProtocol && kind == c.searchDataKind && point == c.searchIndex &&
           addr == c.searchAddress;
}

// ---------------------------------------------------------------- lines

void Series5Decoder::line(int32_t offset, int32_t count, std::string_view text, bool match) {
    // Padding the hex to hexColumnWidth lines up every text column whatever the byte count.
    std::string out = padRight(s.bytesToHexText(zd_, first_ + offset, count), hexColumnWidth, 2);
    out += text;
    s.emitLine(zd_, dir_, out, match);
}

}  // namespace pex
