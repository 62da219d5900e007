// Plain-text search in page lines: case-insensitive (ASCII and Latin-1
// letters), the marker characters of the "Parsed" page ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/page.h"

namespace pex {

// An occurrence: byte offset and byte length in the stored line text.
struct TextHit {
    int32_t line;
    int32_t offset;
    int32_t length;
};

// Line i of the lines searched; the view must stay valid until the next call.
using LineAt = std::function<std::string_view(int32_t)>;

// Forward: the first occurrence starting at or after (fromLine, fromOffset).
// Backward: the last occurrence starting before it.
std::optional<TextHit> findText(const LineAt& line, int32_t lineCount, std::string_view needle, int32_t fromLine,
                                int32_t fromOffset, bool forward);

// The lines of the page that hold the text, in order.
std::vector<int32_t> textMatchLines(const OutputPage& page, std::string_view needle);

}  // namespace pex
