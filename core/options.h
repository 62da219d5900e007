// Everything a driver or decoder reads from a menu or dialog, as one plain
// struct handed to the run. The command line and the window fill the same one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace pex {

// Colours as 0xRRGGBB.
struct ColorSettings {
    uint32_t MasterColor = 0x0000FF;            // blue: query lines
    uint32_t RemoteColor = 0x000000;            // black: page text
    uint32_t SearchMatchBackground = 0xFFFF00;  // yellow
    uint32_t TimestampBackgroundQ = 0x00FFFF;   // aqua
    uint32_t TimestampBackgroundR = 0xFF00FF;   // fuchsia
    uint32_t ErrorBackground = 0xFF00FF;        // fuchsia
    uint32_t SelectedBackground = 0xC0C0C0;     // silver
};

// Custom delimiters: slots 0-2 are query (Tx) delimiters, 3-5 response (Rx).
struct DelimiterSettings {
    bool UseCustomCB = false;
    std::array<std::string, 6> delimiters{"TX:", "(SEND) : (OK  ) : (RAW) :", "",
                                          "RX :", "(READ) : (OK  ) : (RAW) :", ""};
};

enum ModbusEncodingType : uint8_t { ModbusRTU = 0, ModbusASCII = 1, ModbusTCP = 2 };

struct ModbusOptions {
    ModbusEncodingType encoding = ModbusRTU;  // EncodingRG.ItemIndex
    // Set on the command line: captures use the encoding for every packet.
    // Otherwise a capture's packets with MBAP headers are Modbus/TCP, and the
    // others use the encoding (RTU when it is Modbus/TCP).
    bool encodingGiven = false;
    bool checkLRC = false;                    // crc_RG.ItemIndex == 1
    std::string offsetSet;                    // selected offset set ("" = none)
};

struct PcapOptions {
    bool ipv4Filter = false;
    std::array<uint8_t, 4> ipv4{192, 168, 0, 0};
    bool ipv6Filter = false;
    std::array<uint16_t, 8> ipv6{};  // ipv6[0] is the leftmost group (word7 of the dialog)
    bool filterIsRemote = false;     // MasterOrRemoteSelect.ItemIndex == 1
    bool portFilter = false;
    uint16_t port = 23;
    bool utcTimes = false;  // capture times in UTC; else in local time with the zone (TimeZoneRG.ItemIndex)
};

struct TrapOptions {
    bool rtuIsRemote = false;   // TrapFileModeRG.ItemIndex == 1
    int32_t icWarningMs = 50;   // 1..9999
    int32_t icTimeoutMs = 200;  // 1..9999
    bool extraDnpParsing = false;
    bool useICtimeoutForDnp = false;
};

class ModbusDM;  // register map, owned by the Modbus folder
class RocDM;     // ROC parameter tables, owned by the ROC folder

struct Options {
    // Setup menu check items (not stored).
    bool ParseXtraneus = false;
    bool FilterXtraneous = false;
    bool FilterMessage = true;
    bool FilterComments = true;

    DelimiterSettings delimiters;
    ColorSettings colors;

    // Protocol option menus.
    bool dnpFormatWide = false;
    bool series5CRC = true;
    bool series5ByPairs = true;
    bool vancommHarris = false;

    ModbusOptions modbus;
    PcapOptions pcap;
    TrapOptions trap;

    int32_t timeGapMs = 500;          // time-gap search threshold
    std::string DatabaseLocation;     // data folder, with trailing separator

    // Loaded tables.
    std::shared_ptr<ModbusDM> modbusMap;
    std::shared_ptr<RocDM> rocTables;  // none: the built-in tables
};

}  // namespace pex
