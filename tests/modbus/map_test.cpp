// The register map: lookups, the editor's operations and the CSV file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../support/filelimit.h"
#include "core/session.h"
#include "protocols/modbus/ModbusDM.h"
#include "shell/commands.h"
#include "tests/support/tempdir.h"

namespace pex {
namespace {

using test::TempDir;

// Builds an OffsetRow from ID, set, start, end, offset, type text and swap text; the swap text
// defaults to "NO SWAP", so most rows below leave it out.
OffsetRow row(int32_t id, std::string set, int32_t start, int32_t end, int32_t offset, std::string type,
              std::string swap = "NO SWAP") {
    return OffsetRow{id, std::move(set), start, end, offset, std::move(type), std::move(swap)};
}

// With "-- NONE --" selected, no row is consulted even though row 1 spans register 40. The type
// comes from the width alone (1 a discrete, 20 a Daniels time, 8 a 16-bit value rather than a
// 64-bit one), and both register numbers stay 40. An empty name also finds nothing.
TEST(ModbusMap, LookupWithoutASetGivesTheDefaultsOfTheWidth) {
    ModbusDM map;
    map.setRows({row(1, "A", 0, 100, 5, "FLOAT")});
    map.SetSelectedOffset("-- NONE --");
    const pointdef d = map.GetRegisterDef(40, 4);
    EXPECT_EQ(d.ptype, pt32BIT);
    EXPECT_FALSE(d.isSigned);
    EXPECT_EQ(d.swapmode, NO_SWAP);
    EXPECT_FALSE(d.foundInTable);
    EXPECT_EQ(d.standardized, 40);
    EXPECT_EQ(d.regnum, 40);
    EXPECT_EQ(map.GetRegisterDef(40, 1).ptype, ptDISCRETE);
    EXPECT_EQ(map.GetRegisterDef(40, 20).ptype, ptDANIELS_TIME);
    EXPECT_EQ(map.GetRegisterDef(40, 8).ptype, pt16BIT);
    map.SetSelectedOffset("");
    EXPECT_FALSE(map.GetRegisterDef(40, 2).foundInTable);
}

// In the selected set the standardized number is offset plus register, 40001 + 3 = 40004. Register
// and coil rows share range 0-9: width 1 picks the COIL/DISCRETE row (1 + 3 = 4), and width 2
// picks the FLOAT row.
TEST(ModbusMap, RegisterAndCoilRowsOfTheSelectedSet) {
    ModbusDM map;
    map.setRows({row(1, "A", 0, 9, 40001, "FLOAT", "SWAP WORD"), row(2, "A", 0, 9, 1, "COIL/DISCRETE"),
                 row(3, "B", 0, 9, 30001, "SIGN 32-BIT")});
    map.SetSelectedOffset("A");
    const pointdef reg = map.GetRegisterDef(3, 2);
    EXPECT_EQ(reg.ptype, ptSINGLE);
    EXPECT_EQ(reg.swapmode, smSW);
    EXPECT_EQ(reg.standardized, 40004);
    EXPECT_TRUE(reg.foundInTable);
    const pointdef coil = map.GetRegisterDef(3, 1);
    EXPECT_EQ(coil.ptype, ptDISCRETE);
    EXPECT_EQ(coil.standardized, 4);
    EXPECT_FALSE(map.GetRegisterDef(10, 2).foundInTable);  // past the end of the range
    // the same register in another set
    EXPECT_EQ(map.GetRegisterDef("B", 3, 2).standardized, 30004);
    // B's row answers though A stays selected: 30001 + 3 = 30004, signed from "SIGN 32-BIT".
    EXPECT_TRUE(map.GetRegisterDef("B", 3, 2).isSigned);
}

// Register 15 lies in both rows, and row 2 wins though listed second (200 + 15 = 215), so the ID
// decides, not the vector order. Register 25 lies only in row 7: 100 + 25 = 125.
TEST(ModbusMap, OverlappingRowsLowerIdWins) {
    ModbusDM map;
    map.setRows({row(7, "A", 0, 99, 100, "UNSIGN 16-BIT"), row(2, "A", 10, 19, 200, "SIGN 32-BIT")});
    map.SetSelectedOffset("A");
    EXPECT_EQ(map.GetRegisterDef(15, 2).standardized, 215);
    EXPECT_EQ(map.GetRegisterDef(25, 2).standardized, 125);
}

// Unknown type and swap texts fall back to an unsigned 16-bit value with NO_SWAP, the same type a
// lower-case "float" gets.
TEST(ModbusMap, TypeAndSwapTexts) {
    struct T {
        const char* type;
        const char* swap;
        point_type pt;
        bool isSigned;
        swap_mode_type mode;
    } cases[] = {
        {"SIGN 16-BIT", "NO SWAP", pt16BIT, true, NO_SWAP},
        {"UNSIGN 16-BIT", "swap byte", pt16BIT, false, smSB},          // swap texts ignore case
        {"float", "SWAP WORD", pt16BIT, false, smSW},                  // type texts do not
        {"INDIVIDUAL BITS", "LSB", ptBITS, false, smLSB},
        {"SIGN 64-BIT", "Swap Dword, Word, Byte", pt64BIT, true, smSDW_SW_SB},
        {"UNSIGN 64-BIT", "SWAP DWORD, BYTE", pt64BIT, false, smSDW_SB},
        {"DOUBLE", "SWAP WORD, BYTE", ptDOUBLE, false, smSW_SB},
        {"DANIEL EVENT", "SWAP DWORD", ptDANIELS_EVENT, false, smSDW},
        {"ENRON OPERATOR EVENT", "SWAP DWORD, WORD", ptENRON_OPERATOR, false, smSDW_SW},
        {"SOMETHING", "SWAP NOTHING", pt16BIT, false, NO_SWAP},
    };
    for (const auto& c : cases) {
        ModbusDM map;
        map.setRows({row(1, "A", 0, 0, 0, c.type, c.swap)});
        map.SetSelectedOffset("A");
        const pointdef d = map.GetRegisterDef(0, 2);
        EXPECT_EQ(d.ptype, c.pt) << c.type;
        EXPECT_EQ(d.isSigned, c.isSigned) << c.type;
        EXPECT_EQ(d.swapmode, c.mode) << c.swap;
    }
    EXPECT_EQ(ModbusDM::GetBytesForType(ptDISCRETE), 1);
    EXPECT_EQ(ModbusDM::GetBytesForType(ptBITS), 2);
    EXPECT_EQ(ModbusDM::GetBytesForType(ptSINGLE), 4);
    EXPECT_EQ(ModbusDM::GetBytesForType(ptDOUBLE), 8);
    EXPECT_EQ(ModbusDM::GetBytesForType(ptENRON_ALARM), 20);
    EXPECT_EQ(ModbusDM::GetBytesForType(ptUNKNOWN), 0);
}

// Names come back with "-- NONE --" first, then each set once, trimmed, in order of first
// appearance. Rows whose set is empty or "-- NONE --" leave the table: six in, four kept.
TEST(ModbusMap, SetNamesDropEmptyAndNoneRows) {
    ModbusDM map;
    map.setRows({row(1, "B", 0, 0, 0, "FLOAT"), row(2, " A ", 0, 0, 0, "FLOAT"), row(3, "", 0, 0, 0, "FLOAT"),
                 row(4, "-- NONE --", 0, 0, 0, "FLOAT"), row(5, "B", 1, 1, 0, "FLOAT"), row(6, "A", 0, 0, 0, "FLOAT")});
    EXPECT_EQ(map.GetOffsetSetNames(), (std::vector<std::string>{"-- NONE --", "B", "A"}));
    EXPECT_EQ(map.rows().size(), 4u);
}

TEST(ModbusMap, EditorOperations) {
    ModbusDM map;
    map.setRows({row(4, "A", 0, 9, 0, "FLOAT"), row(9, "B", 0, 9, 0, "FLOAT"), row(12, "A", 10, 19, 0, "DOUBLE")});
    map.SetSelectedOffset("A");
    EXPECT_EQ(map.selectedRows().size(), 2u);

    // a new row gets the next ID and the defaults
    const int32_t id = map.AppendRow("A");
    // The new ID is one above the highest (12), not the row count plus one.
    EXPECT_EQ(id, 13);
    EXPECT_EQ(map.rows().back(), row(13, "A", 0, 0, 0, "UNSIGN 16-BIT", "NO SWAP"));

    OffsetRow edited = map.rows().back();
    edited.StartRegister = 20;
    edited.EndRegister = 29;
    edited.RegisterType = "SIGN 32-BIT";
    // UpdateRow matches on ID; register 25 now falls in row 13's range 20-29 and reads as 32-bit.
    EXPECT_TRUE(map.UpdateRow(edited));
    EXPECT_EQ(map.GetRegisterDef(25, 2).ptype, pt32BIT);

    EXPECT_FALSE(map.DeleteRow(9));  // belongs to B
    EXPECT_TRUE(map.DeleteRow(4));
    EXPECT_FALSE(map.DeleteRow(4));
    // DeleteRow removes only rows of the selected set and reports false for an ID already gone;
    // rows 12 and 13 remain.
    EXPECT_EQ(map.selectedRows().size(), 2u);

    // A name of blanks only is refused and A stays selected; otherwise the trimmed name is
    // selected and given one UNSIGN 16-BIT row.
    EXPECT_FALSE(map.CreateOffsetSet("   "));
    EXPECT_EQ(map.SelectedOffset(), "A");
    EXPECT_TRUE(map.CreateOffsetSet("  Plant 1 "));
    EXPECT_EQ(map.SelectedOffset(), "Plant 1");
    ASSERT_EQ(map.selectedRows().size(), 1u);
    EXPECT_EQ(map.selectedRows()[0].RegisterType, "UNSIGN 16-BIT");

    map.SetSelectedOffset("A");
    EXPECT_TRUE(map.DeleteEntireOffsetSet());
    EXPECT_TRUE(map.selectedRows().empty());
    EXPECT_EQ(map.GetOffsetSetNames(), (std::vector<std::string>{"-- NONE --", "B", "Plant 1"}));
}

// Only RTU names a check, LRC8 when checkLRC is set and CRC16 otherwise; any set other than "--
// NONE --" follows in brackets.
TEST(ModbusMap, FlavorDescription) {
    ModbusOptions o;
    EXPECT_EQ(GetFlavorDesc(o), "RTU/CRC16");
    o.checkLRC = true;
    o.offsetSet = "Plant 1";
    EXPECT_EQ(GetFlavorDesc(o), "RTU/LRC8 [Plant 1]");
    o.encoding = ModbusASCII;
    o.offsetSet = "-- NONE --";
    EXPECT_EQ(GetFlavorDesc(o), "ASCII");
    o.encoding = ModbusTCP;
    o.offsetSet = "x";
    EXPECT_EQ(GetFlavorDesc(o), "TCP [x]");
}

// ---- the CSV file

TEST(ModbusMapCsv, WrittenForm) {
    // Each row is a CRLF-ended line with numbers bare and texts quoted. Inside quotes a quote
    // becomes %" and a percent sign becomes %%, so % is the escape rather than a doubled quote.
    EXPECT_EQ(ModbusDM::toCsv({row(1, "A", 0, 9, 40001, "FLOAT", "SWAP WORD"),
                               row(2, "Say \"hi\", 100%", -5, 9, -1, "UNSIGN 16-BIT", "SWAP WORD, BYTE")}),
              "1,\"A\",0,9,40001,\"FLOAT\",\"SWAP WORD\"\r\n"
              "2,\"Say %\"hi%\", 100%%\",-5,9,-1,\"UNSIGN 16-BIT\",\"SWAP WORD, BYTE\"\r\n");
}

TEST(ModbusMapCsv, ReadsBackWhatItWrites) {
    const std::vector<OffsetRow> rows = {
        row(1, "Plant \"North\", 5%", 0, 9, 40001, "FLOAT", "SWAP WORD, BYTE"),
        row(2, "%41%%\"\"", 10, 19, -3, "SIGN 32-BIT", "SWAP DWORD, WORD, BYTE"),
        row(3, " blanks  around ", 0, 65535, 0, "COIL/DISCRETE", "NO SWAP"),
        row(4, "two\r\nlines,\ttab", 1, 2, 3, "", ""),
        row(5, "", 0, 0, 0, "ENRON OPERATOR EVENT", "LSB"),
    };
    // Quotes, percent signs, edge blanks, CR LF and tab inside a field, and empty fields all
    // survive toCsv then fromCsv.
    EXPECT_EQ(ModbusDM::fromCsv(ModbusDM::toCsv(rows)), rows);

    // and through the file
    TempDir dir;
    ModbusDM map;
    // The failed load still records this folder: SaveDB below takes no path and writes
    // ModbusOffsetTable.csv there.
    EXPECT_FALSE(map.LoadOffsetTable(dir.dir()));  // no file yet: empty table
    EXPECT_TRUE(map.rows().empty());
    map.setRows(rows);
    ASSERT_TRUE(map.SaveDB());
    EXPECT_EQ(dir.read("ModbusOffsetTable.csv"), ModbusDM::toCsv(rows));
    ModbusDM again;
    ASSERT_TRUE(again.LoadOffsetTable(dir.dir()));
    EXPECT_EQ(again.rows(), rows);

    // A save that fails part way keeps the file as it was and says why.
    std::vector<OffsetRow> many;
    // At about 40 bytes a line, 2000 rows make some 80 KB, far past the 1024-byte limit below.
    for (int i = 1; i <= 2000; ++i) many.push_back(row(i, "Big", 0, 9, 40001, "FLOAT", "SWAP WORD"));
    again.setRows(many);
    SaveResult failed;
    {
        test::FileSizeLimit limit(1024);
        failed = again.SaveDB();
    }
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.reason, "File too large");
    // The five rows saved before are still there, not part of the 2000.
    EXPECT_EQ(dir.read("ModbusOffsetTable.csv"), ModbusDM::toCsv(rows));
}

// Blank lines are skipped and unquoted fields are read. Blanks around numbers are dropped but kept
// in unquoted text, a doubled quote inside quotes reads as one quote, and a bare LF also ends a
// line.
TEST(ModbusMapCsv, ReadsHandWrittenFiles) {
    const std::string text =
        "1,\"Plant 1\",0,9,40001,\"FLOAT\",\"SWAP WORD\"\r\n"
        "\r\n"
        "3, Plant 2 ,100,199, 0 ,UNSIGN 32-BIT,swap byte\r\n"
        "2,\"Say \"\"hi\"\"\",1,2,3,\"SIGN 16-BIT\",\"NO SWAP\"\n"
        "x,\"no id\",5\n";
    ModbusDM map;
    map.setRows(ModbusDM::fromCsv(text));
    // Rows come back in ID order 1, 2, 3, though the file lists 1, 3, 2. The "x" line keeps its
    // missing fields as 0 and empty text.
    ASSERT_EQ(map.rows().size(), 4u);
    EXPECT_EQ(map.rows()[0], row(1, "Plant 1", 0, 9, 40001, "FLOAT", "SWAP WORD"));
    EXPECT_EQ(map.rows()[1], row(2, "Say \"hi\"", 1, 2, 3, "SIGN 16-BIT", "NO SWAP"));
    EXPECT_EQ(map.rows()[2], row(3, " Plant 2 ", 100, 199, 0, "UNSIGN 32-BIT", "swap byte"));
    EXPECT_EQ(map.rows()[3], row(4, "no id", 5, 0, 0, "", ""));  // missing ID numbered after the others
    EXPECT_EQ(map.AppendRow("x"), 5);
}

// Another protocol leaves modbusMap null. Modbus reads the table from DatabaseLocation and selects
// options.modbus.offsetSet, so register 2 maps to 40001 + 2 = 40003.
TEST(ModbusMapCsv, SelectingModbusLoadsTheMapOnce) {
    TempDir dir;
    dir.write("ModbusOffsetTable.csv", "1,\"A\",0,9,40001,\"FLOAT\",\"NO SWAP\"\r\n");
    Session s;
    s.options.DatabaseLocation = dir.dir();
    s.options.modbus.offsetSet = "A";
    selectProtocol(s, protocolHEXASCII);
    EXPECT_EQ(s.options.modbusMap, nullptr);
    selectProtocol(s, protocolMODBUS);
    ASSERT_NE(s.options.modbusMap, nullptr);
    EXPECT_EQ(s.options.modbusMap->rows().size(), 1u);
    EXPECT_EQ(s.options.modbusMap->SelectedOffset(), "A");
    EXPECT_EQ(s.options.modbusMap->GetRegisterDef(2, 2).standardized, 40003);
    const auto* first = s.options.modbusMap.get();
    // The file is emptied, yet choosing Modbus again keeps the same object and its one row: the
    // file is not read a second time.
    dir.write("ModbusOffsetTable.csv", "");
    selectProtocol(s, protocolMODBUS);
    EXPECT_EQ(s.options.modbusMap.get(), first);
    EXPECT_EQ(s.options.modbusMap->rows().size(), 1u);

    Session missing;  // no file: an empty map
    missing.options.DatabaseLocation = dir.dir() + "nothing/";
    // A folder that does not exist still yields a map, empty rather than null.
    selectProtocol(missing, protocolMODBUS);
    ASSERT_NE(missing.options.modbusMap, nullptr);
    EXPECT_TRUE(missing.options.modbusMap->rows().empty());
}

}  // namespace
}  // namespace pex
