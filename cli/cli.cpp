/*
 * Runs the command line: runCli settles help, version and unknown commands, parseArgs turns the
 * arguments into CliOptions, and run loads the settings, the input and the decoder and writes the
 * requested page, statistics, search result or settings. The help texts and the parser both read
 * commandRows and optionRows, so a command takes exactly the flags its help lists. The friendly
 * settings options become Section.Key=Value assignments, which are laid over the settings file
 * before it is applied. Every refusal is thrown as a CliError. runCli catches it, prints it on
 * standard error and returns its status.
 */
#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

#include "cli/searchCommands.h"
#include "core/StringUtils.h"
#include "core/safesave.h"
#include "core/writers.h"
#include "import/filetype_pcap_io.h"
#include "import/ipUtils.h"
#include "protocols/modbus/ModbusDM.h"
#include "protocols/registry.h"
#include "search/StatisticsUnit.h"
#include "settings/Settings.h"
#include "shell/commands.h"
#include "shell/version.h"

namespace pex {

namespace {

// Thrown by the parser and by run. status becomes the exit status. With usage set, runCli adds the
// try-help line naming the command.
struct CliError {
    int status;
    std::string message;
    bool usage = false;  // a usage error: "Try 'pexiton COMMAND --help'." follows
};

// ---- commands and options
//
// Every help text is built from these tables and the parser reads its flags
// from the option table, so that a command takes every flag its help lists and
// refuses every other one by name. The criteria flags of search and extract
// come from the dialogs' table (search/criteria.h).

enum CommandBit : unsigned { cmdDecode = 1, cmdStats = 2, cmdSearch = 4, cmdExtract = 8, cmdSettings = 16 };
// The commands that read an input file. The settings command is left out.
constexpr unsigned cmdRuns = cmdDecode | cmdStats | cmdSearch | cmdExtract;
constexpr unsigned cmdAll = cmdRuns | cmdSettings;

// bit is one CommandBit. arguments and summary make the usage line and the description in the
// help.
struct CommandRow {
    const char* name;
    unsigned bit;
    const char* arguments;
    const char* summary;
};

const CommandRow commandRows[] = {
    {"decode", cmdDecode, "[-p PROTOCOL] [options] FILE|-", "the \"Parsed\" page"},
    {"stats", cmdStats, "[-p PROTOCOL] [options] FILE|-", "the parsing statistics, one label and figure a line"},
    {"search", cmdSearch, "-p PROTOCOL CRITERIA [options] FILE|-",
     "the match-marked lines of the \"Parsed\" page as N:TEXT (exit 1: no match)"},
    {"extract", cmdExtract, "-p PROTOCOL CRITERIA [options] FILE|-", "the \"Extracted\" grid as CSV"},
    {"settings", cmdSettings, "[options]",
     "the effective settings and where they are; with -p, --set or a settings option they are stored"},
};

// parseArgs switches on it. SearchFlag rows go to takeSearchFlag with the criteria flags instead.
enum class Opt {
    Protocol, Format, Output, Unparsed, FilterExtraneous, ShowMessages, ShowComments, ParseX,
    SearchFlag,  // --page, --text, --time-gap: kept with the criteria
    SettingsFile, NoSettings, DataDir, Set, Alias, DnpSplit, Extra0564,
};

enum class Section { Run, Search, Settings };

// flags lists every spelling, separated by commas. value is empty for a switch. commands holds the
// bits of every command that accepts the flag.
struct OptionRow {
    Section section;
    const char* flags;  // "-p, --protocol"
    const char* value;  // "PROTOCOL"; "" for a switch
    unsigned commands;
    const char* text;
    Opt id;
};

// The row order is the order of the help lines within each section.
const OptionRow optionRows[] = {
    {Section::Run, "-p, --protocol", "PROTOCOL", cmdAll,
     "decoder: ABCIP (AB-CIP), BSAP, DNP3 (DNP), FisherROC (ROC), IEC104, MODBUS, SC1801, SEL (SELFASTMETER), "
     "Series5 (SeriesV), SuperFlo, TotalFlow, VANCOMM, HEXASCII (HEX, HEX-ASCII, DUMP); any case. Default: the last "
     "one chosen (settings: stores it)",
     Opt::Protocol},
    {Section::Run, "--format", "text|html|rtf", cmdDecode | cmdSearch,
     "output format (default text; search: with --page)", Opt::Format},
    {Section::Run, "-o, --output", "FILE", cmdRuns, "write to FILE instead of standard output", Opt::Output},
    {Section::Run, "--unparsed", "", cmdDecode, "print the \"Un-Parsed\" page instead of the \"Parsed\" one",
     Opt::Unparsed},
    {Section::Run, "--filter-extraneous", "", cmdDecode | cmdSearch, "leave out extraneous lines",
     Opt::FilterExtraneous},
    {Section::Run, "--show-messages", "", cmdDecode | cmdSearch, "show 'M' message lines", Opt::ShowMessages},
    {Section::Run, "--show-comments", "", cmdDecode | cmdSearch, "show other comment lines", Opt::ShowComments},
    {Section::Run, "--parse-x", "", cmdRuns, "attempt to parse 'X' lines", Opt::ParseX},
    {Section::Search, "--page", "", cmdSearch,
     "print the whole page (--format text|html|rtf) instead of the matching lines", Opt::SearchFlag},
    {Section::Search, "--time-gap", "MS", cmdSearch, "gaps longer than MS between timestamp lines (alone)",
     Opt::SearchFlag},
    {Section::Search, "--text", "TEXT", cmdSearch, "lines holding TEXT, any case (alone)", Opt::SearchFlag},
    {Section::Settings, "--settings", "FILE", cmdAll, "settings file to use (default: the window's)",
     Opt::SettingsFile},
    {Section::Settings, "--no-settings", "", cmdAll, "use the defaults only", Opt::NoSettings},
    {Section::Settings, "--data-dir", "DIR", cmdAll, "data folder of the register map and tables", Opt::DataDir},
    {Section::Settings, "--set", "Section.Key=Value", cmdAll,
     "override one key of the settings file (settings: store it)", Opt::Set},
    {Section::Settings, "--modbus-encoding", "rtu|ascii|tcp", cmdAll, "Modbus encoding", Opt::Alias},
    {Section::Settings, "--modbus-check", "crc|lrc", cmdAll, "Modbus RTU and ASCII check code", Opt::Alias},
    {Section::Settings, "--offset-set", "NAME", cmdAll, "offset set of the Modbus register map in the data folder",
     Opt::Alias},
    {Section::Settings, "--dnp-format", "standard|wide", cmdAll, "DNP3 hex column layout", Opt::Alias},
    {Section::Settings, "--s5-check", "crc|lrc", cmdAll, "Series 5 check code", Opt::Alias},
    {Section::Settings, "--s5-addressing", "pairs|points", cmdAll,
     "Series 5 control points: trip/close pairs or individual points", Opt::Alias},
    {Section::Settings, "--vancomm-vendor", "ferranti|harris", cmdAll, "relay numbering of VANCOMM controls",
     Opt::Alias},
    {Section::Settings, "--pcap-ipv4", "A.B.C.D", cmdAll, "keep packets to or from this IPv4 address", Opt::Alias},
    {Section::Settings, "--pcap-ipv6", "ADDR", cmdAll, "keep packets to or from this IPv6 address", Opt::Alias},
    {Section::Settings, "--pcap-role", "master|remote", cmdAll,
     "what the address filter's host is (its packets are queries or responses)", Opt::Alias},
    {Section::Settings, "--pcap-port", "N", cmdAll, "keep packets to or from this port", Opt::Alias},
    {Section::Settings, "--pcap-time", "local|utc", cmdAll,
     "capture times in local time with the zone (default) or in UTC", Opt::Alias},
    {Section::Settings, "--trap-mode", "master|remote", cmdAll, "what the trap file's recording device is", Opt::Alias},
    {Section::Settings, "--ic-warning", "MS", cmdAll, "inter-character warning time of trap files (1 to 9999)",
     Opt::Alias},
    {Section::Settings, "--ic-timeout", "MS", cmdAll, "inter-character timeout of trap files (1 to 9999)", Opt::Alias},
    {Section::Settings, "--dnp-split-timeout", "", cmdAll, "split DNP3 trap messages at the inter-character timeout",
     Opt::DnpSplit},
    {Section::Settings, "--extra-0564", "", cmdAll, "extra 05 64 parsing of DNP3 trap files", Opt::Extra0564},
};

// Exact name match. Null for anything else, including "help" and flags.
const CommandRow* findCommand(const std::string& name) {
    for (const auto& c : commandRows)
        if (name == c.name) return &c;
    return nullptr;
}

// Each spelling is trimmed after the comma split, so "-p" and "--protocol" both find the first
// row. The whole argument must match a spelling, and a value always comes as the next argument.
const OptionRow* findOption(const std::string& arg) {
    for (const auto& row : optionRows) {
        std::vector<std::string> names;
        splitByChar(row.flags, ',', names);
        for (const auto& n : names)
            if (trim(n) == arg) return &row;
    }
    return nullptr;
}

// ---- help

std::string commandNames(unsigned commands) {
    std::string names;
    for (const auto& c : commandRows)
        if (commands & c.bit) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

// The option lines of a section, for one command (its bit) or for all (0): the
// general help names the commands of a flag that not all of the heading's take.
std::string optionLines(Section section, unsigned command) {
    std::string text;
    for (const auto& row : optionRows) {
        // Skips rows of other sections and, for one command, the rows it does not take.
        if (row.section != section || (command && !(row.commands & command))) continue;
        std::string flags = row.flags;
        if (*row.value) flags += std::string(" ") + row.value;
        std::string help = row.text;
        const unsigned heading = section == Section::Run ? cmdRuns : section == Section::Search ? cmdSearch : cmdAll;
        // In the general help a row taken by fewer commands than its heading covers gets their
        // names: --format, for decode and search under the Run heading, gets " [decode, search]".
        if (!command && (row.commands & heading) != heading) help += " [" + commandNames(row.commands) + "]";
        // the text wrapped at 100 columns, continued under itself
        std::string line = "  " + padRight(flags, 34, 1);
        const size_t indent = line.size();
        std::istringstream words(help);
        bool first = true;
        for (std::string w; words >> w; first = false) {
            // A word that would take the line past 100 characters starts a new line indented to
            // where the text began. The first word always stays on the flag line, however long.
            if (!first && line.size() + 1 + w.size() > 100) {
                text += line + "\n";
                line = std::string(indent, ' ') + w;
            } else {
                line += (first ? "" : " ") + w;
            }
        }
        text += line + "\n";
    }
    return text;
}

// The continuation lines under the command lines, indented seven spaces to line up after "usage:
// ".
const std::string generalLines =
    "       pexiton help [COMMAND] | --help | -h\n"
    "       pexiton --version\n"
    "       pexiton COMMAND --help\n";

const std::string inputText =
    "FILE is a capture (pcap, pcapng), a serial trap file or a text trace, told by its first bytes;\n"
    "gzip-compressed files are read too. - reads standard input the same way.\n";

const std::string exitText =
    "exit status: 0 done (search: something matched), 1 search found nothing, 2 usage errors, input that\n"
    "cannot be read or holds no trace data, and refusals. Messages go to standard error as 'pexiton: WHAT: WHY'.\n";

std::string commandLine(const CommandRow& c, bool first) {
    // Only the first line says "usage: "; the others start with seven spaces, its length.
    return std::string(first ? "usage: " : "       ") + "pexiton " + padRight(c.name, 9, 1) + c.arguments + "\n";
}

// The commands that read input get the input text. Search and extract get the criteria help. The
// Search options appear only for search.
std::string commandUsage(const CommandRow& c) {
    std::string text = commandLine(c, true) + "\n" + c.summary + "\n";
    if (c.bit & cmdRuns) text += "\n" + inputText;
    if (c.bit & (cmdSearch | cmdExtract)) text += "\n" + searchUsage(c.bit == cmdSearch ? "search" : "extract");
    if (const std::string run = optionLines(Section::Run, c.bit); !run.empty()) text += "\noptions:\n" + run;
    if (c.bit & cmdSearch) text += optionLines(Section::Search, c.bit);
    text += "\nsettings:\n" + optionLines(Section::Settings, c.bit);
    return text;
}

std::string tryHelp(const CommandRow* c) {
    // With a command it points at that command's help, otherwise at the general help.
    return std::string("Try 'pexiton ") + (c ? std::string(c->name) + " " : "") + "--help'.\n";
}

// ---- parsing

struct CliOptions {
    // Points into commandRows, set by parseArgs. is() compares the whole bit.
    const CommandRow* command = nullptr;
    std::string protocolName;
    std::string format = "text";
    bool formatGiven = false;
    std::string outFile;
    std::string settingsFile;
    bool noSettings = false;
    std::string dataDir;
    std::vector<std::string> assignments;  // Section.Key=Value, in order
    std::string offsetSet;                 // --offset-set, checked against the register map
    bool filterExtraneous = false, showMessages = false, showComments = false, parseX = false;
    bool unparsed = false;
    std::string input;
    SearchFlags search;  // search and extract criteria
    bool is(unsigned bit) const { return command->bit == bit; }
};

// Messages of the form "cannot save FILE: WHY".
std::string cannot(const char* what, const std::string& file, const std::string& why) {
    return std::string("cannot ") + what + " " + file + ": " + why;
}

bool isNumber(const std::string& t, long lo, long hi) {
    int64_t v;
    // Digits only, so signs, spaces and hex are refused before parseInteger. The bounds are
    // inclusive.
    return t.find_first_not_of("0123456789") == std::string::npos && parseInteger(t, v) && v >= lo && v <= hi;
}

// The keys of the settings file a friendly option stands for.
void aliasAssignments(const std::string& opt, const std::string& value, CliOptions& o) {
    // v is upper-cased, so choices match in any case. value stays as given for names, addresses
    // and numbers.
    const std::string v = upperCase(value);
    auto& out = o.assignments;
    auto bad = [&] { throw CliError{2, "invalid value for " + opt + ": " + value, true}; };
    // One of two choices stored as a pair of check keys.
    auto pair = [&](const char* a, const char* b, const char* keyA, const char* keyB) {
        if (v != a && v != b) bad();
        out.push_back(std::string(keyA) + "=" + (v == a ? "True" : "False"));
        out.push_back(std::string(keyB) + "=" + (v == a ? "False" : "True"));
    };
    // One of the items of a radio group.
    auto item = [&](const char* key, std::initializer_list<const char*> items) {
        int i = 0;
        for (const char* name : items) {
            if (v == name) {
                out.push_back(std::string(key) + "=" + std::to_string(i));
                return;
            }
            ++i;
        }
        bad();
    };
    if (opt == "--modbus-encoding") {
        item("Modbus.EncodingRG.ItemIndex", {"RTU", "ASCII", "TCP"});
    } else if (opt == "--modbus-check") {
        item("Modbus.crc_RG.ItemIndex", {"CRC", "LRC"});
    } else if (opt == "--offset-set") {
        // The name goes to two keys, and is kept in offsetSet for checkOffsetSet.
        out.push_back("Modbus.OffsetSetCombo.Text=" + value);
        out.push_back("Modbus.SelectedOffset=" + value);
        o.offsetSet = value;
    } else if (opt == "--dnp-format") {
        pair("WIDE", "STANDARD", "Main.menuDNPformatWide.Checked", "Main.menuDNPformatStandard.Checked");
    } else if (opt == "--vancomm-vendor") {
        pair("HARRIS", "FERRANTI", "Main.menuHARRIS.Checked", "Main.menuFERRANTI.Checked");
    } else if (opt == "--s5-check") {
        pair("CRC", "LRC", "Main.menuS5CRC.Checked", "Main.menuS5LRC.Checked");
    } else if (opt == "--s5-addressing") {
        pair("PAIRS", "POINTS", "Main.menuS5_byPairs.Checked", "Main.menuS5_byPoints.Checked");
    } else if (opt == "--pcap-ipv4") {
        std::array<uint8_t, 4> b;
        if (!parseIpv4(value, b)) bad();
        out.push_back("PCAP.ipv4FilterCB.Checked=True");
        const char* keys[4] = {"byte1Edit.Text", "byte2edit.Text", "byte3edit.Text", "byte4edit.Text"};
        // Each byte in decimal into its own key, after the filter's check box is set.
        for (size_t i = 0; i < 4; ++i) out.push_back(std::string("PCAP.") + keys[i] + "=" + std::to_string(b[i]));
    } else if (opt == "--pcap-ipv6") {
        std::array<uint16_t, 8> words;
        if (!parseIpv6(value, words)) bad();
        out.push_back("PCAP.ipv6FilterCB.Checked=True");
        for (int w = 0; w < 8; ++w) {
            char buf[8];
            // The groups are stored last first: word0 gets words[7]. Each is upper-case hex
            // without leading zeros.
            std::snprintf(buf, sizeof buf, "%X", words[static_cast<size_t>(7 - w)]);
            out.push_back("PCAP.word" + std::to_string(w) + ".Text=" + buf);
        }
    } else if (opt == "--pcap-role") {
        item("PCAP.MasterOrRemoteSelect.ItemIndex", {"MASTER", "REMOTE"});
    } else if (opt == "--pcap-port") {
        // 0 to 65535, digits only; the text is stored as given.
        if (!isNumber(value, 0, 65535)) bad();
        out.push_back("PCAP.portFilterCB.Checked=True");
        out.push_back("PCAP.portFilterEdit.Text=" + value);
    } else if (opt == "--pcap-time") {
        if (v == "LOCAL") out.push_back("PCAP.TimeZoneRG.ItemIndex=0");
        else if (v == "UTC") out.push_back("PCAP.TimeZoneRG.ItemIndex=1");
        else bad();
    } else if (opt == "--trap-mode") {
        item("TrapFile.TrapFileModeRG.ItemIndex", {"MASTER", "REMOTE"});
    } else if (opt == "--ic-warning" || opt == "--ic-timeout") {
        // 1 to 9999 inclusive, as the help states.
        if (!isNumber(value, 1, 9999)) bad();
        const char* key = opt == "--ic-warning" ? "intercharacterWarningEdit" : "intercharacterTimeoutEdit";
        out.push_back(std::string("TrapFile.") + key + ".Value=" + value);
    }
}

// args[0] is the command name, so parsing starts at 1.
CliOptions parseArgs(const std::vector<std::string>& args, const CommandRow& command) {
    CliOptions o;
    o.command = &command;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "-", an empty argument and anything not starting with '-' is the input; a second one is
        // refused.
        if (a == "-" || a.empty() || a[0] != '-') {
            if (!o.input.empty()) throw CliError{2, "more than one input file given", true};
            o.input = a;
            continue;
        }
        const OptionRow* row = findOption(a);
        // A criteria flag is looked for only when no table row matched.
        const bool criteria = !row && isSearchFlag(a);
        if (!row && !criteria) throw CliError{2, "unknown option: " + a, true};
        const unsigned takers = row ? row->commands : (cmdSearch | cmdExtract);
        // The criteria flags belong to search and extract only.
        if (!(takers & command.bit)) throw CliError{2, std::string(command.name) + " does not take " + a, true};
        if (criteria || row->id == Opt::SearchFlag) {
            if (auto e = takeSearchFlag(args, i, o.search)) throw CliError{2, *e, true};
            continue;
        }
        std::string value;
        // A flag with a value takes the next argument whatever it looks like, so "-o -" names a
        // file called "-".
        if (*row->value) {
            if (i + 1 >= args.size()) throw CliError{2, "missing value for " + a, true};
            value = args[++i];
        }
        switch (row->id) {
            case Opt::Protocol: o.protocolName = value; break;
            case Opt::Format:
                o.format = value;
                o.formatGiven = true;
                break;
            case Opt::Output: o.outFile = value; break;
            case Opt::Unparsed: o.unparsed = true; break;
            case Opt::FilterExtraneous: o.filterExtraneous = true; break;
            case Opt::ShowMessages: o.showMessages = true; break;
            case Opt::ShowComments: o.showComments = true; break;
            case Opt::ParseX: o.parseX = true; break;
            case Opt::SettingsFile: o.settingsFile = value; break;
            case Opt::NoSettings: o.noSettings = true; break;
            case Opt::DataDir: o.dataDir = value; break;
            case Opt::Set: o.assignments.push_back(value); break;
            case Opt::Alias: aliasAssignments(a, value, o); break;
            case Opt::DnpSplit: o.assignments.push_back("TrapFile.useICtimeoutCB.Checked=True"); break;
            case Opt::Extra0564: o.assignments.push_back("TrapFile.extraDNPparsingCB.Checked=True"); break;
            case Opt::SearchFlag: break;
        }
    }
    // Checked after every flag is read, so only the last --format counts.
    if (o.format != "text" && o.format != "html" && o.format != "rtf")
        throw CliError{2, "unknown format: " + o.format + " (text, html or rtf)", true};
    // Every assignment is checked here, those made from the friendly options included.
    for (const auto& a : o.assignments)
        if (auto why = assignmentProblem(a)) throw CliError{2, *why, true};
    return o;
}

// ---- running

// Writes to -o FILE or to the given stream.
template <typename Write>
void writeOutput(const CliOptions& o, std::ostream& out, Write write) {
    // Without -o the output goes to the stream. With it, saveFile runs the same writer on its own
    // stream, and a failed save throws with the reason saveFile gives.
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
    // The page is still decoded in full for stats and extract; its lines are just dropped.
    void line(int32_t, std::string_view, const rowRecord&, std::span<const BackgroundRange>) override {}
};

PageFormat pageFormat(const std::string& format) {
    // Anything but html or rtf gives text; parseArgs has already refused other names.
    return format == "html" ? PageFormat::Html : format == "rtf" ? PageFormat::Rtf : PageFormat::Text;
}

// Standard input copied to a temporary file, removed again: it is then read
// like any file (a capture twice, the second time while decoding).
class SpooledInput {
public:
    // The file is made under TMPDIR, or /tmp when TMPDIR is unset or empty, and mkstemp replaces
    // the XXXXXX. Input is copied in 64 KiB blocks. On any failure the file is unlinked and a
    // CliError of status 2 is thrown.
    explicit SpooledInput(std::istream& in) {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pexiton-stdin-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) throw failure(errno);
        FILE* f = ::fdopen(fd, "wb");
        char buf[1 << 16];
        bool ok = f != nullptr;
        // gcount holds the bytes read even on the last short read, so the tail is written before
        // the loop stops.
        while (ok && in.read(buf, sizeof buf).gcount() > 0)
            ok = std::fwrite(buf, 1, static_cast<size_t>(in.gcount()), f) == static_cast<size_t>(in.gcount());
        // errno is saved before fclose or close can change it.
        const int err = errno;
        // When fdopen worked, fclose closes the descriptor too; otherwise the descriptor is closed
        // directly.
        if (f ? std::fclose(f) != 0 : ::close(fd) != 0) ok = false;
        if (!ok) {
            ::unlink(path_.c_str());
            throw failure(err);
        }
    }
    // Copying is deleted, so the file is unlinked once, when the one owner goes.
    ~SpooledInput() { ::unlink(path_.c_str()); }
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;
    const std::string& path() const { return path_; }

private:
    static CliError failure(int err) {
        return {2, "standard input: cannot copy it to a temporary file: " + std::string(std::strerror(err))};
    }
    std::string path_;
};

void note(std::ostream& err, const std::string& what, const std::string& why) {
    err << "pexiton: " << what << ": " << why << "\n";
}

// --offset-set NAME must name a set of the register map in the data folder.
void checkOffsetSet(const CliOptions& o, const std::string& dataDir) {
    ModbusDM map;
    const std::string file = dataDir + std::string(ModbusDM::fileName);
    if (!map.LoadOffsetTable(dataDir))
        throw CliError{2,
                       "--offset-set " + o.offsetSet + ": no register map " + file + " (--data-dir names its folder)"};
    std::string names;
    for (const auto& n : map.GetOffsetSetNames()) {
        if (n == o.offsetSet) return;
        names += (names.empty() ? "" : ", ") + n;
    }
    throw CliError{2, "--offset-set " + o.offsetSet + ": not an offset set of " + file + " (" + names + ")"};
}

// The filters of the settings file, in words ("PCAP: IPv4 address filter 192.168.0.0").
std::string storedFilterText(const PcapOptions& p) {
    std::string t;
    // "PCAP: " before the first part, ", " between the others.
    auto add = [&t](const std::string& part) { t += (t.empty() ? "PCAP: " : ", ") + part; };
    if (p.ipv4Filter) add("IPv4 address filter " + ipv4Text(ipv4FromBytes(p.ipv4)));
    if (p.ipv6Filter) add("IPv6 address filter " + ipv6Text(ipv6FromGroups(p.ipv6)));
    if (p.portFilter) add("port filter " + std::to_string(p.port));
    return t;
}

int run(const CliOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    Session s;
    ShellSettings shell;
    IniFile ini;
    const std::string settingsPath = o.settingsFile.empty() ? defaultSettingsPath() : o.settingsFile;
    // notSettings is the loader's verdict on the file. With --no-settings nothing is loaded and
    // ini keeps only the command-line assignments.
    const bool notSettings = !o.noSettings && loadSettingsFile(ini, settingsPath).notSettings;
    // A PCAP key given on the command line turns off the note about stored filters below.
    const bool pcapGiven = std::any_of(o.assignments.begin(), o.assignments.end(),
                                       [](const std::string& a) { return a.rfind("PCAP.", 0) == 0; });
    // Command-line assignments go over the file's keys, in order, before applySettings reads them.
    for (const auto& a : o.assignments) setFromAssignment(ini, a);
    // An encoding given on the command line holds for every packet of a capture.
    IniFile given;
    // given holds the command-line assignments alone. encodingGiven is set only when one of them
    // names the Modbus encoding key.
    for (const auto& a : o.assignments) setFromAssignment(given, a);
    // Every problem found by applySettings, and the verdict on the file, are noted on standard
    // error under the settings path.
    for (const auto& problem : settingsProblems(notSettings, applySettings(ini, s.options, shell)))
        note(err, settingsPath, problem);
    s.options.modbus.encodingGiven = given.get("Modbus", "EncodingRG.ItemIndex").has_value();
    if (!o.dataDir.empty()) {
        struct stat st {};
        // The folder must exist and be a directory: a plain file gives ENOTDIR.
        const int err = ::stat(o.dataDir.c_str(), &st) != 0 ? errno : !S_ISDIR(st.st_mode) ? ENOTDIR : 0;
        if (err) throw CliError{2, "--data-dir " + o.dataDir + ": " + std::strerror(err)};
    }
    s.options.DatabaseLocation = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    // A trailing slash, because checkOffsetSet and the loaders join file names straight onto the
    // folder.
    if (!s.options.DatabaseLocation.empty() && s.options.DatabaseLocation.back() != '/')
        s.options.DatabaseLocation.push_back('/');
    if (!o.offsetSet.empty()) checkOffsetSet(o, s.options.DatabaseLocation);
    s.options.FilterXtraneous = o.filterExtraneous;
    // The show switches turn the message and comment filters off.
    s.options.FilterMessage = !o.showMessages;
    s.options.FilterComments = !o.showComments;
    s.options.ParseXtraneus = o.parseX;
    // A message box: its title and its text, on one line.
    s.onMessage = [&err](const std::string& title, const std::string& text) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        note(err, title, line);
    };
    // The page goes out line by line as it is decoded; captures stream through.
    s.keepTrace = false;

    // The protocol stored in the settings unless -p names another. An unknown name is a usage
    // error.
    supported_protocols protocol = shell.selectedProtocol;
    if (!o.protocolName.empty()) {
        auto p = protocolFromName(o.protocolName);
        if (!p) throw CliError{2, "unknown protocol: " + o.protocolName, true};
        protocol = *p;
    }

    // Returns before any input is read. The settings are written back only when an assignment or
    // -p was given and --no-settings was not.
    if (o.is(cmdSettings)) {
        // Effective settings; with an assignment or a protocol they are written back to the file.
        shell.selectedProtocol = protocol;
        IniFile effective = ini;
        storeSettings(effective, s.options, shell);
        const bool store = (!o.assignments.empty() || !o.protocolName.empty()) && !o.noSettings;
        if (store) {
            std::string why;
            if (!effective.save(settingsPath, &why)) throw CliError{2, cannot("save", settingsPath, why)};
            if (!effective.keptAs().empty())
                note(err, settingsPath, "not a settings file; kept as " + effective.keptAs());
        }
        // The header lines start with ';', ahead of the effective settings text.
        out << "; settings file: " << (o.noSettings ? "none (--no-settings: the defaults)" : settingsPath) << "\n"
            << "; data folder: " << s.options.DatabaseLocation << "\n\n"
            << effective.text();
        return 0;
    }

    selectProtocol(s, protocol);
    // Availability is checked after selectProtocol, on the protocol it selected.
    if (!decoderAvailable(s.selectedProtocol))
        throw CliError{2, std::string("the ") + protocolMenuCaption(s.selectedProtocol) +
                              " decoder is not available in this build"};
    const bool searching = o.is(cmdSearch) || o.is(cmdExtract);
    // The criteria are checked before the input is read, so that a bad search fails at once.
    if (searching)
        if (auto e = prepareSearchCommand(o.command->name, s, o.search, o.format, o.unparsed))
            throw CliError{2, *e, true};
    // Only settings runs without input, and it has returned already.
    if (o.input.empty()) throw CliError{2, "no input file given (use - for standard input)", true};

    std::unique_ptr<SpooledInput> spooled;
    const std::string name = o.input == "-" ? "standard input" : o.input;
    // spooled lives until run returns, so the temporary file outlasts the decode. loadFile gets
    // the display name for its messages.
    if (o.input == "-") spooled = std::make_unique<SpooledInput>(in);
    // A file that cannot be read or holds no trace data: its message is on stderr already.
    if (!loadFile(s, spooled ? spooled->path() : o.input, name)) return 2;

    // The note covers only filters from the settings file, used and not overridden, that skipped
    // every packet while dropping at least one.
    if (s.LoadedFileType == filetypePCAP && !pcapGiven && !o.noSettings) {
        const PcapImport& imp = *s.pcapImport;
        const PcapOptions& f = imp.filters;
        if (imp.acceptedPackets == 0 && imp.filteredPackets > 0 && (f.ipv4Filter || f.ipv6Filter || f.portFilter))
            note(err, name,
                 "every packet was skipped by the stored filter (" + storedFilterText(f) + "); use --no-settings or " +
                     (f.ipv4Filter || f.ipv6Filter ? "--pcap-ipv4" : "--pcap-port"));
    }
    // --device picks a device of a capture, so other inputs refuse it.
    if (searching && !s.search.device.address.empty() && s.LoadedFileType != filetypePCAP)
        throw CliError{2, "--device: " + name + " is not a capture"};

    DiscardLines discard;
    // Nothing reads the "Un-Parsed" page of a search, nor the "Parsed" page of an extract.
    if (searching) {
        s.unparsed.discard = true;
        // Extract reads only the grid, so its parsed lines are discarded too.
        if (o.is(cmdExtract)) s.parsed.setSink(&discard);
        return runSearchCommand(o.command->name, s, o.search, o.format,
                                [&](const std::function<void(std::ostream&)>& w) { writeOutput(o, out, w); }, err);
    }

    // The page is written while it is decoded (to -o FILE through a safe save).
    writeOutput(o, out, [&](std::ostream& dest) {
        std::unique_ptr<PageWriter> writer;
        // decode without --unparsed streams the parsed page into the writer and drops the
        // un-parsed lines. stats and --unparsed discard the parsed lines; --unparsed streams the
        // un-parsed ones.
        if (o.is(cmdDecode) && !o.unparsed) {
            writer = makePageWriter(pageFormat(o.format), dest, s.options.colors);
            s.parsed.setSink(writer.get());
            s.unparsed.discard = true;
        } else {
            s.parsed.setSink(&discard);
            if (o.unparsed) s.unparsed.sink = [&dest](const std::string& l) { dest << l << '\n'; };
            else s.unparsed.discard = true;
        }
        decode(s);
        // s outlives the writer and dest, so the sinks are cleared before they go. finish then
        // completes the page.
        s.parsed.setSink(nullptr);
        s.unparsed.sink = nullptr;
        if (writer) writer->finish();
        if (o.is(cmdStats)) {
            // One figure a line, the labels padded so the values share a column.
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

bool isWindowSwitch(const std::string& arg) {
    // A slash and no further slash: "/P" and "/MAX" match, "/tmp/x" and "/" do not.
    return arg.size() >= 2 && arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

bool opensWindow(const std::vector<std::string>& args) {
    if (args.empty()) return true;
    const std::string& a = args[0];
    // Commands, help and dash options stay on the command line. Otherwise a window switch, or a
    // first argument that exists on disk, opens the window.
    if (isCliSubcommand(a) || a == "help" || (a.size() > 1 && a[0] == '-')) return false;
    if (isWindowSwitch(a)) return true;
    struct stat st {};
    return ::stat(a.c_str(), &st) == 0;
}

std::string cliUsage() {
    std::string text;
    // Every command line, with "usage: " only on the first.
    for (const auto& c : commandRows) text += commandLine(c, text.empty());
    text += generalLines;
    text += "\ncommands:\n";
    for (const auto& c : commandRows) text += "  " + padRight(c.name, 10, 1) + c.summary + "\n";
    text += "\n" + inputText;
    text += "\noptions of decode, stats, search and extract:\n" + optionLines(Section::Run, 0);
    text += "\n" + searchUsage("");
    text += "\nsearch options:\n" + optionLines(Section::Search, 0);
    text += "\nsettings (every command):\n" + optionLines(Section::Settings, 0);
    text += "\nWithout a command, a build with the window opens it and takes its switches\n"
            "(/P PROTOCOL, /M TEXT, /F FILE, /MAX, /NORM, or a trailing FILE).\n";
    text += "\n" + exitText;
    return text;
}

std::string cliVersion() { return "pexiton " + versionText(); }

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Looked up before the try, so the catch can name the command in its try-help line.
    const CommandRow* command = args.empty() ? nullptr : findCommand(args[0]);
    try {
        if (args.empty()) {
            err << "pexiton: no command given\n\n" << cliUsage();
            return 2;
        }
        const std::string& first = args[0];
        // "help" alone prints the general usage on standard output and succeeds.
        if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) {
            out << cliUsage();
            return 0;
        }
        if (first == "--version") {
            out << cliVersion() << "\n";
            return 0;
        }
        if (first == "help") {
            // args[1] exists here, because "help" alone returned above.
            const CommandRow* c = findCommand(args[1]);
            if (!c) throw CliError{2, "unknown command: " + args[1], true};
            out << commandUsage(*c);
            return 0;
        }
        if (!command) {
            if (first[0] == '-') throw CliError{2, "unknown option: " + first, true};
            err << "pexiton: unknown command: " << first << "\n"
                << "Commands: decode, stats, search, extract, settings; FILE or /P PROTOCOL FILE opens the window.\n"
                << tryHelp(nullptr);
            return 2;
        }
        // A --help or -h anywhere after the command wins, even over arguments that would be
        // refused.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                out << commandUsage(*command);
                return 0;
            }
        }
        // Parsing may throw before run starts; either way the catch below reports it.
        return run(parseArgs(args, *command), in, out, err);
    } catch (const CliError& e) {
        err << "pexiton: " << e.message << "\n";
        if (e.usage) err << tryHelp(command);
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
