// Stored state on the command line: values checked before they are stored,
// damaged and foreign settings files, the data folder, and a stored filter
// that changes a result.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/captures.h"
#include "../support/clitest.h"
#include "settings/IniFile.h"

namespace pex {
namespace {

using test::cli;
using test::TempDir;

// Every usage error from the settings command ends with this hint, so each expected stderr is its
// specific message followed by this line.
const std::string tryHelp = "Try 'pexiton settings --help'.\n";

TEST(CliSettings, SetRefusesUnknownKeysAndValuesTheyDoNotTake) {
    TempDir dir;
    const std::string ini = dir.file("pexiton.ini");
    struct Case {
        std::string set, why;
    };
    // The cases cover one range check for each kind of value (byte 0..255, port 0..65535, #RRGGBB
    // colour, True/False, 0 or 1), an unknown section, an unknown key and a malformed argument.
    // The last three messages list the accepted names so the user can correct the spelling.
    for (const Case& c : {
             Case{"PCAP.byte1Edit.Text=999", "PCAP.byte1Edit.Text takes a whole number from 0 to 255, not '999'"},
             Case{"PCAP.portFilterEdit.Text=x", "PCAP.portFilterEdit.Text takes a whole number from 0 to 65535, not 'x'"},
             Case{"Colors.MasterColor.Selected=red", "Colors.MasterColor.Selected takes a colour #RRGGBB, not 'red'"},
             Case{"Main.protoDNP.Checked=maybe", "Main.protoDNP.Checked takes True or False, not 'maybe'"},
             Case{"TrapFile.TrapFileModeRG.ItemIndex=2", "TrapFile.TrapFileModeRG.ItemIndex takes 0 or 1, not '2'"},
             Case{"Bogus.Key=1", "unknown settings section 'Bogus' (Main, Colors, Delimiters, PCAP, TrapFile, Modbus, "
                                 "Customer, Search)"},
             Case{"TrapFile.bogus=1", "section TrapFile has no key 'bogus' (TrapFileModeRG.ItemIndex, "
                                      "extraDNPparsingCB.Checked, intercharacterTimeoutEdit.Value, "
                                      "intercharacterWarningEdit.Value, useICtimeoutCB.Checked)"},
             Case{"nodot=1", "--set expects Section.Key=Value, got: nodot=1"},
         }) {
        const auto r = cli({"settings", "--settings", ini, "--set", c.set});
        EXPECT_EQ(r.status, 2) << c.set;
        EXPECT_EQ(r.err, "pexiton: " + c.why + "\n" + tryHelp) << c.set;
        // A refused value stops the command before anything is written, so the file must not have
        // been created.
        EXPECT_FALSE(std::filesystem::exists(ini)) << c.set << ": nothing is stored";
    }
    // Per-option flags are validated in the same way, and 0 is refused for --ic-timeout.
    const auto bad = cli({"settings", "--settings", ini, "--ic-timeout", "0"});
    EXPECT_EQ(bad.err, "pexiton: invalid value for --ic-timeout: 0\n" + tryHelp);

    // -p dnp3 is stored as protocol check boxes: protoDNP becomes True and protoHEXASCII False, as
    // the checks at the end show.
    const auto ok = cli({"settings", "--settings", ini, "--set", "PCAP.byte1Edit.Text=10", "-p", "dnp3"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    // rfind with position 0 equal to 0 is a starts-with check: the output must begin with the
    // settings file path, followed by the data folder line.
    EXPECT_EQ(ok.out.rfind("; settings file: " + ini + "\n; data folder: ", 0), 0u) << ok.out;
    IniFile stored;
    ASSERT_TRUE(stored.load(ini));
    EXPECT_EQ(stored.get("PCAP", "byte1Edit.Text"), "10");
    EXPECT_EQ(stored.get("Main", "protoDNP.Checked"), "True");
    EXPECT_EQ(stored.get("Main", "protoHEXASCII.Checked"), "False");
}

// A bad value does not discard the whole file. Each key that does not parse falls back to its own
// default, its neighbours are kept, and all the failures are reported together on one stderr line.
TEST(CliSettings, DamagedValuesFallBackOneByOneAndAreNamedOnce) {
    TempDir dir;
    const std::string ini = dir.file("pexiton.ini");
    dir.write("pexiton.ini",
              "[PCAP]\nbyte1Edit.Text=999\nbyte2edit.Text=5\n[Colors]\nMasterColor.Selected=red\n"
              "RemoteColor.Selected=#102030\n[Main]\nprotoHEXASCII.Checked=True\n");
    const auto r = cli({"settings", "--settings", ini});
    ASSERT_EQ(r.status, 0);
    // The keys are reported in section order (Colors before PCAP), whatever their order in the
    // file, and each is followed by the kind of value it takes.
    EXPECT_EQ(r.err, "pexiton: " + ini +
                         ": values that do not parse, defaults used: Colors.MasterColor.Selected=red (a colour "
                         "#RRGGBB), PCAP.byte1Edit.Text=999 (a whole number from 0 to 255)\n");
    IniFile shown;
    // The settings command prints the settings in effect in INI form, so parsing stdout gives back
    // the values in use.
    shown.parse(r.out);
    EXPECT_EQ(shown.get("PCAP", "byte1Edit.Text"), "192");  // the default
    EXPECT_EQ(shown.get("PCAP", "byte2edit.Text"), "5");    // kept
    EXPECT_EQ(shown.get("Colors", "MasterColor.Selected"), "#0000FF");
    EXPECT_EQ(shown.get("Colors", "RemoteColor.Selected"), "#102030");
    // A decode says so as well, and decodes.
    const auto d = cli({"decode", "-p", "hex", "--settings", ini, "-"}, "Q: 41\n");
    EXPECT_EQ(d.status, 0);
    // A decode with the same file must print the identical warning and still produce output, so a
    // damaged file only causes a warning.
    EXPECT_EQ(d.err, r.err);
    EXPECT_NE(d.out, "");
}

TEST(CliSettings, AFileThatIsNoSettingsFileIsKeptAside) {
    TempDir dir;
    const std::string ini = dir.file("pexiton.ini");
    const std::string foreign = "this is my shopping list\nmilk=2\n";
    dir.write("pexiton.ini", foreign);
    const auto d = cli({"decode", "-p", "hex", "--settings", ini, "-"}, "Q: 41\n");
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.err, "pexiton: " + ini +
                         ": not a settings file; the defaults are used (it is kept as .bad when settings are stored)\n");
    // A decode only reads settings, so the foreign file must be left byte for byte as it was.
    EXPECT_EQ(dir.read("pexiton.ini"), foreign);

    // Storing a setting is what triggers the rename: the foreign content moves to pexiton.ini.bad,
    // and a new file holding the stored value takes its place.
    const auto s = cli({"settings", "--settings", ini, "--pcap-port", "502"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.err.find("pexiton: " + ini + ": not a settings file; kept as " + ini + ".bad\n"), std::string::npos)
        << s.err;
    EXPECT_EQ(dir.read("pexiton.ini.bad"), foreign);
    IniFile stored;
    ASSERT_TRUE(stored.load(ini));
    EXPECT_EQ(stored.get("PCAP", "portFilterEdit.Text"), "502");
    // The settings file now is one: nothing more to say.
    EXPECT_EQ(cli({"settings", "--settings", ini}).err, "");
}

// A bad --data-dir or --offset-set is a usage error (status 2), reported with the system error
// text or with the sets found. --no-settings keeps any stored file out of the run.
TEST(CliSettings, DataFolderAndOffsetSetMustExist) {
    TempDir dir;
    const std::string examples = std::string(PEX_SOURCE_DIR) + "/examples";
    const std::string missing = dir.file("nonexistent");
    dir.write("file", "x");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : {
             Case{{"--data-dir", missing}, "pexiton: --data-dir " + missing + ": No such file or directory\n"},
             Case{{"--data-dir", dir.file("file")}, "pexiton: --data-dir " + dir.file("file") + ": Not a directory\n"},
             Case{{"--data-dir", examples, "--offset-set", "example"},
                  "pexiton: --offset-set example: not an offset set of " + examples +
                      "/ModbusOffsetTable.csv (-- NONE --, Example, Plant \"7\", east)\n"},
             Case{{"--data-dir", dir.dir(), "--offset-set", "Example"},
                  "pexiton: --offset-set Example: no register map " + dir.dir() +
                      "ModbusOffsetTable.csv (--data-dir names its folder)\n"},
         }) {
        // The options under test go after the fixed prefix and before "-", which reads the trace
        // from stdin.
        std::vector<std::string> args = {"decode", "-p", "modbus", "--no-settings"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("-");
        const auto r = cli(args, "Q: 01 03 00 00 00 01 84 0A\n");
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    // The same query with the correctly cased set name succeeds, so the failures above come from
    // the arguments and not from the input.
    const auto ok = cli({"decode", "-p", "modbus", "--no-settings", "--data-dir", examples, "--offset-set", "Example",
                         "-"},
                        "Q: 01 03 00 00 00 01 84 0A\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
}

// When a filter taken from the settings file drops every packet, stderr names the filter and both
// ways round it. Without that note, such a run would exit 0 and decode nothing.
TEST(CliSettings, AStoredFilterThatSkipsEveryPacketIsNamed) {
    TempDir dir;
    const std::string ini = dir.file("pexiton.ini");
    dir.write("pexiton.ini", "[PCAP]\nipv4FilterCB.Checked=True\n");  // 192.168.0.0 by default
    test::PacketSpec p;
    p.payload = {1, 2};
    test::CaptureWriter w;
    w.add(p);
    dir.write("c.pcap", std::string(w.bytes.begin(), w.bytes.end()));
    const std::string cap = dir.file("c.pcap");

    const auto stored = cli({"decode", "-p", "hex", "--settings", ini, cap});
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.err, "pexiton: " + cap +
                              ": every packet was skipped by the stored filter (PCAP: IPv4 address filter "
                              "192.168.0.0); use --no-settings or --pcap-ipv4\n");
    // Not when the filter was given for this run, nor without the settings.
    EXPECT_EQ(cli({"decode", "-p", "hex", "--settings", ini, "--pcap-ipv4", "10.9.9.9", cap}).err, "");
    EXPECT_EQ(cli({"decode", "-p", "hex", "--no-settings", cap}).err, "");
    EXPECT_EQ(cli({"decode", "-p", "hex", "--settings", ini, "--pcap-ipv4", "10.0.0.1", cap}).err, "");
}

}  // namespace
}  // namespace pex
