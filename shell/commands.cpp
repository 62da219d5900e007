#include "shell/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/StringUtils.h"
#include "core/textdriver.h"
#include "import/captureFile.h"
#include "import/filetype_pcap_io.h"
#include "import/filetype_trap_io.h"
#include "protocols/modbus/ModbusDM.h"
#include "protocols/registry.h"
#include "protocols/roc/RocDM.h"

namespace pex {

namespace {

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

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

bool readTextLines(const std::string& fileName, std::vector<std::string>& lines) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return false;
    lines = splitTextLines(text);
    return true;
}

std::string unreadableReason(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    const int fd = ::open(fileName.c_str(), O_RDONLY);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return "";
}

bool loadFile(Session& s, const std::string& fileName) {
    s.LoadedFileType = filetypeUNKNOWN;
    s.showProgress("Reading file...");
    s.unparsed.clear();
    if (!unreadableReason(fileName).empty()) {
        s.messageBox("File read error", "Unable to open file");
        return false;
    }
    bool ok;
    if (isCaptureFile(fileName)) {
        ok = readPcapFile(s, fileName);
        if (ok) s.LoadedFileType = filetypePCAP;
    } else if (readTrapFile(s, fileName, s.options.trap.rtuIsRemote)) {
        ok = true;
        s.LoadedFileType = filetypeTRAP;
    } else {
        s.LoadedFileType = filetypeTAPLO;
        ok = readTextLines(fileName, s.unparsed.lines);
    }
    if (!ok) s.messageBox("File read error", "Unable to open file");
    return ok;
}

void selectProtocol(Session& s, supported_protocols p) {
    s.selectedProtocol = p;
    // The register map is read once, the first time Modbus is chosen.
    if (p == protocolMODBUS && !s.options.modbusMap) {
        auto map = std::make_shared<ModbusDM>();
        map->LoadOffsetTable(s.options.DatabaseLocation);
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
    Session probe;
    return makeDecoder(p, probe) != nullptr;
}

bool decode(Session& s) {
    auto decoder = makeDecoder(s.selectedProtocol, s);
    if (!decoder) return false;
    s.showProgress("Parsing...");
    s.parseStats.clearMessageCounters();
    s.parsed.clear();
    s.lastTimestampValid = false;  // time gaps are measured within one run
    const bool splitByTimeout = s.selectedProtocol != protocolDNP || s.options.trap.useICtimeoutForDnp;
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
