#include "settings/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/StringUtils.h"
#include "protocols/registry.h"

namespace pex {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string home() { return envOr("HOME", "."); }

std::string boolText(bool b) { return b ? "True" : "False"; }

bool readBool(const std::string& v, bool fallback) {
    const std::string u = upperCase(trim(v));
    if (u == "TRUE" || u == "1" || u == "YES") return true;
    if (u == "FALSE" || u == "0" || u == "NO") return false;
    return fallback;
}

bool readInt(const std::string& v, long& out) {
    const std::string t = trim(v);
    if (t.empty()) return false;
    char* end = nullptr;
    const long x = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = x;
    return true;
}

std::string colorText(uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

bool readColor(const std::string& v, uint32_t& out) {
    const std::string t = trim(v);
    if (t.size() != 7 || t[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!isHexDigit(t[i])) return false;
    out = static_cast<uint32_t>(std::strtoul(t.c_str() + 1, nullptr, 16));
    return true;
}

// One key of the settings file bound to a field.
struct Binding {
    const char* section;
    std::string key;
    std::function<void(const std::string&)> read;
    std::function<std::string()> write;
};

Binding boolKey(const char* section, std::string key, bool& field) {
    return {section, std::move(key), [&field](const std::string& v) { field = readBool(v, field); },
            [&field] { return boolText(field); }};
}

template <typename Int>
Binding intKey(const char* section, std::string key, Int& field, long lo, long hi) {
    return {section, std::move(key),
            [&field, lo, hi](const std::string& v) {
                long x;
                if (readInt(v, x) && x >= lo && x <= hi) field = static_cast<Int>(x);
            },
            [&field] { return std::to_string(static_cast<long>(field)); }};
}

Binding textKey(const char* section, std::string key, std::string& field) {
    return {section, std::move(key), [&field](const std::string& v) { field = v; }, [&field] { return field; }};
}

Binding colorKey(const char* section, std::string key, uint32_t& field) {
    return {section, std::move(key), [&field](const std::string& v) { readColor(v, field); },
            [&field] { return colorText(field); }};
}

// A radio pair stored as two check keys.
void radioPair(std::vector<Binding>& b, const char* section, const char* onKey, const char* offKey, bool& field) {
    b.push_back({section, onKey, [&field](const std::string& v) { field = readBool(v, field); },
                 [&field] { return boolText(field); }});
    b.push_back({section, offKey, [&field](const std::string& v) { field = !readBool(v, !field); },
                 [&field] { return boolText(!field); }});
}

std::vector<Binding> bindings(Options& o, ShellSettings& sh) {
    std::vector<Binding> b;
    // Main window
    b.push_back(textKey("Main", "ParsedPage.Font.Name", sh.fontName));
    b.push_back(intKey("Main", "ParsedPage.Font.Height", sh.fontHeight, -200, 200));
    radioPair(b, "Main", "menuDNPformatWide.Checked", "menuDNPformatStandard.Checked", o.dnpFormatWide);
    radioPair(b, "Main", "menuHARRIS.Checked", "menuFERRANTI.Checked", o.vancommHarris);
    radioPair(b, "Main", "menuS5_byPairs.Checked", "menuS5_byPoints.Checked", o.series5ByPairs);
    radioPair(b, "Main", "menuS5CRC.Checked", "menuS5LRC.Checked", o.series5CRC);
    // Colours
    auto& c = o.colors;
    b.push_back(colorKey("Colors", "ErrorBackground.Selected", c.ErrorBackground));
    b.push_back(colorKey("Colors", "MasterColor.Selected", c.MasterColor));
    b.push_back(colorKey("Colors", "RemoteColor.Selected", c.RemoteColor));
    b.push_back(colorKey("Colors", "SelectedColor.Selected", c.SelectedBackground));
    b.push_back(colorKey("Colors", "TimestampBackgroundQ.Selected", c.TimestampBackgroundQ));
    b.push_back(colorKey("Colors", "TimestampBackgroundR.Selected", c.TimestampBackgroundR));
    b.push_back(colorKey("Colors", "SearchMatchBackground.Selected", c.SearchMatchBackground));
    // Custom delimiters (stored trimmed)
    static const char* delimKeys[6] = {"TxDelim1.Text", "TxDelim2.Text", "TxDelim3.Text",
                                       "RxDelim1.Text", "RxDelim2.Text", "RxDelim3.Text"};
    for (size_t i = 0; i < 6; ++i) {
        std::string& field = o.delimiters.delimiters[i];
        b.push_back({"Delimiters", delimKeys[i], [&field](const std::string& v) { field = trim(v); },
                     [&field] { return trim(field); }});
    }
    b.push_back(boolKey("Delimiters", "UseCustomCB.Checked", o.delimiters.UseCustomCB));
    // pcap import
    auto& p = o.pcap;
    static const char* byteKeys[4] = {"byte1Edit.Text", "byte2edit.Text", "byte3edit.Text", "byte4edit.Text"};
    for (size_t i = 0; i < 4; ++i) b.push_back(intKey("PCAP", byteKeys[i], p.ipv4[i], 0, 255));
    b.push_back(boolKey("PCAP", "portFilterCB.Checked", p.portFilter));
    b.push_back(intKey("PCAP", "portFilterEdit.Text", p.port, 0, 65535));
    b.push_back({"PCAP", "MasterOrRemoteSelect.ItemIndex",
                 [&p](const std::string& v) {
                     long x;
                     if (readInt(v, x) && (x == 0 || x == 1)) p.filterIsRemote = x == 1;
                 },
                 [&p] { return std::string(p.filterIsRemote ? "1" : "0"); }});
    b.push_back({"PCAP", "TimeZoneRG.ItemIndex",
                 [&p](const std::string& v) {
                     long x;
                     if (readInt(v, x) && (x == 0 || x == 1)) p.utcTimes = x == 1;
                 },
                 [&p] { return std::string(p.utcTimes ? "1" : "0"); }});
    b.push_back(boolKey("PCAP", "ipv4FilterCB.Checked", p.ipv4Filter));
    b.push_back(boolKey("PCAP", "ipv6FilterCB.Checked", p.ipv6Filter));
    for (size_t w = 0; w < 8; ++w) {
        // word7 is the leftmost group
        uint16_t& field = p.ipv6[7 - w];
        b.push_back({"PCAP", "word" + std::to_string(w) + ".Text",
                     [&field](const std::string& v) {
                         const std::string t = trim(v);
                         if (t.empty() || t.size() > 4) return;
                         for (char ch : t)
                             if (!isHexDigit(ch)) return;
                         field = static_cast<uint16_t>(std::strtoul(t.c_str(), nullptr, 16));
                     },
                     [&field] {
                         char buf[8];
                         std::snprintf(buf, sizeof buf, "%X", field);
                         return std::string(buf);
                     }});
    }
    // Trap import
    auto& t = o.trap;
    b.push_back({"TrapFile", "TrapFileModeRG.ItemIndex",
                 [&t](const std::string& v) {
                     long x;
                     if (readInt(v, x) && (x == 0 || x == 1)) t.rtuIsRemote = x == 1;
                 },
                 [&t] { return std::string(t.rtuIsRemote ? "1" : "0"); }});
    b.push_back(boolKey("TrapFile", "extraDNPparsingCB.Checked", t.extraDnpParsing));
    b.push_back(intKey("TrapFile", "intercharacterTimeoutEdit.Value", t.icTimeoutMs, 1, 9999));
    b.push_back(intKey("TrapFile", "intercharacterWarningEdit.Value", t.icWarningMs, 1, 9999));
    b.push_back(boolKey("TrapFile", "useICtimeoutCB.Checked", t.useICtimeoutForDnp));
    // Modbus flavors
    b.push_back(boolKey("Modbus", "crc_RG.ItemIndex", o.modbus.checkLRC));
    b.back().write = [&o] { return std::string(o.modbus.checkLRC ? "1" : "0"); };
    b.push_back(intKey("Modbus", "EncodingRG.ItemIndex", o.modbus.encoding, 0, 2));
    b.push_back(textKey("Modbus", "OffsetSetCombo.Text", o.modbus.offsetSet));
    b.push_back(textKey("Modbus", "SelectedOffset", o.modbus.offsetSet));
    // About box, searches
    b.push_back(boolKey("Customer", "AcceptTermsCB.Checked", sh.acceptTerms));
    b.push_back(textKey("Search", "TextEdit.Text", sh.textSearch));
    b.push_back(intKey("Search", "timeGapEdit.Value", o.timeGapMs, 0, maxInt32));
    return b;
}

// Menu order in which the checked protocol item is looked for.
constexpr supported_protocols menuOrder[] = {
    protocolHEXASCII, protocolABCIP,  protocolBSAP,     protocolDNP,      protocolFISHERROC,
    protocolIEC104,   protocolMODBUS, protocolSC1801,   protocolSEL,      protocolSERIES5,
    protocolSUPERFLO, protocolTOTALFLOW, protocolVANCOMM};

}  // namespace

std::string settingsFolder() {
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return std::string(appdata) + "/Daxmoor/";
    return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/Daxmoor/";
}

std::string defaultSettingsPath() { return settingsFolder() + "pexiton.ini"; }

std::string defaultDataDir() {
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return std::string(appdata) + "/Daxmoor/";
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/Daxmoor/";
}

void applySettings(const IniFile& ini, Options& options, ShellSettings& shell) {
    for (auto& b : bindings(options, shell))
        if (auto v = ini.get(b.section, b.key)) b.read(*v);
    // The first checked protocol item in menu order; none checked keeps the current one.
    for (supported_protocols p : menuOrder) {
        auto v = ini.get("Main", std::string(protocolSettingsKey(p)) + ".Checked");
        if (v && readBool(*v, false)) {
            shell.selectedProtocol = p;
            break;
        }
    }
}

void storeSettings(IniFile& ini, const Options& options, const ShellSettings& shell) {
    Options o = options;
    ShellSettings sh = shell;
    for (auto& b : bindings(o, sh)) ini.set(b.section, b.key, b.write());
    for (supported_protocols p : menuOrder)
        ini.set("Main", std::string(protocolSettingsKey(p)) + ".Checked", boolText(p == shell.selectedProtocol));
}

bool setFromAssignment(IniFile& ini, const std::string& assignment) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = assignment.substr(0, eq);
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return false;
    ini.set(name.substr(0, dot), name.substr(dot + 1), assignment.substr(eq + 1));
    return true;
}

}  // namespace pex
