// DNP3 constants and texts: link and application function codes, internal
// indications, qualifiers, the object table with its format kinds, and the
// value texts used by the object formatter.
#pragma once

#include <cstdint>
#include <string>

namespace pex::dnp {

// ---- link layer
constexpr uint8_t linkDIR = 0x80;
constexpr uint8_t linkPRM = 0x40;
constexpr uint8_t linkFCB = 0x20;
constexpr uint8_t linkFCV = 0x10;  // DFC on secondary frames

// Text of a link function code; known is false for codes without a text.
const char* linkFunctionText(bool primary, uint8_t code, bool& known);

// ---- transport and application
constexpr uint8_t tpFIN = 0x80;
constexpr uint8_t tpFIR = 0x40;
constexpr uint8_t acFIR = 0x80;
constexpr uint8_t acFIN = 0x40;
constexpr uint8_t acCON = 0x20;
constexpr uint8_t acUNS = 0x10;

// Application function text by direction (master = DIR set); nullptr when unknown.
const char* appFunctionText(bool fromMaster, uint8_t code);

// "Restart,Object Unknown," ... for IIN1/IIN2, empty when no bit is set.
std::string iinText(uint8_t iin1, uint8_t iin2);

// ---- qualifiers
int indexPrefixSize(uint8_t qualifier);  // 0, 1, 2 or 4
int rangeFieldSize(uint8_t qualifier);   // 0, 1, 2, 4 or 8
std::string qualifierText(uint8_t qualifier);

// ---- object table
struct ObjectRow {
    uint8_t group;
    uint8_t variation;
    uint8_t kind;  // format kind 0..66
    const char* label;
    const char* description;
};

// First row matching (group, variation), or nullptr.
const ObjectRow* findObject(uint8_t group, uint8_t variation);
// The variation-0 row of a group (or any row of it when it has none), or nullptr.
const ObjectRow* findGroup(uint8_t group);

// Size in bytes of a format kind; -1 for variable-size kinds.
int kindSize(int kind);

// ---- value texts
enum class FlagSet { Binary, Analog, Counter };
std::string flagText(uint8_t flags, FlagSet set);
FlagSet flagSetOfKind(int kind);
std::string controlCodeText(uint8_t code);
const char* controlStatusText(uint8_t status);
const char* unitsText(uint8_t units);
const char* deviceAttributeName(uint8_t variation);

// ---- secure authentication and file transfer enumerations
const char* macAlgorithmText(uint8_t v);
const char* challengeReasonText(uint8_t v);
const char* keyWrapText(uint8_t v);
const char* keyStatusText(uint8_t v);
const char* authErrorText(uint8_t v);
const char* keyChangeMethodText(uint8_t v);
const char* certificateTypeText(uint8_t v);
const char* userOperationText(uint8_t v);
const char* userRoleText(int16_t v);
const char* fileModeText(uint16_t v);
const char* fileTypeText(uint16_t v);
const char* fileStatusText(uint8_t v);
std::string filePermissionsText(uint16_t v);

}  // namespace pex::dnp
