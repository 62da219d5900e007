// The "Extracted" grid and the rows data extract appends to it.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/StringUtils.h"
#include "core/session.h"

namespace pex {

// Items 0 to 5 map in order; any other item falls back to dataStatus.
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

// Out-of-range positions and cells past the end of a short row read as a static empty string, so
// callers can read anywhere without checks.
const std::string& ExtractGrid::cell(int32_t col, int32_t row) const {
    static const std::string empty;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columns) return empty;
    const auto& r = rows_[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : empty;
}

// Rows are added and widened on demand; a negative position or a column at or past columns is
// ignored.
void ExtractGrid::setCell(int32_t col, int32_t row, std::string value) {
    if (row < 0 || col < 0 || col >= columns) return;
    if (row >= rowCount()) setRowCount(row + 1);
    auto& r = rows_[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) >= r.size()) r.resize(static_cast<size_t>(col) + 1);
    r[static_cast<size_t>(col)] = std::move(value);
}

// Row 0 holds the titles, seven with object columns and four without, and the device column
// follows them: seven titles plus device put "device" in column 7; without a device, deviceColumn_
// is -1.
void ExtractGrid::setTitles(bool withObjectColumns, bool withDevice) {
    static const char* titles[] = {"taplo timestamp", "value", "delta", "EGU", "obj ID", "point time", "point status"};
    if (rows_.empty()) rows_.resize(1);
    rows_[0].clear();
    const int count = withObjectColumns ? 7 : 4;
    for (int c = 0; c < count; ++c) setCell(c, 0, titles[c]);
    deviceColumn_ = withDevice ? count : -1;
    if (withDevice) setCell(count, 0, "device");
}

namespace {

// A number as the grid shows it, "-12,336.00", without its thousands
// separators; any other text as it is.
std::string plainNumber(const std::string& v) {
    const size_t sign = v.size() > 0 && v[0] == '-' ? 1 : 0;
    const size_t intEnd = v.find('.');
    if (intEnd == std::string::npos || intEnd + 1 == v.size() || intEnd <= sign || v.find(',') == std::string::npos)
        return v;
    // the integer part: 1 to 3 digits, then groups of "," and 3 digits
    const size_t lead = (intEnd - sign) % 4;
    // A grouped integer part is 1 to 3 digits plus ",ddd" groups, so its length is 4k + lead and
    // lead = length % 4: "12,336" has length 6 and lead 2, and a length divisible by 4 cannot
    // match. Commas are removed only when every position fits this pattern and the fraction is all
    // digits.
    if (lead == 0) return v;
    for (size_t i = sign; i < intEnd; ++i) {
        const bool comma = i >= sign + lead && (i - sign - lead) % 4 == 0;
        if (comma ? v[i] != ',' : (v[i] < '0' || v[i] > '9')) return v;
    }
    for (size_t i = intEnd + 1; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return v;
    std::string out;
    for (char c : v)
        if (c != ',') out.push_back(c);
    return out;
}

std::string csvField(const std::string& cell) {
    const std::string v = plainNumber(cell);
    // Fields with a comma, quote or line break are quoted and their quotes doubled: a"b becomes
    // "a""b".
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
    // Rows after the last one holding text are left out, each row written gets as many fields as
    // the widest row, and a grid with no text gives "".
    size_t width = 0;
    int32_t lastRow = -1;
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

void Session::startExtractRun(bool objectColumns) {
    extracted.clear();
    // A device column is added only for pcap captures.
    extracted.setTitles(objectColumns, LoadedFileType == filetypePCAP);
    search.extract.extractActive = true;
    search.extract.extractRowCount = 0;
    // Reset so the first text row's delta measures from midnight.
    extractPrevStringTimeMs_ = 0;
}

void Session::endExtractRun() {
    search.extract.extractActive = false;
    // Keeps the title row, every data row and one empty row after them.
    extracted.setRowCount(search.extract.extractRowCount + 2);
}

namespace {

// Starts a row: counts it, grows the grid and writes the time and device columns.
int32_t beginExtractRow(Session& s, const std::string& timeText) {
    auto& ex = s.search.extract;
    ++ex.extractRowCount;
    while (s.extracted.rowCount() <= ex.extractRowCount) s.extracted.setRowCount(s.extracted.rowCount() + 20);
    s.extracted.setCell(0, ex.extractRowCount, timeText);
    if (s.extracted.deviceColumn() >= 0)
        s.extracted.setCell(s.extracted.deviceColumn(), ex.extractRowCount, s.currentDevice.text());
    return ex.extractRowCount;
}

std::string egu(const Session& s, double value) {
    // The engineering value is value × extractMultiplier + extractOffset, printed through
    // formatReal.
    return formatReal(value * s.search.extract.extractMultiplier + s.search.extract.extractOffset);
}

// Decimal text of a difference of two 64-bit values, which may need 65 bits.
std::string differenceText(__int128 d) {
    // A difference of an int64 and a uint64 value can lie outside int64 (UINT64_MAX - 0 does);
    // such values are written digit by digit from the 128-bit magnitude.
    if (d >= INT64_MIN && d <= INT64_MAX) return std::to_string(static_cast<int64_t>(d));
    const bool negative = d < 0;
    unsigned __int128 m = negative ? -static_cast<unsigned __int128>(d) : static_cast<unsigned __int128>(d);
    std::string digits;
    for (; m > 0; m /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    return (negative ? "-" : "") + digits;
}

// A value cell as a whole number, signed or unsigned 64-bit.
bool readWhole(const std::string& cell, __int128& v) {
    int64_t i;
    // Signed parsing comes first and allows '+' and blanks; values above INT64_MAX are read as
    // unsigned. Title text and comma-grouped reals fail both.
    if (parseInteger(cell, i)) {
        v = i;
        return true;
    }
    const std::string_view t = trimView(cell);
    uint64_t u = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), u, 10);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return false;
    v = u;
    return true;
}

template <typename Int>
void addIntegerRow(Session& s, Int value) {
    const int32_t row = beginExtractRow(s, formatTimeOfDay(s.currentTimestamp));
    __int128 previous;
    // For the first data row the cell above is the "value" title, which is not readable, so the
    // delta is "0".
    const bool readable = readWhole(s.extracted.cell(1, row - 1), previous);
    s.extracted.setCell(1, row, std::to_string(value));
    s.extracted.setCell(2, row, readable ? differenceText(static_cast<__int128>(value) - previous) : "0");
    s.extracted.setCell(3, row, egu(s, static_cast<double>(value)));
}

}  // namespace

void Session::add_extractedData(int64_t value) { addIntegerRow(*this, value); }
void Session::add_extractedData(uint64_t value) { addIntegerRow(*this, value); }

void Session::add_extractedData(double value) {
    const int32_t row = beginExtractRow(*this, formatTimeOfDay(currentTimestamp));
    double previous;
    // The thousands flag lets the previous row's formatReal text read back; when it cannot,
    // previous equals value and the delta prints "0.00".
    if (!parseReal(extracted.cell(1, row - 1), previous, true)) previous = value;
    extracted.setCell(1, row, formatReal(value));
    extracted.setCell(2, row, formatReal(value - previous));
    extracted.setCell(3, row, egu(*this, value));
}

// Text values: the delta column shows the time since the previous text row.
void Session::add_extractedData(const std::string& value) {
    const int32_t row = beginExtractRow(*this, formatTimeOfDay(currentTimestamp));
    extracted.setCell(1, row, value);
    const double dayFraction = currentTimestamp - std::floor(currentTimestamp);
    const int64_t nowMs = std::llround(dayFraction * 86400000.0);
    // The double modulo keeps the difference in [0, one day) across midnight: a previous row at
    // 23:59:59.000 and this one at 00:00:01.000 give (1000 - 86399000) % 86400000 + 86400000 =
    // 2000 ms, shown as "00:00:02.000".
    const int64_t diff = ((nowMs - extractPrevStringTimeMs_) % 86400000 + 86400000) % 86400000;
    extracted.setCell(2, row, formatTimeOfDay(static_cast<double>(diff) / 86400000.0));
    int64_t number;
    // Only a text that parses as an integer gets an engineering value.
    extracted.setCell(3, row, parseInteger(value, number) ? egu(*this, static_cast<double>(number)) : "-");
    extractPrevStringTimeMs_ = nowMs;
}

void Session::add_extractedData(const std::string& ExtractValueStr, int32_t ExtractObj,
                                const std::string& ExtractTimeStr, const std::string& ExtractStatusStr) {
    // A value starting with "Class" puts ExtractTimeStr in the time column and leaves point time
    // empty; other rows use the current timestamp and show ExtractTimeStr as point time.
    const bool classRow = ExtractValueStr.rfind("Class", 0) == 0;
    const int32_t row = beginExtractRow(*this, classRow ? ExtractTimeStr : formatTimeOfDay(currentTimestamp));
    extracted.setCell(1, row, ExtractValueStr);
    int64_t value;
    if (parseInteger(ExtractValueStr, value)) {
        __int128 previous;
        // Integer values get a delta against the previous row's value, or 0 when that cell is not
        // a whole number; other values show "-" for delta and engineering value.
        if (!readWhole(extracted.cell(1, row - 1), previous)) previous = value;
        extracted.setCell(2, row, differenceText(static_cast<__int128>(value) - previous));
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
