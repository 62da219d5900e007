/*
 * Maps each ROC data type to its display name, its name in the CSV table and its byte size, and
 * keeps the per point type parameter table. The table is sparse. A flat slot array with one uint16
 * for every type and parameter pair holds 0 for undefined, or 1 plus an index into a growing
 * vector of definitions. setDef appends on the first set and overwrites on later ones, and def
 * returns a shared undefined entry for empty or out-of-range cells. Point type names start as the
 * built-in names and can be replaced.
 */
#include "protocols/roc/roc_utils.h"

#include "protocols/roc/ROCdefs.h"

namespace pex {

namespace {
struct TypeInfo {
    std::string_view name;
    std::string_view tableName;  // in the DataType column of the CSV table
    int size;
};
// The array is indexed by the enum value, so its order must follow roc_types. The size 0 of
// UNDEFINED_TLP is what the decoders test to spot an unknown type.
constexpr TypeInfo typeInfo[rocTypeCount] = {
    {"UNDEFINED_TLP", {}, 0}, {"STRING1", "STRING1", 1},    {"STRING3", "STRING3", 3},
    {"STRING6", "STRING6", 6}, {"STRING8", "STRING8", 8},    {"STRING10", "STRING10", 10},
    {"STRING12", "STRING12", 12}, {"STRING20", "STRING20", 20}, {"STRING30", "STRING30", 30},
    {"STRING40", "STRING40", 40}, {"BINARY", "BINARY", 1},    {"UINT8", "UINT8", 1},
    {"INT16", "INT16", 2},     {"UINT16", "UINT16", 2},      {"INT32", "INT32", 4},
    {"UINT32", "UINT32", 4},   {"TLP", "TLP", 3},            {"ROC_FLOAT", "FLOAT", 4},
    {"ROC_DOUBLE", "DOUBLE", 8},
};
}  // namespace

// Values past the table give the UNDEFINED_TLP name and size 0, as an undefined type does.
std::string_view rocTypeName(roc_types t) { return t < rocTypeCount ? typeInfo[t].name : "UNDEFINED_TLP"; }
int rocTypeSize(roc_types t) { return t < rocTypeCount ? typeInfo[t].size : 0; }
bool isRocString(roc_types t) { return t >= STRING1 && t <= STRING40; }

bool rocTypeFromTableName(std::string_view name, roc_types& t) {
    // The search starts at 1, so UNDEFINED_TLP is never returned.
    for (int i = 1; i < rocTypeCount; ++i) {
        if (typeInfo[i].tableName == name) {
            t = static_cast<roc_types>(i);
            return true;
        }
    }
    return false;
}

// 139 × 280 = 38920 slots, all 0, meaning that no parameter is defined yet.
RocTables::RocTables() : slot_(static_cast<size_t>(pointTypes) * parameters, 0) {
    for (int t = 0; t < pointTypes; ++t) names_[static_cast<size_t>(t)] = roc::builtInPointTypeName(t);
}

const roc_def& RocTables::def(int32_t type, int32_t param) const {
    static const roc_def undefined;
    if (!validType(type) || !validParameter(param)) return undefined;
    // The cell is type × 280 + param. For example, (2, 5) reads slot 565.
    const uint16_t slot = slot_[static_cast<size_t>(type) * parameters + static_cast<size_t>(param)];
    return slot == 0 ? undefined : defs_[slot - 1u];
}

const std::string& RocTables::typeName(int32_t type) const {
    static const std::string none;
    return validType(type) ? names_[static_cast<size_t>(type)] : none;
}

void RocTables::setDef(int32_t type, int32_t param, roc_def d) {
    if (!validType(type) || !validParameter(param)) return;
    uint16_t& slot = slot_[static_cast<size_t>(type) * parameters + static_cast<size_t>(param)];
    // defs_ only grows, so a stored slot always stays valid. At most 38920 definitions can exist,
    // which fits in uint16.
    if (slot == 0) {
        defs_.push_back(std::move(d));
        slot = static_cast<uint16_t>(defs_.size());
    } else {
        defs_[slot - 1u] = std::move(d);
    }
}

void RocTables::setTypeName(int32_t type, std::string name) {
    if (validType(type)) names_[static_cast<size_t>(type)] = std::move(name);
}

}  // namespace pex
