// The statistics figures after decoding small traces of every protocol: each
// message counts once in Total of its direction, and in Good only when it
// passed every check (check code, length, no exception response).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search/StatisticsUnit.h"
#include "tests/dnp3/dnpfixture.h"

namespace pex {
namespace {

using test::Bytes;
using test::decodeText;
using test::traceLine;

struct Figures {
    int64_t totalQ, goodQ, totalR, goodR, extraneous, crc, shortMessages, exceptions;
    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Figures& f) {
    return o << "Q " << f.goodQ << "/" << f.totalQ << ", R " << f.goodR << "/" << f.totalR << ", X " << f.extraneous
             << ", crc " << f.crc << ", short " << f.shortMessages << ", exceptions " << f.exceptions;
}

// The figures as the statistics dialog shows them.
Figures figuresOf(const Session& s) {
    std::map<std::string, int64_t> shown;
    for (const auto& f : statisticsFigures(s.parseStats)) shown[f.label] = f.value;
    const Figures f{shown["Total Queries:"],   shown["Good Queries:"],
                    shown["Total Responses:"], shown["Good Responses:"],
                    shown["Extraneous Messages"], shown["Messages with CRC/LRC/BCH errors"],
                    shown["Short Messages:"],  shown["Exception Responses"]};
    EXPECT_EQ(shown["Total Messages:"], f.totalQ + f.totalR + f.extraneous);
    return f;
}

struct StatsCase {
    const char* name;
    supported_protocols protocol;
    std::string trace;
    Figures expected;
    ModbusEncodingType modbusEncoding = ModbusRTU;
};

// DNP3 frames built with their CRCs: a read request, a link frame whose length
// (4) is below the header's, and a response whose IIN reports an exception.
const Bytes dnpRead = test::request(0x01, {0x3C, 0x02, 0x06});
Bytes withBadBlockCrc(Bytes frame) {
    frame.back() ^= 0x01;
    return frame;
}
Bytes shortLinkFrame() {
    Bytes f{0x05, 0x64, 0x04, 0xC0, 0x01, 0x00, 0x00, 0x04};
    const uint16_t crc = test::dnpCrc(f);
    f.insert(f.end(), {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)});
    return f;
}
const Bytes dnpException = test::dnpFrame(0x44, 1024, 1, {0xC0, 0xC0, 0x81, 0x00, 0x01});

TEST(Statistics, EachMessageOnceGoodOnlyWhenEveryCheckPassed) {
    const std::vector<StatsCase> cases = {
        // {totalQ, goodQ, totalR, goodR, X, crc, short, exceptions}
        {"Modbus RTU pair", protocolMODBUS,
         "Q: 01 03 00 00 00 04 44 09\nR: 01 03 08 04 B0 FF FF 00 11 00 00 75 F1\n", {1, 1, 1, 1, 0, 0, 0, 0}},
        // The message is shown with its CRC error, then its bytes as an extraneous block.
        {"Modbus RTU bad CRC", protocolMODBUS, "Q: 01 03 00 00 00 04 44 0A\n", {1, 0, 0, 0, 1, 1, 0, 0}},
        {"Modbus RTU short", protocolMODBUS, "Q: 01 03 00 00\n", {0, 0, 0, 0, 1, 0, 1, 0}},
        {"Modbus RTU exception", protocolMODBUS, "Q: 04 03 00 00 00 02 C4 5E\nR: 04 83 02 D0 F0\n",
         {1, 1, 1, 0, 0, 0, 0, 1}},
        // A Modbus/TCP ADU read as RTU: the query fails its CRC and is not good.
        {"Modbus TCP bytes as RTU", protocolMODBUS, "Q: 00 01 00 00 00 06 01 03 00 64 00 04\n",
         {1, 0, 0, 0, 1, 1, 0, 0}},
        {"Modbus TCP pair", protocolMODBUS,
         "Q: 00 01 00 00 00 06 01 03 00 64 00 04\nR: 00 01 00 00 00 0B 01 03 08 00 00 41 AC 00 00 C0 50\n",
         {1, 1, 1, 1, 0, 0, 0, 0}, ModbusTCP},
        {"DNP3 request", protocolDNP, traceLine('Q', dnpRead), {1, 1, 0, 0, 0, 0, 0, 0}},
        {"DNP3 bad block CRC", protocolDNP, traceLine('Q', withBadBlockCrc(dnpRead)), {1, 0, 0, 0, 0, 1, 0, 0}},
        {"DNP3 length below 5", protocolDNP, traceLine('Q', shortLinkFrame()), {0, 0, 0, 0, 1, 0, 1, 0}},
        {"DNP3 exception", protocolDNP, traceLine('R', dnpException), {0, 0, 1, 0, 0, 0, 0, 1}},
        // Every APDU it frames; one whose length octet leaves no room for the control field is short.
        {"IEC 104", protocolIEC104, "Q: 68 04 07 00 00 00\nR: 68 04 0B 00 00 00\n", {1, 1, 1, 1, 0, 0, 0, 0}},
        {"IEC 104 short APDU", protocolIEC104, "Q: 68 02 07 00 68 04 07 00 00 00\n", {2, 1, 0, 0, 0, 0, 1, 0}},
        {"ROC", protocolFISHERROC, "Q: 01 00 03 00 07 00 03 A5\n", {1, 1, 0, 0, 0, 0, 0, 0}},
        // A bad CRC changes no counter of its own.
        {"ROC bad CRC", protocolFISHERROC, "Q: 01 00 03 00 07 00 03 A6\n", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"ROC short", protocolFISHERROC, "Q: 01 00 03 00 07 05 03 A5\n", {0, 0, 0, 0, 1, 0, 1, 0}},
        {"Series 5 pair", protocolSERIES5, "Q: 8C 01 00 04 7A 93\nR: 0C 00 00 01 F4 00 7B FF 38 0F A0 1B 08\n",
         {1, 1, 1, 1, 0, 0, 0, 0}},
        {"Series 5 bad CRC", protocolSERIES5, "Q: 8C 01 00 04 7A 94\n", {1, 0, 0, 0, 0, 1, 0, 0}},
        {"Series 5 short response", protocolSERIES5, "Q: 8C 01 00 04 7A 93\nR: 0C 00 00 01\n",
         {1, 1, 0, 0, 1, 0, 1, 0}},
        {"SC1801 poll", protocolSC1801, "Q: 05 11 00\n", {1, 1, 0, 0, 0, 0, 0, 0}},
        {"SC1801 short poll", protocolSC1801, "Q: 05 11\n", {0, 0, 0, 0, 1, 0, 1, 0}},
        {"VANCOMM pair", protocolVANCOMM, "Q: FE 30 0C 3F B7\nR: FD 30 0C 11 09\n", {1, 1, 1, 1, 0, 0, 0, 0}},
        {"VANCOMM BCH error", protocolVANCOMM, "Q: FE 30 0C 3F B8\n", {1, 0, 0, 0, 0, 1, 0, 0}},
        {"VANCOMM short", protocolVANCOMM, "Q: FE 60 08 04 00\n", {1, 0, 0, 0, 0, 0, 1, 0}},
        {"SEL command", protocolSEL, "Q: A5 C0\n", {1, 1, 0, 0, 0, 0, 0, 0}},
        // The rejected message and the dump of the bytes after it.
        {"SEL bad checksum", protocolSEL, "Q: A5 E0 06 05 15 A6\n", {2, 0, 0, 0, 0, 0, 0, 0}},
        {"SuperFlo", protocolSUPERFLO, "Q: A4 01 06 01 B0 B4\n", {1, 1, 0, 0, 0, 0, 0, 0}},
        {"TotalFlow", protocolTOTALFLOW, "Q: FF 01 20 20 54 41 4E 4B 20 33 20 20 52 02 B1 62\n",
         {1, 1, 0, 0, 0, 0, 0, 0}},
        {"TotalFlow supervisory CRC mismatch", protocolTOTALFLOW,
         "R: FF 01 20 20 54 41 4E 4B 20 33 20 20 52 02 B1 63\n", {0, 0, 1, 0, 0, 0, 0, 0}},
        {"AB CIP whole message", protocolABCIP,
         "Q: 65 00 04 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00\n",
         {1, 1, 0, 0, 0, 0, 0, 0}},
        {"AB CIP message cut by its block", protocolABCIP,
         "Q: 65 00 04 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00\n",
         {1, 0, 0, 0, 0, 0, 0, 0}},
        // The dump checks nothing: its groups count, none is called good.
        {"HEX dump", protocolHEXASCII, "Q: 01 02\nR: 03\n", {1, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Session s;
        s.options.modbus.encoding = c.modbusEncoding;
        decodeText(s, c.protocol, c.trace);
        EXPECT_EQ(figuresOf(s), c.expected) << c.name;
    }
}

// The examples of the README: every query and response once.
TEST(Statistics, Examples) {
    const struct {
        const char* file;
        supported_protocols protocol;
        Figures expected;
    } examples[] = {
        // 13 queries and 13 responses: one exception, one response with a damaged CRC.
        {"modbus-rtu.txt", protocolMODBUS, {13, 13, 13, 11, 1, 1, 0, 1}},
        {"dnp3-integrity-poll.txt", protocolDNP, {4, 4, 3, 3, 0, 0, 0, 0}},
    };
    for (const auto& e : examples) {
        Session s;
        ASSERT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/" + e.file));
        selectProtocol(s, e.protocol);
        ASSERT_TRUE(decode(s));
        EXPECT_EQ(figuresOf(s), e.expected) << e.file;
    }
}

}  // namespace
}  // namespace pex
