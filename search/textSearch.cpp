/*
 * Finds text in page lines without regard to case while skipping marker characters. Each line is
 * copied into a FoldedLine, which drops the bytes isSpecialChar flags, folds case and keeps each
 * remaining byte's offset in the stored line, so a hit found in folded text maps back to stored
 * offsets. findText scans line by line in either direction from a start position, and
 * textMatchLines lists every line that holds the text.
 */
#include "search/textSearch.h"

#include <algorithm>
#include <string>

#include "core/definitions.h"

namespace pex {

namespace {

// Upper-case ASCII and Latin-1 letters (U+00C0..U+00DE but U+00D7, in UTF-8
// C3 80..C3 9E) to lower case; byte lengths stay the same.
void foldCase(std::string& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c >= 'A' && c <= 'Z') {
            t[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < t.size()) {
            const auto d = static_cast<unsigned char>(t[i + 1]);
            // Adding 0x20 to the second byte maps C3 80 to C3 A0 and keeps the byte length the
            // same.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) t[i + 1] = static_cast<char>(d + 0x20);
            // Skips the second byte so it is not examined again as a lead byte.
            ++i;
        }
    }
}

// A line without its marker characters, case folded, with the stored offset of each byte.
struct FoldedLine {
    std::string text;
    std::vector<int32_t> raw;

    void set(std::string_view line) {
        text.clear();
        raw.clear();
        for (size_t i = 0; i < line.size(); ++i) {
            if (isSpecialChar(line[i])) continue;
            text.push_back(line[i]);
            raw.push_back(static_cast<int32_t>(i));
        }
        foldCase(text);
    }
    // First folded position whose stored offset is at or after offset.
    size_t positionOf(int32_t offset) const {
        return static_cast<size_t>(std::lower_bound(raw.begin(), raw.end(), offset) - raw.begin());
    }
    TextHit hit(int32_t line, size_t p, size_t n) const {
        // The length runs from the first matched byte to the last one in the stored line, so any
        // markers inside the match are counted: raw offsets 3, 4 and 6 give offset 3 and length 4.
        return {line, raw[p], raw[p + n - 1] - raw[p] + 1};
    }
};

}  // namespace

std::optional<TextHit> findText(const LineAt& line, int32_t lineCount, std::string_view needle, int32_t fromLine,
                                int32_t fromOffset, bool forward) {
    if (needle.empty() || lineCount <= 0) return std::nullopt;
    std::string folded(needle);
    foldCase(folded);
    FoldedLine f;
    // Only fromLine is clamped; an offset past the end of the line makes positionOf return the
    // text length, so no match is found on that line.
    fromLine = std::clamp(fromLine, 0, lineCount - 1);
    if (forward) {
        for (int32_t l = fromLine; l < lineCount; ++l) {
            f.set(line(l));
            const size_t start = l == fromLine ? f.positionOf(fromOffset) : 0;
            const size_t p = f.text.find(folded, start);
            if (p != std::string::npos) return f.hit(l, p, folded.size());
        }
    } else {
        for (int32_t l = fromLine; l >= 0; --l) {
            f.set(line(l));
            size_t p;
            if (l == fromLine) {
                // A limit of 0 means no occurrence can start before the offset on this line;
                // otherwise rfind from limit - 1 only accepts occurrences that start before it.
                const size_t limit = f.positionOf(fromOffset);  // occurrences must start before it
                p = limit == 0 ? std::string::npos : f.text.rfind(folded, limit - 1);
            } else {
                p = f.text.rfind(folded);
            }
            if (p != std::string::npos) return f.hit(l, p, folded.size());
        }
    }
    return std::nullopt;
}

std::vector<int32_t> textMatchLines(const OutputPage& page, std::string_view needle) {
    std::vector<int32_t> out;
    if (needle.empty()) return out;
    std::string folded(needle);
    foldCase(folded);
    FoldedLine f;
    for (int32_t i = 0; i < page.lineCount(); ++i) {
        f.set(page.line(i));
        if (f.text.find(folded) != std::string::npos) out.push_back(i);
    }
    return out;
}

}  // namespace pex
