// Packets of a capture file, whatever its format: classic pcap (either byte
// order, micro- or nanosecond times) read by libpcap, and pcapng read block by
// block here, so that every section and every interface keeps its own link
// type and time resolution. Either may be gzip-compressed (import/inputFile.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "import/inputFile.h"

struct pcap;

namespace pex {

enum class CaptureFormat { None, Pcap, PcapNg };

// The format named by a file's first bytes (at least 4 are needed).
CaptureFormat captureFormatOf(const uint8_t* head, size_t n);

// Link-layer header types of the file formats.
enum : uint32_t {
    linkNull = 0,  // BSD loopback: address family in the capturing host's byte order
    linkEthernet = 1,
    linkRaw = 101,
    linkLoop = 108,  // OpenBSD loopback: address family in network byte order
    linkLinuxCooked = 113,
    linkIPv4 = 228,
    linkIPv6 = 229,
    linkLinuxCooked2 = 276,
};
// Whether a link type's frames can be taken apart.
bool linkTypeSupported(uint32_t linkType);

struct CapturedPacket {
    int64_t timeMs = 0;  // ms since 1970-01-01
    uint32_t linkType = 0;
    const uint8_t* data = nullptr;  // valid until the next call of next()
    uint32_t caplen = 0;
};

class CaptureFile {
public:
    CaptureFile() = default;
    ~CaptureFile();
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Opens a file, or bytes in memory (which must outlive the reader). False
    // with the reason in error() when the file is no capture or is refused.
    bool open(const std::string& fileName);
    bool openMemory(const uint8_t* data, size_t size);

    CaptureFormat format() const { return format_; }
    // Link type of a classic pcap file; of the first interface of a pcapng file.
    uint32_t linkType() const { return linkType_; }
    // 1: a packet; 0: the end of the file (a cut last record ends it too);
    // -1: a damaged file, with the reason in error().
    int next(CapturedPacket& p);
    const std::string& error() const { return error_; }
    // After the end: why the file ended before its last packet did ("" when
    // it did not): a capture cut short, or compressed data damaged or cut.
    const std::string& cutShort() const { return cutShort_; }
    // File bytes consumed so far and the file's size (for progress).
    int64_t position() const;
    int64_t size() const { return size_; }

private:
    bool start();
    void endsEarly(std::string why);
    int nextPcap(CapturedPacket& p);
    int nextPcapNg(CapturedPacket& p);
    // Reads n bytes of the pcapng file; false at its end.
    bool readNg(void* buf, size_t n);

    struct Interface {
        uint32_t linkType = 0;
        uint32_t snapLen = 0;
        uint64_t unitsPerSecond = 1000000;
        int64_t offsetSeconds = 0;
    };
    bool readSectionHeader(const uint8_t* body, size_t size);
    bool addInterface(const uint8_t* body, size_t size);
    int64_t timeOf(const Interface& itf, uint64_t ticks) const;
    uint32_t u32(const uint8_t* p) const;
    uint16_t u16(const uint8_t* p) const;

    CaptureFormat format_ = CaptureFormat::None;
    InputFile input_;
    FILE* file_ = nullptr;  // pcapng (owned by input_)
    pcap* pcap_ = nullptr;  // classic pcap (owns input_'s FILE)
    int64_t size_ = -1;
    int64_t ngPosition_ = 0;
    uint32_t linkType_ = 0;
    bool bigEndian_ = false;  // of the current pcapng section
    bool sawSection_ = false;
    std::vector<Interface> interfaces_;
    std::vector<uint8_t> block_;
    int64_t lastTimeMs_ = 0;
    std::string error_;
    std::string cutShort_;
};

}  // namespace pex
