/*
 * Builds the lookup tables and bit-field texts that the IEC 104 decoder uses to name type
 * identifications and causes of transmission, to lay out each information element as an ordered
 * list of pieces, and to turn qualifier and status octets into words. Each of the three tables is
 * built once, on first use, by a lambda that initializes a function-local static, and is returned
 * by reference. The public accessors mask the id before indexing, so any int lands inside its
 * array. pieceSize gives the octet width of each piece, and the text functions each render one
 * octet, mostly by testing single bits.
 */
#include "protocols/iec104/IECdefs.h"

#include <utility>
#include <vector>

#include "core/StringUtils.h"

namespace pex::iec {

namespace {

// Every slot is first filled with an UNDEFINED text, and then the known ids overwrite theirs, so
// id 17 reads "OBJ 17: UNDEFINED" while id 1 reads "OBJ 1: single-point".
const std::array<std::string, 128>& typeNames() {
    static const std::array<std::string, 128> names = [] {
        std::array<std::string, 128> t;
        for (int i = 0; i < 128; ++i) t[static_cast<size_t>(i)] = "OBJ " + std::to_string(i) + ": UNDEFINED";
        const std::vector<std::pair<int, const char*>> known = {
            {0, "undefined"},
            {1, "single-point"},
            {2, "single-point with partial timetag"},
            {3, "double-point"},
            {4, "double-point with partial timetag"},
            {5, "step postion"},
            {6, "step postion with partial timetag"},
            {7, "32-bit bitstring"},
            {8, "32-bit bitstring with partial timetag"},
            {9, "normalized measured"},
            {10, "mormalized measured with partial timetag"},
            {11, "scaled measured"},
            {12, "scaled measured with partial timetag"},
            {13, "short float measured"},
            {14, "short float measured with partial timetag"},
            {15, "integrated totals"},
            {16, "integrated totals with partial timetag"},
            {20, "packed single-point with status"},
            {21, "measured, normalized w/o quality"},
            {30, "single-point with timetag"},
            {31, "double-point with timetag"},
            {32, "step postition with timetag"},
            {33, "32-bit bistring with timetag"},
            {34, "measured, normalized with timetag"},
            {35, "measured, scaled with timetag"},
            {36, "measured short float with timetag"},
            {37, "integrated totals with timetag"},
            {38, "protection event with timetag"},
            {39, "packed start protection events with timetag"},
            {40, "packed output protection circuits with timetag"},
            {45, "CON single command"},
            {46, "CON double command"},
            {47, "CON regulated step command"},
            {48, "CON setpoint command, normalized"},
            {49, "CON setpoint command, scaled"},
            {50, "CON setpoint command, short float"},
            {51, "CON 32-bit bitstring"},
            {58, "CON single command with timetag"},
            {59, "CON double command with timetag"},
            {60, "CON step command with timetag"},
            {61, "CON setpoint command, normalized"},
            {62, "CON setpoint command, scaled"},
            {63, "CON setpoint command, short float"},
            {64, "CON 32-bit bitstring with timetag"},
            {70, "end of initialization"},
            {100, "CON interrogation command"},
            {101, "CON counter interrogation command"},
            {102, "CON read command"},
            {103, "CON clock sync command"},
            {104, "fixed test pattern"},
            {105, "CON reset process command"},
            {107, "CON test command with timetag"},
            {110, "CON parameter of measured, normalized value"},
            {111, "CON parameter of measured, scaled value"},
            {112, "CON parameter of measured, short float value"},
            {113, "CON parameter activation"},
            {120, "file ready"},
            {121, "section ready"},
            {122, "call directory"},
            {123, "last section, last segment"},
            {124, "ack file"},
            {125, "segment"},
            {126, "directory"},
        };
        for (const auto& [id, text] : known) t[static_cast<size_t>(id)] = "OBJ " + std::to_string(id) + ": " + text;
        return t;
    }();
    return names;
}

const std::array<std::string, 64>& causeTexts() {
    static const std::array<std::string, 64> texts = [] {
        std::array<std::string, 64> t;  // 14-19 and 42-63 stay empty
        const char* low[] = {"undefined",
                             "periodic scan",
                             "background scan",
                             "spontaneous",
                             "initialized",
                             "request",
                             "activation",
                             "activation confirm",
                             "deactivation",
                             "deactivation confirm",
                             "active termination",
                             "return information for remote command",
                             "return information for local command",
                             "file transfer"};
        for (size_t i = 0; i < std::size(low); ++i) t[i] = low[i];
        t[20] = "general interrogation";
        // Group g is stored at cause 20+g, so group 1 is cause 21 and group 16 is cause 36, just
        // before the counter request at 37.
        for (int g = 1; g <= 16; ++g) t[static_cast<size_t>(20 + g)] = "group " + std::to_string(g) + " interrogation";
        t[37] = "general counter request";
        // The four counter groups fill causes 38 to 41.
        for (int g = 1; g <= 4; ++g) t[static_cast<size_t>(37 + g)] = "group " + std::to_string(g) + " counter request";
        return t;
    }();
    return texts;
}

using P = Piece;

// Indexed by type id, each entry lists the pieces of one element in wire order. Ids that set never
// touches keep count 0, which marks an unknown layout.
const std::array<ElementLayout, 128>& layouts() {
    static const std::array<ElementLayout, 128> table = [] {
        std::array<ElementLayout, 128> t{};  // count 0: unknown layout
        // Builds one layout by appending the pieces in order and copies it to every id in the
        // list. The piece list must hold at most maxPieces (4) entries, because count indexes
        // pieces directly.
        auto set = [&t](std::initializer_list<int> ids, std::initializer_list<Piece> pieces) {
            ElementLayout l{};
            for (Piece p : pieces) l.pieces[l.count++] = p;
            for (int id : ids) t[static_cast<size_t>(id)] = l;
        };
        // Process information in monitor direction.
        set({1}, {P::SIQvalue, P::QualityPoint});
        set({2}, {P::SIQvalue, P::QualityPoint, P::CP24});
        set({3}, {P::DIQvalue, P::QualityPoint});
        set({4}, {P::DIQvalue, P::QualityPoint, P::CP24});
        set({5}, {P::VTI, P::QDS});
        set({6}, {P::VTI, P::QDS, P::CP24});
        set({7}, {P::BSI, P::QDS});
        set({8}, {P::BSI, P::QDS, P::CP24});
        set({9, 11}, {P::NVA, P::QDS});
        set({10, 12}, {P::NVA, P::QDS, P::CP24});
        set({13}, {P::Float, P::QDS});
        set({14}, {P::Float, P::QDS, P::CP24});
        set({15}, {P::BCRvalue, P::BCRstatus});
        set({16}, {P::BCRvalue, P::BCRstatus, P::CP24});
        set({20}, {P::SCD, P::QDS});
        set({21}, {P::NVA});
        set({30}, {P::SIQvalue, P::QualityPoint, P::CP56});
        set({31}, {P::DIQvalue, P::QualityPoint, P::CP56});
        set({32}, {P::VTI, P::QDS, P::CP56});
        set({33}, {P::BSI, P::QDS, P::CP56});
        set({34, 35}, {P::NVA, P::QDS, P::CP56});
        set({36}, {P::Float, P::QDS, P::CP56});
        set({37}, {P::BCRvalue, P::BCRstatus, P::CP56});
        set({38}, {P::SEPvalue, P::QDP, P::CP16elapsed, P::CP56});
        set({39}, {P::SPE, P::QDP, P::CP16duration, P::CP56});
        set({40}, {P::OCI, P::QDP, P::CP16operating, P::CP56});
        // Process information in control direction.
        set({45}, {P::SCO});
        set({46}, {P::DCO});
        set({47}, {P::RCO});
        set({48, 49}, {P::NVA, P::QOS});
        set({50}, {P::Float, P::QOS});
        set({51}, {P::BSI});
        set({58}, {P::SCO, P::CP56});
        set({59}, {P::DCO, P::CP56});
        set({60}, {P::RCO, P::CP56});
        set({61, 62}, {P::NVA, P::QOS, P::CP56});
        set({63}, {P::Float, P::QOS, P::CP56});
        set({64}, {P::BSI, P::CP56});
        // System information.
        set({70}, {P::COI});
        set({100, 101}, {P::QOI});
        set({102}, {P::Read});
        set({103}, {P::CP56});
        set({104}, {P::TestPattern});
        set({105}, {P::QRP});
        set({107}, {P::TestPattern, P::CP56});
        // Parameters.
        set({110, 111}, {P::NVA, P::QPM});
        set({112}, {P::Float, P::QPM});
        set({113}, {P::QPA});
        // File transfer.
        set({120}, {P::NOF, P::LOF, P::FRQ});
        set({121}, {P::NOF, P::NOS, P::LOF, P::SRQ});
        set({122}, {P::NOF, P::NOS, P::SCQ});
        set({123}, {P::NOF, P::NOS, P::LSQ, P::CHS});
        set({124}, {P::NOF, P::NOS, P::AFQ});
        set({125}, {P::NOF, P::NOS, P::Segment});
        set({126}, {P::NOF, P::LOF, P::SOF, P::CP56});
        return t;
    }();
    return table;
}

// Joins with no separator, so the name carries its own punctuation: withNumber(" seq=", 5) gives "
// seq=5".
std::string withNumber(const char* name, int v) { return std::string(name) + std::to_string(v); }

// Error field (bits 4-7) of SCQ and AFQ.
std::string fileErrorWord(uint8_t b) {
    static const char* words[] = {"", "/NO-MEMORY", "/CHECKSUM-FAILED", "/UNEXPECTED-SERVICE",
                                  "/UNEXPECTED-FILE-NAME", "/UNEXPECTED-SECTION-NAME"};
    // The high nibble picks the word. Error 0 gives an empty suffix, 0x25 gives e=2 and
    // "/CHECKSUM-FAILED", and 6 to 15 fall back to "/ERROR=e".
    const int e = b >> 4;
    if (e < static_cast<int>(std::size(words))) return words[e];
    return withNumber("/ERROR=", e);
}

}  // namespace

// The 0x7F mask keeps the index within 0-127, so 0x81 names type 1.
const std::string& typeName(int typeId) { return typeNames()[static_cast<size_t>(typeId & 0x7F)]; }

// The 0x3F mask keeps the index within 0-63, so 0x47 gives cause 7, "activation confirm".
const std::string& causeText(int causeId) { return causeTexts()[static_cast<size_t>(causeId & 0x3F)]; }

const ElementLayout& elementLayout(int typeId) { return layouts()[static_cast<size_t>(typeId & 0x7F)]; }

// Pieces that only read bits of the following piece's octet count as 0, so that octet is counted
// once.
int pieceSize(Piece p) {
    switch (p) {
        case P::SIQvalue:
        case P::DIQvalue:
        case P::SEPvalue:
        case P::Read:
            return 0;
        case P::VTI:
        case P::QualityPoint:
        case P::QDS:
        case P::QDP:
        case P::BCRstatus:
        case P::SPE:
        case P::OCI:
        case P::QOS:
        case P::SCO:
        case P::DCO:
        case P::RCO:
        case P::COI:
        case P::QOI:
        case P::QRP:
        case P::QPM:
        case P::QPA:
        case P::NOS:
        case P::FRQ:
        case P::SRQ:
        case P::SCQ:
        case P::LSQ:
        case P::CHS:
        case P::AFQ:
        case P::SOF:
        case P::Segment:  // the length octet; the data octets are added by the decoder
            return 1;
        case P::NVA:
        case P::CP16elapsed:
        case P::CP16duration:
        case P::CP16operating:
        case P::TestPattern:
        case P::NOF:
            return 2;
        case P::CP24:
        case P::LOF:
            return 3;
        case P::BCRvalue:
        case P::BSI:
        case P::Float:
        case P::SCD:
            return 4;
        case P::CP56:
            return 7;
    }
    // Reached only for a value outside the listed enumerators.
    return 0;
}

// Words are appended with no separator, so 0x90 gives "BLOCKEDINVALID". When withOverflow is
// false, bit 0 is ignored.
std::string qualityWords(uint8_t q, bool withOverflow) {
    std::string s;
    if (withOverflow && (q & 0x01)) s += "OVERFLOW";
    if (q & 0x10) s += "BLOCKED";
    if (q & 0x20) s += "SUBSTITUTED";
    if (q & 0x40) s += "NOT-TOPICAL";
    if (q & 0x80) s += "INVALID";
    return s;
}

// Bit 3 is tested first, and the rest comes from qualityWords without overflow, so bit 0 of a QDP
// octet never shows.
std::string qdpWords(uint8_t q) {
    std::string s;
    if (q & 0x08) s += "ELAPSED-INVALID";
    return s + qualityWords(q, false);
}

// The low five bits give the sequence number, and flags follow it directly: 0xA3 yields " seq=3"
// followed by the bit-5 and bit-7 words.
std::string bcrStatusText(uint8_t b) {
    std::string s = withNumber(" seq=", b & 0x1F);
    if (b & 0x20) s += "OVERLFOW";
    if (b & 0x40) s += "ADJUSTED";
    if (b & 0x80) s += "INVALID";
    return s;
}

// QL is the low seven bits, and bit 7 chooses between SELECT and EXECUTE: 0x81 gives "
// QL=1SELECT".
std::string qosText(uint8_t b) { return withNumber(" QL=", b & 0x7F) + ((b & 0x80) ? "SELECT" : "EXECUTE"); }

std::string qualifierWord(uint8_t b) {
    static const char* words[] = {"/DEFAULT-MODE", "/SHORT-PULSE", "/LONG-PULSE", "/PERSISTENT"};
    // QU is bits 2-6, and only 0 to 3 are named. For example, 0x05 gives qu=1 and "/SHORT-PULSE",
    // while qu 4 to 31 give "/unknown-QU".
    const int qu = (b >> 2) & 0x1F;
    return qu < 4 ? words[qu] : "/unknown-QU";
}

std::string coiCauseWord(uint8_t v) {
    // Only bits 0-6 are compared, so bit 7 does not change the word.
    switch (v & 0x7F) {
        case 0: return "LOCAL-POWER-SWITCH-ON";
        case 1: return "LOCAL-MANUAL-RESET";
        case 2: return "REMOTE-RESET";
        default: return "UNKNOWN-COI";
    }
}

std::string qoiText(uint8_t b) {
    // The whole octet is compared, so any value outside 0, 5 and 20 is shown as a number, for
    // example "QOI=21".
    switch (b) {
        case 0: return "END";
        case 5: return "COUNTER-INTERROGATION";
        case 20: return "STATION-INTERROGATION_GLOBAL";
        default: return withNumber("QOI=", b);
    }
}

std::string qrpText(uint8_t b) {
    // Values other than 1 and 2, including 0, give the same unknown text.
    switch (b) {
        case 1: return "general reset";
        case 2: return "reset of pending information with time tag";
        default: return "unknown reset process code";
    }
}

std::string qpaText(uint8_t b) {
    // The whole octet is compared, and unlisted values are printed with their number.
    switch (b) {
        case 1: return "ACT-LOADED-PARAMETERS";
        case 2: return "ACT-OBJECT-PARAMETER";
        case 3: return "ACT-CYCLIC-TRANSMISSION";
        default: return withNumber("QPA=", b);
    }
}

namespace {
// Word i belongs to bit i and matching words are joined with '/'. Bits beyond the word count are
// ignored, so 0x05 with the SPE words gives "GS/SL2".
std::string bitWords(uint8_t b, std::initializer_list<const char*> words) {
    std::string s;
    int bit = 0;
    for (const char* w : words) {
        if (b & (1 << bit)) {
            if (!s.empty()) s += '/';
            s += w;
        }
        ++bit;
    }
    return s;
}
}  // namespace

std::string speText(uint8_t b) {
    const std::string words = bitWords(b, {"GS", "SL1", "SL2", "SL3", "SIE", "SRD"});
    // The number covers bits 0-5 and the words follow after a space: 0x05 gives "= 5 GS/SL2",
    // while 0 gives just "= 0".
    return withNumber("= ", b & 0x3F) + (words.empty() ? "" : " " + words);
}

std::string ociText(uint8_t b) {
    // Only four words are passed, so only bits 0-3 can produce a word, matching the 0x0F number.
    const std::string words = bitWords(b, {"GC", "CL1", "CL2", "CL3"});
    return withNumber("= ", b & 0x0F) + (words.empty() ? "" : " " + words);
}

std::string frqText(uint8_t b) {
    // The low seven bits are printed, and bit 7 selects the negative or the positive confirm word.
    return withNumber("FRQ=", b & 0x7F) + ((b & 0x80) ? "/NEGATIVE-CONFIRM" : "/POSITIVE-CONFIRM");
}

// As in frqText, bit 7 decides between NOT-READY and READY, and the low seven bits are printed as
// a number.
std::string srqText(uint8_t b) { return withNumber("SRQ=", b & 0x7F) + ((b & 0x80) ? "/NOT-READY" : "/READY"); }

std::string scqText(uint8_t b) {
    static const char* words[] = {"DEFAULT",        "SELECT-FILE",     "REQUEST-FILE",      "DEACTIVATE-FILE",
                                  "DELETE-FILE",    "SELECT-SECTION",  "REQUEST-SECTION",   "DEACTIVATE-SECTION"};
    // The low nibble names the action for values 0 to 7 and is printed as a number for 8 to 15.
    // The high nibble adds an error word, so 0x12 gives "REQUEST-FILE/NO-MEMORY".
    const int v = b & 0x0F;
    return (v < 8 ? std::string(words[v]) : withNumber("SCQ=", v)) + fileErrorWord(b);
}

std::string lsqText(uint8_t b) {
    switch (b) {
        case 1: return "FILE-TRANSFER-WITHOUT-DEACTIVATION";
        case 2: return "FILE-TRANSFER-WITH-DEACTIVATION";
        case 3: return "SECTION-TRANSFER-WITHOUT-DEACTIVATION";
        case 4: return "SECTION-TRANSFER-WITH-DEACTIVATION";
        default: return withNumber("LSQ=", b);
    }
}

std::string afqText(uint8_t b) {
    static const char* words[] = {"DEFAULT", "POSITIVE-ACK-FILE", "NEGATIVE-ACK-FILE", "POSITIVE-ACK-SECTION",
                                  "NEGATIVE-ACK-SECTION"};
    // Values 0 to 4 of the low nibble are named, and the high nibble adds the error: 0x23 gives
    // "POSITIVE-ACK-SECTION/CHECKSUM-FAILED".
    const int v = b & 0x0F;
    return (v < 5 ? std::string(words[v]) : withNumber("AFQ=", v)) + fileErrorWord(b);
}

std::string sofText(uint8_t b) {
    // The status is bits 0-4, and each flag bit appends its word: 0x61 gives
    // "STATUS=1/LAST-FILE/SUBDIRECTORY".
    std::string s = withNumber("STATUS=", b & 0x1F);
    if (b & 0x20) s += "/LAST-FILE";
    if (b & 0x40) s += "/SUBDIRECTORY";
    if (b & 0x80) s += "/TRANSFER-ACTIVE";
    return s;
}

}  // namespace pex::iec
