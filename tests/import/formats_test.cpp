// One capture in every file format and link layer the import reads decodes to
// the same page; pcapng sections and interfaces; direction from server ports;
// the streamed decode of the command line against the kept one.
#include <gtest/gtest.h>

#include "core/writers.h"
#include "import/captureFile.h"
#include "import/filetype_pcap_io.h"
#include "protocols/registry.h"
#include "shell/commands.h"
#include "tests/import/capture_writer.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

const std::array<uint8_t, 4> master{192, 168, 7, 1}, rtu{192, 168, 7, 20};

PacketSpec modbusPacket(bool query, std::vector<uint8_t> payload, uint32_t seq, uint32_t usec) {
    PacketSpec p;
    p.src4 = query ? master : rtu;
    p.dst4 = query ? rtu : master;
    p.sport = query ? 49152 : 502;
    p.dport = query ? 502 : 49152;
    p.seq = seq;
    p.payload = std::move(payload);
    p.usec = usec;
    p.nsecExtra = 999;  // below the millisecond: never rounds up
    return p;
}

// A short Modbus/TCP conversation: two reads, the second response cut over
// two segments, two queries in one segment, an IPv6 and a UDP packet.
std::vector<PacketSpec> conversation() {
    const std::vector<uint8_t> q1{0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 2};
    const std::vector<uint8_t> r1{0, 1, 0, 0, 0, 7, 1, 3, 4, 0, 10, 0, 20};
    const std::vector<uint8_t> q2{0, 2, 0, 0, 0, 6, 1, 3, 0, 8, 0, 1};
    std::vector<PacketSpec> v{modbusPacket(true, q1, 100, 1000), modbusPacket(false, r1, 500, 2999),
                              modbusPacket(true, q2, 112, 4000),
                              modbusPacket(false, {0, 2, 0, 0, 0, 5, 1}, 513, 5000),
                              modbusPacket(false, {3, 2, 0, 7}, 520, 5500)};
    std::vector<uint8_t> two = q1;
    two.insert(two.end(), q2.begin(), q2.end());
    v.push_back(modbusPacket(true, two, 124, 7000));
    PacketSpec v6 = modbusPacket(true, q1, 148, 8000);
    v6.ipv6 = true;
    v.push_back(v6);
    PacketSpec udp = modbusPacket(false, r1, 0, 9000);
    udp.tcp = false;
    v.push_back(udp);
    return v;
}

std::vector<uint8_t> captureOf(const CaptureFormat& f) {
    CaptureWriter w(f);
    for (const auto& p : conversation()) w.add(p);
    return w.bytes;
}

void useModbusTcp(Session& s) {
    s.options.modbus.encoding = ModbusTCP;
    s.selectedProtocol = protocolMODBUS;
}

// The page of a capture decoded as the window does (everything kept).
std::vector<std::string> keptPage(const std::vector<uint8_t>& bytes) {
    Session s;
    useModbusTcp(s);
    EXPECT_TRUE(readPcapMemory(s, bytes));
    s.LoadedFileType = filetypePCAP;
    EXPECT_TRUE(decode(s));
    return pageLines(s);
}

// The lines a sink receives, as plain text, and their error ranges.
struct Collect final : LineSink {
    std::vector<std::string> lines;
    int errorRanges = 0;
    void line(int32_t number, std::string_view text, const rowRecord&, std::span<const BackgroundRange> r) override {
        EXPECT_EQ(number, static_cast<int32_t>(lines.size()));
        lines.push_back(OutputPage::plainText(text));
        for (const auto& x : r) errorRanges += x.role == BackgroundRole::Error;
    }
};

TEST(CaptureFormats, EveryFormatAndLinkLayerDecodesAlike) {
    const std::vector<std::string> reference = keptPage(captureOf({}));
    ASSERT_GT(reference.size(), 20u);
    EXPECT_EQ(reference[0].rfind("MS: .pcap file loaded. Direction inferred from ports", 0), 0u) << reference[0];
    struct Case {
        const char* name;
        CaptureFormat format;
    };
    const Case cases[] = {
        {"big-endian pcap", {.bigEndian = true}},
        {"nanosecond pcap", {.nanoseconds = true}},
        {"big-endian nanosecond pcap", {.bigEndian = true, .nanoseconds = true}},
        {"pcapng", {.pcapng = true}},
        {"big-endian pcapng, nanoseconds", {.pcapng = true, .bigEndian = true, .nanoseconds = true}},
        {"Linux cooked", {.link = Link::Cooked}},
        {"Linux cooked v2 in pcapng", {.pcapng = true, .link = Link::Cooked2}},
        {"raw IP", {.link = Link::Raw}},
        {"802.1Q tag", {.link = Link::Vlan}},
        {"802.1ad and 802.1Q tags in pcapng", {.pcapng = true, .link = Link::QinQ}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectLines(keptPage(captureOf(c.format)), reference, c.name);
    }
}

TEST(CaptureFormats, StreamedDecodeWritesTheKeptPage) {
    TempDir dir;
    // Enough packets that the streamed run must forget old ones.
    CaptureWriter w({.pcapng = true});
    const auto conv = conversation();
    for (int round = 0; round < 300; ++round)
        for (auto p : conv) {
            p.seq += static_cast<uint32_t>(round) * 1000;
            p.sec += static_cast<uint32_t>(round);
            w.add(p);
        }
    const std::string path = dir.write("long.pcapng", w.bytes);

    Session kept;
    useModbusTcp(kept);
    ASSERT_TRUE(loadFile(kept, path));
    ASSERT_TRUE(decode(kept));

    Session streamed;
    useModbusTcp(streamed);
    streamed.keepTrace = false;
    Collect sink;
    streamed.parsed.setSink(&sink);
    streamed.unparsed.discard = true;
    ASSERT_TRUE(loadFile(streamed, path));
    EXPECT_EQ(streamed.traceSize(Q), 0);  // counted, not held
    ASSERT_TRUE(decode(streamed));

    expectLines(sink.lines, pageLines(kept), "streamed");
    EXPECT_EQ(streamed.parsed.firstHeldLine(), streamed.parsed.lineCount());
    // Only the last packets are still held.
    EXPECT_LE(streamed.pcapImport->packets.size(), 2u);
    EXPECT_GT(streamed.traceData[Q].firstHeld(), streamed.traceSize(Q) - 100);
    for (size_t k = 0; k < kept.parseStats.rawBytes.size(); ++k)
        EXPECT_EQ(streamed.parseStats.rawBytes[k], kept.parseStats.rawBytes[k]) << k;
    EXPECT_EQ(streamed.parseStats.totalMessages, kept.parseStats.totalMessages);
    // The byte flags of packet boundaries inside messages are located as lines leave.
    int keptErrors = 0;
    for (const auto& r : kept.parsed.ranges()) keptErrors += r.role == BackgroundRole::Error;
    EXPECT_GT(keptErrors, 0);
    EXPECT_EQ(sink.errorRanges, keptErrors);
}

TEST(CaptureFormats, PcapngSectionsAndInterfaces) {
    // Section 1: Ethernet. Section 2 (big-endian): an 802.11 interface, whose
    // packets are skipped, and a nanosecond Ethernet interface.
    const auto conv = conversation();
    CaptureWriter a({.pcapng = true});
    a.add(conv[0]);
    CaptureWriter b({.pcapng = true, .bigEndian = true});  // interface 0: Ethernet, microseconds
    const int wifi = b.addInterface(105, 6);
    const int nano = b.addInterface(1, 9);
    b.addFrame(conv[1].sec, conv[1].usec, buildFrame(conv[1]), static_cast<uint32_t>(wifi));
    b.addFrame(conv[1].sec, conv[1].usec, buildFrame(conv[1]), static_cast<uint32_t>(nano), 999);
    std::vector<uint8_t> file = a.bytes;
    file.insert(file.end(), b.bytes.begin(), b.bytes.end());

    Session s;
    useModbusTcp(s);
    ASSERT_TRUE(readPcapMemory(s, file));
    const PcapImport& imp = *s.pcapImport;
    EXPECT_EQ(imp.acceptedPackets, 2);
    EXPECT_EQ(imp.filteredPackets, 1);
    ASSERT_EQ(imp.packets.size(), 2u);
    EXPECT_EQ(imp.packets[1].timeMs - imp.packets[0].timeMs, 1);  // 1000 us and 2999 us: 1 ms apart once cut
    EXPECT_EQ(imp.packets[1].sport, 502);
}

TEST(CaptureFormats, DirectionFromServerPorts) {
    struct Case {
        supported_protocols protocol;
        uint16_t sport, dport;
        directionType dir;
    };
    const Case cases[] = {
        {protocolMODBUS, 502, 49152, R}, {protocolMODBUS, 49152, 502, Q}, {protocolMODBUS, 1000, 2000, Q},
        {protocolMODBUS, 502, 502, Q},   {protocolDNP, 20000, 1024, R},   {protocolDNP, 1024, 20000, Q},
        {protocolIEC104, 2404, 3000, R}, {protocolIEC104, 3000, 2404, Q}, {protocolABCIP, 44818, 5000, R},
        {protocolABCIP, 2222, 2222, Q},  {protocolABCIP, 2222, 5000, R},  {protocolHEXASCII, 502, 49152, Q},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portDirection(c.protocol, c.sport, c.dport), c.dir)
            << static_cast<int>(c.protocol) << " " << c.sport << "->" << c.dport;

    // Decoded: the response is a response without any filter; the summary says why.
    Session s;
    useModbusTcp(s);
    ASSERT_TRUE(readPcapMemory(s, captureOf({})));
    s.LoadedFileType = filetypePCAP;
    ASSERT_TRUE(decode(s));
    const auto& pk = s.pcapImport->packets;
    EXPECT_EQ(s.traceByte(Q, pk[0].dataStart).dir, Q);
    EXPECT_EQ(s.traceByte(Q, pk[1].dataStart).dir, R);
    int queries = 0, responses = 0;
    for (const auto& l : pageLines(s)) {
        queries += l.find("Query:  RTU") != std::string::npos;
        responses += l.find("Resp: RTU") != std::string::npos;
    }
    EXPECT_EQ(queries, 5);
    EXPECT_EQ(responses, 3);

    // The HEX dump has no server port: every packet a query, as before.
    s.selectedProtocol = protocolHEXASCII;
    ASSERT_TRUE(decode(s));
    EXPECT_EQ(s.traceByte(Q, pk[1].dataStart).dir, Q);
    EXPECT_EQ(pageLines(s)[0], "MS: .pcap file loaded. Number of IP packets: 8");

    // An address filter decides instead of the ports.
    Session f;
    useModbusTcp(f);
    f.options.pcap.ipv4Filter = true;
    f.options.pcap.ipv4 = rtu;
    f.options.pcap.filterIsRemote = false;  // the RTU named as master: every direction turned round
    ASSERT_TRUE(readPcapMemory(f, captureOf({})));
    f.LoadedFileType = filetypePCAP;
    ASSERT_TRUE(decode(f));
    EXPECT_EQ(f.traceByte(Q, f.pcapImport->packets[0].dataStart).dir, R);
    EXPECT_EQ(pageLines(f)[0].find("inferred"), std::string::npos);
}

}  // namespace
}  // namespace pex::test
