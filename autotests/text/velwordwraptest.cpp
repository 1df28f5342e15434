// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "fixturefont.h"
#include "recordingpaintdevice.h"
#include "wordwrapreference.h"

#include <velwordwrap.h>
#include <velwordwrap_p.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

#include <optional>
#include <type_traits>
#include <utility>

// A drawn text item as "x,baseline 'text' pen", so that a failed comparison
// shows the whole drawing.
static QString describe(const DrawnText &item)
{
    // Only an opaque grey gets the short form. Without the alpha test a half transparent black
    // would read like a solid one; QColor(200, 0, 0, 128) becomes "#80c80000", alpha first.
    const QColor &c = item.pen;
    const QString pen = c.red() == c.green() && c.green() == c.blue() && c.alpha() == 255
        ? QStringLiteral("grey %1").arg(c.red())
        : c.name(QColor::HexArgb);
    // Text and pen go in through one arg() call, which replaces both markers in a single pass, so
    // a drawn text that itself contains something like %4 stays as it is.
    return QStringLiteral("%1,%2 '%3' %4").arg(item.position.x()).arg(item.position.y()).arg(item.text, pen);
}

static QStringList describe(const QVector<DrawnText> &items)
{
    QStringList lines;
    for (const DrawnText &item : items) {
        lines << describe(item);
    }
    return lines;
}

// "x,baseline 'text' grey N" for the expectations.
static QString item(int x, int y, const QString &text, int grey = 0)
{
    return describe({QPointF(x, y), text, QColor(grey, grey, grey)});
}

static const QString s_fiveWords = QStringLiteral("one two three four five");

// Ten right-to-left letters, the counterpart of "abcdefghij".
static const QString s_hebrew = QStringLiteral(u"\u05d0\u05d1\u05d2\u05d3\u05d4\u05d5\u05d6\u05d7\u05d8\u05d9");

// Characters that take more than one code unit, or more than one code point,
// for one character on screen.
static const QString s_boldA = QStringLiteral(u"\U0001d400"); // MATHEMATICAL BOLD CAPITAL A
static const QString s_eAcute = QStringLiteral(u"e\u0301"); // e and a combining acute accent

// Where the grapheme clusters of text start, by the toolkit's own finder:
// true at every such index and at the end.
static QVector<bool> graphemeBoundaries(const QString &text)
{
    QVector<bool> boundaries(int(text.size()) + 1, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // position() starts at 0, so the start is marked too, and toNextBoundary() answers -1 once the
    // end has been passed. For e, a combining acute and x the marks are true, false, true, true.
    for (auto at = finder.position(); at != -1; at = finder.toNextBoundary()) {
        boundaries[int(at)] = true;
    }
    return boundaries;
}

// Whether text[i] starts a combining mark, which belongs to the character
// before it.
static bool isCombiningMark(const QString &text, int i)
{
    uint u = text.at(i).unicode();
    // A mark beyond U+FFFF is stored as two units, and a lone surrogate has a category of its own,
    // so the pair is joined first: D834 DD65 becomes U+1D165, a combining mark. The index test
    // keeps a high surrogate at the end of the text from reading past it.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    }
    const QChar::Category category = QChar::category(u);
    // Joiners and Hangul vowels are not marks in this sense; a cluster split at one of those is
    // caught by the boundary check in clustersStayWhole() instead.
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing;
}

// Many test functions come in pairs: the slot ending in _data fills a table, and the one without
// the ending runs once per row. Layouts come from layout(), where a character cell is 7 x 10 px,
// and drawings from record(), as strings to compare with item(). A layout drawn at (100, 200) has
// its first baseline at 208, the ascent of 8 below its top, and later ones 10 px further each.
// Private members are read through VelWordWrapPrivate::get(), so renaming one there breaks these
// tests as well.
class VelWordWrapTest : public QObject
{
    Q_OBJECT

private:
    // Lays out in the fixture font from the origin, so widths can be counted in cells: 30 px hold
    // four characters and leave 2 px. A height of -1 sets no limit, and a len of -1 takes the
    // whole text.
    static VelWordWrap layout(const QString &text, int width, int height, int len = -1)
    {
        const QFontMetrics fm(FixtureFont::font());
        return VelWordWrap::formatText(fm, QRect(0, 0, width, height), text, len);
    }

    // Paints with the fixture font, a black pen and a white background on a
    // recording device and returns what reached the device.
    template<typename Paint>
    static QStringList record(Paint paint, const QColor &pen = Qt::black, const QColor &background = Qt::white)
    {
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(FixtureFont::font());
        // Pen and background are both set, since fading mixes the one into the other; a black pen
        // on white makes the expected colours plain greys.
        painter.setPen(pen);
        painter.setBackground(background);
        paint(painter);
        painter.end();
        return describe(device.drawn());
    }

private Q_SLOTS:
    // The expected numbers count on these exact cells. A failure here makes QtTest leave out the
    // other test functions, which would otherwise report a long list of mismatches with the same
    // cause.
    void initTestCase() { QVERIFY2(FixtureFont::isExact(), "the fixture font did not load with its exact metrics"); }

    void defaultConstructed_data()
    {
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<VelWordWrap::PaintFlags>("flags");
        QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft) << VelWordWrap::PaintFlags();
        QTest::newRow("centred, faded") << Qt::Alignment(Qt::AlignHCenter)
                                        << VelWordWrap::PaintFlags(VelWordWrap::FadeOut);
        QTest::newRow("right, truncated")
            << Qt::Alignment(Qt::AlignRight) << VelWordWrap::PaintFlags(VelWordWrap::Truncate);
    }

    // A default-constructed layout is an empty one that works in every call,
    // and a member of that kind takes a real layout later.
    void defaultConstructed()
    {
        QFETCH(Qt::Alignment, alignment);
        QFETCH(VelWordWrap::PaintFlags, flags);

        struct Holder
        {
            VelWordWrap wrap;
        } holder;
        // A null rectangle, unlike the 0 x 10 one that formatText() gives for an empty text: here
        // no line has been laid out at all.
        QCOMPARE(holder.wrap.boundingRect(), QRect());
        QVERIFY(holder.wrap.boundingRect().isEmpty());
        QCOMPARE(holder.wrap.wrappedString(), QString());
        QCOMPARE(holder.wrap.truncatedString(), QString());
        QCOMPARE(holder.wrap.truncatedString(false), QString());
        QCOMPARE(record([&](QPainter &p) {
                     holder.wrap.drawText(&p, 100, 200, alignment, flags);
                 }),
                 QStringList());

        // Taken while the layout is still empty. The assignment further down must replace only the
        // holder's layout, which the last check of this test confirms on the copy.
        const VelWordWrap copy = holder.wrap;
        QCOMPARE(copy.wrappedString(), QString());

        holder.wrap = layout(QStringLiteral("hello world"), 60, -1);
        QCOMPARE(holder.wrap.wrappedString(), QStringLiteral("hello \nworld"));
        // Without a height limit both lines are drawn whole, one item each, also with FadeOut or
        // Truncate: there is no rest to fade or cut.
        QCOMPARE(record([&](QPainter &p) {
                     holder.wrap.drawText(&p, 100, 200, alignment, flags);
                 }).size(),
                 2);
        QCOMPARE(copy.boundingRect(), QRect());
    }

    // Break positions index the laid-out text, from which the line feeds are gone, and name the
    // last character of a line; the last line has no entry, so there is one line width more than
    // there are breaks. A break of -1 ends a line before the first character. In wrappedString() a
    // line feed follows each break position: "hello world" with break 5 becomes "hello \nworld".
    void formatText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QVector<int>>("breakPositions");
        QTest::addColumn<QVector<int>>("lineWidths");
        QTest::addColumn<QRect>("boundingRect");
        QTest::addColumn<QString>("laidOutText");
        QTest::addColumn<QString>("wrapped");

        const QString titled = QStringLiteral("The title here\nFoo (bar)\nFoo2 (bar2)");

        QTest::newRow("empty") << QString() << 100 << -1 << QVector<int> {} << QVector<int> {0} << QRect(0, 0, 0, 10)
                               << QString() << QString();
        // The one line is higher than 5 px, so no line counts and the height is 0. When lines are
        // left out, the rectangle gets the width that was asked for, 100, in place of the widest
        // line.
        QTest::newRow("empty, height 5") << QString() << 100 << 5 << QVector<int> {} << QVector<int> {0}
                                         << QRect(0, 0, 100, 0) << QString() << QString();
        QTest::newRow("one short line") << QStringLiteral("abc") << 100 << -1 << QVector<int> {} << QVector<int> {21}
                                        << QRect(0, 0, 21, 10) << QStringLiteral("abc") << QStringLiteral("abc");
        // A line feed takes no room: the lines are as wide as their characters.
        QTest::newRow("line feeds after break opportunities")
            << titled << 1000 << -1 << QVector<int> {13, 22} << QVector<int> {98, 63, 77} << QRect(0, 0, 98, 30)
            << QStringLiteral("The title hereFoo (bar)Foo2 (bar2)") << titled;
        // Eight cells, "hello wo", reach 56 px; the r would end at 63, so the line goes back to
        // the space at index 5. The space stays on the first line and counts in its width, 6 x 7 =
        // 42.
        QTest::newRow("break at a space")
            << QStringLiteral("hello world") << 60 << -1 << QVector<int> {5} << QVector<int> {42, 35}
            << QRect(0, 0, 42, 20) << QStringLiteral("hello world") << QStringLiteral("hello \nworld");
        // "one two" would take only 49 of the 50 px, but the space after it would reach 56, so the
        // break falls back to index 3. The widest line, "three " with its space, gives the
        // rectangle its 42 px.
        QTest::newRow("five words") << s_fiveWords << 50 << -1 << QVector<int> {3, 7, 13, 18}
                                    << QVector<int> {28, 28, 42, 35, 28} << QRect(0, 0, 42, 50) << s_fiveWords
                                    << QStringLiteral("one \ntwo \nthree \nfour \nfive");
        // Two of the five lines fit in 25 px, so the rectangle is 50 x 20, but breaks and widths
        // still cover the whole text: the height limits the rectangle and the drawing, not
        // wrappedString().
        QTest::newRow("five words, height 25")
            << s_fiveWords << 50 << 25 << QVector<int> {3, 7, 13, 18} << QVector<int> {28, 28, 42, 35, 28}
            << QRect(0, 0, 50, 20) << s_fiveWords << QStringLiteral("one \ntwo \nthree \nfour \nfive");
        QTest::newRow("five words, height 5")
            << s_fiveWords << 50 << 5 << QVector<int> {3, 7, 13, 18} << QVector<int> {28, 28, 42, 35, 28}
            << QRect(0, 0, 50, 0) << s_fiveWords << QStringLiteral("one \ntwo \nthree \nfour \nfive");
        // Five lines of 10 px fill the height exactly, which counts as fitting, so the width stays
        // that of the widest line.
        QTest::newRow("five words, height exactly 50")
            << s_fiveWords << 50 << 50 << QVector<int> {3, 7, 13, 18} << QVector<int> {28, 28, 42, 35, 28}
            << QRect(0, 0, 42, 50) << s_fiveWords << QStringLiteral("one \ntwo \nthree \nfour \nfive");
        // The break before the bracket leaves "(bar)", 35 px and too wide. A cut after the r would
        // put the closing bracket on a line of its own, so the cut comes one character earlier, at
        // index 5, and "r)" stays together.
        QTest::newRow("before a bracket, last character kept company")
            << QStringLiteral("foo(bar)") << 30 << -1 << QVector<int> {2, 5} << QVector<int> {21, 28, 14}
            << QRect(0, 0, 28, 30) << QStringLiteral("foo(bar)") << QStringLiteral("foo\n(ba\nr)");
        QTest::newRow("before a square bracket")
            << QStringLiteral("ab[cd]") << 30 << -1 << QVector<int> {1, 5} << QVector<int> {14, 28, 7}
            << QRect(0, 0, 28, 30) << QStringLiteral("ab[cd]") << QStringLiteral("ab\n[cd]\n");
        QTest::newRow("before a brace") << QStringLiteral("ab{cd}") << 30 << -1 << QVector<int> {1, 5}
                                        << QVector<int> {14, 28, 7} << QRect(0, 0, 28, 30) << QStringLiteral("ab{cd}")
                                        << QStringLiteral("ab\n{cd}\n");
        QTest::newRow("path") << QStringLiteral("path/to/file") << 40 << -1 << QVector<int> {4, 7}
                              << QVector<int> {35, 21, 28} << QRect(0, 0, 35, 30) << QStringLiteral("path/to/file")
                              << QStringLiteral("path/\nto/\nfile");
        // A slash that follows a space allows no break after itself, otherwise the first line
        // would be "at /" and part the slash from its path. The slash after foo, which follows a
        // letter, does allow one.
        QTest::newRow("slash after a space")
            << QStringLiteral("at /foo/bar") << 40 << -1 << QVector<int> {2, 7} << QVector<int> {21, 35, 21}
            << QRect(0, 0, 35, 30) << QStringLiteral("at /foo/bar") << QStringLiteral("at \n/foo/\nbar");
        QTest::newRow("slash after an opening bracket")
            << QStringLiteral("(/usr/lib)") << 30 << -1 << QVector<int> {3, 5, 9} << QVector<int> {28, 21, 28, 7}
            << QRect(0, 0, 28, 40) << QStringLiteral("(/usr/lib)") << QStringLiteral("(/us\nr/\nlib)\n");
        // With nowhere to break, the line is cut where the width runs out, after four cells for
        // the first one. The last break is index 9, the final character, so wrappedString() ends
        // in a line feed and the empty line after it counts in the height of 40.
        QTest::newRow("no break opportunity")
            << QStringLiteral("abcdefghij") << 30 << -1 << QVector<int> {3, 6, 9} << QVector<int> {28, 28, 28, 7}
            << QRect(0, 0, 28, 40) << QStringLiteral("abcdefghij") << QStringLiteral("abcd\nefg\nhij\n");
        QTest::newRow("tab is a space") << QStringLiteral("ab\tcd") << 30 << -1 << QVector<int> {2}
                                        << QVector<int> {21, 14} << QRect(0, 0, 21, 20) << QStringLiteral("ab\tcd")
                                        << QStringLiteral("ab\t\ncd");
        QTest::newRow("no-break space is a space")
            << QStringLiteral(u"ab\u00a0cd") << 30 << -1 << QVector<int> {2} << QVector<int> {21, 14}
            << QRect(0, 0, 21, 20) << QStringLiteral(u"ab\u00a0cd") << QStringLiteral(u"ab\u00a0\ncd");
        // Every line feed ends its line, after the character before it,
        // whatever that character is; the character after it starts the next
        // line and is measured there.
        QTest::newRow("line feed before any break opportunity")
            << QStringLiteral("Title\nText") << 1000 << -1 << QVector<int> {4} << QVector<int> {35, 28}
            << QRect(0, 0, 35, 20) << QStringLiteral("TitleText") << QStringLiteral("Title\nText");
        QTest::newRow("line feed between letters")
            << QStringLiteral("a\nb") << 100 << -1 << QVector<int> {0} << QVector<int> {7, 7} << QRect(0, 0, 7, 20)
            << QStringLiteral("ab") << QStringLiteral("a\nb");
        // The break is at index 4, just before the line feed, and not at the space at index 2:
        // nothing overflows in 1000 px, so the earlier opportunity is not used.
        QTest::newRow("line feed after a break opportunity")
            << QStringLiteral("ab cd\nef") << 1000 << -1 << QVector<int> {4} << QVector<int> {35, 14}
            << QRect(0, 0, 35, 20) << QStringLiteral("ab cdef") << QStringLiteral("ab cd\nef");
        QTest::newRow("line feed after a space")
            << QStringLiteral("ab \ncd") << 1000 << -1 << QVector<int> {2} << QVector<int> {21, 14}
            << QRect(0, 0, 21, 20) << QStringLiteral("ab cd") << QStringLiteral("ab \ncd");
        // A line feed right after another, at the start or at the end gives an empty line.
        QTest::newRow("blank line") << QStringLiteral("x\n\ny") << 100 << -1 << QVector<int> {0, 0}
                                    << QVector<int> {7, 0, 7} << QRect(0, 0, 7, 30) << QStringLiteral("xy")
                                    << QStringLiteral("x\n\ny");
        QTest::newRow("leading line feed")
            << QStringLiteral("\nab") << 100 << -1 << QVector<int> {-1} << QVector<int> {0, 14} << QRect(0, 0, 14, 20)
            << QStringLiteral("ab") << QStringLiteral("\nab");
        QTest::newRow("trailing line feed")
            << QStringLiteral("ab\n") << 100 << -1 << QVector<int> {1} << QVector<int> {14, 0} << QRect(0, 0, 14, 20)
            << QStringLiteral("ab") << QStringLiteral("ab\n");
        // Two breaks at -1 and three empty lines: positions may repeat, so code that reads them
        // must not take them for strictly rising.
        QTest::newRow("only line feeds") << QStringLiteral("\n\n") << 100 << -1 << QVector<int> {-1, -1}
                                         << QVector<int> {0, 0, 0} << QRect(0, 0, 0, 30) << QString()
                                         << QStringLiteral("\n\n");
        QTest::newRow("line feeds, height 15")
            << QStringLiteral("a\nb\nc") << 100 << 15 << QVector<int> {0, 1} << QVector<int> {7, 7, 7}
            << QRect(0, 0, 100, 10) << QStringLiteral("abc") << QStringLiteral("a\nb\nc");
        // A line cut at the right edge just before a line feed is already
        // ended there: the line feed adds no empty line.
        QTest::newRow("line feed after a cut")
            << QStringLiteral("abcd\nef") << 30 << -1 << QVector<int> {3} << QVector<int> {28, 14}
            << QRect(0, 0, 28, 20) << QStringLiteral("abcdef") << QStringLiteral("abcd\nef");
        QTest::newRow("line feed after a full line")
            << QStringLiteral("abc\nd") << 21 << -1 << QVector<int> {2} << QVector<int> {21, 7} << QRect(0, 0, 21, 20)
            << QStringLiteral("abcd") << QStringLiteral("abc\nd");
        // A character after a line feed is alone on its line by the caller's
        // choice: the last-character rule does not reach across a line feed.
        QTest::newRow("last character after a line feed")
            << QStringLiteral("abc\nd") << 25 << -1 << QVector<int> {2} << QVector<int> {21, 7} << QRect(0, 0, 21, 20)
            << QStringLiteral("abcd") << QStringLiteral("abc\nd");
        // Wrapping goes on after a line feed; a break opportunity before it
        // does not carry over.
        QTest::newRow("wrapping after a line feed")
            << QStringLiteral("a b\nhello world") << 60 << -1 << QVector<int> {2, 8} << QVector<int> {21, 42, 35}
            << QRect(0, 0, 42, 30) << QStringLiteral("a bhello world") << QStringLiteral("a b\nhello \nworld");
        QTest::newRow("path after a line feed")
            << QStringLiteral("x\n/usr/lib") << 1000 << -1 << QVector<int> {0} << QVector<int> {7, 56}
            << QRect(0, 0, 56, 20) << QStringLiteral("x/usr/lib") << QStringLiteral("x\n/usr/lib");
        // The forced cut of the first of two characters would fall before
        // the text: the pair stays together and overflows.
        QTest::newRow("two characters, too narrow")
            << QStringLiteral("ab") << 10 << -1 << QVector<int> {1} << QVector<int> {14, 7} << QRect(0, 0, 14, 20)
            << QStringLiteral("ab") << QStringLiteral("ab\n");
        // A surrogate pair is one character, cut and measured as one.
        QTest::newRow("surrogate pairs, no break opportunity")
            << s_boldA.repeated(10) << 30 << -1 << QVector<int> {7, 13, 19} << QVector<int> {28, 28, 28, 7}
            << QRect(0, 0, 28, 40) << s_boldA.repeated(10)
            << s_boldA.repeated(4) + QLatin1Char('\n') + s_boldA.repeated(3) + QLatin1Char('\n') + s_boldA.repeated(3) +
                QLatin1Char('\n');
        // Laid out like ten plain letters, but with two units to a cluster: the widths match the
        // row for "abcdefghij", while the breaks 3, 6 and 9 become 7, 13 and 19, the last units of
        // those clusters.
        QTest::newRow("combining marks, no break opportunity")
            << s_eAcute.repeated(10) << 30 << -1 << QVector<int> {7, 13, 19} << QVector<int> {28, 28, 28, 7}
            << QRect(0, 0, 28, 40) << s_eAcute.repeated(10)
            << s_eAcute.repeated(4) + QLatin1Char('\n') + s_eAcute.repeated(3) + QLatin1Char('\n') +
                s_eAcute.repeated(3) + QLatin1Char('\n');
        // Line feeds end lines between clusters, which are measured whole on
        // either side; a carriage return before a line feed is a cluster of
        // its own once the line feed is out.
        QTest::newRow("line feed between clusters")
            << s_boldA + QLatin1Char('\n') + s_eAcute + s_eAcute << 1000 << -1 << QVector<int> {1}
            << QVector<int> {7, 14} << QRect(0, 0, 14, 20) << s_boldA + s_eAcute + s_eAcute
            << s_boldA + QLatin1Char('\n') + s_eAcute + s_eAcute;
        QTest::newRow("carriage return and line feed")
            << QStringLiteral(u"\u4e2d\r\ncd") << 1000 << -1 << QVector<int> {1} << QVector<int> {14, 14}
            << QRect(0, 0, 14, 20) << QStringLiteral(u"\u4e2d\rcd") << QStringLiteral(u"\u4e2d\r\ncd");
        QTest::newRow("narrower than a character")
            << QStringLiteral("abc") << 5 << -1 << QVector<int> {0, 0, 2} << QVector<int> {7, 14, 14, 7}
            << QRect(0, 0, 14, 40) << QStringLiteral("abc") << QStringLiteral("a\n\nbc\n");
    }

    void formatText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QVector<int>, breakPositions);
        QFETCH(QVector<int>, lineWidths);
        QFETCH(QRect, boundingRect);
        QFETCH(QString, laidOutText);
        QFETCH(QString, wrapped);

        const VelWordWrap ww = layout(text, width, height);
        const VelWordWrapPrivate *d = VelWordWrapPrivate::get(ww);
        QCOMPARE(d->m_constrainingRect, QRect(0, 0, width, height));
        QCOMPARE(d->m_breakPositions, breakPositions);
        QCOMPARE(d->m_lineWidths, lineWidths);
        QCOMPARE(d->m_text, laidOutText);
        QCOMPARE(ww.boundingRect(), boundingRect);
        QCOMPARE(ww.wrappedString(), wrapped);
        // The laid-out text has had its line feeds removed, so each one in wrappedString() comes
        // from a break position, whether from wrapping or from the text.
        QCOMPARE(ww.wrappedString().count(QLatin1Char('\n')) - laidOutText.count(QLatin1Char('\n')),
                 breakPositions.size());

        // A text on more than one line truncates to its first line and dots.
        const QString firstLine = wrapped.section(QLatin1Char('\n'), 0, 0);
        // A single line comes back unchanged, without dots even when they are asked for. With
        // breaks, the first line may be empty, as for a leading line feed, and then only the dots
        // are left.
        if (breakPositions.isEmpty()) {
            QCOMPARE(ww.truncatedString(), laidOutText);
            QCOMPARE(ww.truncatedString(false), laidOutText);
        } else {
            QCOMPARE(ww.truncatedString(), firstLine + QLatin1String("..."));
            QCOMPARE(ww.truncatedString(false), firstLine);
        }
    }

    // The dots come after the whole first line and are not fitted into the width: "hello ..." is
    // nine cells, 63 px, in a layout 60 px wide. drawTruncateText(), in contrast, keeps within its
    // maximum width.
    void truncatedString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dots");
        QTest::addColumn<QString>("truncated");

        QTest::newRow("fits, dots") << QStringLiteral("abc") << 100 << true << QStringLiteral("abc");
        QTest::newRow("fits, no dots") << QStringLiteral("abc") << 100 << false << QStringLiteral("abc");
        QTest::newRow("space kept before the dots")
            << QStringLiteral("hello world") << 60 << true << QStringLiteral("hello ...");
        QTest::newRow("no dots") << QStringLiteral("hello world") << 60 << false << QStringLiteral("hello ");
        QTest::newRow("cut word") << QStringLiteral("abcdefghij") << 30 << true << QStringLiteral("abcd...");
        QTest::newRow("line feed consumed")
            << QStringLiteral("ab cd\nef") << 1000 << true << QStringLiteral("ab cd...");
        QTest::newRow("line feed before any break opportunity")
            << QStringLiteral("Title\nText") << 1000 << true << QStringLiteral("Title...");
        QTest::newRow("leading line feed") << QStringLiteral("\nabc") << 1000 << true << QStringLiteral("...");
    }

    void truncatedString()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, dots);
        QFETCH(QString, truncated);
        QCOMPARE(layout(text, width, -1).truncatedString(dots), truncated);
    }

    // len counts units of the text passed in, line feeds included, before those are removed: in
    // "ab\ncd" a len of 4 lays out a, b and c. The width of 1000 used for these rows leaves line
    // feeds as the only breaks.
    void formatTextLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("laidOutText");
        QTest::addColumn<QString>("wrapped");
        QTest::addColumn<QRect>("boundingRect");

        QTest::newRow("whole") << QStringLiteral("abc def") << -1 << QStringLiteral("abc def")
                               << QStringLiteral("abc def") << QRect(0, 0, 49, 10);
        QTest::newRow("leading part") << QStringLiteral("abc def") << 3 << QStringLiteral("abc")
                                      << QStringLiteral("abc") << QRect(0, 0, 21, 10);
        QTest::newRow("exact length") << QStringLiteral("abc def") << 7 << QStringLiteral("abc def")
                                      << QStringLiteral("abc def") << QRect(0, 0, 49, 10);
        QTest::newRow("none") << QStringLiteral("abc def") << 0 << QString() << QString() << QRect(0, 0, 0, 10);
        // Beyond the end: the whole string, never a read past it.
        QTest::newRow("one beyond") << QStringLiteral("abc") << 4 << QStringLiteral("abc") << QStringLiteral("abc")
                                    << QRect(0, 0, 21, 10);
        QTest::newRow("far beyond") << QStringLiteral("abc") << 1000 << QStringLiteral("abc") << QStringLiteral("abc")
                                    << QRect(0, 0, 21, 10);
        QTest::newRow("beyond, with a line feed") << QStringLiteral("ab\ncd") << 50 << QStringLiteral("abcd")
                                                  << QStringLiteral("ab\ncd") << QRect(0, 0, 14, 20);
        QTest::newRow("up to a line feed")
            << QStringLiteral("ab\ncd") << 2 << QStringLiteral("ab") << QStringLiteral("ab") << QRect(0, 0, 14, 10);
        // The length counts the line feed; it ends the line even as the last character laid out.
        QTest::newRow("up to and with a line feed")
            << QStringLiteral("ab\ncd") << 3 << QStringLiteral("ab") << QStringLiteral("ab\n") << QRect(0, 0, 14, 20);
        QTest::newRow("through a line feed")
            << QStringLiteral("ab\ncd") << 4 << QStringLiteral("abc") << QStringLiteral("ab\nc") << QRect(0, 0, 14, 20);
    }

    void formatTextLength()
    {
        QFETCH(QString, text);
        QFETCH(int, len);
        QFETCH(QString, laidOutText);
        QFETCH(QString, wrapped);
        QFETCH(QRect, boundingRect);

        const VelWordWrap ww = layout(text, 1000, -1, len);
        QCOMPARE(VelWordWrapPrivate::get(ww)->m_text, laidOutText);
        QCOMPARE(ww.wrappedString(), wrapped);
        QCOMPARE(ww.boundingRect(), boundingRect);
    }

    // The metrics are only read: a painter's own (a temporary) will do.
    void formatTextWithThePaintersMetrics()
    {
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(FixtureFont::font());
        // fontMetrics() returns a temporary, which could not bind to a non-const reference. The
        // font is sized in pixels, so metrics taken from the 96 dpi device give the same lines as
        // layout() does.
        const VelWordWrap ww =
            VelWordWrap::formatText(painter.fontMetrics(), QRect(0, 0, 60, -1), QStringLiteral("hello world"));
        QCOMPARE(ww.wrappedString(), QStringLiteral("hello \nworld"));
        QCOMPARE(ww.boundingRect(), QRect(0, 0, 42, 20));
    }

    void copiesShareTheLayout()
    {
        VelWordWrap copy = layout(QStringLiteral("abc"), 100, -1);
        {
            const VelWordWrap original = layout(s_fiveWords, 50, -1);
            const VelWordWrap second(original);
            // Equal addresses show that copying took a reference and made no second layout; the
            // counter then goes from 2 to 3 with the assignment.
            QCOMPARE(VelWordWrapPrivate::get(second), VelWordWrapPrivate::get(original));
            QCOMPARE(VelWordWrapPrivate::get(original)->ref.loadRelaxed(), 2);
            copy = original;
            QCOMPARE(VelWordWrapPrivate::get(original)->ref.loadRelaxed(), 3);
        }
        // The last copy keeps the layout alive.
        QCOMPARE(VelWordWrapPrivate::get(copy)->ref.loadRelaxed(), 1);
        // Read after original and second are gone: a count that fell too far would have freed the
        // data used here.
        QCOMPARE(copy.wrappedString(), QStringLiteral("one \ntwo \nthree \nfour \nfive"));
        QCOMPARE(copy.boundingRect(), QRect(0, 0, 42, 50));
    }

    void move_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("construction") << 0;
        QTest::newRow("assignment") << 1;
        QTest::newRow("assignment onto itself") << 2;
    }

    // A move hands the layout itself over, copying nothing, and leaves the
    // source the layout of an empty text, which works in every call and
    // takes a layout later; a layout moved onto itself keeps it. The layout
    // moved onto lets go of its own, which its copies keep.
    void move()
    {
        // Checked when the test is compiled. A std::vector copies its elements when it grows if
        // their move might throw, and Qt's containers can move relocatable types as raw memory.
        static_assert(std::is_nothrow_move_constructible_v<VelWordWrap>);
        static_assert(std::is_nothrow_move_assignable_v<VelWordWrap>);
        static_assert(QTypeInfo<VelWordWrap>::isRelocatable);
        QFETCH(int, kind);
        VelWordWrap source = layout(s_fiveWords, 50, -1);
        // The address is kept to recognise the layout after the move; comparing contents alone
        // could not tell a move from a copy.
        const VelWordWrapPrivate *data = VelWordWrapPrivate::get(source);
        VelWordWrap target = layout(QStringLiteral("abc"), 100, -1);
        // A second owner of the target's first layout. Its counter shows later whether the target
        // let go of that layout, and its text that the layout survived.
        const VelWordWrap targetCopy = target;

        // Empty until the construction case fills it, so that the move constructor runs inside the
        // switch; moved then points to whichever object holds the layout.
        std::optional<VelWordWrap> constructed;
        const VelWordWrap *moved = &source;
        switch (kind) {
        case 0:
            constructed.emplace(std::move(source));
            moved = &*constructed;
            break;
        case 1:
            target = std::move(source);
            moved = &target;
            break;
        case 2: {
            // The move goes through a second name, since compilers warn about a plain move of a
            // variable onto itself.
            VelWordWrap &alias = source;
            source = std::move(alias);
            break;
        }
        }
        QCOMPARE(VelWordWrapPrivate::get(*moved), data);
        QCOMPARE(data->ref.loadRelaxed(), 1);
        QCOMPARE(moved->wrappedString(), QStringLiteral("one \ntwo \nthree \nfour \nfive"));
        QCOMPARE(moved->boundingRect(), QRect(0, 0, 42, 50));
        // Only move assignment makes target drop its first layout, leaving targetCopy as the one
        // owner; in the other cases both still hold it.
        QCOMPARE(VelWordWrapPrivate::get(targetCopy)->ref.loadRelaxed(), kind == 1 ? 1 : 2);
        QCOMPARE(targetCopy.wrappedString(), QStringLiteral("abc"));
        // After a move onto itself source still has its layout, so the checks below, which expect
        // an emptied source, do not apply.
        if (kind == 2) {
            return;
        }

        QCOMPARE(source.boundingRect(), QRect());
        QCOMPARE(source.wrappedString(), QString());
        QCOMPARE(source.truncatedString(), QString());
        QCOMPARE(record([&](QPainter &p) {
                     source.drawText(&p, 100, 200, Qt::AlignLeft, VelWordWrap::Truncate);
                 }),
                 QStringList());
        source = layout(QStringLiteral("hello world"), 60, -1);
        QCOMPARE(source.wrappedString(), QStringLiteral("hello \nworld"));
        QCOMPARE(moved->wrappedString(), QStringLiteral("one \ntwo \nthree \nfour \nfive"));
    }

    // swap() exchanges the layouts themselves, in both directions; the free
    // swap() that generic code finds does the same.
    void swapExchanges()
    {
        VelWordWrap first = layout(s_fiveWords, 50, -1);
        VelWordWrap second = layout(QStringLiteral("hello world"), 60, -1);
        const VelWordWrapPrivate *firstData = VelWordWrapPrivate::get(first);
        const VelWordWrapPrivate *secondData = VelWordWrapPrivate::get(second);
        static_assert(noexcept(first.swap(second)));

        first.swap(second);
        // Addresses, not contents, are compared, so a swap that rebuilt or copied the layouts
        // would fail even with the right text.
        QCOMPARE(VelWordWrapPrivate::get(first), secondData);
        QCOMPARE(VelWordWrapPrivate::get(second), firstData);
        QCOMPARE(first.wrappedString(), QStringLiteral("hello \nworld"));
        QCOMPARE(second.boundingRect(), QRect(0, 0, 42, 50));

        using std::swap;
        // The unqualified call prefers a swap() found through the class and falls back on
        // std::swap, as generic code does. As the second swap it brings both layouts back to where
        // they began.
        swap(first, second);
        QCOMPARE(VelWordWrapPrivate::get(first), firstData);
        QCOMPARE(VelWordWrapPrivate::get(second), secondData);
        QCOMPARE(firstData->ref.loadRelaxed(), 1);
        QCOMPARE(secondData->ref.loadRelaxed(), 1);
    }

    // Texts of characters that take several code units or code points, over
    // the widths 40 to 240: every line starts and ends between two grapheme
    // clusters, no text is lost or repeated, and what is painted is the text
    // in whole clusters, no line beginning with a combining mark. Where a
    // cluster is as wide in the fixture font as an ASCII character of the same
    // class, the lines are those of that ASCII stand-in, cluster for character.
    void clustersStayWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("standIn");

        QString cjkExtensionB;
        // Forty ideographs of two units each, 80 units in all. The array has no terminator, so the
        // length is passed along with it.
        for (char32_t u = 0x20000; u < 0x20000 + 40; ++u) {
            const char32_t unit[] = {u};
            cjkExtensionB += QString::fromUcs4(unit, 1);
        }
        const QString emoji = QStringLiteral(u"\U0001f600");
        const QString latin = QLatin1String("Le ") + QStringLiteral(u"cafe\u0301 de\u0301ja\u0300 ferme\u0301, ") +
            s_boldA.repeated(3) + QLatin1Char(' ') + emoji.repeated(2) + QLatin1Char(' ') + cjkExtensionB.left(16) +
            QLatin1String(" fin");

        // The stand-ins: letters for letters, '#' (punctuation) for the emoji (a symbol):
        // a line may end after either.
        QTest::newRow("mathematical bold A") << s_boldA.repeated(40) << QStringLiteral("A").repeated(40);
        QTest::newRow("emoji") << emoji.repeated(40) << QStringLiteral("#").repeated(40);
        QTest::newRow("CJK Extension B") << cjkExtensionB << QStringLiteral("a").repeated(40);
        QTest::newRow("e and a combining acute") << s_eAcute.repeated(40) << QStringLiteral("e").repeated(40);
        QTest::newRow("words") << latin << QStringLiteral("Le cafe deja ferme, AAA ## aaaaaaaa fin");
        // Wider than one character in the fixture font: no stand-in.
        QTest::newRow("emoji ZWJ sequences") << QStringLiteral(u"\U0001f469\u200d\U0001f4bb").repeated(20) << QString();
        // Two regional indicators make a flag, so a cluster is four units and the boundaries
        // depend on counting pairs from the start of the run.
        QTest::newRow("flags") << QStringLiteral(u"\U0001f1e9\U0001f1ea\U0001f1eb\U0001f1f7").repeated(10) << QString();
        // Three code points form one syllable, and none of them is a surrogate or a combining
        // mark, so only the grapheme boundaries tell where a cut would split it.
        QTest::newRow("Hangul jamo") << QStringLiteral(u"\u1100\u1161\u11a8 ").repeated(15) << QString();
    }

    void clustersStayWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, standIn);

        const QVector<bool> boundaries = graphemeBoundaries(text);
        // Cluster k of text ends before clusterEnds[k].
        QVector<int> clusterEnds;
        // Index 0 is a boundary but ends no cluster, so the search starts at 1. For two accented
        // letters of two units each, clusterEnds is {2, 4}.
        for (int i = 1; i < boundaries.size(); ++i) {
            if (boundaries.at(i)) {
                clusterEnds << i;
            }
        }
        if (!standIn.isEmpty()) {
            QCOMPARE(int(standIn.size()), int(clusterEnds.size()));
        }
        // Whether the units from..to of text are whole clusters.
        const auto whole = [&](int from, int to) {
            // The range tests come first, so that a wrong break position makes the check fail
            // instead of indexing outside boundaries. An empty range at a boundary counts as
            // whole.
            return from >= 0 && to <= text.size() && from <= to && boundaries.at(from) && boundaries.at(to);
        };

        // One more cell at each step, from 40 to 236 px, which moves the cuts to other places in
        // the text.
        for (int width = 40; width <= 240; width += 7) {
            const QString context = QStringLiteral("width %1").arg(width);
            const VelWordWrap ww = layout(text, width, -1);
            const VelWordWrapPrivate *d = VelWordWrapPrivate::get(ww);
            const QString wrapped = ww.wrappedString();
            QVERIFY2(QString(wrapped).remove(QLatin1Char('\n')) == text,
                     qPrintable(context + QStringLiteral(": ") + wrapped));
            int start = 0;
            for (const int end : d->m_breakPositions) {
                QVERIFY2(whole(start, end + 1),
                         qPrintable(context + QStringLiteral(": line %1..%2 of ").arg(start).arg(end) + wrapped));
                start = std::max(start, end + 1);
            }

            if (!standIn.isEmpty()) {
                const VelWordWrap expected = layout(standIn, width, -1);
                const VelWordWrapPrivate *e = VelWordWrapPrivate::get(expected);
                QVector<int> breakPositions;
                for (const int cluster : e->m_breakPositions) {
                    breakPositions << (cluster < 0 ? -1 : clusterEnds.at(cluster) - 1);
                }
                QVERIFY2(d->m_breakPositions == breakPositions, qPrintable(context + QStringLiteral(": ") + wrapped));
                QVERIFY2(d->m_lineWidths == e->m_lineWidths, qPrintable(context));
                QVERIFY2(ww.boundingRect() == expected.boundingRect(), qPrintable(context));
            }

            // Painted in full, then with the height for two lines and the
            // second faded out: the pieces drawn are the text, or its start,
            // in whole clusters.
            for (const VelWordWrap::PaintFlags flags :
                 {VelWordWrap::PaintFlags(), VelWordWrap::PaintFlags(VelWordWrap::FadeOut)}) {
                // Twice the line height leaves room for two lines, so where the text needs more,
                // the second takes the rest and has to be cut between clusters while fading.
                const int height = !flags ? -1 : 2 * FixtureFont::height;
                const VelWordWrap painted = layout(text, width, height);
                RecordingPaintDevice device;
                QPainter painter(&device);
                painter.setFont(FixtureFont::font());
                painted.drawText(&painter, 100, 200, Qt::AlignLeft, flags);
                painter.end();
                // Position in the text up to which it has been painted. Each item has to continue
                // exactly there, which finds text that is skipped, repeated or out of order.
                int at = 0;
                QStringList pieces;
                for (const DrawnText &item : device.drawn()) {
                    pieces << item.text;
                    const QString where =
                        context + QStringLiteral(", flags %1: ").arg(int(flags)) + pieces.join(QLatin1Char('|'));
                    QVERIFY2(QStringView(text).mid(at).startsWith(item.text), qPrintable(where));
                    QVERIFY2(whole(at, at + int(item.text.size())), qPrintable(where));
                    QVERIFY2(item.text.isEmpty() || !isCombiningMark(item.text, 0), qPrintable(where));
                    at += int(item.text.size());
                }
                // Only plain painting has to reach the end of the text; fading may stop where the
                // width of the second line runs out.
                if (flags == 0) {
                    QVERIFY2(at == text.size(),
                             qPrintable(context + QStringLiteral(": ") + pieces.join(QLatin1Char('|'))));
                }
            }
        }
    }

    // In Latin-1 every character is a cluster of its own, line feeds aside:
    // the layout takes that for granted and searches such texts for no
    // boundaries. The toolkit must agree, for every pair.
    void latin1CharactersStandAlone()
    {
        QChar pair[2];
        unsigned char buffer[256];
        for (ushort a = 0; a < 0x100; ++a) {
            for (ushort b = 0; b < 0x100; ++b) {
                // The laid-out text has no line feeds, so pairs with one do not matter to it. They
                // have to be left out here, as a carriage return and a line feed together are one
                // cluster.
                if (a == '\n' || b == '\n') {
                    continue;
                }
                pair[0] = QChar(a);
                pair[1] = QChar(b);
                QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, pair, 2, buffer, int(sizeof buffer));
                finder.setPosition(1);
                if (!finder.isAtBoundary()) {
                    QFAIL(qPrintable(
                        QStringLiteral("U+%1 U+%2").arg(a, 4, 16, QLatin1Char('0')).arg(b, 4, 16, QLatin1Char('0'))));
                }
            }
        }
    }

    // Random texts with line feeds, seeded: the wrapped string is the text
    // with line feeds only added, so no character and no line feed of the
    // caller is lost; the line count, the bounding rectangle and what is
    // painted agree with it.
    void lineFeedsAreKept()
    {
        // Besides letters it has characters that a line may break at, and two line feeds in 18, so
        // that blank, leading and trailing lines come up often.
        const QString alphabet = QStringLiteral("ab cd-ef/(g)\n\n.xyz");
        QRandomGenerator random(20261221);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // bounded() leaves out its upper limit: lengths run from 0, the empty text, to 23, and
            // the widths below from 1 px, less than a character, to 89.
            const int length = int(random.bounded(24));
            for (int i = 0; i < length; ++i) {
                text += alphabet.at(int(random.bounded(alphabet.size())));
            }
            const int width = int(random.bounded(1, 90));
            const QString context = QStringLiteral("'%1' in width %2").arg(text, QString::number(width));
            const VelWordWrap ww = layout(text, width, -1);
            const QString wrapped = ww.wrappedString();

            int j = 0;
            for (const QChar c : wrapped) {
                // Walks both strings at once. A character that matches the next one of the text
                // uses it up; any other has to be an added line feed. For "ab cd" wrapped to "ab
                // \ncd" the line feed meets c and leaves j alone, and c then matches.
                if (j < text.size() && c == text.at(j)) {
                    ++j;
                } else {
                    QVERIFY2(c == QLatin1Char('\n'), qPrintable(context + QStringLiteral(": ") + wrapped));
                }
            }
            // Without this a wrapped string that stops early would pass, as the loop looks only at
            // what is there.
            QVERIFY2(j == text.size(), qPrintable(context + QStringLiteral(": ") + wrapped));

            const VelWordWrapPrivate *d = VelWordWrapPrivate::get(ww);
            const int lines = int(wrapped.count(QLatin1Char('\n'))) + 1;
            QCOMPARE(int(d->m_breakPositions.size()) + 1, lines);
            QCOMPARE(int(d->m_lineWidths.size()), lines);
            QCOMPARE(ww.boundingRect().height(), lines * FixtureFont::height);

            // Painted: each non-empty line of the wrapped string on its own baseline.
            QStringList expected;
            const QStringList wrappedLines = wrapped.split(QLatin1Char('\n'));
            for (int line = 0; line < wrappedLines.size(); ++line) {
                if (!wrappedLines.at(line).isEmpty()) {
                    // The first baseline is 200 plus the ascent of 8, and the line number counts
                    // blank lines too: "ab\n\ncd" is expected as "ab@208" and "cd@228".
                    expected << wrappedLines.at(line) + QStringLiteral("@%1").arg(208 + line * FixtureFont::height);
                }
            }
            QStringList drawn;
            RecordingPaintDevice device;
            QPainter painter(&device);
            painter.setFont(FixtureFont::font());
            ww.drawText(&painter, 100, 200);
            painter.end();
            for (const DrawnText &item : device.drawn()) {
                drawn << item.text + QStringLiteral("@%1").arg(item.position.y());
            }
            QVERIFY2(drawn == expected, qPrintable(context));
        }
    }

    // The character classes come from a table for Latin-1 and from the
    // toolkit beyond it: both must answer as the toolkit does, for every
    // code unit (a QChar) and for every character beyond them.
    void characterClasses()
    {
        // Goes through the whole Unicode range, surrogates included as single units. Up to U+FFFF
        // the members of QChar are the measure, above it the static functions that take a code
        // point, as a QChar holds only 16 bits.
        for (uint u = 0; u <= 0x10ffff; ++u) {
            const bool expected = u <= 0xffff ? QChar(static_cast<ushort>(u)).isSpace() ||
                    QChar(static_cast<ushort>(u)).isPunct() || QChar(static_cast<ushort>(u)).isSymbol()
                                              : QChar::isSpace(u) || QChar::isPunct(u) || QChar::isSymbol(u);
            if (VelWordWrapPrivate::isSpacePunctOrSymbol(u) != expected) {
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(u, 4, 16, QLatin1Char('0'))));
            }
        }
    }

    // Without line feeds, the layout is exactly the plain per-character
    // algorithm of wordwrapreference.h, for a monospaced and a proportional
    // font, over seeded random texts of every character class.
    void sameAsThePlainLayout_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("fixture") << FixtureFont::font();
        // No family is given, so this is the application's default font. Both layouts measure with
        // the same QFontMetrics, and the test needs no known widths.
        QFont proportional;
        proportional.setPixelSize(13);
        QTest::newRow("proportional") << proportional;
    }

    void sameAsThePlainLayout()
    {
        QFETCH(QFont, font);
        // Characters of the classes the layout tells apart: spaces, punctuation, symbols, opening
        // brackets and slashes among letters of several scripts. There is no line feed, which the
        // plain algorithm is not compared on, and each character is one unit, so units and
        // characters are the same here.
        const QString alphabet = QStringLiteral(u"aWi lm.,;:!?-_/\\()[]{}<>\t\u00a0\u00e9\u00d7\u00a7+=$%&*#@'\"~^|"
                                                u"\u2013\u2014\u3000\u20ac\u00bf\u05d0\u4e2d0123");
        QRandomGenerator random(42);
        const QFontMetrics fm(font);
        for (int round = 0; round < 6000; ++round) {
            QString text;
            const int length = int(random.bounded(60));
            for (int i = 0; i < length; ++i) {
                text += alphabet.at(int(random.bounded(alphabet.size())));
            }
            // Widths from 1 to 199 and heights from -1 to 79: -1 sets no limit, and 0 or a few
            // pixels make a box too low for one line.
            const QRect box(0, 0, int(random.bounded(1, 200)), int(random.bounded(-1, 80)));
            // One round in four, on average, lays out only a leading part of 0 to length
            // characters; the others pass -1 for the whole text.
            const int len = random.bounded(4) == 0 ? int(random.bounded(length + 1)) : -1;
            const WordWrapReference::Layout expected = WordWrapReference::formatText(fm, box, text, len);
            const VelWordWrap ww = VelWordWrap::formatText(fm, box, text, len);
            const VelWordWrapPrivate *d = VelWordWrapPrivate::get(ww);
            const QString context =
                QStringLiteral("'%1' in %2 x %3, len %4").arg(text).arg(box.width()).arg(box.height()).arg(len);
            QVERIFY2(d->m_breakPositions == expected.breakPositions, qPrintable(context));
            QVERIFY2(d->m_lineWidths == expected.lineWidths, qPrintable(context));
            QVERIFY2(d->m_boundingRect == expected.boundingRect, qPrintable(context));
            QVERIFY2(d->m_text == expected.text, qPrintable(context));
        }
    }

    // Items are expected as item() strings in drawing order, for a layout drawn at (100, 200), so
    // baselines are 208, 218 and so on. When the height ends the lines early, the last one that
    // fits takes over the whole rest of the text, and the flags decide what becomes of it.
    void drawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("drawn");

        const QString rest = QStringLiteral("two three four five");
        QFontMetrics fm(FixtureFont::font());
        // Asked of the metrics and not written out, as the characters used for the dots depend on
        // what the font has.
        const QString elided = fm.elidedText(rest, Qt::ElideRight, 50);

        QTest::newRow("left") << s_fiveWords << 50 << -1 << 0
                              << QStringList {
                                     item(100, 208, QStringLiteral("one ")), item(100, 218, QStringLiteral("two ")),
                                     item(100, 228, QStringLiteral("three ")), item(100, 238, QStringLiteral("four ")),
                                     item(100, 248, QStringLiteral("five"))};
        // Lines are centred in the widest one, 42 px, and not in the 50 px of the layout: (42 -
        // 28) / 2 = 7 gives 107, and (42 - 35) / 2 = 3.5 is cut to 3 and gives 103.
        QTest::newRow("centred") << s_fiveWords << 50 << -1 << int(Qt::AlignHCenter)
                                 << QStringList {item(107, 208, QStringLiteral("one ")),
                                                 item(107, 218, QStringLiteral("two ")),
                                                 item(100, 228, QStringLiteral("three ")),
                                                 item(103, 238, QStringLiteral("four ")),
                                                 item(107, 248, QStringLiteral("five"))};
        // Right edges meet at 142, that of the widest line: 42 - 28 = 14 gives 114 and 42 - 35 = 7
        // gives 107. The space at the end of a line counts in its width.
        QTest::newRow("right") << s_fiveWords << 50 << -1 << int(Qt::AlignRight)
                               << QStringList {
                                      item(114, 208, QStringLiteral("one ")), item(114, 218, QStringLiteral("two ")),
                                      item(100, 228, QStringLiteral("three ")), item(107, 238, QStringLiteral("four ")),
                                      item(114, 248, QStringLiteral("five"))};
        QTest::newRow("centring wins over right")
            << QStringLiteral("hello world") << 60 << -1 << int(Qt::AlignHCenter | Qt::AlignRight)
            << QStringList {item(100, 208, QStringLiteral("hello ")), item(103, 218, QStringLiteral("world"))};
        // Two lines fit. The second holds the remaining 19 characters, 133 px, and runs past the
        // 50 px, as nothing here asks for fading or truncation.
        QTest::newRow("height 25: the rest on the last line")
            << s_fiveWords << 50 << 25 << 0
            << QStringList {item(100, 208, QStringLiteral("one ")), item(100, 218, rest)};
        // With lines left out the rectangle is 50 wide, so the offset is (50 - 28) / 2 = 11. The
        // rest is placed by the width of "two ", the line it starts with, and not by its own.
        QTest::newRow("height 25, centred")
            << s_fiveWords << 50 << 25 << int(Qt::AlignHCenter)
            << QStringList {item(111, 208, QStringLiteral("one ")), item(111, 218, rest)};
        QTest::newRow("height 25, right") << s_fiveWords << 50 << 25 << int(Qt::AlignRight)
                                          << QStringList {item(122, 208, QStringLiteral("one ")), item(122, 218, rest)};
        // Seven cells of the rest fit in 50 px. Four are drawn in one piece and the last three one
        // by one, with about 0.7, 0.45 and 0.2 of the black pen left on white: 255 x 0.3 = 76.5 is
        // cut to 76, then come 140 and 204.
        QTest::newRow("height 25, fade out")
            << s_fiveWords << 50 << 25 << int(VelWordWrap::FadeOut)
            << QStringList {item(100, 208, QStringLiteral("one ")), item(100, 218, QStringLiteral("two ")),
                            item(128, 218, QStringLiteral("t"), 76), item(135, 218, QStringLiteral("h"), 140),
                            item(142, 218, QStringLiteral("r"), 204)};
        // Only the first line is centred. The fading one starts at 100 and uses the full width.
        QTest::newRow("height 25, fade out, centred")
            << s_fiveWords << 50 << 25 << int(VelWordWrap::FadeOut | Qt::AlignHCenter)
            << QStringList {item(111, 208, QStringLiteral("one ")), item(100, 218, QStringLiteral("two ")),
                            item(128, 218, QStringLiteral("t"), 76), item(135, 218, QStringLiteral("h"), 140),
                            item(142, 218, QStringLiteral("r"), 204)};
        QTest::newRow("height 25, fade out wins over truncation")
            << s_fiveWords << 50 << 25 << int(VelWordWrap::FadeOut | VelWordWrap::Truncate)
            << QStringList {item(100, 208, QStringLiteral("one ")), item(100, 218, QStringLiteral("two ")),
                            item(128, 218, QStringLiteral("t"), 76), item(135, 218, QStringLiteral("h"), 140),
                            item(142, 218, QStringLiteral("r"), 204)};
        QTest::newRow("height 25, truncated")
            << s_fiveWords << 50 << 25 << int(VelWordWrap::Truncate)
            << QStringList {item(100, 208, QStringLiteral("one ")), item(100, 218, elided)};
        QTest::newRow("height 25, truncated, right: not aligned")
            << s_fiveWords << 50 << 25 << int(VelWordWrap::Truncate | Qt::AlignRight)
            << QStringList {item(122, 208, QStringLiteral("one ")), item(100, 218, elided)};
        // One pixel short of five lines, so the fourth takes "four five", 63 px. Its first four
        // cells are plain and the next three, with the space among them, fade.
        QTest::newRow("height 49, fade out")
            << s_fiveWords << 50 << 49 << int(VelWordWrap::FadeOut)
            << QStringList {item(100, 208, QStringLiteral("one ")),   item(100, 218, QStringLiteral("two ")),
                            item(100, 228, QStringLiteral("three ")), item(100, 238, QStringLiteral("four")),
                            item(128, 238, QStringLiteral(" "), 76),  item(135, 238, QStringLiteral("f"), 140),
                            item(142, 238, QStringLiteral("i"), 204)};
        QTest::newRow("height exactly 50: everything fits")
            << s_fiveWords << 50 << 50 << int(VelWordWrap::FadeOut)
            << QStringList {item(100, 208, QStringLiteral("one ")), item(100, 218, QStringLiteral("two ")),
                            item(100, 228, QStringLiteral("three ")), item(100, 238, QStringLiteral("four ")),
                            item(100, 248, QStringLiteral("five"))};
        QTest::newRow("all lines fit: fade not used")
            << QStringLiteral("hello world") << 60 << 20 << int(VelWordWrap::FadeOut)
            << QStringList {item(100, 208, QStringLiteral("hello ")), item(100, 218, QStringLiteral("world"))};
        // Only one line fits, so it is also the last and carries the text without a break, 77 px
        // long in a width of 60.
        QTest::newRow("height 15: the first line gets everything")
            << QStringLiteral("hello world") << 60 << 15 << 0
            << QStringList {item(100, 208, QStringLiteral("hello world"))};
        QTest::newRow("first line does not fit")
            << s_fiveWords << 50 << 5 << int(VelWordWrap::FadeOut) << QStringList {};
        // The widest line has 98 px, so the others are moved by 98 - 63 = 35 and 98 - 77 = 21 and
        // end at the same x; the 1000 px of the layout do not matter.
        QTest::newRow("line feeds") << QStringLiteral("The title here\nFoo (bar)\nFoo2 (bar2)") << 1000 << -1
                                    << int(Qt::AlignRight)
                                    << QStringList {item(100, 208, QStringLiteral("The title here")),
                                                    item(135, 218, QStringLiteral("Foo (bar)")),
                                                    item(121, 228, QStringLiteral("Foo2 (bar2)"))};
        // An empty line takes its height and draws nothing.
        QTest::newRow("blank line") << QStringLiteral("x\n\ny") << 100 << -1 << 0
                                    << QStringList {item(100, 208, QStringLiteral("x")),
                                                    item(100, 228, QStringLiteral("y"))};
        // The last line that fits takes the rest on one line: where a line
        // feed ended a line, a space keeps the words apart.
        QTest::newRow("line feeds in the rest") << QStringLiteral("ab\ncd\n\nef") << 100 << 15 << 0
                                                << QStringList {item(100, 208, QStringLiteral("ab cd ef"))};
        QTest::newRow("line feeds in the faded rest")
            << QStringLiteral("Title\nText") << 1000 << 15 << int(VelWordWrap::FadeOut)
            << QStringList {item(100, 208, QStringLiteral("Title Text"))};
        QTest::newRow("line feed before the rest")
            << QStringLiteral("ab\n\ncd\nef") << 100 << 25 << 0
            << QStringList {item(100, 208, QStringLiteral("ab")), item(100, 218, QStringLiteral("cd ef"))};
    }

    void drawText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, flags);
        QFETCH(QStringList, drawn);

        const VelWordWrap ww = layout(text, width, height);
        // The table gives the alignment and the paint flags in one int, as
        // the deprecated form takes them; the other form takes them apart.
        const Qt::Alignment alignment(QFlag(flags & ~int(VelWordWrap::FadeOut | VelWordWrap::Truncate)));
        // Picks the two paint flags out of the int; the line before keeps the remaining bits as
        // the alignment, so between them no flag is lost or passed twice.
        const VelWordWrap::PaintFlags paintFlags(QFlag(flags & int(VelWordWrap::FadeOut | VelWordWrap::Truncate)));
        QCOMPARE(record([&](QPainter &p) {
                     ww.drawText(&p, 100, 200, alignment, paintFlags);
                 }),
                 drawn);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QCOMPARE(record([&](QPainter &p) {
                     ww.drawText(&p, 100, 200, flags);
                 }),
                 drawn);
        QT_WARNING_POP
    }

    // Text is drawn at (10, 50) into maxW px. If it is too wide, only characters that fit are
    // drawn, and up to three at the end fade, each as an item of its own.
    void drawFadeoutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxW");
        QTest::addColumn<QStringList>("drawn");

        const auto ch = [](int i) {
            return QString(s_hebrew.at(i));
        };
        QTest::newRow("cut, three fade") << QStringLiteral("abcdefghij") << 30
                                         << QStringList {item(10, 50, QStringLiteral("a")),
                                                         item(17, 50, QStringLiteral("b"), 76),
                                                         item(24, 50, QStringLiteral("c"), 140),
                                                         item(31, 50, QStringLiteral("d"), 204)};
        // Right-to-left text starts at the right edge, 10 + 30 = 40, so the first letter is at 33
        // and the later ones 7 px further left each; the greys follow reading order.
        QTest::newRow("right to left") << s_hebrew << 30
                                       << QStringList {item(33, 50, ch(0)), item(26, 50, ch(1), 76),
                                                       item(19, 50, ch(2), 140), item(12, 50, ch(3), 204)};
        QTest::newRow("right to left, two fade")
            << s_hebrew << 15 << QStringList {item(18, 50, ch(0), 76), item(11, 50, ch(1), 140)};
        QTest::newRow("two fade") << QStringLiteral("abcdefghij") << 15
                                  << QStringList {item(10, 50, QStringLiteral("a"), 76),
                                                  item(17, 50, QStringLiteral("b"), 140)};
        QTest::newRow("one fades") << QStringLiteral("abcdefghij") << 8
                                   << QStringList {item(10, 50, QStringLiteral("a"), 76)};
        // A character of a text that is cut must end before maxW: with 7 px it ends right on the
        // limit and is left out, while the 8 px of the row above let it in.
        QTest::newRow("first character reaches maxW") << QStringLiteral("abcdefghij") << 7 << QStringList {};
        QTest::newRow("narrower than a character") << QStringLiteral("abcdefghij") << 3 << QStringList {};
        QTest::newRow("right to left, nothing") << s_hebrew << 7 << QStringList {};
        QTest::newRow("fits") << QStringLiteral("abcdefghij") << 100
                              << QStringList {item(10, 50, QStringLiteral("abcdefghij"))};
        // The whole text may reach maxW exactly; only once it has to be cut does the stricter
        // limit apply.
        QTest::newRow("fits exactly") << QStringLiteral("abcdefghij") << 70
                                      << QStringList {item(10, 50, QStringLiteral("abcdefghij"))};
        QTest::newRow("one pixel short") << QStringLiteral("abcdefghij") << 69
                                         << QStringList {item(10, 50, QStringLiteral("abcdef")),
                                                         item(52, 50, QStringLiteral("g"), 76),
                                                         item(59, 50, QStringLiteral("h"), 140),
                                                         item(66, 50, QStringLiteral("i"), 204)};
        // The last blank has no ink, so it does not count as too wide.
        QTest::newRow("trailing blank") << QStringLiteral("abcdef ") << 45
                                        << QStringList {item(10, 50, QStringLiteral("abcdef "))};
        // A single character is neither cut nor faded, however narrow the space, even with none at
        // all.
        QTest::newRow("one character, narrow")
            << QStringLiteral("a") << 1 << QStringList {item(10, 50, QStringLiteral("a"))};
        QTest::newRow("one character, zero width")
            << QStringLiteral("a") << 0 << QStringList {item(10, 50, QStringLiteral("a"))};
        QTest::newRow("empty") << QString() << 0 << QStringList {};
        // Whole clusters fade, each measured as one character.
        QTest::newRow("surrogate pairs") << s_boldA.repeated(10) << 30
                                         << QStringList {item(10, 50, s_boldA), item(17, 50, s_boldA, 76),
                                                         item(24, 50, s_boldA, 140), item(31, 50, s_boldA, 204)};
        QTest::newRow("combining marks") << s_eAcute.repeated(10) << 30
                                         << QStringList {item(10, 50, s_eAcute), item(17, 50, s_eAcute, 76),
                                                         item(24, 50, s_eAcute, 140), item(31, 50, s_eAcute, 204)};
        QTest::newRow("one cluster, narrow") << s_eAcute << 1 << QStringList {item(10, 50, s_eAcute)};
        QTest::newRow("one surrogate pair, narrow") << s_boldA << 1 << QStringList {item(10, 50, s_boldA)};
    }

    void drawFadeoutText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxW);
        QFETCH(QStringList, drawn);

        QCOMPARE(record([&](QPainter &p) {
                     VelWordWrap::drawFadeoutText(&p, 10, 50, maxW, text);
                 }),
                 drawn);
    }

    void drawFadeoutTextColours()
    {
        // Weighted per channel against the background, truncated, opaque
        // whatever the alphas were.
        QColor pen(200, 0, 0, 128);
        // The expected colours go channel by channel: red is 200 x 0.7 = 140, then 89 and 39; blue
        // is 100 x 0.3 = 30, then 55 and 80. The plain first character keeps the pen as it was
        // set, alpha included.
        QColor background(0, 0, 100, 50);
        QColor penAfter;
        const QStringList drawn = record(
            [&](QPainter &p) {
                VelWordWrap::drawFadeoutText(&p, 10, 50, 30, QStringLiteral("abcdefghij"));
                // Read inside the callback, as record() ends the painter before it returns.
                penAfter = p.pen().color();
            },
            pen, background);
        QCOMPARE(drawn,
                 (QStringList {describe({QPointF(10, 50), QStringLiteral("a"), pen}),
                               describe({QPointF(17, 50), QStringLiteral("b"), QColor(140, 0, 30)}),
                               // 0.7 - 0.25 and 0.7 - 0.5 fall a little below 0.45 and 0.2.
                               describe({QPointF(24, 50), QStringLiteral("c"), QColor(89, 0, 55)}),
                               describe({QPointF(31, 50), QStringLiteral("d"), QColor(39, 0, 80)})}));
        // The pen stays at the last fading colour.
        QCOMPARE(penAfter, QColor(39, 0, 80));
    }

    // The last column says whether the text has to change, so that a row for a cut text cannot
    // pass with one that fits.
    void drawTruncateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxW");
        QTest::addColumn<bool>("elided");

        QTest::newRow("too wide") << QStringLiteral("abcdefghij") << 30 << true;
        QTest::newRow("words") << QStringLiteral("two three four five") << 50 << true;
        QTest::newRow("fits") << QStringLiteral("abcdefghij") << 100 << false;
    }

    void drawTruncateText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxW);
        QFETCH(bool, elided);

        QFontMetrics fm(FixtureFont::font());
        const QString expected = fm.elidedText(text, Qt::ElideRight, maxW);
        QCOMPARE(expected != text, elided);
        // The dots count in the width here, which is where this differs from truncatedString().
        QVERIFY(fm.horizontalAdvance(expected) <= maxW);
        QCOMPARE(record([&](QPainter &p) {
                     VelWordWrap::drawTruncateText(&p, 10, 50, maxW, text);
                 }),
                 QStringList {item(10, 50, expected)});
    }

    // What lands in pixels: every inked character is a solid 7 x 10 box from
    // its x, 8 rows above the baseline to 2 below it.
    void drawTextPixels()
    {
        QImage image(200, 60, QImage::Format_RGB32);
        // A new QImage has undefined contents, and the checks of blank places below need white.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(FixtureFont::font());
        painter.setPen(Qt::black);
        painter.setBackground(Qt::white);
        // Drawn at (10, 5): the lines cover rows 5 to 14 and 15 to 24, with baselines at 13 and
        // 23, and the second fades as in the row "height 25, fade out" of drawText_data().
        layout(s_fiveWords, 50, 25).drawText(&painter, 10, 5, Qt::AlignLeft, VelWordWrap::FadeOut);
        painter.end();

        // Row through the middle of each line's cells; "one " then "two " + t, h, r.
        const auto greys = [&](int y) {
            QVector<int> values;
            // Eight cells, one more than fit in 50 px, so the blank after the last faded letter is
            // looked at too.
            for (int x = 10; x < 10 + 7 * 8; x += 7) {
                // Every pixel of a cell has the same colour.
                const QRgb first = image.pixel(x, y);
                for (int dx = 0; dx < 7; ++dx) {
                    if (image.pixel(x + dx, y) != first) {
                        // Marks a cell of mixed colours, as from a glyph that lands a pixel off,
                        // with a list that equals neither of the expected ones.
                        return QVector<int> {-1};
                    }
                }
                values << qGray(first);
            }
            return values;
        };
        QCOMPARE(greys(5 + 4), (QVector<int> {0, 0, 0, 255, 255, 255, 255, 255}));
        QCOMPARE(greys(15 + 4), (QVector<int> {0, 0, 0, 255, 76, 140, 204, 255}));

        // First line: ink from 8 rows above the baseline (13) to 2 rows below it.
        QCOMPARE(qGray(image.pixel(10, 4)), 255);
        // The first and last ink rows of the first line: 13 - 8 = 5 and 13 + 1 = 14.
        QCOMPARE(qGray(image.pixel(10, 5)), 0);
        QCOMPARE(qGray(image.pixel(10, 14)), 0);
        QCOMPARE(qGray(image.pixel(10, 15)), 0); // the second line starts right below
        QCOMPARE(qGray(image.pixel(10, 24)), 0);
        QCOMPARE(qGray(image.pixel(10, 25)), 255);
        QCOMPARE(qGray(image.pixel(9, 10)), 255);
        // The first pixel column of the faded t, four cells in: 10 + 4 x 7 = 38.
        QCOMPARE(qGray(image.pixel(38, 19)), 76);
        QCOMPARE(qGray(image.pixel(59, 19)), 255); // nothing after the faded 'r'
    }
};

// Starts a GUI application before the tests, which loading fonts and painting text need; the
// guiless variant would not do.
QTEST_MAIN(VelWordWrapTest)

#include "velwordwraptest.moc"
