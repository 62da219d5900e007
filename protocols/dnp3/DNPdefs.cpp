/*
 * Turns DNP3 codes into display text: link and application function codes, internal indication
 * bits, object header qualifiers, the group/variation object table, fixed object sizes, point
 * flags, control codes, and the secure-authentication and file-transfer enumerations. The
 * functions keep no state and do not depend on each other. Each one returns a static string or
 * builds a fresh std::string. An out-of-range code never fails: it yields a fallback text, or
 * nullptr where a function gives that as its answer. Callers find an object row by group and
 * variation, and use kindSize and flagSetOfKind to map a kind number to a byte size and to a flag
 * vocabulary.
 */
#include "protocols/dnp3/DNPdefs.h"

#include <iterator>

namespace pex::dnp {

namespace {

// Pairs a numeric code with its static text, for the sparse tables that lookup scans.
struct CodeText {
    int code;
    const char* text;
};

// Scans the rows in order and returns the text of the first row whose code matches, so a duplicate
// code resolves to its earlier row. If no row matches it returns the caller's fallback, which may
// be nullptr. N is deduced from the array reference, so a table needs no separate row count.
template <size_t N>
const char* lookup(const CodeText (&table)[N], int code, const char* unknown) {
    for (const auto& row : table)
        if (row.code == code) return row.text;
    return unknown;
}

}  // namespace

// ---------------------------------------------------------------- link layer

const char* linkFunctionText(bool primary, uint8_t code, bool& known) {
    // Primary-station function codes. Any code not listed here, such as 5, is unknown.
    static const CodeText prim[] = {
        {0, "PRIM reset link (need DL confirm)"},
        {1, "PRIM reset user process (need DL confirm)"},
        {2, "PRIM test link (need DL confirm)"},
        {3, "PRIM user data (need DL confirm)"},
        {4, "PRIM user data (no DL confirm)"},
        {9, "PRIM request link status (need DL confirm)"},
    };
    // Secondary-station function codes, with gaps between the listed codes.
    static const CodeText secnd[] = {
        {0, "SECND link ACK"},
        {1, "SECND link NACK"},
        {11, "SECND link status response"},
        {15, "SECND link NACK: not supported"},
    };
    // Both lookups pass nullptr as the fallback, so known simply reports whether the code was
    // found. For an unlisted code the caller gets nullptr back and must test known or the pointer
    // before using the text.
    const char* t = primary ? lookup(prim, code, nullptr) : lookup(secnd, code, nullptr);
    known = t != nullptr;
    return t;
}

// ---------------------------------------------------------- application layer

const char* appFunctionText(bool fromMaster, uint8_t code) {
    // The array position is the function code: code 1 gives "read" and code 33 gives
    // "authentication error". Any code past the last entry returns nullptr.
    static const char* const master[] = {
        "master app confirm",      "read",                   "write",
        "select",                  "operate",                "direct operate",
        "direct operate no ack",   "immediate freeze",       "immediate freeze no ack",
        "freeze and clear",        "freeze and clear no ack", "freeze with time",
        "freeze with time no ack", "cold restart",           "warm restart",
        "init data to defaults",   "init app",               "start app",
        "stop app",                "save config",            "enable unsolicited",
        "disable unsolicited",     "assign class",           "delay measurement",
        "record current time",     "open file",              "close file",
        "delete file",             "get file info",          "authenticate file",
        "abort file",              "activate config",        "authentication request",
        "authentication error",
    };
    // Outstation function codes are sparse, so they go through lookup instead of direct indexing.
    // Codes 129 and 130 share the same text.
    static const CodeText remote[] = {
        {0, "remote app confirm"},
        {129, "remote response"},
        {130, "remote response"},
        {131, "remote authentication response"},
    };
    // Master codes are bounds-checked against the dense array and outstation codes are looked up
    // in the sparse table. Both paths return nullptr for an unknown code.
    if (fromMaster) return code < std::size(master) ? master[code] : nullptr;
    return lookup(remote, code, nullptr);
}

// Joins the text of each set indication bit, in the order of this table rather than in bit order.
// For example, iin1 0x82 with iin2 0 gives "Restart,Class 1 ready,". Bits with no row, such as
// iin2 0x40 and 0x80, are ignored, and no set listed bit gives an empty string.
std::string iinText(uint8_t iin1, uint8_t iin2) {
    static const struct {
        bool second;
        uint8_t bit;
        const char* text;
    } bits[] = {
        {false, 0x80, "Restart,"},         {false, 0x40, "Trouble,"},
        {false, 0x20, "Local,"},           {false, 0x10, "need time,"},
        {false, 0x02, "Class 1 ready,"},   {false, 0x04, "Class 2 ready,"},
        {false, 0x08, "Class 3 ready,"},   {false, 0x01, "All Stations,"},
        {true, 0x01, "Function Unknown,"}, {true, 0x02, "Object Unknown,"},
        {true, 0x04, "Bad parameter"},     {true, 0x08, "Buffer overflow,"},
        {true, 0x10, "Already executing,"}, {true, 0x20, "Bad config,"},
    };
    std::string out;
    for (const auto& b : bits)
        if (((b.second ? iin2 : iin1) & b.bit) != 0) out += b.text;
    return out;
}

// ----------------------------------------------------------------- qualifiers

int indexPrefixSize(uint8_t qualifier) {
    // Bits 4-6 choose the prefix: codes 1-3 are index prefixes and 4-6 are size prefixes, of 1, 2
    // and 4 bytes. For example, 0x28 has prefix code 2 and so a 2-byte prefix. Any qualifier at or
    // above 0x70, which covers prefix code 7 and every value with bit 7 set, returns 0 before the
    // switch.
    if (qualifier >= 0x70) return 0;  // no prefix code of the table
    // Below 0x70 the mask leaves the high nibble unchanged. It only makes the range of the switch
    // explicit.
    switch ((qualifier >> 4) & 7) {
        case 1: case 4: return 1;
        case 2: case 5: return 2;
        case 3: case 6: return 4;
        default: return 0;
    }
}

int rangeFieldSize(uint8_t qualifier) {
    // Returns the total width of the range field that follows the object header. Start and stop
    // together take 2, 4 or 8 bytes for codes 0-2, while a count takes 1, 2 or 4 bytes for codes
    // 7-9. For example, qualifier 0x01 yields 4, which is two 16-bit values. Codes with no case
    // here yield 0.
    switch (qualifier & 15) {
        case 0: case 8: return 2;
        case 1: case 9: return 4;
        case 2: return 8;
        case 7: case 11: return 1;
        default: return 0;
    }
}

// Builds text of the form "QUAL x17 (1-byte index, 1 byte qty) ", with two uppercase hex digits
// and a trailing space, so the caller can append more text directly.
std::string qualifierText(uint8_t qualifier) {
    static const char* const prefix[] = {"no index, ",    "1-byte index, ", "2-byte index, ", "4-byte index, ",
                                         "1-byte size, ", "2-byte size, ",  "4-byte size, ",  ""};
    static const char* const range[] = {"1 byte start/stop",    "2 byte start/stop",    "4 byte start/stop",
                                        "1 byte absolute addr", "2 byte absolute addr", "4 byte absolute addr",
                                        "ALL POINTS",           "1 byte qty",           "2 byte qty",
                                        "4 byte qty",           "",                     "variable array",
                                        "",                     "",                     "",
                                        ""};
    static const char digits[] = "0123456789ABCDEF";
    std::string t = "QUAL x";
    // The printed digit uses the whole high nibble (0-15), but the prefix text below masks it to
    // three bits. So qualifier 0x80 prints "x80" with the "no index, " prefix.
    t.push_back(digits[qualifier >> 4]);
    t.push_back(digits[qualifier & 15]);
    t += " (";
    t += prefix[(qualifier >> 4) & 7];
    // The range array has one entry for every low-nibble value 0-15. Codes whose entry is empty
    // leave the parentheses holding only the prefix text.
    t += range[qualifier & 15];
    t += ") ";
    return t;
}

// --------------------------------------------------------------- object table

namespace {

// Searched in order; group 0 and groups 110/111 match any variation.
const ObjectRow objectTable[] = {
    {0, 0, 61, "ATR", "Device Attributes"},
    {1, 0, 0, "DI", "Binary Input"},
    {1, 1, 1, "DI", "Packed Binary Input"},
    {1, 2, 5, "DI", "Binary Input w/flags"},
    {2, 0, 0, "DI", "Binary Event"},
    {2, 1, 5, "DI", "Binary Event w/flags"},
    {2, 2, 6, "DI", "Binary Event w/flags w/time"},
    {2, 3, 7, "DI", "Binary Event w/flags w/rel-time"},
    {3, 0, 0, "DI", "Double-Bit Binary Input"},
    {3, 1, 2, "DI", "Double-Bit Packed Binary Input"},
    {3, 2, 8, "DI", "Double-Bit Binary Input w/flags"},
    {4, 0, 0, "DI", "Double-Bit Binary Event"},
    {4, 1, 8, "DI", "Double-Bit Binary Event w/flags"},
    {4, 2, 9, "DI", "Double-Bit Binary Event w/flags w/time"},
    {4, 3, 10, "DI", "Double-Bit Binary Event w/flags w/rel-time"},
    {10, 0, 0, "DI", "Binary Output"},
    {10, 1, 1, "DO", "Packed Binary Output"},
    {10, 2, 5, "DO", "Binary Output w/flags"},
    {11, 0, 0, "DO", "Binary Output Event"},
    {11, 1, 5, "DO", "Binary Output Event w/flags"},
    {11, 2, 6, "DO", "Binary Output Event w/flags w/time"},
    {12, 0, 0, "DO", "Binary Output Command"},
    {12, 1, 27, "DO", "Binary Output Command - Control Block"},
    {12, 2, 27, "DO", "Binary Output Command - Pattern Control"},
    {12, 3, 1, "DO", "Binary Output Command - Pattern Mask"},
    {13, 0, 0, "DO", "Control Status"},
    {13, 1, 25, "DO", "Control Status"},
    {13, 2, 26, "DO", "Control Status w/time"},
    {20, 0, 0, "ACC", "Binary Counter"},
    {20, 1, 14, "ACC", "Binary Counter 32-bit w/flags"},
    {20, 2, 12, "ACC", "Binary Counter 16-bit w/flags"},
    {20, 3, 14, "ACC", "Binary Counter 32-bit delta w/flags"},
    {20, 4, 12, "ACC", "Binary Counter 16-bit delta w/flags"},
    {20, 5, 33, "ACC", "Binary Counter 32-bit"},
    {20, 6, 32, "ACC", "Binary Counter 16-bit"},
    {20, 7, 33, "ACC", "Binary Counter 32-bit delta"},
    {20, 8, 32, "ACC", "Binary Counter 16-bit delta"},
    {21, 0, 0, "ACC", "Frozen Counter"},
    {21, 1, 14, "ACC", "Frozen Counter 32-bit w/flags"},
    {21, 2, 12, "ACC", "Frozen Counter 16-bit w/flags"},
    {21, 3, 14, "ACC", "Frozen Counter 32-bit delta w/flags"},
    {21, 4, 12, "ACC", "Frozen Counter 16-bit delta w/flags"},
    {21, 5, 18, "ACC", "Frozen Counter 32-bit w/flags w/time"},
    {21, 6, 17, "ACC", "Frozen Counter 16-bit w/flags w/time"},
    {21, 7, 18, "ACC", "Frozen Counter 32-bit delta w/flags w/time"},
    {21, 8, 17, "ACC", "Frozen Counter 16-bit delta w/flags w/time"},
    {21, 9, 33, "ACC", "Frozen Counter 32-bit"},
    {21, 10, 32, "ACC", "Frozen Counter 16-bit"},
    {21, 11, 33, "ACC", "Frozen Counter 32-bit Delta"},
    {21, 12, 32, "ACC", "Frozen Counter 16-bit Delta"},
    {22, 0, 0, "ACC", "Counter Event"},
    {22, 1, 14, "ACC", "Counter Event 32-bit w/flags"},
    {22, 2, 12, "ACC", "Counter Event 16-bit w/flags"},
    {22, 3, 14, "ACC", "Counter Event 32-bit delta w/flags"},
    {22, 4, 12, "ACC", "Counter Event 16-bit delta w/flags"},
    {22, 5, 18, "ACC", "Counter Event 32-bit w/flags w/time"},
    {22, 6, 17, "ACC", "Counter Event 16-bit w/flags w/time"},
    {22, 7, 18, "ACC", "Counter Event 32-bit Delta w/flags w/time"},
    {22, 8, 17, "ACC", "Counter Event 16-bit Delta w/flags w/time"},
    {23, 0, 0, "ACC", "Frozen Counter Event"},
    {23, 1, 14, "ACC", "Frozen Counter Event 32-bit w/flags"},
    {23, 2, 12, "ACC", "Frozen Counter Event 16-bit w/flags"},
    {23, 3, 14, "ACC", "Frozen Counter Event 32-bit delta w/flags"},
    {23, 4, 12, "ACC", "Frozen Counter Event 16-bit delta w/flags"},
    {23, 5, 18, "ACC", "Frozen Counter Event 32-bit w/flags w/time"},
    {23, 6, 17, "ACC", "Frozen Counter Event 16-bit w/flags w/time"},
    {23, 7, 18, "ACC", "Frozen Counter Event 32-bit Delta w/flags w/time"},
    {23, 8, 17, "ACC", "Frozen Counter Event 16-bit Delta w/flags w/time"},
    {30, 0, 0, "AI", "Analog Input"},
    {30, 1, 13, "AI", "Analog Input 32-bit w/flags"},
    {30, 2, 11, "AI", "Analog Input 16-bit w/flags"},
    {30, 3, 31, "AI", "Analog Input 32-bit"},
    {30, 4, 30, "AI", "Analog Input 16-bit"},
    {30, 5, 21, "AI", "Analog Input Short Float w/flags"},
    {30, 6, 22, "AI", "Analog Input Long Float w/flags"},
    {31, 0, 0, "AI", "Frozen Analog Input"},
    {31, 1, 13, "AI", "Frozen Analog Input 32-bit w/flags"},
    {31, 2, 11, "AI", "Frozen Analog Input 16-bit w/flags"},
    {31, 3, 16, "AI", "Frozen Analog Input 32-bit w/flags w/time"},
    {31, 4, 15, "AI", "Frozen Analog Input 16-bit w/flags w/time"},
    {31, 5, 33, "AI", "Frozen Analog Input 32-bit"},
    {31, 6, 32, "AI", "Frozen Analog Input 16-bit"},
    {31, 7, 21, "AI", "Frozen Analog Input Short Float w/flags"},
    {31, 8, 22, "AI", "Frozen Analog Input Long Float w/flags"},
    {32, 0, 0, "AI", "Analog Event"},
    {32, 1, 13, "AI", "Analog Event 32-bit w/flags"},
    {32, 2, 11, "AI", "Analog Event 16-bit w/flags"},
    {32, 3, 16, "AI", "Analog Event 32-bit w/flags w/time"},
    {32, 4, 15, "AI", "Analog Event 16-bit w/flags w/time"},
    {32, 5, 21, "AI", "Analog Event Short Float w/flags"},
    {32, 6, 22, "AI", "Analog Event Long Float w/flags"},
    {32, 7, 23, "AI", "Analog Event Short Float w/flags w/time"},
    {32, 8, 24, "AI", "Analog Event Long Float w/flags w/time"},
    {33, 0, 0, "AI", "Frozen Analog Event"},
    {33, 1, 13, "AI", "Frozen Analog Event 32-bit w/flags"},
    {33, 2, 11, "AI", "Frozen Analog Event 16-bit w/flags"},
    {33, 3, 16, "AI", "Frozen Analog Event 32-bit w/flags w/time"},
    {33, 4, 15, "AI", "Frozen Analog Event 16-bit w/flags w/time"},
    {33, 5, 21, "AI", "Frozen Analog Event Short Float w/flags"},
    {33, 6, 22, "AI", "Frozen Analog Event Long Float w/flags"},
    {33, 7, 23, "AI", "Frozen Analog Event Short Float w/flags w/time"},
    {33, 8, 24, "AI", "Frozen Analog Event Long Float w/flags w/time"},
    {34, 0, 0, "ADB", "Deadband"},
    {34, 1, 32, "ADB", "Deadband Unsigned 16-bit"},
    {34, 2, 33, "ADB", "Deadband Unsigned 32-bit"},
    {34, 3, 28, "ADB", "Deadband Short Float"},
    {40, 0, 0, "AO", "Analog Output"},
    {40, 1, 13, "AO", "Analog Output 32-bit w/flags"},
    {40, 2, 11, "AO", "Analog Output 16-bit w/flags"},
    {40, 3, 21, "AO", "Analog Output Short Float w/flags"},
    {40, 4, 22, "AO", "Analog Output Long Float w/flags"},
    {41, 0, 0, "AO", "Analog Output block"},
    {41, 1, 35, "AO", "Analog Output block 32-bit"},
    {41, 2, 34, "AO", "Analog Output block 16-bit"},
    {41, 3, 36, "AO", "Short Float Analog Output block"},
    {41, 4, 37, "AO", "Long Float Analog Output block"},
    {42, 0, 0, "AO", "Analog Output Event"},
    {42, 1, 13, "AO", "Analog Output Event 32-bit w/flags"},
    {42, 2, 11, "AO", "Analog Output Event 16-bit w/flags"},
    {42, 3, 16, "AO", "Analog Output Event 32-bit w/flags w/time"},
    {42, 4, 15, "AO", "Analog Output Event 16-bit w/flags w/time"},
    {42, 5, 21, "AO", "Analog Output Event Short Float w/flags"},
    {42, 6, 22, "AO", "Analog Output Event Long Float w/flags"},
    {42, 7, 23, "AO", "Analog Output Event Short Float w/flags w/time"},
    {42, 8, 24, "AO", "Analog Output Event Long Float w/flags w/time"},
    {43, 0, 0, "AO", "Analog Output Change Event"},
    {43, 1, 13, "AO", "Analog Output Change Event 32-bit w/flags"},
    {43, 2, 11, "AO", "Analog Output Change Event 16-bit w/flags"},
    {43, 3, 16, "AO", "Analog Output Change Event 32-bit w/flags w/time"},
    {43, 4, 15, "AO", "Analog Output Change Event 16-bit w/flags w/time"},
    {43, 5, 21, "AO", "Analog Output Change Event Short Float w/flags"},
    {43, 6, 22, "AO", "Analog Output Change Event Long Float w/flags"},
    {43, 7, 23, "AO", "Analog Output Change Event Short Float w/flags w/time"},
    {43, 8, 24, "AO", "Analog Output Change Event Long Float w/flags w/time"},
    {50, 0, 0, "TIM", "Time/Date"},
    {50, 1, 38, "TIM", "Time/Date"},
    {50, 2, 39, "TIM", "Time/Date w/interval"},
    {50, 3, 38, "TIM", "Time/Date to last recorded time"},
    {51, 0, 0, "TIM", "Time/Date CTO"},
    {51, 1, 38, "TIM", "Time/Date CTO"},
    {51, 2, 38, "TIM", "Time/Date CTO Unsynchronized"},
    {52, 0, 0, "TIM", "Time Delay"},
    {52, 1, 32, "TIM", "Time Delay Coarse"},
    {52, 2, 32, "TIM", "Time Delay Fine"},
    {60, 0, 0, "CLS", "Class Poll"},
    {60, 1, 0, "CLS", "Class 0 Poll"},
    {60, 2, 0, "CLS", "Class 1 Poll"},
    {60, 3, 0, "CLS", "Class 2 Poll"},
    {60, 4, 0, "CLS", "Class 3 Poll"},
    {70, 0, 0, "FIL", "File Control"},
    {70, 1, 54, "FIL", "(obsolete) File Control - File Indentifier"},
    {70, 2, 55, "FIL", "File Control - Authentication"},
    {70, 3, 56, "FIL", "File Control - Command"},
    {70, 4, 57, "FIL", "File Control - Command Status"},
    {70, 5, 58, "FIL", "File Control - Transport"},
    {70, 6, 59, "FIL", "File Control - Transport Status"},
    {70, 7, 60, "FIL", "File Control - File Descriptor"},
    {70, 8, 40, "FIL", "File Control - File Specification string"},
    {80, 0, 0, "IIN", "Internal Indications"},
    {80, 1, 1, "IIN", "Internal Indications"},
    {81, 1, 43, "SO", "Storage Object"},
    {90, 1, 0, "PNT", "Application Identifier"},
    {100, 0, 0, "PNT", "floating point (deprecated!)"},
    {100, 1, 41, "PNT", "short floating point (deprecated!)"},
    {100, 2, 42, "PNT", "long floating point (deprecated!)"},
    {101, 0, 0, "PNT", "BCD"},
    {101, 1, 44, "PNT", "Small BCD"},
    {101, 2, 45, "PNT", "Medium BCD"},
    {101, 3, 46, "PNT", "Large BCD"},
    {110, 0, 40, "STR", "string - Static"},
    {111, 0, 40, "STR", "string - Event"},
    {120, 0, 0, "AUT", "Authentication"},
    {120, 1, 47, "AUT", "Authentication challenge"},
    {120, 2, 48, "AUT", "Authentication reply"},
    {120, 3, 49, "AUT", "Authentication aggressive mode set"},
    {120, 4, 32, "AUT", "Authentication session key status req"},
    {120, 5, 50, "AUT", "Authentication session key status resp"},
    {120, 6, 51, "AUT", "Authentication session key change"},
    {120, 7, 52, "AUT", "Authentication error"},
    {120, 8, 53, "AUT", "Authentication User Certificate"},
    {120, 9, 66, "HMAC", "Authentication HMAC"},
    {120, 10, 62, "AUT", "Authentication User Status Change"},
    {120, 11, 63, "AUT", "Authentication Update Key Change Request"},
    {120, 12, 64, "AUT", "Authentication Update Key Change Response"},
    {120, 13, 65, "AUT", "Authentication Update Key Change Command"},
    {120, 14, 66, "SIG", "Authentication Update Key Change Signature"},
    {120, 15, 66, "MAC", "Authentication Update Key Change Confirmation"},
    {121, 0, 0, "ID", "Security Statistics"},
    {121, 1, 19, "ID", "Security Statistics - 32 bit static w/flags"},
    {122, 0, 0, "ID", "Security Statistics Events"},
    {122, 1, 19, "ID", "Security Statistics - 32 bit event w/flags"},
    {122, 2, 20, "ID", "Security Statistics - 32 bit event w/flags w/time"},
};
// The build fails if rows are added to or removed from the table without this count being changed
// with them.
static_assert(std::size(objectTable) == 192);

}  // namespace

// Returns the first row whose group and variation both match. For groups 0, 110 and 111 it returns
// the first row of the group whatever the variation, so group 0 variation 242 yields the Device
// Attributes row. An unlisted pair, such as group 1 variation 9, gives nullptr.
const ObjectRow* findObject(uint8_t group, uint8_t variation) {
    for (const auto& row : objectTable) {
        if (row.group != group) continue;
        // Ignoring the variation gives a stable answer only because groups 0, 110 and 111 each
        // have a single row in the table.
        if (row.variation == variation || group == 0 || group == 110 || group == 111) return &row;
    }
    return nullptr;
}

// Prefers the variation-0 row, which names the group as a whole. If the group has none it falls
// back to the group's first row, as for group 81 or 90. An unlisted group gives nullptr.
const ObjectRow* findGroup(uint8_t group) {
    // Remembers the first row of the group in case no variation-0 row comes later in the scan.
    const ObjectRow* any = nullptr;
    for (const auto& row : objectTable) {
        if (row.group != group) continue;
        if (row.variation == 0) return &row;
        if (any == nullptr) any = &row;
    }
    return any;
}

// Gives the byte size of one object of a given kind, or -1 where the table holds no fixed size.
// For example, kindSize(13) is 5 and kindSize(40) is -1.
int kindSize(int kind) {
    static const int8_t sizes[67] = {
        0,  1,  1,  1,  1,  1,  7,  3,  1,  7,   // 0-9
        3,  3,  3,  5,  5,  9,  11, 9,  11, 7,   // 10-19
        13, 5,  9,  11, 15, 1,  7,  11, 4,  8,   // 20-29
        2,  4,  2,  4,  3,  5,  5,  9,  6,  10,  // 30-39
        -1, 6,  10, 3,  2,  4,  8,  -1, -1, 6,   // 40-49
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 50-59
        -1, -1, -1, -1, -1, -1, -1,              // 60-66
    };
    // The bounds check matches the 67 entries of the array, so a negative kind, or a kind of 67 or
    // more, also gives -1.
    return kind >= 0 && kind < 67 ? sizes[kind] : -1;
}

// ---------------------------------------------------------------- value texts

std::string flagText(uint8_t flags, FlagSet set) {
    // Texts for flag bits 0-4. Bit 0 chooses between "Online " and "Offline ", so every result
    // starts with one of the two.
    static const char* const common[] = {"Online ", "Restart ", "Comm_lost ", "remote_forced ", "local_forced "};
    std::string out = (flags & 1) ? common[0] : "Offline ";
    for (int bit = 1; bit <= 4; ++bit)
        if (flags & (1 << bit)) out += common[bit];
    // Bits 0x20 and 0x40 mean different things for binary, analog and counter points. Any set
    // value other than Binary or Analog reads with the counter texts.
    if (flags & 0x20) out += set == FlagSet::Binary ? "chatter_filter " : set == FlagSet::Analog ? "over_range " : "roll_over ";
    if (flags & 0x40)
        out += set == FlagSet::Binary ? "reserved bit " : set == FlagSet::Analog ? "reference_err " : "discontinuity ";
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Each text ends with a space, so the loop above trims only the last one. For example, flags
    // 0x21 with FlagSet::Analog give "Online over_range".
    return out;
}

// Kinds 5-10 use binary flag texts, and kinds 12, 14 and 17-20 use counter texts. Every other kind
// falls through to analog, including kinds whose objects carry no flags.
FlagSet flagSetOfKind(int kind) {
    if (kind >= 5 && kind <= 10) return FlagSet::Binary;
    if (kind == 12 || kind == 14 || (kind >= 17 && kind <= 20)) return FlagSet::Counter;
    return FlagSet::Analog;
}

// The top two bits choose the close/trip prefix, the low nibble chooses the operation, and bit
// 0x20 adds " (CLEAR)". For example, 0x41 gives "CLOSE/PULSE-ON", and 0x81 gives "TRIP/PULSE-ON".
std::string controlCodeText(uint8_t code) {
    static const char* const trip[] = {"NULL/", "CLOSE/", "TRIP/", "?" "?" "?/"};
    static const char* const op[] = {"NULL", "PULSE-ON", "PULSE-OFF", "LATCH-ON", "LATCH-OFF"};
    std::string t = trip[code >> 6];
    // Operation codes 5-15 print "UNDEFINED", since op has only five entries.
    t += (code & 15) < 5 ? op[code & 15] : "UNDEFINED";
    if (code & 0x20) t += " (CLEAR)";
    return t;
}

// Bit 7 is masked off before the lookup, so 0x81 reads as "Timed-out". Codes 13-125 have no row
// and give "reserved".
const char* controlStatusText(uint8_t status) {
    static const CodeText table[] = {
        {0, "Success"},
        {1, "Timed-out"},
        {2, "Not selected"},
        {3, "Control request err"},
        {4, "point does not support"},
        {5, "Queue full or point already active"},
        {6, "Hardware err"},
        {7, "Remote-in-local"},
        {8, "Too many objects"},
        {9, "Not authorized"},
        {10, "Automation Inhibit"},
        {11, "Processing Limited"},
        {12, "Out of range"},
        {126, "non-participating"},
        {127, "undefined"},
    };
    return lookup(table, status & 0x7F, "reserved");
}

// Indexed directly by the units code. Codes from 20 upward, past the 20 entries, give "unknown
// unit".
const char* unitsText(uint8_t units) {
    static const char* const table[] = {"Volts", "Amps", "Volts RMS", "Amperes RMS", "KW",      "KVA", "KVAR",
                                        "KwH",   "KVARH", "PF",       "Hz",          "w",       "degC", "degF",
                                        "degK",  "Newtons", "kg",     "m/s2",        "N/m2",    "N*m"};
    return units < std::size(table) ? table[units] : "unknown unit";
}

// Keyed by the variation of a device-attribute object. Unlisted variations, such as 244, 251 and
// 253, give the fallback text.
const char* deviceAttributeName(uint8_t variation) {
    static const CodeText table[] = {
        {211, "Identifier of support for user-specific attributes"},
        {212, "Number of master-defined data set prototypes"},
        {213, "Number of outstation defined data set prototypes"},
        {214, "Number of master defined data sets"},
        {215, "Number of outstation defined data sets"},
        {216, "max number of binary outputs per request"},
        {217, "Local timing accuracy"},
        {218, "Duration of timing accuracy"},
        {219, "Support for analog output events"},
        {220, "Max analog output index"},
        {221, "Number of analog outputs"},
        {222, "Support for binary output events"},
        {223, "Max binary output index"},
        {224, "Number of binary outputs"},
        {225, "Support for frozen counter events"},
        {226, "Support for frozen couters"},
        {227, "Support for counter events"},
        {228, "Max counter index"},
        {229, "Number of counter points"},
        {230, "Support for frozen analog inputs"},
        {231, "Support for analog input events"},
        {232, "Maximum analog input index"},
        {233, "Number of analog input points"},
        {234, "Support for double-bit binary input events"},
        {235, "Maximum double-bit binary input index"},
        {236, "Number of double binary-bit input points"},
        {237, "Support for binary input events"},
        {238, "Max binary input index"},
        {239, "Number of bianry input points"},
        {240, "Max transmit fragment size"},
        {241, "Max receive fragment size"},
        {242, "Device software version"},
        {243, "Device hardware version"},
        {245, "User-assigned location name"},
        {246, "User-assigned ID code nuber"},
        {247, "User-assigned device name"},
        {248, "Device serial number"},
        {249, "DNP sebset conformance"},
        {250, "Device product name and model"},
        {252, "Manufacturer name"},
        {254, "Non-specific attributes request"},
        {255, "List of attribute variations"},
    };
    return lookup(table, variation, "Unknown device attributes variation");
}

// ------------------------------------------- secure authentication and files

const char* macAlgorithmText(uint8_t v) {
    // The array position is the algorithm code, and any code from 7 upward gives "reserved".
    static const char* const t[] = {"not used",          "SHA-1 4 octets", "SHA-1 10 octets",  "SHA-256 8 octets",
                                    "SHA-256 16 octets", "SHA-1 8 octets", "AES-GMAC 12 octets"};
    return v < std::size(t) ? t[v] : "reserved";
}

// Only codes 0 and 1 have their own text, and every other value is reserved.
const char* challengeReasonText(uint8_t v) {
    return v == 0 ? "not used" : v == 1 ? "CRITICAL" : "reserved";
}

// Key-wrap codes 0-2 index the array directly, and any larger code gives "reserved".
const char* keyWrapText(uint8_t v) {
    static const char* const t[] = {"not used", "AES-128", "AES-256"};
    return v < std::size(t) ? t[v] : "reserved";
}

// Key-status codes 0-4 index the array directly, and any larger code gives "reserved".
const char* keyStatusText(uint8_t v) {
    static const char* const t[] = {"not used", "OK", "NOT_INIT", "COMM_FAIL", "AUTH_FAIL"};
    return v < std::size(t) ? t[v] : "reserved";
}

// Code 0 and every code from 13 upward have no row, so they give "reserved".
const char* authErrorText(uint8_t v) {
    static const CodeText table[] = {
        {1, "AUTHENTICATION_FAILED"},
        {2, "UNEXPECTED_RESPONSE"},
        {3, "NO_RESPONSE"},
        {4, "AGGRESSIVE_NOT_SUPPORTED"},
        {5, "HMAC_ALG_NOT_SUPPORTED"},
        {6, "WRAP_ALG_NOT_SUPPORTED"},
        {7, "AUTHORIZATION_FAILED"},
        {8, "UPDATE_KEY_CHANGE_METHOD_NOT_SUPPORTED"},
        {9, "INVALID_SIGNATURE"},
        {10, "INVALID_CERTIFICATION_DATA"},
        {11, "UNKNOW_USER"},
        {12, "MAX_SESSION_KEY_REQ_EXCEEDED"},
    };
    return lookup(table, v, "reserved");
}

// The tests rely on running in ascending order, each one assuming the earlier ones failed. For
// example, 68 passes every earlier test and lands on the RSA array at index 1, "RSA-2048/DSA
// SHA-256/HMAC-SHA-256". Values from 72 upward give the final text.
const char* keyChangeMethodText(uint8_t v) {
    if (v == 0) return "not_used";
    if (v <= 2) return "Obsolete";
    if (v == 3) return "Symmetric AES-128/SHA-1-HMAC";
    if (v == 4) return "Symmetric AES-256/SHA-256-HMAC";
    if (v == 5) return "Symmetric AES-256/AES-GMAC";
    if (v <= 63) return "Symmetric (unknown, future)";
    if (v <= 66) return "Obsolete";
    static const char* const rsa[] = {"RSA-1024/DSA SHA-1/HMAC-SHA-1", "RSA-2048/DSA SHA-256/HMAC-SHA-256",
                                      "RSA-3072/DSA SHA-256/HMAC-SHA-256", "RSA-2048/DSA SHA-256/AES-GMAC",
                                      "RSA-3072/DSA SHA-256/AES-GMAC"};
    // By this point v is between 67 and 71, so v - 67 always indexes one of the five RSA entries.
    if (v <= 71) return rsa[v - 67];
    return "reserved, future or vendor-specific";
}

// Certificate-type codes 0-2 index the array directly, and larger codes give "reserved".
const char* certificateTypeText(uint8_t v) {
    static const char* const t[] = {"not used", "ID Cert", "Attib Cert"};
    return v < std::size(t) ? t[v] : "reserved";
}

// Operation codes 0-3 index the array directly, and larger codes give "reserved".
const char* userOperationText(uint8_t v) {
    static const char* const t[] = {"not used,", "ADD", "DELETE", "CHANGE"};
    return v < std::size(t) ? t[v] : "reserved";
}

// The parameter is signed, so negative roles fall through to the fallback. The array size is cast
// so the upper comparison stays between signed values.
const char* userRoleText(int16_t v) {
    static const char* const t[] = {"VIEWER", "OPERATOR", "ENGINEER", "INSTALLER", "SECADM", "SECAUD", "RBACMNT"};
    return v >= 0 && v < static_cast<int16_t>(std::size(t)) ? t[v] : "reserved_or_private";
}

// Mode codes 0-3 index the array directly, and any larger 16-bit value gives "Reserved".
const char* fileModeText(uint16_t v) {
    static const char* const t[] = {"NULL", "READ", "WRITE", "APPEND"};
    return v < std::size(t) ? t[v] : "Reserved";
}

// Only 0 and 1 have names, and every other value reads as "Reserved".
const char* fileTypeText(uint16_t v) {
    return v == 0 ? "Directory" : v == 1 ? "File" : "Reserved";
}

// Codes 10-15, and every code above 20, have no row, so they give "reserved".
const char* fileStatusText(uint8_t v) {
    static const CodeText table[] = {
        {0, "Success"},           {1, "Permission-Denied"},   {2, "Invalid-Mode"},     {3, "File-not-found"},
        {4, "File-locked"},       {5, "Too-many-open"},       {6, "Invalid-handle"},   {7, "Write-block-size-error"},
        {8, "Comm-lost"},         {9, "Cannot-abort"},        {16, "Not-open"},        {17, "Handle-Expired"},
        {18, "Buffer-Overrun"},   {19, "Fatal-Error"},        {20, "Block-Sequence-Error"},
    };
    return lookup(table, v, "reserved");
}

// Walks bits 8 down to 0 and prints the name of each set bit. A clear bit prints "-,", except bit
// 0, which prints "-" so the text has no trailing comma. For example, 0x1FF gives "Permissions:
// OR,OW,OE,GR,GW,GE,WR,WW,WE", and 0 gives nine dashes. Bits above 8 are ignored.
std::string filePermissionsText(uint16_t v) {
    static const char* const names[] = {"WE", "WW,", "WR,", "GE,", "GW,", "GR,", "OE,", "OW,", "OR,"};
    std::string t = "Permissions: ";
    for (int bit = 8; bit >= 0; --bit) t += (v & (1 << bit)) ? names[bit] : (bit > 0 ? "-," : "-");
    return t;
}

}  // namespace pex::dnp
