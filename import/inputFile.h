// The bytes of an input file as every reader sees them: a gzip-compressed
// file (first bytes 1F 8B) is decompressed with zlib while it is read, member
// after member, so "x.pcap.gz" and "x.txt.gz" read like "x.pcap" and "x.txt";
// any other file is read as it is. Files and bytes in memory alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pex {

struct GzipState;

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False with the system's reason in error().
    bool open(const std::string& fileName);
    // The bytes must outlive the stream.
    bool openMemory(const uint8_t* data, size_t size);

    // The readable stream (decompressed), nullptr when not open.
    FILE* get() const { return file_; }
    // Hands the stream to a reader that closes it (libpcap); compressed() and
    // problem() stay valid until that reader closes it.
    FILE* release();

    bool compressed() const { return gzip_ != nullptr; }
    // Why the decompressed bytes end before the file ("" when they do not):
    // damaged compressed data, or a compressed file cut short.
    std::string problem() const;
    // Bytes of the file itself consumed so far, and its size (-1 unknown): progress.
    int64_t rawPosition() const;
    int64_t rawSize() const { return rawSize_; }
    const std::string& error() const { return error_; }

private:
    bool start(FILE* raw);

    FILE* file_ = nullptr;
    bool owned_ = true;
    GzipState* gzip_ = nullptr;  // owned by file_ (freed when it closes)
    int64_t rawSize_ = -1;
    std::string error_;
};

// Whether bytes start with the gzip magic number.
bool isGzip(const uint8_t* head, size_t n);

}  // namespace pex
