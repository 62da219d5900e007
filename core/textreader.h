// Text trace reading: what a line is, its direction marker, its bytes and
// its time of day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/definitions.h"

namespace pex {

class Session;

// A time of day found in front of a custom delimiter, to be written as a
// timestamp line when the line is taken into its group.
struct DelimiterTimestamp {
    std::string text;
    double time = 0;
};

// Classifies one line. May shorten it (marker removed), may set
// currentDirection and currentTimestamp, always sets previousLineKind.
LineKind classifyLine(Session& s, std::string& line, std::optional<DelimiterTimestamp>* prefix = nullptr);

// Byte tokens of a data line, read from the front.
class HexTokenReader {
public:
    explicit HexTokenReader(std::string_view line) : line_(line) {}
    bool nextHexByte(uint8_t& value);

private:
    std::string_view line_;
    size_t pos_ = 0;
};

bool isHexLine(std::string_view text);
bool parseTimestamp(std::string_view text, double& time);
bool parseTimeOfDay(std::string_view text, double& time);
void writeTimestampLine(Session& s, std::string_view text);

}  // namespace pex
