/*
 * Keeps line texts in one growing open buffer with each line's start offset, and seals that buffer
 * into an LZ4-compressed block once it reaches blockTextBytes; a block packs its text followed by
 * its starts array. Reading a sealed line finds the block by binary search on firstLine and
 * expands it into a least-recently-used cache of four blocks. Byte references and ranges are kept
 * only for held lines and are indexed from released_; release passes lines in order to the sink
 * and trims everything behind them. Editing a sealed line either repacks its block or turns sealed
 * blocks back into open text.
 */
#include "core/page.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pex {

// A sealed block: its lines' texts followed by the start of each line (32-bit,
// host order), compressed as one piece.
struct OutputPage::Block {
    int32_t firstLine = 0;
    int32_t lines = 0;
    // Offset where the starts array begins in the expanded bytes.
    uint32_t textSize = 0;
    // Expanded size, which sizes the decompression buffer.
    uint32_t rawSize = 0;
    std::vector<char> packed;
};

struct OutputPage::Cache {
    size_t block = 0;
    // cacheClock_ value at the last read, used to choose which slot to evict.
    uint64_t used = 0;
    std::vector<char> text;
    std::vector<uint32_t> starts;
};

namespace {
// With four slots, a view returned by line() survives reads of at most three other blocks.
constexpr size_t cacheBlocks = 4;
const rowRecord emptyRow{0, 0, U, false};
// Writable row handed out for a line that is not held. It is shared by every page and reset on
// each such call, so writes to it are lost.
rowRecord scratchRow;

// Puts the text first and the starts after it, so 3 lines of 100 text bytes give 112 raw bytes. A
// compression failure throws instead of storing a block.
std::vector<char> packBlock(std::string_view text, const std::vector<uint32_t>& starts, uint32_t& rawSize) {
    std::string raw(text);
    raw.append(reinterpret_cast<const char*>(starts.data()), starts.size() * sizeof(uint32_t));
    rawSize = static_cast<uint32_t>(raw.size());
    std::vector<char> packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(raw.size()))));
    const int n = LZ4_compress_default(raw.data(), packed.data(), static_cast<int>(raw.size()),
                                       static_cast<int>(packed.size()));
    if (n <= 0) throw std::runtime_error("page block compression failed");
    packed.resize(static_cast<size_t>(n));
    packed.shrink_to_fit();
    return packed;
}
}  // namespace

OutputPage::OutputPage() = default;
OutputPage::~OutputPage() = default;
OutputPage::OutputPage(OutputPage&&) noexcept = default;
OutputPage& OutputPage::operator=(OutputPage&&) noexcept = default;

// Copies each block in full. The cache starts empty and fills on reads, and the sink is not
// copied, so a copy does not stream.
OutputPage::OutputPage(const OutputPage& other)
    : openText_(other.openText_), openStarts_(other.openStarts_), openFirstLine_(other.openFirstLine_),
      released_(other.released_), rows_(other.rows_), ranges_(other.ranges_), textBytes_(other.textBytes_),
      widestLine_(other.widestLine_) {
    for (const auto& b : other.blocks_) blocks_.push_back(std::make_unique<Block>(*b));
}

// The moved-in copy has no sink, so this page's own sink is put back after the assignment.
OutputPage& OutputPage::operator=(const OutputPage& other) {
    if (this != &other) {
        OutputPage copy(other);
        LineSink* sink = sink_;
        *this = std::move(copy);
        sink_ = sink;
    }
    return *this;
}

size_t OutputPage::blockOf(int32_t line) const {
    const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), line,
                                     [](int32_t l, const std::unique_ptr<Block>& b) { return l < b->firstLine; });
    return static_cast<size_t>(it - blocks_.begin()) - 1;
}

// A hit only refreshes the stamp. A miss takes a new slot while there are fewer than four,
// otherwise the least recently read one.
const OutputPage::Cache& OutputPage::expand(size_t b) const {
    ++cacheClock_;
    for (auto& c : cache_)
        if (c->block == b) {
            c->used = cacheClock_;
            return *c;
        }
    Cache* slot;
    if (cache_.size() < cacheBlocks) {
        cache_.push_back(std::make_unique<Cache>());
        slot = cache_.back().get();
    } else {
        slot = std::min_element(cache_.begin(), cache_.end(),
                                [](const auto& x, const auto& y) { return x->used < y->used; })
                   ->get();
    }
    const Block& blk = *blocks_[b];
    std::vector<char> raw(blk.rawSize);
    const int n = LZ4_decompress_safe(blk.packed.data(), raw.data(), static_cast<int>(blk.packed.size()),
                                      static_cast<int>(raw.size()));
    // A size other than rawSize throws; the starts stored after textSize are then split from the
    // text.
    if (n != static_cast<int>(blk.rawSize)) throw std::runtime_error("page block is damaged");
    slot->block = b;
    slot->used = cacheClock_;
    slot->starts.resize(static_cast<size_t>(blk.lines));
    std::memcpy(slot->starts.data(), raw.data() + blk.textSize, slot->starts.size() * sizeof(uint32_t));
    raw.resize(blk.textSize);
    slot->text = std::move(raw);
    return *slot;
}

std::string_view OutputPage::line(int32_t i) const {
    if (i < released_ || i >= lineCount()) return {};
    if (i >= openFirstLine_) {
        const size_t k = static_cast<size_t>(i - openFirstLine_);
        const size_t end = k + 1 < openStarts_.size() ? openStarts_[k + 1] : openText_.size();
        return std::string_view(openText_).substr(openStarts_[k], end - openStarts_[k]);
    }
    const size_t b = blockOf(i);
    const Cache& c = expand(b);
    const size_t k = static_cast<size_t>(i - blocks_[b]->firstLine);
    const size_t end = k + 1 < c.starts.size() ? c.starts[k + 1] : c.text.size();
    return std::string_view(c.text.data() + c.starts[k], end - c.starts[k]);
}

const rowRecord& OutputPage::row(int32_t i) const {
    if (i < released_ || i >= lineCount()) return emptyRow;
    return rows_[static_cast<size_t>(i - released_)];
}

rowRecord& OutputPage::row(int32_t i) {
    if (i < released_ || i >= lineCount()) {
        scratchRow = emptyRow;
        return scratchRow;
    }
    return rows_[static_cast<size_t>(i - released_)];
}

int32_t OutputPage::append(std::string_view text, const rowRecord& ref) {
    openStarts_.push_back(static_cast<uint32_t>(openText_.size()));
    openText_.append(text);
    textBytes_ += text.size();
    widestLine_ = std::max(widestLine_, text.size());
    rows_.push_back(ref);
    const int32_t index = lineCount() - 1;
    // Sealing happens only once the limit is reached, so a block can run past it by its last line.
    // The index is taken before sealing.
    if (openText_.size() >= blockTextBytes) seal();
    return index;
}

void OutputPage::seal() {
    if (openStarts_.empty()) return;
    auto b = std::make_unique<Block>();
    b->firstLine = openFirstLine_;
    b->lines = static_cast<int32_t>(openStarts_.size());
    b->textSize = static_cast<uint32_t>(openText_.size());
    b->packed = packBlock(openText_, openStarts_, b->rawSize);
    openFirstLine_ += b->lines;
    blocks_.push_back(std::move(b));
    openText_.clear();
    openStarts_.clear();
}

// Texts are gathered through line() before any block is dropped, because reading sealed lines
// needs those blocks. The cache is cleared because its indices may name dropped blocks.
void OutputPage::reopenFrom(int32_t line) {
    // The sealed block holding `line` and every later one become the open block again.
    if (line >= openFirstLine_ || blocks_.empty()) return;
    const size_t b = blockOf(line);
    std::string text;
    std::vector<uint32_t> starts;
    for (int32_t i = blocks_[b]->firstLine; i < lineCount(); ++i) {
        starts.push_back(static_cast<uint32_t>(text.size()));
        text.append(this->line(i));
    }
    openFirstLine_ = blocks_[b]->firstLine;
    blocks_.resize(b);
    cache_.clear();
    openText_ = std::move(text);
    openStarts_ = std::move(starts);
}

void OutputPage::replaceText(int32_t i, std::string_view text) {
    if (i < released_ || i >= lineCount()) return;
    // The text is copied first because it may view the cache or the open text that this edit
    // overwrites.
    const std::string copy(text);  // text may point into this page
    textBytes_ = textBytes_ - line(i).size() + copy.size();
    widestLine_ = std::max(widestLine_, copy.size());
    // A sealed line's block is rebuilt from its other lines and repacked in place; firstLine and
    // lines stay the same.
    if (i < openFirstLine_) {
        // Rebuild the line's block.
        const size_t b = blockOf(i);
        Block& blk = *blocks_[b];
        std::string t;
        std::vector<uint32_t> starts;
        for (int32_t l = blk.firstLine; l < blk.firstLine + blk.lines; ++l) {
            starts.push_back(static_cast<uint32_t>(t.size()));
            if (l == i) t.append(copy);
            else t.append(line(l));
        }
        blk.textSize = static_cast<uint32_t>(t.size());
        blk.packed = packBlock(t, starts, blk.rawSize);
        cache_.clear();
        return;
    }
    const size_t k = static_cast<size_t>(i - openFirstLine_);
    const size_t start = openStarts_[k];
    const size_t end = k + 1 < openStarts_.size() ? openStarts_[k + 1] : openText_.size();
    openText_.replace(start, end - start, copy);
    const int64_t delta = static_cast<int64_t>(copy.size()) - static_cast<int64_t>(end - start);
    for (size_t j = k + 1; j < openStarts_.size(); ++j)
        openStarts_[j] = static_cast<uint32_t>(static_cast<int64_t>(openStarts_[j]) + delta);
}

// Released lines cannot be dropped, so the cut is raised to released_. Bytes are subtracted while
// the lines can still be read, and widestLine_ is not reduced.
void OutputPage::truncate(int32_t lines) {
    lines = std::max(lines, released_);
    if (lines >= lineCount()) return;
    for (int32_t i = lines; i < lineCount(); ++i) textBytes_ -= line(i).size();
    // Reopening brings the cut line into the open text, so cutting at its start drops every later
    // line.
    reopenFrom(lines);
    const size_t k = static_cast<size_t>(lines - openFirstLine_);
    openText_.resize(openStarts_[k]);
    openStarts_.resize(k);
    rows_.resize(static_cast<size_t>(lines - released_));
    ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                                 [lines](const BackgroundRange& r) { return r.line >= lines; }),
                  ranges_.end());
}

void OutputPage::removeRanges(BackgroundRole role) {
    ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                                 [role](const BackgroundRange& r) { return r.role == role; }),
                  ranges_.end());
}

// Does nothing without a sink, and an upTo that is out of range means every line. A stable sort by
// line keeps each line's own range order, and each line gets its contiguous run of ranges.
void OutputPage::release(int32_t upTo) {
    if (!sink_) return;
    if (upTo < 0 || upTo > lineCount()) upTo = lineCount();
    if (upTo <= released_) return;
    // The ranges of the released lines, in line order (a line's own order kept).
    std::vector<BackgroundRange> going, staying;
    for (const auto& r : ranges_) (r.line < upTo ? going : staying).push_back(r);
    std::stable_sort(going.begin(), going.end(),
                     [](const BackgroundRange& a, const BackgroundRange& b) { return a.line < b.line; });
    size_t next = 0;
    for (int32_t i = released_; i < upTo; ++i) {
        while (next < going.size() && going[next].line < i) ++next;
        size_t end = next;
        while (end < going.size() && going[end].line == i) ++end;
        sink_->line(i, line(i), rows_[static_cast<size_t>(i - released_)],
                    std::span<const BackgroundRange>(going.data() + next, end - next));
        next = end;
    }
    ranges_ = std::move(staying);
    rows_.erase(rows_.begin(), rows_.begin() + (upTo - released_));
    released_ = upTo;
    // Whole released blocks are dropped. A partly released block stays, and its early lines read
    // as empty. Once the open block is reached, its released prefix is cut and the remaining
    // starts are rebased.
    if (released_ >= openFirstLine_) {
        // Everything sealed is gone, and the open block's released lines too.
        blocks_.clear();
        cache_.clear();
        const size_t k = static_cast<size_t>(released_ - openFirstLine_);
        const size_t cut = k < openStarts_.size() ? openStarts_[k] : openText_.size();
        openText_.erase(0, cut);
        openStarts_.erase(openStarts_.begin(), openStarts_.begin() + static_cast<std::ptrdiff_t>(k));
        for (auto& st : openStarts_) st -= static_cast<uint32_t>(cut);
        openFirstLine_ = released_;
    } else {
        size_t gone = 0;
        while (gone < blocks_.size() && blocks_[gone]->firstLine + blocks_[gone]->lines <= released_) ++gone;
        if (gone > 0) {
            blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(gone));
            cache_.clear();
        }
    }
}

// The sink stays set.
void OutputPage::clear() {
    blocks_.clear();
    cache_.clear();
    openText_.clear();
    openStarts_.clear();
    openFirstLine_ = 0;
    released_ = 0;
    rows_.clear();
    ranges_.clear();
    textBytes_ = 0;
    widestLine_ = 0;
}

// Counts capacities rather than sizes, including the expanded cache.
size_t OutputPage::memoryBytes() const {
    size_t n = openText_.capacity() + openStarts_.capacity() * sizeof(uint32_t) + rows_.capacity() * sizeof(rowRecord) +
               ranges_.capacity() * sizeof(BackgroundRange) + blocks_.capacity() * sizeof(void*);
    for (const auto& b : blocks_) n += sizeof(Block) + b->packed.capacity();
    for (const auto& c : cache_) n += c->text.capacity() + c->starts.capacity() * sizeof(uint32_t);
    return n;
}

// Only the first two characters are checked, so the result is at most 2.
int OutputPage::leadingMarkers(std::string_view line) {
    int n = 0;
    for (size_t i = 0; i < 2 && i < line.size(); ++i)
        if (isSpecialChar(line[i])) ++n;
    return n;
}

std::string OutputPage::plainText(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (!isSpecialChar(c)) out.push_back(c);
    return out;
}

// Discard takes priority over the sink, the sink over compact storage, and compact storage over
// the line list. With MaxLines set, the oldest line is removed from the front to make room.
void UnparsedPage::add(std::string line) {
    if (discard) return;
    if (sink) {
        sink(line);
        return;
    }
    if (compact) {
        packed.append(line, rowRecord{});
        return;
    }
    if (MaxLines > 0 && lines.size() >= MaxLines) lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

// Numbering runs through the plain lines first and continues into the packed ones.
std::string_view UnparsedPage::line(int32_t i) const {
    const auto n = static_cast<int32_t>(lines.size());
    if (i < 0) return {};
    return i < n ? std::string_view(lines[static_cast<size_t>(i)]) : packed.line(i - n);
}

size_t UnparsedPage::textBytes() const {
    size_t n = packed.textBytes();
    for (const auto& l : lines) n += l.size();
    return n;
}

size_t UnparsedPage::widestLine() const {
    size_t w = packed.widestLine();
    for (const auto& l : lines) w = std::max(w, l.size());
    return w;
}

}  // namespace pex
