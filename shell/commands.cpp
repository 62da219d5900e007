/*
 * Turns an input, either a file or a block of bytes, into the session's loaded trace, and then
 * decodes it. The first 32 bytes choose the reader: a capture magic number goes to the capture
 * reader. Anything else is offered to the trap reader and, failing that, decoded as text
 * (byte-order marks, UTF-16, a Latin-1 fallback per line), which is kept only when some line holds
 * hex bytes. Loading sets LoadedFileType, which decode switches on, so a load must come first.
 * selectProtocol fills the Modbus and ROC tables in the session's options once, and decode builds
 * a fresh decoder for each run.
 */
#include "shell/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "core/StringUtils.h"
#include "core/textdriver.h"
#include "core/textreader.h"
#include "import/captureFile.h"
#include "import/filetype_pcap_io.h"
#include "import/filetype_trap_io.h"
#include "import/inputFile.h"
#include "protocols/modbus/ModbusDM.h"
#include "protocols/registry.h"
#include "protocols/roc/RocDM.h"

namespace pex {

namespace {

// Counts the continuation bytes each lead byte announces (0 to 3, or -1 for a byte that cannot
// lead), then checks that they exist and that each has the 10xxxxxx form. Lead bytes C0 and C1 are
// refused. Example: C3 A9 passes, while a lone E9, as Latin-1 text stores 'é', announces two
// continuations that are not there and fails.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        // Bytes i+1 to i+extra must lie inside the string, that is i+extra < size.
        if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Each byte, whatever its value, goes to appendLatin1 as one character, so a line that failed
// validUtf8 is converted whole.
std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    for (char ch : s) appendLatin1(out, static_cast<uint8_t>(ch));
    return out;
}

// Encodes one code point in 1 to 4 bytes according to its range; U+20AC, for example, falls in the
// three-byte range and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// UTF-16 after its byte-order mark; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string utf16ToUtf8(std::string_view b, bool bigEndian) {
    // Builds the 16-bit unit at byte i, taking the high byte first for big-endian input and second
    // for little-endian input.
    const auto unit = [&](size_t i) {
        const auto hi = static_cast<uint8_t>(b[bigEndian ? i : i + 1]);
        const auto lo = static_cast<uint8_t>(b[bigEndian ? i + 1 : i]);
        return static_cast<uint32_t>(hi << 8 | lo);
    };
    std::string out;
    out.reserve(b.size() / 2);
    // The test i+1 < size stops before an odd last byte, which is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        uint32_t u = unit(i);
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            // Skips the low surrogate; the loop's own step passes over the high one.
            i += 2;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without a partner, high or low, becomes U+FFFD.
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

constexpr const char* noTraceData = "no trace data found (not a capture, a trap file or hex text)";

// Whether the lines hold trace bytes: a data line (or an 'X' line) with at
// least one hexadecimal byte, as the text driver would read them with the
// session's delimiters. Text never holds NUL characters; a file that does is binary.
bool hasTraceData(const Session& s, const std::vector<std::string>& lines) {
    // Classification runs on a scratch session that carries only the options and the protocol, so
    // s itself is not touched while probing.
    Session probe;
    probe.options = s.options;
    probe.selectedProtocol = s.selectedProtocol;
    // A NUL anywhere ends the check before any line is classified.
    for (const auto& l : lines)
        if (l.find('\0') != std::string::npos) return false;
    // Each line is taken by copy, so the caller's lines stay as read whatever classifyLine does
    // with the one it is given.
    for (std::string line : lines) {
        const LineKind kind = classifyLine(probe, line);
        uint8_t b;
        if (kind == lkData && HexTokenReader(line).nextHexByte(b)) return true;
        // The bytes of an extraneous line are read after its first three characters, and only when
        // something follows them.
        if (kind == lkExtraneous && line.size() > 3 && HexTokenReader(std::string_view(line).substr(3)).nextHexByte(b))
            return true;
    }
    return false;
}

std::string readAll(FILE* f) {
    std::string text;
    char buf[1 << 16];
    // Reads 64 KiB at a time until fread returns 0, which happens both at the end of input and on
    // a read error.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// The open step over an opened input: capture, trap file or text, by the first bytes.
// readCapture reads the same input as a capture (it opens it again).
bool loadInput(Session& s, const std::string& name, InputFile& in,
               const std::function<bool(std::string&)>& readCapture) {
    // Every refusal goes through here: one message box titled with the display name, then false.
    const auto fail = [&](const std::string& why) {
        s.messageBox(name, why);
        return false;
    };
    uint8_t head[32];
    const size_t n = std::fread(head, 1, sizeof head, in.get());
    // An empty input is refused, with the input's own problem text when it has one.
    if (n == 0) return fail(in.problem().empty() ? noTraceData : in.problem());
    // Rewinds so that the next reader sees the input from its first byte.
    if (std::fseek(in.get(), 0, SEEK_SET) != 0) return fail(std::strerror(errno));
    if (captureFormatOf(head, n) != CaptureFormat::None) {
        std::string why;
        if (!readCapture(why)) return fail(why);
        s.LoadedFileType = filetypePCAP;
        // A capture cut short still loads, and its cutShort text is shown.
        if (!s.pcapImport->cutShort.empty()) s.messageBox(name, s.pcapImport->cutShort);
        return true;
    }
    // A compressed input passes -1 where an uncompressed one passes its raw size.
    if (readTrapInput(s, in.get(), in.compressed() ? -1 : in.rawSize(), s.options.trap.rtuIsRemote)) {
        s.LoadedFileType = filetypeTRAP;
    } else {
        // The trap attempt may have read part of the input, so it is rewound again before being
        // read as text.
        if (std::fseek(in.get(), 0, SEEK_SET) != 0) return fail(std::strerror(errno));
        std::vector<std::string> lines = splitTextLines(decodeText(readAll(in.get())));
        // Text with no hex byte on any data line is refused, so it never reaches the Un-Parsed
        // page.
        if (!hasTraceData(s, lines)) return fail(in.problem().empty() ? noTraceData : in.problem());
        s.unparsed.lines = std::move(lines);
        s.LoadedFileType = filetypeTAPLO;
    }
    // A load that succeeded with a problem, such as damaged compressed data, reports it but still
    // returns true.
    if (!in.problem().empty()) s.messageBox(name, in.problem());
    return true;
}

}  // namespace

// Only the first matching byte-order mark counts; text without one is returned with its bytes
// unchanged.
std::string decodeText(std::string bytes) {
    const auto starts = [&](std::string_view bom) { return std::string_view(bytes).substr(0, bom.size()) == bom; };
    if (starts("\xEF\xBB\xBF")) return bytes.substr(3);
    if (starts("\xFF\xFE")) return utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (starts("\xFE\xFF")) return utf16ToUtf8(std::string_view(bytes).substr(2), true);
    return bytes;
}

// A newline at the very end opens no empty last line: "a\nb\n" gives two lines, "a\n\nb" three,
// and empty text none. Each line is checked for UTF-8 on its own, so one Latin-1 line does not
// change how the others are read.
std::vector<std::string> splitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(validUtf8(line) ? std::string(line) : latin1ToUtf8(line));
        start = end + 1;
    }
    return lines;
}

// Returns false only when the file cannot be opened; a read error part way through gives the lines
// read up to that point.
bool readTextLines(const std::string& fileName, std::vector<std::string>& lines) {
    InputFile in;
    if (!in.open(fileName)) return false;
    lines = splitTextLines(decodeText(readAll(in.get())));
    return true;
}

// Probes in order: stat for a missing path, then the directory check, then a real open that is
// closed at once.
std::string unreadableReason(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    const int fd = ::open(fileName.c_str(), O_RDONLY);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return "";
}

bool loadFile(Session& s, const std::string& fileName, const std::string& displayName) {
    const std::string& name = displayName.empty() ? fileName : displayName;
    // The type and the unparsed lines are reset before anything can fail, so a refused file leaves
    // no earlier file type or Un-Parsed lines behind.
    s.LoadedFileType = filetypeUNKNOWN;
    s.showProgress("Reading file...");
    s.unparsed.clear();
    InputFile in;
    std::string why = unreadableReason(fileName);
    // The open is tried only when the probe found no reason, and its error text takes over if it
    // fails.
    if (why.empty() && !in.open(fileName)) why = in.error();
    if (!why.empty()) {
        s.messageBox(name, why);
        return false;
    }
    // The capture path reads the file again by name.
    return loadInput(s, name, in, [&](std::string& reason) { return readPcapFile(s, fileName, &reason); });
}

// The bytes are taken by value, and the lambda reads them by reference while loadInput runs.
bool loadMemory(Session& s, std::vector<uint8_t> bytes, const std::string& displayName) {
    s.LoadedFileType = filetypeUNKNOWN;
    s.unparsed.clear();
    InputFile in;
    // Bytes the input cannot open are treated as holding no trace data.
    if (!in.openMemory(bytes.data(), bytes.size())) {
        s.messageBox(displayName, noTraceData);
        return false;
    }
    // The capture reader keeps its own copy: the input still reads these bytes.
    return loadInput(s, displayName, in, [&](std::string& reason) { return readPcapMemory(s, bytes, &reason); });
}

void selectProtocol(Session& s, supported_protocols p) {
    s.selectedProtocol = p;
    // The register map is read once, the first time Modbus is chosen.
    if (p == protocolMODBUS && !s.options.modbusMap) {
        auto map = std::make_shared<ModbusDM>();
        map->LoadOffsetTable(s.options.DatabaseLocation);
        // The offset set chosen in the options is applied to the map as soon as the map is loaded.
        map->SetSelectedOffset(s.options.modbus.offsetSet);
        s.options.modbusMap = std::move(map);
    }
    // So are the ROC tables; each malformed line of their files is reported once.
    if (p == protocolFISHERROC && !s.options.rocTables) {
        auto tables = std::make_shared<RocDM>();
        tables->loadTables(s.options.DatabaseLocation);
        if (!tables->warnings().empty()) s.messageBox("ROC parameter tables", tables->warningText());
        s.options.rocTables = std::move(tables);
    }
}

bool decoderAvailable(supported_protocols p) {
    // A throwaway session lets the question be asked without any loaded trace.
    Session probe;
    return makeDecoder(p, probe) != nullptr;
}

bool decode(Session& s) {
    // With no decoder, the function returns false before any counter or page is cleared.
    auto decoder = makeDecoder(s.selectedProtocol, s);
    if (!decoder) return false;
    s.showProgress("Parsing...");
    s.parseStats.clearMessageCounters();
    s.parsed.clear();
    s.lastTimestampValid = false;  // time gaps are measured within one run
    s.currentDevice = {};          // captures name the device of each message
    // Timeouts split trap messages for every protocol except DNP, where the option decides.
    const bool splitByTimeout = s.selectedProtocol != protocolDNP || s.options.trap.useICtimeoutForDnp;
    // Any type other than capture or trap, filetypeUNKNOWN included, runs the text driver over the
    // Un-Parsed lines.
    switch (s.LoadedFileType) {
        case filetypePCAP:
            parsePcapTrace(s, *decoder);
            break;
        case filetypeTRAP:
            parseTrapTrace(s, *decoder, s.options.trap.icWarningMs, s.options.trap.icTimeoutMs, splitByTimeout,
                           s.options.trap.extraDnpParsing);
            break;
        default:
            parseTextTrace(s, *decoder, s.unparsed.lines);
            break;
    }
    // A streaming page has its error bytes located as its lines leave it.
    if (s.parsed.streaming())
        s.releaseOutput();
    else
        s.locateErrors();
    s.showProgress("Loading window...");
    return true;
}

}  // namespace pex
