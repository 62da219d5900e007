// Fisher ROC / ROC Plus decoder: one frame per call, its header, opcode and
// CRC lines, and the data of the opcode (clock, general update, configurable
// opcodes, login, RTU status, history, errors, alarm and event logs, TLPs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/decoder.h"
#include "protocols/roc/roc_utils.h"

namespace pex {

class RocDecoder : public ProtocolDecoder {
public:
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override {}
    int32_t parseMessage(directionType zd, int32_t firstIndex, int32_t lastIndex, int32_t& extraneousCount) override;

private:
    // A field that runs past the frame's data: thrown by the readers, caught
    // by parseMessage, which shows the bytes left instead.
    struct DataEnds {
        int offset;
        int count;
    };

    static std::string num(int64_t v) { return std::to_string(v); }

    // ---- framing and lines (rocCode.cpp)
    void decodeData(uint8_t opcode, bool query);
    // The note over the data bytes not shown yet; nothing when none is left.
    void writeDataEnds(const DataEnds& e);
    // The data bytes from offset on in rows of 20, the text after the last row.
    void writeNote(int offset, std::string_view text);
    // Throws DataEnds unless data bytes offset .. offset+count-1 are in the frame.
    void need(int offset, int count) const;
    uint8_t u8(int offset) const;
    uint16_t u16(int offset) const;
    uint32_t u32(int offset) const;
    std::string realText(int offset) const;
    // A line showing bytes offset..offset+count-1 of the data, then the text.
    void line(int offset, int count, std::string_view text, bool match = false);
    // A line without bytes.
    void textLine(std::string_view text);
    // A text field of count bytes: columns of 7 bytes, the last one followed by
    // the label, the characters and the suffix (match-marked when asked).
    void textField(int offset, int count, std::string_view label, std::string_view suffix = {},
                   bool match = false);
    std::string characters(int offset, int count) const;
    // Second, minute, hour, day, month, year; with yearHigh byte 6 is the
    // year's high byte.
    std::string dateTimeText(int offset, bool yearHigh = false) const;
    std::string plusTimeText(int offset) const;
    std::string tlpNumbers(int offset) const;  // "(T,L,P)" of three bytes

    // ---- opcodes 0-139 and 255 (rocCode.cpp)
    void generalUpdateRequest();
    void generalUpdateData();
    void clockReply();
    void clockSetting();
    void configurableOpcode(bool withValues, bool withVersion);
    void loginRequest();
    void rtuStatus();
    void logRequest(uint8_t opcode);
    void historyRequest();
    void historyData();
    void errorIndicator();
    void notDecoded(uint8_t opcode);

    // ---- alarm and event logs (rocLogs.cpp)
    void logData(uint8_t opcode);
    void rocAlarm(int r, int64_t number);
    void rocEvent(int r, int64_t number);
    void plusAlarm(int r, int64_t number);
    void plusEvent(int r, int64_t number);
    void parameterChange(int r);

    // ---- TLP opcodes, search and extract (rocTlp.cpp)
    // A parameter's value: its text and what an extract row takes.
    struct ParamValue {
        enum Kind { Integer, Real, Text } kind = Integer;
        std::string text;
        int64_t integer = 0;
        double real = 0;
        std::string rowText;
    };
    std::string tlpText(int t, int l, int p) const;
    void firstTlpLine();
    void contiguousValues();
    void parameterList();
    void parameterValues();
    ParamValue readValue(int offset, roc_types type) const;
    // The value's line (or text-field lines) with the suffix, and its extract
    // row when (t, l, p) is the extracted parameter; returns the bytes taken.
    int writeValue(int offset, roc_types type, std::string_view suffix, bool match, int t, int l, int p);
    bool searchMatch(int t, int l, int p) const;

    // The frame being decoded.
    directionType zd_ = Q;
    directionType dir_ = Q;  // direction of the opcode decoder's lines
    int32_t data_ = 0;       // trace index of data byte 0
    int n_ = 0;              // data length
    int shownEnd_ = 0;       // data offset after the last byte shown on a line
    int32_t rtu_ = 0;        // unit * 256 + group of the RTU
    const RocTables* tables_ = nullptr;
};

}  // namespace pex
