// The trace bytes of one direction, held compactly: per byte its value and
// one byte of flags (direction and error bits); capture time and position in
// the capture as runs shared by consecutive bytes (a pcap packet is one run).
// Indexes are absolute: a store that forgets its oldest bytes keeps the
// indexes of the others, so a long capture can stream through a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/definitions.h"

namespace pex {

class TraceStore {
public:
    TraceStore() : data(*this) {}
    TraceStore(const TraceStore& o);
    TraceStore(TraceStore&& o) noexcept;
    TraceStore& operator=(const TraceStore& o);
    TraceStore& operator=(TraceStore&& o) noexcept;

    // The store seen as a list of records, for building a trace record by
    // record (tests, small tools): data.push_back(r), data.clear(), data.size().
    class Records {
    public:
        explicit Records(TraceStore& owner) : owner_(&owner) {}
        void push_back(const byteRecord& r) { owner_->append(r); }
        void clear() { owner_->clear(); }
        void assign(size_t n, const byteRecord& r) {
            owner_->clear();
            for (size_t i = 0; i < n; ++i) owner_->append(r);
        }
        size_t size() const { return static_cast<size_t>(owner_->size()); }
        bool empty() const { return owner_->size() == 0; }
        byteRecord operator[](size_t i) const { return owner_->at(static_cast<int32_t>(i)); }

    private:
        friend class TraceStore;
        TraceStore* owner_;
    };
    Records data;

    // One past the last index.
    int32_t size() const { return end_; }
    // First index still held (0 unless older bytes were discarded).
    int32_t firstHeld() const { return base_; }
    bool holds(int32_t i) const { return i >= base_ && i < end_; }

    // The record of byte i; a zero record when the byte is not held.
    byteRecord at(int32_t i) const;
    uint8_t value(int32_t i) const {
        if (i >= 0 && i == editIndex_) return edit_.binaryV;
        return holds(i) ? values_[slot(i)] : 0;
    }
    directionType dir(int32_t i) const {
        if (i >= 0 && i == editIndex_) return edit_.dir;
        return holds(i) ? static_cast<directionType>(flags_[slot(i)] & 3) : Q;
    }
    // Byte i as a writable record, for a decoder that rewrites bytes in place;
    // nullptr when the byte is not held. The store reads the byte from the
    // record until the next call hands out another one; then its value,
    // direction and error bits are written back.
    byteRecord* editable(int32_t i);

    void append(const byteRecord& r);
    // A packet's payload: one time, trace positions as indexes, the first
    // byte with firstDir and firstBits, the others U without flags.
    void appendPacket(const uint8_t* payload, int32_t n, directionType firstDir, uint8_t firstBits, int32_t btime);
    // n zero records from index 0 (direction U, time 0), replacing everything.
    void assignZeros(int32_t n);
    void clear();
    void reserve(size_t bytes);

    // Writers of held bytes; ignored for others. errorBits keeps its low six bits.
    void setValue(int32_t i, uint8_t v);
    void setDir(int32_t i, directionType d);
    void setErrorBits(int32_t i, uint8_t bits);

    // Forgets the bytes before index i.
    void discardBefore(int32_t i);

    // Bytes of memory held (for the benchmarks and tests of the window).
    size_t memoryBytes() const;

    // Cursor of the trap import and driver (next unread byte).
    int32_t directionIdx = 0;

private:
    // Bytes from `start` on share a time and an index-to-position offset.
    struct Run {
        int32_t start;
        int32_t btime;
        int32_t positionDelta;  // trapFileIdx - index
    };
    size_t slot(int32_t i) const { return front_ + static_cast<size_t>(i - base_); }
    const Run& runOf(int32_t i) const;
    void pushRun(int32_t start, int32_t btime, int32_t delta);
    void compact();
    template <typename Other>
    void assignFrom(Other&& o);
    void sync() {
        if (editIndex_ >= 0) commit();
    }
    void commit();

    std::vector<uint8_t> values_;
    std::vector<uint8_t> flags_;  // direction in bits 0-1, errorBits above
    std::vector<Run> runs_;
    size_t front_ = 0;     // slot of index base_
    size_t runFront_ = 0;  // first run still needed
    int32_t base_ = 0;
    int32_t end_ = 0;
    mutable size_t hint_ = 0;  // run of the last lookup
    int32_t editIndex_ = -1;  // byte handed out by editable(), -1 when none
    byteRecord edit_;
};

}  // namespace pex
