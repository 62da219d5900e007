// The "Parsed" page as data: an append-only list of lines with the byte
// reference of every line and the background ranges.
//
// Line texts are kept in blocks of about 64 KiB. The block being written is
// plain; a full block is compressed (LZ4) and expanded again only when one of
// its lines is read, so a page of millions of lines holds a fraction of its
// text in memory. With a sink set the page keeps nothing for good: released
// lines go to the sink (a writer, a search) and leave the page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/definitions.h"

namespace pex {

enum class BackgroundRole : uint8_t { TimestampQ, TimestampR, Match, Error, Selected };

// Columns count characters of the stored line text, markers included;
// lastCol = -1 means "to the end of the line".
struct BackgroundRange {
    int32_t line;
    int32_t firstCol;
    int32_t lastCol;
    BackgroundRole role;
};

// Receives the lines of a page as they are released, in order: the line's
// number on the page, its text with the marker characters, its byte
// reference and its background ranges (a search match is a Match range).
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void line(int32_t number, std::string_view text, const rowRecord& row,
                      std::span<const BackgroundRange> ranges) = 0;
};

class OutputPage {
public:
    OutputPage();
    ~OutputPage();
    OutputPage(const OutputPage& other);
    OutputPage& operator=(const OutputPage& other);
    OutputPage(OutputPage&&) noexcept;
    OutputPage& operator=(OutputPage&&) noexcept;

    // Lines written so far, released ones included.
    int32_t lineCount() const { return released_ + static_cast<int32_t>(rows_.size()); }
    // The text of line i; empty for a line already released. The view stays
    // valid while the page is not changed and lines of at most three other
    // blocks are read.
    std::string_view line(int32_t i) const;
    // Byte reference of line i (an empty one for a released line).
    const rowRecord& row(int32_t i) const;
    rowRecord& row(int32_t i);

    // Appends a line with its byte reference; returns its index.
    int32_t append(std::string_view text, const rowRecord& ref);
    // Gives a held line a new text; its byte reference and ranges stay.
    void replaceText(int32_t i, std::string_view text);
    // Drops the held lines from `lines` on, with their ranges.
    void truncate(int32_t lines);
    void addRange(const BackgroundRange& r) { ranges_.push_back(r); }
    // Ranges of the held lines.
    const std::vector<BackgroundRange>& ranges() const { return ranges_; }
    // Ranges of one role removed (the byte inspector's highlight).
    void removeRanges(BackgroundRole role);

    void clear();
    // Text bytes written, released lines included.
    size_t textBytes() const { return textBytes_; }
    // Bytes of the longest line written since the last clear (lines replaced
    // or dropped since may have been shorter): the width of a view.
    size_t widestLine() const { return widestLine_; }
    // Bytes of memory the page holds (texts, references, ranges).
    size_t memoryBytes() const;

    // ---- streaming
    // With a sink, released lines go to it and leave the page; without one
    // (the default) the page keeps every line and release does nothing.
    void setSink(LineSink* sink) { sink_ = sink; }
    bool streaming() const { return sink_ != nullptr; }
    // First line still held.
    int32_t firstHeldLine() const { return released_; }
    // Hands the held lines before `upTo` (all when -1) to the sink.
    void release(int32_t upTo = -1);

    // Number of marker characters among the first two characters of a line.
    static int leadingMarkers(std::string_view line);
    // The line without any special character.
    static std::string plainText(std::string_view line);

private:
    static constexpr size_t blockTextBytes = size_t{1} << 16;
    struct Block;
    struct Cache;

    void seal();
    // The expanded texts of block b: its text and the start of each line.
    const Cache& expand(size_t b) const;
    size_t blockOf(int32_t line) const;
    void reopenFrom(int32_t line);

    std::vector<std::unique_ptr<Block>> blocks_;  // sealed blocks, in line order
    std::string openText_;                         // lines of the block being written
    std::vector<uint32_t> openStarts_;             // start of each of its lines in openText_
    int32_t openFirstLine_ = 0;
    mutable std::vector<std::unique_ptr<Cache>> cache_;
    mutable uint64_t cacheClock_ = 0;

    int32_t released_ = 0;        // lines handed to the sink
    std::vector<rowRecord> rows_;  // held lines
    std::vector<BackgroundRange> ranges_;
    size_t textBytes_ = 0;
    size_t widestLine_ = 0;
    LineSink* sink_ = nullptr;
};

// The "Un-Parsed" page: plain lines with an optional line limit (0 = none).
// With a sink the lines go to it instead; with `discard` they go nowhere.
// With `compact` the lines the capture drivers add are kept in compressed
// blocks (`packed`) instead of `lines` (the window, for long captures).
struct UnparsedPage {
    std::vector<std::string> lines;
    uint16_t MaxLines = 0;
    std::function<void(const std::string&)> sink;
    bool discard = false;
    bool compact = false;
    OutputPage packed;

    // Whether lines are wanted at all (a driver may skip building them).
    bool wanted() const { return !discard; }
    void add(std::string line);
    void clear() {
        lines.clear();
        packed.clear();
    }
    // The page's lines, wherever they are kept.
    int32_t lineCount() const { return static_cast<int32_t>(lines.size()) + packed.lineCount(); }
    std::string_view line(int32_t i) const;
    size_t textBytes() const;
    size_t widestLine() const;
};

}  // namespace pex
