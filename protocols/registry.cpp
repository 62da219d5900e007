/*
 * Maps each protocol enum to its decoder factory, its command-line names, its menu caption and its
 * settings key. These are separate switches and tables, so a new protocol needs an entry in each
 * of them. The name lookup works on upper-case text.
 */
#include "protocols/registry.h"

#include "core/StringUtils.h"
#include "protocols/abcip/abcipCode.h"
#include "protocols/dnp3/DNPcode.h"
#include "protocols/other/bsapCode.h"
#include "protocols/modbus/ModbusCode.h"
#include "protocols/other/hexCode.h"
#include "protocols/iec104/IECcode.h"
#include "protocols/vancomm/VancommCode.h"
#include "protocols/sc1801/sc1801code.h"
#include "protocols/series5/series5Code.h"
#include "protocols/roc/rocCode.h"
#include "protocols/sel/selCode.h"
#include "protocols/superflo/superfloCode.h"
#include "protocols/totalflow/totalflowCode.h"

namespace pex {

// The default branch returns nullptr for protocolNONE and for any value not listed.
std::unique_ptr<ProtocolDecoder> makeDecoder(supported_protocols p, Session& s) {
    switch (p) {
        case protocolHEXASCII: return std::make_unique<HexDecoder>(s);
        case protocolABCIP: return std::make_unique<AbcipDecoder>(s);
        case protocolBSAP: return std::make_unique<BsapDecoder>(s);
        case protocolDNP: return std::make_unique<DnpDecoder>(s);
        case protocolIEC104: return std::make_unique<IecDecoder>(s);
        case protocolMODBUS: return std::make_unique<ModbusDecoder>(s);
        case protocolVANCOMM: return std::make_unique<VancommDecoder>(s);
        case protocolSC1801: return std::make_unique<Sc1801Decoder>(s);
        case protocolSERIES5: return std::make_unique<Series5Decoder>(s);
        case protocolFISHERROC: return std::make_unique<RocDecoder>(s);
        case protocolSEL: return std::make_unique<SelDecoder>(s);
        case protocolSUPERFLO: return std::make_unique<SuperfloDecoder>(s);
        case protocolTOTALFLOW: return std::make_unique<TotalflowDecoder>(s);
        default: return nullptr;
    }
}

std::span<const ProtocolName> protocolNames() {
    // Every name is stored in upper case because protocolFromName upper-cases its input before an
    // exact compare. Being static constexpr, the array outlives the returned span.
    static constexpr ProtocolName names[] = {
        {"ABCIP", protocolABCIP},      {"AB-CIP", protocolABCIP},         {"BSAP", protocolBSAP},
        {"DNP", protocolDNP},          {"DNP3", protocolDNP},             {"FISHERROC", protocolFISHERROC},
        {"ROC", protocolFISHERROC},    {"IEC104", protocolIEC104},        {"MODBUS", protocolMODBUS},
        {"SC1801", protocolSC1801},    {"SEL", protocolSEL},              {"SELFASTMETER", protocolSEL},
        {"SERIES5", protocolSERIES5},  {"SERIESV", protocolSERIES5},      {"SUPERFLO", protocolSUPERFLO},
        {"TOTALFLOW", protocolTOTALFLOW}, {"VANCOMM", protocolVANCOMM},   {"HEX", protocolHEXASCII},
        {"HEXASCII", protocolHEXASCII}, {"HEX-ASCII", protocolHEXASCII},  {"DUMP", protocolHEXASCII},
    };
    return names;
}

std::optional<supported_protocols> protocolFromName(std::string_view name) {
    // Example: "dnp3" becomes "DNP3" and gives protocolDNP. The first match in table order wins.
    const std::string upper = upperCase(name);
    for (const auto& n : protocolNames())
        if (upper == n.name) return n.protocol;
    // An unknown name, including an empty one, gives nullopt rather than protocolNONE.
    return std::nullopt;
}

const char* protocolMenuCaption(supported_protocols p) {
    // Without a default branch, a value outside the enum falls through to the empty caption below.
    switch (p) {
        case protocolNONE: return "NONE";
        case protocolHEXASCII: return "HEX/ASCII Dump";
        case protocolABCIP: return "AB CIP";
        case protocolBSAP: return "BSAP (coming soon)";
        case protocolDNP: return "DNP3";
        case protocolIEC104: return "IEC104";
        case protocolMODBUS: return "Modbus";
        case protocolSC1801: return "SC1801";
        case protocolSEL: return "SEL Fast Meter Protocol";
        case protocolSERIES5: return "Series 5";
        case protocolSUPERFLO: return "SuperFlo";
        case protocolFISHERROC: return "Fisher ROC/ROC+";
        case protocolTOTALFLOW: return "TotalFlow (ABB)";
        case protocolVANCOMM: return "Vancomm";
    }
    return "";
}

const char* protocolSettingsKey(supported_protocols p) {
    switch (p) {
        // protocolNONE has no menu key. The keys are returned exactly as written, and
        // "protoTotalFlow" is the only one in mixed case.
        case protocolNONE: return "";
        case protocolHEXASCII: return "protoHEXASCII";
        case protocolABCIP: return "protoABCIP";
        case protocolBSAP: return "protoBSAP";
        case protocolDNP: return "protoDNP";
        case protocolIEC104: return "protoIEC104";
        case protocolMODBUS: return "protoMODBUS";
        case protocolSC1801: return "protoSC1801";
        case protocolSEL: return "protoSEL";
        case protocolSERIES5: return "protoSERIES5";
        case protocolSUPERFLO: return "protoSUPERFLO";
        case protocolFISHERROC: return "protoFISHERROC";
        case protocolTOTALFLOW: return "protoTotalFlow";
        case protocolVANCOMM: return "protoVANCOMM";
    }
    return "";
}

}  // namespace pex
