/*
 * Implements the register map's file storage, editing and lookup. LoadOffsetTable reads the CSV
 * through fromCsv into setRows, which renumbers bad IDs and sorts the rows, and SaveDB writes them
 * back with toCsv to the path saved at load time. The edit methods change rows_ by ID, and
 * DeleteRow, DeleteEntireOffsetSet, selectedRows and the one-argument GetRegisterDef act only on
 * the set named by selected_. The nextId_ left by setRows is the ID that the next AppendRow hands
 * out. GetRegisterDef returns the first row that matches set, range and coil or register kind, and
 * otherwise falls back to defaultRegisterDef.
 */
#include "protocols/modbus/ModbusDM.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/StringUtils.h"
#include "core/csv.h"

namespace pex {

namespace {

// Compares exactly without trimming, so callers that need trimmed names must trim first, as
// GetOffsetSetNames does.
bool isNoSet(std::string_view name) { return name.empty() || name == ModbusDM::noneSetName; }

// ---- CSV: "," between fields, texts quoted with '"', '%' escapes '%', '"'
// and control characters (as two hex digits) inside quotes.

void putText(std::string& out, std::string_view text) {
    // Example: the text a"b is written as "a%"b", and a tab byte (0x09) is written as %09. Bytes
    // of 0x80 and above pass through unchanged because u is unsigned.
    static const char hex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '%' || c == '"') {
            out.push_back('%');
            out.push_back(c);
        } else if (u < 0x20 || u == 0x7F) {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

// The width alone picks the type: 1 gives discrete, 4 gives 32-bit, 20 gives Daniels time, and any
// other width, such as 2 or 8, gives 16-bit. With no row there is no offset, so standardized
// equals reg.
pointdef defaultRegisterDef(int32_t reg, int32_t w) {
    pointdef d;
    d.regnum = reg;
    d.standardized = reg;
    d.isSigned = false;
    d.swapmode = NO_SWAP;
    d.foundInTable = false;
    d.ptype = w == 1 ? ptDISCRETE : w == 4 ? pt32BIT : w == 20 ? ptDANIELS_TIME : pt16BIT;
    return d;
}

// Fields go in the order ID, set, start, end, offset, type, swap. Numbers are unquoted, texts are
// escaped by putText, and each row ends with CRLF.
std::string ModbusDM::toCsv(const std::vector<OffsetRow>& rows) {
    std::string out;
    for (const auto& r : rows) {
        out += std::to_string(r.ID);
        out.push_back(',');
        putText(out, r.OffsetSet);
        out += ',' + std::to_string(r.StartRegister) + ',' + std::to_string(r.EndRegister) + ',' +
               std::to_string(r.Offset) + ',';
        putText(out, r.RegisterType);
        out.push_back(',');
        putText(out, r.SwapMode);
        out += "\r\n";
    }
    return out;
}

std::vector<OffsetRow> ModbusDM::fromCsv(std::string_view text) {
    std::vector<OffsetRow> rows;
    for (auto& record : parseCsvRecords(text, true)) {
        auto& f = record.fields;
        // Short records are padded to seven fields, so missing texts read as empty and missing
        // numbers as 0. Fields past the seventh are never read.
        f.resize(std::max<size_t>(f.size(), 7));
        OffsetRow r;
        // A field that is not a number becomes 0, and setRows later gives an ID of 0 a fresh
        // number.
        if (!csvInt(f[0], r.ID)) r.ID = 0;
        r.OffsetSet = f[1];
        if (!csvInt(f[2], r.StartRegister)) r.StartRegister = 0;
        if (!csvInt(f[3], r.EndRegister)) r.EndRegister = 0;
        if (!csvInt(f[4], r.Offset)) r.Offset = 0;
        r.RegisterType = f[5];
        r.SwapMode = f[6];
        rows.push_back(std::move(r));
    }
    return rows;
}

// Example: IDs 3, 0, 3 give maxId 3. The first 3 is kept, the 0 becomes 4 and the second 3 becomes
// 5, and nextId_ ends at 6. Once maxId reaches INT32_MAX, further renumbered rows get 0, and
// stable_sort keeps those rows in input order.
void ModbusDM::setRows(std::vector<OffsetRow> rows) {
    std::set<int32_t> used;
    int32_t maxId = 0;
    for (const auto& r : rows)
        if (r.ID > 0) maxId = std::max(maxId, r.ID);
    for (auto& r : rows) {
        if (r.ID <= 0 || !used.insert(r.ID).second) {
            r.ID = maxId == INT32_MAX ? 0 : ++maxId;
            used.insert(r.ID);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const OffsetRow& a, const OffsetRow& b) { return a.ID < b.ID; });
    rows_ = std::move(rows);
    nextId_ = maxId == INT32_MAX ? INT32_MAX : maxId + 1;
}

bool ModbusDM::LoadOffsetTable(const std::string& databaseLocation) {
    // The path is plain concatenation with no separator added. It and the cleared table are set
    // before the open, so after a failed read the table is empty and SaveDB still targets this
    // path.
    path_ = databaseLocation + std::string(fileName);
    rows_.clear();
    nextId_ = 1;
    loaded_ = true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    // A read error also returns false, with the table already cleared.
    if (in.bad()) return false;
    setRows(fromCsv(buf.str()));
    return true;
}

SaveResult ModbusDM::SaveDB() {
    // path_ stays empty only until LoadOffsetTable has run once, because fileName is never empty.
    if (path_.empty()) return {false, "the register map was never read from a data folder"};
    return saveFile(path_, toCsv(rows_));
}

std::vector<std::string> ModbusDM::GetOffsetSetNames() {
    std::vector<std::string> names{std::string(noneSetName)};
    // The erase changes rows_, so listing names is not read-only. Because those rows are gone, no
    // later name can equal the leading "-- NONE --".
    std::erase_if(rows_, [](const OffsetRow& r) { return isNoSet(trimView(r.OffsetSet)); });
    for (const auto& r : rows_) {
        std::string name = trim(r.OffsetSet);
        // The linear find keeps the first appearance order and costs quadratic time in the number
        // of distinct sets.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

bool ModbusDM::DeleteEntireOffsetSet() {
    // Returns true even when no set is selected, in which case nothing is deleted. The set name
    // must match exactly.
    if (isNoSet(selected_)) return true;
    std::erase_if(rows_, [this](const OffsetRow& r) { return r.OffsetSet == selected_; });
    return true;
}

int32_t ModbusDM::AppendRow(const std::string& offsetSet) {
    OffsetRow r;
    r.ID = nextId_;
    // The counter stops at INT32_MAX, so appends made from there on all reuse that ID. The
    // register fields of the new row stay 0.
    if (nextId_ < INT32_MAX) ++nextId_;
    r.OffsetSet = offsetSet;
    r.RegisterType = "UNSIGN 16-BIT";
    r.SwapMode = "NO SWAP";
    rows_.push_back(std::move(r));
    return rows_.back().ID;
}

bool ModbusDM::CreateOffsetSet(const std::string& name) {
    const std::string t = trim(name);
    if (t.empty()) return false;
    // An existing set name is not checked, so that set just gets one more row.
    selected_ = t;
    AppendRow(selected_);
    return true;
}

bool ModbusDM::UpdateRow(const OffsetRow& row) {
    for (auto& r : rows_) {
        if (r.ID != row.ID) continue;
        // The whole row is replaced, including OffsetSet, so an update can move a row into another
        // set.
        r = row;
        return true;
    }
    return false;
}

bool ModbusDM::DeleteRow(int32_t id) {
    if (isNoSet(selected_)) return false;
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const OffsetRow& r) { return r.ID == id; });
    // A row of another set is left alone, even when its ID matches.
    if (it == rows_.end() || it->OffsetSet != selected_) return false;
    rows_.erase(it);
    return true;
}

std::vector<OffsetRow> ModbusDM::selectedRows() const {
    std::vector<OffsetRow> out;
    if (isNoSet(selected_)) return out;
    for (const auto& r : rows_)
        if (r.OffsetSet == selected_) out.push_back(r);
    return out;
}

pointdef ModbusDM::GetRegisterDef(int32_t reg, int32_t w) const { return GetRegisterDef(selected_, reg, w); }

pointdef ModbusDM::GetRegisterDef(std::string_view offsetSet, int32_t reg, int32_t w) const {
    if (!isNoSet(offsetSet)) {
        for (const auto& r : rows_) {
            // Rows are scanned in table order, so with overlapping ranges the first row wins.
            if (r.OffsetSet != offsetSet || reg < r.StartRegister || reg > r.EndRegister) continue;
            // Coil rows answer only w == 1, and every other row answers only widths other than 1.
            if ((r.RegisterType == "COIL/DISCRETE") != (w == 1)) continue;
            pointdef d;
            d.ptype = pointTypeFromText(r.RegisterType);
            d.isSigned = isSignedTypeText(r.RegisterType);
            d.regnum = reg;
            // Added as unsigned so overflow wraps instead of being undefined. Example: reg 40001
            // with offset -40000 gives 1.
            d.standardized = static_cast<int32_t>(static_cast<uint32_t>(reg) + static_cast<uint32_t>(r.Offset));
            d.swapmode = swapModeFromText(r.SwapMode);
            d.foundInTable = true;
            return d;
        }
    }
    return defaultRegisterDef(reg, w);
}

std::string GetFlavorDesc(const ModbusOptions& o) {
    std::string desc;
    switch (o.encoding) {
        case ModbusASCII: desc = "ASCII"; break;
        case ModbusTCP: desc = "TCP"; break;
        // Any encoding other than ASCII or TCP is described as RTU, and checkLRC picks the
        // check-code text.
        default: desc = o.checkLRC ? "RTU/LRC8" : "RTU/CRC16"; break;
    }
    if (!isNoSet(o.offsetSet)) desc += " [" + o.offsetSet + "]";
    return desc;
}

}  // namespace pex
