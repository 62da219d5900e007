#include "core/page.h"

#include <algorithm>

namespace pex {

std::string_view OutputPage::line(int32_t i) const {
    const size_t k = static_cast<size_t>(i);
    const uint64_t begin = starts_[k];
    const uint64_t end = k + 1 < starts_.size() ? starts_[k + 1] : text_.size();
    return std::string_view(text_).substr(begin, end - begin);
}

int32_t OutputPage::append(std::string_view text, const rowRecord& ref) {
    starts_.push_back(text_.size());
    text_.append(text);
    rows_.push_back(ref);
    return static_cast<int32_t>(starts_.size()) - 1;
}

void OutputPage::removeRanges(BackgroundRole role) {
    ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                                 [role](const BackgroundRange& r) { return r.role == role; }),
                  ranges_.end());
}

void OutputPage::clear() {
    text_.clear();
    starts_.clear();
    rows_.clear();
    ranges_.clear();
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
