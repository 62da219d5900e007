/*
 * Runs searches and extracts by setting session state and then calling the decode command handed
 * in, so the decode does the matching and reports back through the session's flags and extract
 * grid. Each search run sets the mode and clears searchMatchFound before the decode and returns
 * that flag after it; the time-gap run also stores its threshold in the options first. matchLines
 * and nextMatchLine turn a page's match ranges into a sorted line list and step through it.
 */
#include "search/searchRuns.h"

#include <algorithm>

namespace pex {

bool protocolSearchRun(Session& s, const DecodeCommand& decode) {
    s.showProgress("searching...");
    s.search.searchMode = searchProtocol;
    s.search.searchMatchFound = false;
    decode();
    return s.search.searchMatchFound;
}

bool timeGapSearchRun(Session& s, int32_t thresholdMs, const DecodeCommand& decode) {
    s.options.timeGapMs = thresholdMs;
    s.showProgress("searching...");
    s.search.searchMode = searchTimeGap;
    s.search.searchMatchFound = false;
    decode();
    return s.search.searchMatchFound;
}

void extractRun(Session& s, const DecodeCommand& decode) {
    s.startExtractRun(extractHasObjectColumns(s.selectedProtocol));
    s.showProgress("searching...");
    // The guard's destructor calls endExtractRun when the decode returns and also when it throws,
    // so an extract run is ended on every exit.
    struct EndRun {
        Session& s;
        ~EndRun() { s.endExtractRun(); }
    } end{s};
    decode();
}

bool extractHasObjectColumns(supported_protocols p) { return p == protocolDNP || p == protocolIEC104; }

std::vector<int32_t> matchLines(const OutputPage& page) {
    std::vector<int32_t> lines;
    for (const auto& r : page.ranges())
        if (r.role == BackgroundRole::Match) lines.push_back(r.line);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// upper_bound gives the first line strictly after from, and lower_bound minus one gives the last
// line strictly before it; there is no wrap-around, so past either end the result is nullopt.
std::optional<int32_t> nextMatchLine(const std::vector<int32_t>& lines, int32_t from, bool forward) {
    if (forward) {
        const auto it = std::upper_bound(lines.begin(), lines.end(), from);
        if (it != lines.end()) return *it;
    } else {
        const auto it = std::lower_bound(lines.begin(), lines.end(), from);
        if (it != lines.begin()) return *(it - 1);
    }
    return std::nullopt;
}

}  // namespace pex
