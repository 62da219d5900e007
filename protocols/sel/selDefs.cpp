/*
 * Holds the SEL Fast Meter command table and the two label sets for the 20 analog values of a data
 * block. It answers three lookups on them: a command's name, whether a length is a data-block
 * length, and which label set a length uses.
 */
#include "protocols/sel/selDefs.h"

#include "core/nametable.h"

namespace pex::sel {

namespace {

// Only the bytes listed here count as commands, so the decoder's framing search accepts 0xA5 only
// when the next byte is one of them.
constexpr CodeName<uint8_t> commands[] = {
    {0xB2, "Oldest Unacknowleded Event Report"},
    {0xB5, "Acknowledge Event Report"},
    {0xB9, "Fast Meter Status Acknowledge"},
    {0xC0, "Relay Definition Block"},
    {0xC1, "Fast Meter Config Block"},
    {0xC2, "Demand Fast Meter Config Block"},
    {0xC3, "Peak Demand Fast Meter Config Block"},
    {0xCD, "Fast Operate Reset Defintion Block"},
    {0xCE, "Fast Operate Config Block"},
    {0xCF, "Alternate Fast Operate Config Block"},
    {0xD1, "Fast Meter Data Block"},
    {0xD2, "Demand Fast Meter Data Block"},
    {0xD3, "Peak Demand Fast Meter Data Block"},
    {0xDA, "Old Extended Fast Meter Block"},
    {0xDC, "Old Standard Fast Meter Block"},
    {0xE0, "Fast Operate Remote Bit Control"},
    {0xE3, "Fast Operate Break Control"},
    {0xE5, "Fast Operate Open Command"},
    {0xE6, "Fast Operate Close Command"},
    {0xE7, "Fast Operate Set Command"},
    {0xE8, "Fast Operate Clear Command"},
    {0xE9, "Fast Operate Pulse Command"},
    {0xED, "Fast Operate Reset Command"},
};

constexpr std::array<const char*, analogCount> names148 = {
    "IA: ",  "IB: ",  "IC: ",  "IP: ",  "VA: ",  "VB: ",  "VC: ",  "VS: ",  "FREQ: ",  "VBAT: ",
    "IAX: ", "IBX: ", "ICX: ", "IPX: ", "VAX: ", "VBX: ", "VCX: ", "VSX: ", "FREQX: ", "VBATX: ",
};

constexpr std::array<const char*, analogCount> namesLarger = {
    "IAX: ", "IBX: ", "ICX: ", "INX: ", "VA/VABX: ", "VB/VBCX: ", "VC/VCAX: ", "VSX: ", "FREQX: ", "VDC/VBATX: ",
    "IAY: ", "IBY: ", "ICY: ", "INY: ", "VA/VABY: ", "VB/VBCY: ", "VC/VCAY: ", "VSY: ", "FREQY: ", "VDC/VBATY: ",
};

}  // namespace

const char* commandName(uint8_t cmd) { return nameOf(commands, cmd, nullptr); }

bool isDataBlockLength(int length) { return length == 148 || length == 160 || length == 200 || length == 240; }

// Only 148 selects names148; 160, 200, 240 and any other length get namesLarger, so a caller
// checks isDataBlockLength first.
const std::array<const char*, analogCount>& analogNames(int length) { return length == 148 ? names148 : namesLarger; }

}  // namespace pex::sel
