// Serial trap file import: the reader that splits the recording into a query
// stream and a response stream, and the driver that decodes them in time order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>

namespace pex {

class Session;
class ProtocolDecoder;

// What the reader leaves for the driver.
struct TrapImport {
    int64_t startMs = 0;         // header start time, ms since 1970-01-01
    int32_t recordCount = 0;     // records (bytes) in the file
    int32_t byteCount[2] = {};   // bytes of the Q and R streams
    bool rtuIsRemote = false;    // mode the file was converted with
};

// Reads a trap file (gzip-compressed or not) into the session's trace; false
// when the file is not a trap file.
bool readTrapFile(Session& s, const std::string& fileName, bool rtuIsRemote);
// The same from a stream; size is its size in bytes for progress, -1 when unknown.
bool readTrapStream(Session& s, std::istream& in, int64_t size, bool rtuIsRemote);
bool readTrapInput(Session& s, FILE* in, int64_t size, bool rtuIsRemote);

// Start time of a 25-byte header in either form, ms since 1970-01-01; false
// when the header is in neither form.
bool parseTrapHeader(const uint8_t* header, int64_t& startMs);

// The trap driver.
void parseTrapTrace(Session& s, ProtocolDecoder& decoder, int32_t warningMs, int32_t timeoutMs, bool splitByTimeout,
                    bool extraDnpSplit);

}  // namespace pex
