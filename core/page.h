// The "Parsed" page as data: an append-only list of lines kept in one text
// buffer, the byte reference of every line and the background ranges.
#pragma once

#include <cstdint>
#include <memory>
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

class OutputPage {
public:
    int32_t lineCount() const { return static_cast<int32_t>(spans_.size()); }
    std::string_view line(int32_t i) const;
    const rowRecord& row(int32_t i) const { return rows_[static_cast<size_t>(i)]; }
    rowRecord& row(int32_t i) { return rows_[static_cast<size_t>(i)]; }

    // Appends a line with its byte reference; returns its index.
    int32_t append(std::string_view text, const rowRecord& ref);
    // Gives line i a new text; its byte reference and ranges stay.
    void replaceText(int32_t i, std::string_view text);
    void addRange(const BackgroundRange& r) { ranges_.push_back(r); }
    const std::vector<BackgroundRange>& ranges() const { return ranges_; }
    // Ranges of one role removed (the byte inspector's highlight).
    void removeRanges(BackgroundRole role);

    void clear();
    // Drops the lines from `lines` on (and their ranges): what a driver wrote
    // ahead of a message that turned out to be incomplete.
    void truncate(int32_t lines);
    size_t textBytes() const { return textBytes_; }

    // Number of marker characters among the first two characters of a line.
    static int leadingMarkers(std::string_view line);
    // The line without any special character.
    static std::string plainText(std::string_view line);

private:
    // Line texts live in chunks that are never reallocated, so appending
    // millions of lines copies each text once.
    // Chunks start small (most pages are short) and double up to 4 MiB.
    static constexpr size_t firstChunkSize = size_t{1} << 14;
    static constexpr size_t maxChunkSize = size_t{1} << 22;
    struct LineSpan {
        uint32_t chunk;
        uint32_t offset;
        uint32_t length;
    };
    LineSpan store(std::string_view text);
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkUsed_ = 0;
    size_t chunkCapacity_ = 0;
    size_t textBytes_ = 0;
    std::vector<LineSpan> spans_;
    std::vector<rowRecord> rows_;
    std::vector<BackgroundRange> ranges_;
};

// The "Un-Parsed" page: plain lines with an optional line limit (0 = none).
struct UnparsedPage {
    std::vector<std::string> lines;
    uint16_t MaxLines = 0;

    void add(std::string line);
    void clear() { lines.clear(); }
};

}  // namespace pex
