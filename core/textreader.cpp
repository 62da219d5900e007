/*
 * Classifies the lines of a text trace and reads their bytes and times. classifyLine sets each
 * line's kind and the session's direction from custom delimiters or from Q, R, X and M markers,
 * strips the marker, and then turns any non-translator line holding a time into a timestamp line;
 * the kind it stores in previousLineKind lets following lines inherit it. parseTimestamp rejects
 * message lines and hex lines before parseTimeOfDay looks for an hour:minute:second triple.
 * HexTokenReader walks a data line two hex digits at a time, and writeTimestampLine adds the delta
 * from the previous timestamp.
 */
#include "core/textreader.h"

#include <cmath>
#include <vector>

#include "core/StringUtils.h"
#include "core/session.h"

namespace pex {

namespace {

bool timeDelimiter(char c) {
    // Every byte up to ',' (control characters, space and '!' to ','), brackets and backslash
    // split candidates; bytes above 127 do not.
    return static_cast<unsigned char>(c) <= ',' || c == '[' || c == '\\' || c == ']';
}

// Accepts "Q: ", "Q >" and "Q :"; callers uppercase the text, so lowercase letters also match.
bool startsWithMarker(std::string_view p, char letter) {
    return p.size() == 3 && p[0] == letter &&
           ((p[1] == ':' && p[2] == ' ') || (p[1] == ' ' && p[2] == '>') || (p[1] == ' ' && p[2] == ':'));
}

// Decimal digits only; false for empty or anything else.
bool parseDigits(std::string_view t, int& value) {
    // Nine digits at most keeps v within an int.
    if (t.empty() || t.size() > 9) return false;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

bool containsCaseSensitive(std::string_view hay, std::string_view needle, size_t& pos) {
    pos = hay.find(needle);
    return pos != std::string_view::npos;
}

}  // namespace

bool HexTokenReader::nextHexByte(uint8_t& value) {
    for (;;) {
        while (pos_ < line_.size() && static_cast<unsigned char>(line_[pos_]) <= ' ') ++pos_;
        std::string_view rest = trimView(line_.substr(pos_));
        if (rest.size() < 2) return false;
        // A lowercase "0x" prefix is skipped, so "0x1F 0x2A" reads 0x1F then 0x2A.
        if (rest[0] == '0' && rest[1] == 'x') {
            pos_ += 2;
            continue;
        }
        // A '|' starts a dump's ASCII column, which ends the bytes.
        if (rest[0] == '|') return false;
        // A lone trailing digit or any non-hex character also ends the line's bytes.
        if (!isHexDigit(rest[0]) || !isHexDigit(rest[1])) return false;
        value = static_cast<uint8_t>(hexDigitValue(rest[0]) * 16 + hexDigitValue(rest[1]));
        pos_ += 2;
        return true;
    }
}

bool isHexLine(std::string_view text) {
    if (text.size() >= 40) {
        // In lines of 40 or more characters, a '|' from index 39 on starts the ASCII column, which
        // is not checked; an empty line counts as hex.
        const size_t bar = text.find('|', 39);
        if (bar != std::string_view::npos) text = text.substr(0, bar);
    }
    for (char c : trimView(text))
        if (c != ' ' && !isHexDigit(c)) return false;
    return true;
}

bool parseTimeOfDay(std::string_view text, double& time) {
    std::vector<std::string> pieces;
    splitByCharSet(text, timeDelimiter, pieces, true);
    std::vector<std::string> parts;
    for (size_t pi = 0; pi < pieces.size(); ++pi) {
        splitByChar(pieces[pi], ':', parts);
        // Each run of three colon-separated parts is tried: "12:34:56.789" gives 12, 34, 56 and
        // 789 ms.
        for (size_t k = 0; k + 2 < parts.size(); ++k) {
            std::string h = parts[k], m = parts[k + 1], sec = parts[k + 2], msText;
            const size_t dot = sec.find('.');
            if (dot != std::string::npos) {
                msText = sec.substr(dot + 1);
                sec.resize(dot);
            }
            for (std::string* p : {&h, &m, &sec})
                if (p->size() == 1) p->insert(0, "0");
            if (h.size() != 2 || m.size() != 2 || sec.size() != 2) continue;
            int hour = 0, minute = 0, second = 0, ms = 0;
            // A non-numeric hour becomes 99, which the range check rejects.
            if (!parseDigits(h, hour)) hour = 99;
            if (pi + 1 < pieces.size()) {
                const std::string next = upperCase(pieces[pi + 1]);
                // "3:00:00 PM" gives hour 15; "12:00:00 AM" gives hour 0.
                if (next == "PM" && hour != 12) hour += 12;
                if (next == "AM" && hour == 12) hour = 0;
            }
            // Missing or non-digit milliseconds read as 0; ".5" reads as 5 ms, not 500.
            if (!parseDigits(msText, ms)) ms = 0;
            if (!parseDigits(m, minute) || !parseDigits(sec, second)) continue;
            if (hour > 23 || minute > 59 || second > 59 || ms > 999) continue;
            // A fraction of a day: 12:00:00.000 gives 0.5.
            time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
            return true;
        }
    }
    return false;
}

bool parseTimestamp(std::string_view text, double& time) {
    if (text.empty()) return false;
    std::string_view head = text[0] == markAltFont ? text.substr(1) : text;
    // A message line is never a timestamp, even when it holds a time.
    if (startsWithMarker(upperCase(head.substr(0, 3)), 'M')) return false;
    // A dump line is never a timestamp, even when its ASCII column reads like a time.
    if (isHexLine(text)) return false;
    return parseTimeOfDay(text, time);
}

void writeTimestampLine(Session& s, std::string_view text) {
    std::string line(text);
    // Zero means no earlier timestamp; 10:00:00.000 then 10:00:01.250 appends "-- Time delta 1250
    // ms".
    if (s.previousTimestamp != 0) {
        const double deltaMs = std::nearbyint((s.currentTimestamp - s.previousTimestamp) * 86400000.0);
        line += " -- Time delta " + std::to_string(static_cast<int64_t>(deltaMs)) + " ms";
    }
    s.previousTimestamp = s.currentTimestamp;
    s.addline_timestamp(line, s.currentDirection, s.currentTimestamp);
}

LineKind classifyLine(Session& s, std::string& line, std::optional<DelimiterTimestamp>* prefix) {
    if (prefix) prefix->reset();
    const std::string_view t = trimView(line);
    LineKind kind;

    // Inside a translator block an empty line is not blank; the branches below keep it a
    // translator line.
    if (t.empty() && s.previousLineKind != lkTranslator) {
        kind = lkBlank;
    } else if (t == "ASE 2000 V2 Communications Test Set" || line.find(" Page ") != std::string::npos) {
        // Page headers are emptied so they add nothing.
        line.clear();
        kind = lkPageHeader;
    } else if (s.options.delimiters.UseCustomCB) {
        kind = lkComment;
        // Slots 0 to 2 mark queries and 3 to 5 responses; a leading '$' anchors the delimiter at
        // the line's start, and a line matching none is a comment.
        for (int slot = 0; slot < 6; ++slot) {
            std::string_view delim = s.options.delimiters.delimiters[static_cast<size_t>(slot)];
            const bool startOnly = !delim.empty() && delim[0] == '$';
            if (startOnly) delim.remove_prefix(1);
            if (delim.empty()) continue;
            size_t pos;
            if (!containsCaseSensitive(line, delim, pos)) continue;
            if (startOnly && pos != 0) continue;
            if (!startOnly && prefix) {
                // The text up to and including the delimiter may carry the line's time.
                const std::string head = line.substr(0, pos + delim.size());
                double time;
                if (parseTimestamp(head, time)) *prefix = DelimiterTimestamp{head, time};
            }
            s.currentDirection = slot < 3 ? Q : R;
            line = trim(std::string_view(line).substr(pos + delim.size()));
            kind = lkData;
            break;
        }
    } else {
        const std::string p = upperCase(std::string_view(line).substr(0, 3));
        const size_t g = line.find('>');
        if (startsWithMarker(p, 'X')) {
            // After a Modbus query an "X:" line is read as its response.
            if (s.selectedProtocol == protocolMODBUS && s.modbusLastWasQuery) {
                s.currentDirection = R;
                line.erase(0, 3);
                kind = lkData;
            } else if (s.options.ParseXtraneus) {
                s.currentDirection = X;
                line.erase(0, 3);
                kind = lkData;
            } else {
                s.currentDirection = X;
                kind = lkExtraneous;
            }
        } else if (startsWithMarker(p, 'R')) {
            s.currentDirection = R;
            line.erase(0, 3);
            kind = lkData;
        } else if (startsWithMarker(p, 'Q')) {
            s.currentDirection = Q;
            line.erase(0, 3);
            kind = lkData;
        } else if (startsWithMarker(p, 'M')) {
            s.currentDirection = U;
            kind = lkMessage;
        } else if (p == "MS:") {
            s.currentDirection = U;
            kind = lkParser;
        } else if (g != std::string::npos && g < 8) {
            line = trim(std::string_view(line).substr(g + 1));
            kind = lkData;
        } else if (s.previousLineKind == lkExtraneous || s.previousLineKind == lkMessage ||
                   s.previousLineKind == lkTranslator) {
            kind = s.previousLineKind;
        } else if (line.find("Translator") != std::string::npos) {
            kind = lkTranslator;
        } else if (isHexLine(line)) {
            kind = lkData;
        } else {
            kind = lkComment;
        }
    }

    // Stored before the timestamp check, so a line read as a timestamp still passes its underlying
    // kind to the next line.
    s.previousLineKind = kind;
    if (kind != lkTranslator) {
        double time;
        if (parseTimestamp(line, time)) {
            s.currentTimestamp = time;
            return lkTimestamp;
        }
    }
    return kind;
}

}  // namespace pex
