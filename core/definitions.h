// Shared trace types: the byte records every decoder reads, the per-line byte
// references of the "Parsed" page and the run counters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pex {

// Direction of a byte or a line; also the selector of a trace byte array (Q or R).
enum directionType : uint8_t { Q = 0, R = 1, U = 2, X = 3 };

char directionLetter(directionType d);

// errorBits flags of a byteRecord.
enum : uint8_t {
    errFraming = 1,
    errOverrun = 2,
    errParity = 4,
    errInterCharWarning = 8,
    errFirstByteOfPacket = 16,
};

struct byteRecord {
    int32_t btime = 0;        // ms since the capture's start
    int32_t trapFileIdx = 0;  // record number (trap) or trace index (pcap)
    directionType dir = U;
    uint8_t errorBits = 0;
    uint8_t binaryV = 0;

    char charV() const { return static_cast<char>(binaryV); }
    int8_t i8() const { return static_cast<int8_t>(binaryV); }
};

struct rowRecord {
    int32_t LineIndex = 0;
    uint8_t LineCount = 0;
    directionType Dir = U;
    bool HasError = false;
};

enum supported_protocols : uint8_t {
    protocolNONE,
    protocolHEXASCII,
    protocolABCIP,
    protocolBSAP,
    protocolDNP,
    protocolIEC104,
    protocolMODBUS,
    protocolSC1801,
    protocolSEL,
    protocolSERIES5,
    protocolSUPERFLO,
    protocolFISHERROC,
    protocolTOTALFLOW,
    protocolVANCOMM,
};
constexpr int protocolCount = 14;

// Kind of a text line, found by the text reader.
enum LineKind : uint8_t {
    lkData,
    lkExtraneous,
    lkTimestamp,
    lkBlank,
    lkMessage,
    lkParser,
    lkComment,
    lkPageHeader,
    lkTranslator,
};

enum supported_files : uint8_t { filetypeUNKNOWN, filetypePCAP, filetypeTAPLO, filetypeTRAP };

struct ParseStats {
    std::array<int32_t, 4> goodMessages{};
    std::array<int32_t, 4> totalMessages{};
    std::array<int32_t, 4> rawBytes{};
    std::array<int32_t, 4> protoBytes{};
    int32_t crcErrors = 0;
    int32_t shortMessages = 0;
    int32_t exceptionResponses = 0;
    int32_t totalBytes = 0;
    int32_t parityErrors = 0;
    int32_t framingErrors = 0;
    int32_t overrunErrors = 0;

    // What the decoder found on the message of the current call: the checks it failed (check
    // code, too short, exception response) and, for a decoder that tells queries from
    // responses by the message itself, its direction. The driver counts the message once
    // (countMessage).
    bool messageFailed = false;
    bool checkCodeFailed = false;
    directionType messageDir = U;

    void failMessage() { messageFailed = true; }
    void countCrcError() {
        ++crcErrors;
        messageFailed = checkCodeFailed = true;
    }
    void countShortMessage() {
        ++shortMessages;
        messageFailed = true;
    }
    void countExceptionResponse() {
        ++exceptionResponses;
        messageFailed = true;
    }
    void messageDirection(directionType d) { messageDir = d; }

    // Driver side: beginMessage before each decoder call, countMessage after it (not after an
    // incomplete result). A message counts once in Total of its direction (the decoder's when it
    // named one, else byteDir): when the decoder consumed it, or decoded it and gave its bytes
    // back because its check code failed. It counts in Good when it was consumed and passed every
    // check, and the decoder checks messages at all.
    void beginMessage() {
        messageFailed = checkCodeFailed = false;
        messageDir = U;
    }
    void countMessage(directionType byteDir, bool consumed, bool checked);

    // Counters cleared by the decode command.
    void clearMessageCounters();
    // Counters cleared by each driver before it reads its input.
    void InitRawByteCountStats();
};

// Special characters of the "Parsed" page: they select a line's style and
// occupy no column on screen.
constexpr char markAltFont = '\x01';
constexpr char markEmphasis = '\x02';
constexpr char markQuery = '\x03';
inline bool isSpecialChar(char c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 21; }

// Largest 32-bit value, used as "no limit" and "not set".
constexpr int32_t maxInt32 = 0x7FFFFFFF;

}  // namespace pex
