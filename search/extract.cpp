// The "Extracted" grid and the rows data extract appends to it.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/StringUtils.h"
#include "core/session.h"

namespace pex {

// Maps the extract dialog's radio index to a data kind in item order 0 to 5; any other index, such
// as the -1 an absent choice gives, falls back to dataStatus.
dataKind dataKindFromRadioItem(int item) {
    switch (item) {
        case 0: return dataStatus;
        case 1: return dataAnalog;
        case 2: return dataAccumulator;
        case 3: return dataDigitalOutput;
        case 4: return dataAnalogOutput;
        case 5: return dataControlBlock;
        default: return dataStatus;
    }
}

// Out-of-range coordinates and unwritten columns give a function-local static empty string, so
// callers may read the row above the first data row, and the reference stays valid after the grid
// changes.
const std::string& ExtractGrid::cell(int32_t col, int32_t row) const {
    static const std::string empty;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columns) return empty;
    const auto& r = rows_[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : empty;
}

// Negative coordinates and columns at or past columns are ignored; a row past the end grows the
// grid to row + 1 rows, and a short row is padded with empty cells up to col.
void ExtractGrid::setCell(int32_t col, int32_t row, std::string value) {
    if (row < 0 || col < 0 || col >= columns) return;
    if (row >= rowCount()) setRowCount(row + 1);
    auto& r = rows_[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) >= r.size()) r.resize(static_cast<size_t>(col) + 1);
    r[static_cast<size_t>(col)] = std::move(value);
}

void ExtractGrid::setTitles(bool withObjectColumns) {
    static const char* titles[] = {"taplo timestamp", "value", "delta", "EGU", "obj ID", "point time", "point status"};
    if (rows_.empty()) rows_.resize(1);
    // Clearing row 0 first means that switching from seven titles to four leaves no stale object
    // titles.
    rows_[0].clear();
    for (int c = 0; c < (withObjectColumns ? 7 : 4); ++c) setCell(c, 0, titles[c]);
}

namespace {
// Quotes a field only when it holds a comma, quote, CR or LF, and doubles each inner quote: a"b
// becomes "a""b".
std::string csvField(const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string out = "\"";
    for (char c : v) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}
}  // namespace

std::string ExtractGrid::toCsv() const {
    size_t width = 0;
    int32_t lastRow = -1;
    // The first pass finds the last row holding a non-empty cell, so the spare rows added twenty
    // at a time are not exported. It also finds the widest row, and every exported row is padded
    // to that width; a grid with nothing written gives an empty string.
    for (int32_t r = 0; r < rowCount(); ++r) {
        const auto& row = rows_[static_cast<size_t>(r)];
        for (const auto& c : row)
            if (!c.empty()) lastRow = r;
        width = std::max(width, row.size());
    }
    std::string out;
    for (int32_t r = 0; r <= lastRow; ++r) {
        for (size_t c = 0; c < width; ++c) {
            if (c > 0) out.push_back(',');
            out += csvField(cell(static_cast<int32_t>(c), r));
        }
        out += "\r\n";
    }
    return out;
}

namespace {

bool readInteger(const std::string& text, int64_t& v) {
    // The whole trimmed text must be a base-10 integer: "12 " parses, but "1,234" and "12a" do
    // not. errno is reset so that an earlier error is not taken for an overflow here.
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long x = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    v = x;
    return true;
}

// Reads a value cell written by formatReal (thousands separators allowed).
bool readReal(const std::string& text, double& v) {
    // Every comma is dropped before strtod, so "1,234.5" reads as 1234.5; the remaining text must
    // be consumed completely.
    std::string t;
    for (char c : trim(text))
        if (c != ',') t.push_back(c);
    if (t.empty()) return false;
    char* end = nullptr;
    const double x = std::strtod(t.c_str(), &end);
    if (*end != '\0') return false;
    v = x;
    return true;
}

}  // namespace

namespace {
// Starts a row: counts it, grows the grid and writes the time column.
int32_t beginExtractRow(Session& s, const std::string& timeText) {
    // The counter is raised before it is used as the row index, so with a count of 0 the value
    // goes to row 1, below the titles. The grid grows in steps of 20 rows until it has a row past
    // that index.
    auto& ex = s.search.extract;
    ++ex.extractRowCount;
    while (s.extracted.rowCount() <= ex.extractRowCount) s.extracted.setRowCount(s.extracted.rowCount() + 20);
    s.extracted.setCell(0, ex.extractRowCount, timeText);
    return ex.extractRowCount;
}

std::string egu(const Session& s, double value) {
    // Raw value times multiplier plus offset: 120 with multiplier 0.1 and offset 5 gives 17.
    return formatReal(value * s.search.extract.extractMultiplier + s.search.extract.extractOffset);
}

template <typename Int>
void addIntegerRow(Session& s, Int value) {
    const int32_t row = beginExtractRow(s, formatTimeOfDay(s.currentTimestamp));
    // When the cell above is not an integer, such as the "value" title, the delta is 0. The
    // subtraction is done on unsigned values and cast back, so it wraps instead of overflowing:
    // previous 10 and value 7 give -3.
    int64_t previous;
    const bool readable = readInteger(s.extracted.cell(1, row - 1), previous);
    s.extracted.setCell(1, row, std::to_string(value));
    const int64_t delta =
        readable ? static_cast<int64_t>(static_cast<uint64_t>(value) - static_cast<uint64_t>(previous)) : 0;
    s.extracted.setCell(2, row, std::to_string(delta));
    s.extracted.setCell(3, row, egu(s, static_cast<double>(value)));
}
}  // namespace

void Session::add_extractedData(int64_t value) { addIntegerRow(*this, value); }
void Session::add_extractedData(uint64_t value) { addIntegerRow(*this, value); }

void Session::add_extractedData(double value) {
    const int32_t row = beginExtractRow(*this, formatTimeOfDay(currentTimestamp));
    double previous;
    // An unreadable cell above counts as equal to the value, so the delta is 0.
    if (!readReal(extracted.cell(1, row - 1), previous)) previous = value;
    extracted.setCell(1, row, formatReal(value));
    extracted.setCell(2, row, formatReal(value - previous));
    extracted.setCell(3, row, egu(*this, value));
}

void Session::add_extractedData(const std::string& value) {
    const int32_t row = beginExtractRow(*this, formatTimeOfDay(currentTimestamp));
    extracted.setCell(1, row, value);
    // The fraction of currentTimestamp is the time of day in days, turned into rounded
    // milliseconds. The delta is the time since the previous string value, wrapped into one day:
    // previous 86,399,000 and now 1,000 give 2,000 ms. The EGU comes from extractValueText, not
    // from value.
    const int64_t nowMs = static_cast<int64_t>((currentTimestamp - static_cast<int64_t>(currentTimestamp)) * 86400000.0 + 0.5);
    int64_t number;
    if (readInteger(search.match.extractValueText, number)) {
        const int64_t diff = ((nowMs - extractPrevStringTimeMs_) % 86400000 + 86400000) % 86400000;
        extracted.setCell(2, row, formatTimeOfDay(static_cast<double>(diff) / 86400000.0));
        extracted.setCell(3, row, egu(*this, static_cast<double>(number)));
    } else {
        extracted.setCell(2, row, "-");
        extracted.setCell(3, row, "-");
    }
    extractPrevStringTimeMs_ = nowMs;
}

void Session::add_extractedData(const std::string& ExtractValueStr, int32_t ExtractObj,
                                const std::string& ExtractTimeStr, const std::string& ExtractStatusStr) {
    // A value beginning with "Class" uses ExtractTimeStr as its row time and leaves the point-time
    // column empty; other rows use the current time and keep ExtractTimeStr as their point time.
    const bool classRow = ExtractValueStr.rfind("Class", 0) == 0;
    const int32_t row = beginExtractRow(*this, classRow ? ExtractTimeStr : formatTimeOfDay(currentTimestamp));
    extracted.setCell(1, row, ExtractValueStr);
    int64_t value;
    // Values that are not integers get "-" in the delta and EGU columns.
    if (readInteger(ExtractValueStr, value)) {
        int64_t previous;
        if (!readInteger(extracted.cell(1, row - 1), previous)) previous = value;
        extracted.setCell(2, row, std::to_string(value - previous));
        extracted.setCell(3, row, egu(*this, static_cast<double>(value)));
    } else {
        extracted.setCell(2, row, "-");
        extracted.setCell(3, row, "-");
    }
    extracted.setCell(4, row, std::to_string(ExtractObj));
    extracted.setCell(5, row, classRow ? std::string() : ExtractTimeStr);
    extracted.setCell(6, row, ExtractStatusStr);
}

}  // namespace pex
