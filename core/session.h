// One decode context: the trace arrays, the counters, the run state, the
// output pages, the search criteria and the options snapshot. A decode run
// receives it by reference; two sessions never share anything.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/definitions.h"
#include "core/options.h"
#include "core/page.h"
#include "core/searchDefs.h"
#include "core/trace.h"

namespace pex {

struct PcapImport;  // packet table of an imported capture (import/)
struct TrapImport;  // start time and stream sizes of an imported trap file (import/)

class Session {
public:
    Options options;

    std::array<TraceStore, 2> traceData;
    ParseStats parseStats;

    // Decode-run state.
    double currentTimestamp = 0;  // days since 1899-12-30
    directionType currentDirection = U;
    LineKind previousLineKind = lkBlank;
    double previousTimestamp = 0;
    double captureStartTime = 0;  // pcap and trap input
    supported_files LoadedFileType = filetypeUNKNOWN;
    supported_protocols selectedProtocol = protocolHEXASCII;
    bool modbusLastWasQuery = false;  // last Modbus message decoded was a query
    // Connection of the packet being decoded (pcap: its number in the packet
    // table's connections); 0 for text and trap input, which have none.
    int32_t currentConnection = 0;
    // Capture input: the packet holding the first byte of the message being
    // decoded carries Modbus/TCP framing (MBAP headers).
    bool modbusTcpFraming = false;
    // Device (server end) of the message being decoded; none for text and trap input.
    DeviceId currentDevice;
    // Time-gap search: the previous timestamp line of the run, in ms.
    int64_t lastTimestamp = 0;
    bool lastTimestampValid = false;
    // What the capture readers keep for their drivers, from loading to decoding.
    std::shared_ptr<PcapImport> pcapImport;
    std::shared_ptr<TrapImport> trapImport;

    // The window keeps the whole trace and page. The command line does not: a
    // capture is read again while decoding, holding only the packets still
    // needed, and the page streams to its sink (see OutputPage::setSink).
    bool keepTrace = true;

    OutputPage parsed;
    UnparsedPage unparsed;
    ExtractGrid extracted;
    SearchDefs search;

    // Byte reference of the next line written by emitLine.
    struct LineRef {
        int32_t index = 0;
        uint8_t count = 0;
    } currentLineRef;

    // Progress text sink (the window's working box); may be empty.
    std::function<void(const std::string&)> onProgress;
    void showProgress(const std::string& text) {
        if (onProgress) onProgress(text);
    }
    // Message boxes of the readers (title, text): the window shows them, the
    // command line prints them on stderr.
    std::function<void(const std::string&, const std::string&)> onMessage;
    void messageBox(const std::string& title, const std::string& text) {
        if (onMessage) onMessage(title, text);
    }

    // ---- checked trace access: indexes outside the bytes held read a zero record
    int32_t traceSize(directionType zd) const;
    byteRecord traceByte(directionType zd, int32_t i) const;
    uint8_t traceValue(directionType zd, int32_t i) const { return zd <= R ? traceData[zd].value(i) : 0; }
    // Writable record (written back at the next use of the trace), or nullptr
    // for a byte that is not held.
    byteRecord* traceBytePtr(directionType zd, int32_t i) { return zd <= R ? traceData[zd].editable(i) : nullptr; }

    // ---- output operations of the "Parsed" and "Un-Parsed" pages
    void addline_normal(directionType zd, directionType dir, std::string_view line, int32_t lineIndex,
                        int32_t lineCount);
    void addline_normal(directionType zd, directionType dir, std::string_view line);
    void addline_with_match_indicator(directionType zd, directionType dir, std::string_view line,
                                      int32_t lineIndex, int32_t lineCount);
    // A capture's or trap file's summary line: emphasised in the query colour,
    // never a search match.
    void addline_summary(std::string_view line);
    void addline_extraneous(directionType zd, int32_t lineIndex, int32_t lineCount);
    void addline_extraneous(std::string_view line);
    void addline_blank();
    void addline_comment(std::string_view line);
    void addline_message(std::string_view line);
    void addline_parser(std::string_view line);
    void addline_timestamp(std::string_view line, directionType dir, double lineTimestamp);
    void addline_to_unparsed_tab(std::string line);
    // Marks error bytes of the lines held on the "Parsed" page (all of them
    // unless the page streams).
    void locateErrors();
    // A streaming page: the held lines, their error bytes located, go to the
    // page's sink. Drivers call it where no line written so far can change.
    void releaseOutput();
    // Marks a line already on the page as a search match (a pattern found
    // only once later bytes arrived).
    void markLineAsMatch(int32_t line);

    // ---- rows of the "Extracted" grid
    // An extract run: the grid cleared with its title row (seven columns, or
    // four), extractActive set and the rows counted from 0 ...
    void startExtractRun(bool objectColumns);
    // ... and ended: extractActive cleared, the grid two rows past the last one.
    void endExtractRun();
    void add_extractedData(int64_t value);
    void add_extractedData(uint64_t value);
    void add_extractedData(double value);
    void add_extractedData(const std::string& value);
    void add_extractedData(const std::string& ExtractValueStr, int32_t ExtractObj,
                           const std::string& ExtractTimeStr, const std::string& ExtractStatusStr);

    // ---- trace readers (bytes index, index+1, ... of element zd)
    int16_t traceInt16(directionType zd, int32_t i, bool littleEndian) const;
    uint16_t traceUInt16(directionType zd, int32_t i, bool littleEndian) const;
    int32_t traceInt32(directionType zd, int32_t i, bool littleEndian) const;
    uint32_t traceUInt32(directionType zd, int32_t i, bool littleEndian) const;
    uint64_t traceUInt64(directionType zd, int32_t i, bool littleEndian) const;
    float traceSingle(directionType zd, int32_t i, bool littleEndian) const;
    double traceDouble(directionType zd, int32_t i, bool littleEndian) const;

    // ---- hexadecimal output lines
    std::string bytesToHexText(directionType zd, int32_t index, int32_t count);
    void emitLine(directionType zd, directionType dir, std::string_view text, bool isMatch);
    void emitFieldLine(directionType zd, int32_t index, std::string_view name, std::string_view value);
    void emitHexBlock(directionType zd, directionType dir, int32_t firstIndex, std::string_view text,
                      int32_t count);
    void hexAsciiDump(directionType zd, int32_t first, int32_t last, bool toUnparsedPage);
    int32_t countBytesUntil(directionType zd, int32_t index, int32_t count, int32_t maxTime) const;

private:
    int64_t extractPrevStringTimeMs_ = 0;
};

// While it lives, the messages decoded come from one device: rows of the
// "Extracted" grid carry it, and a search or extract that keeps to another
// device does not look at them (its criteria are switched off meanwhile).
class DeviceScope {
public:
    DeviceScope(Session& s, DeviceId device);
    ~DeviceScope();
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

private:
    Session& s_;
    bool suspended_;
    searchModeType searchMode_;
    bool extractActive_;
};

}  // namespace pex
