// The public captures of the shared corpus, decoded with the HEX dump: every
// payload byte is shown exactly once, on both pages, and the packet counts
// agree with an independent dissector.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "shell/commands.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

const std::filesystem::path corpus = std::filesystem::path(PEX_CORPUS_DIR) / "pcap";

// Frames, packets kept, frames left out, retransmitted segments and payload
// bytes kept, counted from tshark fields (eth.type, ip.proto, ipv6.nxt,
// tcp.len, tcp.stream, tcp.seq_raw, udp.length) with the import's rules: TCP
// or UDP over IPv4 or IPv6 with payload kept; a segment whose sequence range
// its stream (connection and direction) delivered before is a retransmission.
struct Expected {
    const char* file;
    int32_t frames, kept, filtered, retransmissions, bytes;
};
const Expected expected[] = {
    {"dnp3-tcp-1.pcap", 214, 117, 97, 0, 3172},         {"dnp3-tcp-2.pcap", 1371, 809, 562, 43, 40661},
    {"dnp3-udp-1.pcap", 23, 23, 0, 0, 4418},            {"enip-cip-1.pcap", 10880, 7917, 2963, 0, 1313838},
    {"enip-cip-2.pcap", 500, 359, 141, 0, 45462},       {"enip-cip-3.pcap", 12068, 11926, 142, 0, 742471},
    {"iec104-1.pcap", 105, 64, 41, 0, 2677},            {"iec104-2.pcap", 816, 325, 491, 18, 27592},
    {"iec104-3.pcap", 357, 218, 139, 1, 3033},          {"modbus-tcp-1.pcap", 15387, 11889, 3498, 8, 392384},
    {"modbus-tcp-2.pcap", 118, 50, 68, 0, 1469},        {"modbus-tcp-3.pcap", 12296, 7943, 4353, 0, 87795},
};
// tshark flags 8 of the retransmissions of modbus-tcp-1 and the one of
// iec104-3 as such; the 43 of dnp3-tcp-2 and 18 of iec104-2 are TCP
// keep-alives, which repeat the last byte sent.

TEST(PcapCorpus, DecodesWithoutAStrayByte) {
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "capture corpus not found at " << corpus << " (set PEX_CORPUS_DIR)";
    for (const auto& e : expected) {
        const auto path = corpus / e.file;
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        Session s;
        ASSERT_TRUE(loadFile(s, path.string())) << e.file;
        ASSERT_EQ(s.LoadedFileType, filetypePCAP);
        s.selectedProtocol = protocolHEXASCII;
        ASSERT_TRUE(decode(s)) << e.file;
        const PcapImport& imp = *s.pcapImport;
        EXPECT_EQ(imp.frames, e.frames) << e.file;
        EXPECT_EQ(imp.acceptedPackets, e.kept) << e.file;
        EXPECT_EQ(imp.filteredPackets, e.filtered) << e.file;
        EXPECT_EQ(imp.run.retransmissions, e.retransmissions) << e.file;
        ASSERT_EQ(imp.totalBytes, e.bytes) << e.file;
        ASSERT_EQ(s.traceSize(Q), e.bytes) << e.file;
        const int32_t decoded = e.kept - e.retransmissions;
        EXPECT_EQ(imp.run.decoded, decoded) << e.file;

        // Every payload byte a packet delivers on exactly one line of the "Parsed" page, and no other.
        std::vector<uint8_t> shown(static_cast<size_t>(e.bytes), 0), delivered(shown.size(), 0);
        for (const auto& p : imp.packets)
            for (int32_t i = p.dataStart; i <= p.dataStop; ++i) delivered[static_cast<size_t>(i)] = 1;
        int32_t timestampLines = 0;
        for (int32_t i = 0; i < s.parsed.lineCount(); ++i) {
            const rowRecord& r = s.parsed.row(i);
            const auto text = s.parsed.line(i);
            if (r.LineCount == 0 && text.find(" Source: ") != std::string_view::npos) ++timestampLines;
            for (int k = 0; k < r.LineCount; ++k) {
                ASSERT_EQ(r.Dir, Q);
                ASSERT_LT(r.LineIndex + k, e.bytes) << e.file << " line " << i;
                ++shown[static_cast<size_t>(r.LineIndex + k)];
            }
        }
        for (size_t b = 0; b < shown.size(); ++b) ASSERT_EQ(shown[b], delivered[b]) << e.file << " byte " << b;
        // With the dump every packet is one message under one timestamp line.
        EXPECT_EQ(timestampLines, decoded) << e.file;
        EXPECT_EQ(s.parseStats.totalMessages[Q] + s.parseStats.totalMessages[R] + s.parseStats.totalMessages[U],
                  decoded)
            << e.file;
        EXPECT_EQ(s.parseStats.totalMessages[X], 0) << e.file;

        // The rebuilt "Un-Parsed" page holds every byte delivered too.
        int64_t dumped = 0;
        for (const auto& l : s.unparsed.lines)
            if (l.size() > 64 && l.compare(64, 5, "|    ") == 0) dumped += (l.find_last_not_of(' ', 63) + 2) / 3;
        EXPECT_EQ(dumped, imp.run.bytes) << e.file;
        EXPECT_EQ(s.unparsed.lines[0].rfind("MS: .pcap file loaded. Number of IP packets: " + std::to_string(decoded),
                                            0),
                  0u)
            << e.file;
    }
}

// Modbus/TCP captures: responses pair with their own connection's queries and
// messages cut over segments are put together.
//
// ADUs by tshark 4.0: `tshark -r F -Y mbtcp -T fields -e mbtcp.trans_id`, one
// per transaction identifier (a frame can hold several): 15,976 in
// modbus-tcp-1 (11,881 frames), 7,919 in modbus-tcp-3. tshark shows the 8
// retransmitted responses of modbus-tcp-1 as TCP, not Modbus; so does the
// decode, which skips them.
struct ModbusFigures {
    int32_t adus = 0, expectedFc = 0, unpolled = 0;
};

ModbusFigures decodeModbusCorpus(const char* file, const PcapOptions& filters) {
    ModbusFigures f;
    Session s;
    s.options.pcap = filters;
    s.options.modbus.encoding = ModbusTCP;
    EXPECT_TRUE(loadFile(s, (corpus / file).string())) << file;
    selectProtocol(s, protocolMODBUS);
    EXPECT_TRUE(decode(s)) << file;
    // Every payload byte delivered shown once, in place or as its copy in element R.
    std::vector<uint8_t> shown(static_cast<size_t>(s.traceSize(Q)), 0), delivered(shown.size(), 0);
    for (const auto& p : s.pcapImport->packets)
        for (int32_t i = p.dataStart; i <= p.dataStop; ++i) delivered[static_cast<size_t>(i)] = 1;
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i) {
        const rowRecord& r = s.parsed.row(i);
        for (int k = 0; k < r.LineCount; ++k) {
            const int32_t at = s.traceByte(r.Dir, r.LineIndex + k).trapFileIdx;
            if (at >= 0 && at < s.traceSize(Q)) ++shown[static_cast<size_t>(at)];
        }
    }
    for (size_t b = 0; b < shown.size(); ++b) EXPECT_EQ(shown[b], delivered[b]) << file << " byte " << b;
    for (const auto& l : pageLines(s)) {
        if (l.find("TCP header: transaction: ") != std::string::npos) ++f.adus;
        if (l.rfind("Expected FC: ", 0) == 0) ++f.expectedFc;
        if (l == "Poll not in datastream, cannot parse!") ++f.unpolled;
    }
    EXPECT_EQ(s.parseStats.totalMessages[X], 0) << file;
    return f;
}

TEST(PcapCorpus, ModbusTcpResponsesMeetTheirQueries) {
    if (!std::filesystem::exists(corpus / "modbus-tcp-1.pcap") || !std::filesystem::exists(corpus / "modbus-tcp-3.pcap"))
        GTEST_SKIP() << "capture corpus not found at " << corpus;
    // One master, 141.81.0.10, polling 13 servers that all answer as unit 255.
    PcapOptions one;
    one.ipv4Filter = true;
    one.ipv4 = {141, 81, 0, 10};
    const ModbusFigures a = decodeModbusCorpus("modbus-tcp-1.pcap", one);
    EXPECT_NEAR(a.adus, 15976, 15976 / 100);
    EXPECT_EQ(a.expectedFc, 0);
    // 3 answers to queries sent before the capture began.
    EXPECT_EQ(a.unpolled, 3);

    // Port 502 only, every packet a query: the framing alone.
    PcapOptions port;
    port.portFilter = true;
    port.port = 502;
    EXPECT_NEAR(decodeModbusCorpus("modbus-tcp-3.pcap", port).adus, 7919, 7919 / 100);
    // 192.168.1.104 as the remote: its server 192.168.1.101 and its client 192.168.1.100.
    PcapOptions remote = port;
    remote.ipv4Filter = true;
    remote.ipv4 = {192, 168, 1, 104};
    remote.filterIsRemote = true;
    const ModbusFigures c = decodeModbusCorpus("modbus-tcp-3.pcap", remote);
    EXPECT_EQ(c.adus, 3345 + 3344 + 102 + 102);  // tshark: ADUs of the two connections
    EXPECT_EQ(c.expectedFc, 0);
    EXPECT_EQ(c.unpolled, 0);
}

// The capture that joins recordings 934 days apart keeps both dates.
TEST(PcapCorpus, CaptureSpanningYearsKeepsTrueDates) {
    const auto path = corpus / "dnp3-tcp-1.pcap";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "capture corpus not found at " << corpus;
    Session s;
    ASSERT_TRUE(loadFile(s, path.string()));
    s.selectedProtocol = protocolHEXASCII;
    ASSERT_TRUE(decode(s));
    int oct2004 = 0, may2007 = 0;
    for (const auto& l : pageLines(s)) {
        if (l.rfind("October 11, 2004 at ", 0) == 0) ++oct2004;
        if (l.rfind("May 03, 2007 at ", 0) == 0) ++may2007;
    }
    EXPECT_GT(oct2004, 0);
    EXPECT_GT(may2007, 0);
    EXPECT_EQ(oct2004 + may2007, 117);
}

// Without an address filter the server port tells queries from responses:
// the same page as with the master's address named.
TEST(PcapCorpus, DirectionFromPortsMatchesTheMastersAddress) {
    const auto path = corpus / "modbus-tcp-1.pcap";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "capture corpus not found at " << corpus;
    auto page = [&](bool filter) {
        Session s;
        s.options.modbus.encoding = ModbusTCP;
        s.options.pcap.ipv4Filter = filter;
        s.options.pcap.ipv4 = {141, 81, 0, 10};
        EXPECT_TRUE(loadFile(s, path.string()));
        s.selectedProtocol = protocolMODBUS;
        EXPECT_TRUE(decode(s));
        auto lines = pageLines(s);
        EXPECT_EQ(lines.at(0).find("Direction inferred from ports") != std::string::npos, !filter) << lines.at(0);
        lines.erase(lines.begin());
        return lines;
    };
    const auto inferred = page(false);
    ASSERT_GT(inferred.size(), 100000u);
    expectLines(inferred, page(true), "modbus-tcp-1 without a filter");

    // A host that is client of some connections and server of others: no
    // address filter fits, the ports do.
    const auto mixed = corpus / "modbus-tcp-3.pcap";
    Session s;
    s.options.modbus.encoding = ModbusTCP;
    ASSERT_TRUE(loadFile(s, mixed.string()));
    s.selectedProtocol = protocolMODBUS;
    ASSERT_TRUE(decode(s));
    int expectedFc = 0;
    for (const auto& l : pageLines(s)) expectedFc += l.find("Expected FC") != std::string::npos;
    EXPECT_LE(expectedFc, 10);
}

}  // namespace
}  // namespace pex::test
