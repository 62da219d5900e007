// Real DNP3 captures through the pcap import: well-formed traffic must decode
// without abandoning a frame.
#include <cstdlib>
#include <filesystem>

#include "tests/dnp3/dnpfixture.h"

namespace pex::test {
namespace {

// Reads PEX_CORPUS_DIR from the environment first, so the captures can be pointed elsewhere
// without a rebuild; when the variable is unset, getenv gives null and the build-time macro of the
// same name is used instead.
std::filesystem::path corpusDir() {
    if (const char* env = std::getenv("PEX_CORPUS_DIR")) return env;
    return PEX_CORPUS_DIR;
}

TEST(DnpCorpus, CapturesDecodeWithoutCannotContinue) {
    const auto dir = corpusDir() / "pcap";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "capture folder absent: " << dir;
    for (const char* name : {"dnp3-tcp-1.pcap", "dnp3-tcp-2.pcap", "dnp3-udp-1.pcap"}) {
        const auto file = dir / name;
        // GTEST_SKIP returns from the whole test, so one missing capture also leaves every later
        // name in the list unchecked, while the captures before it have already been asserted.
        if (!std::filesystem::exists(file)) GTEST_SKIP() << "capture absent: " << file;
        Session s;
        ASSERT_TRUE(loadFile(s, file.string())) << name;
        selectProtocol(s, protocolDNP);
        ASSERT_TRUE(decode(s));
        int links = 0, abandoned = 0;
        for (const auto& line : pageLines(s)) {
            const std::string t = textOf(line);
            // rfind with position 0 matches only at the start, so this counts lines that open with
            // the link-layer prefix, one per decoded frame.
            if (t.rfind("DATALINK:", 0) == 0) ++links;
            if (t == "CANNOT CONTINUE") ++abandoned;
        }
        EXPECT_GT(links, 0) << name;
        EXPECT_EQ(abandoned, 0) << name;
        EXPECT_EQ(s.parseStats.crcErrors, 0) << name;
    }
}

}  // namespace
}  // namespace pex::test
