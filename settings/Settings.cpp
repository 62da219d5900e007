/*
 * Connects the settings file to the run options and window settings through a table of bindings,
 * each pairing a section and key with a reader that parses into a field and a writer that formats
 * it back. applySettings reads each bound key present in the IniFile, checks the extra keys the
 * window stores, and takes the selected protocol from the menu check keys; storeSettings writes
 * the same keys from copies. The command-line helpers check a Section.Key=Value assignment against
 * the same known keys, and loadSettingsFile decides whether a file is a settings file. The
 * settings and data folders come from the environment.
 */
#include "settings/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "core/StringUtils.h"
#include "protocols/registry.h"

namespace pex {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    // An unset or empty variable gives the fallback.
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string home() { return envOr("HOME", "."); }

std::string boolText(bool b) { return b ? "True" : "False"; }

// A value read from the file: false when it does not parse (the field keeps its value).
bool readBool(const std::string& v, bool& out) {
    // Case-insensitive after trimming: " yes " reads as true and "0" as false. Any other text
    // returns false and leaves out untouched.
    const std::string u = upperCase(trim(v));
    if (u == "TRUE" || u == "1" || u == "YES") out = true;
    else if (u == "FALSE" || u == "0" || u == "NO") out = false;
    else return false;
    return true;
}

bool readInt(const std::string& v, long lo, long hi, long& out) {
    int64_t x;
    // The range is inclusive, and out is untouched on failure: with 0 to 255, "255" is accepted
    // but "300" is not.
    if (!parseInteger(v, x) || x < lo || x > hi) return false;
    out = static_cast<long>(x);
    return true;
}

std::string colorText(uint32_t rgb) {
    char buf[16];
    // Only the low 24 bits are written, as six upper-case hex digits: 0x12FF8800 gives "#FF8800".
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

bool readColor(const std::string& v, uint32_t& out) {
    const std::string t = trim(v);
    // Exactly "#" followed by six hex digits: "#ff8800" reads as 0xFF8800, while "#FFF" and
    // "FF8800" are refused.
    if (t.size() != 7 || t[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!isHexDigit(t[i])) return false;
    out = static_cast<uint32_t>(std::strtoul(t.c_str() + 1, nullptr, 16));
    return true;
}

const char* const boolTakes = "True or False";

std::string rangeTakes(long lo, long hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// One key of the settings file bound to a field. read returns false for a
// value that does not parse, leaving the field as it was; takes says what
// the key takes.
struct Binding {
    // read and write capture the bound field by reference, so a Binding is only usable while its
    // Options or ShellSettings object lives.
    const char* section;
    std::string key;
    std::function<bool(const std::string&)> read;
    std::function<std::string()> write;
    std::string takes;
};

Binding boolKey(const char* section, std::string key, bool& field) {
    return {section, std::move(key), [&field](const std::string& v) { return readBool(v, field); },
            [&field] { return boolText(field); }, boolTakes};
}

template <typename Int>
Binding intKey(const char* section, std::string key, Int& field, long lo, long hi) {
    // Range-checked as a long before the cast to Int; write formats the field as a long.
    return {section, std::move(key),
            [&field, lo, hi](const std::string& v) {
                long x;
                if (!readInt(v, lo, hi, x)) return false;
                field = static_cast<Int>(x);
                return true;
            },
            [&field] { return std::to_string(static_cast<long>(field)); }, rangeTakes(lo, hi)};
}

// A two-item radio group held as a flag: item 1 sets it.
Binding indexKey(const char* section, std::string key, bool& field) {
    // Only 0 and 1 are accepted; "2" is refused and the flag keeps its value.
    return {section, std::move(key),
            [&field](const std::string& v) {
                long x;
                if (!readInt(v, 0, 1, x)) return false;
                field = x == 1;
                return true;
            },
            [&field] { return std::string(field ? "1" : "0"); }, "0 or 1"};
}

Binding textKey(const char* section, std::string key, std::string& field) {
    // Never fails: the value is stored exactly as the IniFile holds it, including any blanks after
    // "=".
    return {section, std::move(key),
            [&field](const std::string& v) {
                field = v;
                return true;
            },
            [&field] { return field; }, "any text"};
}

Binding colorKey(const char* section, std::string key, uint32_t& field) {
    return {section, std::move(key), [&field](const std::string& v) { return readColor(v, field); },
            [&field] { return colorText(field); }, "a colour #RRGGBB"};
}

// A radio pair stored as two check keys.
void radioPair(std::vector<Binding>& b, const char* section, const char* onKey, const char* offKey, bool& field) {
    // Both keys are bound to one flag, with the off key holding its inverse. Bindings are read in
    // order, so when the file has both keys set to True the off key, read second, leaves the flag
    // false.
    b.push_back(boolKey(section, onKey, field));
    b.push_back({section, offKey,
                 [&field](const std::string& v) {
                     bool off;
                     if (!readBool(v, off)) return false;
                     field = !off;
                     return true;
                 },
                 [&field] { return boolText(!field); }, boolTakes});
}

std::vector<Binding> bindings(Options& o, ShellSettings& sh) {
    // Rebuilt on each call with fresh references to o and sh.
    std::vector<Binding> b;
    // Main window
    b.push_back(textKey("Main", "ParsedPage.Font.Name", sh.fontName));
    // Font height may be negative, from -200 to 200.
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
    // The delimiters are trimmed both when read and when written.
    for (size_t i = 0; i < 6; ++i) {
        std::string& field = o.delimiters.delimiters[i];
        b.push_back({"Delimiters", delimKeys[i],
                     [&field](const std::string& v) {
                         field = trim(v);
                         return true;
                     },
                     [&field] { return trim(field); }, "any text"});
    }
    b.push_back(boolKey("Delimiters", "UseCustomCB.Checked", o.delimiters.UseCustomCB));
    // pcap import
    auto& p = o.pcap;
    static const char* byteKeys[4] = {"byte1Edit.Text", "byte2edit.Text", "byte3edit.Text", "byte4edit.Text"};
    for (size_t i = 0; i < 4; ++i) b.push_back(intKey("PCAP", byteKeys[i], p.ipv4[i], 0, 255));
    b.push_back(boolKey("PCAP", "portFilterCB.Checked", p.portFilter));
    b.push_back(intKey("PCAP", "portFilterEdit.Text", p.port, 0, 65535));
    b.push_back(indexKey("PCAP", "MasterOrRemoteSelect.ItemIndex", p.filterIsRemote));
    b.push_back(indexKey("PCAP", "TimeZoneRG.ItemIndex", p.utcTimes));
    b.push_back(boolKey("PCAP", "ipv4FilterCB.Checked", p.ipv4Filter));
    b.push_back(boolKey("PCAP", "ipv6FilterCB.Checked", p.ipv6Filter));
    for (size_t w = 0; w < 8; ++w) {
        // word7 is the leftmost group
        uint16_t& field = p.ipv6[7 - w];
        // Key wordN is bound to ipv6[7 - N], so word0 holds the last group.
        b.push_back({"PCAP", "word" + std::to_string(w) + ".Text",
                     [&field](const std::string& v) {
                         const std::string t = trim(v);
                         // One to four hex digits: "fe80" reads as 0xFE80, "12345" is refused.
                         if (t.empty() || t.size() > 4) return false;
                         for (char ch : t)
                             if (!isHexDigit(ch)) return false;
                         field = static_cast<uint16_t>(std::strtoul(t.c_str(), nullptr, 16));
                         return true;
                     },
                     [&field] {
                         char buf[8];
                         // Written in upper case without leading zeros: 0x00AB becomes "AB".
                         std::snprintf(buf, sizeof buf, "%X", field);
                         return std::string(buf);
                     },
                     "1 to 4 hexadecimal digits"});
    }
    // Trap import
    auto& t = o.trap;
    b.push_back(indexKey("TrapFile", "TrapFileModeRG.ItemIndex", t.rtuIsRemote));
    b.push_back(boolKey("TrapFile", "extraDNPparsingCB.Checked", t.extraDnpParsing));
    b.push_back(intKey("TrapFile", "intercharacterTimeoutEdit.Value", t.icTimeoutMs, 1, 9999));
    b.push_back(intKey("TrapFile", "intercharacterWarningEdit.Value", t.icWarningMs, 1, 9999));
    b.push_back(boolKey("TrapFile", "useICtimeoutCB.Checked", t.useICtimeoutForDnp));
    // Modbus flavors
    b.push_back(indexKey("Modbus", "crc_RG.ItemIndex", o.modbus.checkLRC));
    b.push_back(intKey("Modbus", "EncodingRG.ItemIndex", o.modbus.encoding, 0, 2));
    // Both keys are bound to offsetSet. SelectedOffset is read second and wins when both are
    // present; both are written with the same text.
    b.push_back(textKey("Modbus", "OffsetSetCombo.Text", o.modbus.offsetSet));
    b.push_back(textKey("Modbus", "SelectedOffset", o.modbus.offsetSet));
    // About box, searches
    b.push_back(boolKey("Customer", "AcceptTermsCB.Checked", sh.acceptTerms));
    b.push_back(textKey("Search", "TextEdit.Text", sh.textSearch));
    // timeGapMs accepts 0 up to maxInt32.
    b.push_back(intKey("Search", "timeGapEdit.Value", o.timeGapMs, 0, maxInt32));
    return b;
}

// Keys the window writes beside the bound ones (the page font's description):
// they are known, and what they take is checked, but no run option reads them.
struct FreeKey {
    // A FreeKey has only a check and no field, so applySettings reports a bad value but stores
    // nothing.
    const char* section;
    const char* key;
    bool (*valid)(const std::string&);
    const char* takes;
};

// Pitch and Style accept any text; the others are range or colour checked like bound keys.
const FreeKey freeKeys[] = {
    {"Main", "ParsedPage.Font.Charset", [](const std::string& v) { long x; return readInt(v, 0, 255, x); },
     "a whole number from 0 to 255"},
    {"Main", "ParsedPage.Font.Color", [](const std::string& v) { uint32_t c; return readColor(v, c); },
     "a colour #RRGGBB"},
    {"Main", "ParsedPage.Font.Orientation", [](const std::string& v) { long x; return readInt(v, -3600, 3600, x); },
     "a whole number from -3600 to 3600"},
    {"Main", "ParsedPage.Font.Pitch", [](const std::string&) { return true; }, "any text"},
    {"Main", "ParsedPage.Font.Size", [](const std::string& v) { long x; return readInt(v, 1, 500, x); },
     "a whole number from 1 to 500"},
    {"Main", "ParsedPage.Font.Style", [](const std::string&) { return true; }, "any text"},
};

// Menu order in which the checked protocol item is looked for.
constexpr supported_protocols menuOrder[] = {
    protocolHEXASCII, protocolABCIP,  protocolBSAP,     protocolDNP,      protocolFISHERROC,
    protocolIEC104,   protocolMODBUS, protocolSC1801,   protocolSEL,      protocolSERIES5,
    protocolSUPERFLO, protocolTOTALFLOW, protocolVANCOMM};

}  // namespace

std::string settingsFolder() {
    // APPDATA when it is set and not empty, otherwise XDG_CONFIG_HOME, then $HOME/.config, and
    // finally ./.config when HOME is unset too.
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return std::string(appdata) + "/Daxmoor/";
    return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/Daxmoor/";
}

std::string defaultSettingsPath() { return settingsFolder() + "pexiton.ini"; }

std::string defaultDataDir() {
    // Follows the same order as settingsFolder, with XDG_DATA_HOME and .local/share as the
    // fallbacks.
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return std::string(appdata) + "/Daxmoor/";
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/Daxmoor/";
}

std::vector<std::string> applySettings(const IniFile& ini, Options& options, ShellSettings& shell) {
    // Only keys present in the file are read. A value that does not parse leaves its field as it
    // was and is reported as Section.Key=value (takes), for example PCAP.portFilterEdit.Text=70000
    // (a whole number from 0 to 65535).
    std::vector<std::string> bad;
    const auto note = [&bad](const std::string& section, const std::string& key, const std::string& value,
                             const std::string& takes) {
        bad.push_back(section + "." + key + "=" + value + " (" + takes + ")");
    };
    for (auto& b : bindings(options, shell))
        if (auto v = ini.get(b.section, b.key); v && !b.read(*v)) note(b.section, b.key, *v, b.takes);
    for (const FreeKey& k : freeKeys)
        if (auto v = ini.get(k.section, k.key); v && !k.valid(*v)) note(k.section, k.key, *v, k.takes);
    // The first checked protocol item in menu order; none checked keeps the current one.
    bool chosen = false;
    // The first checked item in menu order wins; later checked items are ignored but still
    // validated, and an unreadable check value counts as unchecked.
    for (supported_protocols p : menuOrder) {
        const std::string key = std::string(protocolSettingsKey(p)) + ".Checked";
        bool checked = false;
        auto v = ini.get("Main", key);
        if (v && !readBool(*v, checked)) note("Main", key, *v, boolTakes);
        if (checked && !chosen) {
            shell.selectedProtocol = p;
            chosen = true;
        }
    }
    return bad;
}

void storeSettings(IniFile& ini, const Options& options, const ShellSettings& shell) {
    // Copies are taken because bindings need non-const references; the writers only read them. All
    // bound keys are written, and other keys in ini are kept. A selected protocol listed in
    // menuOrder gets the only True check key.
    Options o = options;
    ShellSettings sh = shell;
    for (auto& b : bindings(o, sh)) ini.set(b.section, b.key, b.write());
    for (supported_protocols p : menuOrder)
        ini.set("Main", std::string(protocolSettingsKey(p)) + ".Checked", boolText(p == shell.selectedProtocol));
}

namespace {

// Section and key of "Section.Key=Value"; false when the text has no section, key or "=".
bool splitAssignment(const std::string& assignment, std::string& section, std::string& key, std::string& value) {
    // The name is split at the first "=" and then at the first ".":
    // "Main.ParsedPage.Font.Name=A=B" gives section Main, key ParsedPage.Font.Name and value
    // "A=B". An empty value is allowed.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = assignment.substr(0, eq);
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return false;
    section = name.substr(0, dot);
    key = name.substr(dot + 1);
    value = assignment.substr(eq + 1);
    return true;
}

// Every known key: section, key, a check of a value and what the key takes.
struct KnownKey {
    // valid may be a binding's read function, which stores the value it checks.
    std::string section, key, takes;
    std::function<bool(const std::string&)> valid;
};

// The checks of bound keys read into o and sh, which must outlive them.
std::vector<KnownKey> knownKeys(Options& o, ShellSettings& sh) {
    // The read functions of the bindings serve as checks and write into o and sh on success, which
    // is why callers pass throwaway objects.
    std::vector<KnownKey> keys;
    for (auto& b : bindings(o, sh)) keys.push_back({b.section, b.key, b.takes, b.read});
    for (const FreeKey& k : freeKeys) keys.push_back({k.section, k.key, k.takes, k.valid});
    for (supported_protocols p : menuOrder)
        keys.push_back({"Main", std::string(protocolSettingsKey(p)) + ".Checked", boolTakes, [](const std::string& v) {
                            bool b;
                            return readBool(v, b);
                        }});
    return keys;
}

}  // namespace

bool isSettingsSection(const std::string& section) {
    Options o;
    ShellSettings sh;
    // Builds the whole known-key list with default options on every call.
    for (const auto& k : knownKeys(o, sh))
        if (k.section == section) return true;
    return false;
}

std::optional<std::string> assignmentProblem(const std::string& assignment) {
    std::string section, key, value;
    if (!splitAssignment(assignment, section, key, value)) return "--set expects Section.Key=Value, got: " + assignment;
    std::vector<std::string> sections;
    std::string sectionKeys;
    Options o;
    ShellSettings sh;
    // An exact match returns nullopt or the type problem. Otherwise a known section lists its
    // keys, and an unknown section lists every section in first-seen order.
    for (const auto& k : knownKeys(o, sh)) {
        if (k.section == section && k.key == key) {
            if (k.valid(value)) return std::nullopt;
            return section + "." + key + " takes " + k.takes + ", not '" + value + "'";
        }
        if (k.section == section) sectionKeys += (sectionKeys.empty() ? "" : ", ") + k.key;
        if (std::find(sections.begin(), sections.end(), k.section) == sections.end()) sections.push_back(k.section);
    }
    if (!sectionKeys.empty()) return "section " + section + " has no key '" + key + "' (" + sectionKeys + ")";
    std::string names;
    for (const auto& n : sections) names += (names.empty() ? "" : ", ") + n;
    return "unknown settings section '" + section + "' (" + names + ")";
}

bool setFromAssignment(IniFile& ini, const std::string& assignment) {
    std::string section, key, value;
    // Checks only the Section.Key=Value shape; the key and value are stored unchecked.
    if (!splitAssignment(assignment, section, key, value)) return false;
    ini.set(section, key, value);
    return true;
}

SettingsFileStatus loadSettingsFile(IniFile& ini, const std::string& path) {
    SettingsFileStatus status;
    // A missing or unreadable file gives found false without notSettings.
    status.found = ini.load(path);
    if (!status.found) return status;
    // A file of ours holds at least one of our sections; an empty one is fine.
    bool ours = ini.blank() && !ini.binary();
    // The file counts as a settings file when it holds any known section, or when it has no
    // entries and no NUL byte. A file with only "[Other]" is not one: the store is emptied and the
    // path is marked so that the next save renames the file.
    for (const auto& name : ini.sectionNames())
        if (isSettingsSection(name)) ours = true;
    if (!ours) {
        ini = IniFile();
        ini.keepAsideOnSave(path);
        status.notSettings = true;
    }
    return status;
}

// Gives at most two texts: the foreign-file note and one line listing every bad value.
std::vector<std::string> settingsProblems(bool notSettings, const std::vector<std::string>& badValues) {
    std::vector<std::string> texts;
    if (notSettings)
        texts.push_back("not a settings file; the defaults are used (it is kept as .bad when settings are stored)");
    if (!badValues.empty()) {
        std::string list;
        for (const auto& b : badValues) list += (list.empty() ? "" : ", ") + b;
        texts.push_back("values that do not parse, defaults used: " + list);
    }
    return texts;
}

}  // namespace pex
