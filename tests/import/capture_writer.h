// Tiny writers of trap files for the import tests, temporary folders, and a
// scripted decoder that stands in for a framed protocol (captures are written
// by tests/support/captures.h).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/decoder.h"
#include "core/session.h"
#include "tests/support/captures.h"

namespace pex::test {

// ---- trap files

struct TrapRecord {
    uint8_t value;
    bool transmitted;    // 'T' at offset 3
    int32_t timeMs;
    const char* status = "   ";
};

inline std::vector<uint8_t> trapFile(const std::string& header, const std::vector<TrapRecord>& records) {
    std::vector<uint8_t> b(header.begin(), header.end());
    static const char digits[] = "0123456789ABCDEF";
    for (const auto& r : records) {
        b.push_back(static_cast<uint8_t>(digits[r.value >> 4]));
        b.push_back(static_cast<uint8_t>(digits[r.value & 15]));
        b.push_back(' ');
        b.push_back(r.transmitted ? 'T' : 'R');
        appendLE32(b, static_cast<uint32_t>(r.timeMs));
        for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(r.status[i]));
    }
    return b;
}

// ---- files

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("pex_import_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempDir() { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const auto path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

private:
    std::filesystem::path dir_;
};

// ---- a framed protocol for the drivers

// Frames carry their length like a Modbus TCP header: bytes 4-5 (big-endian)
// count the bytes after byte 5. Returns -1 until the whole frame is there and
// records every call.
class ScriptedDecoder : public ProtocolDecoder {
public:
    struct Call {
        directionType zd;
        int32_t first, last;
        double timestamp;
    };
    using ProtocolDecoder::ProtocolDecoder;
    void beginParse() override { ++begins; }
    void endParse() override { ++ends; }
    int32_t parseMessage(directionType zd, int32_t first, int32_t last, int32_t& extraneousCount) override {
        calls.push_back({zd, first, last, s.currentTimestamp});
        extraneousCount = 0;
        if (last - first + 1 < 6) return -1;
        const int32_t n = 6 + s.traceUInt16(zd, first + 4, false);
        if (last - first + 1 < n) return -1;
        s.emitHexBlock(zd, s.traceByte(zd, first).dir, first, "frame", n);
        return first + n;
    }
    std::vector<Call> calls;
    int begins = 0, ends = 0;
};

// Recognises nothing, or calls the first `leading` bytes extraneous.
class RefusingDecoder : public ProtocolDecoder {
public:
    RefusingDecoder(Session& s, int32_t leading) : ProtocolDecoder(s), leading_(leading) {}
    void beginParse() override {}
    int32_t parseMessage(directionType, int32_t first, int32_t, int32_t& extraneousCount) override {
        extraneousCount = leading_;
        return first;
    }

private:
    int32_t leading_;
};

}  // namespace pex::test
