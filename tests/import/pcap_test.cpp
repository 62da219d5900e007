// pcap import: refusals, packet layouts, filters and directions, packets left
// out, the driver's page and its handling of decoder results.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "import/captureTime.h"
#include "shell/commands.h"
#include "tests/import/capture_writer.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// The title and text of one message box, as the session reported them.
struct Box {
    std::string title, text;
};

// A session that records its message boxes.
struct BoxSession : Session {
    std::vector<Box> boxes;
    // Installs a handler that appends each message to boxes, so a test can assert how many boxes a
    // load raised and what they said.
    BoxSession() {
        onMessage = [this](const std::string& t, const std::string& x) { boxes.push_back({t, x}); };
    }
};

// Takes ints so a list can mix hex values and character literals without narrowing errors in
// braces; each value is cast to uint8_t, so anything above 255 wraps modulo 256.
std::vector<uint8_t> bytesOf(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Sets only the addresses, payload and sequence number. Ports and time keep PacketSpec's defaults,
// which the pages below show as port 1025 to 502 at July 03, 2017 12:34:56.789 UTC. Each stream
// needs distinct sequence ranges, because a range the stream already delivered counts as a
// retransmission.
PacketSpec tcpPacket(std::array<uint8_t, 4> src, std::array<uint8_t, 4> dst, std::vector<uint8_t> payload,
                     uint32_t seq) {
    PacketSpec p;
    p.src4 = src;
    p.dst4 = dst;
    p.payload = std::move(payload);
    p.seq = seq;
    return p;
}

// First payload byte's direction of every accepted packet.
std::string packetDirections(const Session& s) {
    // The direction sits only on a packet's first payload byte (later bytes read U), so one letter
    // per accepted packet. The string is empty when every packet was filtered.
    std::string out;
    for (const auto& p : s.pcapImport->packets) out.push_back(directionLetter(s.traceByte(Q, p.dataStart).dir));
    return out;
}

// Each refused file must fail loadFile and raise exactly one box, titled with the file's path and
// carrying the reason word for word.
TEST(PcapRead, RefusedFilesShowOneMessageTitledWithTheFile) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // A pcapng whose every packet sits on an interface whose link type is not taken apart.
    CaptureWriter usb({.pcapng = true});
    // Link type 189 is one the import does not take apart; every frame below sits on it, so
    // nothing is readable and the load is refused rather than imported empty.
    const auto itf = static_cast<uint32_t>(usb.addInterface(189, 6));
    // addFrame returns the writer, so the two frames chain.
    usb.addFrame(1, 0, {1, 2, 3, 4}, itf).addFrame(2, 0, {5, 6}, itf);
    const std::vector<Case> cases = {
        {"link type 105", PcapWriter(0xA1B2C3D4, 105).bytes, "link type 105 is not supported"},
        {"pcapng, every packet on link type 189", usb.bytes, "link type 189 is not supported"},
        // libpcap's own reason.
        {"shorter than the global header", bytesOf({0xD4, 0xC3, 0xB2, 0xA1, 2, 0}),
         "truncated dump file; tried to read 24 file header bytes, only got 2"},
        {"a pcapng block that does not end with its length",
         bytesOf({0x0A, 0x0D, 0x0D, 0x0A, 28, 0, 0, 0, 0x4D, 0x3C, 0x2B, 0x1A, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                  0xFF, 0xFF, 0xFF, 0xFF, 24, 0, 0, 0}),
         "pcapng block at offset 0 does not end with its length"},
    };
    // Every case writes to the same name and overwrites the file before it, so each load reads
    // only its own bytes.
    TempDir dir;
    for (const auto& c : cases) {
        BoxSession s;
        const std::string path = dir.write("refused.cap", c.bytes);
        EXPECT_FALSE(loadFile(s, path)) << c.name;
        ASSERT_EQ(s.boxes.size(), 1u) << c.name;
        EXPECT_EQ(s.boxes[0].title, path) << c.name;
        EXPECT_EQ(s.boxes[0].text, c.text) << c.name;
    }
    // Read as a capture on purpose, a file without a capture magic number.
    BoxSession s;
    std::string why;
    // Given a reason pointer, readPcapFile stores the refusal there and raises no box, unlike
    // loadFile.
    EXPECT_FALSE(readPcapFile(s, dir.write("text.pcap", bytesOf({'Q', ':', ' ', '0', '1'})), &why));
    EXPECT_TRUE(s.boxes.empty());
    EXPECT_EQ(why, "File does not appear to be a .PCAP file.  \"Magic Number\" not found!");
}

TEST(PcapRead, MagicNumberNotNameMakesACapture) {
    TempDir dir;
    // The default writer puts its magic number first byte D4; the big-endian one starts with A1.
    // Both must be recognised.
    PcapWriter little;  // bytes D4 C3 B2 A1
    little.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {1, 2, 3}, 7));
    CaptureWriter big({.bigEndian = true});  // bytes A1 B2 C3 D4
    big.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {1, 2, 3}, 7));
    ASSERT_EQ(little.bytes[0], 0xD4);
    ASSERT_EQ(big.bytes[0], 0xA1);
    // Eight loads, four names by two byte orders: the extension never matters, and each load holds
    // the three payload bytes.
    for (const char* name : {"CAPTURE.PCAP", "capture.pcapng", "capture.cap", "capture"}) {
        for (const auto* bytes : {&little.bytes, &big.bytes}) {
            BoxSession s;
            ASSERT_TRUE(loadFile(s, dir.write(name, *bytes))) << name;
            EXPECT_EQ(s.LoadedFileType, filetypePCAP) << name;
            EXPECT_TRUE(s.boxes.empty()) << name;
            EXPECT_EQ(s.traceSize(Q), 3) << name;
        }
    }
    // A ".pcap" name holding text is text.
    BoxSession s;
    // A .pcap name over text loads as text with no box, so the content alone picks the reader.
    ASSERT_TRUE(loadFile(s, dir.write("notes.pcap", bytesOf({'Q', ':', ' ', '0', '1'}))));
    EXPECT_EQ(s.LoadedFileType, filetypeTAPLO);
    EXPECT_TRUE(s.boxes.empty());
}

// Two packets through the address and port filters, decoded with the HEX dump.
TEST(PcapDriver, PageOfAFilteredCapture) {
    // Four packets: only q and r pass. others fails the address filter, and telnet, from 1025 to
    // 23, fails the port filter.
    const std::array<uint8_t, 4> master{192, 168, 0, 10}, rtu{192, 168, 0, 20};
    PcapWriter w;
    PacketSpec q = tcpPacket(master, rtu, {0x01, 0x02, 0x03}, 100);
    PacketSpec r = tcpPacket(rtu, master, {0x41, 0x42, 0x0D}, 900);
    r.sport = 502;
    r.dport = 1025;
    // One second later plus 39000 us: 56.789 + 0.250 = 57.039, as ts2 shows.
    r.sec += 1;
    r.usec = 39000;  // 250 ms after the query
    PacketSpec others = tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {9, 9}, 5);
    PacketSpec telnet = tcpPacket(master, rtu, {8, 8}, 6);
    telnet.dport = 23;
    w.add(q).add(others).add(telnet).add(r);

    TempDir dir;
    Session s;
    // UTC times keep the expected lines independent of the machine's time zone.
    s.options.pcap.utcTimes = true;
    s.options.pcap.ipv4Filter = true;
    s.options.pcap.ipv4 = {192, 168, 0, 10};
    s.options.pcap.portFilter = true;
    s.options.pcap.port = 502;
    ASSERT_TRUE(loadFile(s, dir.write("two.pcap", w.bytes)));
    s.selectedProtocol = protocolHEXASCII;
    ASSERT_TRUE(decode(s));

    const std::string summary =
        "MS: .pcap file loaded. IPv4 address filter: 192.168.0.10 port filter: 502 Number of IP packets: 2 "
        "(2 packets skipped by filter)";
    // Frame= counts every frame in the file, skipped ones included, so r is Frame=4, while ID=
    // numbers accepted packets from 0.
    const std::string ts1 =
        "July 03, 2017 at 12:34:56.789 UTC Source: 192.168.0.10:1025      Dest: 192.168.0.20:502       len=3   ID=0 "
        "    Frame=1";
    const std::string ts2 =
        "July 03, 2017 at 12:34:57.039 UTC Source: 192.168.0.20:502       Dest: 192.168.0.10:1025      len=3   ID=1 "
        "    Frame=4";
    // The hex bytes are padded to column 64, then "|    " and the bytes as text with unprintable
    // ones as '.'; 8 characters plus 56 spaces reach 64, and 0x0D shows as '.'.
    const std::string dump1 = "01 02 03" + std::string(56, ' ') + "|    ...";
    const std::string dump2 = "41 42 0D" + std::string(56, ' ') + "|    AB.";
    // The two pages differ in layout: the parsed page uses " " blanks and two trailing spaces on
    // timestamp lines, while the un-parsed page uses empty lines and an extra blank before each
    // timestamp.
    expectLines(pageLines(s), {summary, " ", ts1 + "  ", " ", dump1, " ", ts2 + "  ", " ", dump2, " "}, "parsed");
    expectLines(s.unparsed.lines, {summary, "", "", ts1, "", dump1, "", "", ts2, "", dump2, ""}, "un-parsed");

    // The query line is in the query style and both dumps name their bytes.
    EXPECT_EQ(s.parsed.line(4).front(), markQuery);
    // Only the query's dump begins with the query marker. LineIndex and LineCount tie each dump
    // line to its bytes in the trace: 0..2 and 3..5.
    EXPECT_NE(s.parsed.line(8).front(), markQuery);
    EXPECT_EQ(s.parsed.row(4).LineIndex, 0);
    EXPECT_EQ(s.parsed.row(4).LineCount, 3);
    EXPECT_EQ(s.parsed.row(8).LineIndex, 3);
    EXPECT_EQ(s.parsed.row(8).LineCount, 3);
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    EXPECT_EQ(s.parseStats.totalMessages[R], 1);
    EXPECT_EQ(s.parseStats.rawBytes[Q], 3);
    EXPECT_EQ(s.parseStats.rawBytes[R], 3);
    EXPECT_EQ(s.parseStats.totalBytes, 6);
    EXPECT_DOUBLE_EQ(s.currentTimestamp, s.captureStartTime);
}

TEST(PcapRead, FiltersAndDirections) {
    const std::array<uint8_t, 4> f{192, 168, 0, 10}, a{192, 168, 0, 20}, b{192, 168, 0, 30};
    // The default IPv6 addresses run from FE80::1 to FE80::21A:0:0:2. v6to swaps them, and
    // v6others changes the source to FE80::9, so it names neither endpoint of fe80_1.
    PacketSpec v6from;  // FE80::1 -> FE80::21A:0:0:2
    v6from.ipv6 = true;
    v6from.payload = {0xAA};
    v6from.seq = 50;
    PacketSpec v6to = v6from;
    std::swap(v6to.src6, v6to.dst6);
    v6to.seq = 51;
    PacketSpec v6others = v6from;
    v6others.src6[15] = 9;
    v6others.seq = 52;
    // The third packet, a to b, does not involve f, so an IPv4 filter on f skips it.
    const std::vector<PacketSpec> v4 = {tcpPacket(f, a, {1}, 1), tcpPacket(a, f, {2}, 2), tcpPacket(a, b, {3}, 3)};
    const std::vector<PacketSpec> mixed = {tcpPacket(f, a, {1}, 1), v6from, v6to, v6others};
    const std::array<uint16_t, 8> fe80_1{0xFE80, 0, 0, 0, 0, 0, 0, 1};

    struct Case {
        const char* name;
        std::vector<PacketSpec> packets;
        PcapOptions o;
        const char* directions;
        int filtered;
    };
    std::vector<Case> cases;
    cases.push_back({"no filter: every packet a query", v4, {}, "QQQ", 0});
    {
        PcapOptions o;
        o.ipv4Filter = true;
        o.ipv4 = f;
        // As master, packets from f are queries and packets to f responses; naming f as remote
        // turns both round.
        cases.push_back({"IPv4 filter as master", v4, o, "QR", 1});
        o.filterIsRemote = true;
        cases.push_back({"IPv4 filter as remote", v4, o, "RQ", 1});
        o.filterIsRemote = false;
        // An IPv4 filter alone skips all three IPv6 packets and keeps only f to a.
        cases.push_back({"IPv4 filter alone skips IPv6", mixed, o, "Q", 3});
    }
    {
        PcapOptions o;
        o.ipv6Filter = true;
        o.ipv6 = fe80_1;
        // The IPv6 filter skips the IPv4 packet and v6others, whose addresses are FE80::9 and
        // FE80::21A:0:0:2.
        cases.push_back({"IPv6 filter as master, IPv4 skipped", mixed, o, "QR", 2});
        o.filterIsRemote = true;
        cases.push_back({"IPv6 filter as remote", mixed, o, "RQ", 2});
        o.ipv4Filter = true;
        o.ipv4 = f;
        // With both filters a packet passes if it matches either one. As remote, f to a and v6from
        // become R and v6to Q; only v6others is skipped.
        cases.push_back({"both filters", mixed, o, "RRQ", 1});
    }
    {
        PcapOptions o;
        o.portFilter = true;
        o.port = 1025;  // source port of every packet here
        // The port filter matches either port; every packet here comes from 1025, so all pass, and
        // 20000 matches none.
        cases.push_back({"port filter on the source port", v4, o, "QQQ", 0});
        o.port = 20000;
        cases.push_back({"port filter, no match", v4, o, "", 3});
    }

    for (const auto& c : cases) {
        PcapWriter w;
        for (const auto& p : c.packets) w.add(p);
        Session s;
        s.options.pcap = c.o;
        // readPcapStream reads the capture from any stream given its length, so no file is needed.
        std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
        ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size()))) << c.name;
        EXPECT_EQ(packetDirections(s), c.directions) << c.name;
        EXPECT_EQ(s.pcapImport->filteredPackets, c.filtered) << c.name;
    }
}

TEST(PcapRead, PayloadOffsetsFollowHeaderLengths) {
    struct Case {
        const char* name;
        PacketSpec p;
    };
    // The cases build on one another: each adds headers, options or padding to the one before,
    // while the payload stays the same 12 bytes.
    std::vector<Case> cases;
    PacketSpec p;
    p.payload = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x02};
    cases.push_back({"plain TCP", p});
    p.tcpOptionBytes = 12;  // timestamps
    cases.push_back({"TCP options", p});
    p.ipOptionBytes = 4;  // router alert
    cases.push_back({"IPv4 and TCP options", p});
    p.padding = 6;
    cases.push_back({"Ethernet padding is not payload", p});
    PacketSpec u = p;
    u.tcp = false;
    cases.push_back({"UDP over IPv4 with options", u});
    PacketSpec v6 = p;
    v6.ipv6 = true;
    cases.push_back({"TCP over IPv6 with options", v6});
    v6.tcp = false;
    cases.push_back({"UDP over IPv6", v6});

    for (const auto& c : cases) {
        PcapWriter w;
        w.add(c.p);
        Session s;
        std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
        ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size()))) << c.name;
        // The trace must hold exactly the payload, so IP and TCP header lengths are honoured and
        // Ethernet padding after the IP packet is left out.
        ASSERT_EQ(s.traceSize(Q), static_cast<int32_t>(c.p.payload.size())) << c.name;
        for (size_t i = 0; i < c.p.payload.size(); ++i)
            EXPECT_EQ(s.traceValue(Q, static_cast<int32_t>(i)), c.p.payload[i]) << c.name << " byte " << i;
        ASSERT_EQ(s.pcapImport->packets.size(), 1u);
        EXPECT_EQ(s.pcapImport->packets[0].sport, 1025) << c.name;
        EXPECT_EQ(s.pcapImport->packets[0].dport, 502) << c.name;
    }
}

// Eight frames: an empty TCP segment, ARP and a tagged frame are other traffic (3 filtered). The
// five accepted packets hold 2+2+1+1+1 = 7 bytes, one of them a repeat.
TEST(PcapRead, EmptyOtherAndRepeatedPacketsAreSkipped) {
    PcapWriter w;
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {}, 1));  // header only (an ACK)
    PacketSpec arp;
    arp.etherType = 0x0806;
    arp.payload = {1, 2};
    w.add(arp);
    PacketSpec vlan = arp;
    vlan.etherType = 0x8100;
    w.add(vlan);
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {0x11, 0x12}, 1000));
    // the same bytes of the same stream: a retransmission
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {0x11, 0x12}, 1000));
    PacketSpec udp;
    udp.tcp = false;
    udp.payload = {0x21};
    w.add(udp);
    // Same sequence number, but the reverse direction is another stream, so this is not a
    // retransmission.
    w.add(tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, {0x31}, 1000));  // the same sequence number on another stream
    w.add(tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, {0x41}, 2000));

    Session s;
    std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
    ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size())));
    EXPECT_EQ(s.pcapImport->frames, 8);
    EXPECT_EQ(s.pcapImport->filteredPackets, 3);
    EXPECT_EQ(s.pcapImport->acceptedPackets, 5);
    ASSERT_EQ(s.traceSize(Q), 7);

    s.selectedProtocol = protocolHEXASCII;
    s.LoadedFileType = filetypePCAP;
    ASSERT_TRUE(decode(s));
    ASSERT_GE(s.parsed.lineCount(), 1);
    EXPECT_EQ(pageLines(s)[0],
              "MS: .pcap file loaded. Number of IP packets: 4 (3 packets of other traffic) "
              "(1 retransmitted packets skipped)");
    // Four packets decoded and 5 bytes counted: the repeated segment's 2 bytes stay in the trace
    // but are skipped.
    EXPECT_EQ(s.pcapImport->run.decoded, 4);
    EXPECT_EQ(s.pcapImport->run.retransmissions, 1);
    EXPECT_EQ(s.parseStats.totalBytes, 5);
    std::vector<int32_t> frames;
    for (const auto& p : s.pcapImport->packets)
        if (p.id >= 0) frames.push_back(p.frame);
    // The retransmission, frame 5, gets a negative id; frame numbers count every frame in the
    // file.
    EXPECT_EQ(frames, (std::vector<int32_t>{4, 6, 7, 8}));
}

TEST(PcapRead, ByteRecordsCarryTimeDirectionAndPacketFlag) {
    PcapWriter w;
    PacketSpec a = tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {1, 2, 3}, 1);
    PacketSpec b = tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {4, 5}, 2);
    // btime is milliseconds from the first packet, cut rather than rounded: 1999 us gives 1.
    b.usec = a.usec + 1999;  // 1 ms later (microseconds are cut to ms)
    w.add(a).add(b);
    Session s;
    std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
    ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size())));
    struct Expect {
        int btime;
        directionType dir;
        int errorBits;
    };
    // The first byte of each packet carries direction Q and flag bits 16; the bytes after it read
    // U with no flags. trapFileIdx equals the position in the trace.
    const Expect e[5] = {{0, Q, 16}, {0, U, 0}, {0, U, 0}, {1, Q, 16}, {1, U, 0}};
    for (int32_t i = 0; i < 5; ++i) {
        const byteRecord& r = s.traceByte(Q, i);
        EXPECT_EQ(r.btime, e[i].btime) << i;
        EXPECT_EQ(r.dir, e[i].dir) << i;
        EXPECT_EQ(r.errorBits, e[i].errorBits) << i;
        EXPECT_EQ(r.trapFileIdx, i);
    }
    EXPECT_EQ(s.parseStats.rawBytes[Q], 5);
    int32_t n;
    // packetRunEnd returns the last index of the packet holding the given byte and that packet's
    // number in n. From 0 it gives 2 in packet 0, from 4 it gives 4 in packet 1, and at 5, past
    // the five bytes, it gives -1.
    EXPECT_EQ(packetRunEnd(s, 0, n), 2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(packetRunEnd(s, 4, n), 4);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(packetRunEnd(s, 5, n), -1);
}

TEST(PcapRead, LongRecordsAreReadWholeAndACutRecordEndsTheCapture) {
    PcapWriter w;
    PacketSpec big;
    big.tcp = false;
    big.payload.assign(60000, 0x5A);
    // 60000 payload bytes plus 20000 of padding make one record far larger than a typical read.
    big.padding = 20000;  // an 80 074-byte record
    w.add(big);
    PacketSpec after = tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {0xC1, 0xC2}, 9);
    w.add(after);
    const size_t whole = w.bytes.size();
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {0xD1, 0xD2, 0xD3}, 10));
    // The third record is cut 30 bytes in; the load still succeeds with the first two packets,
    // 60000 + 2 bytes.
    w.bytes.resize(whole + 30);  // the file ends inside the third record

    TempDir dir;
    Session s;
    ASSERT_TRUE(loadFile(s, dir.write("long.pcap", w.bytes)));
    ASSERT_EQ(s.traceSize(Q), 60002);
    EXPECT_EQ(s.traceValue(Q, 59999), 0x5A);
    EXPECT_EQ(s.traceValue(Q, 60000), 0xC1);
    EXPECT_EQ(s.traceValue(Q, 60001), 0xC2);
    EXPECT_EQ(s.pcapImport->packets.size(), 2u);
}

// A frame split over two TCP segments, as a Modbus TCP response often is.
TEST(PcapDriver, MessageSplitOverTwoPacketsIsDecodedOnce) {
    PcapWriter w;
    // The header's length field is 7, so the frame is 6 + 7 = 13 bytes. a brings 8 and b the other
    // 5, and their sequence numbers run on (1 + 8 = 9), so the stream has no gap.
    PacketSpec a = tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, {0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x03}, 1);
    PacketSpec b = tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, {0x04, 0x00, 0x0A, 0x00, 0x0B}, 9);
    b.usec += 5000;
    // A last frame that never completes: its header asks for 16 bytes.
    PacketSpec c = tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, {0x00, 0x02, 0x00, 0x00, 0x00, 0x10, 0x01, 0x03}, 14);
    w.add(a).add(b).add(c);
    Session s;
    s.options.pcap.utcTimes = true;
    std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
    ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size())));
    s.LoadedFileType = filetypePCAP;

    ScriptedDecoder dec(s);
    parsePcapTrace(s, dec);
    // The driver is run directly here, not through decode, so locateErrors is called to set the
    // row error marks and ranges asserted below.
    s.locateErrors();
    ASSERT_EQ(dec.calls.size(), 3u);
    EXPECT_EQ(dec.calls[0].first, 0);
    EXPECT_EQ(dec.calls[0].last, 7);
    EXPECT_EQ(dec.calls[1].first, 0);
    // The first call saw only bytes 0..7 and returned -1, so the driver appended the next packet
    // of the stream and called again with 0..12.
    EXPECT_EQ(dec.calls[1].last, 12);  // the second packet appended
    EXPECT_EQ(dec.calls[2].first, 13);
    EXPECT_EQ(dec.calls[2].last, 20);  // the capture's last byte
    EXPECT_EQ(dec.begins, 1);
    EXPECT_EQ(dec.ends, 1);

    const std::string ts =
        "July 03, 2017 at 12:34:56.789 UTC Source: 10.0.0.2:1025          Dest: 10.0.0.1:502           len=8   ID=0 "
        "    Frame=1";
    const std::string ts3 =
        "July 03, 2017 at 12:34:56.789 UTC Source: 10.0.0.2:1025          Dest: 10.0.0.1:502           len=8   ID=2 "
        "    Frame=3";
    const std::string frame = "00 01 00 00 00 07 01 03 04 00 0A 00 0B" + std::string(22, ' ') + "frame";
    // The last frame never completes: at the end of the capture its bytes are one extraneous block.
    expectLines(pageLines(s), {"MS: .pcap file loaded. Number of IP packets: 3", " ", ts + "  ", " ", frame, " ",
                               ts3 + "  ", " ", "00 02 00 00 00 10 01 03   (extraneous:8)", " "});
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    EXPECT_EQ(s.parseStats.totalMessages[X], 1);
    // The second segment's first byte keeps its packet flag and marks the frame line.
    EXPECT_EQ(s.traceByte(Q, 0).errorBits, 0);
    // Byte 8 is b's first byte: a packet start inside a message keeps its flag, and the frame's
    // row is marked as having an error.
    EXPECT_EQ(s.traceByte(Q, 8).errorBits, errFirstByteOfPacket);
    EXPECT_TRUE(s.parsed.row(4).HasError);
    ASSERT_EQ(s.parsed.ranges().back().role, BackgroundRole::Error);
    // One column for the marker plus three per byte for bytes 0..7 puts the error range on byte
    // 8's cell.
    EXPECT_EQ(s.parsed.ranges().back().firstCol, 1 + 3 * 8);  // after the query marker
}

// Decoded lines of a pcap run: the summary, timestamp and blank lines left out.
std::vector<std::string> decodedLines(const Session& s) {
    std::vector<std::string> out;
    // Every capture here dates from July 2017, so lines starting "July " are the timestamp lines.
    for (const auto& l : rtrimmed(pageLines(s)))
        if (!l.empty() && l.rfind("MS: ", 0) != 0 && l.rfind("July ", 0) != 0) out.push_back(l);
    return out;
}

// Decodes a Modbus/TCP capture whose master is 10.0.0.1.
void decodeModbusCapture(Session& s, const PcapWriter& w) {
    s.options.pcap.ipv4Filter = true;
    s.options.pcap.ipv4 = {10, 0, 0, 1};
    s.options.modbus.encoding = ModbusTCP;
    std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
    ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size())));
    s.LoadedFileType = filetypePCAP;
    selectProtocol(s, protocolMODBUS);
    ASSERT_TRUE(decode(s));
}

PacketSpec tcpPort(std::array<uint8_t, 4> src, uint16_t sport, std::array<uint8_t, 4> dst, uint16_t dport,
                   std::vector<uint8_t> payload, uint32_t seq) {
    PacketSpec p = tcpPacket(src, dst, std::move(payload), seq);
    p.sport = sport;
    p.dport = dport;
    return p;
}

std::string H(std::string hex, const std::string& text) {
    // Pads the hex column to 27 characters and always leaves at least two spaces before the text;
    // "00 07 00 00 00 06" (17 characters) gets 10.
    hex.resize(std::max<size_t>(27, hex.size() + 2), ' ');
    return hex + text;
}
// A continuation line with an empty hex column.
const std::string qty1 = std::string(27, ' ') + "Qty 1 of 16-bit integer registers";
const std::string read3 = "Read Output (Holding) Registers";

// The answers are paired by connection, not by unit or transaction. A's reply reads register 0
// ("0: 17", 0x11), and B's reads register 10 from its own query ("10: 34", 0x22).
TEST(PcapModbus, TwoServersWithTheSameUnitAnswerTheirOwnQueries) {
    // Both servers are unit 1 and both queries carry transaction 7; the answers cross.
    const std::array<uint8_t, 4> client{10, 0, 0, 1}, a{10, 0, 0, 2}, b{10, 0, 0, 3};
    PcapWriter w;
    w.add(tcpPort(client, 1025, a, 502, bytesOf({0, 7, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1}), 100));
    w.add(tcpPort(client, 1026, b, 502, bytesOf({0, 7, 0, 0, 0, 6, 1, 4, 0, 10, 0, 1}), 200));
    w.add(tcpPort(a, 502, client, 1025, bytesOf({0, 7, 0, 0, 0, 5, 1, 3, 2, 0, 0x11}), 500));
    w.add(tcpPort(b, 502, client, 1026, bytesOf({0, 7, 0, 0, 0, 5, 1, 4, 2, 0, 0x22}), 600));
    Session s;
    decodeModbusCapture(s, w);
    const std::string tcp7 = "TCP header: transaction: 0007, length: ";
    expectLines(decodedLines(s),
                {H("00 07 00 00 00 06", tcp7 + "6"), H("01 03 00 00 00 01", "Query:  RTU: 1 FC: 3 " + read3 + " Start: 0 Count: 1"),
                 H("00 07 00 00 00 06", tcp7 + "6"), H("01 04 00 0A 00 01", "Query:  RTU: 1 FC: 4 Read Input Registers Start: 10 Count: 1"),
                 H("00 07 00 00 00 05", tcp7 + "5"), H("01 03 02", "Resp: RTU: 1 FC: 3 " + read3 + ".  LEN: 2"), qty1,
                 H("00 11", "0: 17"),
                 H("00 07 00 00 00 05", tcp7 + "5"), H("01 04 02", "Resp: RTU: 1 FC: 4 Read Input Registers.  LEN: 2"), qty1,
                 H("00 22", "10: 34")});
    EXPECT_EQ(s.pcapImport->connections, 2);
}

TEST(PcapModbus, ResponseCutByAnotherConnectionsPacketOutOfOrderAndUnasked) {
    const std::array<uint8_t, 4> client{10, 0, 0, 1}, a{10, 0, 0, 2}, b{10, 0, 0, 3};
    PcapWriter w;
    // Two pipelined queries to A: transaction 1 for register 0, 2 for register 5.
    w.add(tcpPort(client, 1025, a, 502,
                  bytesOf({0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 6, 1, 3, 0, 5, 0, 1}), 100));
    // A answers transaction 2 first, cut after its unit byte ...
    w.add(tcpPort(a, 502, client, 1025, bytesOf({0, 2, 0, 0, 0, 5, 1}), 500));
    // ... B, on its own connection, answers a query it was never sent ...
    w.add(tcpPort(b, 502, client, 1026, bytesOf({0, 9, 0, 0, 0, 5, 1, 3, 2, 0, 0x33}), 900));
    // ... and A's next segment ends transaction 2 and carries transaction 1.
    w.add(tcpPort(a, 502, client, 1025, bytesOf({3, 2, 0, 0x22, 0, 1, 0, 0, 0, 5, 1, 3, 2, 0, 0x11}), 507));
    Session s;
    decodeModbusCapture(s, w);
    const std::string resp = "Resp: RTU: 1 FC: 3 " + read3;
    // Pairing goes by transaction within the connection. Transaction 2 takes register 5 ("5: 34")
    // and transaction 1 register 0. B's reply has no query on its connection and prints the poll
    // notice with its data unparsed.
    expectLines(decodedLines(s),
                {H("00 01 00 00 00 06", "TCP header: transaction: 0001, length: 6"),
                 H("01 03 00 00 00 01", "Query:  RTU: 1 FC: 3 " + read3 + " Start: 0 Count: 1"),
                 H("00 02 00 00 00 06", "TCP header: transaction: 0002, length: 6"),
                 H("01 03 00 05 00 01", "Query:  RTU: 1 FC: 3 " + read3 + " Start: 5 Count: 1"),
                 H("00 09 00 00 00 05", "TCP header: transaction: 0009, length: 5"), H("01 03 02", resp),
                 "Poll not in datastream, cannot parse!", "00 33",
                 H("00 02 00 00 00 05", "TCP header: transaction: 0002, length: 5"), H("01 03 02", resp + ".  LEN: 2"),
                 qty1, H("00 22", "5: 34"),
                 H("00 01 00 00 00 05", "TCP header: transaction: 0001, length: 5"), H("01 03 02", resp + ".  LEN: 2"),
                 qty1, H("00 11", "0: 17")});
    EXPECT_EQ(s.parseStats.totalMessages[X], 0);
    // The cut message was put together in element R; the first byte of A's
    // second segment keeps its packet flag and marks its cell.
    int32_t unitLine = -1;
    for (int32_t i = 0; i < s.parsed.lineCount() && unitLine < 0; ++i)
        if (OutputPage::plainText(s.parsed.line(i)).rfind("01 03 02  ", 0) == 0 && s.parsed.row(i).Dir == R) unitLine = i;
    ASSERT_GE(unitLine, 0);
    const byteRecord& cut = s.traceByte(R, s.parsed.row(unitLine).LineIndex + 1);
    EXPECT_EQ(cut.errorBits, errFirstByteOfPacket);
    // 24 query bytes, then A's first 7 and B's 11: the byte after the unit is capture byte 42, A's
    // second segment's first byte, and the copy in R keeps that origin.
    EXPECT_EQ(cut.trapFileIdx, 24 + 7 + 11);  // its place in the capture's trace
    EXPECT_TRUE(s.parsed.row(unitLine).HasError);
}

TEST(PcapDriver, AGapInTheStreamEndsItsPendingMessage) {
    // The first frame asks for 4 more bytes; the stream's next segment does not follow on from it.
    PcapWriter w;
    // The header asks for 6 + 4 = 10 bytes and 7 arrive. The next segment starts at 50, not 8, so
    // the pending bytes go out as one extraneous block.
    w.add(tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, bytesOf({0, 1, 0, 0, 0, 4, 0xAA}), 1));
    w.add(tcpPacket({10, 0, 0, 2}, {10, 0, 0, 1}, bytesOf({0, 2, 0, 0, 0, 1, 0xBB}), 50));
    Session s;
    std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
    ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size())));
    ScriptedDecoder dec(s);
    parsePcapTrace(s, dec);
    // The second segment's frame, 6 + 1 bytes, is whole; both frame lines put their label at
    // column 60.
    expectLines(decodedLines(s), {"00 01 00 00 00 04 AA   (extraneous:7)", "00 02 00 00 00 01 BB" + std::string(40, ' ') + "frame"});
}

TEST(PcapDriver, MessagesInsideAPacketTakeThePacketsDirection) {
    // Two pipelined Modbus/TCP read requests in one segment from the master.
    PcapWriter w;
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2},
                    {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x02,
                     0x00, 0x02, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0x00, 0x10, 0x00, 0x01},
                    1));
    Session s;
    decodeModbusCapture(s, w);
    int queries = 0;
    for (const auto& line : pageLines(s)) {
        if (line.find("Query:") != std::string::npos) ++queries;
        EXPECT_EQ(line.find("too short"), std::string::npos) << line;
    }
    EXPECT_EQ(queries, 2);
    // The second request starts at byte 12 inside the packet, with no packet-start flag, yet it
    // decodes as a whole query in the packet's direction.
    EXPECT_EQ(s.traceByte(Q, 12).dir, Q);
    EXPECT_EQ(s.parseStats.shortMessages, 0);
}

TEST(PcapDriver, ExtraneousAndUnrecognisedBytes) {
    PcapWriter w;
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {1, 2, 3, 4, 5}, 1));
    w.add(tcpPacket({10, 0, 0, 1}, {10, 0, 0, 2}, {6, 7}, 6));
    std::string bytes(w.bytes.begin(), w.bytes.end());
    {
        // Two leading bytes at a time: 2 + 2 + 1 of the first packet, 2 of the second.
        Session s;
        std::istringstream in(bytes);
        ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(bytes.size())));
        RefusingDecoder dec(s, 2);
        parsePcapTrace(s, dec);
        EXPECT_EQ(s.parseStats.totalMessages[X], 4);
        EXPECT_EQ(s.parseStats.protoBytes[X], 7);
        const auto lines = rtrimmed(pageLines(s));
        // Each block takes four page lines (timestamp, blank, dump, blank) after the summary and a
        // blank, so the blocks sit at 4, 8, 12 and 16.
        EXPECT_EQ(lines[4], "01 02   (extraneous:2)");
        EXPECT_EQ(lines[8], "03 04   (extraneous:2)");
        EXPECT_EQ(lines[12], "05   (extraneous:1)");
        EXPECT_EQ(lines[16], "06 07   (extraneous:2)");
    }
    {
        // Nothing recognised: the rest of each packet is one block.
        Session s;
        std::istringstream in(bytes);
        ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(bytes.size())));
        // With no bytes named extraneous and nothing recognised, the driver takes the rest of the
        // packet as one block, so each packet gives a single block.
        RefusingDecoder dec(s, 0);
        parsePcapTrace(s, dec);
        EXPECT_EQ(s.parseStats.totalMessages[X], 2);
        const auto lines = rtrimmed(pageLines(s));
        EXPECT_EQ(lines[4], "01 02 03 04 05   (extraneous:5)");
        EXPECT_EQ(lines[8], "06 07   (extraneous:2)");
        // The "Un-Parsed" page still shows every byte.
        EXPECT_EQ(s.unparsed.lines[5], "01 02 03 04 05" + std::string(50, ' ') + "|    .....");
    }
}

// Times beyond 24.8 days from the start (and before it) keep their true date.
TEST(PcapDriver, PacketTimesSpanningYears) {
    PcapWriter w;
    // A header whose length field is 0 makes a whole 6-byte frame for ScriptedDecoder; the
    // sequence numbers 1, 7 and 13 run on.
    const std::vector<uint8_t> frame6{0, 0, 0, 0, 0, 0};  // a whole frame for the scripted decoder
    PacketSpec a = tcpPacket({10, 0, 0, 3}, {10, 0, 0, 8}, frame6, 1);
    a.sec = 1097501938;  // 2004-10-11 13:38:58
    a.usec = 504000;
    PacketSpec b = tcpPacket({10, 0, 0, 3}, {10, 0, 0, 8}, frame6, 7);
    b.sec = 1178150400 + 3600;  // 2007-05-03 01:00:00
    b.usec = 7000;
    PacketSpec c = tcpPacket({10, 0, 0, 3}, {10, 0, 0, 8}, frame6, 13);
    c.sec = 1097501938 - 86400;  // a day before the start
    c.usec = 0;
    w.add(a).add(b).add(c);
    Session s;
    s.options.pcap.utcTimes = true;
    std::istringstream in(std::string(w.bytes.begin(), w.bytes.end()));
    ASSERT_TRUE(readPcapStream(s, in, static_cast<int64_t>(w.bytes.size())));
    // About 934 days in milliseconds is beyond int32's range of about 24.8 days, so btime
    // saturates. c lies a day and 0.504 s before the start, giving -86400000 - 504.
    EXPECT_EQ(s.traceByte(Q, 6).btime, maxInt32);  // saturated
    EXPECT_EQ(s.traceByte(Q, 12).btime, -86400000 - 504);

    ScriptedDecoder dec(s);
    parsePcapTrace(s, dec);
    const auto lines = pageLines(s);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 32), "October 11, 2004 at 13:38:58.504");
    // Days since 1899-12-30: 2004-10-11 is day 38271, 2007-05-03 day 39205, 2004-10-10 day 38270.
    ASSERT_EQ(dec.calls.size(), 3u);
    // The decoder's timestamp is days since 1899-12-30 plus the fraction of the day. It follows
    // each packet's true time, not its saturated btime.
    EXPECT_NEAR(dec.calls[0].timestamp, 38271 + (13 * 3600 + 38 * 60 + 58.504) / 86400.0, 1e-9);
    EXPECT_NEAR(dec.calls[1].timestamp, 39205 + 3600.007 / 86400.0, 1e-9);
    EXPECT_NEAR(dec.calls[2].timestamp, 38270 + (13 * 3600 + 38 * 60 + 58.0) / 86400.0, 1e-9);
    // After the run the session's timestamp is back at the first packet's time.
    EXPECT_NEAR(s.currentTimestamp, 38271 + (13 * 3600 + 38 * 60 + 58.504) / 86400.0, 1e-9);

    // With the HEX dump every packet is a message with its own timestamp line.
    s.selectedProtocol = protocolHEXASCII;
    s.LoadedFileType = filetypePCAP;
    ASSERT_TRUE(decode(s));
    const auto hex = pageLines(s);
    // The summary and a blank, then four lines per packet (timestamp, blank, dump, blank): 2 + 3 ×
    // 4 = 14, with timestamps at 2, 6 and 10.
    ASSERT_EQ(hex.size(), 14u);
    EXPECT_EQ(hex[6].substr(0, 29), "May 03, 2007 at 01:00:00.007 ");
    EXPECT_EQ(hex[10].substr(0, 33), "October 10, 2004 at 13:38:58.000 ");
}

TEST(PcapCli, FilterFlagsAndUnparsedPage) {
    const std::array<uint8_t, 4> f{192, 168, 0, 10}, a{192, 168, 0, 20};
    PcapWriter w;
    w.add(tcpPacket(f, a, {0x30, 0x31}, 1));
    PacketSpec v6;
    v6.ipv6 = true;
    v6.payload = {0x32};
    v6.seq = 2;
    w.add(v6);
    TempDir dir;
    const std::string path = dir.write("cli.pcap", w.bytes);

    // One empty input stream serves all three runs.
    std::istringstream in;
    std::ostringstream out, err;
    // The flags set the IPv4 filter as remote and the port filter, so the IPv6 packet is skipped.
    // --unparsed writes the un-parsed page with its empty lines.
    ASSERT_EQ(runCli({"decode", "-p", "HEX", "--no-settings", "--pcap-time", "utc", "--pcap-ipv4", "192.168.0.10",
                      "--pcap-role", "remote", "--pcap-port", "1025", "--unparsed", path},
                     in, out, err),
              0)
        << err.str();
    const std::string ts = "July 03, 2017 at 12:34:56.789 UTC Source: 192.168.0.10:1025      Dest: 192.168.0.20:502 "
                           "      len=2   ID=0     Frame=1";
    expectLines(splitTextLines(out.str()),
                {"MS: .pcap file loaded. IPv4 address filter: 192.168.0.10 port filter: 1025 Number of IP packets: 1 "
                 "(1 packets skipped by filter)",
                 "", "", ts, "", "30 31" + std::string(59, ' ') + "|    01", ""});

    std::ostringstream out6, err6;
    // The IPv6 filter names the destination address, so only the IPv6 packet passes. The address
    // prints uncompressed and uppercase, bracketed before its port.
    ASSERT_EQ(runCli({"decode", "-p", "HEX", "--no-settings", "--pcap-time", "utc", "--pcap-ipv6", "fe80::21a:0:0:2",
                      path},
                     in, out6, err6),
              0)
        << err6.str();
    const auto lines = splitTextLines(out6.str());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "MS: .pcap file loaded. IPv6 address filter: FE80:0:0:0:21A:0:0:2 Number of IP packets: 1 "
              "(1 packets skipped by filter)");
    EXPECT_EQ(lines[2], "July 03, 2017 at 12:34:56.789 UTC Source: [FE80:0:0:0:0:0:0:1]:1025 Dest: "
                        "[FE80:0:0:0:21A:0:0:2]:502 len=1   ID=0     Frame=2  ");

    // A refused capture: one line naming the file, and a failure status.
    std::ostringstream outBad, errBad;
    const std::string bad = dir.write("bad.pcap", PcapWriter(0xA1B2C3D4, 105).bytes);
    // A refused capture exits with status 2, writes one line to the error stream with the path and
    // reason, and nothing to the output.
    EXPECT_EQ(runCli({"decode", "-p", "HEX", "--no-settings", bad}, in, outBad, errBad), 2);
    EXPECT_EQ(errBad.str(), "pexiton: " + bad + ": link type 105 is not supported\n");
    EXPECT_EQ(outBad.str(), "");
}

}  // namespace
}  // namespace pex::test
