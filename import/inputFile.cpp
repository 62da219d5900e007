// Input files, gzip-compressed or not.
//
// gzip (RFC 1952): one or more members, each  1F 8B | method 08 | flags | ... |
// deflate data | CRC-32 | length. zlib checks each member's header, CRC and
// length; a member that ends early or does not check is the file's problem,
// and the bytes decompressed before it are still read. Bytes after the last
// member that do not start another one are ignored, as gzip does.
//
// The decompressed bytes are a stdio stream (fopencookie) so that libpcap,
// which takes a FILE, reads them like any file. The stream seeks by
// decompressing again from the start when it has to go back.
#include "import/inputFile.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pex {

struct GzipState {
    FILE* raw = nullptr;
    z_stream z{};
    std::vector<unsigned char> in = std::vector<unsigned char>(size_t{1} << 16);
    int64_t position = 0;    // decompressed bytes handed out
    bool finished = false;   // nothing more comes
    bool memberEnded = false;
    std::string problem;

    bool init() { return inflateInit2(&z, 16 + MAX_WBITS) == Z_OK; }
    void restart() {
        inflateReset(&z);
        z.avail_in = 0;
        position = 0;
        finished = memberEnded = false;
        problem.clear();
    }
    size_t read(unsigned char* out, size_t size);
    bool skipTo(int64_t target);
};

size_t GzipState::read(unsigned char* out, size_t size) {
    size_t produced = 0;
    while (produced < size && !finished) {
        if (z.avail_in == 0) {
            const size_t n = std::fread(in.data(), 1, in.size(), raw);
            if (n == 0) {
                if (std::ferror(raw)) problem = std::strerror(errno);
                else if (!memberEnded) problem = "compressed data cut short";
                finished = true;
                break;
            }
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        if (memberEnded) {
            if (z.next_in[0] != 0x1F) {  // not another member: trailing bytes
                finished = true;
                break;
            }
            inflateReset(&z);
            memberEnded = false;
        }
        z.next_out = out + produced;
        z.avail_out = static_cast<uInt>(std::min<size_t>(size - produced, UINT32_MAX));
        const int r = inflate(&z, Z_NO_FLUSH);
        produced = static_cast<size_t>(z.next_out - out);
        if (r == Z_STREAM_END) {
            memberEnded = true;
        } else if (r != Z_OK && r != Z_BUF_ERROR) {
            problem = std::string("damaged compressed data (") + (z.msg ? z.msg : "inflate error") + ")";
            finished = true;
        }
    }
    position += static_cast<int64_t>(produced);
    return produced;
}

bool GzipState::skipTo(int64_t target) {
    if (target < position) {
        if (std::fseek(raw, 0, SEEK_SET) != 0) return false;
        restart();
    }
    unsigned char scratch[4096];
    while (position < target) {
        const auto want = static_cast<size_t>(std::min<int64_t>(target - position, sizeof scratch));
        if (read(scratch, want) == 0) return false;
    }
    return true;
}

namespace {

ssize_t gzipRead(void* cookie, char* buf, size_t size) {
    return static_cast<ssize_t>(static_cast<GzipState*>(cookie)->read(reinterpret_cast<unsigned char*>(buf), size));
}

int gzipSeek(void* cookie, off64_t* offset, int whence) {
    auto* g = static_cast<GzipState*>(cookie);
    int64_t target;
    if (whence == SEEK_SET) target = *offset;
    else if (whence == SEEK_CUR) target = g->position + *offset;
    else return -1;  // the decompressed size is not known
    if (target < 0 || !g->skipTo(target)) return -1;
    *offset = g->position;
    return 0;
}

int gzipClose(void* cookie) {
    auto* g = static_cast<GzipState*>(cookie);
    inflateEnd(&g->z);
    const int r = std::fclose(g->raw);
    delete g;
    return r;
}

}  // namespace

bool isGzip(const uint8_t* head, size_t n) { return n >= 2 && head[0] == 0x1F && head[1] == 0x8B; }

InputFile::~InputFile() {
    if (file_ && owned_) std::fclose(file_);
}

bool InputFile::open(const std::string& fileName) {
    FILE* raw = std::fopen(fileName.c_str(), "rb");
    if (!raw) {
        error_ = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fileno(raw), &st) == 0 && S_ISREG(st.st_mode)) rawSize_ = static_cast<int64_t>(st.st_size);
    return start(raw);
}

bool InputFile::openMemory(const uint8_t* data, size_t size) {
    rawSize_ = static_cast<int64_t>(size);
    FILE* raw = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr;
    if (!raw) {
        error_ = size > 0 ? std::strerror(errno) : "no data";
        return false;
    }
    return start(raw);
}

bool InputFile::start(FILE* raw) {
    uint8_t head[2];
    const size_t n = std::fread(head, 1, sizeof head, raw);
    if (std::fseek(raw, 0, SEEK_SET) != 0) {
        error_ = std::strerror(errno);
        std::fclose(raw);
        return false;
    }
    if (!isGzip(head, n)) {
        file_ = raw;
        return true;
    }
    auto* g = new GzipState;
    g->raw = raw;
    if (!g->init()) {
        error_ = "not enough memory to decompress";
        std::fclose(raw);
        delete g;
        return false;
    }
    file_ = fopencookie(g, "rb", cookie_io_functions_t{gzipRead, nullptr, gzipSeek, gzipClose});
    if (!file_) {
        error_ = std::strerror(errno);
        gzipClose(g);
        return false;
    }
    gzip_ = g;
    return true;
}

FILE* InputFile::release() {
    owned_ = false;
    return file_;
}

std::string InputFile::problem() const { return gzip_ ? gzip_->problem : std::string(); }

int64_t InputFile::rawPosition() const {
    if (!file_) return 0;
    if (!gzip_) return static_cast<int64_t>(ftello(file_));
    return static_cast<int64_t>(ftello(gzip_->raw)) - static_cast<int64_t>(gzip_->z.avail_in);
}

}  // namespace pex
