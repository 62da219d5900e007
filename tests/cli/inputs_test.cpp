// Every kind of input the command line is given, from a file and from
// standard input: what it reads, and what it says about what it cannot.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/captures.h"
#include "../support/clitest.h"
#include "../support/gzip.h"

namespace pex {
namespace {

using test::cli;
using test::gzip;
using test::TempDir;

// Copies the bytes unchanged into a std::string, so the binary output of the test writers can go
// to cli() as standard input and to TempDir::write as file content.
std::string str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Only payload and seq are set; every other field keeps its PacketSpec default.
test::PacketSpec packet(std::vector<uint8_t> payload, uint32_t seq = 1) {
    test::PacketSpec p;
    p.payload = std::move(payload);
    p.seq = seq;
    return p;
}

// Two TCP packets of 10.0.0.1:1025 to 10.0.0.2:502.
std::string capture(bool pcapng) {
    test::CaptureWriter w({.pcapng = pcapng});
    // The second packet's seq of 3 is the first's seq of 1 plus its 2 payload bytes, so the two
    // segments follow one another in the TCP stream.
    w.add(packet({0x41, 0x42}, 1)).add(packet({0x43, 0x44, 0x45}, 3));
    return str(w.bytes);
}

// A trap file: one byte each way.
std::string trapFile() {
    std::vector<uint8_t> b;
    const std::string header = "2017/07/03 12:34:56.789 \n";
    b.insert(b.end(), header.begin(), header.end());
    // Each record is two ASCII hex digits, a space, the direction mark, the millisecond value
    // written by appendLE32, and three spaces. The 'R' byte comes 20 ms after the 'T' byte.
    for (const auto& [hex, mark, ms] : {std::tuple{"41", 'T', 0}, std::tuple{"42", 'R', 20}}) {
        b.insert(b.end(), {static_cast<uint8_t>(hex[0]), static_cast<uint8_t>(hex[1]), ' ', static_cast<uint8_t>(mark)});
        test::appendLE32(b, static_cast<uint32_t>(ms));
        b.insert(b.end(), 3, ' ');
    }
    return str(b);
}

// Puts the byte-order mark first, then two bytes for each ASCII character. For 'A', big-endian
// writes 00 41 and little-endian writes 41 00.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(bigEndian ? '\0' : c);
        out.push_back(bigEndian ? c : '\0');
    }
    return out;
}

// Uses CRLF line ends. Every text encoding below wraps this same trace, so each one must give the
// page decoded from it.
const std::string text = "Q: 41 42\r\nR: 43\r\n";
const std::string noData = "no trace data found (not a capture, a trap file or hex text)";

// "-" as the input reads standard input. --no-settings keeps saved settings out of the output.
std::vector<std::string> decodeArgs(const std::string& input) { return {"decode", "-p", "hex", "--no-settings", input}; }

TEST(CliInputs, EveryKindFromAFileFromStandardInputAndCompressed) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string firstLine;  // of the page; text: the whole page is that of the plain text
    };
    const std::string summary = "MS: .pcap file loaded. Number of IP packets: 2";
    // The reference page for all text cases. Asserting that it begins with the first dump line
    // keeps an error page from becoming the expected output.
    const std::string textPage = cli(decodeArgs("-"), text).out;
    ASSERT_EQ(textPage.rfind("41 42 ", 0), 0u) << textPage;
    const std::vector<Case> cases = {
        {"classic pcap", capture(false), summary},
        {"pcapng", capture(true), summary},
        {"trap file", trapFile(), "MS: Trap file converted using RTU-as-Master mode. Data byte count: 2"},
        {"UTF-8 text", text, ""},
        {"UTF-8 text with a byte-order mark", "\xEF\xBB\xBF" + text, ""},
        {"UTF-16 LE text", utf16(text, false), ""},
        {"UTF-16 BE text", utf16(text, true), ""},
    };
    // One TempDir serves all cases. fromFile overwrites the same names on each pass.
    TempDir dir;
    for (const auto& c : cases) {
        const auto fromFile = [&](const std::string& name, const std::string& bytes) {
            dir.write(name, bytes);
            return cli(decodeArgs(dir.file(name)));
        };
        // The page read from the plain file is the reference that the other three ways of reading
        // this case must match.
        const auto plain = fromFile("input", c.bytes);
        EXPECT_EQ(plain.status, 0) << c.name << ": " << plain.err;
        EXPECT_EQ(plain.err, "") << c.name;
        // An empty firstLine marks a text case, which must equal the whole text page. For captures
        // only the first line is compared, since the dump lines depend on the capture bytes.
        if (c.firstLine.empty())
            EXPECT_EQ(plain.out, textPage) << c.name;
        else
            EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), c.firstLine) << c.name;
        // The three runs happen while the initializer list is built, before the loop body.
        // Standard input, a gzip file and gzip on standard input must each give output identical
        // to the plain file, with no error text.
        for (const auto& [how, r] : {std::pair{"standard input", cli(decodeArgs("-"), c.bytes)},
                                     std::pair{"gzip file", fromFile("input.gz", gzip(c.bytes))},
                                     std::pair{"gzip on standard input", cli(decodeArgs("-"), gzip(c.bytes))}}) {
            EXPECT_EQ(r.status, 0) << c.name << ", " << how << ": " << r.err;
            EXPECT_EQ(r.err, "") << c.name << ", " << how;
            EXPECT_EQ(r.out, plain.out) << c.name << ", " << how;
        }
    }
    // Two gzip members read one after the other, as gzip does.
    const auto members = cli(decodeArgs("-"), gzip("Q: 41 42\r\n") + gzip("R: 43\r\n"));
    // The trace is split at a line boundary across two gzip members. Reading both must rebuild the
    // whole text.
    EXPECT_EQ(members.out, textPage);
}

TEST(CliInputs, NothingToReadIsOneLineAndStatusTwo) {
    TempDir dir;
    std::string junk;
    // Bytes follow (i*37) mod 256: 0, 37, 74, …, 222, then 3 at i=7. Because 37 is odd, each run
    // of 256 covers every byte value.
    for (int i = 0; i < 600; ++i) junk.push_back(static_cast<char>((i * 37) & 0xFF));
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    };
    // Each case must give status 2, no standard output and exactly one error line, whether the
    // input is a file or standard input.
    const std::vector<Case> cases = {
        {"empty", "", noData},
        {"junk binary", junk, noData},
        {"text without hex data", "a note\nanother note\n", noData},
        {"UTF-16 text without a byte-order mark", utf16(text, false).substr(2), noData},
        {"empty compressed", gzip(""), noData},
        {"compressed junk", gzip(junk), noData},
        {"damaged compressed data", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\xFF\xFF\xFF\xFF", 14),
         "damaged compressed data (invalid block type)"},
        {"a gzip header and nothing more", std::string("\x1F\x8B", 2), "compressed data cut short"},
    };
    for (const auto& c : cases) {
        dir.write("input", c.bytes);
        const auto file = cli(decodeArgs(dir.file("input")));
        EXPECT_EQ(file.status, 2) << c.name;
        EXPECT_EQ(file.out, "") << c.name;
        // The error line is the program name, the file path as given, and the reason.
        EXPECT_EQ(file.err, "pexiton: " + dir.file("input") + ": " + c.why + "\n") << c.name;
        const auto in = cli(decodeArgs("-"), c.bytes);
        EXPECT_EQ(in.status, 2) << c.name;
        // On standard input, the words "standard input" replace the path.
        EXPECT_EQ(in.err, "pexiton: standard input: " + c.why + "\n") << c.name;
    }
    // A directory and a missing file are checked through the stats command. The reason shown is
    // the operating system's message for the failed open.
    std::filesystem::create_directory(dir.file("folder"));
    for (const auto& [path, why] : {std::pair{dir.file("folder"), "Is a directory"},
                                    std::pair{dir.file("missing.pcap"), "No such file or directory"}}) {
        const auto r = cli({"stats", "-p", "hex", "--no-settings", path});
        EXPECT_EQ(r.status, 2) << path;
        EXPECT_EQ(r.err, "pexiton: " + path + ": " + why + "\n");
    }
}

TEST(CliInputs, CapturesCutShortAreDecodedUpToThePacketBefore) {
    TempDir dir;
    // Cutting 2 bytes from the classic capture, or 10 from the pcapng, falls inside the last
    // packet, so only the first packet stays whole.
    const std::string cutPcap = capture(false).substr(0, capture(false).size() - 2);
    const std::string cutNg = capture(true).substr(0, capture(true).size() - 10);
    const std::string gz = gzip(capture(false));
    struct Case {
        const char* name;
        std::string bytes;
        int packets;
        std::string why;
    };
    for (const Case& c : {Case{"classic pcap", cutPcap, 1, "capture cut short in the middle of a packet"},
                          Case{"pcapng", cutNg, 1, "capture cut short in the middle of a packet"},
                          Case{"compressed pcap without its trailer", gz.substr(0, gz.size() - 8), 2,
                               "compressed data cut short"}}) {
        const std::string path = dir.file("cut");
        dir.write("cut", c.bytes);
        const auto r = cli(decodeArgs(path));
        // A cut capture is not a failure. The status stays 0, while the reason goes to standard
        // error and is also appended in parentheses to the summary line.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, "pexiton: " + path + ": " + c.why + "\n") << c.name;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "MS: .pcap file loaded. Number of IP packets: " +
                                                          std::to_string(c.packets) + " (" + c.why + ")")
            << c.name;
    }
}

// Frames of the BSD loopback link types: a 4-byte address family, then the IP packet.
std::vector<uint8_t> loopbackFrame(uint32_t family, bool bigEndian, bool ipv6) {
    test::PacketSpec p = packet({0x4C, 0x4F});
    p.ipv6 = ipv6;
    uint16_t etherType;
    const auto ip = test::buildIpPacket(p, etherType);
    std::vector<uint8_t> f;
    // Writes the family most significant byte first when bigEndian is set. Family 2 gives 00 00 00
    // 02 big-endian and 02 00 00 00 little-endian.
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(family >> (bigEndian ? 24 - 8 * i : 8 * i)));
    f.insert(f.end(), ip.begin(), ip.end());
    return f;
}

TEST(CliInputs, LinkTypesReadOrRefusedOnce) {
    TempDir dir;
    struct Case {
        const char* name;
        uint32_t linkType, family;
        bool bigEndian, ipv6;
    };
    for (const Case& c : {Case{"null, little-endian host", 0, 2, false, false},
                          Case{"null, big-endian host", 0, 2, true, false},
                          Case{"null, IPv6 of a Mac", 0, 30, false, true},
                          Case{"loop", 108, 2, true, false},
                          Case{"loop, IPv6 of FreeBSD", 108, 28, true, true}}) {
        test::PcapWriter w(0xA1B2C3D4, c.linkType);
        w.addFrame(1499085296, 0, loopbackFrame(c.family, c.bigEndian, c.ipv6));
        dir.write("lo0.pcap", str(w.bytes));
        const auto r = cli(decodeArgs(dir.file("lo0.pcap")));
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        // Each frame must count as one IP packet, and its payload bytes 4C 4F must reach the dump.
        EXPECT_NE(r.out.find("Number of IP packets: 1\n"), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find("4C 4F "), std::string::npos) << c.name;
    }
    // A file header with no frames is enough. The link type is refused from the header alone, with
    // one error line and status 2.
    dir.write("usb.pcap", str(test::PcapWriter(0xA1B2C3D4, 189).bytes));
    const auto refused = cli(decodeArgs(dir.file("usb.pcap")));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "pexiton: " + dir.file("usb.pcap") + ": link type 189 is not supported\n");
}

}  // namespace
}  // namespace pex
