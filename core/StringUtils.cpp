/*
 * Turns numbers, bytes and day fractions into the fixed text forms the decoders print, and turns
 * text back into bytes, fields and numbers. formatReal hands values outside its fixed-point range
 * to exponentForm. The parsers cut surrounding blanks through trimView, then need std::from_chars
 * to consume every remaining character, so a parse takes the whole text or fails and leaves the
 * output untouched. The split functions clear the caller's vector before filling it.
 */
#include "core/StringUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pex {

namespace {

// Reworks the "%.1E" text so a minus sign stays, a plus sign goes and the exponent has at least
// two digits: 1.234e-5 gives "1.2E-05", while 1e100 prints "1.0E+100" and becomes "1.0E100".
std::string exponentForm(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1E", x);
    std::string s(buf);
    const size_t e = s.find('E');
    if (e == std::string::npos) return s;
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        neg = exp[0] == '-';
        exp.erase(0, 1);
    }
    while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
    while (exp.size() < 2) exp.insert(0, "0");
    return mant + "E" + (neg ? "-" : "") + exp;
}

}  // namespace

std::string formatReal(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    // Nonzero values below 0.0001 in magnitude or above 9999999999 take the exponent form; zero,
    // including -0.0, stays in fixed form.
    if ((x != 0 && x > -0.0001 && x < 0.0001) || x > 9999999999.0 || x < -9999999999.0)
        return exponentForm(x);

    char buf[64];
    // Trace for 1234567.5: "%.4f" gives "1234567.5000", trailing zeros are cut to two fraction
    // digits ("50"), and a comma goes before each i > 0 where the digits left are a multiple of
    // three (i = 1 and 4), giving "1,234,567.50".
    std::snprintf(buf, sizeof buf, "%.4f", x);
    std::string s(buf);
    bool neg = false;
    if (s[0] == '-') {
        neg = true;
        s.erase(0, 1);
    }
    const size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    while (frac.size() > 2 && frac.back() == '0') frac.pop_back();
    std::string grouped;
    for (size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(intPart[i]);
    }
    // A negative value that rounds to zero shows no sign.
    if (neg && (intPart != "0" || frac.find_first_not_of('0') != std::string::npos)) grouped.insert(0, "-");
    return grouped + "." + frac;
}

std::string padRight(std::string_view text, int width, int minGap) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Trailing blanks are cut first, then the text is padded to width or to its length plus
    // minGap, whichever is larger: "ab  " with width 6 and minGap 1 gives "ab    ", "abcdef" with
    // width 4 and minGap 2 gives "abcdef  ". Negative arguments count as zero.
    const size_t target = std::max<size_t>(static_cast<size_t>(std::max(width, 0)),
                                           s.size() + static_cast<size_t>(std::max(minGap, 0)));
    s.resize(target, ' ');
    return s;
}

std::string zeroPadInt(int64_t value, int width) {
    // The magnitude goes through uint64_t so INT64_MIN negates without overflow; width counts the
    // minus sign, so -5 with width 3 gives "-05".
    std::string digits = std::to_string(value < 0 ? -static_cast<uint64_t>(value) : value);
    const bool neg = value < 0;
    const int pad = width - static_cast<int>(digits.size()) - (neg ? 1 : 0);
    if (pad > 0) digits.insert(0, static_cast<size_t>(pad), '0');
    return (neg ? "-" : "") + digits;
}

std::string spacePadInt(int64_t value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return s;
}

std::string byteToHex(uint64_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02llX", static_cast<unsigned long long>(value));
    return buf;
}

std::string wordToHex(uint16_t value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value));
    return buf;
}

void appendLatin1(std::string& out, uint8_t c) {
    if (c < 128) {
        out.push_back(static_cast<char>(c));
    } else {
        // Bytes 128..255 become two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
        // 0x29).
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendNameChar(std::string& out, uint8_t c) {
    if (c < 0x20)
        out += "[" + byteToHex(c) + "]";
    else
        appendLatin1(out, c);
}

std::string toBinaryString(uint64_t value, int bits) {
    std::string s;
    // Highest bit first; positions 64 and above print '0' and bits <= 0 gives "". Value 5 with
    // bits 4 gives "0101".
    for (int b = bits - 1; b >= 0; --b) s.push_back(b < 64 && (value >> b) & 1 ? '1' : '0');
    return s;
}

std::string withTrailingBackslash(std::string_view path) {
    std::string s(path);
    if (!s.empty() && s.back() != '\\') s.push_back('\\');
    return s;
}

// Fields count from 1; with ';', "a;b;c" gives "b" for n = 2, "c" for n = 3 (the last field runs
// to the end) and "" for n = 4 or n < 1.
std::string extractField(std::string_view text, char delimiter, int n) {
    if (n < 1) return {};
    size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const size_t d = text.find(delimiter, start);
        if (d == std::string_view::npos) return {};
        start = d + 1;
    }
    const size_t end = text.find(delimiter, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character counts as 0, so callers that must reject bad digits check isHexDigit
    // first.
    return 0;
}

uint8_t hexPairToByte(std::string_view text) {
    if (text.size() != 2) return 0;
    return static_cast<uint8_t>(hexDigitValue(text[0]) * 16 + hexDigitValue(text[1]));
}

// Non-hex characters are skipped before pairing and an odd last digit is dropped: "4A 0b 7" gives
// 0x4A and 0x0B.
std::string hexTextToBytes(const char* chars, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i)
        if (isHexDigit(chars[i])) digits.push_back(chars[i]);
    std::string out;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<char>(hexDigitValue(digits[i]) * 16 + hexDigitValue(digits[i + 1])));
    return out;
}

std::string_view trimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string trim(std::string_view s) { return std::string(trimView(s)); }

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// A delimiter at index 0 yields no piece, each later one closes the piece since the previous, and
// the text after the last delimiter is added untrimmed only when it has two or more characters.
// With ',': "a,,bc" gives "a", "" and "bc"; "a,b" gives only "a".
void splitByCharSet(std::string_view text, bool (*isDelimiter)(char), std::vector<std::string>& list,
                    bool trimPieces) {
    list.clear();
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isDelimiter(text[i])) continue;
        if (i > 0) {
            std::string_view piece = text.substr(pieceStart, i - pieceStart);
            list.emplace_back(trimPieces ? trimView(piece) : piece);
        }
        pieceStart = i + 1;
    }
    if (pieceStart < text.size() && text.size() - pieceStart >= 2) list.emplace_back(text.substr(pieceStart));
}

// "a,,b," gives "a", "" and "b": empty pieces between delimiters are kept, but none is added after
// a final delimiter.
void splitByChar(std::string_view text, char delimiter, std::vector<std::string>& list) {
    list.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != delimiter) continue;
        list.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size()) list.emplace_back(text.substr(start));
}

bool parseInteger(std::string_view text, int64_t& value) {
    std::string_view t = trimView(text);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    // from_chars takes only '-', so one leading '+' is removed here and a second one ("++5")
    // fails; out-of-range values also fail.
    if (t.empty() || t[0] == '+') return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    value = v;
    return true;
}

bool parseReal(std::string_view text, double& value, bool thousands) {
    std::string t;
    for (char c : trimView(text))
        if (!(thousands && c == ',')) t.push_back(c);
    std::string_view v = t;
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    if (v.empty() || v[0] == '+') return false;
    double x = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x, std::chars_format::general);
    // from_chars also reads "inf" and "nan"; isfinite turns them into a failure.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(x)) return false;
    value = x;
    return true;
}

std::string formatTimeOfDay(double dateTime) {
    // floor keeps the fraction in [0, 1) for negative values too: -0.25 gives 0.75, that is
    // 64800000 ms, "18:00:00.000".
    double frac = dateTime - std::floor(dateTime);
    int64_t ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
    // A fraction just below 1 can round to a full day; clamping prints "23:59:59.999" instead of
    // "24:00:00.000".
    if (ms >= 86400000) ms = 86399999;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace pex
