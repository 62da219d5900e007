// The "Parsed" page written out: plain text (markers removed), HTML and RTF
// (colours, backgrounds and the three line styles kept).
#pragma once

#include <iosfwd>
#include <string>

#include "core/options.h"
#include "core/page.h"

namespace pex {

struct PageFont {
    std::string name = "Lucida Console";
    int pointSize = 10;
};

void writePlainText(const OutputPage& page, std::ostream& out);
void writeHtml(const OutputPage& page, const ColorSettings& colors, std::ostream& out, const PageFont& font = {});
void writeRtf(const OutputPage& page, const ColorSettings& colors, std::ostream& out, const PageFont& font = {});

// The same, as one text (for the clipboard and small pages).
std::string writePlainText(const OutputPage& page);
std::string writeHtml(const OutputPage& page, const ColorSettings& colors, const PageFont& font = {});
std::string writeRtf(const OutputPage& page, const ColorSettings& colors, const PageFont& font = {});

}  // namespace pex
