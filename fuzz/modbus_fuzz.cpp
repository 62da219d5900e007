// The Modbus decoder through the text driver in each encoding, with and
// without a register map of every type and swap mode, with search and extract
// on; and the register map's CSV reader, which must read back what it writes.
//
// First byte: bits 0-1 encoding (3 = CSV round trip), bit 2 LRC, bit 3 map,
// bit 4 search, bit 5 extract, bit 6 raw text (else the rest are byte runs,
// each led by a byte: bits 0-1 direction Q/R/X/none, bit 2 blank line after,
// bits 3-7 length - 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "byte_runs.h"
#include "core/session.h"
#include "protocols/modbus/ModbusDM.h"
#include "shell/commands.h"

namespace {

const std::string setName = "F";

std::shared_ptr<pex::ModbusDM> everyTypeMap() {
    std::vector<pex::OffsetRow> rows;
    int32_t id = 1;
    for (size_t t = 0; t < std::size(pex::registerTypeTexts); ++t) {
        const auto start = static_cast<int32_t>(t * 16);
        rows.push_back({id++, setName, start, start + 15, static_cast<int32_t>(t * 1000),
                        std::string(pex::registerTypeTexts[t]),
                        std::string(pex::swapModeTexts[t % std::size(pex::swapModeTexts)])});
    }
    rows.push_back({id++, setName, 0, 65535, -1, "COIL/DISCRETE", "NO SWAP"});
    auto map = std::make_shared<pex::ModbusDM>();
    map->setRows(std::move(rows));
    return map;
}

void csvRoundTrip(const uint8_t* data, size_t size) {
    const auto rows = pex::ModbusDM::fromCsv(std::string_view(reinterpret_cast<const char*>(data), size));
    if (pex::ModbusDM::fromCsv(pex::ModbusDM::toCsv(rows)) != rows) std::abort();
    pex::ModbusDM map;
    map.setRows(rows);
    map.SetSelectedOffset(rows.empty() ? std::string() : rows.front().OffsetSet);
    for (int32_t reg : {0, 1, 100, 40000})
        for (int32_t w : {1, 2, 20}) (void)map.GetRegisterDef(reg, w);
    (void)map.GetOffsetSetNames();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    if ((flags & 3) == 3) {
        csvRoundTrip(data, size);
        return 0;
    }
    static const auto map = everyTypeMap();
    pex::Session s;
    s.options.modbus.encoding = static_cast<pex::ModbusEncodingType>(flags & 3);
    s.options.modbus.checkLRC = (flags & 4) != 0;
    if (flags & 8) {
        s.options.modbusMap = map;
        s.options.modbus.offsetSet = setName;
    }
    if (flags & 16) {
        s.search.searchMode = pex::searchProtocol;
        s.search.criteria.searchIndexEnabled = true;
        s.search.criteria.searchIndex = 1;
        s.search.criteria.searchRtuFilter = true;
        s.search.criteria.searchRtuToOrFrom = 1;
    }
    if (flags & 32) {
        s.search.extract.extractActive = true;
        s.search.extract.extractAddress = 1;
        s.search.extract.extractIndex = 1;
        s.search.extract.modbusExtractMode = (flags >> 7) & 1;
    }
    s.selectedProtocol = pex::protocolMODBUS;
    const std::string text =
        (flags & 64) ? std::string(reinterpret_cast<const char*>(data), size) : pex::fuzz::byteRuns(data, size);
    s.unparsed.lines = pex::splitTextLines(text);
    pex::decode(s);
    return 0;
}
