// The "Parsed" page view: paints the output model directly, laying out only
// the lines on screen. Query colour, the three marker styles, background
// ranges, caret, selection and copy. Also used read-only for very large
// "Un-Parsed" pages.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"
#include "core/page.h"

namespace pex::app {

// Lines the view shows. Positions inside a line are byte offsets into its UTF-8 text.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int32_t lineCount() const = 0;
    virtual std::string_view line(int32_t i) const = 0;
    // Bytes of the longest line (at least): the width the view scrolls over.
    virtual size_t widestLine() const {
        size_t w = 0;
        for (int32_t i = 0; i < lineCount(); ++i) w = std::max(w, line(i).size());
        return w;
    }
};

// The lines of a page of the model ("Parsed" or "Un-Parsed").
template <typename Page>
class PageSource : public LineSource {
public:
    explicit PageSource(const Page& page) : page_(page) {}
    int32_t lineCount() const override { return page_.lineCount(); }
    std::string_view line(int32_t i) const override { return page_.line(i); }
    // A page of compressed blocks knows its widest line without expanding them.
    size_t widestLine() const override {
        if constexpr (requires { page_.widestLine(); }) return page_.widestLine();
        else return LineSource::widestLine();
    }

private:
    const Page& page_;
};
using OutputPageSource = PageSource<OutputPage>;
using UnparsedPageSource = PageSource<UnparsedPage>;

class StringListSource : public LineSource {
public:
    explicit StringListSource(const std::vector<std::string>& lines) : lines_(lines) {}
    int32_t lineCount() const override { return static_cast<int32_t>(lines_.size()); }
    std::string_view line(int32_t i) const override { return lines_[static_cast<size_t>(i)]; }

private:
    const std::vector<std::string>& lines_;
};

struct TextPos {
    int32_t line = 0;
    int32_t offset = 0;  // byte offset in the line text
    bool operator==(const TextPos& o) const { return line == o.line && offset == o.offset; }
    bool operator<(const TextPos& o) const { return line < o.line || (line == o.line && offset < o.offset); }
};

// A highlighted cell drawn over the page's own ranges (byte inspector).
struct Highlight {
    int32_t line;
    int32_t first;  // byte offsets, inclusive
    int32_t last;
};

class ParsedView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ParsedView(QWidget* parent = nullptr);

    // The page whose ranges are drawn (may be null) and the lines shown.
    void setSource(const LineSource* source, const OutputPage* page);
    const LineSource* source() const { return source_; }
    // Call after the model changed (a decode run, new ranges).
    void modelChanged();
    void setColors(const ColorSettings& colors);
    const ColorSettings& colors() const { return colors_; }
    void setPageFont(const QFont& font);
    QFont pageFont() const { return font_; }

    TextPos caret() const { return caret_; }
    // Caret column as a character index of the line, markers included.
    int32_t caretCharColumn() const;
    void setCaret(TextPos p, bool keepAnchor = false);
    // Caret at a visible column (markers skipped) of a line.
    void setCaretColumn(int32_t line, int32_t visibleColumn, bool keepAnchor = false);
    void ensureCaretVisible();

    bool hasSelection() const { return !(anchor_ == caret_); }
    TextPos selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    TextPos selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    void selectAll();
    void clearSelection();
    // Selected text without marker characters, lines joined by "\n".
    std::string selectedPlainText() const;

    void setHighlights(std::vector<Highlight> h);
    const std::vector<Highlight>& highlights() const { return highlights_; }

    int32_t firstVisibleLine() const;
    int32_t visibleLineCount() const;
    int lineHeight() const { return lineHeight_; }
    int charWidth() const { return charWidth_; }
    // Where a visible column of a line is drawn, in viewport coordinates.
    QPoint cellOrigin(int32_t line, int32_t visibleColumn) const;

    // Visible column of a byte offset, and the byte offset of a visible column.
    static int32_t visibleColumnOf(std::string_view text, int32_t offset);
    static int32_t offsetOfColumn(std::string_view text, int32_t visibleColumn);
    // Byte offset of a character index (markers counted), and back.
    static int32_t offsetOfCharIndex(std::string_view text, int32_t charIndex);
    static int32_t charIndexOf(std::string_view text, int32_t offset);

signals:
    void caretMoved(int32_t line, int32_t charColumn);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int32_t lineCount() const { return source_ ? source_->lineCount() : 0; }
    std::string_view lineText(int32_t i) const { return source_->line(i); }
    void updateMetrics();
    void updateScrollBars();
    TextPos posAt(const QPoint& p) const;
    void moveCaret(TextPos p, bool keepAnchor);
    void paintLine(QPainter& p, int32_t line, int y);

    const LineSource* source_ = nullptr;
    const OutputPage* page_ = nullptr;
    std::vector<uint32_t> rangeOrder_;  // page ranges sorted by line
    int32_t maxLineBytes_ = 0;
    ColorSettings colors_;
    QFont font_, boldFont_, altFont_;
    int lineHeight_ = 16, charWidth_ = 8, ascent_ = 12;
    TextPos caret_, anchor_;
    std::vector<Highlight> highlights_;
    bool caretShown_ = false;
};

}  // namespace pex::app
