// AB CIP decoder.
//
// Message kinds, by the first word (bytes 0-1, all values least significant first):
//
//   10 06   DF1 acknowledgement; the whole block
//   10 02   DF1 frame: DLE STX, destination, source, command, STS, TNS (2),
//           function, extra, CIP message at 10, DLE ETX, BCC. A 10 10 inside
//           stands for one 0x10; offsets count the unstuffed bytes.
//   n 00 02 80 08 00   EtherNet/IP class 1 I/O (UDP 2222): common packet format
//           without encapsulation: 0 item count, 2 Sequenced Address item
//           (type 0x8002, length 8: connection id 4, sequence 4), 14 Connected
//           Data item (type 0x00B1, length L: CIP sequence count 2, I/O data)
//   other   EtherNet/IP encapsulation: 24-byte header + "length" bytes
//             0 command  2 length  4 session handle  8 status  12 sender context (8)
//            20 options
//           SendRRData (111) and Send Unit Data (112), common packet format:
//            24 interface handle (4)  28 timeout  30 item count  32 address type
//            34 address length
//            111: 36 data type  38 data length  40 CIP message; a request's is
//                 mostly an Unconnected Send: 40 service 0x52, path 20 06 24 01,
//                 priority, timeout ticks, 48 embedded length L, 50 embedded
//                 message, pad to even length, route path size (words), reserved,
//                 route path
//            112: 36 connection id (4)  40 data type  42 data length
//                 44 sequence count  46 CIP message
//
// CIP message: a Multiple Service Packet (0x0A, path 20 02 24 01, count,
// offsets from the count field, services), or one service. A request service is
// code, path words W, 2W path bytes (symbolic and logical segments), service
// fields; a reply service is code | 0x80, reserved, general status, n status
// words, service fields.
#include "protocols/abcip/abcipCode.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/StringUtils.h"
#include "core/session.h"

namespace pex {

using namespace abcip;

namespace {

std::string quoted(std::string_view label, uint64_t value, std::string_view suffix = "'") {
    std::string t(label);
    t += std::to_string(value);
    t += suffix;
    return t;
}

std::string itemSeparator(int index, bool reply) {
    return "Item " + std::to_string(index) + (reply ? "   " : "") + std::string(itemDashes);
}

}  // namespace

void AbcipDecoder::beginParse() { elementCounts_.clear(); }

// ---- framing

int32_t AbcipDecoder::parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                   int32_t& extraneousCount) {
    extraneousCount = 0;
    const int32_t available = lastIndex - firstIndex + 1;
    if (available <= 0) return 0;
    const directionType blockDir = s.traceByte(zd, firstIndex).dir;
    request_ = blockDir == Q;
    dir_ = request_ ? Q : R;
    const int32_t count = takeMessage(zd, firstIndex, available);
    // A message cut by the end of its block is shown as far as it goes.
    if (!whole_) s.parseStats.failMessage();
    s.emitHexBlock(zd, blockDir, firstIndex, "", count);
    decodeMessage();
    return firstIndex + count;
}

int32_t AbcipDecoder::takeMessage(directionType zd, int32_t first, int32_t available) {
    etx_ = -1;
    int32_t count = available;
    whole_ = available >= 2;
    if (available >= 2) {
        const uint16_t word = s.traceUInt16(zd, first, true);
        if (word == df1Stx) return takeDf1Frame(zd, first, available);
        if (isIoPacket(zd, first, available)) {
            // the items, each type 2 | length 2 | data
            int64_t end = 2;
            for (uint16_t i = 0; i < word && end + 4 <= available; ++i)
                end += 4 + s.traceUInt16(zd, first + static_cast<int32_t>(end) + 2, true);
            whole_ = available >= end;
            count = static_cast<int32_t>(std::min<int64_t>(available, end));
        } else if (word != df1Ack) {
            const int32_t size = available >= 4 ? encapHeaderSize + s.traceUInt16(zd, first + 2, true) : maxInt32;
            whole_ = available >= size;
            count = std::min(available, size);
        }
    }
    buf_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) buf_[static_cast<size_t>(i)] = s.traceValue(zd, first + i);
    n_ = count;
    return count;
}

// The frame runs to the first DLE ETX that is not the second half of a
// stuffed 10 10, and one BCC byte; without DLE ETX to the end of the block.
int32_t AbcipDecoder::takeDf1Frame(directionType zd, int32_t first, int32_t available) {
    buf_.clear();
    int32_t i = 0;
    while (i < available) {
        const uint8_t b = s.traceValue(zd, first + i);
        const uint8_t next = i + 1 < available ? s.traceValue(zd, first + i + 1) : 0;
        if (b == dle && i + 1 < available && next == dle) {
            buf_.push_back(dle);
            i += 2;
            continue;
        }
        if (b == dle && i + 1 < available && next == etx) {
            etx_ = static_cast<int>(buf_.size());
            buf_.push_back(dle);
            buf_.push_back(etx);
            i += 2;
            if (i < available) buf_.push_back(s.traceValue(zd, first + i++));
            break;
        }
        buf_.push_back(b);
        ++i;
    }
    n_ = static_cast<int>(buf_.size());
    whole_ = etx_ >= 0 && n_ > etx_ + 2;  // DLE ETX and the BCC
    return i;
}

// ---- field lines

uint64_t AbcipDecoder::num(int p, int size) const {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | at(p + i);
    return v;
}

void AbcipDecoder::fieldLine(int32_t index, int p, int size, std::string_view text) {
    std::string hex;
    for (int i = 0; i < size; ++i) {
        if (i > 0) hex += ' ';
        hex += byteToHex(at(p + i));
    }
    s.emitFieldLine(dir_, index, hex, text);
}

void AbcipDecoder::separator(std::string_view text) { s.emitFieldLine(dir_, -1, "", text); }

bool AbcipDecoder::textField(int& p, int limit, int size, std::string_view text) {
    if (!fits(p, size, limit)) return false;
    fieldLine(p, p, size, text);
    p += size;
    return true;
}

bool AbcipDecoder::valueField(int& p, int limit, const FieldDef& f) {
    return textField(p, limit, f.size, quoted(f.label, num(p, f.size), f.suffix));
}

bool AbcipDecoder::fields(int& p, int limit, std::span<const FieldDef> defs) {
    for (const FieldDef& f : defs)
        if (!valueField(p, limit, f)) return false;
    return true;
}

bool AbcipDecoder::statusField(int& p, int limit, int size, std::string_view label) {
    return textField(p, limit, size,
                     std::string(label) + std::string(statusText(static_cast<uint32_t>(num(p, size)))) + "'");
}

// ---- envelopes

void AbcipDecoder::decodeMessage() {
    if (n_ < 2) return;  // a lone byte shows only its hex line
    const auto word = static_cast<uint16_t>(num(0, 2));
    const std::string side = request_ ? "[QUERY] " : "[REPLY] ";
    if (word == df1Ack) {
        fieldLine(0, 0, 2, side + "DF1 ACK");
        return;
    }
    if (word == df1Stx) {
        df1Frame();
        return;
    }
    if (n_ >= 6 && num(2, 2) == itemSequencedAddress && num(4, 2) == 8) {
        ioPacket(side);
        return;
    }
    fieldLine(0, 0, 2, side + "SCC '" + std::string(commandName(word)) + "'");
    int p = 2;
    switch (word) {
        case cmdRegisterSession:
        case cmdUnRegisterSession:
            if (encapsulationHeader(p)) fields(p, n_, sessionFields);
            break;
        case cmdSendRRData:
            if (encapsulationHeader(p)) sendRRData(p);
            break;
        case cmdSendUnitData:
            if (encapsulationHeader(p)) sendUnitData(p);
            break;
        default:
            break;
    }
}

// Bytes 2-23; a reply has no options line.
bool AbcipDecoder::encapsulationHeader(int& p) {
    if (!valueField(p, n_, {2, "CS rdata Length '"}) || !valueField(p, n_, {4, "Session Handle '"}) ||
        !statusField(p, n_, 4, "Status '") ||
        !textField(p, n_, 8, "Sender Context '" + std::to_string(static_cast<int64_t>(num(p, 8))) + "'"))
        return false;
    if (request_) return valueField(p, n_, {4, "Option '"});
    p += 4;
    return true;
}

void AbcipDecoder::sendRRData(int p) {
    if (!fields(p, n_, cpfFields) || !fields(p, n_, rrDataFields)) return;
    if (!request_) {
        cipReply(rrDataCipOffset, n_);
        return;
    }
    // Anything but an Unconnected Send is the CIP message itself.
    if (!fits(p, 1, n_)) return;
    if (at(p) != svcUnconnectedSend) {
        cipRequest(p, n_, false);
        return;
    }
    if (!fields(p, n_, unconnectedSendFields)) return;
    const int embedded = static_cast<int>(num(rrDataEmbeddedOffset - 2, 2));
    cipRequest(rrDataEmbeddedOffset, std::min(rrDataEmbeddedOffset + embedded, n_), true);
    routePath(rrDataEmbeddedOffset + embedded, (embedded & 1) != 0);
}

void AbcipDecoder::sendUnitData(int p) {
    if (!fields(p, n_, cpfFields) || !fields(p, n_, unitDataFields)) return;
    if (request_)
        cipRequest(unitDataCipOffset, n_, false);
    else
        cipReply(unitDataCipOffset, n_);
}

// Class 1 I/O: the Sequenced Address item, then the data items; the data of
// a Connected Data item starts with its CIP sequence count.
void AbcipDecoder::ioPacket(const std::string& side) {
    const auto count = static_cast<int>(num(0, 2));
    int p = 0;
    if (!textField(p, n_, 2, side + "Class 1 I/O Item Count '" + std::to_string(count) + "'") ||
        !textField(p, n_, 2, "Address Type '" + std::to_string(itemSequencedAddress) + "' (Sequenced Address)") ||
        !fields(p, n_, sequencedAddressFields))
        return;
    for (int item = 1; item < count && fits(p, 4, n_); ++item) {
        const auto type = static_cast<uint16_t>(num(p, 2));
        const int length = static_cast<int>(num(p + 2, 2));
        textField(p, n_, 2,
                  "Data Type '" + std::to_string(type) + "'" + (type == itemConnectedData ? " (Connected Data)" : ""));
        valueField(p, n_, {2, "Data Length '"});
        const int end = std::min(p + length, n_);
        if (type == itemConnectedData && !valueField(p, end, {2, "CIP Sequence Count '"})) return;
        std::string label =
            (type == itemConnectedData ? "I/O Data (" : "Item Data (") + std::to_string(end - p) + " bytes)";
        while (p < end) {
            const int chunk = std::min(8, end - p);
            textField(p, end, chunk, label);
            label.clear();
        }
    }
}

bool AbcipDecoder::isIoPacket(directionType zd, int32_t first, int32_t available) const {
    return available >= 6 && s.traceUInt16(zd, first, true) >= 1 &&
           s.traceUInt16(zd, first + 2, true) == itemSequencedAddress && s.traceUInt16(zd, first + 4, true) == 8;
}

// Route path of an Unconnected Send, after the embedded message and its pad byte.
void AbcipDecoder::routePath(int p, bool padded) {
    if (padded && !textField(p, n_, 1, "Pad Byte")) return;
    const auto words = static_cast<int>(num(p, 2));
    if (!valueField(p, n_, {2, "Route Path block_size '"})) return;
    if (words == 1 || words == 2 || words == 4)
        textField(p, n_, 2 * words, "Route");
    else
        s.emitFieldLine(dir_, p, "", "Invalid Number of Route Words: " + std::to_string(words));
}

// The CIP message ends at the DLE ETX; the ending keeps its place whatever the message holds.
void AbcipDecoder::df1Frame() {
    const int end = etx_ >= 0 ? etx_ : n_;
    int p = 0;
    if (textField(p, end, 2, "DF1 Start Message") && fields(p, end, df1HeaderFields)) {
        if (request_)
            multipleRequest(df1CipOffset, end);
        else
            multipleReply(df1CipOffset, end);
    }
    if (etx_ < 0) return;
    p = etx_;
    if (textField(p, n_, 2, "DF1 Ending")) valueField(p, n_, {1, "BCC '"});
}

// ---- CIP messages

// A Multiple Service Packet, or one request service with index 1.
void AbcipDecoder::cipRequest(int start, int end, bool showServiceData) {
    if (!fits(start, 1, end)) return;
    if (at(start) == svcMultiple) {
        multipleRequest(start, end);
        return;
    }
    int p = start;
    requestService(p, end, 1);
    if (showServiceData) serviceData(p, end);
}

// A Multiple Service Packet reply, or one reply service with index 1; a
// first byte below 0x80 is no reply.
void AbcipDecoder::cipReply(int start, int end) {
    if (!fits(start, 1, end)) return;
    const uint8_t code = at(start);
    if (code == (svcMultiple | replyBit)) {
        multipleReply(start, end);
    } else if (code >= replyBit) {
        int p = start;
        replyService(p, end, 1);
    }
}

void AbcipDecoder::multipleRequest(int m, int end) {
    int p = m;
    if (fields(p, end, multipleRequestFields)) items(p - 2, end, false);
}

void AbcipDecoder::multipleReply(int r, int end) {
    int p = r;
    uint8_t status;
    int words;
    if (!replyHeader(p, end, "Multiple Packet Service Reply '", "Service Additional Status Words '", status, words))
        return;
    p += 2 * words;  // additional status words are not shown
    const int countAt = p;
    if (valueField(p, end, {2, "Num Services Packs '"})) items(countAt, end, true);
}

// The offset table after the service count, then each service between its
// start and the nearest valid start after it (or the packet's end).
void AbcipDecoder::items(int countAt, int end, bool reply) {
    const auto count = static_cast<int>(num(countAt, 2));
    int p = countAt + 2;
    if (!fits(p, 2 * count, end)) {
        // The table does not fit: show what does, then stop.
        for (int k = 1; fits(p, 2, end); ++k)
            textField(p, end, 2, quoted("Offset '", num(p, 2), "' for service '") + std::to_string(k) + "'");
        return;
    }
    std::vector<int> starts;
    starts.reserve(static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k) {
        starts.push_back(countAt + static_cast<int>(num(p, 2)));
        textField(p, end, 2, quoted("Offset '", num(p, 2), "' for service '") + std::to_string(k) + "'");
    }
    const int tableEnd = p;
    auto valid = [&](int start) { return start >= tableEnd && start < end; };
    std::vector<int> sorted;
    std::copy_if(starts.begin(), starts.end(), std::back_inserter(sorted), valid);
    std::sort(sorted.begin(), sorted.end());

    for (int k = 1; k <= count; ++k) {
        separator(itemSeparator(k, reply));
        const int start = starts[static_cast<size_t>(k - 1)];
        if (!valid(start)) {
            const auto offset = static_cast<uint64_t>(start - countAt);
            s.emitFieldLine(dir_, start, "", quoted("Invalid service offset '", offset));
            continue;
        }
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
        service(start, next == sorted.end() ? end : *next, k);
    }
    separator(reply ? "Items End " + std::string(itemDashes) : "Items End  " + std::string(itemDashes));
}

// A service of a Multiple Service Packet; bytes its fields do not cover are "Service Data".
void AbcipDecoder::service(int start, int bound, int index) {
    int p = start;
    if (at(start) < replyBit)
        requestService(p, bound, index);
    else
        replyService(p, bound, index);
    serviceData(p, bound);
}

void AbcipDecoder::serviceData(int p, int bound) {
    if (p < bound) textField(p, bound, bound - p, quoted("Service Data '", static_cast<uint64_t>(bound - p)));
}

// ---- services

void AbcipDecoder::requestService(int& p, int bound, int index) {
    const uint8_t code = at(p);
    if (!textField(p, bound, 1, quoted(requestServiceLabel(code), code))) return;
    elementCounts_[index] = 1;
    const int words = at(p);
    if (!valueField(p, bound, {1, "Path Words '"})) return;
    const int pathEnd = p + 2 * words;
    requestPath(p, std::min(pathEnd, bound));
    p = pathEnd;

    switch (code) {
        case svcReadTag:
        case svcReadFragmented: {
            const auto elements = static_cast<uint32_t>(num(p, 2));
            if (!valueField(p, bound, {2, "Num of Elements to Read '"})) return;
            elementCounts_[index] = elements;
            if (code == svcReadFragmented) valueField(p, bound, {4, "Start Offset '", "' get until full"});
            break;
        }
        case svcWriteTag: {
            uint16_t type;
            if (!typeField(p, bound, type)) return;
            const auto elements = static_cast<uint32_t>(num(p, 2));
            if (valueField(p, bound, {2, "Number of Elements to Write '"})) values(p, bound, type, elements);
            break;
        }
        case svcReadModifyWrite: {
            const auto size = static_cast<int>(num(p, 2));
            if (!valueField(p, bound, {2, "Mask block_size '"})) return;
            const bool known = size == 1 || size == 2 || size == 4;
            if (known && valueField(p, bound, {static_cast<uint8_t>(size), "OR mask is '"}))
                valueField(p, bound, {static_cast<uint8_t>(size), "AND mask is '"});
            break;
        }
        default:
            break;
    }
}

void AbcipDecoder::replyService(int& p, int bound, int index) {
    const uint8_t code = at(p);
    uint8_t status;
    int words;
    if (!replyHeader(p, bound, replyServiceLabel(code), "Service Num Status Words '", status, words)) return;
    for (int i = 0; i < words; ++i)
        if (!statusField(p, bound, 2, "Status '")) return;
    if ((code == (svcReadTag | replyBit) || code == (svcReadFragmented | replyBit)) && status == 0) {
        uint16_t type;
        const auto count = elementCounts_.find(index);
        if (typeField(p, bound, type)) values(p, bound, type, count == elementCounts_.end() ? 0 : count->second);
    }
}

bool AbcipDecoder::replyHeader(int& p, int bound, std::string_view label, std::string_view countLabel,
                               uint8_t& status, int& words) {
    const uint8_t code = at(p);
    status = at(p + 2);
    words = at(p + 3);
    return textField(p, bound, 1, quoted(label, code)) && valueField(p, bound, {1, "Service Reserve '"}) &&
           statusField(p, bound, 1, "Service Gen Status '") && valueField(p, bound, {1, countLabel});
}

// Segments within [p, end): symbolic, logical and member segments, in any
// order; anything else, or a segment cut by the end, shows the bytes left.
void AbcipDecoder::requestPath(int p, int end) {
    while (p < end) {
        const uint8_t code = at(p);
        const int left = end - p;
        if (code == segExtendedSymbol && left >= 2) {
            const int length = at(p + 1);
            if (2 + length + (length & 1) <= left) {
                textField(p, end, 1, quoted("Extended Symbol Segment '", code));
                textField(p, end, 1, quoted("Tag Length '", static_cast<uint64_t>(length)));
                textField(p, end, length, "Tag '" + tagText(p, length) + "'");
                if (length & 1) textField(p, end, 1, "Pad Byte");
                continue;
            }
        } else if (const PathSegment* seg = pathSegment(code); seg && (seg->wide ? 4 : 2) <= left) {
            textField(p, end, 1, seg->showsCode ? quoted(seg->label, code) : std::string(seg->label));
            if (seg->wide) textField(p, end, 1, "Pad Byte");
            valueField(p, end, {static_cast<uint8_t>(seg->wide ? 2 : 1), seg->valueLabel});
            continue;
        }
        textField(p, end, left, quoted("Path Segment '", code));
        return;
    }
}

// Tag characters; control characters as ".", the upper half as Latin-1.
std::string AbcipDecoder::tagText(int p, int length) const {
    std::string tag;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = at(p + i);
        if (c < 32 || c == 127) {
            tag += '.';
        } else if (c < 128) {
            tag += static_cast<char>(c);
        } else {
            tag += static_cast<char>(0xC0 | (c >> 6));
            tag += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return tag;
}

bool AbcipDecoder::typeField(int& p, int bound, uint16_t& type) {
    type = static_cast<uint16_t>(num(p, 2));
    if (!textField(p, bound, 2, "Abbreviated Type '" + std::string(abbreviatedType(type).name) + "'")) return false;
    return type != typeStruct || valueField(p, bound, {2, "Abbreviated Type Handle '"});
}

// Up to count values of the type, as far as they fit before bound.
void AbcipDecoder::values(int& p, int bound, uint16_t type, uint32_t count) {
    const AbbreviatedType& t = abbreviatedType(type);
    if (t.size == 0) return;
    for (uint32_t i = 0; i < count && fits(p, t.size, bound); ++i) {
        std::string value;
        switch (t.kind) {
            case ValueKind::Struct:
                textField(p, bound, 6, "Struct Type");
                textField(p, bound, 6, "Struct Type continued");
                continue;
            case ValueKind::UInt8: value = std::to_string(at(p)); break;
            case ValueKind::Int16: value = std::to_string(static_cast<int16_t>(num(p, 2))); break;
            case ValueKind::Int32: value = std::to_string(static_cast<int32_t>(num(p, 4))); break;
            case ValueKind::Real: value = formatReal(std::bit_cast<float>(static_cast<uint32_t>(num(p, 4)))); break;
            case ValueKind::None: return;
        }
        textField(p, bound, t.size, "Value := '" + value + "'");
    }
}

}  // namespace pex
