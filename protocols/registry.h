// The decoder entry table and the protocol names of the command line.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/decoder.h"
#include "core/definitions.h"

namespace pex {

// The decoder of a protocol, or nullptr when that decoder is not built.
std::unique_ptr<ProtocolDecoder> makeDecoder(supported_protocols p, Session& s);

// A name of the /P switch and the command line's -p, in upper case; most
// protocols have several.
struct ProtocolName {
    std::string_view name;
    supported_protocols protocol;
};
std::span<const ProtocolName> protocolNames();

// Protocol named as by the /P switch (any case).
std::optional<supported_protocols> protocolFromName(std::string_view name);
// Menu caption of a protocol ("Modbus", "HEX/ASCII Dump", ...).
const char* protocolMenuCaption(supported_protocols p);
// Key of the protocol's menu item in the "Main" settings section ("protoMODBUS").
const char* protocolSettingsKey(supported_protocols p);

}  // namespace pex
