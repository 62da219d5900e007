// A session read and decoded as the command line does: the trace not kept (a
// capture read again while decoding) and the page released line by line.
#pragma once

#include "core/session.h"

namespace pex::fuzz {

class Streamed final : public LineSink {
public:
    // With on false the session stays as the window keeps it.
    Streamed(Session& s, bool on) : s_(s), on_(on) {
        if (!on_) return;
        s.keepTrace = false;
        s.parsed.setSink(this);
        s.unparsed.discard = true;
    }
    ~Streamed() override {
        if (on_) s_.parsed.setSink(nullptr);
    }
    void line(int32_t, std::string_view, const rowRecord&, std::span<const BackgroundRange>) override {}

private:
    Session& s_;
    bool on_;
};

}  // namespace pex::fuzz
