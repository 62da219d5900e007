// The "Parsed" view: marker styles, background ranges at byte offsets,
// selection, caret movement and very long pages.
#include <QScrollBar>
#include <QtTest>

#include "app/ParsedView.h"

using namespace pex;
using namespace pex::app;

namespace {

// Thresholds for anti-aliased glyph pixels: isBluish accepts the query colour and isDark the
// ordinary text colour. Only some pixels of a glyph reach these values, so callers look for any
// passing pixel in a cell.
bool isBluish(QRgb p) { return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110; }
bool isDark(QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; }

// Members are built in declaration order, so page exists before source wraps it, and view is
// destroyed first, before the page it was given. Markers and the two-byte character make byte
// offsets, char indices and visible columns differ on these lines.
struct Fixture {
    OutputPage page;
    OutputPageSource source{page};
    ParsedView view;

    Fixture() {
        // The two \x03 bytes bracket the query text; the checks below expect them to hold bytes 0
        // and 6 but no visible column.
        page.append("\x03" "AB CD" "\x03", {});                                        // 0: query line
        page.append("12 34 56", {0, 3, R, false});                                      // 1: error on cell 2
        // Ranges are inclusive byte spans: bytes 3-4 of "12 34 56" are "34", painted at visible
        // columns 3 and 4 because this line has no markers.
        page.addRange({1, 3, 4, BackgroundRole::Error});
        page.append("12:00:00.000  ", {});                                              // 2: timestamp
        // An end of -1 runs the range to the end of the text: the 14 characters fill columns 0-13,
        // and column 15 stays white.
        page.addRange({2, 0, -1, BackgroundRole::TimestampQ});
        page.append("\x01" "comment " "\x01", {});                                      // 3: alternate font
        page.append("a\xC3\xA9 XY", {});                                                // 4: match on "XY" (bytes 4-5)
        // Bytes are a=0, é=1-2, space=3, X=4, Y=5, so the range lands on visible columns 3 and 4,
        // one less than its byte offsets.
        page.addRange({4, 4, 5, BackgroundRole::Match});
        view.resize(500, 200);
        view.setPageFont(QFont("DejaVu Sans Mono", 12));
        view.setSource(&source, &page);
    }
    QImage image() { return view.viewport()->grab().toImage(); }
    // Background sample at the top-left of a cell.
    QRgb bg(const QImage& img, int32_t line, int32_t col) {
        // Sampling inside the corner keeps off the cell border; the mask drops the alpha byte so
        // values compare with 0xRRGGBB settings.
        const QPoint p = view.cellOrigin(line, col) + QPoint(1, 1);
        return img.pixel(p) & 0xFFFFFF;
    }
    // Whether any pixel of the cells [from, to] of a line passes the test.
    template <typename Test>
    bool anyPixel(const QImage& img, int32_t line, int32_t from, int32_t to, Test test) {
        const QPoint a = view.cellOrigin(line, from);
        // The scan covers whole cells: with charWidth 10, cells 0-7 span 80 pixels from the origin
        // of cell 0, each lineHeight pixels tall.
        for (int x = a.x(); x < a.x() + (to - from + 1) * view.charWidth(); ++x)
            for (int y = a.y(); y < a.y() + view.lineHeight(); ++y)
                if (test(img.pixel(x, y))) return true;
        return false;
    }
};

}  // namespace

class ParsedViewTest : public QObject {
    Q_OBJECT
private slots:
    void backgroundsAndStyles() {
        Fixture f;
        // This view gets no setColors call, so the default ColorSettings hold the colours it is
        // expected to paint.
        const ColorSettings c;
        const QImage img = f.image();
        // error cell: visible columns 3-4 of line 1, neighbours untouched
        QCOMPARE(f.bg(img, 1, 3), c.ErrorBackground);
        QCOMPARE(f.bg(img, 1, 4), c.ErrorBackground);
        QCOMPARE(f.bg(img, 1, 0), 0xFFFFFFu);
        QCOMPARE(f.bg(img, 1, 5), 0xFFFFFFu);
        // timestamp line to the end of its text only
        QCOMPARE(f.bg(img, 2, 0), c.TimestampBackgroundQ);
        QCOMPARE(f.bg(img, 2, 13), c.TimestampBackgroundQ);
        QCOMPARE(f.bg(img, 2, 15), 0xFFFFFFu);
        // range columns are byte offsets: "XY" follows a two-byte character
        QCOMPARE(f.bg(img, 4, 2), 0xFFFFFFu);
        QCOMPARE(f.bg(img, 4, 3), c.SearchMatchBackground);
        QCOMPARE(f.bg(img, 4, 4), c.SearchMatchBackground);
        // query text in the query colour; the marker takes no column
        QVERIFY(f.anyPixel(img, 0, 0, 0, isBluish));
        QVERIFY(!f.anyPixel(img, 1, 0, 7, isBluish));
        QVERIFY(f.anyPixel(img, 1, 0, 0, isDark));
        QVERIFY(f.anyPixel(img, 3, 0, 6, isDark));
    }

    void colorsAndHighlights() {
        Fixture f;
        ColorSettings c;
        c.MasterColor = 0xFF0000;
        c.ErrorBackground = 0x00FF00;
        f.view.setColors(c);
        f.view.setHighlights({{1, 0, 1}});
        const QImage img = f.image();
        QCOMPARE(f.bg(img, 1, 3), 0x00FF00u);
        QCOMPARE(f.bg(img, 1, 0), c.SelectedBackground);
        QVERIFY(!f.anyPixel(img, 0, 0, 4, isBluish));
        QVERIFY(f.anyPixel(img, 0, 0, 0, [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }));
    }

    void selectionAndCopy() {
        Fixture f;
        f.view.setCaretColumn(0, 3);
        f.view.setCaretColumn(3, 4, true);
        QCOMPARE(f.view.selectedPlainText(), std::string("CD\n12 34 56\n12:00:00.000  \ncomm"));
        const QImage img = f.image();
        const QRgb hl = f.view.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
        QCOMPARE(f.bg(img, 1, 0), hl);
        QCOMPARE(f.bg(img, 0, 0), 0xFFFFFFu);
        f.view.selectAll();
        QCOMPARE(f.view.selectionStart(), (TextPos{0, 0}));
        QCOMPARE(f.view.selectionEnd(), (TextPos{4, 6}));
        f.view.clearSelection();
        QVERIFY(!f.view.hasSelection());
    }

    void caretKeys() {
        Fixture f;
        f.view.setFocus();
        f.view.setCaretColumn(0, 0);
        // TextPos columns are byte offsets, so visible column 0 of a marked line sits at byte 1.
        QCOMPARE(f.view.caret(), (TextPos{0, 1}));  // after the opening marker
        QCOMPARE(f.view.caretCharColumn(), 1);
        QTest::keyClick(&f.view, Qt::Key_End);
        QCOMPARE(f.view.caret(), (TextPos{0, 6}));  // before the closing marker
        QTest::keyClick(&f.view, Qt::Key_Right);
        QCOMPARE(f.view.caret(), (TextPos{1, 0}));
        QTest::keyClick(&f.view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&f.view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(f.view.selectedPlainText(), std::string("12"));
        QTest::keyClick(&f.view, Qt::Key_Down);
        QTest::keyClick(&f.view, Qt::Key_Down);
        QTest::keyClick(&f.view, Qt::Key_Down);
        QCOMPARE(f.view.caret(), (TextPos{4, 3}));  // visible column 2 is after "aé"
        QTest::keyClick(&f.view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(f.view.caret(), (TextPos{0, 1}));
    }

    void columnConversions_data() {
        // Each row holds a line's bytes, a visible column, its byte offset and its char index;
        // markers count as chars but take no visible column, and é counts as one char but two
        // bytes.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("visibleColumn");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("charIndex");
        QTest::newRow("plain") << QByteArray("01 02") << 3 << 3 << 3;
        QTest::newRow("after marker") << QByteArray("\x03" "01 02" "\x03") << 0 << 1 << 1;
        QTest::newRow("two markers") << QByteArray("\x03\x02" "01" "\x02\x03") << 1 << 3 << 3;
        QTest::newRow("line end before closing markers") << QByteArray("\x03" "01" "\x03") << 2 << 3 << 3;
        QTest::newRow("after two-byte char") << QByteArray("a\xC3\xA9" "b") << 2 << 3 << 2;
        QTest::newRow("past the end") << QByteArray("ab") << 9 << 2 << 2;
    }
    void columnConversions() {
        QFETCH(QByteArray, text);
        QFETCH(int, visibleColumn);
        QFETCH(int, offset);
        QFETCH(int, charIndex);
        const std::string_view t(text.constData(), size_t(text.size()));
        QCOMPARE(ParsedView::offsetOfColumn(t, visibleColumn), offset);
        QCOMPARE(ParsedView::charIndexOf(t, offset), charIndex);
        QCOMPARE(ParsedView::offsetOfCharIndex(t, charIndex), offset);
        // Mapping the offset back gives the visible column, clamped to the column that offset 99,
        // past every row's end, maps to, so the past-the-end row's column 9 is not expected back.
        QCOMPARE(ParsedView::visibleColumnOf(t, offset), std::min<int>(visibleColumn, ParsedView::visibleColumnOf(t, 99)));
    }

    void millionLinePage() {
        OutputPage page;
        // A million lines alternating between two texts, with an error range on every thousandth
        // line: 1000 ranges in all.
        for (int32_t i = 0; i < 1000000; ++i) {
            page.append(i % 2 ? "\x03" "01 03 00 00 00 0A C5 CD" "\x03" : "01 03 14 00 01 00 02", {i, 8, Q, false});
            if (i % 1000 == 0) page.addRange({i, 3, 4, BackgroundRole::Error});
        }
        OutputPageSource source(page);
        ParsedView view;
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setSource(&source, &page);
        // The scroll range counts lines: its maximum leaves the last visibleLineCount lines on the
        // final page.
        QCOMPARE(view.verticalScrollBar()->maximum(), 1000000 - view.visibleLineCount());
        view.setCaretColumn(999000, 3);
        QCOMPARE(view.firstVisibleLine() + view.visibleLineCount() - 1, 999000);
        // the error range of line 999000 is found among a thousand others
        const QImage img = view.viewport()->grab().toImage();
        const QPoint p = view.cellOrigin(999000, 4) + QPoint(1, 1);  // column 3 holds the caret
        QCOMPARE(img.pixel(p) & 0xFFFFFF, ColorSettings{}.ErrorBackground);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view.caret().line, 999999);
    }
};

QObject* makeParsedViewTest() { return new ParsedViewTest; }

#include "ParsedViewTest.moc"
