// IEC 60870-5-104 constants and texts: type and cause tables, the layout of
// every information element, and the decoder state of one run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/definitions.h"

namespace pex::iec {

constexpr uint8_t startByte = 0x68;
constexpr int apciSize = 6;       // start, length, four control octets
constexpr int asduHeaderSize = 6;  // type, VSQ, COT, originator, common address (2)
constexpr int ioaSize = 3;
constexpr int chunkBytes = 18;    // object bytes shown on one line
constexpr int hexColumn = 54;     // 18 bytes x 3 characters
constexpr int frameBufferSize = 292;

// "OBJ n: ..." text of a type identification (0-127).
const std::string& typeName(int typeId);
// Cause of transmission text (0-63); empty for the unused causes.
const std::string& causeText(int causeId);

// Pieces an element is built from. Pieces of size 0 peek at the byte that
// the next piece consumes (the value bits of SIQ, DIQ and SEP share their
// octet with the quality bits).
enum class Piece : uint8_t {
    SIQvalue,     // bit 0
    DIQvalue,     // bits 0-1
    SEPvalue,     // event state, bits 0-1
    VTI,          // value with transient state
    NVA,          // normalized / scaled value, signed 16-bit
    BCRvalue,     // counter reading, signed 32-bit
    BSI,          // bitstring, unsigned 32-bit
    Float,        // IEEE single
    QualityPoint, // quality of single and double points (no overflow bit)
    QDS,          // quality descriptor with overflow
    QDP,          // quality of protection events
    BCRstatus,    // sequence number and counter flags
    SCD,          // packed status and change detection
    SPE,          // start events of protection equipment
    OCI,          // output circuits of protection equipment
    QOS,
    SCO,
    DCO,
    RCO,
    CP16elapsed,  // CP16Time2a elapsed time
    CP16duration, // CP16Time2a relay duration
    CP16operating,// CP16Time2a relay operating time
    CP24,
    CP56,
    COI,
    QOI,
    QRP,
    QPM,
    QPA,
    Read,         // no element bytes
    TestPattern,  // fixed test word or test sequence counter, signed 16-bit
    NOF,          // name of file
    NOS,          // name of section
    LOF,          // length of file or section
    FRQ,
    SRQ,
    SCQ,
    LSQ,
    CHS,
    AFQ,
    SOF,
    Segment,      // length octet and that many data octets
};

// Octets a piece consumes; the segment's size depends on its length octet.
int pieceSize(Piece p);

constexpr int maxPieces = 4;
struct ElementLayout {
    uint8_t count;  // 0: no element layout known for the type
    std::array<Piece, maxPieces> pieces;
};
// Element layout of a type identification (0-127).
const ElementLayout& elementLayout(int typeId);

// Texts of bit fields.
std::string qualityWords(uint8_t q, bool withOverflow);
std::string qdpWords(uint8_t q);
std::string bcrStatusText(uint8_t b);
std::string qosText(uint8_t b);
std::string qualifierWord(uint8_t b);  // qualifier of SCO/DCO/RCO
std::string coiCauseWord(uint8_t v);   // bits 0-6 of COI and QPM
std::string qoiText(uint8_t b);
std::string qrpText(uint8_t b);
std::string qpaText(uint8_t b);
std::string speText(uint8_t b);
std::string ociText(uint8_t b);
std::string frqText(uint8_t b);
std::string srqText(uint8_t b);
std::string scqText(uint8_t b);
std::string lsqText(uint8_t b);
std::string afqText(uint8_t b);
std::string sofText(uint8_t b);

// Decoder state of one run; each APDU overwrites the ASDU fields.
struct iec_comm_state {
    directionType zd = Q;
    directionType dir = Q;
    int32_t typeId = 255;
    int32_t causeId = 0;
    int32_t masterAddr = 0;
    int32_t remoteAddr = 0;
    int32_t firstObjAddr = 0;
    int32_t currentObjAddr = 0;
    int32_t objExpected = 0;
    int32_t objParsed = 0;
    bool sq = false;
    bool ack = false;
    bool test = false;
    double timestamp = 0;
    std::variant<std::monostate, int32_t, uint32_t, float> currentVal;
};

}  // namespace pex::iec
