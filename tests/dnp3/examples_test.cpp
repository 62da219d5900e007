// The example traces decode completely: every frame found, nothing abandoned.
#include <filesystem>

#include "tests/dnp3/dnpfixture.h"

namespace pex::test {
namespace {

// Each count is the number of DATALINK lines its example file must yield, so adding or removing a
// frame in an example means changing its count here.
TEST(DnpExamples, DecodeCompletely) {
    const std::filesystem::path dir = std::filesystem::path(PEX_SOURCE_DIR) / "examples";
    struct Example {
        const char* file;
        int frames;
    } examples[] = {
        {"dnp3-integrity-poll.txt", 7},
        {"dnp3-events-control.txt", 8},
        {"dnp3-multiframe-response.txt", 4},
        {"dnp3-file-transfer.txt", 8},
    };
    for (const auto& e : examples) {
        Session s;
        ASSERT_TRUE(loadFile(s, (dir / e.file).string())) << e.file;
        selectProtocol(s, protocolDNP);
        ASSERT_TRUE(decode(s));
        int frames = 0;
        // Every page line is checked, not only link lines, so a single abandoned frame, extraneous
        // run or unrecognised code anywhere in the file fails it.
        for (const auto& line : pageLines(s)) {
            const std::string t = textOf(line);
            if (t.rfind("DATALINK:", 0) == 0) ++frames;
            EXPECT_NE(t, "CANNOT CONTINUE") << e.file;
            EXPECT_EQ(t.find("extraneous"), std::string::npos) << e.file;
            EXPECT_EQ(t.find("Unknown"), std::string::npos) << e.file << ": " << t;
        }
        EXPECT_EQ(frames, e.frames) << e.file;
        EXPECT_EQ(s.parseStats.crcErrors, 0) << e.file;
    }
}

}  // namespace
}  // namespace pex::test
