#include "core/page.h"

#include <algorithm>

namespace pex {

std::string_view OutputPage::line(int32_t i) const {
    const LineSpan& sp = spans_[static_cast<size_t>(i)];
    return std::string_view(chunks_[sp.chunk].get() + sp.offset, sp.length);
}

OutputPage::LineSpan OutputPage::store(std::string_view text) {
    if (chunks_.empty() || chunkUsed_ + text.size() > chunkCapacity_) {
        const size_t next = chunks_.empty() ? firstChunkSize : std::min(chunkCapacity_ * 2, maxChunkSize);
        chunkCapacity_ = std::max(next, text.size());
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkCapacity_));  // not zeroed: only written bytes are read
        chunkUsed_ = 0;
    }
    std::copy(text.begin(), text.end(), chunks_.back().get() + chunkUsed_);
    const LineSpan span{static_cast<uint32_t>(chunks_.size() - 1), static_cast<uint32_t>(chunkUsed_),
                        static_cast<uint32_t>(text.size())};
    chunkUsed_ += text.size();
    return span;
}

int32_t OutputPage::append(std::string_view text, const rowRecord& ref) {
    spans_.push_back(store(text));
    textBytes_ += text.size();
    rows_.push_back(ref);
    return static_cast<int32_t>(spans_.size()) - 1;
}

// The old text stays unused in its chunk; lines are replaced rarely.
void OutputPage::replaceText(int32_t i, std::string_view text) {
    LineSpan& sp = spans_[static_cast<size_t>(i)];
    textBytes_ = textBytes_ - sp.length + text.size();
    sp = store(text);
}

void OutputPage::removeRanges(BackgroundRole role) {
    ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                                 [role](const BackgroundRange& r) { return r.role == role; }),
                  ranges_.end());
}

void OutputPage::clear() {
    chunks_.clear();
    chunkUsed_ = chunkCapacity_ = textBytes_ = 0;
    spans_.clear();
    rows_.clear();
    ranges_.clear();
}

void OutputPage::truncate(int32_t lines) {
    if (lines < 0 || lines >= lineCount()) return;
    for (size_t i = static_cast<size_t>(lines); i < spans_.size(); ++i) textBytes_ -= spans_[i].length;
    const LineSpan& firstGone = spans_[static_cast<size_t>(lines)];
    if (firstGone.chunk + 1 == chunks_.size()) chunkUsed_ = firstGone.offset;
    spans_.resize(static_cast<size_t>(lines));
    rows_.resize(static_cast<size_t>(lines));
    ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                                 [lines](const BackgroundRange& r) { return r.line >= lines; }),
                  ranges_.end());
}

int OutputPage::leadingMarkers(std::string_view line) {
    int n = 0;
    for (size_t i = 0; i < 2 && i < line.size(); ++i)
        if (isSpecialChar(line[i])) ++n;
    return n;
}

std::string OutputPage::plainText(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (!isSpecialChar(c)) out.push_back(c);
    return out;
}

void UnparsedPage::add(std::string line) {
    if (MaxLines > 0 && lines.size() >= MaxLines) lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

}  // namespace pex
