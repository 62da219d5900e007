/*
 * Turns fixed-width byte runs into integers and floats in either byte order, reads such values
 * straight from the session's trace, and writes trace bytes as hexadecimal lines to the pages.
 * bytesToUnsigned is the single assembly loop: the sized readers narrow its result, the float
 * readers reinterpret its bits, and the trace readers copy bytes through traceValue into a stack
 * buffer before using the same converters. bytesToHexText stores the span it formatted in
 * currentLineRef, and emitLine uses that span as the line's byte reference, so the two are called
 * in that order for the same bytes.
 */
#include "core/hexascii.h"

#include <algorithm>
#include <cstring>

#include "core/StringUtils.h"
#include "core/session.h"

namespace pex {

// Shifts each byte in below the earlier ones, taking bytes from the end when littleEndian is set.
// Example: bytes 12 34 give 0x1234 big-endian; little-endian reads p[1] first (v=0x34), then p[0]
// (v=0x3412). An n of 0 or less returns 0.
uint64_t bytesToUnsigned(const uint8_t* p, int n, bool littleEndian) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = littleEndian ? p[n - 1 - i] : p[i];
        v = (v << 8) | b;
    }
    return v;
}

// Signed forms narrow the unsigned value modulo the type's width, so the top bit acts as the sign:
// FE FF little-endian assembles 0xFFFE, which becomes -2.
int16_t bytesToInt16(const uint8_t* p, bool le) { return static_cast<int16_t>(bytesToUnsigned(p, 2, le)); }
uint16_t bytesToUInt16(const uint8_t* p, bool le) { return static_cast<uint16_t>(bytesToUnsigned(p, 2, le)); }
// The 24-bit value is not sign-extended, so the top byte of the result is always zero.
uint32_t bytesToUInt24(const uint8_t* p, bool le) { return static_cast<uint32_t>(bytesToUnsigned(p, 3, le)); }
int32_t bytesToInt32(const uint8_t* p, bool le) { return static_cast<int32_t>(bytesToUnsigned(p, 4, le)); }
uint32_t bytesToUInt32(const uint8_t* p, bool le) { return static_cast<uint32_t>(bytesToUnsigned(p, 4, le)); }
int64_t bytesToInt64(const uint8_t* p, bool le) { return static_cast<int64_t>(bytesToUnsigned(p, 8, le)); }
uint64_t bytesToUInt64(const uint8_t* p, bool le) { return bytesToUnsigned(p, 8, le); }

// The 32 bits are assembled in the requested order and then copied into a float, so 3F 80 00 00
// big-endian gives 1.0f.
float bytesToSingle(const uint8_t* p, bool le) {
    const uint32_t bits = bytesToUInt32(p, le);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double bytesToDouble(const uint8_t* p, bool le) {
    const uint64_t bits = bytesToUInt64(p, le);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

namespace {
// Reads N consecutive trace bytes through the checked accessor and converts them.
template <int N, typename Convert>
auto readTrace(const Session& s, directionType zd, int32_t i, bool le, Convert convert) {
    uint8_t buf[N];
    for (int k = 0; k < N; ++k) buf[k] = s.traceValue(zd, i + k);
    return convert(buf, le);
}
}  // namespace

int16_t Session::traceInt16(directionType zd, int32_t i, bool le) const { return readTrace<2>(*this, zd, i, le, bytesToInt16); }
uint16_t Session::traceUInt16(directionType zd, int32_t i, bool le) const { return readTrace<2>(*this, zd, i, le, bytesToUInt16); }
int32_t Session::traceInt32(directionType zd, int32_t i, bool le) const { return readTrace<4>(*this, zd, i, le, bytesToInt32); }
uint32_t Session::traceUInt32(directionType zd, int32_t i, bool le) const { return readTrace<4>(*this, zd, i, le, bytesToUInt32); }
uint64_t Session::traceUInt64(directionType zd, int32_t i, bool le) const { return readTrace<8>(*this, zd, i, le, bytesToUInt64); }
float Session::traceSingle(directionType zd, int32_t i, bool le) const { return readTrace<4>(*this, zd, i, le, bytesToSingle); }
double Session::traceDouble(directionType zd, int32_t i, bool le) const { return readTrace<8>(*this, zd, i, le, bytesToDouble); }

std::string Session::bytesToHexText(directionType zd, int32_t index, int32_t count) {
    // Each byte becomes two uppercase digits and a space, so bytes 0A FF give "0A FF " and n bytes
    // take 3n characters. A count of 0 or less gives an empty string.
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(static_cast<size_t>(std::max(count, 0)) * 3);
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t v = traceValue(zd, index + k);
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
        s.push_back(' ');
    }
    // The count is clamped to 0..255 to fit the 8-bit reference field, so a 300-byte span records
    // 255.
    currentLineRef.index = index;
    currentLineRef.count = static_cast<uint8_t>(std::clamp(count, 0, 255));
    return s;
}

// An empty text gives a blank line with no byte reference. Other lines carry the span of the last
// bytesToHexText call, and a match also sets the search's found flag.
void Session::emitLine(directionType zd, directionType dir, std::string_view text, bool isMatch) {
    if (text.empty()) {
        addline_blank();
    } else if (isMatch) {
        search.searchMatchFound = true;
        addline_with_match_indicator(zd, dir, text, currentLineRef.index, currentLineRef.count);
    } else {
        addline_normal(zd, dir, text, currentLineRef.index, currentLineRef.count);
    }
}

void Session::emitFieldLine(directionType zd, int32_t index, std::string_view name, std::string_view value) {
    std::string line = padRight(index < 0 ? std::string() : std::to_string(index), 10, 0);
    line += padRight(name, 25, 1);  // a wide name keeps one blank before the value
    line += padRight(value, 45, 0);
    addline_normal(zd, zd, line);
}

// Writes 20 bytes per line (60 hex characters), and only the last line is padded to 60 and
// followed by text. For example, a count of 45 gives lines of 20, 20 and 5 bytes. A count of 0 or
// less writes nothing, not even the text.
void Session::emitHexBlock(directionType zd, directionType dir, int32_t firstIndex, std::string_view text,
                           int32_t count) {
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min<int32_t>(20, count - done);
        std::string line = bytesToHexText(zd, firstIndex + done, n);
        done += n;
        if (done >= count) line = padRight(line, 60, 0) + std::string(text);
        addline_normal(zd, dir, line, firstIndex + done - n, n);
    }
}

// Covers first..last inclusive in 20-byte lines: the hex padded to 64 columns, a bar, and then the
// bytes as characters, with values below 32 shown as '.'. Example: 0..44 gives lines at 0, 20 and
// 40. Parsed lines all take the direction of the first byte.
void Session::hexAsciiDump(directionType zd, int32_t first, int32_t last, bool toUnparsedPage) {
    for (int32_t start = first; start <= last; start += 20) {
        const int32_t n = std::min<int32_t>(20, last - start + 1);
        std::string line = padRight(bytesToHexText(zd, start, n), 64, 0);
        line += "|    ";
        for (int32_t k = 0; k < n; ++k) {
            const uint8_t v = traceValue(zd, start + k);
            if (v < 32)
                line.push_back('.');
            else
                appendLatin1(line, v);
        }
        if (toUnparsedPage)
            addline_to_unparsed_tab(std::move(line));
        else
            addline_normal(zd, traceByte(zd, first).dir, line, start, n);
    }
}

// The first byte always counts when count is positive, and the run grows while later bytes have
// btime up to maxTime. Example: count 5, btimes 10, 12, 30 and maxTime 20 give 2.
int32_t Session::countBytesUntil(directionType zd, int32_t index, int32_t count, int32_t maxTime) const {
    if (count <= 0) return 0;
    int32_t n = 1;
    while (n < count && traceByte(zd, index + n).btime <= maxTime) ++n;
    return n;
}

}  // namespace pex
