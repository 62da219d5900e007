/*
 * Writes an OutputPage as plain text, HTML or RTF through one PageWriter interface. writePage
 * groups the page's background ranges by line, calls line() once per held line and then finish().
 * Each writer collects output in a buffer that goes to the stream at about 64 KiB and at finish.
 * HTML and RTF write their header in the constructor and their closing text in end(), which
 * finish() runs before the last flush. forEachRun turns a line with marker characters and ranges
 * into styled runs for both rich formats.
 */
#include "core/writers.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <vector>

namespace pex {

namespace {

// Style of one character run: the markers seen so far on the line and the background.
struct RunStyle {
    // Each marker flag toggles on every occurrence of its marker character, so a second marker
    // ends the style.
    bool query = false;
    bool emphasis = false;
    bool altFont = false;
    int background = -1;  // BackgroundRole, or -1
    bool operator==(const RunStyle& o) const = default;
};

uint32_t roleColor(const ColorSettings& c, int role) {
    switch (static_cast<BackgroundRole>(role)) {
        case BackgroundRole::TimestampQ: return c.TimestampBackgroundQ;
        case BackgroundRole::TimestampR: return c.TimestampBackgroundR;
        case BackgroundRole::Match: return c.SearchMatchBackground;
        case BackgroundRole::Error: return c.ErrorBackground;
        case BackgroundRole::Selected: return c.SelectedBackground;
    }
    // Reached only for a number outside the listed roles.
    return 0xFFFFFF;
}

// Cuts a line into runs of equally styled visible text. Later ranges paint over earlier ones.
template <typename OnRun>
void forEachRun(std::string_view text, std::span<const BackgroundRange> ranges, OnRun onRun) {
    RunStyle style, runStyle;
    std::string run;
    for (size_t col = 0; col < text.size(); ++col) {
        const char c = text[col];
        // Markers change the style and are not output; other special characters are dropped
        // silently.
        if (c == markQuery) { style.query = !style.query; continue; }
        if (c == markEmphasis) { style.emphasis = !style.emphasis; continue; }
        if (c == markAltFont) { style.altFont = !style.altFont; continue; }
        if (isSpecialChar(c)) continue;
        style.background = -1;
        for (const auto& r : ranges) {
            // A negative lastCol extends the range to the end of the line. Columns count raw
            // characters, markers included.
            const int32_t last = r.lastCol < 0 ? static_cast<int32_t>(text.size()) : r.lastCol;
            if (static_cast<int32_t>(col) >= r.firstCol && static_cast<int32_t>(col) <= last)
                style.background = static_cast<int>(r.role);
        }
        // A run ends when the style changes. Example: "a", a query marker, then "bc" gives a plain
        // run "a" and a query run "bc".
        if (!run.empty() && !(style == runStyle)) {
            onRun(run, runStyle);
            run.clear();
        }
        runStyle = style;
        run.push_back(c);
    }
    if (!run.empty()) onRun(run, runStyle);
}

std::string htmlColor(uint32_t rgb) {
    char buf[16];
    // The mask keeps the colour to six hex digits.
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

void rtfColor(std::string& out, uint32_t rgb) {
    // One colortbl entry; the caller supplies the surrounding table group.
    out += "\\red" + std::to_string((rgb >> 16) & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
           std::to_string(rgb & 0xFF) + ";";
}

// Appends UTF-8 text with RTF escapes; characters above 127 as \uN?.
void rtfText(std::string& out, const std::string& run) {
    for (size_t i = 0; i < run.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(run[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            uint32_t cp = 0;
            int extra = 0;
            if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
            else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
            else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
            // Continuation bytes are read only while present, so a sequence cut at the end of the
            // string stops early.
            for (int k = 0; k < extra && i + 1 < run.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(run[++i]) & 0x3F);
            if (cp > 0xFFFF) cp = '?';
            out += "\\u" + std::to_string(static_cast<int16_t>(cp)) + "?";
        }
    }
}

// Collects output and hands it to the stream in pieces of about 64 KiB.
class BufferedWriter : public PageWriter {
public:
    explicit BufferedWriter(std::ostream& out) : out_(out) {}
    // end() adds the closing text before the last flush; the stream must outlive the writer.
    void finish() override {
        end();
        flush();
    }

protected:
    virtual void end() {}
    void lineDone() {
        // Flushing only between lines keeps each line whole in one write.
        if (buf_.size() >= (size_t{1} << 16)) flush();
    }
    void flush() {
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }
    std::string buf_;

private:
    std::ostream& out_;
};

class TextWriter final : public BufferedWriter {
public:
    using BufferedWriter::BufferedWriter;
    void line(int32_t, std::string_view text, const rowRecord&, std::span<const BackgroundRange>) override {
        size_t from = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (static_cast<unsigned char>(text[i]) < 32 && isSpecialChar(text[i])) {
                buf_.append(text.data() + from, i - from);
                from = i + 1;
            }
        buf_.append(text.data() + from, text.size() - from);
        buf_.push_back('\n');
        lineDone();
    }
};

class HtmlWriter final : public BufferedWriter {
public:
    HtmlWriter(std::ostream& out, const ColorSettings& colors, const PageFont& font)
        : BufferedWriter(out), colors_(colors) {
        // The outer font sets RemoteColor as the default text colour; end() closes it and the pre
        // block.
        buf_ +=
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n<html>\n<head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title>PlusToHtml view</title>\n</head>\n<body>\n<pre><font face=\"" +
            font.name + "\" color=\"" + htmlColor(colors.RemoteColor) + "\">";
    }
    void line(int32_t, std::string_view text, const rowRecord&, std::span<const BackgroundRange> ranges) override {
        forEachRun(text, ranges, [&](const std::string& run, const RunStyle& st) {
            std::string open, close;
            if (st.query) {
                open += "<font color=\"" + htmlColor(colors_.MasterColor) + "\">";
                // Closing tags are prepended, so they come out in reverse order of opening and
                // nest correctly.
                close = "</font>" + close;
            }
            if (st.background >= 0) {
                open += "<span style=\"background-color:" + htmlColor(roleColor(colors_, st.background)) + "\">";
                close = "</span>" + close;
            }
            if (st.emphasis) {
                open += "<b>";
                close = "</b>" + close;
            }
            if (st.altFont) {
                open += "<i>";
                close = "</i>" + close;
            }
            buf_ += open;
            // Escapes the three characters that would otherwise be read as markup.
            for (char c : run) {
                if (c == '<') buf_ += "&lt;";
                else if (c == '>') buf_ += "&gt;";
                else if (c == '&') buf_ += "&amp;";
                else buf_.push_back(c);
            }
            buf_ += close;
        });
        buf_.push_back('\n');
        lineDone();
    }

private:
    void end() override { buf_ += "</font></pre>\n</body>\n</html>\n"; }
    ColorSettings colors_;
};

class RtfWriter final : public BufferedWriter {
public:
    // Colour table: 1 text, 2 query, 3.. the background roles in BackgroundRole order.
    RtfWriter(std::ostream& out, const ColorSettings& colors, const PageFont& font) : BufferedWriter(out) {
        // The table starts with an empty entry, so RemoteColor is index 1, MasterColor 2, and role
        // r is 3 + r, matching the \highlight index below.
        buf_ += "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 " + font.name + ";}}\n{\\colortbl ;";
        rtfColor(buf_, colors.RemoteColor);
        rtfColor(buf_, colors.MasterColor);
        for (int role = 0; role <= static_cast<int>(BackgroundRole::Selected); ++role)
            rtfColor(buf_, roleColor(colors, role));
        // \fs takes half-points: point size 10 gives \fs20.
        buf_ += "}\n\\f0\\fs" + std::to_string(font.pointSize * 2) + "\\cf1 ";
    }
    void line(int32_t, std::string_view text, const rowRecord&, std::span<const BackgroundRange> ranges) override {
        forEachRun(text, ranges, [&](const std::string& run, const RunStyle& st) {
            // Each run is its own group, so its colour, bold and italic end with it.
            buf_ += "{";
            buf_ += st.query ? "\\cf2" : "\\cf1";
            if (st.background >= 0) buf_ += "\\highlight" + std::to_string(3 + st.background);
            if (st.emphasis) buf_ += "\\b";
            if (st.altFont) buf_ += "\\i";
            buf_ += " ";
            rtfText(buf_, run);
            buf_ += "}";
        });
        buf_ += "\\par\n";
        lineDone();
    }

private:
    void end() override { buf_ += "}\n"; }
};

}  // namespace

std::unique_ptr<PageWriter> makePageWriter(PageFormat format, std::ostream& out, const ColorSettings& colors,
                                           const PageFont& font) {
    switch (format) {
        case PageFormat::Html: return std::make_unique<HtmlWriter>(out, colors, font);
        case PageFormat::Rtf: return std::make_unique<RtfWriter>(out, colors, font);
        case PageFormat::Text: break;
    }
    // Text and any format not handled above get the plain text writer.
    return std::make_unique<TextWriter>(out);
}

void writePage(const OutputPage& page, PageWriter& writer) {
    std::vector<BackgroundRange> ranges = page.ranges();
    // A stable sort keeps the original order within a line, so later ranges still paint over
    // earlier ones in forEachRun.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const BackgroundRange& a, const BackgroundRange& b) { return a.line < b.line; });
    size_t next = 0;
    for (int32_t i = page.firstHeldLine(); i < page.lineCount(); ++i) {
        while (next < ranges.size() && ranges[next].line < i) ++next;
        size_t end = next;
        while (end < ranges.size() && ranges[end].line == i) ++end;
        writer.line(i, page.line(i), page.row(i), std::span<const BackgroundRange>(ranges.data() + next, end - next));
        next = end;
    }
    writer.finish();
}

void writePlainText(const OutputPage& page, std::ostream& out) {
    // Plain text ignores colours and font, so default values are passed.
    writePage(page, *makePageWriter(PageFormat::Text, out, {}));
}

void writeHtml(const OutputPage& page, const ColorSettings& colors, std::ostream& out, const PageFont& font) {
    writePage(page, *makePageWriter(PageFormat::Html, out, colors, font));
}

void writeRtf(const OutputPage& page, const ColorSettings& colors, std::ostream& out, const PageFont& font) {
    writePage(page, *makePageWriter(PageFormat::Rtf, out, colors, font));
}

namespace {
template <typename Write>
std::string toText(Write write) {
    // The string forms write into a memory stream and return its contents.
    std::ostringstream out;
    write(out);
    return out.str();
}
}  // namespace

std::string writePlainText(const OutputPage& page) {
    return toText([&](std::ostream& o) { writePlainText(page, o); });
}

std::string writeHtml(const OutputPage& page, const ColorSettings& colors, const PageFont& font) {
    return toText([&](std::ostream& o) { writeHtml(page, colors, o, font); });
}

std::string writeRtf(const OutputPage& page, const ColorSettings& colors, const PageFont& font) {
    return toText([&](std::ostream& o) { writeRtf(page, colors, o, font); });
}

}  // namespace pex
