// Search and extract criteria that decoders test while they decode, and the
// per-message match state they keep while doing so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/definitions.h"

namespace pex {

enum searchModeType : uint8_t { searchNone = 0, searchProtocol = 1, searchTimeGap = 2, searchText = 3 };

enum dataKind : uint8_t {
    dataAnalog = 1,
    dataStatus = 2,
    dataAccumulator = 3,
    dataDigitalOutput = 4,
    dataAnalogOutput = 5,
    dataControlBlock = 6,
    dataIecObject = 7,
};

// Item of a "Data Type" radio group: 0 Status, 1 Analog, 2..5 the rest.
dataKind dataKindFromRadioItem(int item);

struct SearchCriteria {
    bool searchRtuFilter = false;
    int32_t searchRtuToOrFrom = maxInt32;
    int32_t searchRtuTo = maxInt32;
    int32_t searchRtuFrom = maxInt32;
    bool searchIndexEnabled = false;
    int32_t searchIndex = 0;
    int32_t searchSubIndex = 0;
    int32_t searchParameter = 0;
    bool searchClassEnabled = false;
    uint8_t searchClass = 0;
    bool searchVariationEnabled = false;
    uint8_t searchVariation = 0;
    int32_t searchObjectType = 0;
    int32_t searchAddress = 0;
    dataKind searchDataKind = dataStatus;
    std::vector<uint8_t> hexPattern;  // HEX-ASCII search: 1 to 50 bytes sought in the trace
};

struct ExtractCriteria {
    bool extractActive = false;
    int32_t extractRowCount = 0;
    int32_t extractAddress = 0;
    int32_t extractIndex = 0;
    int32_t extractSubIndex = 0;
    int32_t extractParameter = 0;
    int32_t extractObjectType = 0;
    dataKind extractDataKind = dataStatus;
    bool extractShowClassScans = false;
    double extractMultiplier = 1.0;
    double extractOffset = 0.0;
    int32_t modbusExtractMode = 0;  // "MODBUS Extract" mode: 0 data by address and register, 1 queries
};

struct MatchState {
    bool classMatched = false;
    bool variationMatched = false;
    bool indexMatched = false;
    bool rtuToOrFromMatched = false;
    bool rtuToMatched = false;
    bool rtuFromMatched = false;
    bool extractKindMatched = false;
    bool extractIndexMatched = false;
    bool extractAddressMatched = false;
    std::string extractValueText;
    std::string extractTimeText;
    std::string extractStatusText;
    std::string classScanValueText;
    std::string classScanTimeText;

    // The five fields the IEC 104 and DNP3 decoders clear in beginParse.
    void clearObjectMatches() {
        classMatched = variationMatched = indexMatched = false;
        extractKindMatched = extractIndexMatched = false;
    }
};

// A device of a capture: the server end of a connection, its address as the
// packet lines write it ("10.0.0.2", "FE80:0:0:0:0:0:0:1") and its port.
struct DeviceId {
    std::string address;  // "" for text and trap input
    int32_t port = -1;
    // "10.0.0.2:502", "[FE80:0:0:0:0:0:0:1]:502"; "" without an address.
    std::string text() const;
};

// The device a search or extract keeps to: none when address is empty; any
// port when port is -1.
struct DeviceCriterion {
    std::string address;
    int32_t port = -1;
    bool keeps(const DeviceId& d) const {
        return address.empty() || (d.address == address && (port < 0 || d.port == port));
    }
};

struct SearchDefs {
    searchModeType searchMode = searchNone;
    bool searchMatchFound = false;
    SearchCriteria criteria;
    ExtractCriteria extract;
    MatchState match;
    DeviceCriterion device;
};

// The "Extracted" grid: rows of at most eight text cells; row 0 holds the titles.
class ExtractGrid {
public:
    static constexpr int columns = 8;
    static constexpr int titleColumns = 7;  // the most a protocol's rows fill

    int32_t rowCount() const { return static_cast<int32_t>(rows_.size()); }
    void setRowCount(int32_t n) { rows_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    const std::string& cell(int32_t col, int32_t row) const;
    void setCell(int32_t col, int32_t row, std::string value);
    void clear() { rows_.clear(); }
    // The title row for DNP3 and IEC 104 (seven columns) or the others
    // (four), and for capture input a "device" column after them.
    void setTitles(bool withObjectColumns, bool withDevice = false);
    // The device column, or -1 when the grid has none.
    int32_t deviceColumn() const { return deviceColumn_; }
    // Columns a view shows: the seven of the titles, or eight with the device after them.
    int32_t shownColumns() const { return deviceColumn_ >= titleColumns ? columns : titleColumns; }
    // Comma-separated values (RFC 4180: CR LF line ends, fields with a comma,
    // quote or line break quoted), title row included, rows up to the last
    // non-empty one. Numbers are written plainly for programs: the thousands
    // separators of the grid's display ("12,336.00") are left out.
    std::string toCsv() const;

private:
    std::vector<std::vector<std::string>> rows_;
    int32_t deviceColumn_ = -1;
};

}  // namespace pex
