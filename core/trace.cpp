/*
 * Stores trace bytes as parallel value and flag vectors indexed through front_ and base_, with
 * time and capture position looked up in a sorted list of runs. A byte handed out by editable()
 * shadows the stored one in every reader until sync() writes it back. discardBefore() only moves
 * base_ and runFront_ forward, and compact() later erases the dead vector prefixes in bulk.
 */
#include "core/trace.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pex {

namespace {
uint8_t packFlags(directionType d, uint8_t errorBits) {
    // Example: direction 2 with error bits 5 packs to 2 | 20 = 22; bits beyond the low six are
    // lost.
    return static_cast<uint8_t>((d & 3) | ((errorBits & 0x3F) << 2));
}
}  // namespace

// data must point at this object, not at o, so it is bound first and every other member is then
// copied through assignFrom.
TraceStore::TraceStore(const TraceStore& o) : data(*this) { *this = o; }
TraceStore::TraceStore(TraceStore&& o) noexcept : data(*this) { *this = std::move(o); }

template <typename Other>
void TraceStore::assignFrom(Other&& o) {
    // A pending edit travels with the copy, so the copy reads the same edited byte.
    editIndex_ = o.editIndex_;
    edit_ = o.edit_;
    values_ = std::forward<Other>(o).values_;
    flags_ = std::forward<Other>(o).flags_;
    runs_ = std::forward<Other>(o).runs_;
    front_ = o.front_;
    runFront_ = o.runFront_;
    base_ = o.base_;
    end_ = o.end_;
    hint_ = o.hint_;
    directionIdx = o.directionIdx;
}

TraceStore& TraceStore::operator=(const TraceStore& o) {
    assignFrom(o);
    return *this;
}

TraceStore& TraceStore::operator=(TraceStore&& o) noexcept {
    assignFrom(std::move(o));
    return *this;
}

const TraceStore::Run& TraceStore::runOf(int32_t i) const {
    // Reads mostly walk forward: try the last run found and its successor first.
    const size_t n = runs_.size();
    // Precondition: i is held, so runs_[runFront_].start <= i and some live run covers i.
    if (hint_ < runFront_ || hint_ >= n) hint_ = runFront_;
    auto fits = [&](size_t k) { return runs_[k].start <= i && (k + 1 == n || runs_[k + 1].start > i); };
    if (fits(hint_)) return runs_[hint_];
    if (hint_ + 1 < n && fits(hint_ + 1)) return runs_[++hint_];
    // upper_bound finds the first run starting after i; the run before it covers i.
    const auto it = std::upper_bound(runs_.begin() + static_cast<std::ptrdiff_t>(runFront_), runs_.end(), i,
                                     [](int32_t v, const Run& r) { return v < r.start; });
    hint_ = static_cast<size_t>(it - runs_.begin()) - 1;
    return runs_[hint_];
}

byteRecord* TraceStore::editable(int32_t i) {
    // Only one byte can be handed out, so any earlier one is written back before at(i) reads
    // storage.
    sync();
    if (!holds(i)) return nullptr;
    edit_ = at(i);
    editIndex_ = i;
    return &edit_;
}

void TraceStore::commit() {
    const int32_t i = editIndex_;
    // Cleared first, so a byte discarded meanwhile is simply dropped.
    editIndex_ = -1;
    if (!holds(i)) return;
    // Only value, direction and error bits return; time and position changes in the record are not
    // kept.
    values_[slot(i)] = edit_.binaryV;
    flags_[slot(i)] = packFlags(edit_.dir, edit_.errorBits);
}

byteRecord TraceStore::at(int32_t i) const {
    // The handed-out record wins over storage until commit.
    if (i >= 0 && i == editIndex_) return edit_;
    byteRecord r;
    if (!holds(i)) return r;
    const size_t k = slot(i);
    const Run& run = runOf(i);
    r.btime = run.btime;
    // Example: run {start 0, delta 10} gives byte 2 the position 12.
    r.trapFileIdx = i + run.positionDelta;
    r.dir = static_cast<directionType>(flags_[k] & 3);
    r.errorBits = static_cast<uint8_t>(flags_[k] >> 2);
    r.binaryV = values_[k];
    return r;
}

void TraceStore::pushRun(int32_t start, int32_t btime, int32_t delta) {
    // A last run counts only when it is still live.
    if (runs_.size() > runFront_) {
        const Run& last = runs_.back();
        // Same time and offset: the new byte just extends the last run, so records at positions
        // 10, 11, 12 with one time form a single run.
        if (last.btime == btime && last.positionDelta == delta) return;
        // A run that never got a byte, such as the one after assignZeros(0), is replaced rather
        // than kept empty.
        if (last.start == start) {
            runs_.back() = {start, btime, delta};
            return;
        }
    }
    runs_.push_back({start, btime, delta});
}

void TraceStore::append(const byteRecord& r) {
    pushRun(end_, r.btime, r.trapFileIdx - end_);
    values_.push_back(r.binaryV);
    flags_.push_back(packFlags(r.dir, r.errorBits));
    ++end_;
}

void TraceStore::appendPacket(const uint8_t* payload, int32_t n, directionType firstDir, uint8_t firstBits,
                              int32_t btime) {
    if (n <= 0) return;
    // Delta 0 makes each byte's trace position equal its index.
    pushRun(end_, btime, 0);
    values_.insert(values_.end(), payload, payload + n);
    flags_.push_back(packFlags(firstDir, firstBits));
    flags_.insert(flags_.end(), static_cast<size_t>(n - 1), packFlags(U, 0));
    end_ += n;
}

void TraceStore::assignZeros(int32_t n) {
    clear();
    n = std::max(n, 0);
    values_.assign(static_cast<size_t>(n), 0);
    flags_.assign(static_cast<size_t>(n), packFlags(U, 0));
    runs_.push_back({0, 0, 0});
    end_ = n;
}

void TraceStore::clear() {
    editIndex_ = -1;
    values_.clear();
    flags_.clear();
    runs_.clear();
    front_ = runFront_ = hint_ = 0;
    base_ = end_ = 0;
    directionIdx = 0;
}

void TraceStore::reserve(size_t bytes) {
    values_.reserve(bytes);
    flags_.reserve(bytes);
}

void TraceStore::setValue(int32_t i, uint8_t v) {
    if (i >= 0 && i == editIndex_) edit_.binaryV = v;
    if (holds(i)) values_[slot(i)] = v;
}

void TraceStore::setDir(int32_t i, directionType d) {
    if (i >= 0 && i == editIndex_) edit_.dir = d;
    if (holds(i)) {
        uint8_t& f = flags_[slot(i)];
        f = static_cast<uint8_t>((f & ~3) | (d & 3));
    }
}

void TraceStore::setErrorBits(int32_t i, uint8_t bits) {
    if (i >= 0 && i == editIndex_) edit_.errorBits = static_cast<uint8_t>(bits & 0x3F);
    if (holds(i)) {
        uint8_t& f = flags_[slot(i)];
        f = packFlags(static_cast<directionType>(f & 3), bits);
    }
}

// Committing first writes a pending edit before compaction can shift slots.
void TraceStore::discardBefore(int32_t i) {
    sync();
    i = std::min(i, end_);
    if (i <= base_) return;
    front_ += static_cast<size_t>(i - base_);
    base_ = i;
    while (runFront_ + 1 < runs_.size() && runs_[runFront_ + 1].start <= i) ++runFront_;
    compact();
}

void TraceStore::compact() {
    // Drop the forgotten front once it outweighs what is held.
    if (front_ >= 65536 && front_ * 2 >= values_.size()) {
        values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(front_));
        flags_.erase(flags_.begin(), flags_.begin() + static_cast<std::ptrdiff_t>(front_));
        front_ = 0;
    }
    if (runFront_ >= 4096 && runFront_ * 2 >= runs_.size()) {
        runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(runFront_));
        // The hint keeps pointing at the same run after the shift.
        hint_ = hint_ >= runFront_ ? hint_ - runFront_ : 0;
        runFront_ = 0;
    }
}

size_t TraceStore::memoryBytes() const {
    // Counts capacity, so reserved but unused space is included.
    return values_.capacity() + flags_.capacity() + runs_.capacity() * sizeof(Run);
}

}  // namespace pex
