// The Modbus register map: named offset sets of rows that give a register
// range a type, a swap mode and an offset, kept in "ModbusOffsetTable.csv" in
// the data folder. A plain class: the decoder asks it what a register is, the
// flavors editor adds, edits and deletes rows through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"
#include "core/safesave.h"
#include "protocols/modbus/modbusDefs.h"

namespace pex {

// One row of the offset table.
struct OffsetRow {
    int32_t ID = 0;  // row identity and table order
    std::string OffsetSet;
    int32_t StartRegister = 0;
    int32_t EndRegister = 0;
    int32_t Offset = 0;
    std::string RegisterType;
    std::string SwapMode;

    bool operator==(const OffsetRow&) const = default;
};

class ModbusDM {
public:
    static constexpr std::string_view fileName = "ModbusOffsetTable.csv";
    static constexpr std::string_view noneSetName = "-- NONE --";

    // Reads the table from databaseLocation + fileName. A missing or unreadable
    // file gives an empty table (written by the next SaveDB); false then.
    bool LoadOffsetTable(const std::string& databaseLocation);
    bool OffsetTableLoaded() const { return loaded_; }
    // Writes the whole table to the file it was loaded from (safely: on a
    // failure the old file stays and the reason is returned).
    SaveResult SaveDB();
    const std::string& filePath() const { return path_; }

    // The offset set in use; "" and "-- NONE --" select no rows.
    const std::string& SelectedOffset() const { return selected_; }
    void SetSelectedOffset(std::string name) { selected_ = std::move(name); }

    // "-- NONE --" followed by the distinct trimmed set names in table order.
    // Rows with an empty set name or "-- NONE --" are deleted on the way.
    std::vector<std::string> GetOffsetSetNames();
    // Deletes every row of the selected set.
    bool DeleteEntireOffsetSet();

    // Appends a row to the named set with the defaults of a new row
    // ("UNSIGN 16-BIT", "NO SWAP"); returns its ID.
    int32_t AppendRow(const std::string& offsetSet);
    // "Create New Offset Set": the trimmed name becomes the selected set and
    // gets its first row. False (nothing done) for an empty name.
    bool CreateOffsetSet(const std::string& name);
    // Replaces the row with the same ID.
    bool UpdateRow(const OffsetRow& row);
    // Deletes the row when it belongs to the selected set.
    bool DeleteRow(int32_t id);

    const std::vector<OffsetRow>& rows() const { return rows_; }
    // Rows of the selected set, in table order (what the editor's grid shows).
    std::vector<OffsetRow> selectedRows() const;
    // Replaces the whole table (rows sorted by ID, missing IDs numbered).
    void setRows(std::vector<OffsetRow> rows);

    // What register reg is in the selected set (or in the named one). w = 1
    // asks for coil rows, any other width for register rows.
    pointdef GetRegisterDef(int32_t reg, int32_t bytesPerInitialValue) const;
    pointdef GetRegisterDef(std::string_view offsetSet, int32_t reg, int32_t bytesPerInitialValue) const;
    static int GetBytesForType(point_type pt) { return bytesForType(pt); }

    // The file format: one row per line, no header, "," between fields,
    // texts in double quotes with "%" as the escape character.
    static std::string toCsv(const std::vector<OffsetRow>& rows);
    static std::vector<OffsetRow> fromCsv(std::string_view text);

private:
    std::vector<OffsetRow> rows_;
    std::string selected_;
    std::string path_;
    bool loaded_ = false;
    int32_t nextId_ = 1;
};

// Definition of a register when no map row applies.
pointdef defaultRegisterDef(int32_t reg, int32_t bytesPerInitialValue);

// Short description of the Modbus flavor for the window caption:
// "ASCII", "TCP", "RTU/LRC8" or "RTU/CRC16", then " [set]" when a set is chosen.
std::string GetFlavorDesc(const ModbusOptions& options);

}  // namespace pex
