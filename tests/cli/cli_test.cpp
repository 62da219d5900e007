// The command line, run in-process: a trace in, the page or the figures out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../support/clitest.h"
#include "core/StringUtils.h"
#include "settings/Settings.h"

namespace pex {
namespace {

using test::cli;
using test::TempDir;

TEST(Cli, DecodesStandardInputAsPlainText) {
    const auto r = cli({"decode", "-p", "hex", "--no-settings", "-"}, "Q: 41 42\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("41 42 ").append(58, ' ') + "|    AB\n \n");
}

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

TEST(Cli, FilesThatCannotBeReadOrWrittenSayWhyOnOneLine) {
    TempDir dir;
    const std::string missing = dir.file("missing.txt"), folder = dir.file("folder.txt");
    std::filesystem::create_directory(folder);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"decode", "-p", "hex", "--no-settings", missing}, "pexiton: cannot open " + missing + ": No such file or directory\n"},
        {{"stats", "-p", "hex", "--no-settings", folder}, "pexiton: cannot open " + folder + ": Is a directory\n"},
        {{"decode", "-p", "hex", "--no-settings", "-o", dir.file("gone/out.txt"), "-"},
         "pexiton: cannot save " + dir.file("gone/out.txt") + ": No such file or directory\n"},
        {{"decode", "-p", "hex", "--no-settings", "-o", folder, "-"}, "pexiton: cannot save " + folder + ": Is a directory\n"},
        {{"settings", "--settings", folder, "--set", "Main.a=b"}, "pexiton: cannot save " + folder + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args, "Q: 41\n");
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 1);  // no temporary file left
}

TEST(Cli, HelpVersionAndUsageErrors) {
    for (const char* help : {"--help", "-h", "help"}) {
        const auto r = cli({help});
        EXPECT_EQ(r.status, 0) << help;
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
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 2) << version.out;

    for (std::vector<std::string> args : {std::vector<std::string>{"stats", "--help"}, {"help", "stats"},
                                          {"stats", "-p", "hex", "-h", "x.txt"}}) {
        const auto r = cli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: pexiton stats ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--no-settings"), std::string::npos);
    }

    struct Bad {
        std::vector<std::string> args;
        std::string first;
    };
    for (const Bad& b : {Bad{{"decode", "--bogus"}, "pexiton: unknown option: --bogus\n"},
                         Bad{{"--bogus"}, "pexiton: unknown option: --bogus\n"},
                         Bad{{"frobnicate"}, "pexiton: unknown command: frobnicate\n"}, Bad{{}, "pexiton: no command given\n"}}) {
        const auto r = cli(b.args);
        EXPECT_EQ(r.status, 2) << b.first;
        EXPECT_EQ(r.err.substr(0, b.first.size()), b.first);
        EXPECT_NE(r.err.find("usage: pexiton "), std::string::npos) << b.first;
        EXPECT_EQ(r.out, "");
    }
}

// The program itself, as a user starts it: no display, and no window opens.
TEST(Cli, HelpAndVersionNeedNoDisplay) {
    const char* binary = std::getenv("PEX_BINARY");
    if (!binary) GTEST_SKIP() << "PEX_BINARY not set (run through ctest)";
    struct Case {
        const char* args;
        const char* start;
    };
    for (const Case& c : {Case{"--help", "usage: pexiton decode"}, Case{"-h", "usage: pexiton decode"},
                          Case{"help", "usage: pexiton decode"}, Case{"--version", "pexiton "},
                          Case{"decode --help", "usage: pexiton decode"}}) {
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + binary +
                                    "' " + c.args + " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << c.args << "\n" << out;
        EXPECT_EQ(out.rfind(c.start, 0), 0u) << c.args << "\n" << out;
    }
}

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
    auto r = cli({"decode", "--settings", ini, "-o", out, "-"}, "TX: 41\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream written(out);
    std::string first;
    std::getline(written, first);
    EXPECT_EQ(first, "41   (extraneous:1)");

    r = cli({"decode", "--settings", ini, "--set", "Delimiters.UseCustomCB.Checked=False", "-"}, "TX: 41\n");
    EXPECT_EQ(r.out, "");  // without custom delimiters "TX: 41" is a comment, filtered by default
    EXPECT_EQ(cli({"decode", "--set", "nodot=1", "-"}).status, 2);
}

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

TEST(Cli, FriendlyOptionsRejectBadValues) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--pcap-ipv4", "1.2.3"},
                                          {"--pcap-ipv4", "1.2.3.256"}, {"--pcap-ipv6", "1:::2"},
                                          {"--pcap-port", "70000"}, {"--ic-timeout", "0"},
                                          {"--modbus-encoding", "udp"}, {"--vancomm-vendor", "siemens"},
                                          {"--bogus", "x"}}) {
        args.insert(args.begin(), {"settings", "--no-settings"});
        EXPECT_EQ(cli(args).status, 2) << args[2] << " " << args[3];
    }
    auto r = cli({"settings", "--no-settings", "--pcap-ipv6", "fe80::1:2"});
    EXPECT_NE(r.out.find("word7.Text=FE80"), std::string::npos);
    EXPECT_NE(r.out.find("word0.Text=2"), std::string::npos);
    EXPECT_NE(r.out.find("word1.Text=1"), std::string::npos);
}

}  // namespace
}  // namespace pex
