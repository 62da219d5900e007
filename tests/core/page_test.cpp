// The page's text blocks (compressed once full, expanded on reading), its
// changes across blocks, and the release of lines to a sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/page.h"
#include "core/session.h"

namespace pex {
namespace {

std::string lineText(int i) {
    std::string t = std::to_string(i) + " 05 64 0A 44 03 00 04 00  DATALINK: From (remote): 4 To: 3";
    if (i % 3 == 0) t = markQuery + t + markQuery;
    if (i % 7 == 0) t.clear();
    return t;
}

// Each row record carries the line's own number first, which the reads below check as LineIndex,
// and a second field cycling through 0 to 19.
OutputPage pageOf(int lines) {
    OutputPage p;
    for (int i = 0; i < lines; ++i) p.append(lineText(i), rowRecord{i, static_cast<uint8_t>(i % 20), Q, false});
    return p;
}

TEST(PageBlocks, LinesReadBackInAnyOrderAndTheTextIsHeldCompressed) {
    // Enough lines to fill and seal many blocks, so reads must expand compressed text rather than
    // only touch the open block.
    const int n = 100000;
    const OutputPage p = pageOf(n);
    ASSERT_EQ(p.lineCount(), n);
    size_t bytes = 0;
    for (int i = 0; i < n; ++i) bytes += lineText(i).size();
    // textBytes counts the text as appended, marker bytes included, not the compressed storage, so
    // it equals the plain sum of line lengths.
    EXPECT_EQ(p.textBytes(), bytes);
    // Reading backwards in steps of 7 and then forwards in steps of 5 jumps between blocks in both
    // directions, so a page that could only expand the next block in order would return wrong
    // text.
    for (int i = n - 1; i >= 0; i -= 7) ASSERT_EQ(p.line(i), lineText(i)) << i;
    for (int i = 0; i < n; i += 5) {
        ASSERT_EQ(p.line(i), lineText(i)) << i;
        ASSERT_EQ(p.row(i).LineIndex, i);
    }
    // Two views into different blocks at once.
    const std::string_view a = p.line(10), b = p.line(n - 10);
    // Both comparisons run after the second view was taken, so the first view must stay valid
    // while another block is expanded.
    EXPECT_EQ(a, lineText(10));
    EXPECT_EQ(b, lineText(n - 10));
    // The repeated line text lets the compressed blocks take less than half the raw bytes; a page
    // holding plain text would fail here.
    EXPECT_LT(p.memoryBytes(), bytes / 2);
    const OutputPage copy = p;
    EXPECT_EQ(copy.line(12345), lineText(12345));
    // The widest line is known without expanding a block.
    size_t widest = 0;
    for (int i = 0; i < n; ++i) widest = std::max(widest, lineText(i).size());
    EXPECT_EQ(p.widestLine(), widest);
    EXPECT_EQ(copy.widestLine(), widest);
}

TEST(PageBlocks, TruncateAndReplaceAcrossSealedBlocks) {
    OutputPage p = pageOf(20000);
    // One range lies below the later truncation point and one far above it; only the first may
    // survive.
    p.addRange({150, 0, -1, BackgroundRole::Match});
    p.addRange({15000, 0, -1, BackgroundRole::Match});
    p.replaceText(3, "three");
    p.replaceText(19999, "last");
    EXPECT_EQ(p.line(3), "three");
    EXPECT_EQ(p.line(4), lineText(4));
    EXPECT_EQ(p.line(19999), "last");
    const std::string wide(300, 'w');
    p.replaceText(15001, wide);  // in a sealed block
    EXPECT_EQ(p.widestLine(), wide.size());

    p.truncate(200);
    ASSERT_EQ(p.lineCount(), 200);
    ASSERT_EQ(p.ranges().size(), 1u);
    p.append("after", rowRecord{});
    EXPECT_EQ(p.line(199), lineText(199));
    EXPECT_EQ(p.line(200), "after");
    EXPECT_EQ(p.line(3), "three");
    EXPECT_EQ(p.widestLine(), wide.size());  // an upper bound once the wide line is gone
    size_t bytes = 5 + 5 - lineText(3).size();
    for (int i = 0; i < 200; ++i) bytes += lineText(i).size();
    EXPECT_EQ(p.textBytes(), bytes);
}

// Copies each text into its own string, so stored lines do not depend on the page's storage after
// the call; the ranges of all lines go into one flat list in arrival order.
struct Collect final : LineSink {
    std::vector<std::pair<int32_t, std::string>> lines;
    std::vector<BackgroundRange> ranges;
    void line(int32_t number, std::string_view text, const rowRecord&, std::span<const BackgroundRange> r) override {
        lines.emplace_back(number, std::string(text));
        ranges.insert(ranges.end(), r.begin(), r.end());
    }
};

TEST(PageStreaming, ReleasedLinesGoToTheSinkWithTheirRangesAndLeaveThePage) {
    OutputPage p;
    Collect sink;
    p.setSink(&sink);
    for (int i = 0; i < 5000; ++i) p.append(lineText(i), rowRecord{i, 1, Q, false});
    // Ranges are added out of line order (4 before 2); the sink must still receive them sorted by
    // line, and the range on 4999 stays behind since that line is not released.
    p.addRange({4, 2, 3, BackgroundRole::Error});
    p.addRange({2, 0, -1, BackgroundRole::Match});
    p.addRange({4999, 0, -1, BackgroundRole::Match});
    p.release(4000);
    ASSERT_EQ(sink.lines.size(), 4000u);
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(sink.lines[static_cast<size_t>(i)], std::make_pair(i, lineText(i)));
    ASSERT_EQ(sink.ranges.size(), 2u);
    EXPECT_EQ(sink.ranges[0].line, 2);  // in line order
    EXPECT_EQ(sink.ranges[1].line, 4);
    // Released lines keep their numbers: the page still counts 5000 lines but holds only from 4000
    // on, and reads below that give empty text and a zero row.
    EXPECT_EQ(p.firstHeldLine(), 4000);
    EXPECT_EQ(p.lineCount(), 5000);
    EXPECT_EQ(p.line(10), "");
    EXPECT_EQ(p.row(10).LineCount, 0);
    EXPECT_EQ(p.line(4001), lineText(4001));
    EXPECT_EQ(p.row(4001).LineIndex, 4001);
    // Truncating below the first held line only cuts back to 4000, since released lines cannot be
    // taken back.
    p.truncate(100);  // lines gone already stay gone
    EXPECT_EQ(p.lineCount(), 4000);
    p.append("x", rowRecord{});
    // With no argument every held line is released, here only "x" as number 4000, after which that
    // line too reads empty.
    p.release();
    EXPECT_EQ(sink.lines.back(), std::make_pair(4000, std::string("x")));
    EXPECT_EQ(p.line(4000), "");
}

TEST(TraceStore, RecordsTimesAndFlagsOfHeldBytes) {
    TraceStore t;
    const uint8_t first[] = {1, 2, 3}, second[] = {4, 5};
    // appendPacket gives the packet's direction, flags and time to its first byte; the following
    // bytes read back with direction U and no error bits, as b2 shows.
    t.appendPacket(first, 3, R, errFirstByteOfPacket, 100);
    t.appendPacket(second, 2, Q, errFirstByteOfPacket, 250);
    // A single record appended whole; its first, second and fourth fields read back below as
    // btime, trapFileIdx and errorBits.
    t.append(byteRecord{300, 77, X, errParity, 6});
    // Size counts 3 + 2 + 1 bytes.
    ASSERT_EQ(t.size(), 6);
    const byteRecord b0 = t.at(0), b2 = t.at(2), b3 = t.at(3), b5 = t.at(5);
    EXPECT_EQ(b0.dir, R);
    EXPECT_EQ(b0.errorBits, errFirstByteOfPacket);
    EXPECT_EQ(b0.btime, 100);
    EXPECT_EQ(b2.dir, U);
    EXPECT_EQ(b2.errorBits, 0);
    // b2 reads its own position, 2, as trapFileIdx.
    EXPECT_EQ(b2.trapFileIdx, 2);
    EXPECT_EQ(b3.btime, 250);
    EXPECT_EQ(b3.binaryV, 4);
    EXPECT_EQ(b5.btime, 300);
    EXPECT_EQ(b5.trapFileIdx, 77);
    EXPECT_EQ(b5.errorBits, errParity);
    t.setDir(2, Q);
    t.setErrorBits(0, 0);
    EXPECT_EQ(t.at(2).dir, Q);
    EXPECT_EQ(t.at(0).errorBits, 0);
    // Byte 1 takes the time of its packet's first byte, 100, even when read after later bytes.
    EXPECT_EQ(t.at(1).btime, 100);  // read after a jump back

    // A record rewritten in place reaches the store at its next use.
    byteRecord* e = t.editable(4);
    ASSERT_NE(e, nullptr);
    e->binaryV = 0x55;
    e->errorBits = errOverrun;
    EXPECT_EQ(t.value(4), 0x55);
    EXPECT_EQ(t.at(4).errorBits, errOverrun);
    t.editable(4)->binaryV = 5;
    // An index past the end gives no pointer.
    EXPECT_EQ(t.editable(99), nullptr);
    EXPECT_EQ(t.value(4), 5);

    // discardBefore frees the bytes below 3 but keeps the numbering: size stays 6, and discarded
    // indexes read as zero records.
    t.discardBefore(3);
    EXPECT_EQ(t.firstHeld(), 3);
    EXPECT_EQ(t.size(), 6);
    EXPECT_EQ(t.value(1), 0);  // gone: a zero record
    EXPECT_EQ(t.at(1).btime, 0);
    EXPECT_EQ(t.at(4).binaryV, 5);
    // Byte 4 keeps the time 250 of byte 3, the first byte of its packet, which is still held.
    EXPECT_EQ(t.at(4).btime, 250);
    t.setValue(1, 9);  // ignored
    // The sum is zero only if index -1, index 6 past the end and the discarded index 1 all read as
    // zero after the ignored write.
    EXPECT_EQ(t.value(-1) + t.value(6) + t.value(1), 0);
}

TEST(TraceStore, LongStreamForgetsItsFront) {
    TraceStore t;
    std::vector<uint8_t> packet(100, 0xAB);
    for (int n = 0; n < 20000; ++n) {
        t.appendPacket(packet.data(), 100, Q, errFirstByteOfPacket, n);
        // Keeping the last 150 bytes after each 100-byte packet leaves the tail of the previous
        // packet held, so size - 101, that packet's last byte, is still readable.
        t.discardBefore(t.size() - 150);
    }
    // 20000 packets of 100 bytes; size counts the discarded bytes too.
    EXPECT_EQ(t.size(), 2000000);
    EXPECT_EQ(t.at(t.size() - 1).btime, 19999);
    EXPECT_EQ(t.at(t.size() - 101).btime, 19998);
    // Memory stays under 1 MiB although 2,000,000 bytes passed through, so discarded bytes must
    // really be freed.
    EXPECT_LT(t.memoryBytes(), 1u << 20);
}

}  // namespace
}  // namespace pex
