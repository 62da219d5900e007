#include "cli/cli.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/searchCommands.h"
#include "core/StringUtils.h"
#include "core/writers.h"
#include "protocols/registry.h"
#include "search/StatisticsUnit.h"
#include "settings/Settings.h"
#include "shell/commands.h"

namespace pex {

namespace {

struct CliError {
    int status;
    std::string message;
};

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
    if (args.empty()) throw CliError{2, cliUsage()};
    o.command = args[0];
    auto needValue = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) throw CliError{2, "missing value for " + args[i]};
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
                throw CliError{2, "unknown option: " + a};
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            throw CliError{2, "unknown option: " + a};
        } else {
            if (!o.input.empty()) throw CliError{2, "more than one input file given"};
            o.input = a;
        }
    }
    if (o.format != "text" && o.format != "html" && o.format != "rtf")
        throw CliError{2, "unknown format: " + o.format + " (text, html or rtf)"};
    return o;
}

// Writes to -o FILE or to the given stream.
template <typename Write>
void writeOutput(const CliOptions& o, std::ostream& out, Write write) {
    if (o.outFile.empty()) {
        write(out);
        return;
    }
    std::ofstream f(o.outFile, std::ios::binary | std::ios::trunc);
    if (!f) throw CliError{1, "Unable to write file: " + o.outFile};
    write(f);
    if (!f.flush()) throw CliError{1, "Unable to write file: " + o.outFile};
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
    s.options.DatabaseLocation = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (!s.options.DatabaseLocation.empty() && s.options.DatabaseLocation.back() != '/')
        s.options.DatabaseLocation.push_back('/');
    s.options.FilterXtraneous = o.filterExtraneous;
    s.options.FilterMessage = !o.showMessages;
    s.options.FilterComments = !o.showComments;
    s.options.ParseXtraneus = o.parseX;
    s.onMessage = [&err](const std::string&, const std::string& text) { err << text << "\n"; };
    // The page goes out line by line as it is decoded; captures stream through.
    s.keepTrace = false;

    if (o.command == "settings") {
        // Effective settings; with an assignment they are written back to the file.
        IniFile effective = ini;
        storeSettings(effective, s.options, shell);
        if (!o.assignments.empty() && !o.noSettings) {
            if (!effective.save(settingsPath)) throw CliError{1, "Unable to write file: " + settingsPath};
        }
        out << effective.text();
        return 0;
    }

    supported_protocols protocol = shell.selectedProtocol;
    if (!o.protocolName.empty()) {
        auto p = protocolFromName(o.protocolName);
        if (!p) throw CliError{2, "unknown protocol: " + o.protocolName};
        protocol = *p;
    }
    selectProtocol(s, protocol);
    if (!decoderAvailable(s.selectedProtocol))
        throw CliError{2, std::string("the ") + protocolMenuCaption(s.selectedProtocol) +
                              " decoder is not available in this build"};
    if (isSearchCommand(o.command))
        if (auto e = prepareSearchCommand(o.command, s, o.search, o.format, o.unparsed)) throw CliError{2, *e};
    if (o.input.empty()) throw CliError{2, "no input file given (use - for standard input)"};

    if (o.input == "-") {
        std::ostringstream buf;
        buf << in.rdbuf();
        s.unparsed.lines = splitTextLines(buf.str());
        s.LoadedFileType = filetypeUNKNOWN;
    } else if (!loadFile(s, o.input)) {
        err << "pexiton: " << o.input << "\n";
        return 1;
    }
    DiscardLines discard;
    // Nothing reads the "Un-Parsed" page of a search, nor the "Parsed" page of an extract.
    if (isSearchCommand(o.command)) {
        s.unparsed.discard = true;
        if (o.command == "extract") s.parsed.setSink(&discard);
        return runSearchCommand(o.command, s, o.search, o.format,
                                [&](const std::function<void(std::ostream&)>& w) { writeOutput(o, out, w); }, err);
    }

    std::ofstream file;
    std::ostream* dest = &out;
    if (!o.outFile.empty()) {
        file.open(o.outFile, std::ios::binary | std::ios::trunc);
        if (!file) throw CliError{1, "Unable to write file: " + o.outFile};
        dest = &file;
    }
    std::unique_ptr<PageWriter> writer;
    if (o.command == "decode" && !o.unparsed) {
        writer = makePageWriter(pageFormat(o.format), *dest, s.options.colors);
        s.parsed.setSink(writer.get());
        s.unparsed.discard = true;
    } else {
        s.parsed.setSink(&discard);
        if (o.unparsed) s.unparsed.sink = [dest](const std::string& l) { *dest << l << '\n'; };
        else s.unparsed.discard = true;
    }
    decode(s);
    if (writer) writer->finish();
    if (o.command == "stats") {
        for (const auto& f : statisticsFigures(s.parseStats)) *dest << padRight(f.label, 34, 1) << f.value << "\n";
    } else if (o.unparsed) {
        // Text input stays as it was read; captures and trap files went out while decoding.
        for (const auto& l : s.unparsed.lines) *dest << l << "\n";
    }
    if (!dest->flush() && !o.outFile.empty()) throw CliError{1, "Unable to write file: " + o.outFile};
    return 0;
}

}  // namespace

bool isCliSubcommand(const std::string& arg) {
    return arg == "decode" || arg == "stats" || arg == "settings" || isSearchCommand(arg);
}

std::string cliUsage() {
    return "usage: pexiton decode   [-p PROTOCOL] [options] FILE|-   the \"Parsed\" page\n"
           "       pexiton stats    [-p PROTOCOL] [options] FILE|-   the parsing statistics\n"
           "       pexiton settings [--set Section.Key=Value ...]     show (and with --set, store) the settings\n" +
           searchUsage() +
           "\n"
           "PROTOCOL: ABCIP (AB-CIP), BSAP, DNP3 (DNP), FisherROC (ROC), IEC104, MODBUS, SC1801,\n"
           "          SEL (SELFASTMETER), Series5 (SeriesV), SuperFlo, TotalFlow, VANCOMM,\n"
           "          HEXASCII (HEX, HEX-ASCII, DUMP); any case. Default: the last one chosen in the window.\n"
           "\n"
           "options:\n"
           "  --format text|html|rtf   output format of decode (default text)\n"
           "  -o FILE                  write to FILE instead of standard output\n"
           "  --unparsed               print the \"Un-Parsed\" page instead of the \"Parsed\" one\n"
           "  --settings FILE          settings file to read (default " + defaultSettingsPath() + ")\n"
           "  --no-settings            use the defaults only\n"
           "  --data-dir DIR           data folder of the register map and tables (default " + defaultDataDir() + ")\n"
           "  --set Section.Key=Value  override one key of the settings file\n"
           "  --filter-extraneous      leave out extraneous lines\n"
           "  --show-messages          show 'M' message lines\n"
           "  --show-comments          show other comment lines\n"
           "  --parse-x                attempt to parse 'X' lines\n"
           "  --modbus-encoding rtu|ascii|tcp   --modbus-check crc|lrc   --offset-set NAME\n"
           "  --dnp-format standard|wide   --s5-check crc|lrc   --s5-addressing pairs|points\n"
           "  --vancomm-vendor ferranti|harris   relay numbering of VANCOMM controls\n"
           "  --pcap-ipv4 A.B.C.D  --pcap-ipv6 ADDR  --pcap-role master|remote  --pcap-port N\n"
           "  --trap-mode master|remote  --ic-warning MS  --ic-timeout MS  --dnp-split-timeout  --extra-0564\n";
}

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        const CliOptions o = parseArgs(args);
        if (!isCliSubcommand(o.command)) throw CliError{2, "unknown command: " + o.command + "\n" + cliUsage()};
        return run(o, in, out, err);
    } catch (const CliError& e) {
        err << "pexiton: " << e.message << "\n";
        return e.status;
    } catch (const std::exception& e) {
        err << "pexiton: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace pex
