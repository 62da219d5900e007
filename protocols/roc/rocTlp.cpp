// ROC Plus TLP opcodes: a parameter is addressed by point type T, logical
// number L and parameter P, named and typed by the parameter tables.
//
//   167 query     T L n P                       (read n parameters from P on)
//   167 response  T L n P, then n values
//   180 query     n, then n TLPs of 3 bytes
//   180 response  n, then n times a TLP and its value
//   181 query     as the 180 response           (write the values)
//
// TLP lines take part in protocol search, values in data extract.
#include <string>

#include "core/StringUtils.h"
#include "core/session.h"
#include "protocols/roc/rocCode.h"

namespace pex {

// An out-of-range point type returns before the table lookup, for example (200,0,5) ends with
// "Unknown Type: 200". A valid type with an undefined parameter still gets its type name, with
// UNDEFINED_TLP and an empty description.
std::string RocDecoder::tlpText(int t, int l, int p) const {
    std::string text = "TLP: (" + num(t) + "," + num(l) + "," + num(p) + ") -- ";
    if (!RocTables::validType(t)) return text + "Unknown Type: " + num(t);
    const roc_def& d = tables_->def(t, p);
    return text + std::string(rocTypeName(d.roctype)) + " -- " + tables_->typeName(t) + " -- " + d.desc;
}

// ---- opcode 167: contiguous parameters

void RocDecoder::firstTlpLine() {
    // The frame order is T L n P, so the parameter number is byte 3 and the count is byte 2, which
    // explains the order of the reads.
    need(0, 4);
    line(0, 4, "first TLP: (" + num(u8(0)) + "," + num(u8(1)) + "," + num(u8(3)) +
                   " number of parameters: " + num(u8(2)));
}

// Parameters first, first + 1 and so on are packed back to back from byte 4, and pos advances by
// each value's size. For example, with first = 3 and types FLOAT then UINT8, the values sit at 4
// and 8. A type of size 0 ends the decoding, because later offsets can no longer be known.
void RocDecoder::contiguousValues() {
    firstTlpLine();
    const int t = u8(0), l = u8(1), count = u8(2), first = u8(3);
    for (int i = 0, pos = 4; i < count; ++i) {
        const int p = first + i;
        const roc_def& d = tables_->def(t, p);
        if (rocTypeSize(d.roctype) == 0)
            return textLine("TLP: (" + num(t) + "," + num(l) + "," + num(p) + ") -- Unknown data type, error in config?");
        const std::string suffix = " -- " + std::string(rocTypeName(d.roctype)) + " -- " + tables_->typeName(t) +
                                   " -- " + d.desc;
        pos += writeValue(pos, d.roctype, suffix, searchMatch(t, l, p), t, l, p);
    }
}

// ---- opcodes 180 and 181: parameter lists

void RocDecoder::parameterList() {
    // Each entry is a 3-byte TLP. An entry with an invalid point type is still shown, and then the
    // list stops.
    const int count = u8(0);
    line(0, 1, "Number of Points: " + num(count));
    for (int i = 0, pos = 1; i < count; ++i, pos += 3) {
        need(pos, 3);
        const int t = u8(pos), l = u8(pos + 1), p = u8(pos + 2);
        line(pos, 3, tlpText(t, l, p), searchMatch(t, l, p));
        if (!RocTables::validType(t)) return;
    }
}

// Each TLP is followed by its value, so a value's size must be known to find the next TLP. An
// invalid point type or an undefined parameter stops after the TLP line. Search matching marks the
// TLP line here, not the value.
void RocDecoder::parameterValues() {
    const int count = u8(0);
    line(0, 1, "Number of Points: " + num(count));
    for (int i = 0, pos = 1; i < count; ++i) {
        need(pos, 3);
        const int t = u8(pos), l = u8(pos + 1), p = u8(pos + 2);
        line(pos, 3, tlpText(t, l, p), searchMatch(t, l, p));
        pos += 3;
        const roc_types type = tables_->def(t, p).roctype;
        if (!RocTables::validType(t) || rocTypeSize(type) == 0) return;
        pos += writeValue(pos, type, {}, false, t, l, p);
    }
}

// ---- values

RocDecoder::ParamValue RocDecoder::readValue(int offset, roc_types type) const {
    // The range is checked once up front. The signed and real reads then go through the session at
    // the absolute trace index data_ + offset, while the unsigned reads use the data-relative
    // readers.
    ParamValue v;
    const int32_t at = data_ + offset;
    need(offset, rocTypeSize(type));
    switch (type) {
        case BINARY: v.integer = u8(offset); v.text = toBinaryString(static_cast<uint64_t>(v.integer), 8); break;
        case UINT8: v.integer = u8(offset); break;
        case INT16: v.integer = s.traceInt16(zd_, at, true); break;
        case UINT16: v.integer = u16(offset); break;
        case INT32: v.integer = s.traceInt32(zd_, at, true); break;
        case UINT32: v.integer = u32(offset); break;
        case TLP:
            v.kind = ParamValue::Text;
            v.rowText = "TLP: " + tlpNumbers(offset);
            // The shown text carries a "---" prefix, but the extract row gets the bare "TLP:
            // (t,l,p)".
            v.text = "---" + v.rowText;
            break;
        case ROC_FLOAT: v.kind = ParamValue::Real; v.real = s.traceSingle(zd_, at, true); break;
        case ROC_DOUBLE: v.kind = ParamValue::Real; v.real = s.traceDouble(zd_, at, true); break;
        default:  // strings
            v.kind = ParamValue::Text;
            v.rowText = v.text = characters(offset, rocTypeSize(type));
            break;
    }
    if (v.kind == ParamValue::Real) v.text = formatReal(v.real);
    // BINARY keeps its bit-string text, and the other integer types show as decimal.
    if (v.kind == ParamValue::Integer && type != BINARY) v.text = num(v.integer);
    return v;
}

// String types are shown as a text field with no label, and the suffix follows the characters.
// Other types are shown as one line of value text plus suffix. The return value is the type's
// size, so callers can step to the next value.
int RocDecoder::writeValue(int offset, roc_types type, std::string_view suffix, bool match, int t, int l, int p) {
    const int size = rocTypeSize(type);
    const ParamValue v = readValue(offset, type);
    if (isRocString(type))
        textField(offset, size, {}, suffix, match);
    else
        line(offset, size, v.text + std::string(suffix), match);

    const auto& e = s.search.extract;
    // A value is extracted only when the point type, logical number, parameter and RTU address
    // (unit * 256 + group) all match the extract settings. Text values also set the match's
    // extract text.
    if (e.extractActive && t == e.extractIndex && l == e.extractSubIndex && p == e.extractParameter &&
        rtu_ == e.extractAddress) {
        switch (v.kind) {
            case ParamValue::Integer: s.add_extractedData(v.integer); break;
            case ParamValue::Real: s.add_extractedData(v.real); break;
            case ParamValue::Text:
                s.search.match.extractValueText = v.rowText;
                s.add_extractedData(v.rowText);
                break;
        }
    }
    return size;
}

// ---- search

bool RocDecoder::searchMatch(int t, int l, int p) const {
    // A match requires protocol search mode and the same RTU address as well as the same T, L and
    // P.
    const auto& c = s.search.criteria;
    return s.search.searchMode == searchProtocol && t == c.searchIndex && l == c.searchSubIndex &&
           p == c.searchParameter && rtu_ == c.searchAddress;
}

}  // namespace pex
