// Trace in, page out: helpers shared by the decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/session.h"
#include "core/textdriver.h"
#include "core/writers.h"
#include "protocols/registry.h"
#include "shell/commands.h"

namespace pex::test {

// The "Parsed" page of a session as plain lines (markers removed).
inline std::vector<std::string> pageLines(const Session& s) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i) out.push_back(OutputPage::plainText(s.parsed.line(i)));
    return out;
}

// Plain texts of the match-marked lines.
inline std::vector<std::string> markedLines(const Session& s) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
        if (s.parsed.line(i).find(markEmphasis) != std::string_view::npos)
            out.push_back(OutputPage::plainText(s.parsed.line(i)));
    return out;
}

// Decodes text lines with the given protocol; options may be set beforehand on the session.
inline void decodeText(Session& s, supported_protocols p, const std::string& text) {
    s.selectedProtocol = p;
    s.unparsed.lines = splitTextLines(text);
    s.LoadedFileType = filetypeUNKNOWN;
    ASSERT_TRUE(decode(s)) << "no decoder for protocol " << static_cast<int>(p);
}

// Compares pages line by line and names the first differing line.
inline void expectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                        const std::string& caseName = "") {
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << caseName << ": first difference at line " << i + 1 << "\n  actual:   [" << actual[i]
                          << "]\n  expected: [" << expected[i] << "]";
            return;
        }
    }
    EXPECT_EQ(actual.size(), expected.size()) << caseName << ": line counts differ";
}

// Page lines put together from pieces.
inline std::vector<std::string> joinLines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Every byte of the input is shown exactly once on the page, decoded or extraneous
// (extraneous lines count among the non-query bytes).
inline void expectEveryByteShownOnce(const Session& s, const std::string& caseName) {
    EXPECT_EQ(s.parseStats.protoBytes[Q] + s.parseStats.protoBytes[R], s.parseStats.totalBytes) << caseName;
}

// A trace in and the page it gives.
struct PageCase {
    std::string name;
    std::string trace;
    std::vector<std::string> expected;
};

// Decodes the case's trace with the protocol, compares the page and checks
// that every byte is shown once.
inline void expectPage(Session& s, supported_protocols p, const PageCase& c) {
    decodeText(s, p, c.trace);
    expectLines(pageLines(s), c.expected, c.name);
    expectEveryByteShownOnce(s, c.name);
}

// Number of lines that contain the text.
inline size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

// Decodes a file of examples/ with the protocol and default options.
inline std::vector<std::string> decodeExample(Session& s, supported_protocols p, const std::string& file) {
    EXPECT_TRUE(loadFile(s, std::string(PEX_SOURCE_DIR) + "/examples/" + file)) << file;
    selectProtocol(s, p);
    EXPECT_TRUE(decode(s)) << file;
    return pageLines(s);
}

// Right-trimmed copy of each line (for comparisons that ignore column padding).
inline std::vector<std::string> rtrimmed(std::vector<std::string> lines) {
    for (auto& l : lines)
        while (!l.empty() && l.back() == ' ') l.pop_back();
    return lines;
}

}  // namespace pex::test
