// The contract between the drivers and the protocol decoders.
#pragma once

#include <cstdint>

#include "core/definitions.h"

namespace pex {

class Session;

class ProtocolDecoder {
public:
    explicit ProtocolDecoder(Session& session) : s(session) {}
    virtual ~ProtocolDecoder() = default;
    ProtocolDecoder(const ProtocolDecoder&) = delete;
    ProtocolDecoder& operator=(const ProtocolDecoder&) = delete;

    // Resets all per-run state.
    virtual void beginParse() = 0;
    // Decodes one message starting at firstIndex of element zd; bytes up to
    // lastIndex (inclusive) are available. Returns the index just past the
    // message, a negative value when the message is incomplete, or a value
    // not greater than firstIndex when nothing was recognised. Setting
    // extraneousCount > 0 says that many leading bytes are not a message.
    virtual int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex,
                                 int32_t& extraneousCount) = 0;
    virtual void endParse() {}
    // False for a decoder that shows bytes without checking them (the dump): its
    // messages are counted but never called good.
    virtual bool checksMessages() const { return true; }

protected:
    Session& s;
};

}  // namespace pex
