// Capture files.
//
// Classic pcap: global header (24) | record header (16) + captured bytes | ...
// The magic number names the byte order and the time unit; libpcap reads them.
//
// pcapng: a list of blocks, each  type 4 | total length 4 | body | total length 4,
// in the byte order of the section they belong to:
//
//   section header 0A0D0D0A  byte-order magic 1A2B3C4D | version 2+2 | section length 8 | options
//   interface      00000001  link type 2 | reserved 2 | snap length 4 | options (if_tsresol 9, if_tsoffset 14)
//   enhanced pkt   00000006  interface 4 | time high 4 | time low 4 | captured 4 | original 4 | data | options
//   simple pkt     00000003  original length 4 | data                (interface 0, no time)
//   old packet     00000002  interface 2 | drops 2 | time high 4 | time low 4 | captured 4 | original 4 | data
//
// A new section starts a new list of interfaces. Other blocks are skipped.
#include "import/captureFile.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cstring>

#include "core/hexascii.h"

namespace pex {

namespace {

constexpr uint32_t blockSectionHeader = 0x0A0D0D0A;
constexpr uint32_t blockInterface = 1;
constexpr uint32_t blockOldPacket = 2;
constexpr uint32_t blockSimplePacket = 3;
constexpr uint32_t blockEnhancedPacket = 6;
constexpr uint32_t byteOrderMagic = 0x1A2B3C4D;
// No packet block is larger: libpcap's own limit for one record is far below.
constexpr uint32_t maxBlockLength = 16u << 20;
constexpr const char* cutInPacket = "capture cut short in the middle of a packet";

uint32_t be32(const uint8_t* p) { return bytesToUInt32(p, false); }

}  // namespace

CaptureFormat captureFormatOf(const uint8_t* head, size_t n) {
    if (n < 4) return CaptureFormat::None;
    switch (be32(head)) {
        case 0xA1B2C3D4: case 0xD4C3B2A1:  // microseconds
        case 0xA1B23C4D: case 0x4D3CB2A1:  // nanoseconds
        case 0xA1B2CD34: case 0x34CDB2A1:  // the modified format of some Linux tools
            return CaptureFormat::Pcap;
        case blockSectionHeader:
            return CaptureFormat::PcapNg;
        default:
            return CaptureFormat::None;
    }
}

bool linkTypeSupported(uint32_t t) {
    return t == linkEthernet || t == linkRaw || t == linkLinuxCooked || t == linkLinuxCooked2 || t == linkIPv4 ||
           t == linkIPv6 || t == linkNull || t == linkLoop;
}

CaptureFile::~CaptureFile() {
    if (pcap_) pcap_close(pcap_);
}

bool CaptureFile::open(const std::string& fileName) {
    if (!input_.open(fileName)) {
        error_ = input_.error();
        return false;
    }
    return start();
}

bool CaptureFile::openMemory(const uint8_t* data, size_t size) {
    if (!input_.openMemory(data, size)) {
        error_ = "File does not appear to be a .PCAP file.  \"Magic Number\" not found!";
        return false;
    }
    return start();
}

bool CaptureFile::start() {
    FILE* f = input_.get();
    size_ = input_.rawSize();
    uint8_t head[4];
    const size_t n = std::fread(head, 1, sizeof head, f);
    format_ = captureFormatOf(head, n);
    if (format_ == CaptureFormat::None || std::fseek(f, 0, SEEK_SET) != 0) {
        format_ = CaptureFormat::None;
        error_ = "File does not appear to be a .PCAP file.  \"Magic Number\" not found!";
        return false;
    }
    if (format_ == CaptureFormat::PcapNg) {
        file_ = f;
        // The first section header and interfaces tell the file's link type.
        return true;
    }
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    pcap_ = pcap_fopen_offline_with_tstamp_precision(f, PCAP_TSTAMP_PRECISION_NANO, errbuf);
    if (!pcap_) {
        error_ = errbuf;
        if (!input_.problem().empty()) error_ = input_.problem();
        return false;
    }
    input_.release();
    const int dlt = pcap_datalink(pcap_);
    // libpcap hands the raw-IP type out under its platform numbers.
    linkType_ = (dlt == DLT_RAW || dlt == 14) ? linkRaw : static_cast<uint32_t>(dlt);
    return true;
}

int64_t CaptureFile::position() const {
    if (pcap_ || input_.compressed()) return input_.rawPosition();
    return ngPosition_;
}

void CaptureFile::endsEarly(std::string why) {
    // Compressed data that stopped early is the reason the capture stops.
    const std::string problem = input_.problem();
    cutShort_ = problem.empty() ? std::move(why) : problem;
}

int CaptureFile::next(CapturedPacket& p) {
    if (pcap_) return nextPcap(p);
    if (file_) return nextPcapNg(p);
    return 0;
}

int CaptureFile::nextPcap(CapturedPacket& p) {
    pcap_pkthdr* h;
    const u_char* data;
    const int r = pcap_next_ex(pcap_, &h, &data);
    if (r == 1) {
        p.timeMs = static_cast<int64_t>(h->ts.tv_sec) * 1000 + static_cast<int64_t>(h->ts.tv_usec) / 1000000;
        p.linkType = linkType_;
        p.data = data;
        p.caplen = h->caplen;
        return 1;
    }
    if (r == PCAP_ERROR_BREAK) {
        if (!input_.problem().empty()) endsEarly("");
        return 0;
    }
    error_ = pcap_geterr(pcap_);
    // A file cut inside its last record is read up to the record before.
    if (error_.rfind("truncated dump file", 0) == 0) {
        endsEarly(cutInPacket);
        return 0;
    }
    if (!input_.problem().empty()) error_ = input_.problem();
    return -1;
}

uint32_t CaptureFile::u32(const uint8_t* p) const {
    return bytesToUInt32(p, !bigEndian_);
}

uint16_t CaptureFile::u16(const uint8_t* p) const {
    return bytesToUInt16(p, !bigEndian_);
}

bool CaptureFile::readNg(void* buf, size_t n) {
    const size_t got = std::fread(buf, 1, n, file_);
    ngPosition_ += static_cast<int64_t>(got);
    return got == n;
}

bool CaptureFile::readSectionHeader(const uint8_t*, size_t size) {
    // body: version 2+2 | section length 8 | options (the byte-order magic was read before)
    if (size < 12) {
        error_ = "pcapng section header too short";
        return false;
    }
    interfaces_.clear();
    sawSection_ = true;
    return true;
}

bool CaptureFile::addInterface(const uint8_t* body, size_t size) {
    if (size < 8) {
        error_ = "pcapng interface description too short";
        return false;
    }
    Interface itf;
    itf.linkType = u16(body);
    itf.snapLen = u32(body + 4);
    for (size_t at = 8; at + 4 <= size;) {
        const uint16_t code = u16(body + at);
        const uint16_t len = u16(body + at + 2);
        if (code == 0 || at + 4 + len > size) break;
        const uint8_t* v = body + at + 4;
        if (code == 9 && len >= 1) {
            const unsigned e = v[0] & 0x7F;
            if (v[0] & 0x80) {
                if (e < 64) itf.unitsPerSecond = uint64_t{1} << e;
            } else if (e <= 19) {
                uint64_t u = 1;
                for (unsigned k = 0; k < e; ++k) u *= 10;
                itf.unitsPerSecond = u;
            }
        } else if (code == 14 && len >= 8) {
            const uint64_t hi = u32(v), lo = u32(v + 4);
            itf.offsetSeconds = static_cast<int64_t>(bigEndian_ ? (hi << 32 | lo) : (lo << 32 | hi));
        }
        at += 4 + ((static_cast<size_t>(len) + 3) & ~size_t{3});
    }
    if (interfaces_.empty() && linkType_ == 0) linkType_ = itf.linkType;
    interfaces_.push_back(itf);
    return true;
}

int64_t CaptureFile::timeOf(const Interface& itf, uint64_t ticks) const {
    const uint64_t ups = itf.unitsPerSecond;
    const __int128 ms = static_cast<__int128>(ticks / ups) * 1000 +
                        static_cast<__int128>(ticks % ups) * 1000 / static_cast<__int128>(ups) +
                        static_cast<__int128>(itf.offsetSeconds) * 1000;
    constexpr int64_t limit = int64_t{1} << 52;  // far beyond any calendar date the texts can show
    return static_cast<int64_t>(std::clamp<__int128>(ms, -limit, limit));
}

int CaptureFile::nextPcapNg(CapturedPacket& p) {
    const auto cut = [this] {
        endsEarly(cutInPacket);
        return 0;
    };
    for (;;) {
        const int64_t blockStart = ngPosition_;
        uint8_t hdr[8];
        if (!readNg(hdr, sizeof hdr)) {
            // Nothing more is the end; part of a block header is a cut.
            if (ngPosition_ != blockStart || !input_.problem().empty()) endsEarly(cutInPacket);
            return 0;
        }
        uint32_t length;
        if (be32(hdr) == blockSectionHeader) {
            uint8_t bom[4];
            if (!readNg(bom, sizeof bom)) return cut();
            if (be32(bom) == byteOrderMagic) bigEndian_ = true;
            else if (bom[0] == 0x4D && bom[1] == 0x3C && bom[2] == 0x2B && bom[3] == 0x1A) bigEndian_ = false;
            else {
                error_ = "pcapng section header at offset " + std::to_string(blockStart) + " has no byte-order magic";
                return -1;
            }
            length = u32(hdr + 4);
            if (length < 28 || length % 4 != 0 || length > maxBlockLength) {
                error_ = "pcapng section header at offset " + std::to_string(blockStart) + " has a bad length";
                return -1;
            }
            block_.resize(length - 12);
            if (!readNg(block_.data(), block_.size())) return cut();
        } else {
            if (!sawSection_) {
                error_ = "pcapng file does not start with a section header";
                return -1;
            }
            length = u32(hdr + 4);
            if (length < 12 || length % 4 != 0 || length > maxBlockLength) {
                error_ = "pcapng block at offset " + std::to_string(blockStart) + " has a bad length (" +
                         std::to_string(length) + ")";
                return -1;
            }
            // A block longer than the rest of the file: cut at the end.
            if (!input_.compressed() && size_ >= 0 && length > size_ - blockStart) return cut();
            block_.resize(length - 8);
            if (!readNg(block_.data(), block_.size())) return cut();
        }
        if (u32(block_.data() + block_.size() - 4) != length) {
            error_ = "pcapng block at offset " + std::to_string(blockStart) + " does not end with its length";
            return -1;
        }
        const uint8_t* body = block_.data();
        const size_t bodySize = block_.size() - 4;
        const uint32_t type = u32(hdr);
        if (type == blockSectionHeader) {
            if (!readSectionHeader(body, bodySize)) return -1;
            continue;
        }
        if (type == blockInterface) {
            if (!addInterface(body, bodySize)) return -1;
            continue;
        }
        uint32_t itfIndex, caplen;
        uint64_t ticks = 0;
        size_t dataAt;
        bool timed = true;
        if (type == blockEnhancedPacket || type == blockOldPacket) {
            if (bodySize < 20) {
                error_ = "pcapng packet block at offset " + std::to_string(blockStart) + " too short";
                return -1;
            }
            itfIndex = type == blockEnhancedPacket ? u32(body) : u16(body);
            ticks = static_cast<uint64_t>(u32(body + 4)) << 32 | u32(body + 8);
            caplen = u32(body + 12);
            dataAt = 20;
        } else if (type == blockSimplePacket) {
            if (bodySize < 4) {
                error_ = "pcapng packet block at offset " + std::to_string(blockStart) + " too short";
                return -1;
            }
            itfIndex = 0;
            caplen = u32(body);
            if (!interfaces_.empty() && interfaces_[0].snapLen > 0) caplen = std::min(caplen, interfaces_[0].snapLen);
            caplen = std::min(caplen, static_cast<uint32_t>(bodySize - 4));
            dataAt = 4;
            timed = false;
        } else {
            continue;
        }
        if (caplen > bodySize - dataAt) {
            error_ = "pcapng packet block at offset " + std::to_string(blockStart) + " holds fewer bytes than it says";
            return -1;
        }
        if (itfIndex >= interfaces_.size()) {
            error_ = "pcapng packet block at offset " + std::to_string(blockStart) + " names interface " +
                     std::to_string(itfIndex) + ", which is not described";
            return -1;
        }
        const Interface& itf = interfaces_[itfIndex];
        if (timed) lastTimeMs_ = timeOf(itf, ticks);
        p.timeMs = lastTimeMs_;
        p.linkType = itf.linkType;
        p.data = body + dataAt;
        p.caplen = caplen;
        return 1;
    }
}

}  // namespace pex
