// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Decisions of the data-control backend: the image size at its edges (the
// largest image allowed, one row or column more, and sizes whose pixel count
// overflows 32 bits), and the type read() asks an owner for.
#include "datacontrolformats_p.h"

#include <QTest>

namespace DataControlFormats = SolvaneClipboard::DataControlFormats;

class DataControlFormatsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageSizeAllowed_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("one pixel") << QSize(1, 1) << true;
        QTest::newRow("the largest square") << QSize(8192, 8192) << true;
        QTest::newRow("the limit in one row") << QSize(8192 * 8192, 1) << true;
        QTest::newRow("a row more") << QSize(8192, 8193) << false;
        QTest::newRow("a column more") << QSize(8193, 8192) << false;
        QTest::newRow("one pixel over in one row") << QSize(8192 * 8192 + 1, 1) << false;
        // 65536 x 65536 is 2^32 pixels: zero in 32-bit arithmetic.
        QTest::newRow("2^32 pixels") << QSize(65536, 65536) << false;
        QTest::newRow("largest int square") << QSize(0x7fffffff, 0x7fffffff) << false;
        QTest::newRow("empty") << QSize(0, 100) << false;
        QTest::newRow("invalid") << QSize() << false;
    }

    void imageSizeAllowed()
    {
        QFETCH(QSize, size);
        QFETCH(bool, allowed);
        QCOMPARE(DataControlFormats::imageSizeAllowed(size), allowed);
    }

    void readType_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expected");
        const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
        const QString qtImage = QStringLiteral("application/x-qt-image");
        const QString png = QStringLiteral("image/png");
        QTest::newRow("listed") << QStringList {utf8} << utf8 << utf8;
        QTest::newRow("text/plain from utf-8") << QStringList {utf8} << QStringLiteral("text/plain") << utf8;
        QTest::newRow("the toolkit's image from png") << QStringList {png} << qtImage << png;
        QTest::newRow("the toolkit's image from the first writer type")
            << QStringList {QStringLiteral("text/html"), QStringLiteral("image/bmp"), png} << qtImage
            << QStringLiteral("image/bmp");
        QTest::newRow("the toolkit's image as listed") << QStringList {qtImage} << qtImage << qtImage;
        // mimeData() asks such an owner for PNG; read() hands out only what
        // the owner lists.
        QTest::newRow("the toolkit's image from an unknown type")
            << QStringList {QStringLiteral("image/x-solvane-unknown")} << qtImage << QString();
        QTest::newRow("converted type") << QStringList {png} << QStringLiteral("image/jpeg") << QString();
        QTest::newRow("missing type") << QStringList {utf8} << QStringLiteral("text/html") << QString();
        QTest::newRow("empty offer") << QStringList() << QStringLiteral("text/plain") << QString();
    }

    void readType()
    {
        QFETCH(QStringList, offered);
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        QCOMPARE(DataControlFormats::readType(offered, asked), expected);
    }
};

QTEST_GUILESS_MAIN(DataControlFormatsTest)
#include "datacontrolformatstest.moc"
