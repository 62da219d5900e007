// The Modbus settings of the command line reach the decoder: encoding, check
// code and the offset set of the register map in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cli/cli.h"

namespace pex {
namespace {

// Pads the hex to column 27, or leaves two blanks when the hex is longer, then appends the text.
std::string H(std::string hex, const std::string& text) {
    hex.resize(std::max<size_t>(27, hex.size() + 2), ' ');
    return hex + text;
}
// A line that covers no bytes: its text starts at column 27.
std::string I(const std::string& text) { return std::string(27, ' ') + text; }

// Ends every line with a line feed, as the printed page is compared whole.
std::string page(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class ModbusCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps this folder apart from the folders of other test processes.
        dir_ = std::filesystem::temp_directory_path() / ("pexiton-modbus-cli-" + std::to_string(::getpid()));
        // The table written next holds a leading number, set name, start and end register, offset,
        // type and swap mode. Inside quotes, %" stands for a quote, so the first set is named
        // Plant "7", east.
        std::filesystem::create_directories(dir_);
        // A set name with a comma and quotes, as the file writes it.
        std::ofstream(dir_ / "ModbusOffsetTable.csv", std::ios::binary)
            << "1,\"Plant %\"7%\", east\",0,1,40001,\"FLOAT\",\"NO SWAP\"\r\n"
               "2,\"Other\",0,1,0,\"SIGN 32-BIT\",\"NO SWAP\"\r\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string run(std::vector<std::string> extra, const std::string& input) {
        // The trace is passed as "-" and read from the given input; --data-dir points at the
        // folder holding the offset table.
        std::vector<std::string> args = {"decode", "-p", "modbus", "--no-settings", "--data-dir", dir_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("-");
        std::istringstream in(input);
        std::ostringstream out, err;
        EXPECT_EQ(runCli(args, in, out, err), 0) << err.str();
        return out.str();
    }

    std::filesystem::path dir_;
};

TEST_F(ModbusCli, TcpWithAnOffsetSet) {
    // The set is named as the table's text reads after unquoting. Its FLOAT row with offset 40001
    // makes registers 0-1 print as 40001: 10.00.
    const std::string out = run({"--modbus-encoding", "tcp", "--offset-set", "Plant \"7\", east"},
                                "Q: 00 01 00 00 00 06 01 03 00 00 00 02\n"
                                "R: 00 01 00 00 00 07 01 03 04 41 20 00 00\n");
    EXPECT_EQ(out, page({H("00 01 00 00 00 06", "TCP header: transaction: 0001, length: 6"),
                         H("01 03 00 00 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 40001 Count: 2"),
                         " ", H("00 01 00 00 00 07", "TCP header: transaction: 0001, length: 7"),
                         H("01 03 04", "Resp: RTU: 1 FC: 3 Read Output (Holding) Registers.  LEN: 4"),
                         I("Qty 1 of 32-bit float registers"), H("41 20 00 00", "40001: 10.00"), " "}));
}

TEST_F(ModbusCli, AsciiWithLrcThroughSettingsKeys) {
    const std::string frame = "3A 30 31 30 33 30 30 30 30 30 30 30 32 46 41 0D 0A";
    std::string dump = frame;
    dump.resize(64, ' ');
    const std::string expected =
        page({dump + "|    :010300000002FA..", "----------",
              H("01 03 00 00 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 0 Count: 2"),
              H("FA", "LRC"), " "});
    // The settings keys and the named flags select ASCII with LRC alike, so both runs must print
    // the same page.
    EXPECT_EQ(run({"--set", "Modbus.EncodingRG.ItemIndex=1", "--set", "Modbus.crc_RG.ItemIndex=1"}, "Q: " + frame + "\n"),
              expected);
    EXPECT_EQ(run({"--modbus-encoding", "ascii", "--modbus-check", "lrc"}, "Q: " + frame + "\n"), expected);
}

TEST_F(ModbusCli, RtuWithTheOtherSetAndCrc) {
    // The Other set's signed 32-bit row reads FF FF FF FE as -2, labelled 0 because that row's
    // offset is 0.
    const std::string out = run({"--modbus-encoding", "rtu", "--modbus-check", "crc", "--set", "Modbus.SelectedOffset=Other",
                                 "--set", "Modbus.OffsetSetCombo.Text=Other"},
                                "Q: 01 03 00 00 00 02 C4 0B\nR: 01 03 04 FF FF FF FE 3A 67\n");
    EXPECT_EQ(out, page({H("01 03 00 00 00 02", "Query:  RTU: 1 FC: 3 Read Output (Holding) Registers Start: 0 Count: 2"),
                         H("C4 0B", "CRC"), " ",
                         H("01 03 04", "Resp: RTU: 1 FC: 3 Read Output (Holding) Registers.  LEN: 4"),
                         I("Qty 1 of 32-bit integer registers"), H("FF FF FF FE", "0: -2"), H("3A 67", "CRC"), " "}));
}

}  // namespace
}  // namespace pex
