// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include <VelColorMimeData>

#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QTest>

// Checks how colours travel through mime data: written and read back, decoded from plain text,
// taken from colour data of other types, and carried by a drag object. Data functions supply the
// rows that the function of the same name without the _data suffix fetches and runs once per row.
// The rows keep apart two questions, whether canDecode accepts the data and whether fromMimeData
// then yields a valid colour, since the first can be true without the second. Each test builds its
// own QMimeData or drag, so no state passes between them.
class VelColorMimeDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void populateAndRead_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");

        QTest::newRow("opaque red") << QColor(255, 0, 0) << QStringLiteral("#ff0000");
        QTest::newRow("lower-case digits") << QColor(0xab, 0xcd, 0xef) << QStringLiteral("#abcdef");
        // The text form has no alpha: 10, 20, 30 become 0a, 14, 1e and the 40 is dropped. Reading
        // the alpha back therefore proves that the colour data was used.
        QTest::newRow("with alpha") << QColor(10, 20, 30, 40) << QStringLiteral("#0a141e");
        QTest::newRow("transparent") << QColor(255, 255, 255, 0) << QStringLiteral("#ffffff");
        // QColor equality includes the spec, so this row passes only if the colour comes back as
        // HSV and not as the equal RGB value.
        QTest::newRow("hsv") << QColor::fromHsv(120, 255, 255) << QStringLiteral("#00ff00");
    }

    void populateAndRead()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);

        QMimeData data;
        VelColorMimeData::populateMimeData(&data, color);
        QVERIFY(data.hasColor());
        QCOMPARE(data.text(), text);
        QVERIFY(VelColorMimeData::canDecode(&data));

        const QColor back = VelColorMimeData::fromMimeData(&data);
        QCOMPARE(back, color);
        QCOMPARE(back.alpha(), color.alpha());

        // The colour data wins over the text, even when they disagree.
        data.setText(QStringLiteral("#123456"));
        QCOMPARE(VelColorMimeData::fromMimeData(&data), color);
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decodable");
        QTest::addColumn<QColor>("color");

        // Each single digit is doubled, so a becomes 0xaa.
        QTest::newRow("#rgb") << QStringLiteral("#abc") << true << QColor(0xaa, 0xbb, 0xcc);
        QTest::newRow("#rrggbb") << QStringLiteral("#102030") << true << QColor(0x10, 0x20, 0x30);
        QTest::newRow("upper case") << QStringLiteral("#A0B0C0") << true << QColor(0xa0, 0xb0, 0xc0);
        // With eight digits the alpha comes first: 80 is the alpha and 102030 the colour.
        QTest::newRow("#aarrggbb") << QStringLiteral("#80102030") << true << QColor(0x10, 0x20, 0x30, 0x80);
        // Three digits per channel are widened to 16 bits by repeating the leading digit at the
        // end: 800 becomes 0x8008 and fff becomes 0xffff.
        QTest::newRow("#rrrgggbbb") << QStringLiteral("#fff000800") << true
                                    << QColor(QRgba64::fromRgba64(0xffff, 0x0000, 0x8008, 0xffff));
        QTest::newRow("#rrrrggggbbbb") << QStringLiteral("#ffff00008000") << true
                                       << QColor(QRgba64::fromRgba64(0xffff, 0x0000, 0x8000, 0xffff));
        // From here on canDecode accepts the text although no colour comes out of it. It looks at
        // the start and the length, not at the digits.
        QTest::newRow("not hexadecimal") << QStringLiteral("#zzzzzz") << true << QColor();
        QTest::newRow("five characters") << QStringLiteral("#abcd") << true << QColor();
        QTest::newRow("trailing space") << QStringLiteral("#abc ") << true << QColor();
        // The rejected rows are either shorter than four characters or do not start with a hash.
        QTest::newRow("three characters") << QStringLiteral("#ab") << false << QColor();
        QTest::newRow("hash only") << QStringLiteral("#") << false << QColor();
        QTest::newRow("colour word") << QStringLiteral("red") << false << QColor();
        QTest::newRow("hex without hash") << QStringLiteral("ff0000") << false << QColor();
        QTest::newRow("leading space") << QStringLiteral(" #ff0000") << false << QColor();
        QTest::newRow("empty") << QString() << false << QColor();
    }

    void text()
    {
        QFETCH(QString, text);
        QFETCH(bool, decodable);
        QFETCH(QColor, color);

        QMimeData data;
        data.setText(text);
        QCOMPARE(VelColorMimeData::canDecode(&data), decodable);
        const QColor read = VelColorMimeData::fromMimeData(&data);
        // An invalid colour has no channels worth comparing, so validity is checked first. Valid
        // ones are compared by their 16-bit channels, which leaves the spec out of it.
        QCOMPARE(read.isValid(), color.isValid());
        if (color.isValid()) {
            QCOMPARE(read.rgba64(), color.rgba64());
        }
    }

    void colorDataOfOtherTypes_data()
    {
        QTest::addColumn<QVariant>("colorData");
        QTest::addColumn<QColor>("color");

        QTest::newRow("colour name string") << QVariant(QStringLiteral("#00ff00")) << QColor(0, 255, 0);
        QTest::newRow("known name string") << QVariant(QStringLiteral("blue")) << QColor(0, 0, 255);
        // An integer does not convert to a colour, so the result is invalid, yet canDecode still
        // says true because colour data is present.
        QTest::newRow("not convertible") << QVariant(42) << QColor();
        QTest::newRow("bad string") << QVariant(QStringLiteral("no colour")) << QColor();
    }

    void colorDataOfOtherTypes()
    {
        QFETCH(QVariant, colorData);
        QFETCH(QColor, color);

        QMimeData data;
        data.setColorData(colorData);
        // Colour data of any kind is preferred; the text is never consulted.
        data.setText(QStringLiteral("#ff0000"));
        QVERIFY(VelColorMimeData::canDecode(&data));
        QCOMPARE(VelColorMimeData::fromMimeData(&data), color);
    }

    void nothingToDecode()
    {
        QMimeData data;
        QVERIFY(!VelColorMimeData::canDecode(&data));
        QVERIFY(!VelColorMimeData::fromMimeData(&data).isValid());

        // Both payloads contain a well-formed colour string, but in formats that are neither
        // colour data nor plain text.
        data.setHtml(QStringLiteral("<b>#ff0000</b>"));
        data.setData(QStringLiteral("application/octet-stream"), QByteArrayLiteral("#ff0000"));
        QVERIFY(!VelColorMimeData::canDecode(&data));
        QVERIFY(!VelColorMimeData::fromMimeData(&data).isValid());
    }

    void drag_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::newRow("red") << QColor(255, 0, 0);
        QTest::newRow("white") << QColor(255, 255, 255);
        QTest::newRow("dark") << QColor(12, 34, 56);
    }

    void drag()
    {
        QFETCH(QColor, color);

        // On the heap, because the end of the test deletes it to see the drag go with it.
        auto *source = new QObject;
        QPointer<QDrag> drag = VelColorMimeData::createDrag(color, source);
        QVERIFY(drag);
        QCOMPARE(drag->parent(), source);
        // The hot spot is relative to the pixmap's top left corner, so negative values place the
        // pixmap 5 pixels right of and 7 below the cursor.
        QCOMPARE(drag->hotSpot(), QPoint(-5, -7));

        QVERIFY(drag->mimeData());
        QCOMPARE(drag->mimeData()->text(), color.name());
        QCOMPARE(VelColorMimeData::fromMimeData(drag->mimeData()), color);

        const QPixmap pixmap = drag->pixmap();
        QCOMPARE(pixmap.size(), QSize(25, 20));
        const QImage image = pixmap.toImage();
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 25; ++x) {
                // A black frame one pixel wide surrounds the fill: columns 0 and 24, rows 0 and
                // 19, leaving 23 by 18 pixels of the colour.
                const bool frame = x == 0 || y == 0 || x == 24 || y == 19;
                const QRgb expected = frame ? qRgb(0, 0, 0) : color.rgb();
                if (image.pixel(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(image.pixel(x, y)).name(), QColor(expected).name())));
                }
            }
        }

        // The drag belongs to its source until started.
        delete source;
        QVERIFY(drag.isNull());
    }
};

// QPixmap needs a GUI application object, so the guiless main would not do here.
QTEST_MAIN(VelColorMimeDataTest)

#include "velcolormimedatatest.moc"
