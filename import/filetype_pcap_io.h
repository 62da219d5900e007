// pcap capture import.
#pragma once

#include <string>

namespace pex {

class Session;
class ProtocolDecoder;

// Reads a classic pcap capture into the session's trace; false (after a
// message box) when the file is refused.
bool readPcapFile(Session& s, const std::string& fileName);
// The pcap driver: decodes the imported capture packet by packet.
void parsePcapTrace(Session& s, ProtocolDecoder& decoder);

}  // namespace pex
