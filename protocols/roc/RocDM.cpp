/*
 * Fills RocTables from the two comma-separated table files and collects one warning for each
 * rejected line. Both readers apply the same record checks. A record must have its quotes closed
 * and exactly the expected number of fields, and its number fields must lie in range. A failing
 * record adds a "source line N: reason; line skipped" warning, and reading goes on with the next
 * record. builtIn() runs the info reader once over the embedded text. loadTables then reads the
 * data folder's files over the instance's own copy, so file entries replace built-in ones.
 */
#include "protocols/roc/RocDM.h"

#include <fstream>
#include <sstream>

#include "core/StringUtils.h"
#include "core/csv.h"

namespace pex {

namespace {

void warn(std::vector<std::string>& warnings, std::string_view source, int32_t line, const std::string& text) {
    warnings.push_back(std::string(source) + " line " + std::to_string(line) + ": " + text);
}

// The records of a table file (without a leading byte order mark).
std::vector<CsvRecord> tableRecords(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return parseCsvRecords(text, false);
}

// A record of `fields` fields with its quotes closed, or a warning.
bool wellFormed(const CsvRecord& r, size_t fields, std::string_view source, std::vector<std::string>& warnings) {
    std::string reason;
    // An open quote is reported first, because a record cut short by a quote would also show a
    // wrong field count.
    if (r.openQuote)
        reason = "quote not closed";
    else if (r.fields.size() != fields)
        reason = std::to_string(fields) + " fields expected, found " + std::to_string(r.fields.size());
    if (reason.empty()) return true;
    warn(warnings, source, r.line, reason + "; line skipped");
    return false;
}

// A number field inside 0..limit-1, or a warning naming it.
bool tableNumber(const CsvRecord& r, size_t field, std::string_view name, int32_t limit, std::string_view source,
                 int32_t& value, std::vector<std::string>& warnings) {
    std::string reason;
    // The limit is exclusive. With a limit of 256, "300" gives "TypeNumber 300 is outside 0-255",
    // and "x1" gives the not-a-number text.
    if (!csvInt(r.fields[field], value))
        reason = std::string(name) + " \"" + trim(r.fields[field]) + "\" is not a number";
    else if (value < 0 || value >= limit)
        reason = std::string(name) + " " + std::to_string(value) + " is outside 0-" + std::to_string(limit - 1);
    if (reason.empty()) return true;
    warn(warnings, source, r.line, reason + "; line skipped");
    return false;
}

bool readFile(const std::string& path, std::string& text) {
    // Binary mode hands the bytes over untranslated, so the CSV parser sees the file exactly as
    // stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    // A read failure leaves text untouched. An empty file succeeds with empty text, which yields
    // no records and no warnings.
    if (in.bad()) return false;
    text = buf.str();
    return true;
}

}  // namespace

int RocDM::readTypeNameTable(std::string_view text, std::string_view source, RocTables& tables,
                             std::vector<std::string>& warnings) {
    int applied = 0;
    for (const auto& r : tableRecords(text)) {
        int32_t type;
        // Short-circuiting means field 0 is parsed only after the shape check passes, so each bad
        // line gives exactly one warning.
        if (!wellFormed(r, 2, source, warnings) ||
            !tableNumber(r, 0, "TypeNumber", RocTables::pointTypes, source, type, warnings))
            continue;
        tables.setTypeName(type, trim(r.fields[1]));
        ++applied;
    }
    return applied;
}

int RocDM::readInfoTable(std::string_view text, std::string_view source, RocTables& tables,
                         std::vector<std::string>& warnings) {
    int applied = 0;
    for (const auto& r : tableRecords(text)) {
        int32_t type, param;
        // ParamNumber is checked only after TypeNumber passes, which again keeps it to one warning
        // per line.
        if (!wellFormed(r, 4, source, warnings) || !tableNumber(r, 0, "TypeNumber", RocTables::pointTypes, source, type, warnings) ||
            !tableNumber(r, 1, "ParamNumber", RocTables::parameters, source, param, warnings))
            continue;
        roc_def d;
        const std::string_view dataType = trimView(r.fields[2]);
        // An unknown data type does not skip the line: it is stored as UINT8, warned about and
        // still counted as applied.
        if (!rocTypeFromTableName(dataType, d.roctype)) {
            d.roctype = UINT8;
            warn(warnings, source, r.line, "DataType \"" + std::string(dataType) + "\" unknown, read as UINT8");
        }
        d.desc = trim(r.fields[3]);
        tables.setDef(type, param, std::move(d));
        ++applied;
    }
    return applied;
}

const RocTables& RocDM::builtIn() {
    // Built on the first call only; every RocDM starts from a copy of this object.
    static const RocTables tables = [] {
        RocTables t;
        std::vector<std::string> ignored;  // the build's own table; a test keeps it clean
        readInfoTable(rocBuiltInInfoCsv, "built-in RocInfoTable.csv", t, ignored);
        return t;
    }();
    return tables;
}

void RocDM::loadTables(const std::string& databaseLocation) {
    std::string text;
    const std::string namePath = databaseLocation + std::string(typeNameFile);
    // The full path is the warning source, so each message names the file it came from.
    if (readFile(namePath, text)) readTypeNameTable(text, namePath, tables_, warnings_);
    const std::string infoPath = databaseLocation + std::string(infoFile);
    if (readFile(infoPath, text)) readInfoTable(text, infoPath, tables_, warnings_);
    // Set even when neither file could be read, so it records that loading was attempted, not that
    // anything was found.
    loaded_ = true;
}

std::string RocDM::warningText() const {
    constexpr size_t listed = 20;
    std::string text;
    // For example, 25 warnings give the first 20 joined by newlines, then "\n(5 more not listed)";
    // no warnings give an empty string.
    for (size_t i = 0; i < warnings_.size() && i < listed; ++i) text += (i ? "\n" : "") + warnings_[i];
    if (warnings_.size() > listed) text += "\n(" + std::to_string(warnings_.size() - listed) + " more not listed)";
    return text;
}

}  // namespace pex
