// The command line, run in-process: a trace in, the page or the figures out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../support/clitest.h"
#include "core/StringUtils.h"
#include "settings/Settings.h"

namespace pex {
namespace {

using test::cli;
using test::TempDir;

// The two bytes take 6 characters ("41 42 ") plus 58 spaces, which fills a 64-character hex
// column. Then come the "|    AB" text column and a " \n" separator line.
TEST(Cli, DecodesStandardInputAsPlainText) {
    const auto r = cli({"decode", "-p", "hex", "--no-settings", "-"}, "Q: 41 42\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("41 42 ").append(58, ' ') + "|    AB\n \n");
}

// Protocol names match in any case and through aliases such as "dump". An unknown name exits with
// 2 and names the bad value.
TEST(Cli, ProtocolNamesInAnyCase) {
    for (const char* name : {"HEX", "hexascii", "Hex-Ascii", "dump", "bsap"})
        EXPECT_EQ(cli({"decode", "-p", name, "--no-settings", "-"}, "Q: 01\n").status, 0) << name;
    const auto unknown = cli({"decode", "-p", "foo", "--no-settings", "-"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown protocol: foo"), std::string::npos);
}

TEST(Cli, EveryProtocolOfTheMenuDecodes) {
    // Each name of the protocol menu has a decoder: none is refused, each writes a page.
    for (const char* name : {"ABCIP", "BSAP", "DNP3", "FisherROC", "IEC104", "MODBUS", "SC1801", "SEL", "Series5",
                             "SuperFlo", "TotalFlow", "VANCOMM", "HEXASCII"}) {
        const auto r = cli({"decode", "-p", name, "--no-settings", "-"}, "Q: 01 02 03\n");
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out, "") << name;
    }
}

// Each failing file gives exit 2, nothing on stdout, and one stderr line with the path and the
// system's reason.
TEST(Cli, FilesThatCannotBeReadOrWrittenSayWhyOnOneLine) {
    TempDir dir;
    const std::string missing = dir.file("missing.txt"), folder = dir.file("folder.txt");
    // A folder named folder.txt makes both reading and saving fail with "Is a directory".
    std::filesystem::create_directory(folder);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"decode", "-p", "hex", "--no-settings", missing}, "pexiton: " + missing + ": No such file or directory\n"},
        {{"stats", "-p", "hex", "--no-settings", folder}, "pexiton: " + folder + ": Is a directory\n"},
        {{"decode", "-p", "hex", "--no-settings", "-o", dir.file("gone/out.txt"), "-"},
         "pexiton: cannot save " + dir.file("gone/out.txt") + ": No such file or directory\n"},
        {{"decode", "-p", "hex", "--no-settings", "-o", folder, "-"}, "pexiton: cannot save " + folder + ": Is a directory\n"},
        {{"settings", "--settings", folder, "--set", "Main.menuHARRIS.Checked=True"}, "pexiton: cannot save " + folder + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args, "Q: 41\n");
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The one entry left is the folder itself: neither missing.txt nor gone/ was created by the
    // failed runs.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 1);  // no temporary file left
}

TEST(Cli, HelpVersionAndUsageErrors) {
    for (const char* help : {"--help", "-h", "help"}) {
        const auto r = cli({help});
        EXPECT_EQ(r.status, 0) << help;
        // rfind(x, 0) == 0 is a starts-with test, used the same way throughout.
        EXPECT_EQ(r.out.rfind("usage: pexiton decode", 0), 0u) << help;
        EXPECT_EQ(r.err, "");
    }
    // Every command and every option the parser takes is in the usage.
    const std::string usage = cli({"--help"}).out;
    for (const char* item :
         {"decode", "stats", "settings", "--version", "-p, --protocol", "--format", "-o, --output", "--unparsed",
          "--filter-extraneous", "--show-messages", "--show-comments", "--parse-x", "--settings", "--no-settings",
          "--data-dir", "--set", "--modbus-encoding", "--modbus-check", "--offset-set", "--dnp-format", "--pcap-ipv4",
          "--pcap-ipv6", "--pcap-role", "--pcap-port", "--trap-mode", "--ic-warning", "--ic-timeout",
          "--dnp-split-timeout", "--extra-0564"})
        EXPECT_NE(usage.find(item), std::string::npos) << item;

    const auto version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pexiton ", 0), 0u);
    // Exactly two dots, i.e. a three-part version number after "pexiton ".
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 2) << version.out;

    // Command help is reached three ways, including -h after other options, and each prints only
    // that command's usage.
    for (std::vector<std::string> args : {std::vector<std::string>{"stats", "--help"}, {"help", "stats"},
                                          {"stats", "-p", "hex", "-h", "x.txt"}}) {
        const auto r = cli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: pexiton stats ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--no-settings"), std::string::npos);
    }

    // A usage error: one line, then where to look.
    struct Bad {
        std::vector<std::string> args;
        std::string err;
    };
    // A usage error exits with 2, writes one error line plus a hint pointing at the relevant help,
    // and prints nothing on stdout.
    for (const Bad& b : {Bad{{"decode", "--bogus"}, "pexiton: unknown option: --bogus\nTry 'pexiton decode --help'.\n"},
                         Bad{{"--bogus"}, "pexiton: unknown option: --bogus\nTry 'pexiton --help'.\n"},
                         Bad{{"stats", "--format", "html", "-"}, "pexiton: stats does not take --format\nTry 'pexiton stats --help'.\n"},
                         Bad{{"frobnicate"}, "pexiton: unknown command: frobnicate\nCommands: decode, stats, search, "
                                             "extract, settings; FILE or /P PROTOCOL FILE opens the window.\nTry "
                                             "'pexiton --help'.\n"}}) {
        const auto r = cli(b.args);
        EXPECT_EQ(r.status, 2) << b.err;
        EXPECT_EQ(r.err, b.err);
        EXPECT_EQ(r.out, "");
    }
    // With no arguments the error line is followed by a blank line and the full usage, all on
    // stderr.
    const auto none = cli({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.rfind("pexiton: no command given\n\nusage: pexiton decode", 0), 0u);
}

// The program itself, as a user starts it: no display, and no window opens
// (the build with the window says it has no display, the one without says it has no window).
TEST(Cli, WithoutADisplayNothingAborts) {
    // PEX_BINARY names the built program; without it the test is skipped rather than failed.
    const char* binary = std::getenv("PEX_BINARY");
    if (!binary) GTEST_SKIP() << "PEX_BINARY not set (run through ctest)";
    const std::string example = std::string(PEX_SOURCE_DIR) + "/examples/hex-dump.txt";
    struct Case {
        std::string args;
        int status;
        std::string start;
    };
    for (const Case& c : {Case{"--help", 0, "usage: pexiton decode"}, Case{"-h", 0, "usage: pexiton decode"},
                          Case{"help", 0, "usage: pexiton decode"}, Case{"--version", 0, "pexiton "},
                          Case{"decode --help", 0, "usage: pexiton decode"},
                          Case{"frobnicate", 2, "pexiton: unknown command: frobnicate\nCommands: "},
                          Case{"'" + example + "'", 2, "pexiton: cannot open the window: "},
                          Case{"/P hex '" + example + "'", 2, "pexiton: cannot open the window: "}}) {
        // env -u removes every display variable so no window platform is available, and 2>&1
        // merges stderr into what popen reads.
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + binary +
                                    "' " + c.args + " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        // Reads until fread returns 0, so the whole output is collected before pclose.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        // pclose returns a wait status, which is decoded with WIFEXITED and WEXITSTATUS.
        const int status = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(status)) << c.args << "\n" << out;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args << "\n" << out;
        EXPECT_EQ(out.rfind(c.start, 0), 0u) << c.args << "\n" << out;
        // A failure prints one line, except the unknown command: its error, the command list and
        // the "Try" hint make three.
        if (c.status == 2) EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.args == "frobnicate" ? 3 : 1) << out;
    }
}

// With BSAP, the two messages and all three bytes count as extraneous. Each of the 18 lines is a
// label padded by padRight to 34, followed by the number.
TEST(Cli, StatsPrintsTheEighteenFigures) {
    const auto r = cli({"stats", "-p", "bsap", "--no-settings", "-"}, "Q: 01 02\n\nR: 03\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 18u);
    EXPECT_EQ(all[0], padRight("Total Messages:", 34, 1) + "2");
    EXPECT_EQ(all[5], padRight("Extraneous Messages", 34, 1) + "2");
    EXPECT_EQ(all[9], padRight("Total Bytes:", 34, 1) + "3");
    EXPECT_EQ(all[14], padRight("Extraneous Bytes:", 34, 1) + "3");
    EXPECT_EQ(all[17], padRight("Framing Errors", 34, 1) + "0");
}

// By default, free text and M: lines are dropped and X: lines kept. The show flags and
// --filter-extraneous reverse that, and --parse-x decodes X: bytes as hex.
TEST(Cli, FiltersAndFormats) {
    const std::string trace = "some words\nM: hello\nX: 01 02\nQ: 41\n";
    const auto plain = cli({"decode", "-p", "hex", "--no-settings", "-"}, trace);
    EXPECT_EQ(plain.out.find("some words"), std::string::npos);
    EXPECT_NE(plain.out.find("X: 01 02"), std::string::npos);
    const auto shown = cli({"decode", "-p", "hex", "--no-settings", "--show-comments", "--show-messages",
                            "--filter-extraneous", "-"},
                           trace);
    EXPECT_NE(shown.out.find("some words"), std::string::npos);
    EXPECT_NE(shown.out.find("M: hello"), std::string::npos);
    EXPECT_EQ(shown.out.find("X: 01 02"), std::string::npos);
    const auto parsedX = cli({"decode", "-p", "hex", "--no-settings", "--parse-x", "-"}, "X: 41\n");
    EXPECT_NE(parsedX.out.find("|    A"), std::string::npos);

    // HTML and RTF output are recognised by their opening text; "pdf" is refused with 2.
    EXPECT_EQ(cli({"decode", "-p", "hex", "--no-settings", "--format", "html", "-"}, trace).out.rfind("<!DOCTYPE", 0), 0u);
    EXPECT_EQ(cli({"decode", "-p", "hex", "--no-settings", "--format", "rtf", "-"}, trace).out.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(cli({"decode", "--format", "pdf", "-"}).status, 2);
}

TEST(Cli, OutputFileAndSettingsFile) {
    TempDir dir;
    const std::string ini = dir.file("pexiton.ini");
    // The protocol comes from the settings file when -p is absent; --set overrides a key for one run.
    {
        std::ofstream f(ini);
        f << "[Main]\nprotoHEXASCII.Checked=False\nprotoBSAP.Checked=True\n\n[Delimiters]\nUseCustomCB.Checked=True\n";
    }
    const std::string out = dir.file("out.txt");
    // The file picks BSAP and custom delimiters, so "TX: 41" is read as data; the first line
    // reports its one byte as extraneous.
    auto r = cli({"decode", "--settings", ini, "-o", out, "-"}, "TX: 41\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream written(out);
    std::string first;
    std::getline(written, first);
    EXPECT_EQ(first, "41   (extraneous:1)");

    r = cli({"decode", "--settings", ini, "--set", "Delimiters.UseCustomCB.Checked=False", "-"}, "TX: 41\n");
    // Without custom delimiters "TX: 41" is a comment: no trace data at all.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pexiton: standard input: no trace data found (not a capture, a trap file or hex text)\n");
    // A --set value must be section.key=value; "nodot" has no dot and is refused.
    EXPECT_EQ(cli({"decode", "--set", "nodot=1", "-"}).status, 2);
}

// The settings command creates the missing sub folder. Each friendly option sets its keys:
// --pcap-port also ticks portFilterCB, "wide" sets Wide and clears Standard. Keys not given get
// their defaults, e.g. HEXASCII and a 200 ms timeout.
TEST(Cli, SettingsCommandWritesEveryKeyAndReadsItBack) {
    TempDir dir;
    const std::string ini = dir.file("sub/pexiton.ini");
    auto r = cli({"settings", "--settings", ini, "--set", "Colors.MasterColor.Selected=#FF0000", "--pcap-port", "2404",
                  "--trap-mode", "remote", "--dnp-format", "wide", "--vancomm-vendor", "harris"});
    ASSERT_EQ(r.status, 0) << r.err;
    IniFile file;
    ASSERT_TRUE(file.load(ini));
    EXPECT_EQ(file.get("Colors", "MasterColor.Selected"), "#FF0000");
    EXPECT_EQ(file.get("PCAP", "portFilterEdit.Text"), "2404");
    EXPECT_EQ(file.get("PCAP", "portFilterCB.Checked"), "True");
    EXPECT_EQ(file.get("TrapFile", "TrapFileModeRG.ItemIndex"), "1");
    EXPECT_EQ(file.get("Main", "menuDNPformatWide.Checked"), "True");
    EXPECT_EQ(file.get("Main", "menuDNPformatStandard.Checked"), "False");
    EXPECT_EQ(file.get("Main", "menuHARRIS.Checked"), "True");
    EXPECT_EQ(file.get("Main", "menuFERRANTI.Checked"), "False");
    EXPECT_EQ(file.get("Main", "protoHEXASCII.Checked"), "True");
    EXPECT_EQ(file.get("Delimiters", "TxDelim2.Text"), "(SEND) : (OK  ) : (RAW) :");
    EXPECT_EQ(file.get("TrapFile", "intercharacterTimeoutEdit.Value"), "200");

    // applySettings reads the written file back into Options, so the test covers the read side
    // too.
    Options o;
    ShellSettings sh;
    applySettings(file, o, sh);
    EXPECT_EQ(o.colors.MasterColor, 0xFF0000u);
    EXPECT_TRUE(o.pcap.portFilter);
    EXPECT_EQ(o.pcap.port, 2404);
    EXPECT_TRUE(o.trap.rtuIsRemote);
    EXPECT_TRUE(o.dnpFormatWide);
    EXPECT_TRUE(o.vancommHarris);
}

// Each value is refused with 2: an IPv4 address with three parts or a 256, a malformed IPv6
// address, a port above 65535, a zero timeout, unknown names and an unknown option.
TEST(Cli, FriendlyOptionsRejectBadValues) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--pcap-ipv4", "1.2.3"},
                                          {"--pcap-ipv4", "1.2.3.256"}, {"--pcap-ipv6", "1:::2"},
                                          {"--pcap-port", "70000"}, {"--ic-timeout", "0"},
                                          {"--modbus-encoding", "udp"}, {"--vancomm-vendor", "siemens"},
                                          {"--bogus", "x"}}) {
        args.insert(args.begin(), {"settings", "--no-settings"});
        EXPECT_EQ(cli(args).status, 2) << args[2] << " " << args[3];
    }
    // fe80::1:2 expands to eight groups, first in word7 and last in word0, and the settings
    // command prints the resulting keys on stdout.
    auto r = cli({"settings", "--no-settings", "--pcap-ipv6", "fe80::1:2"});
    EXPECT_NE(r.out.find("word7.Text=FE80"), std::string::npos);
    EXPECT_NE(r.out.find("word0.Text=2"), std::string::npos);
    EXPECT_NE(r.out.find("word1.Text=1"), std::string::npos);
}

}  // namespace
}  // namespace pex

namespace pex {
namespace {

// The flags of a help text's option lines ("  -p, --protocol PROTOCOL  ...").
std::vector<std::string> listedFlags(const std::string& help) {
    std::vector<std::string> flags;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Only lines that begin with two spaces and a dash list flags.
        if (line.rfind("  -", 0) != 0) continue;
        // Only 34 characters after the indent are read, so words further along the line are never
        // taken as flags.
        std::istringstream words(line.substr(2, 34));
        for (std::string w; words >> w;) {
            // "-p," loses its comma, and value names such as PROTOCOL are skipped because they do
            // not start with '-'.
            if (w.back() == ',') w.pop_back();
            if (w[0] == '-') flags.push_back(w);
        }
    }
    return flags;
}

// Each command's help gives its flags. Every flag seen in any help is tried on every command: a
// listed flag must run with status 0, and an unlisted one must be refused with a message naming
// the command and the flag.
TEST(CliHelp, EveryListedFlagIsTakenAndEveryOtherOneRefusedByName) {
    test::TempDir dir;
    const std::string examples = std::string(PEX_SOURCE_DIR) + "/examples";
    // A value each flag takes.
    const std::map<std::string, std::string> values = {
        {"-p", "modbus"}, {"--protocol", "modbus"}, {"--format", "text"}, {"-o", dir.file("out")},
        {"--output", dir.file("out")}, {"--settings", dir.file("pexiton.ini")}, {"--data-dir", examples},
        {"--set", "Main.menuHARRIS.Checked=True"}, {"--modbus-encoding", "rtu"}, {"--modbus-check", "crc"},
        {"--offset-set", "Example"}, {"--dnp-format", "wide"}, {"--s5-check", "lrc"}, {"--s5-addressing", "points"},
        {"--vancomm-vendor", "harris"}, {"--pcap-ipv4", "10.0.0.1"}, {"--pcap-ipv6", "fe80::1"},
        {"--pcap-role", "remote"}, {"--pcap-port", "502"}, {"--pcap-time", "utc"}, {"--trap-mode", "remote"}, {"--ic-warning", "60"},
        {"--ic-timeout", "300"}, {"--time-gap", "100"}, {"--text", "Query"}};
    // What each command needs besides the flag under test.
    const std::map<std::string, std::vector<std::string>> base = {
        {"decode", {"-p", "modbus", "--data-dir", examples}},
        {"stats", {"-p", "modbus", "--data-dir", examples}},
        {"search", {"-p", "modbus", "--data-dir", examples, "--rtu", "1"}},
        {"extract", {"-p", "modbus", "--data-dir", examples, "--address", "1", "--index", "1"}},
        {"settings", {"--data-dir", examples}}};
    std::set<std::string> all;
    std::map<std::string, std::vector<std::string>> listed;
    for (const auto& [command, args] : base) {
        listed[command] = listedFlags(cli({command, "--help"}).out);
        all.insert(listed[command].begin(), listed[command].end());
    }
    // More than 30 distinct flags guards against help parsing that silently finds almost nothing.
    EXPECT_GT(all.size(), 30u);
    // A timed Modbus query and answer, so every command has trace data to work on.
    const std::string trace = "10:00:00.000\nQ: 01 03 00 00 00 01 84 0A\n10:00:01.000\nR: 01 03 02 30 30 A4 54\n";
    for (const auto& [command, args] : base) {
        for (const auto& flag : all) {
            const bool takes = std::find(listed[command].begin(), listed[command].end(), flag) != listed[command].end();
            // Each run points --settings at a file in the temporary folder, so no other settings
            // file is read.
            std::vector<std::string> run = {command, "--settings", dir.file("pexiton.ini")};
            // --time-gap and --text stand alone.
            if (flag == "--time-gap" || flag == "--text") run.insert(run.end(), {"-p", "modbus"});
            else run.insert(run.end(), args.begin(), args.end());
            run.push_back(flag);
            // Flags missing from values are switches and are passed without a value.
            if (values.count(flag)) run.push_back(values.at(flag));
            // The settings command takes no trace; every other command reads the trace from
            // standard input.
            if (command != "settings") run.push_back("-");
            const auto r = cli(run, trace);
            const std::string what = command + " " + flag;
            if (!takes) {
                EXPECT_EQ(r.status, 2) << what;
                EXPECT_EQ(r.err, "pexiton: " + command + " does not take " + flag + "\nTry 'pexiton " + command +
                                     " --help'.\n")
                    << what;
                continue;
            }
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        }
    }
}

}  // namespace
}  // namespace pex
