// The text driver: lines of the "Un-Parsed" page grouped into direction-tagged
// byte runs and handed to the selected decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pex {

class Session;
class ProtocolDecoder;

constexpr int32_t maxGroupBytes = 10000;

void parseTextTrace(Session& s, ProtocolDecoder& decoder, const std::vector<std::string>& lines);

}  // namespace pex
