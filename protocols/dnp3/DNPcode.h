// DNP3 decoder: link frames with their block CRCs, the transport layer, the
// application layer and the objects, decoded frame by frame with the state of
// each station pair kept between frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/decoder.h"

namespace pex {

class DnpDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override;
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;
    void endParse() override;

    static constexpr int maxStreams = 500;
    static constexpr int32_t leftoverCapacity = 65536;
    // Most application bytes one frame can carry.
    static constexpr int64_t maxObjectsPerFrame = 249;

private:
    // Object header being decoded (one per stream).
    struct ObjectState {
        int group = -1;
        int variation = -1;
        int qualifier = -1;
        int rangeSize = -1;
        bool headerDecoded = false;
        bool rangeDecoded = false;
        int64_t expected = 0;
        int64_t decoded = 0;
        int64_t rangeStart = 0;
        int64_t rangeStop = 0;
    };

    // State of one (source, destination) station pair.
    struct Stream {
        uint16_t source = 0;
        uint16_t destination = 0;
        // transport
        bool tpFir = false;
        bool tpFin = false;
        bool tpInProgress = false;
        int tpLastSeq = -1;
        // application
        int appFunction = -1;
        bool appFir = false;
        bool appFin = false;
        bool appInProgress = false;
        int appLastSeqSol = -1;
        int appLastSeqUns = -1;
        ObjectState obj;
        // application bytes carried over from the previous frame
        std::vector<uint8_t> leftover;
        int32_t leftoverRead = 0;
    };

    // ---- framing (DNPcode.cpp)
    int findStream(uint16_t source, uint16_t destination, bool create);
    std::string linkHeaderText(uint8_t control, uint16_t dest, uint16_t src, uint8_t length);
    bool checkBlocks();
    bool transportStep();
    void cannotContinue();
    void carryOver();
    void flushClassScan();
    void resetObjectState(Stream& st);
    bool isCrcPos(int32_t offset) const;
    int32_t frameDataLeft() const { return frameDataBytes_ - consumed_; }
    int32_t leftoverUnread() const;
    int64_t available() const;
    uint8_t readByte(bool takeLeftover = true);
    uint64_t readUnsigned(int n, bool takeLeftover = true);
    uint8_t peekByte(int64_t i) const;
    uint64_t peekUnsigned(int64_t i, int n) const;
    void skipBytes(int64_t n);
    void consumeAll(bool takeLeftover);
    void writeLine(const std::string& text, int kind);
    bool lineMatches(int kind) const;
    void writeHexLine(int32_t firstOffset, int32_t count, int32_t indent, const std::string& hex,
                      const std::string& text, bool isMatch);
    void writeStandard(const std::string& text, bool isMatch);
    void writeWide(const std::string& text, bool isMatch);

    // ---- application layer (DNPapp.cpp)
    bool applicationHeaderStep();
    void internalIndicationsStep();
    bool objectsCarryData() const;
    bool objectStep();
    void decodeRange();
    bool indexListStep();
    int64_t objectSize(int kind, uint8_t qualifier, int64_t& prefixValue, bool& known);
    void decodeObject(int kind, const char* label, int64_t pointIndex, int64_t sizePrefix);

    // ---- objects (DNPobjects.cpp, DNPsecure.cpp)
    std::string formatObject(int kind, int64_t pointIndex, int64_t size, bool& garbled);
    std::string formatPacked(int kind, int64_t pointIndex);
    std::string formatDeviceAttribute(int64_t size);
    std::string readTime();
    std::string readChars(int64_t n);
    std::string formatSecure(int kind, int64_t size, bool& garbled);
    std::string formatFile(int kind, int64_t size, bool& garbled);
    void fieldLine(const std::string& text) { writeLine(text, 4); }

    // ---- run state
    std::vector<Stream> streams_;
    int current_ = -1;
    directionType zd_ = Q;
    int32_t frameStart_ = 0;
    int32_t frameSize_ = 0;      // with CRCs
    int32_t frameDataBytes_ = 0; // without CRCs (L + 3)
    int32_t lastCrcPos_ = 290;
    int32_t pos_ = 0;            // next frame offset, CRCs included
    int32_t consumed_ = 0;       // frame bytes consumed, CRCs not counted
    int32_t pendingFirst_ = 0;   // frame offset of the first byte not yet shown
    bool fromMaster_ = false;
    bool cannotContinue_ = false;
    bool exception_ = false;

    Stream& st() { return streams_[static_cast<size_t>(current_)]; }
    const Stream& st() const { return streams_[static_cast<size_t>(current_)]; }
};

}  // namespace pex
