/*
 * Holds the main window's logic that needs no widgets. It builds the caption from the protocol and
 * options and the command-line usage text. It completes and writes analysis files and the
 * extracted CSV through saveFile, and cuts a selection out of an output page with its markers and
 * ranges intact. It also describes the byte under the caret from the session's trace stores and
 * writes the settings with retries.
 */
#include "app/MainLogic.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "cli/cli.h"
#include "core/StringUtils.h"
#include "import/filetype_pcap_io.h"
#include "protocols/modbus/ModbusDM.h"

namespace pex::app {

// The Modbus, Series 5 and Vancomm names depend on the options. A protocol value not listed leaves
// the name empty, giving "Pexiton () - ".
std::string captionPrefix(supported_protocols p, const Options& o) {
    std::string name;
    switch (p) {
        case protocolHEXASCII: name = "HEX/ASCII"; break;
        case protocolABCIP: name = "AB CIP"; break;
        case protocolBSAP: name = "BSAP - COMING SOON..."; break;
        case protocolDNP: name = "DNP"; break;
        case protocolIEC104: name = "IEC104"; break;
        case protocolMODBUS: name = "MODBUS " + GetFlavorDesc(o.modbus); break;
        case protocolSC1801: name = "SC1801"; break;
        case protocolSEL: name = "SEL Fast Meter Protocol"; break;
        case protocolSERIES5: name = o.series5CRC ? "Series 5 - CRC16" : "Series 5 - LRC8"; break;
        case protocolSUPERFLO: name = "SuperFlo"; break;
        case protocolFISHERROC: name = "Fisher ROC/ROC+"; break;
        case protocolTOTALFLOW: name = "TotalFlow [ABB]"; break;
        case protocolVANCOMM: name = o.vancommHarris ? "Vancomm - Harris" : "Vancomm - Ferranti"; break;
        case protocolNONE: name = "NO protocol selected"; break;
    }
    return "Pexiton (" + name + ") - ";
}

std::string commandLineUsage() {
    static const char* lines[] = {
        "Usage:  pexiton [/MAX] [/NORM] [/P <protocol>] [/M \"text to parse\"] [/F <filename to open>]",
        "(not case sensitive)",
        "",
        "/MAX (or /MAXIMIZED) means window starts maximized",
        "/NORM (or /NORMAL) means window starts normal",
        "",
        "<protocol> can be:",
        "    ABCIP (or AB-CIP)",
        "    DNP3  (or DNP)",
        "    FisherROC (or ROC)",
        "    IEC104",
        "    MODBUS",
        "    SC1801",
        "    SEL (or SELFASTMETER)",
        "    Series5 (or SeriesV)",
        "    SuperFlo",
        "    TotalFlow",
        "    VANCOMM",
        "    HEXASCII (or HEX-ASCII, or DUMP)",
        "",
        "The last protocol used by Pexiton will be used if /P option not present.",
        "",
        "Cannot combine both /M and /F",
        "",
        "Character #17 (0x11) is used as a carriage return when using /M",
        "",
        "If providing a file name, and it is the last parameter, using /F is optional.",
        "",
        "Line length limitation of /M is limited, depending on Windows version and how Pexiton was launched",
    };
    std::string text;
    for (const char* l : lines) {
        if (!text.empty()) text += "\n";
        text += l;
    }
    return text;
}

bool isSwitchParameter(const std::string& param) { return isWindowSwitch(param); }

namespace {
bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && upperCase(s.substr(s.size() - suffix.size())) == upperCase(suffix);
}
}  // namespace

// Keeps a name that already has the filter's extension in any case, and otherwise appends it. For
// example, "Trace.RTF" with filterRtf stays as it is, and "trace" with filterHtml becomes
// "trace.htm". An unknown filter index is treated as text.
std::string analysisFileName(const std::string& name, int filterIndex) {
    if (filterIndex == filterRtf) return endsWithNoCase(name, ".rtf") ? name : name + ".rtf";
    if (filterIndex == filterHtml)
        return endsWithNoCase(name, ".htm") || endsWithNoCase(name, ".html") ? name : name + ".htm";
    return endsWithNoCase(name, ".txt") ? name : name + ".txt";
}

SaveResult writeAnalysis(const std::string& fileName, int filterIndex, const OutputPage& page,
                         const ColorSettings& colors, const PageFont& font) {
    // The filter picks the writer the same way, and unknown indexes fall back to plain text.
    return saveFile(fileName, [&](std::ostream& f) {
        if (filterIndex == filterRtf) writeRtf(page, colors, f, font);
        else if (filterIndex == filterHtml) writeHtml(page, colors, f, font);
        else writePlainText(page, f);
    });
}

SaveResult writeExtractedCsv(const std::string& fileName, const ExtractGrid& grid) {
    return saveFile(fileName, grid.toCsv());
}

OutputPage slicePage(const OutputPage& page, const PageSlice& sl) {
    OutputPage out;
    std::vector<int32_t> shift;  // per sliced line: new column = old column - from + prefix
    std::vector<int32_t> from, to;
    // Lines past the page's end are dropped, so from, to and shift hold one entry per kept line,
    // indexed by line - firstLine.
    for (int32_t line = sl.firstLine; line <= sl.lastLine && line < page.lineCount(); ++line) {
        const std::string_view t = page.line(line);
        // Offsets are clamped to the line's length. Only the first line starts at firstOffset, and
        // only the last ends at lastOffset.
        const int32_t a = line == sl.firstLine ? std::min<int32_t>(sl.firstOffset, static_cast<int32_t>(t.size())) : 0;
        const int32_t b = line == sl.lastLine ? std::min<int32_t>(sl.lastOffset, static_cast<int32_t>(t.size()))
                                              : static_cast<int32_t>(t.size());
        // Each marker toggles its state, so a marker seen an odd number of times before the cut is
        // still open and is repeated at the start of the slice.
        bool q = false, e = false, alt = false;
        for (int32_t i = 0; i < a; ++i) {
            if (t[static_cast<size_t>(i)] == markQuery) q = !q;
            else if (t[static_cast<size_t>(i)] == markEmphasis) e = !e;
            else if (t[static_cast<size_t>(i)] == markAltFont) alt = !alt;
        }
        std::string text;
        if (q) text.push_back(markQuery);
        if (e) text.push_back(markEmphasis);
        if (alt) text.push_back(markAltFont);
        const int32_t prefix = static_cast<int32_t>(text.size());
        text.append(t.substr(static_cast<size_t>(a), static_cast<size_t>(std::max(0, b - a))));
        out.append(text, page.row(line));
        // Example: a first line with markQuery at column 1 and firstOffset 3 gets one marker
        // prepended, so prefix is 1 and shift is -2; old column 4 becomes 2.
        shift.push_back(prefix - a);
        from.push_back(a);
        to.push_back(b);
    }
    for (const auto& r : page.ranges()) {
        // Ranges are clipped to the kept part of their line, and a negative lastCol runs to the
        // line's end. A range left empty is dropped; the rest move to the slice's line and
        // columns.
        if (r.line < sl.firstLine || r.line > sl.lastLine || r.line >= page.lineCount()) continue;
        const size_t k = static_cast<size_t>(r.line - sl.firstLine);
        const int32_t first = std::max(r.firstCol, from[k]);
        const int32_t last = r.lastCol < 0 ? to[k] - 1 : std::min(r.lastCol, to[k] - 1);
        if (first > last) continue;
        out.addRange({r.line - sl.firstLine, first + shift[k], last + shift[k], r.role});
    }
    return out;
}

InspectorResult inspectByte(const Session& s, int32_t line, int32_t c) {
    InspectorResult res;
    res.status = " ---";
    if (line < 0 || line >= s.parsed.lineCount()) return res;
    const std::string_view t = s.parsed.line(line);
    // A parsed line starts with up to two marker characters (m), then three characters per byte,
    // so column c is byte (c - m) / 3 + 1. For example, m 1 and c 7 give byte 3, whose cell starts
    // at 1 + 6 = 7.
    const int m = t.size() >= 2 && isSpecialChar(t[1]) ? 2 : (!t.empty() && isSpecialChar(t[0]) ? 1 : 0);
    const int32_t b = t.size() < 2 ? 0 : (c - m) / 3 + 1;
    const rowRecord& row = s.parsed.row(line);
    // A byte number beyond the row's byte count, or a line under two characters, means the caret
    // is not on a byte.
    if (b < 1 || b > row.LineCount) return res;

    directionType zd = row.Dir;
    int32_t idx = row.LineIndex + b - 1;
    // Trap files keep each direction in its own element. A capture keeps all
    // its bytes in element Q: the direction is its packet's, and so is the
    // packet's first byte (the flag of that byte marks only a message's later packets).
    directionType direction = zd;
    bool packetStart = false;
    if (s.LoadedFileType == filetypePCAP) {
        const internal_ip_packet_type* pk = packetOfByte(s, zd, idx);
        if (zd == R) {
            // A message put together from packets of its stream: the byte's place in the capture.
            idx = s.traceByte(R, idx).trapFileIdx;
            zd = Q;
        }
        // Without a packet the direction is U, which the status shows as "?".
        direction = pk ? s.traceByte(Q, pk->dataStart).dir : U;
        packetStart = pk && pk->dataStart == idx;
    }
    const byteRecord rec = s.traceByte(zd, idx);
    int64_t before = 0, after = 0;
    // In a trap file the neighbours are the bytes at the adjacent file positions, which may sit in
    // the other direction's store. timeOf looks at the next element of the same store first, then
    // scans the other store. It returns 0 when no byte holds that position, so the gap becomes the
    // byte's own time.
    if (s.LoadedFileType == filetypeTRAP) {
        auto timeOf = [&](int32_t wanted) -> int64_t {
            const byteRecord same = s.traceByte(zd, wanted < rec.trapFileIdx ? idx - 1 : idx + 1);
            if (same.trapFileIdx == wanted) return same.btime;
            if (zd != Q && zd != R) return 0;
            const directionType other = zd == Q ? R : Q;
            const TraceStore& t = s.traceData[other];
            for (int32_t i = t.firstHeld(); i < t.size(); ++i) {
                const byteRecord o = t.at(i);
                if (o.trapFileIdx == wanted) return o.btime;
            }
            return 0;
        };
        before = int64_t{rec.btime} - timeOf(rec.trapFileIdx - 1);
        after = timeOf(rec.trapFileIdx + 1) - rec.btime;
    } else {
        // Elsewhere the neighbours are the adjacent elements of the same store, and the store's
        // first byte has no gap before it.
        before = idx == 0 ? 0 : int64_t{rec.btime} - s.traceByte(zd, idx - 1).btime;
        after = int64_t{s.traceByte(zd, idx + 1).btime} - rec.btime;
    }
    std::string errors;
    static const struct {
        uint8_t bit;
        const char* text;
    } flags[] = {{errFraming, " FRAMING ERROR"},
                 {errOverrun, " OVERRUN ERROR"},
                 {errParity, " PARITY ERROR"},
                 {errInterCharWarning, " INTERCHAR WARN"},
                 {errFirstByteOfPacket, " FIRST BYTE OF IP PACKET"}};
    // Error texts are appended in this table's order; the first-byte text also appears when
    // packetStart is set.
    for (const auto& f : flags)
        if ((rec.errorBits & f.bit) || (f.bit == errFirstByteOfPacket && packetStart)) errors += f.text;
    if (errors.empty()) errors = " No errors";
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", rec.binaryV);
    res.onByte = true;
    const char* directionText = direction == Q ? "Q" : direction == R ? "R" : "?";
    res.status = std::string("Hex ") + hex + " Decimal " + std::to_string(rec.binaryV) + " Time " +
                 std::to_string(rec.btime) + "ms.  char before " + std::to_string(before) + "ms.  char after " +
                 std::to_string(after) + "ms. Direction " + directionText + ". Byte # " +
                 std::to_string(int64_t{rec.trapFileIdx} + 1) + ". " + errors;
    res.cellFirst = m + 3 * (b - 1);
    res.cellLength = 3;
    // The dump column for byte b is m + 68 + b; for example, m 0 and b 1 give 69.
    if (s.selectedProtocol == protocolHEXASCII) res.dumpChar = m + 68 + b;
    return res;
}

bool writeSettingsWithRetries(const IniFile& ini, const std::string& path) {
    // Seeded once and shared by all calls.
    static std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (ini.save(path)) return true;
        // The pause also follows the fifth failure, so a full failure takes five saves and up to
        // 495 ms of waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(10, 99)(rng)));
    }
    return false;
}

}  // namespace pex::app
