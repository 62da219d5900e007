// Serial trap file import.
#pragma once

#include <cstdint>
#include <string>

namespace pex {

class Session;
class ProtocolDecoder;

// Reads a trap file into the session's trace; false when the file is not a trap file.
bool readTrapFile(Session& s, const std::string& fileName, bool rtuIsRemote);
// The trap driver.
void parseTrapTrace(Session& s, ProtocolDecoder& decoder, int32_t warningMs, int32_t timeoutMs, bool splitByTimeout,
                    bool extraDnpSplit);

}  // namespace pex
