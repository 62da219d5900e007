// Trap file import: header forms, records, the stream order, chunk cutting at
// time-outs and DNP3 starts, warnings, overlaps and the driver's page.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "cli/cli.h"
#include "core/session.h"
#include "import/captureTime.h"
#include "import/filetype_trap_io.h"
#include "shell/commands.h"
#include "tests/import/capture_writer.h"
#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

const std::string header2017 = "2017/07/03 12:34:56.789 \n";

// Builds a whole trap file from the header and records, reads it from memory with its exact byte
// count, and marks the session as a trap import, the same type loadFile leaves for a real trap
// file. rtuIsRemote moves the recorder's bytes from the Q stream to the R stream.
void loadTrap(Session& s, const std::vector<TrapRecord>& records, bool rtuIsRemote = false,
              const std::string& header = header2017) {
    const auto bytes = trapFile(header, records);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(readTrapStream(s, in, static_cast<int64_t>(bytes.size()), rtuIsRemote));
    s.LoadedFileType = filetypeTRAP;
}

// Decodes the loaded trace as hex ASCII. A byte arriving more than warningMs after the previous
// byte of its stream is flagged. When split is on, a gap longer than timeoutMs ends a chunk. When
// dnp is on, the chunk is cut before 05 64. Counters and the parsed page are cleared first, so a
// second decode of one session starts from nothing.
void decodeHex(Session& s, int32_t warningMs = 50, int32_t timeoutMs = 200, bool split = true, bool dnp = false) {
    s.selectedProtocol = protocolHEXASCII;
    auto dec = makeDecoder(protocolHEXASCII, s);
    s.parseStats.clearMessageCounters();
    s.parsed.clear();
    parseTrapTrace(s, *dec, warningMs, timeoutMs, split, dnp);
    // Runs after parsing, once every page line exists.
    s.locateErrors();
}

// hex must be at most 64 characters, because the padding count is 64 minus its length.
std::string dumpLine(const std::string& hex, const std::string& chars) {
    return hex + std::string(64 - hex.size(), ' ') + "|    " + chars;
}

// The hex part of every dump line of the "Parsed" page, in order.
std::vector<std::string> dumpedGroups(const Session& s) {
    std::vector<std::string> out;
    // Trailing blanks are trimmed first, and the hex part ends at the last non-blank before the
    // bar. For example, "01 03", then 59 blanks, then "|    .." gives "01 03".
    for (const auto& l : rtrimmed(pageLines(s))) {
        const size_t bar = l.find("|    ");
        if (bar != std::string::npos) out.push_back(l.substr(0, l.find_last_not_of(' ', bar - 1) + 1));
    }
    return out;
}

TEST(TrapHeader, BothFormsAndTheirChecks) {
    struct Case {
        const char* header;
        bool accepted;
        int64_t startMs;
    };
    // The day-name form carries whole seconds only, so its expected start is exactly this value,
    // while the slash form adds its milliseconds.
    const int64_t jul3 = civilToUnixMs(2017, 7, 3, 12, 34, 56, 0);
    // In the day-name form only the month name is checked, so "Xyz" passes as a day. The slash
    // form is checked as a real date and time: 29 February passes in 2016 and fails in 2017, and
    // hour 24 or minute 60 fail. Either a space and line feed or CR LF may end it.
    const Case cases[] = {
        {"Mon JUL 03 12:34:56 2017\n", true, jul3},
        {"Mon Jul 03 12:34:56 2017\n", false, 0},   // month not upper case
        {"Mon JUL 03 12:34:56 2017 ", false, 0},    // no line feed
        {"Mon JUL  3 12:34:56 2017\n", false, 0},   // day not decimal
        {"Xyz DEC 31 23:59:59 1999\n", true, civilToUnixMs(1999, 12, 31, 23, 59, 59, 0)},
        {"2017/07/03 12:34:56.789 \n", true, jul3 + 789},
        {"2017/07/03 12:34:56.789\r\n", true, jul3 + 789},
        {"2016/02/29 00:00:00.000 \n", true, civilToUnixMs(2016, 2, 29, 0, 0, 0, 0)},
        {"2017/02/29 00:00:00.000 \n", false, 0},   // no such day
        {"2017/07/03 24:00:00.000 \n", false, 0},
        {"2017/07/03 12:60:00.000 \n", false, 0},
        {"2017/07/03 12:34:5x.000 \n", false, 0},   // 99 seconds
        {"2017/07/03 12:34:56.78x \n", true, jul3 + 99},  // 99 ms is a valid time
        {"2017-07-03 12:34:56.789 \n", false, 0},
    };
    for (const auto& c : cases) {
        // Only an accepted header is checked for its start; -1 marks that nothing was written.
        int64_t start = -1;
        // The header is handed over as raw bytes, as it sits at the front of the file.
        EXPECT_EQ(parseTrapHeader(reinterpret_cast<const uint8_t*>(c.header), start), c.accepted) << c.header;
        if (c.accepted) {
            EXPECT_EQ(start, c.startMs) << c.header;
        }
    }
}

TEST(TrapRead, LoadFileFallsBackToText) {
    // Each block uses a fresh session; the files share one temporary folder.
    TempDir dir;
    const std::vector<TrapRecord> recs = {{0x01, true, 0}};
    {
        Session s;
        // An upper-case month makes this a trap file, so the load ends with the trap file type.
        ASSERT_TRUE(loadFile(s, dir.write("upper.trp", trapFile("Mon JUL 03 12:34:56 2017\n", recs))));
        EXPECT_EQ(s.LoadedFileType, filetypeTRAP);
    }
    {
        // Not a trap file, and as text binary (its records hold NUL bytes): no trace data.
        Session s;
        std::vector<std::string> boxes;
        s.onMessage = [&boxes](const std::string&, const std::string& text) { boxes.push_back(text); };
        // A lower-case month fails the header check and the text reader refuses the binary
        // records, so the load fails with exactly one message box.
        EXPECT_FALSE(loadFile(s, dir.write("lower.trp", trapFile("Mon Jul 03 12:34:56 2017\n", recs))));
        EXPECT_EQ(boxes, std::vector<std::string>{"no trace data found (not a capture, a trap file or hex text)"});
    }
    {
        Session s;  // shorter than a header
        // Five text bytes are too short for the trap header check, so the text reader takes the
        // file as hex text.
        ASSERT_TRUE(loadFile(s, dir.write("short.txt", {'Q', ':', ' ', '0', '1'})));
        EXPECT_EQ(s.LoadedFileType, filetypeTAPLO);
    }
}

TEST(TrapRead, RecordsDirectionsAndStatus) {
    // Status letters map to error bits wherever they stand: F sets 1, O sets 2 and P sets 4. So
    // "FP " gives 5, and "FFF" gives only 1.
    const std::vector<TrapRecord> recs = {
        {0x01, true, 0, "FP "}, {0xA5, false, 3, " O "}, {0x7F, true, 5, "P  "},
        {0x00, true, 6, "   "}, {0xFF, false, 9, "FFF"},
    };
    for (bool remote : {false, true}) {
        Session s;
        auto bytes = trapFile(header2017, recs);
        bytes.insert(bytes.end(), {'0', '1', ' '});  // a partial record is ignored
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(readTrapStream(s, in, static_cast<int64_t>(bytes.size()), remote));
        // Records flagged true are the recorder's bytes and go to Q, or to R when the RTU is
        // remote; the other records take the opposite stream.
        const directionType tx = remote ? R : Q, rx = remote ? Q : R;
        ASSERT_EQ(s.traceSize(tx), 3);
        ASSERT_EQ(s.traceSize(rx), 2);
        struct Expect {
            directionType zd;
            int32_t i;
            uint8_t value;
            int32_t btime, fileIdx;
            uint8_t bits;
        };
        // trapFileIdx is the record's place in the whole file (0 to 4) across both streams, i
        // counts within one stream, and btime is the record's own time.
        const Expect e[] = {{tx, 0, 0x01, 0, 0, 5}, {rx, 0, 0xA5, 3, 1, 2}, {tx, 1, 0x7F, 5, 2, 4},
                            {tx, 2, 0x00, 6, 3, 0}, {rx, 1, 0xFF, 9, 4, 1}};
        for (const auto& x : e) {
            const byteRecord& b = s.traceByte(x.zd, x.i);
            EXPECT_EQ(b.binaryV, x.value) << x.i;
            EXPECT_EQ(b.btime, x.btime) << x.i;
            EXPECT_EQ(b.trapFileIdx, x.fileIdx);
            EXPECT_EQ(b.errorBits, x.bits) << x.fileIdx;
            EXPECT_EQ(b.dir, x.zd);
        }
        // Each error kind is counted once per record carrying its flag: framing by records 0 and
        // 4, overrun by record 1, parity by records 0 and 2.
        EXPECT_EQ(s.parseStats.framingErrors, 2);
        EXPECT_EQ(s.parseStats.overrunErrors, 1);
        EXPECT_EQ(s.parseStats.parityErrors, 2);
        EXPECT_EQ(s.parseStats.rawBytes[tx], 3);
        EXPECT_EQ(s.parseStats.rawBytes[rx], 2);
        // The trailing partial record is not counted.
        EXPECT_EQ(s.trapImport->recordCount, 5);
    }
}

TEST(TrapDriver, PageOfAQueryAndAResponse) {
    Session s;
    loadTrap(s, {{0x01, true, 0}, {0x03, true, 1}, {0x41, false, 30}, {0x42, false, 31}});
    decodeHex(s);
    // The byte count covers both streams: two query bytes and two response bytes.
    const std::string summary = "MS: Trap file converted using RTU-as-Master mode. Data byte count: 4";
    const std::string q = "Q: Next query    July 03, 2017 at 12:34:56.789 (12:34:56.788)";
    // The response starts 30 ms after the header time, giving .819; the bracketed .790 equals the
    // time of the query's last byte at 1 ms.
    const std::string r = "R: Next response July 03, 2017 at 12:34:56.819 (12:34:56.790)";
    // The parsed page ends header lines with two blanks and writes blank lines as one space; the
    // un-parsed page carries the same text without them.
    expectLines(pageLines(s), {summary, " ", q + "  ", " ", dumpLine("01 03", ".."), " ", r + "  ", " ",
                               dumpLine("41 42", "AB"), " "},
                "parsed");
    expectLines(s.unparsed.lines, {summary, "", q, "", dumpLine("01 03", ".."), "", r, "", dumpLine("41 42", "AB"), ""},
                "un-parsed");
    // Rows 4 and 8 are the dump lines; the response's row links to bytes 0 and 1 of the R stream.
    EXPECT_EQ(s.parsed.row(4).Dir, Q);
    EXPECT_EQ(s.parsed.row(8).Dir, R);
    EXPECT_EQ(s.parsed.row(8).LineIndex, 0);
    EXPECT_EQ(s.parsed.row(8).LineCount, 2);
    EXPECT_EQ(s.parseStats.totalMessages[Q], 1);
    EXPECT_EQ(s.parseStats.totalMessages[R], 1);
    EXPECT_EQ(s.parseStats.totalBytes, 4);
    // After decoding, the current timestamp is back at the capture start.
    EXPECT_DOUBLE_EQ(s.currentTimestamp, s.captureStartTime);

    // The same file read as RTU-as-remote: the recorder's bytes are responses.
    Session remote;
    // The same records read with rtuIsRemote: flagged bytes now form the response stream, so the
    // page opens with a response.
    loadTrap(remote, {{0x01, true, 0}, {0x03, true, 1}, {0x41, false, 30}, {0x42, false, 31}}, true);
    decodeHex(remote);
    const auto lines = pageLines(remote);
    EXPECT_EQ(lines[0], "MS: Trap file converted using RTU-as-Remote mode. Data byte count: 4");
    EXPECT_EQ(lines[2], "R: Next response July 03, 2017 at 12:34:56.789 (12:34:56.788)  ");
    EXPECT_EQ(lines[6], "Q: Next query    July 03, 2017 at 12:34:56.819 (12:34:56.790)  ");
}

TEST(TrapDriver, ChunksEndAtTimeoutsAndDnpStarts) {
    struct Case {
        const char* name;
        std::vector<int32_t> times;
        std::vector<uint8_t> values;
        bool split, dnp;
        std::vector<std::string> groups;
    };
    // With a 200 ms time-out, the 380 ms gap from 20 to 400 ends a chunk, while gaps of exactly
    // 200 do not. With dnp on, 05 64 inside a chunk starts a new one. At a chunk's start it stays,
    // and the later 05 00 is no start.
    const std::vector<Case> cases = {
        {"time-out 200: 0 10 20 | 400 410", {0, 10, 20, 400, 410}, {1, 2, 3, 4, 5}, true, false,
         {"01 02 03", "04 05"}},
        {"no split for DNP3 without the option", {0, 10, 20, 400, 410}, {1, 2, 3, 4, 5}, false, false,
         {"01 02 03 04 05"}},
        {"a gap of exactly the time-out does not split", {0, 200, 400}, {1, 2, 3}, true, false, {"01 02 03"}},
        {"05 64 starts a new chunk", {0, 0, 0, 0, 0}, {1, 2, 0x05, 0x64, 3}, true, true, {"01 02", "05 64 03"}},
        {"05 64 at the start is kept", {0, 0, 0, 0}, {0x05, 0x64, 0x05, 0x00}, true, true, {"05 64 05 00"}},
        {"05 64 left alone without the option", {0, 0, 0, 0, 0}, {1, 2, 0x05, 0x64, 3}, true, false,
         {"01 02 05 64 03"}},
    };
    for (const auto& c : cases) {
        std::vector<TrapRecord> recs;
        // Every record is a recorder byte, so all groups land in the Q stream and each group
        // counts as one query.
        for (size_t i = 0; i < c.times.size(); ++i) recs.push_back({c.values[i], true, c.times[i]});
        Session s;
        loadTrap(s, recs);
        decodeHex(s, 50, 200, c.split, c.dnp);
        EXPECT_EQ(dumpedGroups(s), c.groups) << c.name;
        EXPECT_EQ(s.parseStats.totalMessages[Q], static_cast<int32_t>(c.groups.size())) << c.name;
    }
}

TEST(TrapDriver, ChunksAreAtMost500Bytes) {
    std::vector<TrapRecord> recs;
    // Times rise by 1 ms every ten bytes, so no gap reaches the time-out and only the 500-byte
    // limit cuts: 0-499, 500-999, 1000-1202. The byte value wraps at 256.
    for (int i = 0; i < 1203; ++i) recs.push_back({static_cast<uint8_t>(i), true, i / 10});
    Session s;
    loadTrap(s, recs);
    ScriptedDecoder dec(s);  // lengths read from bytes 4-5 never fit: nothing recognised each time
    parseTrapTrace(s, dec, 50, 200, true, false);
    ASSERT_EQ(dec.calls.size(), 3u);
    EXPECT_EQ(dec.calls[0].last - dec.calls[0].first + 1, 500);
    EXPECT_EQ(dec.calls[1].first, 500);
    EXPECT_EQ(dec.calls[2].first, 1000);
    EXPECT_EQ(dec.calls[2].last, 1202);
    // Nothing was recognised, so all 1203 bytes are counted as extraneous.
    EXPECT_EQ(s.parseStats.protoBytes[X], 1203);
}

TEST(TrapDriver, WarningsMarkLateBytesButNotMessageStarts) {
    Session s;
    // 0, 10, 70 (60 ms late), then 400 after a time-out.
    loadTrap(s, {{0x01, true, 0}, {0x02, true, 10}, {0x03, true, 70}, {0x04, true, 400}});
    // With a 50 ms warning, the 60 ms gap before byte 2 is flagged. The 330 ms gap before byte 3
    // exceeds the 200 ms time-out, so that byte starts a new message instead.
    decodeHex(s, 50, 200);
    EXPECT_EQ(s.traceByte(Q, 1).errorBits, 0);
    EXPECT_EQ(s.traceByte(Q, 2).errorBits, errInterCharWarning);
    EXPECT_EQ(s.traceByte(Q, 3).errorBits, 0);  // first byte of the next message
    // The dump line of the first message marks the third cell.
    ASSERT_EQ(dumpedGroups(s), (std::vector<std::string>{"01 02 03", "04"}));
    // Row 4 is the first message's dump line; row 8, the second's, carries no warning.
    EXPECT_TRUE(s.parsed.row(4).HasError);
    bool marked = false;
    for (const auto& r : s.parsed.ranges())
        if (r.role == BackgroundRole::Error && r.line == 4) {
            EXPECT_EQ(r.firstCol, 1 + 6);  // after the query marker, third cell
            marked = true;
        }
    EXPECT_TRUE(marked);
    EXPECT_FALSE(s.parsed.row(8).HasError);
}

TEST(TrapDriver, StreamOrderOverlapsAndEqualTimes) {
    {
        // The response starts at 50, before the query's last byte at 100.
        Session s;
        // Streams are chunked separately, so the query keeps 01 02 03 together although the
        // response byte at 50 falls between them.
        loadTrap(s, {{0x01, true, 0}, {0x02, true, 10}, {0x41, false, 50}, {0x03, true, 100}});
        decodeHex(s);
        const auto lines = pageLines(s);
        // Ten lines: the summary and a blank, then a header, blank, dump and blank for each
        // message.
        ASSERT_EQ(lines.size(), 10u);
        // The response time .839 is the header time plus 50 ms. The bracketed .889 is the query's
        // last byte at 100 ms, which is later than the response start, hence the overlap mark.
        EXPECT_EQ(lines[6], "R: Next response July 03, 2017 at 12:34:56.839 (12:34:56.889) [OVERLAPS ABOVE MESSAGE]  ");
        EXPECT_EQ(dumpedGroups(s), (std::vector<std::string>{"01 02 03", "41"}));
    }
    for (bool responseFirst : {true, false}) {
        // Equal times: the byte earlier in the file goes first.
        Session s;
        std::vector<TrapRecord> recs = {{0x41, false, 5}, {0x01, true, 5}};
        if (!responseFirst) std::swap(recs[0], recs[1]);
        loadTrap(s, recs);
        decodeHex(s);
        EXPECT_EQ(dumpedGroups(s), responseFirst ? (std::vector<std::string>{"41", "01"})
                                                 : (std::vector<std::string>{"01", "41"}));
        EXPECT_EQ(pageLines(s)[6].find("[OVERLAPS"), std::string::npos);
    }
}

TEST(TrapDriver, UnrecognisedBytesStopWhereTheOtherSideSpoke) {
    Session s;
    loadTrap(s, {{0x01, true, 0}, {0x02, true, 10}, {0x41, false, 15}, {0x03, true, 20}, {0x04, true, 30}});
    // With this decoder every byte ends in extraneous blocks, cut where the other stream's bytes
    // fall: 01 02 before 41 at 15, then 41, then 03 04.
    RefusingDecoder dec(s, 0);
    parseTrapTrace(s, dec, 50, 200, true, false);
    const auto lines = rtrimmed(pageLines(s));
    std::vector<std::string> blocks;
    for (const auto& l : lines)
        if (l.find("(extraneous:") != std::string::npos) blocks.push_back(l);
    EXPECT_EQ(blocks, (std::vector<std::string>{"01 02   (extraneous:2)", "41   (extraneous:1)",
                                                "03 04   (extraneous:2)"}));
    EXPECT_EQ(s.parseStats.totalMessages[X], 3);
    // Extraneous blocks are no messages of their stream.
    EXPECT_EQ(s.parseStats.totalMessages[Q], 0);
    EXPECT_EQ(s.parseStats.totalMessages[R], 0);
    // Leading extraneous bytes are cut the same way.
    Session s2;
    loadTrap(s2, {{0x01, true, 0}, {0x02, true, 10}, {0x41, false, 15}, {0x03, true, 20}});
    // Four bytes in X, as three blocks: 01 02, then 41, then 03.
    RefusingDecoder lead(s2, 3);
    parseTrapTrace(s2, lead, 50, 200, true, false);
    EXPECT_EQ(s2.parseStats.protoBytes[X], 4);
    EXPECT_EQ(s2.parseStats.totalMessages[X], 3);
}

// Random recordings: every byte of both streams is shown exactly once and
// the "Un-Parsed" dump holds every byte too.
TEST(TrapDriver, EveryByteShownOnce) {
    // The fixed seed makes each run build the same twenty recordings.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        std::vector<TrapRecord> recs;
        int32_t t = 0;
        // 1 to 2000 records per round.
        const int n = 1 + static_cast<int>(rng() % 2000);
        for (int i = 0; i < n; ++i) {
            // One gap in four is 0 to 399 ms, the others 0 to 4 ms.
            t += static_cast<int32_t>(rng() % 4 == 0 ? rng() % 400 : rng() % 5);
            // Occasional out-of-order times (two clocks drifting)
            const int32_t jitter = rng() % 16 == 0 ? -static_cast<int32_t>(rng() % 100) : 0;
            // The direction flag is random, so both streams get bytes.
            recs.push_back({static_cast<uint8_t>(rng()), rng() % 2 == 0, t + jitter});
        }
        Session s;
        loadTrap(s, recs, round % 2 == 1);
        // Warning is 1-100 ms and time-out 1-300 ms; splitting is off every third round and the
        // DNP3 cut is on every fourth.
        decodeHex(s, 1 + static_cast<int32_t>(rng() % 100), 1 + static_cast<int32_t>(rng() % 300), round % 3 != 0,
                  round % 4 == 0);
        // Counts, per stream and byte index, how many page rows link to that byte.
        std::map<std::pair<int, int32_t>, int> shown;
        for (int32_t i = 0; i < s.parsed.lineCount(); ++i) {
            const rowRecord& r = s.parsed.row(i);
            for (int k = 0; k < r.LineCount; ++k) ++shown[{r.Dir, r.LineIndex + k}];
        }
        // n distinct keys means every byte is linked; the loop then requires exactly one row per
        // byte and an index inside its stream.
        ASSERT_EQ(shown.size(), static_cast<size_t>(n)) << "round " << round;
        for (const auto& [key, count] : shown) {
            ASSERT_EQ(count, 1) << "round " << round << " byte " << key.second;
            ASSERT_LT(key.second, s.traceSize(static_cast<directionType>(key.first)));
        }
        size_t dumped = 0;
        for (const auto& l : s.unparsed.lines)
            if (l.size() > 64 && l.compare(64, 5, "|    ") == 0) dumped += (l.find_last_not_of(' ', 63) + 2) / 3;
        EXPECT_EQ(dumped, static_cast<size_t>(n)) << "round " << round;
    }
}

TEST(TrapCli, ModeTimeoutAndDnpFlags) {
    TempDir dir;
    // Three bytes at 0, 1 and 2 ms, then one more after a 148 ms gap.
    const std::string path = dir.write(
        "line.trp", trapFile(header2017, {{0x01, true, 0}, {0x05, true, 1}, {0x64, true, 2}, {0x02, true, 150}}));
    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> groups;
        const char* summary;
    };
    // Without flags the 148 ms gap does not split. --ic-timeout 100 splits there. --extra-0564
    // cuts before 05 64, and --trap-mode remote names the other mode in the summary.
    const std::vector<Case> cases = {
        {{}, {"01 05 64 02"}, "RTU-as-Master"},
        {{"--ic-timeout", "100"}, {"01 05 64", "02"}, "RTU-as-Master"},
        {{"--extra-0564", "--trap-mode", "remote"}, {"01", "05 64 02"}, "RTU-as-Remote"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"decode", "-p", "HEX", "--no-settings"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(path);
        std::istringstream in;
        std::ostringstream out, err;
        ASSERT_EQ(runCli(args, in, out, err), 0) << err.str();
        // A fresh session whose parsed page holds the printed lines, so dumpedGroups can read
        // them.
        Session view;  // reuse the group extraction on the printed page
        for (const auto& l : splitTextLines(out.str())) view.parsed.append(l, rowRecord{});
        EXPECT_EQ(dumpedGroups(view), c.groups) << c.flags.size();
        EXPECT_EQ(splitTextLines(out.str())[0],
                  std::string("MS: Trap file converted using ") + c.summary + " mode. Data byte count: 4");
    }
    // The DNP3 split option is stored under its settings key.
    std::istringstream in;
    std::ostringstream out, err;
    // The settings command prints the stored keys, so each flag is checked by the key line it
    // produces.
    ASSERT_EQ(runCli({"settings", "--no-settings", "--dnp-split-timeout", "--ic-warning", "20"}, in, out, err), 0);
    EXPECT_NE(out.str().find("useICtimeoutCB.Checked=True"), std::string::npos);
    EXPECT_NE(out.str().find("intercharacterWarningEdit.Value=20"), std::string::npos);
}

}  // namespace
}  // namespace pex::test
