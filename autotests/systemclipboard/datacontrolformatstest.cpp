// The image size decision of the data-control backend, at its edges: the
// largest image allowed, one row or column more, and sizes whose pixel count
// overflows 32 bits.
#include "datacontrolformats_p.h"

#include <QTest>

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
        // 8192 * 8192 is 67108864 and fits an int. The row shows that the limit counts pixels and
        // does not cap a single side.
        QTest::newRow("the limit in one row") << QSize(8192 * 8192, 1) << true;
        QTest::newRow("a row more") << QSize(8192, 8193) << false;
        QTest::newRow("a column more") << QSize(8193, 8192) << false;
        QTest::newRow("one pixel over in one row") << QSize(8192 * 8192 + 1, 1) << false;
        // 65536 x 65536 is 2^32 pixels: zero in 32-bit arithmetic.
        QTest::newRow("2^32 pixels") << QSize(65536, 65536) << false;
        // The product is just below 2^62 and fits 64 bits; cut to 32 bits it would be 1 and pass
        // for a single pixel.
        QTest::newRow("largest int square") << QSize(0x7fffffff, 0x7fffffff) << false;
        QTest::newRow("empty") << QSize(0, 100) << false;
        // A default QSize is -1 x -1, whose product is +1, so looking at the pixel count alone
        // would accept it.
        QTest::newRow("invalid") << QSize() << false;
    }

    void imageSizeAllowed()
    {
        QFETCH(QSize, size);
        QFETCH(bool, allowed);
        QCOMPARE(DataControlFormats::imageSizeAllowed(size), allowed);
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(DataControlFormatsTest)
#include "datacontrolformatstest.moc"
