// The "Parsed" page written out: plain text (markers removed), HTML and RTF
// (colours, backgrounds and the three line styles kept). Each writer takes
// the page line by line, so a page can be written while it is decoded.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "core/options.h"
#include "core/page.h"

namespace pex {

struct PageFont {
    std::string name = "Lucida Console";
    int pointSize = 10;
};

enum class PageFormat { Text, Html, Rtf };

// Writes the document head when made, one piece per line, and the document
// end at finish (which also flushes what is buffered).
class PageWriter : public LineSink {
public:
    virtual void finish() = 0;
};
std::unique_ptr<PageWriter> makePageWriter(PageFormat format, std::ostream& out, const ColorSettings& colors,
                                           const PageFont& font = {});

// A whole page through a writer.
void writePage(const OutputPage& page, PageWriter& writer);

void writePlainText(const OutputPage& page, std::ostream& out);
void writeHtml(const OutputPage& page, const ColorSettings& colors, std::ostream& out, const PageFont& font = {});
void writeRtf(const OutputPage& page, const ColorSettings& colors, std::ostream& out, const PageFont& font = {});

// The same, as one text (for the clipboard and small pages).
std::string writePlainText(const OutputPage& page);
std::string writeHtml(const OutputPage& page, const ColorSettings& colors, const PageFont& font = {});
std::string writeRtf(const OutputPage& page, const ColorSettings& colors, const PageFont& font = {});

}  // namespace pex
