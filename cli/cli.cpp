#include "cli/cli.h"

#include <algorithm>
#include <new>
#include <iostream>
#include <sstream>

#include "cli/searchCommands.h"
#include "core/StringUtils.h"
#include "core/safesave.h"
#include "core/writers.h"
#include "protocols/registry.h"
#include "search/StatisticsUnit.h"
#include "settings/Settings.h"
#include "shell/commands.h"
#include "shell/version.h"

namespace pex {

namespace {

struct CliError {
    int status;
    std::string message;
    bool withUsage = false;  // an argument error: the command's usage follows on stderr
};

// ---- usage
//
// Every help text is built from these two tables: a new command or option is
// one more row.

struct CommandRow {
    const char* name;
    const char* arguments;
    const char* summary;
    const char* optionGroups;  // blank-separated groups of optionRows that the command takes
};

const CommandRow commandRows[] = {
    {"decode", "[-p PROTOCOL] [options] FILE|-", "the \"Parsed\" page", "decode settings"},
    {"stats", "[-p PROTOCOL] [options] FILE|-", "the parsing statistics", "decode settings"},
    {"settings", "[--set Section.Key=Value ...] [options]", "show the settings (with --set or an option, store them)",
     "settings"},
    {"search", "-p PROTOCOL CRITERIA [--page] [options] FILE|-",
     "the match-marked lines of the \"Parsed\" page as N:TEXT (exit 1: no match)", "criteria search decode settings"},
    {"extract", "-p PROTOCOL CRITERIA [--egu-multiplier X] [--egu-offset Y] [options] FILE|-",
     "the \"Extracted\" grid as CSV", "criteria decode settings"},
};

struct OptionRow {
    const char* group;
    const char* flags;
    const char* text;
};

const OptionRow optionRows[] = {
    {"decode", "-p, --protocol PROTOCOL", "decoder: ABCIP (AB-CIP), BSAP, DNP3 (DNP), FisherROC (ROC), IEC104, MODBUS,"},
    {"decode", "", "SC1801, SEL (SELFASTMETER), Series5 (SeriesV), SuperFlo, TotalFlow, VANCOMM,"},
    {"decode", "", "HEXASCII (HEX, HEX-ASCII, DUMP); any case. Default: the last one chosen in the window"},
    {"decode", "--format text|html|rtf", "output format (default text)"},
    {"decode", "-o, --output FILE", "write to FILE instead of standard output"},
    {"decode", "--unparsed", "print the \"Un-Parsed\" page instead of the \"Parsed\" one"},
    {"decode", "--filter-extraneous", "leave out extraneous lines"},
    {"decode", "--show-messages", "show 'M' message lines"},
    {"decode", "--show-comments", "show other comment lines"},
    {"decode", "--parse-x", "attempt to parse 'X' lines"},
    {"search", "--page", "print the whole page (--format text|html|rtf) instead of the matching lines"},
    {"settings", "--settings FILE", "settings file to use (default: the window's)"},
    {"settings", "--no-settings", "use the defaults only"},
    {"settings", "--data-dir DIR", "data folder of the register map and tables"},
    {"settings", "--set Section.Key=Value", "override one key of the settings file"},
    {"settings", "--modbus-encoding rtu|ascii|tcp", "Modbus encoding"},
    {"settings", "--modbus-check crc|lrc", "Modbus RTU and ASCII check code"},
    {"settings", "--offset-set NAME", "offset set of the Modbus register map"},
    {"settings", "--dnp-format standard|wide", "DNP3 hex column layout"},
    {"settings", "--s5-check crc|lrc", "Series 5 check code"},
    {"settings", "--s5-addressing pairs|points", "Series 5 control points: trip/close pairs or individual points"},
    {"settings", "--vancomm-vendor ferranti|harris", "relay numbering of VANCOMM controls"},
    {"settings", "--pcap-ipv4 A.B.C.D", "keep packets to or from this IPv4 address"},
    {"settings", "--pcap-ipv6 ADDR", "keep packets to or from this IPv6 address"},
    {"settings", "--pcap-role master|remote", "what the address filter's host is (its packets are queries or responses)"},
    {"settings", "--pcap-port N", "keep packets to or from this port"},
    {"settings", "--pcap-time local|utc", "capture times in local time with the zone (default) or in UTC"},
    {"settings", "--trap-mode master|remote", "what the trap file's recording device is"},
    {"settings", "--ic-warning MS", "inter-character warning time of trap files"},
    {"settings", "--ic-timeout MS", "inter-character timeout of trap files"},
    {"settings", "--dnp-split-timeout", "split DNP3 trap messages at the inter-character timeout"},
    {"settings", "--extra-0564", "extra 05 64 parsing of DNP3 trap files"},
};

std::string optionLines(std::string_view groups) {
    std::string text;
    for (const auto& row : optionRows) {
        if ((" " + std::string(groups) + " ").find(" " + std::string(row.group) + " ") == std::string::npos) continue;
        text += "  " + padRight(row.flags, 34, 1) + row.text + "\n";
    }
    return text;
}

const std::string generalLines =
    "       pexiton help [COMMAND] | --help | -h\n"
    "       pexiton --version\n"
    "       pexiton COMMAND --help\n";

std::string commandLine(const CommandRow& c, bool first) {
    return std::string(first ? "usage: " : "       ") + "pexiton " + padRight(c.name, 9, 1) + c.arguments + "\n";
}

const CommandRow* findCommand(const std::string& name) {
    for (const auto& c : commandRows)
        if (name == c.name) return &c;
    return nullptr;
}

std::string commandUsage(const CommandRow& c) {
    std::string text = commandLine(c, true) + "\n" + c.summary + "\n";
    if (std::string_view(c.optionGroups).find("criteria") != std::string_view::npos) text += "\n" + searchUsage();
    return text + "\noptions:\n" + optionLines(c.optionGroups);
}

// The exit status of a run that failed, with its one-line message.
std::string cannot(const char* what, const std::string& file, const std::string& why) {
    return std::string("cannot ") + what + " " + file + ": " + why;
}

struct CliOptions {
    std::string command;
    std::string protocolName;
    std::string format = "text";
    std::string outFile;
    std::string settingsFile;
    bool noSettings = false;
    std::string dataDir;
    std::vector<std::string> assignments;  // Section.Key=Value, in order
    bool filterExtraneous = false, showMessages = false, showComments = false, parseX = false;
    bool unparsed = false;
    std::string input;
    SearchFlags search;  // search and extract criteria
};

// Parses an IPv6 address text into eight groups, leftmost first.
bool parseIpv6(const std::string& text, std::array<uint16_t, 8>& words) {
    std::vector<std::string> head, tail;
    const size_t dc = text.find("::");
    auto splitGroups = [](const std::string& t, std::vector<std::string>& out) {
        if (t.empty()) return true;
        splitByChar(t, ':', out);
        if (!t.empty() && t.back() == ':') return false;
        for (const auto& g : out) {
            if (g.empty() || g.size() > 4) return false;
            for (char c : g)
                if (!isHexDigit(c)) return false;
        }
        return true;
    };
    if (dc == std::string::npos) {
        if (!splitGroups(text, head) || head.size() != 8) return false;
    } else {
        if (text.find("::", dc + 1) != std::string::npos) return false;
        if (!splitGroups(text.substr(0, dc), head) || !splitGroups(text.substr(dc + 2), tail)) return false;
        if (head.size() + tail.size() > 7) return false;
    }
    words.fill(0);
    for (size_t i = 0; i < head.size(); ++i) words[i] = static_cast<uint16_t>(std::stoul(head[i], nullptr, 16));
    for (size_t i = 0; i < tail.size(); ++i)
        words[8 - tail.size() + i] = static_cast<uint16_t>(std::stoul(tail[i], nullptr, 16));
    return true;
}

bool isNumber(const std::string& t, long lo, long hi) {
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    const long v = std::stol(t);
    return v >= lo && v <= hi;
}

// Friendly options that stand for keys of the settings file.
bool aliasAssignments(const std::string& opt, const std::string& value, std::vector<std::string>& out) {
    const std::string v = upperCase(value);
    auto bad = [&] { throw CliError{2, "invalid value for " + opt + ": " + value}; };
    if (opt == "--modbus-encoding") {
        if (v == "RTU") out.push_back("Modbus.EncodingRG.ItemIndex=0");
        else if (v == "ASCII") out.push_back("Modbus.EncodingRG.ItemIndex=1");
        else if (v == "TCP") out.push_back("Modbus.EncodingRG.ItemIndex=2");
        else bad();
    } else if (opt == "--modbus-check") {
        if (v == "CRC") out.push_back("Modbus.crc_RG.ItemIndex=0");
        else if (v == "LRC") out.push_back("Modbus.crc_RG.ItemIndex=1");
        else bad();
    } else if (opt == "--offset-set") {
        out.push_back("Modbus.OffsetSetCombo.Text=" + value);
        out.push_back("Modbus.SelectedOffset=" + value);
    } else if (opt == "--dnp-format") {
        if (v != "STANDARD" && v != "WIDE") bad();
        out.push_back(std::string("Main.menuDNPformatWide.Checked=") + (v == "WIDE" ? "True" : "False"));
        out.push_back(std::string("Main.menuDNPformatStandard.Checked=") + (v == "WIDE" ? "False" : "True"));
    } else if (opt == "--vancomm-vendor") {
        if (v != "FERRANTI" && v != "HARRIS") bad();
        out.push_back(std::string("Main.menuHARRIS.Checked=") + (v == "HARRIS" ? "True" : "False"));
        out.push_back(std::string("Main.menuFERRANTI.Checked=") + (v == "HARRIS" ? "False" : "True"));
    } else if (opt == "--s5-check") {
        if (v != "CRC" && v != "LRC") bad();
        out.push_back(std::string("Main.menuS5CRC.Checked=") + (v == "CRC" ? "True" : "False"));
        out.push_back(std::string("Main.menuS5LRC.Checked=") + (v == "LRC" ? "True" : "False"));
    } else if (opt == "--s5-addressing") {
        if (v != "PAIRS" && v != "POINTS") bad();
        out.push_back(std::string("Main.menuS5_byPairs.Checked=") + (v == "PAIRS" ? "True" : "False"));
        out.push_back(std::string("Main.menuS5_byPoints.Checked=") + (v == "POINTS" ? "True" : "False"));
    } else if (opt == "--pcap-ipv4") {
        std::vector<std::string> parts;
        splitByChar(value, '.', parts);
        if (parts.size() != 4) bad();
        for (const auto& p : parts)
            if (!isNumber(p, 0, 255)) bad();
        out.push_back("PCAP.ipv4FilterCB.Checked=True");
        const char* keys[4] = {"byte1Edit.Text", "byte2edit.Text", "byte3edit.Text", "byte4edit.Text"};
        for (size_t i = 0; i < 4; ++i) out.push_back(std::string("PCAP.") + keys[i] + "=" + parts[i]);
    } else if (opt == "--pcap-ipv6") {
        std::array<uint16_t, 8> words;
        if (!parseIpv6(value, words)) bad();
        out.push_back("PCAP.ipv6FilterCB.Checked=True");
        for (int w = 0; w < 8; ++w) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%X", words[static_cast<size_t>(7 - w)]);
            out.push_back("PCAP.word" + std::to_string(w) + ".Text=" + buf);
        }
    } else if (opt == "--pcap-role") {
        if (v == "MASTER") out.push_back("PCAP.MasterOrRemoteSelect.ItemIndex=0");
        else if (v == "REMOTE") out.push_back("PCAP.MasterOrRemoteSelect.ItemIndex=1");
        else bad();
    } else if (opt == "--pcap-port") {
        if (!isNumber(value, 0, 65535)) bad();
        out.push_back("PCAP.portFilterCB.Checked=True");
        out.push_back("PCAP.portFilterEdit.Text=" + value);
    } else if (opt == "--pcap-time") {
        if (v == "LOCAL") out.push_back("PCAP.TimeZoneRG.ItemIndex=0");
        else if (v == "UTC") out.push_back("PCAP.TimeZoneRG.ItemIndex=1");
        else bad();
    } else if (opt == "--trap-mode") {
        if (v == "MASTER") out.push_back("TrapFile.TrapFileModeRG.ItemIndex=0");
        else if (v == "REMOTE") out.push_back("TrapFile.TrapFileModeRG.ItemIndex=1");
        else bad();
    } else if (opt == "--ic-warning" || opt == "--ic-timeout") {
        if (!isNumber(value, 1, 9999)) bad();
        out.push_back(std::string("TrapFile.") +
                      (opt == "--ic-warning" ? "intercharacterWarningEdit.Value=" : "intercharacterTimeoutEdit.Value=") +
                      value);
    } else {
        return false;
    }
    return true;
}

CliOptions parseArgs(const std::vector<std::string>& args) {
    CliOptions o;
    o.command = args[0];
    auto needValue = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) throw CliError{2, "missing value for " + args[i], true};
        return args[++i];
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-p" || a == "--protocol") o.protocolName = needValue(i);
        else if (a == "--format") o.format = needValue(i);
        else if (a == "-o" || a == "--output") o.outFile = needValue(i);
        else if (a == "--settings") o.settingsFile = needValue(i);
        else if (a == "--no-settings") o.noSettings = true;
        else if (a == "--data-dir") o.dataDir = needValue(i);
        else if (a == "--set") o.assignments.push_back(needValue(i));
        else if (a == "--filter-extraneous") o.filterExtraneous = true;
        else if (a == "--show-messages") o.showMessages = true;
        else if (a == "--show-comments") o.showComments = true;
        else if (a == "--parse-x") o.parseX = true;
        else if (a == "--unparsed") o.unparsed = true;
        else if (a == "--dnp-split-timeout") o.assignments.push_back("TrapFile.useICtimeoutCB.Checked=True");
        else if (a == "--extra-0564") o.assignments.push_back("TrapFile.extraDNPparsingCB.Checked=True");
        else if (isSearchCommand(o.command) && isSearchFlag(a)) {
            if (auto e = takeSearchFlag(args, i, o.search)) throw CliError{2, *e};
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            if (i + 1 >= args.size() || !aliasAssignments(a, args[i + 1], o.assignments))
                throw CliError{2, "unknown option: " + a, true};
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            throw CliError{2, "unknown option: " + a, true};
        } else {
            if (!o.input.empty()) throw CliError{2, "more than one input file given", true};
            o.input = a;
        }
    }
    if (o.format != "text" && o.format != "html" && o.format != "rtf")
        throw CliError{2, "unknown format: " + o.format + " (text, html or rtf)", true};
    return o;
}

// Writes to -o FILE or to the given stream.
template <typename Write>
void writeOutput(const CliOptions& o, std::ostream& out, Write write) {
    if (o.outFile.empty()) {
        write(out);
        return;
    }
    const SaveResult saved = saveFile(o.outFile, [&](std::ostream& f) { write(f); });
    if (!saved) throw CliError{2, cannot("save", o.outFile, saved.reason)};
}

// Lines of the page nobody reads (stats, extract).
class DiscardLines final : public LineSink {
public:
    void line(int32_t, std::string_view, const rowRecord&, std::span<const BackgroundRange>) override {}
};

PageFormat pageFormat(const std::string& format) {
    return format == "html" ? PageFormat::Html : format == "rtf" ? PageFormat::Rtf : PageFormat::Text;
}

int run(const CliOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    Session s;
    ShellSettings shell;
    IniFile ini;
    const std::string settingsPath = o.settingsFile.empty() ? defaultSettingsPath() : o.settingsFile;
    if (!o.noSettings) ini.load(settingsPath);
    for (const auto& a : o.assignments)
        if (!setFromAssignment(ini, a)) throw CliError{2, "--set expects Section.Key=Value, got: " + a};
    applySettings(ini, s.options, shell);
    // An encoding given on the command line holds for every packet of a capture.
    IniFile given;
    for (const auto& a : o.assignments) setFromAssignment(given, a);
    s.options.modbus.encodingGiven = given.get("Modbus", "EncodingRG.ItemIndex").has_value();
    s.options.DatabaseLocation = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (!s.options.DatabaseLocation.empty() && s.options.DatabaseLocation.back() != '/')
        s.options.DatabaseLocation.push_back('/');
    s.options.FilterXtraneous = o.filterExtraneous;
    s.options.FilterMessage = !o.showMessages;
    s.options.FilterComments = !o.showComments;
    s.options.ParseXtraneus = o.parseX;
    // A message box: its title and its text, on one line.
    s.onMessage = [&err](const std::string& title, const std::string& text) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        err << "pexiton: " << title << ": " << line << "\n";
    };
    // The page goes out line by line as it is decoded; captures stream through.
    s.keepTrace = false;

    if (o.command == "settings") {
        // Effective settings; with an assignment they are written back to the file.
        IniFile effective = ini;
        storeSettings(effective, s.options, shell);
        if (!o.assignments.empty() && !o.noSettings) {
            std::string why;
            if (!effective.save(settingsPath, &why)) throw CliError{2, cannot("save", settingsPath, why)};
        }
        out << effective.text();
        return 0;
    }

    supported_protocols protocol = shell.selectedProtocol;
    if (!o.protocolName.empty()) {
        auto p = protocolFromName(o.protocolName);
        if (!p) throw CliError{2, "unknown protocol: " + o.protocolName, true};
        protocol = *p;
    }
    selectProtocol(s, protocol);
    if (!decoderAvailable(s.selectedProtocol))
        throw CliError{2, std::string("the ") + protocolMenuCaption(s.selectedProtocol) +
                              " decoder is not available in this build"};
    if (isSearchCommand(o.command))
        if (auto e = prepareSearchCommand(o.command, s, o.search, o.format, o.unparsed)) throw CliError{2, *e};
    if (o.input.empty()) throw CliError{2, "no input file given (use - for standard input)", true};

    if (o.input == "-") {
        std::ostringstream buf;
        buf << in.rdbuf();
        s.unparsed.lines = splitTextLines(buf.str());
        s.LoadedFileType = filetypeUNKNOWN;
    } else {
        const std::string why = unreadableReason(o.input);
        if (!why.empty()) throw CliError{2, cannot("open", o.input, why)};
        // A refused file: its message boxes are on stderr already.
        if (!loadFile(s, o.input)) return 2;
    }
    DiscardLines discard;
    // Nothing reads the "Un-Parsed" page of a search, nor the "Parsed" page of an extract.
    if (isSearchCommand(o.command)) {
        s.unparsed.discard = true;
        if (o.command == "extract") s.parsed.setSink(&discard);
        return runSearchCommand(o.command, s, o.search, o.format,
                                [&](const std::function<void(std::ostream&)>& w) { writeOutput(o, out, w); }, err);
    }

    // The page is written while it is decoded (to -o FILE through a safe save).
    writeOutput(o, out, [&](std::ostream& dest) {
        std::unique_ptr<PageWriter> writer;
        if (o.command == "decode" && !o.unparsed) {
            writer = makePageWriter(pageFormat(o.format), dest, s.options.colors);
            s.parsed.setSink(writer.get());
            s.unparsed.discard = true;
        } else {
            s.parsed.setSink(&discard);
            if (o.unparsed) s.unparsed.sink = [&dest](const std::string& l) { dest << l << '\n'; };
            else s.unparsed.discard = true;
        }
        decode(s);
        s.parsed.setSink(nullptr);
        s.unparsed.sink = nullptr;
        if (writer) writer->finish();
        if (o.command == "stats") {
            for (const auto& f : statisticsFigures(s.parseStats)) dest << padRight(f.label, 34, 1) << f.value << "\n";
        } else if (o.unparsed) {
            // Text input stays as it was read; captures and trap files went out while decoding.
            for (const auto& l : s.unparsed.lines) dest << l << "\n";
        }
    });
    return 0;
}

}  // namespace

bool isCliSubcommand(const std::string& arg) { return findCommand(arg) != nullptr; }

bool isCliInvocation(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    const std::string& a = args[0];
    return isCliSubcommand(a) || a == "help" || (a.size() > 1 && a[0] == '-');
}

std::string cliUsage() {
    std::string text;
    for (const auto& c : commandRows) text += commandLine(c, text.empty());
    text += generalLines;
    text += "\ncommands:\n";
    for (const auto& c : commandRows) text += "  " + padRight(c.name, 10, 1) + c.summary + "\n";
    text += "\n" + searchUsage();
    text += "\ndecode options:\n" + optionLines("decode");
    text += "\nsearch options:\n" + optionLines("search");
    text += "\nsettings (every command):\n" + optionLines("settings");
    text += "\nWithout a command, a build with the window opens it and takes its switches\n"
            "(/P PROTOCOL, /M TEXT, /F FILE, /MAX, /NORM, or a trailing FILE).\n";
    return text;
}

std::string cliVersion() { return "pexiton " + versionText(); }

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const CommandRow* command = args.empty() ? nullptr : findCommand(args[0]);
    try {
        if (args.empty()) throw CliError{2, "no command given", true};
        const std::string& first = args[0];
        if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) {
            out << cliUsage();
            return 0;
        }
        if (first == "--version") {
            out << cliVersion() << "\n";
            return 0;
        }
        if (first == "help") {
            const CommandRow* c = findCommand(args[1]);
            if (!c) throw CliError{2, "unknown command: " + args[1], true};
            out << commandUsage(*c);
            return 0;
        }
        if (!command) throw CliError{2, (first[0] == '-' ? "unknown option: " : "unknown command: ") + first, true};
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                out << commandUsage(*command);
                return 0;
            }
        }
        return run(parseArgs(args), in, out, err);
    } catch (const CliError& e) {
        err << "pexiton: " << e.message << "\n";
        if (e.withUsage) err << "\n" << (command ? commandUsage(*command) : cliUsage());
        return e.status;
    } catch (const std::bad_alloc&) {
        err << "pexiton: not enough memory\n";
        return 2;
    } catch (const std::exception&) {
        err << "pexiton: internal error\n";
        return 2;
    }
}

}  // namespace pex
