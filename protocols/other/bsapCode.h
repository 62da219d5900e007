// BSAP: announced, not decoded yet. Every group is left to the driver as extraneous bytes.
#pragma once

#include "core/decoder.h"

namespace pex {

class BsapDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType, int32_t, int32_t, int32_t& extraneousCount) override {
        extraneousCount = 0;
        return 0;
    }
};

}  // namespace pex
