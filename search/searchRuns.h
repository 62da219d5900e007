// The search and extract runs shared by the window and the command line. Each
// reuses an ordinary decode run, handed in as the decode command, so that the
// window can keep its views detached while the run rebuilds the pages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/session.h"

namespace pex {

using DecodeCommand = std::function<void()>;

inline constexpr char noMatchText[] = "No match found.";
inline constexpr char searchSuccessfulText[] = "Search successful.";
inline constexpr char searchHintText[] = "Use F3/Shift-F3 to skip to next/previous match";
inline constexpr char noSearchSupportText[] = "This protocol does not yet have search support";
inline constexpr char noExtractSupportText[] = "This protocol does not yet have Extract support";

// Protocol search with the criteria set: match marks on, the found flag
// cleared, one decode. True when a line was marked.
bool protocolSearchRun(Session& s, const DecodeCommand& decode);
// Time-gap search: a match line before every timestamp line more than
// thresholdMs after the previous one. True when there was one.
bool timeGapSearchRun(Session& s, int32_t thresholdMs, const DecodeCommand& decode);
// Data extract with the criteria set: the grid starts with its title row and
// gets one row per value the decode reports. The run is ended whatever the
// decode does.
void extractRun(Session& s, const DecodeCommand& decode);
// DNP3 and IEC 104 rows carry the object columns.
bool extractHasObjectColumns(supported_protocols p);

// The match-marked lines of the page in order: lines with the match
// background, not the parser notes that use the same marker.
std::vector<int32_t> matchLines(const OutputPage& page);
// The first match line after line from (forward) or before it (backward).
std::optional<int32_t> nextMatchLine(const std::vector<int32_t>& lines, int32_t from, bool forward);

}  // namespace pex
