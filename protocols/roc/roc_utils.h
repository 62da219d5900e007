// ROC parameter data types and the parameter table: for every point type
// (0-138) and parameter number (0-279) a data type and a description, and a
// name for every point type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pex {

enum roc_types : uint8_t {
    UNDEFINED_TLP,
    STRING1,
    STRING3,
    STRING6,
    STRING8,
    STRING10,
    STRING12,
    STRING20,
    STRING30,
    STRING40,
    BINARY,
    UINT8,
    INT16,
    UINT16,
    INT32,
    UINT32,
    TLP,
    ROC_FLOAT,
    ROC_DOUBLE,
};
constexpr int rocTypeCount = ROC_DOUBLE + 1;

// The type's name as the decoders show it ("ROC_FLOAT", "STRING10", ...).
std::string_view rocTypeName(roc_types t);
// Bytes a value of the type takes; 0 for UNDEFINED_TLP.
int rocTypeSize(roc_types t);
bool isRocString(roc_types t);
// The DataType column of "RocInfoTable.csv" ("FLOAT" and "DOUBLE" for the two
// real types, the type's own name otherwise); false for any other text.
bool rocTypeFromTableName(std::string_view name, roc_types& t);

struct roc_def {
    roc_types roctype = UNDEFINED_TLP;
    std::string desc;
};

class RocTables {
public:
    static constexpr int pointTypes = 139;  // 0-138
    static constexpr int parameters = 280;  // 0-279

    // The built-in point type names; no parameter defined.
    RocTables();

    static bool validType(int32_t type) { return type >= 0 && type < pointTypes; }
    static bool validParameter(int32_t param) { return param >= 0 && param < parameters; }
    // UNDEFINED_TLP with an empty description outside the table.
    const roc_def& def(int32_t type, int32_t param) const;
    // Empty outside 0-138.
    const std::string& typeName(int32_t type) const;

    void setDef(int32_t type, int32_t param, roc_def d);
    void setTypeName(int32_t type, std::string name);

private:
    // Per (type, parameter): 0 when undefined, else 1 + the definition's place in defs_.
    std::vector<uint16_t> slot_;
    std::vector<roc_def> defs_;
    std::array<std::string, pointTypes> names_;
};

}  // namespace pex
