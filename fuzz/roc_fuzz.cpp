// Arbitrary input through the text reader and driver with the ROC decoder.
// The first byte switches protocol search and data extract on, so their paths
// run too, and chooses between reading the rest as trace text and turning it,
// byte for byte, into one hexadecimal data line (so that the fuzzer mutates
// frame bytes directly). With bit 6 set the rest is read as the two CSV
// tables of a data folder instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/session.h"
#include "protocols/roc/RocDM.h"
#include "shell/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (flags & 0x40) {
        pex::RocTables tables;
        std::vector<std::string> warnings;
        pex::RocDM::readTypeNameTable(rest, "RocTypeNameTable.csv", tables, warnings);
        pex::RocDM::readInfoTable(rest, "RocInfoTable.csv", tables, warnings);
        return 0;
    }
    pex::Session s;
    // RTU 3/1 (address 769), TLP (1,0,13) or (1,0,0).
    if (flags & 1) {
        s.search.searchMode = pex::searchProtocol;
        s.search.criteria.searchAddress = 769;
        s.search.criteria.searchIndex = 1;
        s.search.criteria.searchParameter = 13;
    }
    if (flags & 2) {
        s.search.extract.extractActive = true;
        s.search.extract.extractAddress = 769;
        s.search.extract.extractIndex = 1;
        s.search.extract.extractParameter = flags & 4 ? 0 : 13;
    }
    s.options.FilterXtraneous = (flags & 8) != 0;
    s.selectedProtocol = pex::protocolFISHERROC;
    if (flags & 0x10) {
        static const char digits[] = "0123456789ABCDEF";
        std::string line = (flags & 0x20) ? "Q: " : "R: ";
        for (const char c : rest) {
            const auto b = static_cast<uint8_t>(c);
            line.push_back(digits[b >> 4]);
            line.push_back(digits[b & 15]);
            line.push_back(' ');
        }
        s.unparsed.lines = {line};
    } else {
        s.unparsed.lines = pex::splitTextLines(std::string(rest));
    }
    pex::decode(s);
    return 0;
}
