// The one mapping from the fields of a search or extract dialog to the search
// and extract criteria. The dialogs and the command line both describe what
// the user entered as a CriteriaInput and apply it here, so they can never set
// different criteria. A field's name is also its command-line flag.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/definitions.h"
#include "core/searchDefs.h"

namespace pex {

enum class CriteriaKind : uint8_t { Search, Extract };

enum class FieldKind : uint8_t {
    Number,    // whole number within [min, max]
    Real,      // EGU multiplier and offset
    Choice,    // one item of a radio group, by name on the command line
    Switch,    // a check box without a value
    HexBytes,  // 1 to 8 bytes as hexadecimal pairs ("68 04")
    Chars,     // 1 to maxLength Latin-1 characters
    GroupPoint,  // a whole number, or group and point joined by "." ("2.2")
    Device,      // a capture's server: ADDR or ADDR:PORT (IPv6 as [ADDR]:PORT)
};

struct CriteriaField {
    std::string_view name;
    FieldKind kind;
    int64_t min = INT32_MIN;
    int64_t max = INT32_MAX;
    std::vector<std::string_view> choices = {};  // radio items in order
    std::string_view needs = {};                 // a field that must be given with this one
    std::string_view conflicts = {};             // a field that cannot be given with this one
    size_t maxLength = 0;                        // Chars
    bool required = false;                       // the command line must give it
};

// What a dialog holds: each field's text as entered and whether its check box
// (or radio choice) switches it on. A Choice holds the item index in decimal.
// On the command line a given flag is a present, checked field.
struct FieldValue {
    std::string text;
    bool checked = true;
};
using CriteriaInput = std::map<std::string, FieldValue, std::less<>>;

class CriteriaReader;

struct CriteriaMapping {
    supported_protocols protocol;
    CriteriaKind kind;
    std::vector<CriteriaField> fields;
    void (*apply)(const CriteriaReader& in, SearchDefs& defs);

    const CriteriaField* field(std::string_view name) const;
};

// The fields of an input as a dialog reads them: texts that are not numbers
// (or lie outside the field's range) give the fallback.
class CriteriaReader {
public:
    CriteriaReader(const CriteriaMapping& mapping, const CriteriaInput& input) : mapping_(mapping), input_(input) {}
    int32_t number(std::string_view name) const;  // 0 when absent or not a number
    double real(std::string_view name, double fallback) const;
    bool checked(std::string_view name) const;  // present and switched on
    int choice(std::string_view name) const;    // item index, -1 when absent or outside the items
    std::vector<uint8_t> bytes(std::string_view name) const;  // HexBytes and Chars
    // GroupPoint: the numbers before and after the first "." (the point 0
    // without one); each 0 when it is not a number.
    std::pair<int32_t, int32_t> groupPoint(std::string_view name) const;

private:
    const FieldValue* value(std::string_view name) const;
    const CriteriaMapping& mapping_;
    const CriteriaInput& input_;
};

// The dialog of a protocol, or nullptr when the protocol has none of that kind.
const CriteriaMapping* criteriaMapping(supported_protocols p, CriteriaKind kind);
// Every mapping, in table order.
const std::vector<CriteriaMapping>& criteriaMappings();

// Sets the criteria of the mapping's dialog from the input.
void applyCriteria(const CriteriaMapping& mapping, const CriteriaInput& input, SearchDefs& defs);

// The command line's reading of a field's text: the canonical text a dialog
// would hold (a Choice's item index, a Switch's empty text), or nullopt with
// the reason in why.
std::optional<std::string> strictFieldText(const CriteriaField& field, std::string_view text, std::string& why);

// Byte patterns of the HEX-ASCII search: up to eight bytes, written as
// hexadecimal pairs with or without blanks, colons, commas or hyphens between
// them ("00 0A C5 CD", "000AC5CD", "00:0A:C5:CD"); a lone digit between
// separators is one byte. A token that is none of these ends the pattern
// (strict: fails).
std::vector<uint8_t> hexPatternBytes(std::string_view text, bool strict, bool& ok);

// A device text (ADDR, ADDR:PORT, [IPV6]:PORT or a bare IPv6 address) as the
// criterion; false when it is not one.
bool parseDevice(std::string_view text, DeviceCriterion& device);
// Characters as Latin-1 bytes, one a character; text is UTF-8. A character
// beyond Latin-1 ends the pattern (strict: fails).
std::vector<uint8_t> latin1Bytes(std::string_view text, bool strict, bool& ok);

}  // namespace pex
