/*
 * A read-only, scrolling text view in a fixed-width grid. It draws UTF-8 lines from a LineSource,
 * with background ranges taken from an OutputPage. Lines carry in-band marker bytes
 * (isSpecialChar) that toggle query colour, bold or alternate italic and take no column. A TextPos
 * holds a byte offset, which is turned into a visible column for painting and hit-testing, and
 * into a character index for the caretMoved signal. The caret and the anchor bound the selection.
 * setSource or modelChanged must run whenever the source's lines or ranges change, since they
 * rebuild the range index, the scroll extents and the caret bounds.
 */
#include "app/ParsedView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "core/definitions.h"

namespace pex::app {

namespace {

// Byte count from a UTF-8 lead byte; a continuation or invalid byte counts as 1, so scans always
// advance.
int utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// Length of the character at offset i, never past the end.
int32_t charLen(std::string_view t, int32_t i) {
    const int32_t n = utf8Length(static_cast<unsigned char>(t[static_cast<size_t>(i)]));
    return std::min<int32_t>(n, static_cast<int32_t>(t.size()) - i);
}

// Takes 0xRRGGBB and ignores the top byte.
QColor rgb(uint32_t c) { return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                       static_cast<int>(c & 0xFF)); }

// White for any value outside the enum.
uint32_t roleColor(const ColorSettings& c, BackgroundRole role) {
    switch (role) {
        case BackgroundRole::TimestampQ: return c.TimestampBackgroundQ;
        case BackgroundRole::TimestampR: return c.TimestampBackgroundR;
        case BackgroundRole::Match: return c.SearchMatchBackground;
        case BackgroundRole::Error: return c.ErrorBackground;
        case BackgroundRole::Selected: return c.SelectedBackground;
    }
    return 0xFFFFFF;
}

}  // namespace

ParsedView::ParsedView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    setPageFont(QFont("Monospace"));
}

// Keeps only the pointers, so the source and page must stay valid while set.
void ParsedView::setSource(const LineSource* source, const OutputPage* page) {
    source_ = source;
    page_ = page;
    modelChanged();
}

// Builds rangeOrder_, the range indexes sorted by line, which paintLine searches with lower_bound.
// It also takes the widest line for the horizontal extent, resets a caret or anchor past the new
// end, and drops search highlights.
void ParsedView::modelChanged() {
    rangeOrder_.clear();
    if (page_) {
        const auto& ranges = page_->ranges();
        rangeOrder_.resize(ranges.size());
        for (uint32_t i = 0; i < rangeOrder_.size(); ++i) rangeOrder_[i] = i;
        // Ranges arrive in runs already ordered by line; a stable sort keeps "later paints over earlier".
        std::stable_sort(rangeOrder_.begin(), rangeOrder_.end(),
                         [&ranges](uint32_t a, uint32_t b) { return ranges[a].line < ranges[b].line; });
    }
    maxLineBytes_ = source_ ? static_cast<int32_t>(source_->widestLine()) : 0;
    const int32_t n = lineCount();
    if (caret_.line >= n || anchor_.line >= n) caret_ = anchor_ = TextPos{};
    highlights_.clear();
    updateScrollBars();
    viewport()->update();
}

void ParsedView::setColors(const ColorSettings& colors) {
    colors_ = colors;
    viewport()->update();
}

// Forces a fixed-pitch face. The alternate font flips italic, so an italic base font gives an
// upright alternate.
void ParsedView::setPageFont(const QFont& font) {
    font_ = font;
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
    boldFont_ = font_;
    boldFont_.setBold(true);
    altFont_ = font_;
    altFont_.setItalic(!font_.italic());
    updateMetrics();
    updateScrollBars();
    viewport()->update();
}

// charWidth_ is the rounded advance of 'M'. Each font then gets letter spacing equal to charWidth_
// minus its own fractional advance: an advance of 7.6 with charWidth_ 8 gets spacing 0.4.
void ParsedView::updateMetrics() {
    const QFontMetrics fm(font_);
    lineHeight_ = std::max(1, fm.height());
    charWidth_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    ascent_ = fm.ascent();
    // Every style keeps the same character grid: bold or italic faces (and the
    // fractional advance of the plain one) are spaced to exactly charWidth_.
    for (QFont* f : {&font_, &boldFont_, &altFont_}) {
        // Spacing is reset before measuring so the old adjustment is not counted in the advance.
        f->setLetterSpacing(QFont::AbsoluteSpacing, 0);
        const qreal advance = QFontMetricsF(*f).horizontalAdvance(QLatin1Char('M'));
        f->setLetterSpacing(QFont::AbsoluteSpacing, charWidth_ - advance);
    }
}

// The vertical scroll bar counts lines, not pixels.
int32_t ParsedView::firstVisibleLine() const { return verticalScrollBar()->value(); }

// At least 1, so an empty or tiny viewport still pages and divides safely.
int32_t ParsedView::visibleLineCount() const { return std::max(1, viewport()->height() / lineHeight_); }

// The vertical range is in lines: 100 lines with 30 visible gives 0..70. The horizontal range is
// in pixels, taking the widest line's byte count plus 2 as columns, and is computed in 64 bits so
// a very long line cannot overflow.
void ParsedView::updateScrollBars() {
    const int32_t n = lineCount();
    const int32_t page = visibleLineCount();
    verticalScrollBar()->setRange(0, std::max(0, n - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    const int64_t width = int64_t{maxLineBytes_ + 2} * charWidth_;
    horizontalScrollBar()->setRange(0, static_cast<int>(std::max<int64_t>(0, width - viewport()->width())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth_);
}

void ParsedView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// Every x position includes a 2-pixel left margin.
QPoint ParsedView::cellOrigin(int32_t line, int32_t visibleColumn) const {
    return QPoint(2 + visibleColumn * charWidth_ - horizontalScrollBar()->value(),
                  (line - firstVisibleLine()) * lineHeight_);
}

// Counts the characters before offset that are not markers; an offset past the end is clamped. For
// text of one marker then "ab", offset 3 gives column 2.
int32_t ParsedView::visibleColumnOf(std::string_view t, int32_t offset) {
    int32_t col = 0;
    const int32_t end = std::min<int32_t>(offset, static_cast<int32_t>(t.size()));
    for (int32_t i = 0; i < end;) {
        if (!isSpecialChar(t[static_cast<size_t>(i)])) ++col;
        i += charLen(t, i);
    }
    return col;
}

int32_t ParsedView::offsetOfColumn(std::string_view t, int32_t visibleColumn) {
    int32_t col = 0;
    const int32_t n = static_cast<int32_t>(t.size());
    int32_t i = 0;
    // Stop on the visible character of that column, past any markers before it.
    while (i < n) {
        if (!isSpecialChar(t[static_cast<size_t>(i)])) {
            if (col == visibleColumn) return i;
            ++col;
        }
        i += charLen(t, i);
    }
    // Past the last visible character: before trailing markers.
    int32_t end = n;
    while (end > 0 && isSpecialChar(t[static_cast<size_t>(end - 1)])) --end;
    return end;
}

// The byte offset of the n-th UTF-8 character, with markers counted as characters; it stops at the
// end of the text.
int32_t ParsedView::offsetOfCharIndex(std::string_view t, int32_t charIndex) {
    int32_t i = 0, k = 0;
    const int32_t n = static_cast<int32_t>(t.size());
    while (i < n && k < charIndex) {
        i += charLen(t, i);
        ++k;
    }
    return i;
}

// Markers count here, unlike visibleColumnOf; this is the column reported by caretMoved.
int32_t ParsedView::charIndexOf(std::string_view t, int32_t offset) {
    int32_t i = 0, k = 0;
    const int32_t end = std::min<int32_t>(offset, static_cast<int32_t>(t.size()));
    while (i < end) {
        i += charLen(t, i);
        ++k;
    }
    return k;
}

int32_t ParsedView::caretCharColumn() const {
    if (caret_.line >= lineCount()) return 0;
    return charIndexOf(lineText(caret_.line), caret_.offset);
}

// Paints one line past the visible page to cover a partly shown line; with no lines, last is −1
// and nothing is drawn.
void ParsedView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int32_t first = firstVisibleLine();
    const int32_t last = std::min(lineCount() - 1, first + visibleLineCount());
    for (int32_t line = first; line <= last; ++line) paintLine(p, line, (line - first) * lineHeight_);
}

void ParsedView::paintLine(QPainter& p, int32_t line, int y) {
    const std::string_view t = lineText(line);
    const int32_t n = static_cast<int32_t>(t.size());

    // The page's ranges on this line, in their original order.
    std::vector<const BackgroundRange*> ranges;
    if (page_) {
        const auto& all = page_->ranges();
        // rangeOrder_ is sorted by line, so this finds this line's ranges, in the order they
        // arrived.
        auto it = std::lower_bound(rangeOrder_.begin(), rangeOrder_.end(), line,
                                   [&all](uint32_t idx, int32_t l) { return all[idx].line < l; });
        for (; it != rangeOrder_.end() && all[*it].line == line; ++it) ranges.push_back(&all[*it]);
    }
    const TextPos selFrom = selectionStart(), selTo = selectionEnd();
    const bool anySel = hasSelection() && line >= selFrom.line && line <= selTo.line;
    const int32_t selFirst = anySel && line == selFrom.line ? selFrom.offset : 0;
    // The end is exclusive. A middle line uses n + 1 to take every byte, and a line outside the
    // selection gets 0.
    const int32_t selLast = anySel && line == selTo.line ? selTo.offset : (anySel ? n + 1 : 0);  // exclusive
    const int hoff = horizontalScrollBar()->value();
    const int vw = viewport()->width();

    struct Style {
        bool query = false, emphasis = false, alt = false, selected = false;
        // 0xFFFFFFFF cannot be a colour value here, because colours use only the low 24 bits.
        uint32_t bg = 0xFFFFFFFF;  // none
        bool operator==(const Style& o) const {
            return query == o.query && emphasis == o.emphasis && alt == o.alt && selected == o.selected && bg == o.bg;
        }
    };
    Style state, runStyle;
    QString run;
    int32_t runCol = 0, col = 0;
    // Draws only a run that touches the viewport. The selection fill wins over any background,
    // bold wins over the alternate font, and the text colour is MasterColor inside query marks and
    // RemoteColor elsewhere.
    auto flush = [&] {
        if (run.isEmpty()) return;
        const int x = 2 + runCol * charWidth_ - hoff;
        const int w = static_cast<int>(run.size()) * charWidth_;
        if (x + w >= 0 && x <= vw) {
            const QRect r(x, y, w, lineHeight_);
            if (runStyle.selected) p.fillRect(r, palette().color(QPalette::Highlight));
            else if (runStyle.bg != 0xFFFFFFFF) p.fillRect(r, rgb(runStyle.bg));
            p.setFont(runStyle.emphasis ? boldFont_ : runStyle.alt ? altFont_ : font_);
            p.setPen(runStyle.selected ? palette().color(QPalette::HighlightedText)
                                       : rgb(runStyle.query ? colors_.MasterColor : colors_.RemoteColor));
            p.drawText(x, y + ascent_, run);
        }
        run.clear();
    };
    for (int32_t i = 0; i < n;) {
        const char c = t[static_cast<size_t>(i)];
        const int32_t len = charLen(t, i);
        // Markers only toggle the style state; they draw nothing and take no column.
        if (isSpecialChar(c)) {
            if (c == markQuery) state.query = !state.query;
            else if (c == markEmphasis) state.emphasis = !state.emphasis;
            else if (c == markAltFont) state.alt = !state.alt;
            i += len;
            continue;
        }
        Style st = state;
        // Range bounds are inclusive byte offsets, and a negative lastCol means up to the end of
        // the line. A later range paints over an earlier one.
        for (const BackgroundRange* r : ranges) {
            const int32_t lastCol = r->lastCol < 0 ? n : r->lastCol;
            if (i >= r->firstCol && i <= lastCol) st.bg = roleColor(colors_, r->role);
        }
        // A search highlight overrides any page range on the same byte.
        for (const Highlight& h : highlights_)
            if (h.line == line && i >= h.first && i <= h.last) st.bg = colors_.SelectedBackground;
        st.selected = anySel && i >= selFirst && i < selLast;
        // A new run starts whenever any part of the style changes.
        if (!(st == runStyle) && !run.isEmpty()) flush();
        if (run.isEmpty()) {
            runStyle = st;
            runCol = col;
        }
        // control characters (C0 and C1) take their column as a blank
        const QString ch = QString::fromUtf8(t.data() + i, len);
        if (static_cast<unsigned char>(c) < 0x20 || (!ch.isEmpty() && ch[0].category() == QChar::Other_Control))
            run.append(QLatin1Char(' '));
        else
            run.append(ch);
        ++col;
        i += len;
    }
    flush();
    // The line break of a selection that goes on to the next line.
    if (anySel && line < selTo.line)
        p.fillRect(QRect(2 + col * charWidth_ - hoff, y, charWidth_, lineHeight_), palette().color(QPalette::Highlight));
    // The 2-pixel caret is drawn only while the view has focus.
    if (line == caret_.line && caretShown_) {
        const int x = 2 + visibleColumnOf(t, caret_.offset) * charWidth_ - hoff;
        p.fillRect(QRect(x, y, 2, lineHeight_), QColor(Qt::black));
    }
}

// Rounds to the nearest column boundary: with charWidth_ 8, x = 13 gives (13 + 4) / 8 = column 2.
// Points above or below the text clamp to the first or last line.
TextPos ParsedView::posAt(const QPoint& pt) const {
    if (lineCount() == 0) return {};
    int32_t line = firstVisibleLine() + std::max(0, pt.y()) / lineHeight_;
    line = std::clamp<int32_t>(line, 0, lineCount() - 1);
    const int x = pt.x() - 2 + horizontalScrollBar()->value();
    const int32_t col = std::max(0, (x + charWidth_ / 2) / charWidth_);
    return {line, offsetOfColumn(lineText(line), col)};
}

// Only the line is clamped; the offset is used as given.
void ParsedView::setCaret(TextPos pos, bool keepAnchor) {
    if (lineCount() == 0) pos = {};
    else pos.line = std::clamp<int32_t>(pos.line, 0, lineCount() - 1);
    moveCaret(pos, keepAnchor);
}

void ParsedView::setCaretColumn(int32_t line, int32_t visibleColumn, bool keepAnchor) {
    if (lineCount() == 0) return setCaret({}, keepAnchor);
    line = std::clamp<int32_t>(line, 0, lineCount() - 1);
    setCaret({line, offsetOfColumn(lineText(line), visibleColumn)}, keepAnchor);
}

// caretMoved is sent when the caret moves, and also on every move that resets the anchor, even to
// the same place.
void ParsedView::moveCaret(TextPos pos, bool keepAnchor) {
    const bool moved = !(pos == caret_);
    caret_ = pos;
    if (!keepAnchor) anchor_ = pos;
    ensureCaretVisible();
    viewport()->update();
    if (moved || !keepAnchor) emit caretMoved(caret_.line, caretCharColumn());
}

// Scrolls by whole lines, and horizontally keeps two columns of room to the right of the caret.
void ParsedView::ensureCaretVisible() {
    const int32_t first = firstVisibleLine();
    const int32_t page = visibleLineCount();
    if (caret_.line < first) verticalScrollBar()->setValue(caret_.line);
    else if (caret_.line >= first + page) verticalScrollBar()->setValue(caret_.line - page + 1);
    if (caret_.line < lineCount()) {
        const int x = visibleColumnOf(lineText(caret_.line), caret_.offset) * charWidth_;
        const int h = horizontalScrollBar()->value();
        if (x < h) horizontalScrollBar()->setValue(x);
        else if (x + 2 * charWidth_ > h + viewport()->width())
            horizontalScrollBar()->setValue(x + 2 * charWidth_ - viewport()->width());
    }
}

// Moves neither the scroll position nor the caret signal; the caret goes to the last line's end.
void ParsedView::selectAll() {
    if (lineCount() == 0) return;
    anchor_ = {0, 0};
    const int32_t last = lineCount() - 1;
    caret_ = {last, static_cast<int32_t>(lineText(last).size())};
    viewport()->update();
}

void ParsedView::clearSelection() {
    anchor_ = caret_;
    viewport()->update();
}

// Works on bytes, drops marker bytes, and joins lines with '\n'.
std::string ParsedView::selectedPlainText() const {
    std::string out;
    if (!hasSelection()) return out;
    const TextPos a = selectionStart(), b = selectionEnd();
    for (int32_t line = a.line; line <= b.line; ++line) {
        const std::string_view t = lineText(line);
        const size_t from = line == a.line ? static_cast<size_t>(a.offset) : 0;
        const size_t to = line == b.line ? std::min(t.size(), static_cast<size_t>(b.offset)) : t.size();
        for (size_t i = from; i < to; ++i)
            if (!isSpecialChar(t[i])) out.push_back(t[i]);
        if (line < b.line) out.push_back('\n');
    }
    return out;
}

void ParsedView::setHighlights(std::vector<Highlight> h) {
    highlights_ = std::move(h);
    viewport()->update();
}

// Moves in visible columns, and Shift extends the selection. Left at column 0 goes to the end of
// the previous line (maxInt32 clamps to its column count), and Right at the end goes to the next
// line. Up, Down and the page keys rely on setCaretColumn to clamp the line. Other keys go to the
// base class.
void ParsedView::keyPressEvent(QKeyEvent* e) {
    if (lineCount() == 0) return QAbstractScrollArea::keyPressEvent(e);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const std::string_view t = lineText(caret_.line);
    const int32_t col = visibleColumnOf(t, caret_.offset);
    const int32_t lineCols = visibleColumnOf(t, static_cast<int32_t>(t.size()));
    const int32_t last = lineCount() - 1;
    switch (e->key()) {
        case Qt::Key_Left:
            if (col > 0) setCaretColumn(caret_.line, col - 1, shift);
            else if (caret_.line > 0)
                setCaretColumn(caret_.line - 1, visibleColumnOf(lineText(caret_.line - 1), maxInt32), shift);
            break;
        case Qt::Key_Right:
            if (col < lineCols) setCaretColumn(caret_.line, col + 1, shift);
            else if (caret_.line < last) setCaretColumn(caret_.line + 1, 0, shift);
            break;
        case Qt::Key_Up: setCaretColumn(caret_.line - 1, col, shift); break;
        case Qt::Key_Down: setCaretColumn(caret_.line + 1, col, shift); break;
        case Qt::Key_PageUp: setCaretColumn(caret_.line - visibleLineCount(), col, shift); break;
        case Qt::Key_PageDown: setCaretColumn(caret_.line + visibleLineCount(), col, shift); break;
        case Qt::Key_Home:
            if (ctrl) setCaretColumn(0, 0, shift);
            else setCaretColumn(caret_.line, 0, shift);
            break;
        case Qt::Key_End:
            if (ctrl) setCaretColumn(last, visibleColumnOf(lineText(last), maxInt32), shift);
            else setCaretColumn(caret_.line, lineCols, shift);
            break;
        default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}

void ParsedView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    moveCaret(posAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void ParsedView::mouseMoveEvent(QMouseEvent* e) {
    // Only a drag with the left button extends the selection from the anchor.
    if (!(e->buttons() & Qt::LeftButton)) return;
    moveCaret(posAt(e->position().toPoint()), true);
}

// Selects the run of bytes around the click that are neither spaces nor markers. A click on a
// space, a marker or past the end of the line selects nothing.
void ParsedView::mouseDoubleClickEvent(QMouseEvent* e) {
    const TextPos p = posAt(e->position().toPoint());
    if (lineCount() == 0) return;
    const std::string_view t = lineText(p.line);
    auto word = [&](int32_t i) {
        const char c = t[static_cast<size_t>(i)];
        return c != ' ' && !isSpecialChar(c);
    };
    int32_t a = p.offset, b = p.offset;
    const int32_t n = static_cast<int32_t>(t.size());
    if (a >= n || !word(a)) return;
    while (a > 0 && word(a - 1)) --a;
    while (b < n && word(b)) ++b;
    anchor_ = {p.line, a};
    moveCaret({p.line, b}, true);
}

// The caret is shown only while focused, so focus changes repaint it.
void ParsedView::focusInEvent(QFocusEvent* e) {
    caretShown_ = true;
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void ParsedView::focusOutEvent(QFocusEvent* e) {
    caretShown_ = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

}  // namespace pex::app
