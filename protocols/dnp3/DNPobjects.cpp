// DNP3 object formatter: one object's bytes (little-endian) to its text, and
// the value, status and time texts kept for data extraction.
#include <cstdio>
#include <cstring>

#include "core/StringUtils.h"
#include "core/session.h"
#include "core/timeutils.h"
#include "protocols/dnp3/DNPcode.h"
#include "protocols/dnp3/DNPdefs.h"

namespace pex {

using namespace dnp;

namespace {
// Keeps only the low 32 bits of the little-endian value and copies their bit pattern into a float
// rather than converting the number, so bytes 00 00 80 3F (0x3F800000) give 1.0, not 1065353216.
float asSingle(uint64_t bits) {
    const auto b = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}
// Same bit-pattern copy for all 64 bits, used by the double-precision kinds.
double asDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
}  // namespace

// 48-bit milliseconds since 1970-01-01 00:00 as a calendar date and time.
std::string DnpDecoder::readTime() {
    // The text is also left in extractTimeText, so the last time read while formatting an object
    // is the one extraction sees; formatObject clears it before each object.
    std::string t = unixCountText(readUnsigned(6), 1);
    s.search.match.extractTimeText = t;
    return t;
}

// Characters 0x20-0x7E as they are, others as [XX].
std::string DnpDecoder::readChars(int64_t n) {
    std::string t;
    // Stops after n characters or when no input is left, so a count beyond the remaining bytes
    // gives a shorter text and a count of zero or less gives an empty one; bytes 41 0A give A[0A].
    for (int64_t k = 0; k < n && available() > 0; ++k) {
        const uint8_t c = readByte();
        if (c >= 0x20 && c <= 0x7E) {
            t.push_back(static_cast<char>(c));
        } else {
            t += "[" + byteToHex(c) + "]";
        }
    }
    return t;
}

// Packed single-bit (kind 1) or double-bit (kind 2) points of one byte.
std::string DnpDecoder::formatPacked(int kind, int64_t pointIndex) {
    const ObjectState& o = st().obj;
    auto& m = s.search.match;
    const uint8_t b = readByte();
    // A byte carries eight single-bit or four double-bit points, but only as many as are still
    // expected are shown: with 10 expected and 8 decoded, kind 1 shows 2 points of the byte.
    const int per = kind == 1 ? 8 : 4;
    const int64_t count = std::min<int64_t>(per, o.expected - o.decoded);
    std::string t = "= ";
    for (int64_t j = 0; j < count; ++j) {
        const int64_t index = pointIndex + j;
        std::string state;
        if (kind == 1) {
            state = ((b >> j) & 1) ? "1" : "0";
        } else {
            // Two bits per point, written high bit first, so v = 2 shows as 10.
            const int v = (b >> (2 * j)) & 3;
            state = std::string(1, static_cast<char>('0' + (v >> 1))) + static_cast<char>('0' + (v & 1));
        }
        // Only points after the first get an index prefix, so byte 0x05 at pointIndex 4 of kind 1
        // gives "= 1, 5 = 0, 6 = 1, 7 = 0, ..." with the trailing comma kept.
        if (j > 0) t += std::to_string(index) + " = ";
        t += state + ", ";
        // indexMatched is set if any point of the byte has the searched index.
        if (index == s.search.criteria.searchIndex) m.indexMatched = true;
        if (index == s.search.extract.extractIndex) {
            m.extractIndexMatched = true;
            m.extractValueText = state;
        }
        // The extracted value is the state of the point at the extract index; when no point of the
        // byte matches, the first point's state stays, since formatObject cleared the text before
        // this call.
        if (j == 0 && m.extractValueText.empty()) m.extractValueText = state;
    }
    return t;
}

// Group 0: data type and length octets each on a line of their own, then the attribute.
std::string DnpDecoder::formatDeviceAttribute(int64_t size) {
    const ObjectState& o = st().obj;
    const uint8_t type = readByte();
    writeLine("", 4);
    // The length octet is read and dropped; the attribute's length comes from size, which counts
    // both octets, so a string attribute of size 7 shows 5 characters.
    readByte();
    writeLine("", 4);
    std::string t = deviceAttributeName(static_cast<uint8_t>(o.variation));
    // Only data type 1 is shown as characters; any other type is skipped by size - 2 bytes.
    if (type == 1) {
        t += ": \"" + readChars(size - 2) + "\"";
    } else {
        skipBytes(size - 2);
    }
    return t;
}

// Reads one object of the given format kind from the current position and returns its text; the
// three extract texts are cleared first so none carries over from the previous object, and garbled
// is only set by the secure and file formatters.
std::string DnpDecoder::formatObject(int kind, int64_t pointIndex, int64_t size, bool& garbled) {
    auto& m = s.search.match;
    m.extractValueText.clear();
    m.extractStatusText.clear();
    m.extractTimeText.clear();
    garbled = false;
    const FlagSet set = flagSetOfKind(kind);

    // flags octet, then "= value [flags]"
    auto flagged = [&](const std::string& value, uint8_t flags) {
        // Flags are decoded with the flag set chosen for the kind, and both the value and the flag
        // text go to extraction.
        m.extractValueText = value;
        m.extractStatusText = flagText(flags, set);
        return "= " + value + " [" + m.extractStatusText + "]";
    };
    auto plain = [&](const std::string& value) {
        m.extractValueText = value;
        return "= " + value;
    };
    auto withStatus = [&](const std::string& value) {
        // The value argument is evaluated before this body runs, so the value's bytes are consumed
        // first and the status octet after them.
        const uint8_t status = readByte();
        m.extractValueText = value;
        m.extractStatusText = "0x" + byteToHex(status);
        return "= " + value + " [" + m.extractStatusText + "]";
    };
    auto bcd = [&](int bytes) {
        const uint64_t v = readUnsigned(bytes);
        std::string digits;
        // Nibbles from the most significant down, two per byte: bytes 34 12 read as 0x1234 give
        // 1234.
        for (int k = 2 * bytes - 1; k >= 0; --k) digits.push_back(static_cast<char>('0' + ((v >> (4 * k)) & 15)));
        return plain(digits);
    };

    switch (kind) {
        // Kind 0 has no data and consumes nothing.
        case 0: return "";
        case 1:
        case 2: return formatPacked(kind, pointIndex);
        case 3: return plain(std::to_string(readByte()));
        case 4: {
            const std::string v = "0x" + byteToHex(readByte());
            m.extractValueText = v;
            return "hex: " + v;
        }
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: {
            const uint8_t flags = readByte();
            // Kinds 5-7 take the state from bit 7 of the flags, kinds 8-10 a double-bit state from
            // bits 6-7: flags 0x81 give 1 for kind 5 and 2 for kind 8.
            const int state = kind <= 7 ? flags >> 7 : (flags >> 6) & 3;
            std::string t = flagged(std::to_string(state), flags);
            if (kind == 6 || kind == 9) t += " time: " + readTime();
            if (kind == 7 || kind == 10) {
                // The relative time is a signed 16-bit count, kept as the extract time in place of
                // a calendar time.
                m.extractTimeText = std::to_string(static_cast<int16_t>(readUnsigned(2)));
                t += " rel time: " + m.extractTimeText;
            }
            return t;
        }
        case 11:
        case 15: {
            const uint8_t flags = readByte();
            // Signed and unsigned kinds differ only in the cast: bytes FF FF give -1 here and
            // 65535 for kind 12.
            std::string t = flagged(std::to_string(static_cast<int16_t>(readUnsigned(2))), flags);
            if (kind == 15) t += " time: " + readTime();
            return t;
        }
        case 12:
        case 17: {
            const uint8_t flags = readByte();
            std::string t = flagged(std::to_string(readUnsigned(2)), flags);
            if (kind == 17) t += " time: " + readTime();
            return t;
        }
        case 13:
        case 16: {
            const uint8_t flags = readByte();
            std::string t = flagged(std::to_string(static_cast<int32_t>(readUnsigned(4))), flags);
            if (kind == 16) t += " time: " + readTime();
            return t;
        }
        case 14:
        case 18: {
            const uint8_t flags = readByte();
            std::string t = flagged(std::to_string(readUnsigned(4)), flags);
            if (kind == 18) t += " time: " + readTime();
            return t;
        }
        case 19:
        case 20: {
            const uint8_t flags = readByte();
            // The association field comes before the count, and only the count becomes the
            // extracted value.
            const uint64_t association = readUnsigned(2);
            const uint64_t count = readUnsigned(4);
            m.extractValueText = std::to_string(count);
            m.extractStatusText = flagText(flags, set);
            std::string t = "= " + std::to_string(association) + " count= " + std::to_string(count) + " [" +
                            m.extractStatusText + "]";
            if (kind == 20) t += " time: " + readTime();
            return t;
        }
        case 21:
        case 23: {
            const uint8_t flags = readByte();
            std::string t = flagged(formatReal(asSingle(readUnsigned(4))), flags);
            if (kind == 23) t += " time: " + readTime();
            return t;
        }
        case 22:
        case 24: {
            const uint8_t flags = readByte();
            std::string t = flagged(formatReal(asDouble(readUnsigned(8))), flags);
            if (kind == 24) t += " time: " + readTime();
            return t;
        }
        case 25:
        case 26: {
            // Status-only kinds leave the extract value empty.
            m.extractStatusText = controlStatusText(readByte());
            std::string t = " [" + m.extractStatusText + "]";
            if (kind == 26) t += " time: " + readTime();
            return t;
        }
        case 27: {
            // Fields are read in wire order; nothing from the control block is kept for
            // extraction.
            const uint8_t code = readByte();
            const uint8_t count = readByte();
            const uint64_t on = readUnsigned(4);
            const uint64_t off = readUnsigned(4);
            const uint8_t status = readByte();
            return "Control Block: " + controlCodeText(code) + ", Count: " + std::to_string(count) +
                   " On-Time: " + std::to_string(on) + " ms.  Off-Time: " + std::to_string(off) + " ms. " +
                   controlStatusText(status);
        }
        case 28: return plain(formatReal(asSingle(readUnsigned(4))));
        case 29: return plain(formatReal(asDouble(readUnsigned(8))));
        case 30: return plain(std::to_string(static_cast<int16_t>(readUnsigned(2))));
        case 31: return plain(std::to_string(static_cast<int32_t>(readUnsigned(4))));
        case 32: return plain(std::to_string(readUnsigned(2)));
        case 33: return plain(std::to_string(readUnsigned(4)));
        case 34: return withStatus(std::to_string(static_cast<int16_t>(readUnsigned(2))));
        case 35: return withStatus(std::to_string(static_cast<int32_t>(readUnsigned(4))));
        case 36: return withStatus(formatReal(asSingle(readUnsigned(4))));
        case 37: return withStatus(formatReal(asDouble(readUnsigned(8))));
        case 38: return "time: " + readTime();
        case 39: {
            // The time precedes the 4-byte value on the wire, so it must be read first.
            const std::string time = readTime();
            m.extractValueText = std::to_string(readUnsigned(4));
            return "= " + m.extractValueText + " time: " + time;
        }
        // The character count is the whole object size.
        case 40: return "= \"" + readChars(size) + "\"";
        case 41:
        case 42: {
            // Units come before the flags; the flag text always uses the analog set here.
            const uint8_t units = readByte();
            const uint8_t flags = readByte();
            const double v = kind == 41 ? asSingle(readUnsigned(4)) : asDouble(readUnsigned(8));
            m.extractValueText = formatReal(v);
            m.extractStatusText = flagText(flags, FlagSet::Analog);
            return "= " + m.extractValueText + " " + unitsText(units) + " [" + m.extractStatusText + "]";
        }
        case 43: {
            // The three octets are shown as numbers and not kept for extraction.
            const uint8_t b1 = readByte();
            const uint8_t b2 = readByte();
            const uint8_t b3 = readByte();
            return "Storage object: Status: " + std::to_string(b1) + " Group: " + std::to_string(b2) +
                   " Vari: " + std::to_string(b3);
        }
        case 44: return bcd(2);
        case 45: return bcd(4);
        case 46: return bcd(8);
        case 61: return formatDeviceAttribute(size);
        default: break;
    }
    if ((kind >= 47 && kind <= 53) || (kind >= 62 && kind <= 66)) return formatSecure(kind, size, garbled);
    if (kind >= 54 && kind <= 60) return formatFile(kind, size, garbled);
    return "????";
}

}  // namespace pex
