// The parameter tables: the built-in table generated from data/roc, and the
// two CSV files of a data folder read over it.
#include <fstream>
#include <map>
#include <sstream>

#include "protocols/roc/RocDM.h"
#include "tests/roc/rocfixture.h"
#include "tests/support/tempdir.h"

namespace pex::test {
namespace {

// Reads the file in binary so that its line endings reach the comparison unchanged. A file that
// cannot be opened gives an empty string, which the caller asserts against.
std::string readSourceFile(const std::string& name) {
    std::ifstream in(std::string(PEX_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

// The type and parameter numbers are streamed into each failure message, so a failing check names
// the entry.
void expectDef(const RocTables& t, int type, int param, roc_types rt, const std::string& desc) {
    EXPECT_EQ(t.def(type, param).roctype, rt) << type << "/" << param;
    EXPECT_EQ(t.def(type, param).desc, desc) << type << "/" << param;
}

TEST(RocTables, BuiltInTableHoldsEveryRowOfTheCsv) {
    const std::string csv = readSourceFile("data/roc/RocInfoTable.csv");
    ASSERT_FALSE(csv.empty());
    // The built-in table must be byte for byte the same as the CSV it is generated from.
    EXPECT_EQ(rocBuiltInInfoCsv, csv);

    RocTables fresh;
    std::vector<std::string> warnings;
    // The built-in text must load as exactly 1992 rows into an empty table and give no warnings.
    EXPECT_EQ(RocDM::readInfoTable(rocBuiltInInfoCsv, "built-in", fresh, warnings), 1992);
    // The streamed message is only evaluated when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // Rows per point type in the file, against the defined entries of the table.
    std::map<int, int> fileRows, tableRows;
    // Counts the file's rows by the point type before the first comma, skipping empty lines, to
    // compare with the table per type.
    std::istringstream lines(csv);
    for (std::string l; std::getline(lines, l);)
        if (!l.empty()) ++fileRows[std::stoi(l.substr(0, l.find(',')))];
    const RocTables& t = RocDM::builtIn();
    int defined = 0;
    // Counts every defined entry over all point types and all parameters.
    for (int type = 0; type < RocTables::pointTypes; ++type)
        for (int param = 0; param < RocTables::parameters; ++param)
            if (t.def(type, param).roctype != UNDEFINED_TLP) ++tableRows[type], ++defined;
    EXPECT_EQ(defined, 1992);
    EXPECT_EQ(tableRows, fileRows);

    expectDef(t, 1, 0, STRING10, "Point Tag Id.");
    expectDef(t, 1, 3, BINARY, "Modes");
    expectDef(t, 1, 10, UINT16, "Max Time Pulse");
    expectDef(t, 1, 13, ROC_FLOAT, "Zero EU");
    // A CSV row that has no type in the table leaves its entry undefined, with an empty
    // description.
    expectDef(t, 12, 8, UNDEFINED_TLP, "");  // withheld: no type fits it
    expectDef(t, 98, 43, ROC_DOUBLE, "Double 1");
    expectDef(t, 111, 0, UINT8, "Mode");
    expectDef(t, 136, 19, UINT32, "DST End Date and Time");
    // These point types have no row in the file, so tableRows must have no key for them.
    for (int type : {11, 20, 32, 33, 35, 36, 65, 66}) EXPECT_EQ(tableRows.count(type), 0u) << type;
    // 280 and 139 lie just past the ranges 0-279 and 0-138 named in the load warnings, and def
    // still answers with an undefined entry.
    expectDef(t, 1, 280, UNDEFINED_TLP, "");
    expectDef(t, 139, 0, UNDEFINED_TLP, "");

    // Names are kept as spelled in the built-in source, and type 139, past the range, has an empty
    // name.
    EXPECT_EQ(t.typeName(1), "Discrete Input");
    EXPECT_EQ(t.typeName(8), "not used");
    EXPECT_EQ(t.typeName(111), "Smapler/Odorizer Parameters");
    EXPECT_EQ(t.typeName(125), "History Segment 0  Point Configuration (NOT IMPLEMENTED)");
    EXPECT_EQ(t.typeName(135), "History Segment 10  Point Configuration (NOT IMPLEMENTED)");
    EXPECT_EQ(t.typeName(138), "User C++ Host Parameters (NOT IMPLEMENTED)");
    EXPECT_EQ(t.typeName(139), "");
}

// The result of one protocol load: the shared tables and every message the session reported.
struct Loaded {
    std::shared_ptr<RocDM> tables;
    std::vector<std::string> messages;  // "title: text"
};

// Collects each message as "title: text", points the options at the folder and selects the ROC
// protocol, which loads the tables from that folder.
Loaded load(const std::string& folder) {
    Session s;
    Loaded out;
    s.onMessage = [&out](const std::string& title, const std::string& text) {
        out.messages.push_back(title + ": " + text);
    };
    s.options.DatabaseLocation = folder;
    selectProtocol(s, protocolFISHERROC);
    selectProtocol(s, protocolFISHERROC);  // read once only
    out.tables = s.options.rocTables;
    return out;
}

// The names file uses CRLF line endings, and the info file mixes good lines, bad lines, padded
// fields, a blank line and % escapes.
TEST(RocTables, DataFolderFilesOverrideAndMalformedLinesAreReported) {
    TempDir dir("pexiton-roc");
    dir.write("RocTypeNameTable.csv", "99,Config Opcode\r\n111,\"Sampler/Odorizer Parameters\"\r\n200,\"x\"\r\n");
    dir.write("RocInfoTable.csv",
              "1,13,FLOAT,My EU\n"
              "1,14,REAL,x\n"
              "139,0,UINT8,\"y\"\n"
              "1,300,UINT8,\"z\"\n"
              "abc,1,UINT8,\"q\"\n"
              "1,2,UINT8\n"
              "1,3,BINARY,\"open\n"
              "  11 , 0 , STRING6 , \" Six \"\n"
              "\n"
              "1,1,UINT16,\"Filter, smoothed\"\n"
              "1,4,UINT8,\"Alarm %\"Code%\" 100%%\"\n");
    // Every warning from both files arrives in one message, names file first. Lines are counted
    // from 1 in each file, and the blank line gives no warning.
    const Loaded l = load(dir.dir());
    ASSERT_TRUE(l.tables);
    EXPECT_TRUE(l.tables->TablesLoaded());
    const std::string names = dir.dir() + "RocTypeNameTable.csv line ";
    const std::string info = dir.dir() + "RocInfoTable.csv line ";
    ASSERT_EQ(l.messages.size(), 1u);
    // An unknown data type is the only problem that keeps its line, read as UINT8. Every other bad
    // line is skipped.
    EXPECT_EQ(l.messages[0], "ROC parameter tables: " + names + "3: TypeNumber 200 is outside 0-138; line skipped\n" +
                                 info + "2: DataType \"REAL\" unknown, read as UINT8\n" + info +
                                 "3: TypeNumber 139 is outside 0-138; line skipped\n" + info +
                                 "4: ParamNumber 300 is outside 0-279; line skipped\n" + info +
                                 "5: TypeNumber \"abc\" is not a number; line skipped\n" + info +
                                 "6: 4 fields expected, found 3; line skipped\n" + info +
                                 "7: quote not closed; line skipped");

    // Good lines override the built-in entries. Blanks around fields and quotes are trimmed, a
    // quoted comma stays in the text, and %" becomes a quote while %% becomes %.
    const RocTables& t = l.tables->tables();
    expectDef(t, 1, 13, ROC_FLOAT, "My EU");
    expectDef(t, 1, 14, UINT8, "x");
    expectDef(t, 11, 0, STRING6, "Six");
    expectDef(t, 1, 1, UINT16, "Filter, smoothed");
    expectDef(t, 1, 4, UINT8, "Alarm \"Code\" 100%");
    expectDef(t, 1, 2, UINT8, "Status");  // the malformed lines change nothing
    expectDef(t, 1, 3, BINARY, "Modes");
    // The names file adds a name for type 99 and replaces the one for 111, and leaves type 1 as
    // built in.
    EXPECT_EQ(t.typeName(99), "Config Opcode");
    EXPECT_EQ(t.typeName(111), "Sampler/Odorizer Parameters");
    EXPECT_EQ(t.typeName(1), "Discrete Input");

    // The decoder names the parameter from the loaded tables.
    Session s;
    s.options.rocTables = l.tables;
    // A query with opcode 180 whose data names point type 1, logical 0, parameter 13; lines[3] is
    // the TLP line after the header, opcode and count lines.
    const auto lines = decodeRoc(s, traceLine('Q', query(180, {0x01, 0x01, 0x00, 0x0D})));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], L("01 00 0D", "TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- My EU"));
}

// A folder without the CSV files gives no message and falls back to the built-in entries.
TEST(RocTables, MissingFilesAndTheProjectDataFolder) {
    const TempDir empty("pexiton-roc");
    const Loaded none = load(empty.dir());
    EXPECT_TRUE(none.messages.empty());
    ASSERT_TRUE(none.tables);
    expectDef(none.tables->tables(), 1, 13, ROC_FLOAT, "Zero EU");

    // The project's own copies: same parameters, the source's point type names.
    const Loaded project = load(std::string(PEX_SOURCE_DIR) + "/data/roc/");
    EXPECT_TRUE(project.messages.empty());
    const RocTables& t = project.tables->tables();
    const RocTables& b = RocDM::builtIn();
    for (int type = 0; type < RocTables::pointTypes; ++type)
        for (int param = 0; param < RocTables::parameters; ++param) {
            ASSERT_EQ(t.def(type, param).roctype, b.def(type, param).roctype) << type << "/" << param;
            ASSERT_EQ(t.def(type, param).desc, b.def(type, param).desc) << type << "/" << param;
        }
    // The loaded point type name differs from the built-in "Smapler" spelling.
    EXPECT_EQ(t.typeName(111), "Sampler/Odorizer Parameters");
    EXPECT_EQ(t.typeName(1), "Discrete Input");
}

// 25 lines with three fields each. The tables keep all 25 warnings, but the message lists only the
// first 20 and counts the rest.
TEST(RocTables, ALongListOfWarningsIsCut) {
    TempDir dir("pexiton-roc");
    std::string bad;
    for (int i = 0; i < 25; ++i) bad += "x,y,z\n";
    dir.write("RocInfoTable.csv", bad);
    const Loaded l = load(dir.dir());
    ASSERT_EQ(l.tables->warnings().size(), 25u);
    ASSERT_EQ(l.messages.size(), 1u);
    const std::string& m = l.messages[0];
    EXPECT_NE(m.find("line 20: 4 fields expected, found 3"), std::string::npos);
    EXPECT_EQ(m.find("line 21:"), std::string::npos);
    EXPECT_EQ(m.substr(m.rfind('\n') + 1), "(5 more not listed)");
}

}  // namespace
}  // namespace pex::test
