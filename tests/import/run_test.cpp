// What a decode run does with a capture's packets: other traffic left out
// without a filter, retransmissions judged per stream by sequence range, the
// Modbus framing of each packet, frame numbers and the clock of capture
// times. Each capture is decoded kept in memory (the window) and streamed
// (the command line); the two pages must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "cli/cli.h"
#include "core/session.h"
#include "import/filetype_pcap_io.h"
#include "shell/commands.h"
#include "tests/import/capture_writer.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// Tests build pcap captures in memory from packet specs and decode them, checking each run's
// summary line and counting marked lines on the page. `segment`, `readQuery` and `readAnswer` make
// Modbus/TCP traffic between `client` and `server`, and `captureOf` writes it in order.
// `decodeCapture` decodes each capture twice, kept and streamed, and requires the two pages to
// match. The command-line tests go through `cli` with an empty stdin. `ZoneScope` pins the time
// zone so that the local-time lines are fixed.
const std::array<uint8_t, 4> client{10, 0, 0, 1}, server{10, 0, 0, 2};

// Direction decides which side owns port 502, so every segment belongs to a connection between
// client port `clientPort` and server port 502. The default 1025 means two connections differ only
// when a caller passes another client port. `seq` is the TCP sequence number of the payload's
// first byte.
PacketSpec segment(bool toServer, std::vector<uint8_t> payload, uint32_t seq, uint16_t clientPort = 1025) {
    PacketSpec p;
    p.src4 = toServer ? client : server;
    p.dst4 = toServer ? server : client;
    p.sport = toServer ? clientPort : 502;
    p.dport = toServer ? 502 : clientPort;
    p.payload = std::move(payload);
    p.seq = seq;
    return p;
}

// Modbus/TCP: a read of one holding register and its answer.
std::vector<uint8_t> readQuery(uint8_t transaction, uint8_t reg) {
    // 12 bytes: the transaction in byte 1, protocol 0, a length of 6 covering unit 1, function 3,
    // start register `reg` and a count of 1.
    return {0, transaction, 0, 0, 0, 6, 1, 3, 0, reg, 0, 1};
}
std::vector<uint8_t> readAnswer(uint8_t transaction, uint8_t value) {
    // 11 bytes: length 5 covers unit 1, function 3, byte count 2 and the register value in the
    // last byte.
    return {0, transaction, 0, 0, 0, 5, 1, 3, 2, 0, value};
}

// The packets' order becomes their frame order in the file.
std::vector<uint8_t> captureOf(const std::vector<PacketSpec>& packets) {
    PcapWriter w;
    for (const auto& p : packets) w.add(p);
    return w.bytes;
}

// The page of a capture decoded with the protocol, kept and streamed. With
// `late`, the streamed session chooses the protocol only after reading the file.
std::vector<std::string> decodeCapture(const std::vector<uint8_t>& capture, supported_protocols p,
                                       const Options& o = {}, bool late = false) {
    // Indexed by `keep`: `pages[true]` is the kept decode and `pages[false]` the streamed one.
    std::vector<std::string> pages[2];
    for (bool keep : {true, false}) {
        Session s;
        s.options = o;
        // UTC times are forced so that the page does not depend on the host's zone.
        s.options.pcap.utcTimes = true;
        s.keepTrace = keep;
        // With `late`, the file is read while hex-ASCII is selected, and the real protocol is
        // chosen only afterwards.
        selectProtocol(s, late ? protocolHEXASCII : p);
        EXPECT_TRUE(readPcapMemory(s, capture));
        s.LoadedFileType = filetypePCAP;
        selectProtocol(s, p);
        EXPECT_TRUE(decode(s));
        pages[keep] = rtrimmed(pageLines(s));
    }
    // Any difference between the two decodes fails the test, and the kept page is returned.
    expectLines(pages[false], pages[true], "streamed against kept");
    return pages[true];
}

// Each line counts at most once, however often `text` occurs in it.
int linesWith(const std::vector<std::string>& page, const std::string& text) {
    int n = 0;
    for (const auto& l : page) n += l.find(text) != std::string::npos;
    return n;
}

TEST(CaptureRun, RetransmissionsAreJudgedPerStreamBySequenceRange) {
    const auto q1 = readQuery(1, 10), q2 = readQuery(2, 20);
    const auto r1 = readAnswer(1, 0x11), r2 = readAnswer(2, 0x22);
    // FC 23: read register 0, write register 16 with 42, in one exchange.
    const std::vector<uint8_t> rw{0, 9, 0, 0, 0, 0x0D, 1, 0x17, 0, 0, 0, 1, 0, 0x10, 0, 1, 2, 0, 0x2A};
    const std::vector<uint8_t> rwAnswer{0, 9, 0, 0, 0, 5, 1, 0x17, 2, 0, 7};
    // q1 sent at 100 covers 100..111, so `overlap` sent at 106 repeats 6 delivered bytes
    // (106..111) and then carries all 12 bytes of q2.
    std::vector<uint8_t> overlap(q1.begin() + 6, q1.end());  // the second half of q1, then q2
    overlap.insert(overlap.end(), q2.begin(), q2.end());
    // A 4-byte head and an 8-byte tail of q1; the tail starts 4 bytes after the head's sequence
    // number.
    std::vector<uint8_t> q1Head(q1.begin(), q1.begin() + 4), q1Tail(q1.begin() + 4, q1.end());

    struct Case {
        const char* name;
        std::vector<PacketSpec> packets;
        int queries, answers;
        const char* summaryTail;
    };
    // The wrap case: q1 at 0xFFFFFFFA spans 6 bytes before the wrap and 6 after it, so q2 begins
    // at 6. The tail at 0xFFFFFFFA+4 = 0xFFFFFFFE and the head at 0xFFFFFFFA both fall inside
    // bytes already delivered, so they are the 2 skipped packets. In the late-arrival case, q1 at
    // 100..111 was never delivered before q2 at 112, so it counts as new.
    const Case cases[] = {
        {"a retransmission after other packets",
         {segment(true, q1, 100), segment(false, r1, 500), segment(true, q2, 112), segment(false, r2, 511),
          segment(true, q1, 100)},
         2, 2, " Number of IP packets: 4 (1 retransmitted packets skipped)"},
        {"the same sequence number in both directions",
         {segment(true, rw, 1000), segment(false, rwAnswer, 1000)}, 1, 1, " Number of IP packets: 2"},
        {"the same sequence number on another connection",
         {segment(true, q1, 100), segment(true, q1, 100, 1026)}, 2, 0, " Number of IP packets: 2"},
        {"a segment overlapping delivered bytes delivers its new ones",
         {segment(true, q1, 100), segment(true, overlap, 106)}, 2, 0,
         " Number of IP packets: 2 (6 bytes of overlapping segments sent before skipped)"},
        {"a segment that arrives late is no repeat",
         {segment(true, q2, 112), segment(true, q1, 100)}, 2, 0, " Number of IP packets: 2"},
        {"sequence numbers wrap",
         {segment(true, q1, 0xFFFFFFFA), segment(true, q2, 6), segment(true, q1Tail, 0xFFFFFFFE),
          segment(true, q1Head, 0xFFFFFFFA)},
         2, 0, " Number of IP packets: 2 (2 retransmitted packets skipped)"},
    };
    // Every case also requires no "Poll not in datastream" or "extraneous" lines, so the skipped
    // bytes are not shown as stream errors.
    for (const auto& c : cases) {
        const auto page = decodeCapture(captureOf(c.packets), protocolMODBUS);
        ASSERT_FALSE(page.empty()) << c.name;
        EXPECT_NE(page[0].find(c.summaryTail), std::string::npos) << c.name << ": " << page[0];
        EXPECT_EQ(linesWith(page, "Query:  RTU: 1"), c.queries) << c.name;
        EXPECT_EQ(linesWith(page, "Resp: RTU: 1"), c.answers) << c.name;
        EXPECT_EQ(linesWith(page, "Poll not in datastream"), 0) << c.name;
        EXPECT_EQ(linesWith(page, "extraneous"), 0) << c.name;
    }
}

// One capture serves every case: a Modbus query, a UDP datagram on port 3702, a request to port
// 80, an empty segment from port 502, an ARP frame and the Modbus answer, six frames in all.
TEST(CaptureRun, OtherTrafficIsLeftOutWithoutAFilter) {
    PacketSpec discovery;  // WS-Discovery
    discovery.tcp = false;
    discovery.src4 = {10, 0, 0, 5};
    discovery.dst4 = {239, 255, 255, 250};
    discovery.sport = discovery.dport = 3702;
    for (char c : std::string("<?xml version=\"1.0\"?><Probe/>")) discovery.payload.push_back(static_cast<uint8_t>(c));
    PacketSpec web = segment(true, {'G', 'E', 'T', ' ', '/'}, 7);
    web.dport = 80;
    // From port 502 but with no payload; the Modbus run still reports 4 packets of other traffic,
    // not 3.
    PacketSpec ack = segment(false, {}, 600);  // no payload
    PacketSpec arp;
    // An ARP etherType, so this frame carries no IP packet.
    arp.etherType = 0x0806;
    arp.payload = {1, 2};
    const auto capture = captureOf({segment(true, readQuery(1, 10), 100), discovery, web, ack, arp,
                                    segment(false, readAnswer(1, 0x11), 500)});
    const std::string loaded = "MS: .pcap file loaded.";
    const std::string ports = " Direction inferred from ports (to 502: query, from 502: response).";

    struct Case {
        const char* name;
        supported_protocols protocol;
        PcapOptions filters;
        std::string summary;
        // Counted by " Source: " lines, one per decoded packet.
        int packets;  // timestamp lines
    };
    // With a port filter on 3702, the UDP datagram is the only packet decoded, and it is framed as
    // RTU since it has no MBAP header.
    PcapOptions port3702;
    port3702.portFilter = true;
    port3702.port = 3702;
    PcapOptions master;
    master.ipv4Filter = true;
    master.ipv4 = client;
    const Case cases[] = {
        {"Modbus: port 502 only", protocolMODBUS, {},
         loaded + ports + " Number of IP packets: 2 (4 packets of other traffic) Modbus framing: Modbus/TCP (MBAP "
                          "header) in 2 packets.",
         2},
        {"IEC 104: nothing on port 2404", protocolIEC104, {},
         loaded + " Direction inferred from ports (to 2404: query, from 2404: response). Number of IP packets: 0 "
                  "(6 packets of other traffic)",
         0},
        {"a protocol without a port decodes every payload", protocolHEXASCII, {},
         loaded + " Number of IP packets: 4 (2 packets of other traffic)", 4},
        {"a port filter", protocolMODBUS, port3702,
         loaded + " port filter: 3702" + ports +
             " Number of IP packets: 1 (5 packets skipped by filter) Modbus framing: RTU in 1 packets without an "
             "MBAP header.",
         1},
        {"an address filter", protocolMODBUS, master,
         loaded + " IPv4 address filter: 10.0.0.1 Number of IP packets: 3 (3 packets skipped by filter) Modbus "
                  "framing: Modbus/TCP (MBAP header) in 2 packets, RTU in 1 packets without an MBAP header.",
         3},
    };
    for (const auto& c : cases) {
        Options o;
        o.pcap = c.filters;
        const auto page = decodeCapture(capture, c.protocol, o);
        ASSERT_FALSE(page.empty()) << c.name;
        EXPECT_EQ(page[0], c.summary) << c.name;
        EXPECT_EQ(linesWith(page, " Source: "), c.packets) << c.name;
    }
    // A protocol chosen after a streamed import was read: the run's counts come from the file again.
    EXPECT_EQ(decodeCapture(capture, protocolMODBUS, {}, true)[0], cases[0].summary);
}

TEST(CaptureRun, ModbusFramingOfEachPacket) {
    // Reads 10 registers from 0: it looks like an MBAP header whose ADU runs past the segment.
    const std::vector<uint8_t> rtuQuery{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
    const std::vector<uint8_t> rtuAnswer{0x01, 0x03, 0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,
                                         0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09, 0xCD, 0x51};
    std::vector<uint8_t> pipelined = readQuery(2, 20);
    const auto q3 = readQuery(3, 30);
    pipelined.insert(pipelined.end(), q3.begin(), q3.end());
    const auto a2 = readAnswer(2, 0x22);
    // a2 split after its 7th byte: the head ends with the unit id, and the tail is sent at 500+7 =
    // 507, right after it.
    const std::vector<uint8_t> a2Head(a2.begin(), a2.begin() + 7), a2Tail(a2.begin() + 7, a2.end());

    struct Case {
        const char* name;
        std::vector<PacketSpec> packets;
        ModbusEncodingType stored;
        int tcpHeaders, crcLines;
        const char* framing;
    };
    // Each case's `stored` encoding is the opposite of what the packets carry, so the framing
    // comes from each packet and not from the options. The third case expects 4 TCP header lines:
    // two queries from one segment and two answers, one of them split over two segments.
    const Case cases[] = {
        {"Modbus/TCP whatever the stored encoding",
         {segment(true, readQuery(1, 10), 100), segment(false, readAnswer(1, 0x11), 500)}, ModbusRTU, 2, 0,
         " Modbus framing: Modbus/TCP (MBAP header) in 2 packets."},
        {"RTU carried over TCP", {segment(true, rtuQuery, 100), segment(false, rtuAnswer, 500)}, ModbusTCP, 0, 2,
         " Modbus framing: RTU in 2 packets without an MBAP header."},
        {"two ADUs in a segment, and an answer cut after a Modbus/TCP segment",
         {segment(true, pipelined, 100), segment(false, a2Head, 500), segment(false, a2Tail, 507),
          segment(false, readAnswer(3, 0x33), 511)},
         ModbusRTU, 4, 0, " Modbus framing: Modbus/TCP (MBAP header) in 4 packets."},
    };
    for (const auto& c : cases) {
        Options o;
        o.modbus.encoding = c.stored;
        const auto page = decodeCapture(captureOf(c.packets), protocolMODBUS, o);
        ASSERT_FALSE(page.empty()) << c.name;
        EXPECT_NE(page[0].find(c.framing), std::string::npos) << c.name << ": " << page[0];
        EXPECT_EQ(linesWith(page, "TCP header: transaction: "), c.tcpHeaders) << c.name;
        // RTU frames show a CRC line, and Modbus/TCP frames do not.
        EXPECT_EQ(linesWith(page, "  CRC"), c.crcLines) << c.name;
        EXPECT_EQ(linesWith(page, "CRC error"), 0) << c.name;
        EXPECT_EQ(linesWith(page, "Poll not in datastream"), 0) << c.name;
        EXPECT_EQ(linesWith(page, "extraneous"), 0) << c.name;
    }
}

struct CliRun {
    int status;
    std::string out, err;
};

// `--no-settings` goes right after the command word, so the settings file stays out of the run;
// `args` must hold at least one element.
CliRun cli(std::vector<std::string> args) {
    args.insert(args.begin() + 1, "--no-settings");
    std::istringstream in;
    std::ostringstream out, err;
    const int status = runCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(CaptureRun, AnEncodingGivenOnTheCommandLineWins) {
    TempDir dir;
    const std::string path = dir.write(
        "tcp.pcap", captureOf({segment(true, readQuery(1, 10), 100), segment(false, readAnswer(1, 0x11), 500)}));
    const auto given = cli({"decode", "-p", "modbus", "--modbus-encoding", "rtu", path});
    ASSERT_EQ(given.status, 0) << given.err;
    // An encoding forced on the command line is reported with "as given", and the MBAP headers are
    // not decoded.
    EXPECT_NE(given.out.find(" Modbus framing: RTU, as given."), std::string::npos) << given.out;
    EXPECT_EQ(given.out.find("TCP header"), std::string::npos);
    // The same key set in the settings file is no command-line choice.
    const std::string ini = "[Modbus]\nEncodingRG.ItemIndex=0\n";
    const std::string iniPath = dir.write("rtu.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    std::istringstream in;
    std::ostringstream out, err;
    // Calls `runCli` directly, so `--no-settings` is not added and `--settings` loads the file.
    // Packet detection still wins there.
    ASSERT_EQ(runCli({"decode", "-p", "modbus", "--settings", iniPath, path}, in, out, err), 0);
    EXPECT_NE(out.str().find("Modbus framing: Modbus/TCP (MBAP header) in 2 packets."), std::string::npos);
    EXPECT_NE(out.str().find("TCP header: transaction: 0001, length: 5"), std::string::npos) << out.str();
    // `--set` counts as a command-line choice, so its value is reported "as given".
    const auto set = cli({"decode", "-p", "modbus", "--set", "Modbus.EncodingRG.ItemIndex=1", path});
    EXPECT_NE(set.out.find(" Modbus framing: ASCII, as given."), std::string::npos) << set.out;
}

// A search finds only what the decoder marks: the summary line is never a match.
TEST(CaptureRun, SearchWithoutAMatchSaysSo) {
    TempDir dir;
    PacketSpec later = segment(false, readAnswer(1, 0x11), 500);
    // The answer comes 300 ms after the query, so a 200 ms gap matches it and a 500 ms gap finds
    // nothing.
    later.usec += 300000;
    const std::string path = dir.write("poll.pcap", captureOf({segment(true, readQuery(1, 10), 100), later}));
    struct Case {
        std::vector<std::string> args;
        int status;
        int lines;
    };
    // A search with no match exits with status 1, prints nothing on stdout and writes the message
    // on stderr. Line counts are newlines in stdout.
    const Case cases[] = {
        {{"search", "-p", "modbus", "--rtu", "77", path}, 1, 0},
        {{"search", "-p", "modbus", "--time-gap", "500", path}, 1, 0},
        {{"search", "-p", "modbus", "--rtu", "1", path}, 0, 2},
        {{"search", "-p", "modbus", "--time-gap", "200", path}, 0, 1},
        {{"search", "-p", "modbus", "--text", "pcap file loaded", path}, 0, 1},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[3] << " " << c.args[4] << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.lines) << c.args[3] << " " << c.args[4];
        EXPECT_EQ(r.err, c.status ? "pexiton: search: No match found.\n" : "") << c.args[3] << " " << c.args[4];
    }
}

// The zone for one test, as a POSIX TZ rule (no zone files needed).
class ZoneScope {
public:
    // The old value is copied into a `std::string` because the pointer from `getenv` may not
    // survive `setenv`. `tzset` makes the C library read TZ again.
    explicit ZoneScope(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        had_ = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Restores the earlier TZ, or removes it if there was none before.
    ~ZoneScope() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

TEST(CaptureRun, FrameNumbersAndTheClockOfCaptureTimes) {
    // A POSIX rule: one hour ahead of UTC, with summer time from the last Sunday of March to 03:00
    // on the last Sunday of October.
    const ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    PacketSpec arp;
    arp.etherType = 0x0806;
    arp.payload = {1, 2};
    const PacketSpec summer = segment(true, readQuery(1, 10), 100);  // 2017-07-03 12:34:56.789 UTC
    PacketSpec winter = segment(false, readAnswer(1, 0x11), 500);
    winter.sec = 1512345678;  // 2017-12-04 00:01:18 UTC
    winter.usec = 5000;
    TempDir dir;
    // Frame 1 is ARP and frame 2 is the query. Frame 3 repeats it and is skipped as a
    // retransmission, so the answer is frame 4.
    const std::string path = dir.write("frames.pcap", captureOf({arp, summer, summer, winter}));

    const std::string ends = " Source: 10.0.0.1:1025          Dest: 10.0.0.2:502           len=12  ID=0     Frame=2";
    const std::string answer = " Source: 10.0.0.2:502           Dest: 10.0.0.1:1025          len=11  ID=1     Frame=4";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string first, second;
    };
    // Local time adds two hours in summer (12:34 to 14:34 CEST) and one in winter (00:01 to 01:01
    // CET). The answer's 5000 µs show as .005.
    const Case cases[] = {
        {"local time, the default", {}, "July 03, 2017 at 14:34:56.789 CEST" + ends,
         "December 04, 2017 at 01:01:18.005 CET" + answer},
        {"UTC", {"--pcap-time", "utc"}, "July 03, 2017 at 12:34:56.789 UTC" + ends,
         "December 04, 2017 at 00:01:18.005 UTC" + answer},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"decode", "-p", "modbus"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const auto r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = rtrimmed(splitTextLines(r.out));
        EXPECT_EQ(countContaining(lines, c.first), 1u) << c.name;
        EXPECT_EQ(countContaining(lines, c.second), 1u) << c.name;
        EXPECT_NE(lines.at(0).find("(1 packets of other traffic) (1 retransmitted packets skipped)"),
                  std::string::npos)
            << lines[0];

        // The window's session, with the same choice in its options.
        Session s;
        // Only the UTC case has options, so the window session uses local time in the default
        // case.
        s.options.pcap.utcTimes = !c.options.empty();
        // Loads the file from disk, unlike `decodeCapture`, which reads from memory.
        ASSERT_TRUE(loadFile(s, path));
        selectProtocol(s, protocolMODBUS);
        ASSERT_TRUE(decode(s));
        const auto page = rtrimmed(pageLines(s));
        EXPECT_EQ(countContaining(page, c.first), 1u) << c.name;
        EXPECT_EQ(countContaining(page, c.second), 1u) << c.name;
    }
}

// An AB CIP capture: every encapsulation message counts its offsets from its own first byte.
TEST(CaptureRun, AbcipOffsetsStartAtEachMessage) {
    // List Identity (99), empty, and its echo: 24-byte headers.
    std::vector<uint8_t> listIdentity(24, 0);
    listIdentity[0] = 0x63;
    PacketSpec request = segment(true, listIdentity, 100);
    request.dport = 44818;
    PacketSpec again = request;
    // 100 + 24 = 124, so this second request continues the stream rather than repeating it.
    again.seq = 124;
    PacketSpec reply = segment(false, listIdentity, 900);
    reply.sport = 44818;
    const auto page = decodeCapture(captureOf({request, again, reply}), protocolABCIP);
    int heads = 0;
    for (const auto& l : page) {
        if (l.find("SCC '") == std::string::npos) continue;
        ++heads;
        // Starting at position 0 means offset 0 and the command byte 63 begin each of the three
        // message heads.
        EXPECT_EQ(l.rfind("0         63 00", 0), 0u) << l;
    }
    EXPECT_EQ(heads, 3);
}

}  // namespace
}  // namespace pex::test
