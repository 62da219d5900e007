// The EtherNet/IP captures of the shared corpus: every Read Tag request they
// hold is decoded as one, with its path, in capture order, and no service
// offset is refused. The requests are found by a walk of our own over the
// TCP payloads, which follows the header lengths and the item lengths
// instead of fixed offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/pagetest.h"

namespace pex::test {
namespace {

// Each listed capture is read twice: once by RequestWalk, which parses the pcap records, the
// Ethernet, IPv4 and TCP headers and the EtherNet/IP layers itself, and once by the decoder under
// test. The Read Tag paths from both are turned into the same comma-joined text and compared in
// order. Each walk stage gets only the byte range its length field allows, so a short or
// overrunning length drops that part quietly. decodedReads recovers its text from the page through
// fieldText, so both sides depend on the same labels.
const std::filesystem::path corpus = std::filesystem::path(PEX_CORPUS_DIR) / "pcap";

// Read Tag requests (CIP service 0x4C) counted by tshark
// (`tshark -r F -Y cip -T fields -e cip.service`), and the client's address.
struct Capture {
    const char* file;
    std::array<uint8_t, 4> client;
    // Checked against the walk's own count, so the walk is tested against a number found apart
    // from it.
    size_t readTags;
};
const Capture captures[] = {
    {"enip-cip-1.pcap", {141, 81, 0, 10}, 31069},
    {"enip-cip-2.pcap", {10, 92, 18, 100}, 357},
    {"enip-cip-3.pcap", {192, 168, 1, 20}, 5322},
};

// Ethernet, IPv4 and TCP fields are big-endian, while the pcap headers and EtherNet/IP fields are
// read little-endian.
unsigned be16(const uint8_t* p) { return p[0] << 8 | p[1]; }
unsigned le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }

// The path of each Read Tag request sent to port 44818, as "Tag 'x'",
// "Class 'n', Instance 'n'" and so on.
class RequestWalk {
public:
    std::vector<std::string> reads;

    void capture(const std::vector<uint8_t>& f) {
        // The global header is 24 bytes with the link type at offset 20. Only files that read as
        // link type 1 (Ethernet) in little-endian order are walked; any other file leaves reads
        // empty.
        if (f.size() < 24 || le32(&f[20]) != 1) return;
        // Each record has a 16-byte header with the captured length at offset 8, and the frame
        // follows it; a record cut short at the end stops the walk.
        for (size_t off = 24; off + 16 <= f.size();) {
            const size_t caplen = le32(&f[off + 8]);
            const size_t frame = off + 16;
            if (frame + caplen > f.size()) break;
            packet(&f[frame], caplen);
            off = frame + caplen;
        }
    }

private:
    void packet(const uint8_t* f, size_t n) {
        // 34 bytes is a 14-byte Ethernet header plus a minimal 20-byte IPv4 header; the frame must
        // carry ethertype 0x0800 and IP protocol 6 (TCP) at byte 23.
        if (n < 34 || be16(f + 12) != 0x0800 || f[23] != 6) return;
        // Header length in 32-bit words from the low nibble, so 0x45 gives 20 bytes.
        const size_t ihl = (f[14] & 15) * 4u;
        // The IP total length, not the frame length, ends the payload, so Ethernet padding is
        // never read as EtherNet/IP data.
        const size_t ipEnd = 14 + be16(f + 16);
        const size_t tcp = 14 + ihl;
        // Only the destination port is tested, so replies sent from port 44818 are left out.
        if (ipEnd > n || tcp + 20 > ipEnd || be16(f + tcp + 2) != 44818) return;
        // Data offset in words from the high nibble of byte 12, so 0x50 gives 20 bytes.
        const size_t payload = tcp + (f[tcp + 12] >> 4) * 4u;
        // One segment may hold several encapsulation messages back to back, each 24 header bytes
        // plus the length at offset 2; one that runs past the segment ends the segment's walk.
        for (size_t pos = payload; pos + 24 <= ipEnd;) {
            const size_t size = 24 + le16(f + pos + 2);
            if (pos + size > ipEnd) break;
            const unsigned command = le16(f + pos);
            if (command == 0x6F || command == 0x70) items(f + pos + 24, size - 24);
            pos += size;
        }
    }

    // Common packet format: interface handle, timeout, item count, items.
    void items(const uint8_t* p, size_t n) {
        // Interface handle (4 bytes) and timeout (2) come before the item count at offset 6, so
        // the first item starts at 8.
        if (n < 8) return;
        size_t pos = 8;
        for (unsigned i = 0, count = le16(p + 6); i < count && pos + 4 <= n; ++i) {
            const unsigned type = le16(p + pos);
            const size_t len = le16(p + pos + 2);
            pos += 4;
            // An item longer than the data left ends the whole message.
            if (pos + len > n) return;
            if (type == 0xB2) cip(p + pos, len);
            if (type == 0xB1 && len >= 2) cip(p + pos + 2, len - 2);  // after the sequence count
            pos += len;
        }
    }

    void cip(const uint8_t* p, size_t n) {
        // Byte 1 is the path size in 16-bit words, so p[1] = 3 needs at least 8 bytes: service,
        // size and a 6-byte path.
        if (n < 2 || 2 + 2u * p[1] > n) return;
        const uint8_t service = p[0];
        const size_t pathLen = 2u * p[1];
        const uint8_t* body = p + 2 + pathLen;
        const size_t left = n - 2 - pathLen;
        if (service == 0x4C) {
            reads.push_back(describe(p + 2, pathLen));
        } else if (service == 0x52 && pathLen == 4 && p[2] == 0x20 && p[3] == 0x06 && left >= 4) {
            // Unconnected Send to the Connection Manager: priority, ticks, length, message
            const size_t size = le16(body + 2);
            // Only a class 6 path qualifies. The embedded length sits at body+2 after the priority
            // and tick bytes, the recursed request starts at body+4, and any route after it is
            // ignored.
            if (4 + size <= left) cip(body + 4, size);
        } else if (service == 0x0A && left >= 2) {
            // The count is followed by one 2-byte offset per service, each counted from the start
            // of the count field.
            const unsigned count = le16(body);
            if (2 + 2u * count > left) return;
            for (unsigned k = 0; k < count; ++k) {
                const size_t start = le16(body + 2 + 2 * k);
                // Each service ends where the next begins and the last runs to the end: with count
                // 2, offsets 6 and 20 and 30 bytes left, the services are bytes 6-19 and 20-29.
                const size_t end = k + 1 < count ? le16(body + 4 + 2 * k) : left;
                // A pair that does not grow or runs past the data is skipped without a record.
                if (start < end && end <= left) cip(body + start, end - start);
            }
        }
    }

    // 0x20, 0x24, 0x28 and 0x30 carry an 8-bit value in the next byte; 0x21, 0x25 and 0x29 carry a
    // pad byte and a 16-bit value in 4 bytes. 0x91 is a length byte and a name padded to even
    // size, so "Level" takes 2 + 5 + 1 = 8 bytes. Any other segment ends the text with what was
    // read so far.
    static std::string describe(const uint8_t* p, size_t n) {
        std::string out;
        auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
        for (size_t i = 0; i + 1 < n;) {
            const uint8_t seg = p[i];
            const bool wide = seg == 0x21 || seg == 0x25 || seg == 0x29;
            const char* name = seg == 0x20 || seg == 0x21   ? "Class '"
                               : seg == 0x24 || seg == 0x25 ? "Instance '"
                               : seg == 0x28 || seg == 0x29 ? "Member '"
                               : seg == 0x30                ? "Attribute '"
                                                            : nullptr;
            if (seg == 0x91) {
                const size_t len = p[i + 1];
                if (i + 2 + len > n) break;
                add("Tag '" + std::string(p + i + 2, p + i + 2 + len) + "'");
                i += 2 + len + (len & 1);
            } else if (name && wide && i + 4 <= n) {
                add(name + std::to_string(le16(p + i + 2)) + "'");
                i += 4;
            } else if (name && !wide) {
                add(name + std::to_string(p[i + 1]) + "'");
                i += 2;
            } else {
                break;
            }
        }
        return out;
    }
};

// Text of a field line: after the index column and the hex bytes (which may
// run into the text when they are wider than their column).
std::string fieldText(const std::string& line) {
    // Skipping hex pairs from column 10, each followed by one blank, finds the text even when the
    // hex outran its 25 columns, as with a nine-byte tag name, where fixed columns would cut into
    // the text.
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    size_t i = std::min<size_t>(10, line.size());
    while (i + 1 < line.size() && hex(line[i]) && hex(line[i + 1])) {
        i += 2;
        if (i >= line.size() || line[i] != ' ') break;
        ++i;
    }
    const size_t first = line.find_first_not_of(' ', i);
    const size_t last = line.find_last_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

// The path of each decoded "Read Tag Service '76'", described like the walk's.
std::vector<std::string> decodedReads(const std::vector<std::string>& page) {
    // Value-label lines add their whole text to the path, path-label lines belong to the path but
    // add nothing, and any other line ends it; "Logical " with its blank matches the segment-type
    // lines.
    static const std::vector<std::string> valueLabels = {"Tag '", "Class '", "Instance '", "Member '", "Attribute '"};
    static const std::vector<std::string> pathLabels = {"Path Words '",      "Extended Symbol Segment '",
                                                        "Tag Length '",      "Pad Byte",
                                                        "Logical ",          "Member Segment Byte",
                                                        "Path Segment '"};
    std::vector<std::string> reads;
    for (size_t i = 0; i < page.size(); ++i) {
        if (fieldText(page[i]) != "Read Tag Service '76'") continue;
        std::string path;
        for (size_t j = i + 1; j < page.size(); ++j) {
            const std::string t = fieldText(page[j]);
            auto startsWith = [&](const std::string& label) { return t.rfind(label, 0) == 0; };
            if (std::any_of(valueLabels.begin(), valueLabels.end(), startsWith))
                path += (path.empty() ? "" : ", ") + t;
            else if (!std::any_of(pathLabels.begin(), pathLabels.end(), startsWith))
                break;
        }
        // A request with no value lines is kept as an empty text, so the counts still line up.
        reads.push_back(path);
    }
    return reads;
}

TEST(AbcipCorpus, EveryReadTagRequestWithItsPath) {
    // Without the corpus the test is skipped; a listed file that is missing fails but the others
    // still run.
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "capture corpus not found at " << corpus << " (set PEX_CORPUS_DIR)";
    for (const Capture& c : captures) {
        const auto path = corpus / c.file;
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RequestWalk walk;
        walk.capture(bytes);
        EXPECT_EQ(walk.reads.size(), c.readTags) << c.file;

        Session s;
        s.options.pcap.ipv4Filter = true;
        s.options.pcap.ipv4 = c.client;
        s.options.pcap.filterIsRemote = false;
        ASSERT_TRUE(loadFile(s, path.string())) << c.file;
        selectProtocol(s, protocolABCIP);
        ASSERT_TRUE(decode(s)) << c.file;
        const auto page = pageLines(s);
        const auto reads = decodedReads(page);
        EXPECT_EQ(reads.size(), walk.reads.size()) << c.file;
        // Paths are compared over the common length even when the counts differ, and only the
        // first mismatch is reported.
        const size_t n = std::min(reads.size(), walk.reads.size());
        for (size_t i = 0; i < n; ++i)
            if (reads[i] != walk.reads[i]) {
                ADD_FAILURE() << c.file << ": Read Tag " << i + 1 << " decoded as [" << reads[i] << "], the capture holds ["
                              << walk.reads[i] << "]";
                break;
            }
        // ASSERT ends the whole test at the first such line, so later captures are not checked.
        for (const auto& line : page) {
            ASSERT_EQ(line.find("Invalid service offset"), std::string::npos) << c.file << ": " << line;
            ASSERT_EQ(line.find("(extraneous:"), std::string::npos) << c.file << ": " << line;
        }
    }
}

}  // namespace
}  // namespace pex::test
