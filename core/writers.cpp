#include "core/writers.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <vector>

namespace pex {

namespace {
// Collects output and hands it to the stream in pieces of about 64 KiB.
class Sink {
public:
    explicit Sink(std::ostream& out) : out_(out) {}
    ~Sink() { flush(); }
    std::string& buf() { return buf_; }
    void lineDone() {
        if (buf_.size() >= (size_t{1} << 16)) flush();
    }
    void flush() {
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }

private:
    std::ostream& out_;
    std::string buf_;
};
}  // namespace

void writePlainText(const OutputPage& page, std::ostream& stream) {
    Sink sink(stream);
    std::string& out = sink.buf();
    for (int32_t i = 0; i < page.lineCount(); ++i) {
        for (char c : page.line(i))
            if (!isSpecialChar(c)) out.push_back(c);
        out.push_back('\n');
        sink.lineDone();
    }
}

std::string writePlainText(const OutputPage& page) {
    std::ostringstream out;
    writePlainText(page, out);
    return out.str();
}

std::string writeHtml(const OutputPage& page, const ColorSettings& colors, const PageFont& font) {
    std::ostringstream out;
    writeHtml(page, colors, out, font);
    return out.str();
}

std::string writeRtf(const OutputPage& page, const ColorSettings& colors, const PageFont& font) {
    std::ostringstream out;
    writeRtf(page, colors, out, font);
    return out.str();
}

namespace {

// Style of one character run: the markers seen so far on the line and the background.
struct RunStyle {
    bool query = false;
    bool emphasis = false;
    bool altFont = false;
    int background = -1;  // BackgroundRole, or -1
    bool operator==(const RunStyle& o) const {
        return query == o.query && emphasis == o.emphasis && altFont == o.altFont && background == o.background;
    }
};

uint32_t roleColor(const ColorSettings& c, int role) {
    switch (static_cast<BackgroundRole>(role)) {
        case BackgroundRole::TimestampQ: return c.TimestampBackgroundQ;
        case BackgroundRole::TimestampR: return c.TimestampBackgroundR;
        case BackgroundRole::Match: return c.SearchMatchBackground;
        case BackgroundRole::Error: return c.ErrorBackground;
        case BackgroundRole::Selected: return c.SelectedBackground;
    }
    return 0xFFFFFF;
}

// Walks every line as runs of equally styled visible text. Later ranges paint over earlier ones.
template <typename OnRun, typename OnLineEnd>
void forEachRun(const OutputPage& page, OnRun onRun, OnLineEnd onLineEnd) {
    std::vector<const BackgroundRange*> ranges;
    for (const auto& r : page.ranges()) ranges.push_back(&r);
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const BackgroundRange* a, const BackgroundRange* b) { return a->line < b->line; });
    size_t next = 0;
    std::vector<const BackgroundRange*> lineRanges;
    for (int32_t i = 0; i < page.lineCount(); ++i) {
        lineRanges.clear();
        while (next < ranges.size() && ranges[next]->line < i) ++next;
        for (size_t k = next; k < ranges.size() && ranges[k]->line == i; ++k) lineRanges.push_back(ranges[k]);
        const std::string_view text = page.line(i);
        RunStyle style, runStyle;
        std::string run;
        for (size_t col = 0; col < text.size(); ++col) {
            const char c = text[col];
            if (c == markQuery) { style.query = !style.query; continue; }
            if (c == markEmphasis) { style.emphasis = !style.emphasis; continue; }
            if (c == markAltFont) { style.altFont = !style.altFont; continue; }
            if (isSpecialChar(c)) continue;
            style.background = -1;
            for (const auto* r : lineRanges) {
                const int32_t last = r->lastCol < 0 ? static_cast<int32_t>(text.size()) : r->lastCol;
                if (static_cast<int32_t>(col) >= r->firstCol && static_cast<int32_t>(col) <= last)
                    style.background = static_cast<int>(r->role);
            }
            if (!run.empty() && !(style == runStyle)) {
                onRun(run, runStyle);
                run.clear();
            }
            runStyle = style;
            run.push_back(c);
        }
        if (!run.empty()) onRun(run, runStyle);
        onLineEnd();
    }
}

std::string htmlColor(uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

}  // namespace

void writeHtml(const OutputPage& page, const ColorSettings& colors, std::ostream& stream, const PageFont& font) {
    Sink sink(stream);
    std::string& out = sink.buf();
    out +=
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<title>PlusToHtml view</title>\n</head>\n<body>\n<pre><font face=\"" +
        font.name + "\" color=\"" + htmlColor(colors.RemoteColor) + "\">";
    forEachRun(
        page,
        [&](const std::string& run, const RunStyle& st) {
            std::string open, close;
            if (st.query) {
                open += "<font color=\"" + htmlColor(colors.MasterColor) + "\">";
                close = "</font>" + close;
            }
            if (st.background >= 0) {
                open += "<span style=\"background-color:" + htmlColor(roleColor(colors, st.background)) + "\">";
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
            out += open;
            for (char c : run) {
                if (c == '<') out += "&lt;";
                else if (c == '>') out += "&gt;";
                else if (c == '&') out += "&amp;";
                else out.push_back(c);
            }
            out += close;
        },
        [&] {
            out.push_back('\n');
            sink.lineDone();
        });
    out += "</font></pre>\n</body>\n</html>\n";
}

namespace {
void rtfColor(std::string& out, uint32_t rgb) {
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
            for (int k = 0; k < extra && i + 1 < run.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(run[++i]) & 0x3F);
            if (cp > 0xFFFF) cp = '?';
            out += "\\u" + std::to_string(static_cast<int16_t>(cp)) + "?";
        }
    }
}
}  // namespace

void writeRtf(const OutputPage& page, const ColorSettings& colors, std::ostream& stream, const PageFont& font) {
    // Colour table: 1 text, 2 query, 3.. the background roles in BackgroundRole order.
    Sink sink(stream);
    std::string& out = sink.buf();
    out += "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 " + font.name + ";}}\n{\\colortbl ;";
    rtfColor(out, colors.RemoteColor);
    rtfColor(out, colors.MasterColor);
    for (int role = 0; role <= static_cast<int>(BackgroundRole::Selected); ++role) rtfColor(out, roleColor(colors, role));
    out += "}\n\\f0\\fs" + std::to_string(font.pointSize * 2) + "\\cf1 ";
    forEachRun(
        page,
        [&](const std::string& run, const RunStyle& st) {
            out += "{";
            out += st.query ? "\\cf2" : "\\cf1";
            if (st.background >= 0) out += "\\highlight" + std::to_string(3 + st.background);
            if (st.emphasis) out += "\\b";
            if (st.altFont) out += "\\i";
            out += " ";
            rtfText(out, run);
            out += "}";
        },
        [&] {
            out += "\\par\n";
            sink.lineDone();
        });
    out += "}\n";
}

}  // namespace pex
