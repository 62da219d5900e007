// Modbus frames as they appear in the trace:
//
//   RTU    addr | fc | data ... | CRC lo | CRC hi        (or one LRC byte)
//   ASCII  ':' | hex digits, two per byte: addr fc data ... LRC | CR/LF ...
//   TCP    transaction (2) | protocol 0 (2) | length 0, L | unit | fc | data ...   (L = unit + PDU, no check)
//
// The framing puts the unit (address, function code, data) at index 0 of the
// message buffer; the query and response decoders read it from there.
#include "protocols/modbus/ModbusCode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "core/StringUtils.h"
#include "core/crc_routines.h"
#include "core/session.h"
#include "protocols/modbus/ModbusDM.h"

namespace pex {

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// Masks to the low 16 bits before printing four uppercase hex digits, so 0x12345 prints as "2345";
// the 8-byte buffer leaves room for the terminator.
std::string hex4(uint32_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// Keeps only the low 8 bits, which lets checkCode print a CRC byte by byte: for a crc of 0x1234,
// hex2(crc) gives "34" and hex2(crc >> 8) gives "12".
std::string hex2(uint32_t v) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// Builds the heading text of a decoded unit: the lead, the decimal address, the decimal function
// code and its name from modbusFunctionText.
std::string functionHeader(const char* lead, uint8_t addr, uint8_t fc) {
    return std::string(lead) + num(addr) + " FC: " + num(fc) + " " + std::string(modbusFunctionText(fc));
}

// A float truncated to an integer (0 when it is not a number or out of range).
int64_t truncated(float v) {
    // Returns 0 for NaN, infinities and magnitudes above 2e9, so a corrupt record float never
    // reaches the cast.
    if (!std::isfinite(v) || std::fabs(v) > 2.0e9f) return 0;
    return static_cast<int64_t>(std::trunc(v));
}

std::string twoDigits(int64_t v) { return zeroPadInt(v, 2); }

// mm/dd/yy of an mmddyy number and hh:mm:ss of an hhmmss number.
std::string dateText(int64_t d) { return twoDigits(d / 10000) + "/" + twoDigits(d % 10000 / 100) + "/" + twoDigits(d % 100); }
// Splits a six-digit number into three two-digit fields: 93005 gives 93005 / 10000 = 9, 93005 %
// 10000 / 100 = 30 and 93005 % 100 = 5, each passed through zeroPadInt with width 2.
std::string timeText(int64_t t) { return twoDigits(t / 10000) + ":" + twoDigits(t % 10000 / 100) + ":" + twoDigits(t % 100); }

// Supplies the suffix of the "Qty" heading that typedValues prints; every type it does not list
// gets an empty suffix.
const char* valueTypeText(point_type t) {
    switch (t) {
        case pt16BIT: return " of 16-bit integer registers";
        case pt32BIT: return " of 32-bit integer registers";
        case pt64BIT: return " of 64-bit integer registers";
        case ptSINGLE: return " of 32-bit float registers";
        case ptDOUBLE: return " of 64-bit double precision float";
        default: return "";
    }
}

// is32 groups the 4-byte value types and is64 the 8-byte ones; valueWidth6 and decodeRegisters use
// them to turn a register type into a byte width.
bool is32(point_type t) { return t == pt32BIT || t == ptSINGLE; }
bool is64(point_type t) { return t == pt64BIT || t == ptDOUBLE; }
// Lists the record types that decodeRegisters forces to 20 bytes per value and sends to
// danielsRecords or enronRecords.
bool is20(point_type t) {
    return t == ptDANIELS_TIME || t == ptDANIELS_EVENT || t == ptENRON_HISTORY || t == ptENRON_ALARM ||
           t == ptENRON_OPERATOR;
}

// Spaces as wide as the hex column, so "Qty" headings line up with the decoded text that follows
// the hex bytes on other lines.
const std::string quantityIndent(ModbusDecoder::hexColumnWidth, ' ');

}  // namespace

// Resets all pairing state at the start of a parse, so a response cannot be paired with a query
// left over from an earlier parse.
void ModbusDecoder::beginParse() {
    linkBase_ = 0;
    s.modbusLastWasQuery = false;
    polls_.fill(Poll{});
    outstanding_.clear();
}

// ---------------------------------------------------------------- framing

int32_t ModbusDecoder::parseMessage(directionType zd, int32_t first, int32_t last, int32_t& extraneousCount) {
    // Returns the trace index just past the decoded message, 0 when the block cannot be decoded,
    // or -1 when a TCP block does not yet hold its whole header or unit.
    zd_ = zd;
    const directionType d = s.traceByte(zd, first).dir;
    // A byte tagged Q or R keeps its tag; otherwise the message is taken to be the opposite of the
    // previous one, so after a query the next untagged block is read as a response.
    dir_ = (d == Q || d == R) ? d : (s.modbusLastWasQuery ? R : Q);
    s.parseStats.messageDirection(dir_);
    const int32_t b = last - first + 1;
    if (b <= 0) return 0;
    // At most maxBlockBytes of the block are examined, whatever its length.
    const int32_t span = std::min(b, maxBlockBytes);
    fromTrace_ = true;
    base_ = first;
    avail_ = span;
    encoding_ = s.options.modbus.encoding;
    // A capture's packets carry their own framing unless the encoding was given.
    if (s.LoadedFileType == filetypePCAP && !s.options.modbus.encodingGiven)
        encoding_ = s.modbusTcpFraming ? ModbusTCP : encoding_ == ModbusTCP ? ModbusRTU : encoding_;
    // Counts the check bytes after the unit: none for TCP, one for LRC, two for CRC. unitLength,
    // decodeUnit and otherResponse all subtract or add this value.
    checkLen_ = encoding_ == ModbusTCP ? 0 : s.options.modbus.checkLRC ? 1 : 2;
    const bool query = dir_ != R;

    if (encoding_ == ModbusTCP) {
        // Bytes 2 and 3 are the protocol identifier and byte 4 the high byte of the length, so all
        // three must be zero. A nonzero byte marks the whole block as extraneous, and this also
        // means a length above 255 is never accepted.
        if (u8(2) != 0 || u8(3) != 0 || u8(4) != 0) {
            plainLine("This block does not appear to be ModbusTCP.  Perhaps Modbus RTU?", false);
            extraneousCount = b;
            return 0;
        }
        // The header or the unit it announces is not all there yet.
        if (span < 6) return -1;
        // For example, a header 00 01 00 00 00 06 announces a 6-byte unit, so the block needs 12
        // bytes and the call returns first + 12.
        const int32_t length = u8(5);
        if (6 + length > b) return -1;
        // The header line links to trace bytes starting at first. linkBase_ then moves past the
        // header, so unit offsets 0.. link to the bytes that follow it.
        linkBase_ = first;
        transaction_ = be16(0);
        line(hexColumn(0, 6) + "TCP header: transaction: " + hex4(transaction_) + ", length: " + num(length), false, 0, 6);
        base_ = first + 6;
        avail_ = length;
        linkBase_ = first + 6;
        // A short unit (-1) still consumes the announced length, because the check above has
        // already shown the block holds those bytes.
        const int32_t r = decodeUnit(query);
        if (r == 0) return 0;
        // Bytes inside the announced length that the decoder did not consume, such as the data of
        // an unpaired response that returned 3, are shown as hex.
        if (r > 0 && r < length) hexLines(r, length - 1);
        return first + 6 + length;
    }
    if (encoding_ == ModbusASCII) return parseAscii(first, b, extraneousCount);

    // RTU: the unit starts at first and its check bytes follow it. Both 0 (not decodable) and -1
    // (too short) end the block as 0, as does a bad CRC or LRC.
    linkBase_ = first;
    const int32_t r = decodeUnit(query);
    if (r < 1 || !checkCode(r)) return 0;
    return first + r + checkLen_;
}

// Reads one ':'-framed frame. It counts the hex digits after the colon, then the run of CR and LF
// bytes, decodes digit pairs into buf_ and decodes that buffer as a unit. It returns the index
// just past the terminator.
int32_t ModbusDecoder::parseAscii(int32_t first, int32_t b, int32_t& extraneousCount) {
    const int32_t span = avail_;
    int32_t colon = -1;
    for (int32_t i = 0; i < span && colon < 0; ++i)
        if (u8(i) == ':') colon = i;
    // The frame must start at the block's first byte. Otherwise the bytes before the colon, or the
    // whole block when there is no colon, are counted as extraneous.
    if (colon != 0) {
        extraneousCount = colon < 0 ? b : colon;
        return 0;
    }
    int32_t h = 0;
    while (1 + h < span && isHexDigit(static_cast<char>(u8(1 + h)))) ++h;
    int32_t t = 0;
    while (1 + h + t < span && (u8(1 + h + t) == '\r' || u8(1 + h + t) == '\n')) ++t;
    if (t == 0) {
        // Digits followed by something other than CR or LF: the colon and the digits are skipped,
        // and the next call starts on the offending byte.
        if (1 + h < span) return first + h + 1;  // frame without terminator: skipped
        // The block ends inside the frame.
        linkBase_ = first;
        s.hexAsciiDump(zd_, first, first + span - 1, false);
        plainLine("Message too short: the block ends before the frame's CR LF", false);
        s.parseStats.countShortMessage();
        // Records the direction so that the block continuing this frame is read as its opposite.
        s.modbusLastWasQuery = dir_ != R;
        return 0;
    }
    // An odd final digit is dropped. A colon with fewer than two digits consumes only the colon,
    // as one extraneous byte.
    const int32_t n = h / 2;
    if (n == 0) {
        extraneousCount = 1;
        return 0;
    }
    // Each pair of digits forms one byte, high digit first. For example, "1A" gives 1 * 16 + 10 =
    // 26.
    for (int32_t j = 0; j < n; ++j) {
        const auto hi = hexDigitValue(static_cast<char>(u8(1 + 2 * j)));
        const auto lo = hexDigitValue(static_cast<char>(u8(2 + 2 * j)));
        buf_[static_cast<size_t>(j)] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // From here on, u8 and unitBytes read the decoded bytes in buf_. linkBase_ = -1 makes line()
    // drop byte links, because buffer offsets no longer match trace positions.
    fromTrace_ = false;
    s.hexAsciiDump(zd_, first, first + h + t, false);
    plainLine("----------", false);
    linkBase_ = -1;
    avail_ = n;
    const int32_t r = decodeUnit(dir_ != R);
    if (r < 1 || !checkCode(r)) return 0;
    // Consumes the colon, the h digits and the t terminator bytes. For example, 16 digits and CR
    // LF give first + 19.
    return first + h + t + 1;
}

// Decodes the unit at buffer index 0: its length, 0 when it cannot be
// decoded, -1 when the frame holds fewer bytes than the unit needs.
int32_t ModbusDecoder::decodeUnit(bool query) {
    // A response is paired before its length is measured, because unitLength reads respPoll_. For
    // TCP, pollForResponse also removes the entry it finds, so it runs once per response.
    if (!query) respPoll_ = pollForResponse(u8(0));
    // The check bytes count toward need. For example, a function 3 response with byte count 4
    // needs 7 + 2 = 9 bytes under CRC.
    const int32_t need = unitLength(query) + checkLen_;
    if (need > avail_) {
        shortMessage(need);
        s.modbusLastWasQuery = query;
        return -1;
    }
    const int32_t r = query ? decodeQuery() : decodeResponse();
    return r;
}

// Shows every byte received as hex, then the received and expected counts.
void ModbusDecoder::shortMessage(int32_t need) {
    hexLines(0, avail_ - 1);
    plainLine("Message too short: " + num(avail_) + " bytes received, " + num(need) + " bytes expected", false);
    s.parseStats.countShortMessage();
}

// Returns true when there is no check (TCP) or the check bytes after the unit match the value
// computed over the first r bytes. A mismatch is printed and counted as a CRC error, and the
// caller then treats the unit as undecodable.
bool ModbusDecoder::checkCode(int32_t r) {
    if (checkLen_ == 2) {
        uint16_t crc = 0;
        crc16ModbusBuf(unitBytes(r), r, crc);
        // The CRC travels low byte first, so the received value is u8(r) plus u8(r + 1) shifted up
        // 8. The error text prints the expected value in that same wire order.
        const uint16_t received = static_cast<uint16_t>(u8(r) | u8(r + 1) << 8);
        if (crc == received) {
            line(hexColumn(r, 2) + "CRC", false, r, 2);
            return true;
        }
        line(hexColumn(r, 2) + "CRC error.  Expected " + hex2(crc) + hex2(crc >> 8u) + " received: " + hex2(u8(r)) +
                 hex2(u8(r + 1)) + " length: " + num(r),
             false, r, 2);
        s.parseStats.countCrcError();
        return false;
    }
    if (checkLen_ == 1) {
        // The LRC is the single byte that directly follows the r unit bytes.
        const uint8_t lrc = lrc8(unitBytes(r), r);
        if (lrc == u8(r)) {
            line(hexColumn(r, 1) + "LRC", false, r, 1);
            return true;
        }
        line(hexColumn(r, 1) + "LRC error.  Expected: " + hex2(lrc) + " received: " + hex2(u8(r)) + " length: " + num(r),
             false, r, 1);
        s.parseStats.countCrcError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- pairing

// RTU and ASCII: a response answers the last query to its address. TCP: it
// answers the outstanding query of its connection with the same transaction
// identifier (text traces have one connection).
void ModbusDecoder::rememberPoll(uint8_t addr, const Poll& p) {
    // RTU and ASCII keep one poll per address, so a newer query to the same address replaces the
    // older one.
    if (encoding_ != ModbusTCP) {
        polls_[addr] = p;
        return;
    }
    auto& queue = outstanding_[s.currentConnection];
    // Each connection's queue holds at most maxOutstanding queries; when it is full, the oldest
    // entry is dropped first.
    if (queue.size() >= maxOutstanding) queue.pop_front();
    queue.push_back({transaction_, p});
}

// Returns an empty Poll (function 0) when no query matches; decodeResponse reports that case as
// "Poll not in datastream".
ModbusDecoder::Poll ModbusDecoder::pollForResponse(uint8_t addr) {
    if (encoding_ != ModbusTCP) return polls_[addr];
    const auto found = outstanding_.find(s.currentConnection);
    if (found == outstanding_.end()) return Poll{};
    auto& queue = found->second;
    // The search runs from the newest entry backwards. The match is erased, so a second response
    // with the same transaction identifier finds no poll. std::next(it).base() is the forward
    // iterator of the element that it points to.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        if (it->transaction != transaction_) continue;
        const Poll p = it->poll;
        queue.erase(std::next(it).base());
        return p;
    }
    return Poll{};
}

// ---------------------------------------------------------------- PDU

// Bytes the unit needs (address through data), from its header and the poll.
int32_t ModbusDecoder::unitLength(bool query) const {
    // Fewer than two bytes always makes the need exceed what is available, so the unit is reported
    // short.
    if (avail_ < 2) return 2;
    const uint8_t fc = u8(1);
    if (query) {
        // When a length field is not yet available, its position is returned, which is enough to
        // report the unit as short. For example, function 16 with only 5 bytes needs 7; with 7
        // bytes and a byte count of 4 it needs 11.
        switch (fc) {
            case 1: case 2: case 3: case 4: case 5: case 8: return 6;
            case 6: return avail_ < 4 ? 4 : 4 + valueWidth6(be16(2));
            case 15: case 16: return avail_ < 7 ? 7 : 7 + u8(6);
            case 22: return 8;
            default: return 2;
        }
    }
    // Exception responses and responses that cannot be paired with a matching query are measured
    // as 3 bytes: address, function and one data byte.
    if (fc & 0x80) return 3;
    const Poll& p = respPoll_;
    if (p.function == 0 || p.function != fc) return 3;
    switch (fc) {
        case 1: case 2: case 3: case 4:
        case 12: case 17: case 20: case 21: case 23: return avail_ < 3 ? 3 : 3 + u8(2);
        case 5: case 8: case 11: case 15: case 16: return 6;
        case 6: return avail_ < 4 ? 4 : 4 + valueWidth6(be16(2));
        case 7: return 3;
        case 22: return 8;
        case 24: return avail_ < 4 ? 4 : 4 + be16(2);
        // For functions without a known layout, all available bytes except the check bytes belong
        // to the unit, with a minimum of 2.
        default: return std::max(2, avail_ - checkLen_);
    }
}

// A single-register write carries as many data bytes as the register's defined type needs. For
// example, a register defined as ptSINGLE makes a function 6 unit 4 + 4 = 8 bytes long.
int32_t ModbusDecoder::valueWidth6(int32_t reg) const {
    const point_type t = regDef(reg, 2).ptype;
    return is32(t) ? 4 : is64(t) ? 8 : 2;
}

int32_t ModbusDecoder::decodeQuery() {
    const uint8_t addr = u8(0), fc = u8(1);
    // Bytes 2 to 5 are stored as start and count for every function, even ones that carry other
    // fields there. Each response later decodes against the poll stored here.
    Poll poll{fc, be16(2), be16(4)};
    const auto& ex = s.search.extract;
    // In extract mode 1, a query from the extract address records its function code instead of a
    // point value.
    if (ex.extractActive && ex.modbusExtractMode == 1 && addr == ex.extractAddress)
        s.add_extractedData("Func " + num(fc));
    const bool hm = headerMatch(addr, true);
    const std::string hdr = functionHeader("Query:  RTU: ", addr, fc);
    const int32_t count = be16(4);
    int32_t r;
    switch (fc) {
        case 1: case 2: case 3: case 4: {
            // The coil and discrete functions (1, 2 and 15) pass 1 to standardized, while the
            // register functions pass 0.
            const int32_t start = standardized(be16(2), fc <= 2 ? 1 : 0);
            line(hexColumn(0, 6) + hdr + " Start: " + num(start) + " Count: " + num(count), hm, 0, 6);
            r = 6;
            break;
        }
        case 5:
            line(hexColumn(0, 4) + hdr + " - Coil: " + num(be16(2)), hm, 0, 4);
            line(hexColumn(4, 2) + "Force Coil: " + hex4(be16(4)), false, 4, 2);
            r = 6;
            break;
        case 6: {
            const int32_t reg = be16(2);
            line(hexColumn(0, 4) + hdr + " - Register: " + num(reg), hm, 0, 4);
            const int32_t w = valueWidth6(reg);
            // A single-register write always describes one value, so its response can be decoded
            // against a count of 1.
            poll.count = 1;
            decodeRegisters(addr, 4, reg, w, 1);
            r = 4 + w;
            break;
        }
        case 8:
            line(hexColumn(0, 6) + hdr + " - Diag code: " + num(be16(2)) + " Data: " + num(be16(4)), hm, 0, 6);
            r = 6;
            break;
        case 15: case 16: {
            // Byte 6 is the byte count of the values that start at index 7, while count (bytes 4
            // and 5) is the number of points they hold.
            const int32_t n = u8(6);
            const int32_t start = standardized(be16(2), fc == 15 ? 1 : 0);
            line(hexColumn(0, 7) + hdr + " Start: " + num(start) + " Count: " + num(count) + " LEN: " + num(n), hm, 0, 7);
            if (fc == 15)
                decodeCoils(addr, 7, be16(2), n, count);
            else
                decodeRegisters(addr, 7, be16(2), n, count);
            r = 7 + n;
            break;
        }
        case 22:
            line(hexColumn(0, 4) + hdr + " Register: " + num(standardized(be16(2), 0)), hm, 0, 4);
            line(hexColumn(4, 2) + "AND MASK: " + toBinaryString(be16(4), 16), false, 4, 2);
            line(hexColumn(6, 2) + " OR MASK: " + toBinaryString(be16(6), 16), false, 6, 2);
            r = 8;
            break;
        default:
            line(hexColumn(0, 2) + hdr, hm, 0, 2);
            r = 2;
            break;
    }
    // Every query is remembered, including functions with no decoder, so an unknown function's
    // response still finds a poll with the same function code.
    rememberPoll(addr, poll);
    s.modbusLastWasQuery = true;
    return r;
}

int32_t ModbusDecoder::decodeResponse() {
    s.modbusLastWasQuery = false;
    const uint8_t addr = u8(0), fc = u8(1);
    const bool hm = headerMatch(addr, false);
    // Bit 7 of the function code marks an exception; the code at index 2 is named and counted, and
    // the unit is always 3 bytes.
    if (fc & 0x80) {
        const uint8_t code = u8(2);
        line(hexColumn(0, 3) + "EXCEPTION Response:  RTU: " + num(addr) + " Error #" + num(code) + " " +
                 std::string(modbusExceptionText(code)),
             hm, 0, 3);
        s.parseStats.countExceptionResponse();
        return 3;
    }
    const Poll p = respPoll_;
    const uint8_t byteCount = u8(2);
    const std::string hdr = functionHeader("Resp: RTU: ", addr, fc);
    // RTU and ASCII return 0 here because the unit length is unknown, which ends the block. TCP
    // knows its length from the header, so parseMessage prints the remaining bytes as hex.
    if (p.function == 0 || p.function != fc) {
        line(hexColumn(0, 3) + hdr, hm, 0, 3);
        plainLine(p.function == 0 ? std::string("Poll not in datastream, cannot parse!")
                                  : "Expected FC: " + num(p.function) + ". Cannot parse!",
                  hm);
        // A TCP message carries its own length: its data follow as hex and
        // the next message of the block is decoded.
        return encoding_ == ModbusTCP ? 3 : 0;
    }
    switch (fc) {
        case 1: case 2:
            line(hexColumn(0, 3) + hdr + ".  LEN: " + num(byteCount), hm, 0, 3);
            // Read responses carry only a byte count, so the points are numbered from the paired
            // query's start and count.
            decodeCoils(addr, 3, p.start, byteCount, p.count);
            return 3 + byteCount;
        case 3: case 4:
            line(hexColumn(0, 3) + hdr + ".  LEN: " + num(byteCount), hm, 0, 3);
            decodeRegisters(addr, 3, p.start, byteCount, p.count);
            return 3 + byteCount;
        case 5:
            line(hexColumn(0, 4) + hdr + ".  Coil: " + num(p.start), hm, 0, 4);
            line(hexColumn(4, 2) + "Force Coil: " + hex4(be16(4)), false, 4, 2);
            return 6;
        case 6: {
            const int32_t reg = be16(2);
            line(hexColumn(0, 4) + hdr + ". Register: " + num(reg), hm, 0, 4);
            const int32_t w = valueWidth6(reg);
            decodeRegisters(addr, 4, reg, w, 1);
            return 4 + w;
        }
        case 15: case 16:
            line(hexColumn(0, 6) + hdr + ". Register: " + num(be16(2)) + ". Qty: " + num(be16(4)), hm, 0, 6);
            return 6;
        case 22:
            line(hexColumn(0, 4) + hdr + ". Register: " + num(p.start), hm, 0, 4);
            line(hexColumn(4, 2) + "AND MASK: " + toBinaryString(be16(4), 16), false, 4, 2);
            line(hexColumn(6, 2) + " OR MASK: " + toBinaryString(be16(6), 16), false, 6, 2);
            return 8;
        default:
            return otherResponse(fc, hm);
    }
}

// Responses the decoder does not interpret: the header and the data as hex,
// with the length the application protocol gives the function.
int32_t ModbusDecoder::otherResponse(uint8_t fc, bool hm) {
    const std::string hdr = functionHeader("Resp: RTU: ", u8(0), fc);
    int32_t r;
    switch (fc) {
        // These functions carry a byte count at index 2, so the unit is 3 + count bytes long.
        // Function 24 has a two-byte count instead.
        case 12: case 17: case 20: case 21: case 23:
            r = 3 + u8(2);
            line(hexColumn(0, 3) + hdr + ".  LEN: " + num(u8(2)), hm, 0, 3);
            hexLines(3, r - 1);
            return r;
        case 24:
            r = 4 + be16(2);
            line(hexColumn(0, 4) + hdr + ".  LEN: " + num(be16(2)), hm, 0, 4);
            hexLines(4, r - 1);
            return r;
        case 7: r = 3; break;
        case 8: case 11: r = 6; break;
        default: r = std::max(2, avail_ - checkLen_); break;
    }
    line(hexColumn(0, 2) + hdr, hm, 0, 2);
    hexLines(2, r - 1);
    return r;
}

// Packed bits: bit 0 of the first byte is the first point.
void ModbusDecoder::decodeCoils(uint8_t addr, int32_t o, int32_t reg, int32_t c, int32_t d) {
    if (c == 0) {
        plainLine("Received 0 bytes for " + num(d) + " points.  RTU bug?", false);
        return;
    }
    const int32_t expected = (d + 7) / 8;
    if (c != expected)
        plainLine("Received " + num(c) + " bytes for " + num(d) + " points.  " + num(expected) +
                      " bytes expected.  RTU bug or special type or config error?",
                  false);
    int32_t left = d;
    int32_t firstReg = reg;
    for (int32_t i = 0; i < c; ++i) {
        // Once left reaches zero, k is zero or negative, so extra bytes beyond the point count
        // print as hex only.
        const int32_t k = std::min(8, left);
        const int32_t n0 = standardized(firstReg, 1);
        const uint8_t v = u8(o + i);
        std::string text = hexColumn(o + i, 1);
        bool match = false;
        for (int32_t j = k - 1; j >= 0; --j) {
            const int32_t n = n0 + j;
            const int bit = (v >> j) & 1;
            text += num(n) + ": " + num(bit) + "  ";
            match = match || valueMatch(addr, n);
            // The bit is extracted only when extractWanted matches this point, using the same
            // point number the line shows.
            if (extractWanted(addr, n)) s.add_extractedData(static_cast<int64_t>(bit));
        }
        line(text, match, o + i, 1);
        firstReg += k;
        left -= k;
    }
}

// Works out bytes per point (w) and value type from the byte count, the point count and the
// register definition, then hands the values to the printer for that type.
void ModbusDecoder::decodeRegisters(uint8_t addr, int32_t o, int32_t reg, int32_t c, int32_t d) {
    if (c == 0) {
        plainLine("Received 0 bytes for " + num(d) + " points.  RTU bug?", false);
        return;
    }
    if (d == 0) {
        plainLine("Received " + num(c) + " bytes, but poll is for 0 registers! Program bug?  RTU bug?", false);
        return;
    }
    // For example, 8 bytes for 4 registers gives w = 2. A count that does not divide evenly sets w
    // to 0, except for the 20-byte record width.
    int32_t w = c / d;
    const pointdef def = regDef(reg, w);
    if (w * d != c && w != 20) w = 0;

    point_type t = def.ptype;
    int32_t f = 1;  // registers per value
    bool ok = false;
    if (def.foundInTable) {
        if (w == 2) {
            if (t == pt16BIT) {
                ok = true;
            } else if (is32(t)) {
                // Two-byte registers with a 32-bit type pair up: w becomes 4 and f, the registers
                // per value, becomes 2. For example, 8 bytes for 4 registers of type ptSINGLE
                // decode as two floats.
                w = 4, f = 2, ok = c % 4 == 0;
            } else if (is64(t)) {
                w = 8, f = 4, ok = c % 8 == 0;
            }
        } else if (w == 4) {
            if (is32(t)) {
                ok = true;
            } else if (is64(t)) {
                w = 8, f = 2, ok = c % 8 == 0;
            }
        } else {
            ok = w == 8 && is64(t);
        }
        // A bits type accepts widths of 2, 4 and 8; a 20-byte width switches it to Daniels
        // date-time records.
        if (t == ptBITS) {
            ok = w == 2 || w == 4 || w == 8;
            if (w == 20) t = ptDANIELS_TIME;
        }
        // Record types ignore the computed width and require a whole number of 20-byte records.
        if (is20(t)) w = 20, ok = c % 20 == 0;
    } else {
        // With no table entry, the width alone chooses the type.
        ok = true;
        switch (w) {
            case 2: t = pt16BIT; break;
            case 4: t = pt32BIT; break;
            case 8: t = pt64BIT; break;
            case 20: t = ptDANIELS_TIME; break;
            default: ok = false; break;
        }
    }
    // Falls back to plain 16-bit registers. For example, with no table, 6 bytes for 2 points gives
    // w = 3, the text "Received 6 bytes for 2 points.  But 4 were expected", and then three 16-bit
    // values.
    if (!ok) {
        plainLine("Received " + num(c) + " bytes for " + num(d / f) + " points.  But " + num(d / f * f * 2) +
                      " were expected.  Modbus Offset table error?",
                  false);
        t = pt16BIT;
        w = 2;
    }
    const int32_t n = c / w;
    // Fewer bytes than one value prints nothing more.
    if (n == 0) return;
    switch (t) {
        case pt16BIT: case pt32BIT: case pt64BIT: case ptSINGLE: case ptDOUBLE:
            typedValues(addr, t, w, f, n, o, reg, def);
            break;
        case ptBITS:
            bitValues(addr, w, n, o, reg, def);
            break;
        case ptDANIELS_TIME: case ptDANIELS_EVENT:
            danielsRecords(addr, n, o, reg);
            break;
        case ptENRON_HISTORY: case ptENRON_ALARM: case ptENRON_OPERATOR:
            enronRecords(addr, t, n, o, reg);
            break;
        case ptUNKNOWN: case ptDISCRETE:
            break;
    }
}

void ModbusDecoder::typedValues(uint8_t addr, point_type t, int32_t w, int32_t f, int32_t n, int32_t o, int32_t reg,
                                const pointdef& def) {
    plainLine(quantityIndent + "Qty " + num(n) + valueTypeText(t) + std::string(swapHeaderText(def.swapmode)), false);
    for (int32_t k = 0; k < n; ++k) {
        // Each value takes w bytes. The bytes are reordered by the register's swap mode and then
        // read big-endian into raw.
        const int32_t off = o + k * w;
        uint8_t v[8] = {};
        for (int32_t i = 0; i < w; ++i) v[i] = u8(off + i);
        applySwap(v, w, def.swapmode);
        uint64_t raw = 0;
        for (int32_t i = 0; i < w; ++i) raw = raw << 8 | v[i];
        // A 16-bit value advances one register. Wider values advance f registers, so two-register
        // floats are numbered from reg, reg + 2 and so on, before standardized is applied.
        const int32_t number = standardized(reg + (t == pt16BIT ? k : f * k), w);
        const bool wanted = extractWanted(addr, number);
        std::string value;
        switch (t) {
            case pt16BIT: {
                // A signed 16-bit or 32-bit value is sign-extended through the narrower cast. For
                // example, raw 0xFFFF prints as -1 when signed and 65535 when not.
                const int64_t x = def.isSigned ? static_cast<int16_t>(raw) : static_cast<int64_t>(raw);
                value = num(x);
                if (wanted) s.add_extractedData(x);
                break;
            }
            case pt32BIT: {
                const int64_t x = def.isSigned ? static_cast<int32_t>(raw) : static_cast<int64_t>(raw);
                value = num(x);
                if (wanted) s.add_extractedData(x);
                break;
            }
            case pt64BIT:
                if (def.isSigned) {
                    value = num(static_cast<int64_t>(raw));
                    if (wanted) s.add_extractedData(static_cast<int64_t>(raw));
                } else {
                    value = std::to_string(raw);
                    if (wanted) s.add_extractedData(raw);
                }
                break;
            case ptSINGLE: {
                const double x = std::bit_cast<float>(static_cast<uint32_t>(raw));
                value = formatReal(x);
                if (wanted) s.add_extractedData(x);
                break;
            }
            // The only other type routed here is ptDOUBLE, so raw is read as a 64-bit double.
            default: {
                const double x = std::bit_cast<double>(raw);
                value = formatReal(x);
                if (wanted) s.add_extractedData(x);
                break;
            }
        }
        line(hexColumn(off, w) + num(number) + ": " + value, valueMatch(addr, number), off, w);
    }
}

// Registers as bits: each byte's bits are numbered from the base its place in
// the (swapped) value gives it, bit 7 first.
void ModbusDecoder::bitValues(uint8_t addr, int32_t w, int32_t n, int32_t o, int32_t reg, const pointdef& def) {
    plainLine(quantityIndent + "Qty " + num(n) + " of Registers as individual bits" +
                  std::string(swapHeaderText(def.swapmode)),
              false);
    // The bit bases are reordered by the same swap as the value bytes. Wire byte j then takes
    // base[w - 1 - j], so for w = 2 left in order, byte 0 prints bits 15 to 08 and byte 1 prints
    // bits 07 to 00.
    int base[8] = {0, 8, 16, 24, 32, 40, 48, 56};
    applySwap(base, w, def.swapmode);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t off = o + k * w;
        const int32_t number = standardized(reg + k, w);
        uint64_t raw = 0;
        for (int32_t i = 0; i < w; ++i) raw = raw << 8 | u8(off + i);
        const bool match = valueMatch(addr, number);
        // Extraction receives the bytes in wire order, before any swap.
        if (extractWanted(addr, number)) s.add_extractedData(raw);
        const std::string prefix = num(number) + "/";
        for (int32_t j = 0; j < w; ++j) {
            const int b0 = base[w - 1 - j];
            const uint8_t v = u8(off + j);
            std::string text = hexColumn(off + j, 1);
            for (int bit = 7; bit >= 0; --bit) {
                const int b = b0 + bit;
                text += prefix;
                // Bit numbers are always printed as two digits, from 00 up to 63.
                text.push_back(static_cast<char>('0' + b / 10));
                text.push_back(static_cast<char>('0' + b % 10));
                text += (v >> bit) & 1 ? ": 1  " : ": 0  ";
            }
            line(text, match, off + j, 1);
        }
        // A blank line separates one register's bit lines from the next.
        line("", false, 0, 0);
    }
}

// 20-byte Daniels records: a date-time text or an alarm/event record.
void ModbusDecoder::danielsRecords(uint8_t addr, int32_t n, int32_t o, int32_t reg) {
    plainLine(quantityIndent + "Qty " + num(n) + " of 20-byte registers (Daniels)", false);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t off = o + 20 * k;
        const int32_t number = standardized(reg + k, 20);
        auto r = [&](int32_t i) { return u8(off + i); };
        // A record with '-' at 2 and 6, ' ' at 11 and ':' at 14 and 17 is shown as text; any other
        // record is decoded as an alarm or event.
        if (r(2) == '-' && r(6) == '-' && r(11) == ' ' && r(14) == ':' && r(17) == ':') {
            std::string text;
            for (int32_t i = 0; i < 20; ++i) {
                const uint8_t c = r(i);
                // Control bytes print as '.'. Bytes of 0x80 and above are encoded as two UTF-8
                // bytes, so 0xE9 becomes C3 A9.
                if (c < 0x20 || c == 0x7F) {
                    text.push_back('.');
                } else if (c < 0x80) {
                    text.push_back(static_cast<char>(c));
                } else {  // Latin-1 as UTF-8
                    text.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
            }
            const bool match = valueMatch(addr, number);
            line(hexColumn(off, 8), match, off, 8);
            line(hexColumn(off + 8, 8), match, off + 8, 8);
            line(hexColumn(off + 16, 4) + num(number) + ": " + text, match, off + 16, 4);
            if (extractWanted(addr, number)) s.add_extractedData(text);
            continue;
        }
        // Flag bit 0x0200 chooses EVENT over ALARM. The four floats at offsets 4, 8, 12 and 16
        // hold the hhmmss time, the mmddyy date, and the old and new values.
        const uint16_t flags = be16(off);
        line(hexColumn(off, 4) + num(number) + ((flags & 0x0200) ? ":  EVENT: " : ":  ALARM: ") + "Flags: " + hex4(flags) +
                 ", Register: " + num(be16(off + 2)),
             false, off, 4);
        line(hexColumn(off + 4, 8) + "Timestamp: " + dateText(truncated(single(off + 8))) + "  " +
                 timeText(truncated(single(off + 4))),
             false, off + 4, 8);
        line(hexColumn(off + 12, 8) + "Old Val: " + formatReal(single(off + 12)) + ", New Val: " +
                 formatReal(single(off + 16)),
             false, off + 12, 8);
    }
}

void ModbusDecoder::enronRecords(uint8_t addr, point_type t, int32_t n, int32_t o, int32_t reg) {
    (void)addr;
    const char* kind = t == ptENRON_HISTORY ? " of 20-byte Enron History records"
                       : t == ptENRON_ALARM ? " of 20-byte Enron Alarm Event records"
                                            : " of 20-byte Enron Operator Event records";
    plainLine(quantityIndent + "Qty " + num(n) + kind, false);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t off = o + 20 * k;
        const int32_t number = standardized(reg + k, 20);
        // History records store the time at offset 0 and the date at offset 4, which is the
        // reverse of event records, followed by three floats.
        if (t == ptENRON_HISTORY) {
            line(hexColumn(off, 8) + num(number) + ":  Timestamp: " + timeText(truncated(single(off))) + "  " +
                     dateText(truncated(single(off + 4))),
                 false, off, 8);
            line(hexColumn(off + 8, 4) + "1st Val: " + formatReal(single(off + 8)), false, off + 8, 4);
            line(hexColumn(off + 12, 4) + "2nd Val: " + formatReal(single(off + 12)), false, off + 12, 4);
            line(hexColumn(off + 16, 4) + "3rd Val: " + formatReal(single(off + 16)), false, off + 16, 4);
            continue;
        }
        const std::string flags = "Flags: " + hex4(be16(off)) + ", Register: " + num(be16(off + 2));
        // Only event records print the point number; alarm records start with their flags.
        if (t == ptENRON_ALARM)
            line(hexColumn(off, 4) + "Alarm: " + flags, false, off, 4);
        else
            line(hexColumn(off, 4) + num(number) + ":  Event: " + flags, false, off, 4);
        line(hexColumn(off + 4, 8) + "Timestamp: " + dateText(truncated(single(off + 8))) + "  " +
                 timeText(truncated(single(off + 4))),
             false, off + 4, 8);
        if (t == ptENRON_ALARM)
            line(hexColumn(off + 12, 8) + "Value: " + formatReal(single(off + 12)) + ", Unused: " +
                     formatReal(single(off + 16)),
                 false, off + 12, 8);
        else
            line(hexColumn(off + 12, 8) + "Old Val: " + formatReal(single(off + 12)) + ", New Val: " +
                     formatReal(single(off + 16)),
                 false, off + 12, 8);
    }
}

// ---------------------------------------------------------------- search and extract

bool ModbusDecoder::headerMatch(uint8_t addr, bool query) const {
    // Header matches apply only to a protocol search with the RTU filter on and index search off.
    // A query matches the To address, a response the From address, and either can match the
    // To-or-From address.
    const auto& c = s.search.criteria;
    if (s.search.searchMode != searchProtocol || !c.searchRtuFilter || c.searchIndexEnabled) return false;
    return addr == (query ? c.searchRtuTo : c.searchRtuFrom) || addr == c.searchRtuToOrFrom;
}

// Values of queries (writes) go to the RTU, values of responses come from it.
bool ModbusDecoder::valueMatch(uint8_t addr, int32_t n) const {
    // Only an index search matches values, and the point number must equal the search index. With
    // the RTU filter on, the address is compared by direction, as for headers.
    const auto& c = s.search.criteria;
    if (s.search.searchMode != searchProtocol || !c.searchIndexEnabled || n != c.searchIndex) return false;
    if (!c.searchRtuFilter) return true;
    return addr == (dir_ == R ? c.searchRtuFrom : c.searchRtuTo) || addr == c.searchRtuToOrFrom;
}

bool ModbusDecoder::extractWanted(uint8_t addr, int32_t n) const {
    const auto& ex = s.search.extract;
    // Mode 0 extracts one point's values; mode 1 is handled in decodeQuery and records function
    // codes instead.
    return ex.extractActive && ex.modbusExtractMode == 0 && n == ex.extractIndex && addr == ex.extractAddress;
}

// ---------------------------------------------------------------- helpers

float ModbusDecoder::single(int32_t i) const {
    // Two big-endian registers, high word first, form the float's bits. For example, 3F 80 00 00
    // gives 1.0f.
    const uint32_t v = static_cast<uint32_t>(be16(i)) << 16 | be16(i + 2);
    return std::bit_cast<float>(v);
}

// The first n bytes of the unit as one array.
const uint8_t* ModbusDecoder::unitBytes(int32_t n) {
    // n is clamped to the bytes available. Trace bytes are copied into buf_ because the CRC and
    // LRC routines take one array. ASCII frames are already decoded there.
    n = std::clamp(n, 0, avail_);
    if (fromTrace_)
        for (int32_t i = 0; i < n; ++i) buf_[static_cast<size_t>(i)] = s.traceValue(zd_, base_ + i);
    return buf_.data();
}

pointdef ModbusDecoder::regDef(int32_t reg, int32_t w) const {
    // With a register map loaded, its definition for the selected offset set is used; otherwise
    // the built-in default definition applies.
    if (const auto& map = s.options.modbusMap) return map->GetRegisterDef(s.options.modbus.offsetSet, reg, w);
    return defaultRegisterDef(reg, w);
}

std::string ModbusDecoder::hexColumn(int32_t i, int32_t n) const {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Each byte takes three characters ("0A "), and the text is then padded to hexColumnWidth.
    text.reserve(static_cast<size_t>(std::max(n, 0)) * 3 + hexColumnWidth);
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t v = u8(i + k);
        text.push_back(digits[v >> 4]);
        text.push_back(digits[v & 15]);
        text.push_back(' ');
    }
    return padRight(text, hexColumnWidth, 2);
}

void ModbusDecoder::line(std::string_view text, bool match, int32_t offset, int32_t count) {
    // Empty text produces a blank line.
    if (text.empty()) {
        s.addline_blank();
        return;
    }
    int32_t index = 0;
    // The line links count trace bytes starting at linkBase_ + offset. ASCII frames set linkBase_
    // to -1, so their lines carry no byte link.
    if (linkBase_ >= 0) {
        index = linkBase_ + offset;
    } else {
        count = 0;
    }
    if (match) {
        // Any matching line sets the session's searchMatchFound flag.
        s.search.searchMatchFound = true;
        s.addline_with_match_indicator(zd_, dir_, text, index, count);
    } else {
        s.addline_normal(zd_, dir_, text, index, count);
    }
}

// Writes text with no byte link; message-level notes use this.
void ModbusDecoder::plainLine(std::string_view text, bool match) {
    if (match) {
        s.search.searchMatchFound = true;
        s.addline_with_match_indicator(zd_, dir_, text, 0, 0);
    } else {
        s.addline_normal(zd_, dir_, text, 0, 0);
    }
}

// Bytes from..to of the buffer as hex lines of up to 8 bytes.
void ModbusDecoder::hexLines(int32_t from, int32_t to) {
    // Lines hold at most 8 bytes; from > to prints nothing. For example, bytes 3 to 12 print one
    // line of 8 bytes (3 to 10) and one of 2 bytes (11 and 12).
    for (int32_t i = from; i <= to; i += 8) {
        const int32_t n = std::min(8, to - i + 1);
        line(hexColumn(i, n), false, i, n);
    }
}

}  // namespace pex
