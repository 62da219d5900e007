/*
 * Describes, for each protocol and for search or extract, the fields a criteria dialog or command
 * line offers. It also copies their values into SearchDefs. criteriaMapping finds the entry for a
 * protocol and kind, and applyCriteria runs that entry's setter through a CriteriaReader, then
 * sets the device filter. The reader is lenient: a missing or bad value becomes 0, -1, an empty
 * list or a fallback. strictFieldText instead rejects bad command line text with a reason and
 * returns the text in the form the reader expects. hexPatternBytes, latin1Bytes and parseDevice
 * serve both readings.
 */
#include "search/criteria.h"

#include <algorithm>
#include <tuple>

#include "core/StringUtils.h"
#include "import/ipUtils.h"

namespace pex {

namespace {

// ---- fields shared by several dialogs

const CriteriaField rtuField{.name = "rtu", .kind = FieldKind::Number};
// "To or From", "Only To", "Only From"; "Any RTU" is the rtu field switched off.
const CriteriaField rtuDirField{
    .name = "rtu-dir", .kind = FieldKind::Choice, .choices = {"to-or-from", "to", "from"}, .needs = "rtu"};
const CriteriaField indexField{.name = "index", .kind = FieldKind::Number};
const CriteriaField addressField{.name = "address", .kind = FieldKind::Number};
const CriteriaField multiplierField{.name = "egu-multiplier", .kind = FieldKind::Real};
const CriteriaField offsetField{.name = "egu-offset", .kind = FieldKind::Real};
// "Data Type": Status, Analog, Accumulator, Digital Output, Analog Output (DNP3 extract adds Control Block).
const CriteriaField pointKindField{
    .name = "kind",
    .kind = FieldKind::Choice,
    .choices = {"status", "analog", "accumulator", "digital-output", "analog-output"},
    .required = true};
// The "Extract Querries" box of the VANCOMM extract: its requests carry no values, so it changes nothing.
const CriteriaField vancommQueriesField{.name = "queries", .kind = FieldKind::Switch};
// VANCOMM: an index, or a status group and the point within it.
const CriteriaField groupPointField{.name = "index", .kind = FieldKind::GroupPoint};

// ROC: the RTU's unit and group (one byte each, address unit * 256 + group) and the TLP.
const CriteriaField rocUnitField{.name = "unit", .kind = FieldKind::Number, .min = 0, .max = 255};
const CriteriaField rocGroupField{.name = "group", .kind = FieldKind::Number, .min = 0, .max = 255};
const CriteriaField rocTypeField{.name = "type", .kind = FieldKind::Number};
const CriteriaField rocLocationField{.name = "location", .kind = FieldKind::Number};
const CriteriaField rocParameterField{.name = "parameter", .kind = FieldKind::Number};

// Every dialog: the one device of a capture that the search or extract keeps to.
const CriteriaField deviceField{.name = "device", .kind = FieldKind::Device};

// IEC 104: common address of the ASDU, information object address, type identification.
const CriteriaField iecAddressField{.name = "address", .kind = FieldKind::Number, .min = 0, .max = 65535};
const CriteriaField iecIndexField{.name = "index", .kind = FieldKind::Number, .min = 0, .max = 16777216};
const CriteriaField iecObjectField{.name = "object-type", .kind = FieldKind::Number, .min = 0, .max = 127};

// ---- how each dialog sets the criteria

void setRtu(const CriteriaReader& in, SearchCriteria& c) {
    // All three RTU targets are reset to maxInt32 so that only the one chosen by rtu-dir carries
    // the number. When the rtu switch is off, the RTU filter is turned off entirely.
    c.searchRtuToOrFrom = c.searchRtuTo = c.searchRtuFrom = maxInt32;
    c.searchRtuFilter = true;
    if (!in.checked("rtu")) {
        c.searchRtuFilter = false;
        return;
    }
    const int32_t rtu = in.number("rtu");
    // choice returns -1 when rtu-dir is missing or invalid, which lands in the default and means
    // "to or from". Index 1 is "to" and index 2 is "from".
    switch (in.choice("rtu-dir")) {
        case 1: c.searchRtuTo = rtu; break;
        case 2: c.searchRtuFrom = rtu; break;
        default: c.searchRtuToOrFrom = rtu; break;
    }
}

void setEgu(const CriteriaReader& in, ExtractCriteria& ex) {
    // real returns the fallback when the field is absent or does not parse, so missing EGU fields
    // leave values unscaled (times 1, plus 0).
    ex.extractMultiplier = in.real("egu-multiplier", 1.0);
    ex.extractOffset = in.real("egu-offset", 0.0);
}

void modbusSearch(const CriteriaReader& in, SearchDefs& d) {
    setRtu(in, d.criteria);
    // The index number is stored even when its switch is off, and the enabled flag alone decides
    // whether it is used.
    d.criteria.searchIndexEnabled = in.checked("index");
    d.criteria.searchIndex = in.number("index");
}

void dnpSearch(const CriteriaReader& in, SearchDefs& d) {
    auto& c = d.criteria;
    setRtu(in, c);
    c.searchClassEnabled = in.checked("class");
    // The mapping limits class and variation to 0..255, and numberIn turns anything outside that
    // range into 0, so the casts to uint8_t never truncate.
    c.searchClass = static_cast<uint8_t>(in.number("class"));
    c.searchVariationEnabled = in.checked("variation");
    c.searchVariation = static_cast<uint8_t>(in.number("variation"));
    c.searchIndexEnabled = in.checked("index");
    c.searchIndex = in.number("index");
}

void iecSearch(const CriteriaReader& in, SearchDefs& d) {
    auto& c = d.criteria;
    c.searchAddress = in.number("address");
    c.searchIndex = in.number("index");
    c.searchObjectType = in.number("object-type");
    // The IEC 104 search has no RTU fields and always searches IEC information objects.
    c.searchDataKind = dataIecObject;
}

void hexSearch(const CriteriaReader& in, SearchDefs& d) {
    // When the ascii field is checked it takes precedence, and the hex field is read only
    // otherwise.
    d.criteria.hexPattern = in.checked("ascii") ? in.bytes("ascii") : in.bytes("hex");
}

void s5Search(const CriteriaReader& in, SearchDefs& d) {
    auto& c = d.criteria;
    c.searchAddress = in.number("address");
    c.searchIndex = in.number("index");
    // An invalid or missing kind leaves the previous data kind in place.
    if (const int item = in.choice("kind"); item >= 0) c.searchDataKind = dataKindFromRadioItem(item);
}

void vanSearch(const CriteriaReader& in, SearchDefs& d) {
    auto& c = d.criteria;
    c.searchAddress = in.number("address");
    // Text such as "2.3" splits at the dot into group 2 and point 3. Both parts are checked
    // against the range of the same "index" field.
    std::tie(c.searchIndex, c.searchSubIndex) = in.groupPoint("index");
    if (const int item = in.choice("kind"); item >= 0) c.searchDataKind = dataKindFromRadioItem(item);
}

// Example: unit 1 and group 5 give address 1 * 256 + 5 = 261. A unit or group outside 0..255 reads
// as 0.
int32_t rocAddress(const CriteriaReader& in) { return in.number("unit") * 256 + in.number("group"); }

void rocSearch(const CriteriaReader& in, SearchDefs& d) {
    auto& c = d.criteria;
    c.searchAddress = rocAddress(in);
    c.searchIndex = in.number("type");
    c.searchSubIndex = in.number("location");
    c.searchParameter = in.number("parameter");
}

void modbusExtract(const CriteriaReader& in, SearchDefs& d) {
    auto& ex = d.extract;
    ex.extractAddress = in.number("address");
    ex.extractIndex = in.number("index");
    // The queries switch selects extract mode 1, and without it the mode is 0.
    ex.modbusExtractMode = in.checked("queries") ? 1 : 0;
    setEgu(in, ex);
}

void dnpExtract(const CriteriaReader& in, SearchDefs& d) {
    auto& ex = d.extract;
    ex.extractAddress = in.number("address");
    ex.extractIndex = in.number("index");
    // The DNP3 extract's kind choice has a sixth entry, control-block, so its indexes reach one
    // further than the shared point kind field.
    if (const int item = in.choice("kind"); item >= 0) ex.extractDataKind = dataKindFromRadioItem(item);
    ex.extractShowClassScans = in.checked("class-scans");
    setEgu(in, ex);
}

void iecExtract(const CriteriaReader& in, SearchDefs& d) {
    auto& ex = d.extract;
    ex.extractAddress = in.number("address");
    ex.extractIndex = in.number("index");
    ex.extractObjectType = in.number("object-type");
    ex.extractDataKind = dataIecObject;
    setEgu(in, ex);
}

void s5Extract(const CriteriaReader& in, SearchDefs& d) {
    auto& ex = d.extract;
    ex.extractAddress = in.number("address");
    ex.extractIndex = in.number("index");
    if (const int item = in.choice("kind"); item >= 0) ex.extractDataKind = dataKindFromRadioItem(item);
    setEgu(in, ex);
}

// The dialog has no EGU edits: without the command line's EGU flags the
// multiplier is 1 and the offset 0.
void vanExtract(const CriteriaReader& in, SearchDefs& d) {
    auto& ex = d.extract;
    ex.extractAddress = in.number("address");
    std::tie(ex.extractIndex, ex.extractSubIndex) = in.groupPoint("index");
    if (const int item = in.choice("kind"); item >= 0) ex.extractDataKind = dataKindFromRadioItem(item);
    setEgu(in, ex);
}

void rocExtract(const CriteriaReader& in, SearchDefs& d) {
    auto& ex = d.extract;
    ex.extractAddress = rocAddress(in);
    ex.extractIndex = in.number("type");
    ex.extractSubIndex = in.number("location");
    ex.extractParameter = in.number("parameter");
    setEgu(in, ex);
}

// One entry per dialog: its fields (the command line's flags) and how it sets
// the criteria; each dialog also has the device field (withDevice).
std::vector<CriteriaMapping> withDevice(std::vector<CriteriaMapping> list) {
    // Every entry gets the device field appended once, when the static table is built.
    for (auto& m : list) m.fields.push_back(deviceField);
    return list;
}

// Each protocol and kind pair appears once in this list. HEX/ASCII has a search entry but no
// extract entry, so criteriaMapping returns nullptr for a HEX/ASCII extract.
const std::vector<CriteriaMapping> mappings = withDevice({
    {protocolMODBUS, CriteriaKind::Search,
     {rtuField, rtuDirField, indexField}, modbusSearch},
    {protocolDNP, CriteriaKind::Search,
     {rtuField, rtuDirField, {.name = "class", .kind = FieldKind::Number, .min = 0, .max = 255},
      {.name = "variation", .kind = FieldKind::Number, .min = 0, .max = 255}, indexField},
     dnpSearch},
    {protocolIEC104, CriteriaKind::Search, {iecAddressField, iecIndexField, iecObjectField}, iecSearch},
    {protocolHEXASCII, CriteriaKind::Search,
     {{.name = "hex", .kind = FieldKind::HexBytes, .conflicts = "ascii"},
      {.name = "ascii", .kind = FieldKind::Chars, .maxLength = 50}},
     hexSearch},
    {protocolMODBUS, CriteriaKind::Extract,
     {addressField, indexField, {.name = "queries", .kind = FieldKind::Switch, .conflicts = "index"}, multiplierField,
      offsetField},
     modbusExtract},
    {protocolDNP, CriteriaKind::Extract,
     {addressField, indexField,
      {.name = "kind",
       .kind = FieldKind::Choice,
       .choices = {"status", "analog", "accumulator", "digital-output", "analog-output", "control-block"}},
      {.name = "class-scans", .kind = FieldKind::Switch}, multiplierField, offsetField},
     dnpExtract},
    {protocolIEC104, CriteriaKind::Extract, {iecAddressField, iecIndexField, iecObjectField, multiplierField, offsetField},
     iecExtract},
    {protocolSERIES5, CriteriaKind::Search, {addressField, indexField, pointKindField}, s5Search},
    {protocolSERIES5, CriteriaKind::Extract, {addressField, indexField, pointKindField, multiplierField, offsetField},
     s5Extract},
    {protocolVANCOMM, CriteriaKind::Search, {addressField, groupPointField, pointKindField}, vanSearch},
    {protocolVANCOMM, CriteriaKind::Extract,
     {addressField, groupPointField, pointKindField, vancommQueriesField, multiplierField, offsetField}, vanExtract},
    {protocolFISHERROC, CriteriaKind::Search,
     {rocUnitField, rocGroupField, rocTypeField, rocLocationField, rocParameterField}, rocSearch},
    {protocolFISHERROC, CriteriaKind::Extract,
     {rocUnitField, rocGroupField, rocTypeField, rocLocationField, rocParameterField, multiplierField, offsetField},
     rocExtract},
});

}  // namespace

const std::vector<CriteriaMapping>& criteriaMappings() { return mappings; }

const CriteriaMapping* criteriaMapping(supported_protocols p, CriteriaKind kind) {
    // This is a linear search over the table. It returns nullptr when the protocol has no dialog
    // of that kind.
    for (const auto& m : mappings)
        if (m.protocol == p && m.kind == kind) return &m;
    return nullptr;
}

const CriteriaField* CriteriaMapping::field(std::string_view name) const {
    // The field is looked up by name. The reader uses its kind, range, choices and length limit,
    // so input under a name missing from the mapping reads as empty.
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

void applyCriteria(const CriteriaMapping& mapping, const CriteriaInput& input, SearchDefs& defs) {
    mapping.apply(CriteriaReader(mapping, input), defs);
    // The device filter is cleared after the setter runs. It is set again only when the device
    // switch is checked and its text parses, because parseDevice writes nothing on failure.
    defs.device = {};
    const auto device = input.find(deviceField.name);
    if (device != input.end() && device->second.checked) parseDevice(device->second.text, defs.device);
}

// ---- reading the fields

const FieldValue* CriteriaReader::value(std::string_view name) const {
    const auto it = input_.find(name);
    return it == input_.end() ? nullptr : &it->second;
}

namespace {

// A number of the field's range, else 0.
int32_t numberIn(const CriteriaField& f, std::string_view text) {
    int64_t x;
    // Text that is not an integer, or falls outside the field's min..max, reads as 0, the same as
    // a typed 0.
    if (!parseInteger(text, x) || x < f.min || x > f.max) return 0;
    return static_cast<int32_t>(x);
}

}  // namespace

int32_t CriteriaReader::number(std::string_view name) const {
    const FieldValue* v = value(name);
    const CriteriaField* f = mapping_.field(name);
    // A value needs both an input entry and a field definition in this mapping, otherwise it reads
    // as 0.
    return v && f ? numberIn(*f, v->text) : 0;
}

std::pair<int32_t, int32_t> CriteriaReader::groupPoint(std::string_view name) const {
    const FieldValue* v = value(name);
    const CriteriaField* f = mapping_.field(name);
    if (!v || !f) return {0, 0};
    return {numberIn(*f, extractField(v->text, '.', 1)), numberIn(*f, extractField(v->text, '.', 2))};
}

double CriteriaReader::real(std::string_view name, double fallback) const {
    const FieldValue* v = value(name);
    double x;
    // Unlike number, this reads no field definition, so only the input entry is needed.
    return v && parseReal(v->text, x, true) ? x : fallback;
}

bool CriteriaReader::checked(std::string_view name) const {
    const FieldValue* v = value(name);
    // This reports only the switch state, whatever text the field holds.
    return v && v->checked;
}

int CriteriaReader::choice(std::string_view name) const {
    const FieldValue* v = value(name);
    const CriteriaField* f = mapping_.field(name);
    int64_t x;
    // A choice is stored as its index in text form, for example "2" for rtu-dir meaning "from".
    // Anything not in 0..choices-1 gives -1.
    if (!v || !f || !parseInteger(v->text, x) || x < 0 || x >= static_cast<int64_t>(f->choices.size())) return -1;
    return static_cast<int>(x);
}

std::vector<uint8_t> CriteriaReader::bytes(std::string_view name) const {
    const FieldValue* v = value(name);
    const CriteriaField* f = mapping_.field(name);
    if (!v || !f) return {};
    bool ok;
    // Hex input is already capped at 8 bytes by hexPatternBytes, so only Latin-1 text is cut to
    // maxLength here. Non-strict decoding keeps the bytes read before the first bad token.
    if (f->kind == FieldKind::HexBytes) return hexPatternBytes(v->text, false, ok);
    std::vector<uint8_t> b = latin1Bytes(v->text, false, ok);
    if (f->maxLength > 0 && b.size() > f->maxLength) b.resize(f->maxLength);
    return b;
}

// ---- the command line's stricter reading

namespace {

// On success this returns the parsed value written back out in decimal. On failure it sets why and
// returns nullopt.
std::optional<std::string> strictNumber(const CriteriaField& f, std::string_view text, std::string& why) {
    int64_t x;
    if (!parseInteger(text, x)) {
        why = "not a whole number: " + std::string(text);
        return std::nullopt;
    }
    if (x < f.min || x > f.max) {
        why = std::to_string(x) + " is outside " + std::to_string(f.min) + " to " + std::to_string(f.max);
        return std::nullopt;
    }
    return std::to_string(x);
}

}  // namespace

// This converts command line text into the text form CriteriaReader expects: choice names become
// indexes and numbers are rewritten in decimal. Any rejection sets why and returns nullopt.
std::optional<std::string> strictFieldText(const CriteriaField& f, std::string_view text, std::string& why) {
    switch (f.kind) {
        case FieldKind::Number: return strictNumber(f, text, why);
        case FieldKind::GroupPoint: {
            const size_t dot = text.find('.');
            const auto group = strictNumber(f, text.substr(0, dot), why);
            // A plain number without a dot is accepted as it stands.
            if (group && dot == std::string_view::npos) return group;
            const auto point = group ? strictNumber(f, text.substr(dot + 1), why) : std::nullopt;
            if (point) return *group + "." + *point;
            // If either the group or the point fails, the specific reason from strictNumber is
            // replaced by this general message.
            why = "expected a whole number or group.point such as 2.2, got: " + std::string(text);
            return std::nullopt;
        }
        case FieldKind::Real: {
            double x;
            if (!parseReal(text, x, false)) {
                why = "not a number: " + std::string(text);
                return std::nullopt;
            }
            // Real numbers are only checked and trimmed, never rewritten.
            return trim(text);
        }
        case FieldKind::Choice: {
            // Names match without regard to case or surrounding blanks. Example: "FROM" for
            // rtu-dir returns "2".
            const std::string wanted = upperCase(trim(text));
            std::string names;
            for (size_t i = 0; i < f.choices.size(); ++i) {
                if (upperCase(f.choices[i]) == wanted) return std::to_string(i);
                names += (i ? "|" : "") + std::string(f.choices[i]);
            }
            why = "expected " + names + ", got: " + std::string(text);
            return std::nullopt;
        }
        // A switch carries no text, so any given text is dropped.
        case FieldKind::Switch: return std::string();
        case FieldKind::HexBytes: {
            bool ok;
            const auto b = hexPatternBytes(text, true, ok);
            // Strict parsing rejects an empty pattern, a bad token and anything beyond 8 bytes.
            if (!ok || b.empty()) {
                why = "expected 1 to 8 hexadecimal bytes such as \"68 04\", got: " + std::string(text);
                return std::nullopt;
            }
            return std::string(text);
        }
        case FieldKind::Chars: {
            bool ok;
            const auto b = latin1Bytes(text, true, ok);
            // The limit counts decoded Latin-1 characters, so a two-byte UTF-8 letter counts once.
            if (!ok || b.empty() || b.size() > f.maxLength) {
                why = "expected 1 to " + std::to_string(f.maxLength) + " Latin-1 characters";
                return std::nullopt;
            }
            return std::string(text);
        }
        case FieldKind::Device: {
            DeviceCriterion d;
            if (!parseDevice(text, d)) {
                why = "expected ADDR or ADDR:PORT (IPv6: [ADDR]:PORT), got: " + std::string(text);
                return std::nullopt;
            }
            // The text is stored trimmed and parsed again by applyCriteria.
            return std::string(trimView(text));
        }
    }
    return std::nullopt;
}

// Tokens are split at space, tab, colon, comma or dash. A single digit is one byte, and an
// even-length run is read as pairs. Example: "68 0a04" gives 68 0A 04, and "6-8" gives 06 08.
std::vector<uint8_t> hexPatternBytes(std::string_view text, bool strict, bool& ok) {
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ':' || c == ',' || c == '-'; };
    std::vector<uint8_t> out;
    ok = true;
    size_t i = 0;
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !separator(text[end])) ++end;
        const std::string_view t = text.substr(i, end - i);
        i = end;
        // A token of three, five or more digits is rejected, as is any non-hex character.
        bool valid = t.size() == 1 || t.size() % 2 == 0;
        for (char c : t) valid = valid && isHexDigit(c);
        const size_t count = t.size() == 1 ? 1 : t.size() / 2;
        // The cap is checked before pushing, so the result never exceeds 8 bytes. A strict call
        // reports failure, while a lenient call keeps the earlier bytes with ok true.
        if (!valid || out.size() + count > 8) {
            ok = !strict;
            break;
        }
        if (t.size() == 1) out.push_back(static_cast<uint8_t>(hexDigitValue(t[0])));
        for (size_t k = 0; t.size() > 1 && k < t.size(); k += 2) out.push_back(hexPairToByte(t.substr(k, 2)));
    }
    return out;
}

bool parseDevice(std::string_view text, DeviceCriterion& device) {
    std::string_view t = trimView(text);
    std::string_view addr = t, port;
    // Brackets allow an IPv6 address with a port. Text after the closing bracket must be empty or
    // a colon followed by a port.
    if (!t.empty() && t.front() == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) return false;
        addr = t.substr(1, close - 1);
        const std::string_view rest = t.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || rest.size() == 1)) return false;
        if (!rest.empty()) port = rest.substr(1);
    } else if (std::count(t.begin(), t.end(), ':') == 1) {
        addr = t.substr(0, t.find(':'));
        port = t.substr(t.find(':') + 1);
    }
    DeviceCriterion d;
    std::array<uint8_t, 4> v4;
    std::array<uint16_t, 8> v6;
    // The address is stored in the text form produced by ipv4Text or ipv6Text, so different
    // spellings of one address end up alike.
    if (parseIpv4(addr, v4)) d.address = ipv4Text(ipv4FromBytes(v4));
    else if (parseIpv6(addr, v6)) d.address = ipv6Text(ipv6FromGroups(v6));
    else return false;
    if (!port.empty()) {
        int64_t p;
        // Only digits are allowed in the port, which shuts out signs and blanks before
        // parseInteger runs, and the value may be at most 65535.
        if (port.find_first_not_of("0123456789") != std::string_view::npos || !parseInteger(port, p) || p > 65535)
            return false;
        d.port = static_cast<int32_t>(p);
    }
    // The result is built in a local and copied out only on success, so a failed parse leaves the
    // caller's device unchanged.
    device = d;
    return true;
}

std::vector<uint8_t> latin1Bytes(std::string_view text, bool strict, bool& ok) {
    std::vector<uint8_t> out;
    ok = true;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Two-byte sequences C2 80 .. C3 BF are U+0080 .. U+00FF.
        const bool latin1 = (c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (!latin1) {
            ok = !strict;
            break;
        }
        // The low two bits of the lead byte and the low six bits of the continuation byte form one
        // byte. Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        out.push_back(static_cast<uint8_t>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
        i += 2;
    }
    return out;
}

}  // namespace pex
