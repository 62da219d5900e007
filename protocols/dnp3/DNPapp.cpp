// DNP3 application layer: the application header, the internal indications
// and the step machine over object headers, ranges, index lists and objects.
//
//   application control  FIR(7) FIN(6) CON(5) UNS(4) sequence(0-3)
//   function code
//   IIN1 IIN2            responses only
//   object header        group, variation, qualifier (index prefix 4-6, range code 0-3), range field
//
// Each step runs only when all of its bytes are there; otherwise the frame's
// remaining bytes are carried over to the stream's next frame.
#include <algorithm>

#include "core/StringUtils.h"
#include "core/session.h"
#include "protocols/dnp3/DNPcode.h"
#include "protocols/dnp3/DNPdefs.h"

namespace pex {

using namespace dnp;

namespace {
// Appended to the application line when a fragment repeats the last sequence. The rest of the
// frame is then consumed without being decoded.
constexpr const char* resendNote =
    " (resend of same sequence, DNPparse cannot reparse at this time, see prior parse)";

// The groups whose objects carry values of a point of each kind: static, event
// and frozen objects alike.
bool groupOfKind(int group, dataKind kind) {
    // Each kind maps to a fixed range of group numbers; for example, group 32 counts as analog.
    // Any kind not listed matches no group, so extractKindMatched stays false for it.
    switch (kind) {
        case dataAnalog: return group >= 30 && group <= 33;
        case dataStatus: return group >= 1 && group <= 4;
        case dataAccumulator: return group >= 20 && group <= 23;
        case dataDigitalOutput: return group == 10 || group == 11;
        case dataAnalogOutput: return group >= 40 && group <= 43;
        case dataControlBlock: return group == 12;
        default: return false;
    }
}
}  // namespace

// False for a resent fragment (shown once, not decoded again).
bool DnpDecoder::applicationHeaderStep() {
    // The control and function octets are read with readByte(false), so the application header
    // always comes from the frame's own bytes and never from carried-over ones.
    Stream& stream = st();
    const uint8_t ac = readByte(false);
    const uint8_t fc = readByte(false);
    stream.appFunction = fc;
    stream.appFir = (ac & acFIR) != 0;
    stream.appFin = (ac & acFIN) != 0;
    const bool uns = (ac & acUNS) != 0;
    const int seq = ac & 15;
    // Solicited and unsolicited fragments keep separate last sequences. The reference lets the
    // assignment below update the right one.
    int& last = uns ? stream.appLastSeqUns : stream.appLastSeqSol;

    std::string note;
    bool resend = false;
    // A FIR fragment starts a new series. Inside a series, the same sequence is a resend and the
    // next one modulo 16 is accepted (last 15, seq 0 passes). Any other sequence is a gap. Outside
    // a series, a non-FIR fragment is a resend only if it repeats the last sequence; otherwise its
    // start is missing.
    if (stream.appFir) {
        stream.appInProgress = true;
    } else if (stream.appInProgress) {
        if (seq == last) {
            resend = true;
        } else if (seq != (last + 1) % 16) {
            note = " (sequences missing from datastream)";
            cannotContinue_ = true;
        }
    } else if (seq != last) {
        note = " (fragment start missing from datastream)";
        cannotContinue_ = true;
    } else {
        resend = true;
    }
    if (resend) note = resendNote;
    // Stored even after a gap, so the next fragment is compared with this one rather than with the
    // lost sequence.
    last = seq;

    std::string t = uns ? "APP LAYER: Unsol Seq:" : "APP LAYER: Seq:";
    t += std::to_string(seq) + note;
    t += stream.appFir && stream.appFin ? " First&Final: "
         : stream.appFir               ? " First:  "
         : stream.appFin               ? " Final: "
                                       : " (middle): ";
    // An unknown function code is still shown, but it stops decoding of the frame's objects.
    if (const char* fn = appFunctionText(fromMaster_, fc)) {
        t += fn;
    } else {
        t += std::string(fromMaster_ ? "Unknown Master App Function Code: 0x" : "Unknown Remote App Function Code: 0x") +
             byteToHex(fc);
        cannotContinue_ = true;
    }
    // Function code 0 gets no confirm note.
    if (fc != 0) t += (ac & acCON) ? " (App-Confirm-Request)" : " (no App-Confirm)";
    if (uns) t += " (Unsolicited)";
    writeLine(t, 2);

    // Consuming the rest of the frame and returning false makes parseMessage return before any
    // object step runs.
    if (resend) {
        consumeAll(false);
        writeLine("See previous parsing", 2);
        return false;
    }
    return true;
}

void DnpDecoder::internalIndicationsStep() {
    // Both octets come from the frame itself. parseMessage counts the frame as an exception
    // response when any of the low six bits of the second octet is set.
    const uint8_t iin1 = readByte(false);
    const uint8_t iin2 = readByte(false);
    const std::string flags = iinText(iin1, iin2);
    if ((iin2 & 0x3F) != 0) exception_ = true;
    writeLine("IIN FLAGS: " + (flags.empty() ? std::string("(none)") : flags), 2);
}

// Range code 11 always carries objects. Range codes 7-9 without an index prefix count objects that
// carry data. For any other header, only the listed function codes mean objects with values
// follow; under a code such as 1, the header only names points or indices.
bool DnpDecoder::objectsCarryData() const {
    const Stream& stream = st();
    const auto q = static_cast<uint8_t>(stream.obj.qualifier);
    const int rc = q & 15;
    if (rc == 11) return true;
    if (indexPrefixSize(q) == 0 && (rc == 7 || rc == 8 || rc == 9)) return true;
    const int fc = stream.appFunction;
    return (fc >= 2 && fc <= 6) || (fc >= 25 && fc <= 32) || (fc >= 129 && fc <= 131);
}

// Codes 0-2 split the range field into equal start and stop halves: a 4-byte field with start 3
// and stop 7 gives expected 5. Code 6 (all points) leaves expected at 0. Codes 7, 8, 9 and 11 read
// a count of rangeSize bytes. Any other code stops decoding.
void DnpDecoder::decodeRange() {
    ObjectState& o = st().obj;
    const auto q = static_cast<uint8_t>(o.qualifier);
    const int rc = q & 15;
    std::string t;
    o.expected = 0;
    o.rangeStart = 0;
    switch (rc) {
        case 0:
        case 1:
        case 2: {
            const int half = o.rangeSize / 2;
            const auto start = static_cast<int64_t>(readUnsigned(half));
            const auto stop = static_cast<int64_t>(readUnsigned(half));
            o.rangeStart = start;
            o.rangeStop = stop;
            // Stop below start leaves a negative count: the header stands, and
            // a following non-FIR frame finds no object it may decode.
            o.expected = stop - start + 1;
            if (stop < start) {
                t = "-- INVALID";
                cannotContinue_ = true;
            } else {
                t = "POINTS: " + std::to_string(start) + "-" + std::to_string(stop) + " ";
            }
            break;
        }
        case 6: break;
        case 7:
        case 8:
        case 9:
        case 11:
            o.expected = static_cast<int64_t>(readUnsigned(o.rangeSize));
            t = "QTY: " + std::to_string(o.expected) + " ";
            break;
        default:
            t = "?? UNSUPPORTED QUAL VALUE";
            cannotContinue_ = true;
            break;
    }
    writeLine(t, 4);
}

// Indices of a request header with an index prefix; false when it had to stop.
bool DnpDecoder::indexListStep() {
    // Called only when the qualifier has an index prefix, so the division by prefix never sees
    // zero. Only whole indices are taken.
    ObjectState& o = st().obj;
    const int prefix = indexPrefixSize(static_cast<uint8_t>(o.qualifier));
    const int64_t remaining = o.expected - o.decoded;
    const int64_t take = std::min<int64_t>(remaining, available() / prefix);
    // With no whole index present, the step fails, and carryOver moves the partial bytes to the
    // next frame.
    if (take <= 0) return false;
    auto& m = s.search.match;
    std::string t = "[";
    // Consecutive indices collapse into runs: 3, 4, 5, 9 gives "[ 3-5 9 ]".
    int64_t runFirst = -1, runLast = -1;
    auto closeRun = [&] {
        if (runFirst < 0) return;
        t += " " + std::to_string(runFirst);
        if (runLast > runFirst) t += "-" + std::to_string(runLast);
    };
    for (int64_t k = 0; k < take; ++k) {
        const auto index = static_cast<int64_t>(readUnsigned(prefix));
        if (index == s.search.criteria.searchIndex) m.indexMatched = true;
        if (runFirst >= 0 && index == runLast + 1) {
            runLast = index;
        } else {
            closeRun();
            runFirst = runLast = index;
        }
    }
    closeRun();
    o.decoded += take;
    // An unfinished list closes with "]" and no space. The next frame continues it on a new "["
    // line.
    const bool complete = o.decoded >= o.expected;
    t += complete ? " ]" : "]";
    writeLine(t, 4);
    return complete;
}

// Bytes of the next object after its prefix: -1 when not all bytes needed to
// know it are there yet; known is false when its size cannot be worked out.
int64_t DnpDecoder::objectSize(int kind, uint8_t qualifier, int64_t& prefixValue, bool& known) {
    // The prefix is only peeked; objectStep consumes it once the whole object is present.
    const ObjectState& o = st().obj;
    const int prefix = indexPrefixSize(qualifier);
    const int prefixCode = (qualifier >> 4) & 7;
    // Prefix codes 4-6, or range code 11 with a prefix, make the prefix a byte count rather than
    // an index.
    const bool sizePrefixed = prefix > 0 && ((prefixCode >= 4 && prefixCode <= 6) || (qualifier & 15) == 11);
    known = true;
    prefixValue = static_cast<int64_t>(peekUnsigned(0, prefix));
    const int fixed = kindSize(kind);
    if (fixed >= 0) return fixed;
    // Group 70 with a size prefix takes the prefix as its size. Otherwise the variation number is
    // the byte count, so variation 5 means 5 bytes.
    if (kind == 40) return (sizePrefixed && o.group == 70) ? prefixValue : o.variation;
    if (kind == 61) {
        if (available() < prefix + 2) return -1;
        const uint8_t type = peekByte(prefix);
        // The two octets after the prefix set the size: 2 plus the second octet, plus 256 when the
        // first is 255. For example, 255 and 10 give 268.
        return 2 + peekByte(prefix + 1) + (type == 255 ? 256 : 0);
    }
    if (sizePrefixed) return prefixValue;
    known = false;
    return 0;
}

// One step: an object header, its range, an index list or one object.
// False when a step cannot be completed now.
bool DnpDecoder::objectStep() {
    // Each part is consumed only when all of its bytes are available, so a returned false leaves
    // the object state ready to resume from the next frame's bytes.
    Stream& stream = st();
    ObjectState& o = stream.obj;
    auto& m = s.search.match;
    const auto& c = s.search.criteria;
    const auto& ex = s.search.extract;

    if (!o.headerDecoded) {
        // Group, variation and qualifier must all be present before any of them is read.
        if (available() < 3) return false;
        const uint8_t g = readByte();
        const uint8_t v = readByte();
        o.group = g;
        o.variation = v;
        m.classMatched = g == c.searchClass;
        m.variationMatched = v == c.searchVariation;
        // A point index matched under the previous header says nothing about this one.
        m.indexMatched = m.extractIndexMatched = false;
        m.extractKindMatched = groupOfKind(g, ex.extractDataKind);
        // Each group 60 header adds class variation-1 to a pending row, so variations 2 and 3 give
        // "Class scan: 1, 2". flushClassScan emits the row at the next frame or at the end of the
        // parse.
        if (g == 60 && ex.extractShowClassScans && m.extractAddressMatched) {
            m.classScanTimeText = formatTimeOfDay(s.currentTimestamp);
            m.classScanValueText += m.classScanValueText.empty() ? "Class scan: " : ", ";
            m.classScanValueText += std::to_string(static_cast<int>(v) - 1);
        }
        std::string description;
        if (g == 60 && v == 1 && stream.appFunction == 22) {
            description = "Disable Events";
        } else if (const ObjectRow* row = findObject(g, v)) {
            description = row->description;
        } else if (const ObjectRow* groupRow = findGroup(g)) {
            // A known group with an unknown variation uses the group row's text only when that row
            // has variation 0. If neither table has the group, the description stays empty and
            // decoding goes on.
            description = std::string(groupRow->variation == 0 ? groupRow->description : "") + "-UNKNOWN VARIATION";
            cannotContinue_ = true;
        }
        writeLine("OBJ: " + std::to_string(g) + " VAR " + std::to_string(v) + " (" + description + ") ", 4);
        const uint8_t q = readByte();
        o.qualifier = q;
        o.rangeSize = rangeFieldSize(q);
        writeLine(qualifierText(q), 4);
        o.headerDecoded = true;
        o.rangeDecoded = false;
        o.decoded = 0;
        o.expected = 0;
        // Returning after the qualifier line keeps the header visible before decoding stops.
        if (cannotContinue_) return false;
    }

    if (!o.rangeDecoded) {
        if (available() < o.rangeSize) return false;
        decodeRange();
        o.rangeDecoded = true;
        if (cannotContinue_) return false;
    }

    const auto q = static_cast<uint8_t>(o.qualifier);
    const int prefix = indexPrefixSize(q);
    if (!objectsCarryData()) {
        // For headers without data, only the index list (if any) is decoded. An unfinished list
        // keeps the state for the next frame.
        if (prefix > 0 && o.expected > o.decoded && !indexListStep()) return false;
        o = ObjectState{};
        return true;
    }

    // A header that names no objects is done, except "all points" followed by data.
    if (o.expected == o.decoded && (q & 15) != 6) {
        o = ObjectState{};
        return true;
    }
    // Objects with data need a table row for their kind and label; without one, decoding stops.
    const ObjectRow* row = findObject(static_cast<uint8_t>(o.group), static_cast<uint8_t>(o.variation));
    if (row == nullptr) {
        cannotContinue_ = true;
        return false;
    }
    int kind = row->kind;
    // Kinds 1 and 2 count 8 and 4 points per object (see decodeObject). With an index prefix, each
    // object is decoded as kind 4 and counts one.
    if ((kind == 1 || kind == 2) && prefix > 0) kind = 4;

    // objectSize peeks the prefix, so all of its bytes must be present first.
    if (available() < prefix) return false;
    int64_t prefixValue = 0;
    bool known = true;
    const int64_t size = objectSize(kind, q, prefixValue, known);
    // -1 means the size octets of a kind 61 object are not here yet, so the object waits for the
    // next frame.
    if (size < 0) return false;
    if (!known) {
        writeLine("Unknown:  Obj: " + std::to_string(o.group) + ", Var: " + std::to_string(o.variation) +
                      ", Qty Expected: " + std::to_string(o.expected) + ", Qty Received: " + std::to_string(o.decoded),
                  4);
        cannotContinue_ = true;
        resetObjectState(stream);
        return false;
    }
    // Many zero-size objects without prefixes are summarised in one line instead of one line each.
    if (size == 0 && prefix == 0 && o.expected - o.decoded > maxObjectsPerFrame) {
        writeLine("(" + std::to_string(o.expected - o.decoded) + " objects without data not shown)", 4);
        o = ObjectState{};
        return true;
    }
    // A partial object is left unread; carryOver moves it to the stream's buffer.
    if (available() < prefix + size) return false;

    readUnsigned(prefix);
    const int prefixCode = (q >> 4) & 7;
    const bool indexPrefixed = prefix > 0 && prefixCode <= 3;
    // Prefix codes 1-3 carry the point index. Otherwise the index follows the range: with range
    // 10-14, the third object is point 12.
    const int64_t pointIndex = indexPrefixed ? prefixValue : o.rangeStart + o.decoded;
    decodeObject(kind, row->label, pointIndex, size);
    if (cannotContinue_) return false;
    // The header is done once the count is reached, and the next step reads a new header.
    if (o.decoded >= o.expected) o = ObjectState{};
    return true;
}

// Point-match flags are set per object, so a search line matches only for the object whose index
// it names.
void DnpDecoder::decodeObject(int kind, const char* label, int64_t pointIndex, int64_t size) {
    Stream& stream = st();
    ObjectState& o = stream.obj;
    auto& m = s.search.match;
    const auto& ex = s.search.extract;
    const auto q = static_cast<uint8_t>(o.qualifier);

    m.indexMatched = pointIndex == s.search.criteria.searchIndex;
    m.extractIndexMatched = pointIndex == ex.extractIndex;
    if ((q & 15) == 11 && indexPrefixSize(q) > 0)
        writeLine("Object Size: " + std::to_string(size), 4);

    auto unknownObject = [&] {
        writeLine("Unknown:  Obj: " + std::to_string(o.group) + ", Var: " + std::to_string(o.variation) +
                      ", Qty Expected: " + std::to_string(o.expected) + ", Qty Received: " + std::to_string(o.decoded),
                  4);
        cannotContinue_ = true;
        resetObjectState(stream);
    };
    // An object beyond the expected count is treated as unknown, and the header state is dropped.
    if (o.decoded >= o.expected) {
        unknownObject();
        return;
    }

    // The byte count before formatting measures what formatObject read. For example, if size is 5
    // and it read 3, the remaining 2 are skipped.
    const int64_t before = available();
    bool garbled = false;
    std::string text = formatObject(kind, pointIndex, size, garbled);
    if (text == "????") {
        unknownObject();
        return;
    }
    // An object always takes exactly its size.
    if (!garbled) skipBytes(size - (before - available()));

    // Qualifiers 0x00-0x02 (start-stop ranges) and 0x10-0x3F (index or size prefixes) put the
    // label and point index before the value.
    const bool labelled = (q < 0x10 && (q & 15) <= 2) || (q >= 0x10 && q <= 0x3F);
    if (labelled) text = std::string(label) + " " + std::to_string(pointIndex) + " " + text;
    writeLine(text, 4);
    // A kind 1 object covers 8 points and a kind 2 object covers 4, so a range of 16 points takes
    // 2 kind 1 objects.
    o.decoded += kind == 1 ? 8 : kind == 2 ? 4 : 1;
    if (garbled) {
        cannotContinue_ = true;
        return;
    }
    // Every object of the point is a row, however many a frame holds.
    if (ex.extractActive && m.extractKindMatched && m.extractIndexMatched && m.extractAddressMatched)
        s.add_extractedData(m.extractValueText, o.group, m.extractTimeText, m.extractStatusText);
}

}  // namespace pex
