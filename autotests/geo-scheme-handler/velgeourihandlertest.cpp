// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velgeourihandler.h"

#include <QTest>
#include <QUrl>

namespace {
// Every placeholder in both templates, so each row shows all four values;
// the fallback carries one too, to show it is returned without replacement.
const QString coordTmpl = QStringLiteral("C lat=<LAT> lon=<LON> z=<Z> q=<Q>");
// The values stand in another order than in coordTmpl, and the first letter of a result, C, Q or
// F, tells which of the three texts the handler chose.
const QString queryTmpl = QStringLiteral("Q q=<Q> lat=<LAT> lon=<LON> z=<Z>");
const QString fallbackUrl = QStringLiteral("F <LAT>");

// Returned by value, so a test that changes a template changes only its own handler.
VelGeoUriHandler makeHandler()
{
    VelGeoUriHandler handler;
    handler.setCoordinateTemplate(coordTmpl);
    handler.setQueryTemplate(queryTmpl);
    handler.setFallbackUrl(fallbackUrl);
    return handler;
}
} // namespace

// Qt Test runs handleUri and valuesJoinNoPlaceholder once for each row of the _data slot of the
// same name; the other slots run once. The tests share no handler, so their order does not matter.
class VelGeoUriHandlerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handleUri_data();
    void handleUri();
    void replacesEveryOccurrenceCaseSensitively();
    void valuesJoinNoPlaceholder_data();
    void valuesJoinNoPlaceholder();
    void unsetTemplatesGiveEmptyText();
    void copiesKeepTheirOwnTemplates();
};

void VelGeoUriHandlerTest::handleUri_data()
{
    QTest::addColumn<QUrl>("uri");
    QTest::addColumn<QString>("expected");

    // Expected text when the coordinate template is chosen. Nothing follows q= because that
    // template is used only when the URI has no query text: coord("46.1", "7.783", "18") gives "C
    // lat=46.1 lon=7.783 z=18 q=".
    const auto coord = [](const char *lat, const char *lon, const char *zoom) {
        return QStringLiteral("C lat=%1 lon=%2 z=%3 q=")
            .arg(QLatin1String(lat), QLatin1String(lon), QLatin1String(zoom));
    };
    // Expected text when the query template is chosen. The search text is read as UTF-8 because
    // one row has an accented letter. All values go into one arg() call, which does not scan
    // inserted text for markers, so a value such as "100%25" comes through unchanged.
    const auto query = [](const char *q, const char *lat, const char *lon, const char *zoom) {
        return QStringLiteral("Q q=%1 lat=%2 lon=%3 z=%4")
            .arg(QString::fromUtf8(q), QLatin1String(lat), QLatin1String(lon), QLatin1String(zoom));
    };
    // The handler sees the URI as QUrl parses it in its default mode, not the raw text of the row.
    const auto row = [](const char *name, const QString &uri, const QString &expected) {
        QTest::newRow(name) << QUrl(uri) << expected;
    };

    QTest::newRow("empty URI") << QUrl() << fallbackUrl;
    row("no path", QStringLiteral("geo:"), fallbackUrl);
    row("one coordinate", QStringLiteral("geo:46.1"), fallbackUrl);
    // The semicolon ends the list of numbers, so 7.783 is a parameter and the longitude is
    // missing.
    row("second number is a parameter", QStringLiteral("geo:46.1;7.783"), fallbackUrl);
    row("unparsable numbers", QStringLiteral("geo:a,b"), fallbackUrl);
    row("empty coordinates", QStringLiteral("geo:,"), fallbackUrl);
    row("latitude above 90", QStringLiteral("geo:91.0,1.0"), fallbackUrl);
    row("latitude below -90", QStringLiteral("geo:-91.0,1.0"), fallbackUrl);
    row("longitude above 180", QStringLiteral("geo:1.0,181.0"), fallbackUrl);
    row("longitude below -180", QStringLiteral("geo:-1.0,-181.0"), fallbackUrl);
    // With six significant digits this latitude would print as 90, so the row shows that the range
    // test uses the parsed number, not its printed form.
    row("latitude just above 90", QStringLiteral("geo:90.000001,1"), fallbackUrl);
    // 18 is the zoom that appears when the URI gives no usable z.
    row("upper bounds inclusive", QStringLiteral("geo:90,180"), coord("90", "180", "18"));
    row("lower bounds inclusive", QStringLiteral("geo:-90,-180"), coord("-90", "-180", "18"));
    // 0 is a coordinate like any other: the equator, the Greenwich meridian.
    // Only an absent or unparsable number counts as missing.
    row("latitude 0", QStringLiteral("geo:0,-78.45"), coord("0", "-78.45", "18"));
    row("longitude 0", QStringLiteral("geo:51.4779,0"), coord("51.4779", "0", "18"));
    row("both 0", QStringLiteral("geo:0,0"), coord("0", "0", "18"));
    // Exponent notation is accepted, and a zero with a minus sign must print as "0", not "-0".
    row("0 written out", QStringLiteral("geo:0.000,-0.0e3"), coord("0", "0", "18"));
    row("negative zero", QStringLiteral("geo:-0.0,7.783"), coord("0", "7.783", "18"));
    // An empty part must not be read as 0, or this would become a point on the equator.
    row("empty latitude", QStringLiteral("geo:,7.783"), fallbackUrl);
    row("empty longitude", QStringLiteral("geo:46.1,"), fallbackUrl);
    row("blank latitude", QStringLiteral("geo:%20,7.783"), fallbackUrl);
    row("unparsable latitude", QStringLiteral("geo:x,0"), fallbackUrl);
    // The whole part has to be a number; the leading 7.783 is not salvaged.
    row("unparsable longitude", QStringLiteral("geo:0,7.783x"), fallbackUrl);
    row("NaN latitude", QStringLiteral("geo:nan,7.783"), fallbackUrl);
    row("infinite longitude", QStringLiteral("geo:46.1,inf"), fallbackUrl);
    row("coordinates", QStringLiteral("geo:46.1,7.783"), coord("46.1", "7.783", "18"));
    row("altitude ignored", QStringLiteral("geo:46.1,7.783,1600"), coord("46.1", "7.783", "18"));
    row("uncertainty ignored", QStringLiteral("geo:46.1,7.783;u=100"), coord("46.1", "7.783", "18"));
    // The escapes are decoded to spaces before the numbers are read, and the spaces around a
    // number are dropped.
    row("white space around numbers", QStringLiteral("geo:%2046.1%20,%207.783%20"), coord("46.1", "7.783", "18"));
    // Decoding also comes before the split, so %2C separates the numbers like a plain comma.
    row("encoded separator splits", QStringLiteral("geo:46.1%2C7.783"), coord("46.1", "7.783", "18"));
    row("zoom 19", QStringLiteral("geo:46.1,7.783?z=19"), coord("46.1", "7.783", "19"));
    row("zoom 21", QStringLiteral("geo:46.1,7.783?z=21"), coord("46.1", "7.783", "21"));
    // A zoom outside 0 to 21 is not clamped to the nearest bound: 22 gives the default 18, not 21.
    row("zoom 22 too high", QStringLiteral("geo:46.1,7.783?z=22"), coord("46.1", "7.783", "18"));
    row("zoom -1 too low", QStringLiteral("geo:46.1,7.783?z=-1"), coord("46.1", "7.783", "18"));
    row("zoom not a number", QStringLiteral("geo:46.1,7.783?z=abc"), coord("46.1", "7.783", "18"));
    row("zoom not an integer", QStringLiteral("geo:46.1,7.783?z=12.5"), coord("46.1", "7.783", "18"));
    row("zoom 0", QStringLiteral("geo:46.1,7.783?z=0"), coord("46.1", "7.783", "0"));
    row("negative coordinates", QStringLiteral("geo:-34.59,-58.375"), coord("-34.59", "-58.375", "18"));
    // Six significant digits: 37.786971 rounds to 37.787, and -122.399677 rounds to -122.400,
    // whose trailing zeros are then dropped.
    row("six significant digits", QStringLiteral("geo:37.786971,-122.399677"), coord("37.787", "-122.4", "18"));
    row("exponent below 0.0001", QStringLiteral("geo:0.00001,7.783"), coord("1e-05", "7.783", "18"));
    row("no exponent at 0.0001", QStringLiteral("geo:0.0001,7.783"), coord("0.0001", "7.783", "18"));
    row("trailing zeros dropped", QStringLiteral("geo:46.100,7.000"), coord("46.1", "7", "18"));
    row("query at 0,0", QStringLiteral("geo:0,0?q=Harbour"), query("Harbour", "0", "0", "18"));
    // With a query text, coordinates that cannot be parsed no longer lead to the fallback; they
    // appear as 0.
    row("query without coordinates", QStringLiteral("geo:a,b?q=Harbour"), query("Harbour", "0", "0", "18"));
    row("query wins over coordinates", QStringLiteral("geo:46.1,7.783?q=Harbour"),
        query("Harbour", "46.1", "7.783", "18"));
    row("query with zoom", QStringLiteral("geo:46.1,7.783?q=Harbour&z=5"), query("Harbour", "46.1", "7.783", "5"));
    // The range is not enforced either once there is a query, and the two numbers are treated
    // separately: 91 is kept, while the unparsable a becomes 0.
    row("query with invalid coordinates", QStringLiteral("geo:91,a?q=Harbour"), query("Harbour", "91", "0", "18"));
    row("query without path", QStringLiteral("geo:?q=Harbour"), query("Harbour", "0", "0", "18"));
    // An empty q counts as no query, so the coordinate template is used.
    row("empty query", QStringLiteral("geo:46.1,7.783?q="), coord("46.1", "7.783", "18"));
    row("query decoded", QStringLiteral("geo:0,0?q=Harbour%20Road%20caf%C3%A9"),
        query("Harbour Road café", "0", "0", "18"));
    // A plus sign is an ordinary character here, not an encoded space.
    row("query plus kept", QStringLiteral("geo:0,0?q=Harbour+Road"), query("Harbour+Road", "0", "0", "18"));
    row("query percent kept encoded", QStringLiteral("geo:0,0?q=100%25"), query("100%25", "0", "0", "18"));
    // Spaces are decoded but the ampersand is not: in a URL built from the template, a bare one
    // would start another parameter.
    row("query ampersand kept encoded", QStringLiteral("geo:0,0?q=Fish%20%26%20Chips"),
        query("Fish %26 Chips", "0", "0", "18"));
    // A bare hash sign would likewise begin the fragment and cut the search text off after "Pier".
    row("query hash kept encoded", QStringLiteral("geo:0,0?q=Pier%2339"), query("Pier%2339", "0", "0", "18"));
    // What goes into a template is never scanned for placeholders again.
    row("zoom placeholder in query kept", QStringLiteral("geo:0,0?q=%3CZ%3E%20street&z=7"),
        query("<Z> street", "0", "0", "7"));
    row("latitude placeholder in query kept", QStringLiteral("geo:46.1,7.783?q=%3CLAT%3E"),
        query("<LAT>", "46.1", "7.783", "18"));
    row("every placeholder in query kept", QStringLiteral("geo:46.1,7.783?q=%3CQ%3E%3CLAT%3E%3CLON%3E%3CZ%3E"),
        query("<Q><LAT><LON><Z>", "46.1", "7.783", "18"));
    row("WGS 84 with uncertainty", QStringLiteral("geo:37.78,-122.4;u=35;crs=wgs84"), coord("37.78", "-122.4", "18"));
    row("WGS 84 in upper case", QStringLiteral("geo:37.78,-122.4;crs=WGS84"), coord("37.78", "-122.4", "18"));
    row("crs key in upper case", QStringLiteral("geo:37.78,-122.4;CRS=Wgs84"), coord("37.78", "-122.4", "18"));
    // These numbers are out of range as well, so this row alone does not prove that crs is looked
    // at; the Moon row below, with valid coordinates, does.
    row("UTM system", QStringLiteral("geo:323482,4306480;crs=EPSG:32618;u=20"), fallbackUrl);
    row("Moon system", QStringLiteral("geo:37.786971,-122.399677;crs=Moon-2011;u=35"), fallbackUrl);
    row("unsupported system, key in upper case", QStringLiteral("geo:37.78,-122.4;CRS=Moon-2011"), fallbackUrl);
    // Without the crs parameter the query would win here, so the unsupported system has to be
    // tested first.
    row("system test before query", QStringLiteral("geo:46.1,7.783;crs=Moon-2011?q=Harbour"), fallbackUrl);
    row("scheme not examined", QStringLiteral("https:46.1,7.783"), coord("46.1", "7.783", "18"));
    row("scheme in upper case", QStringLiteral("GEO:46.1,7.783"), coord("46.1", "7.783", "18"));
}

void VelGeoUriHandlerTest::handleUri()
{
    QFETCH(QUrl, uri);
    QFETCH(QString, expected);

    // Being const, the handler also makes the compiler check that handleUri can be called on a
    // const object.
    const VelGeoUriHandler handler = makeHandler();
    QCOMPARE(handler.handleUri(uri), expected);
    // handleUri leaves the object as it was: the same answer a second time.
    QCOMPARE(handler.handleUri(uri), expected);
}

void VelGeoUriHandlerTest::replacesEveryOccurrenceCaseSensitively()
{
    VelGeoUriHandler handler;
    // LAT and LON occur twice and must both be replaced each time; the three differently cased
    // names at the end must survive as plain text.
    handler.setCoordinateTemplate(
        QStringLiteral("https://map.example/?mlat=<LAT>&mlon=<LON>#map=<Z>/<LAT>/<LON>&<lat><Lon><z>"));
    QCOMPARE(handler.handleUri(QUrl(QStringLiteral("geo:46.1,7.783?z=12"))),
             QStringLiteral("https://map.example/?mlat=46.1&mlon=7.783#map=12/46.1/7.783&<lat><Lon><z>"));
}

// The template is expanded in one pass: a value and the template text around
// it never make up a placeholder that is then replaced.
void VelGeoUriHandlerTest::valuesJoinNoPlaceholder_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QUrl>("uri");
    QTest::addColumn<QString>("expected");

    const QUrl z7(QStringLiteral("geo:46.1,7.783?z=7"));
    // Takes q already percent-encoded, so a row can pass angle brackets: %3C is "<" and %3E is
    // ">".
    const auto search = [](const char *q) {
        return QUrl(QStringLiteral("geo:46.1,7.783?z=7&q=") + QLatin1String(q));
    };
    // The value "<" completes "<Z>" with the text after it. A second pass would turn that into 7.
    QTest::newRow("value then template") << QStringLiteral("<Q>Z>") << search("%3C") << QStringLiteral("<Z>");
    // The scan must drop the unfinished "<LA" and still recognise the <Q> that starts inside it.
    QTest::newRow("template then value") << QStringLiteral("<LA<Q>") << search("T%3E") << QStringLiteral("<LAT>");
    QTest::newRow("value in between") << QStringLiteral("<<Q>>") << search("Z") << QStringLiteral("<Z>");
    QTest::newRow("placeholder after a stray bracket") << QStringLiteral("<<Q>") << search("x") << QStringLiteral("<x");
    // z7 has no q, so this row goes through the coordinate template.
    QTest::newRow("numbers after a stray bracket") << QStringLiteral("<<LAT><<Z>") << z7 << QStringLiteral("<46.1<7");
}

void VelGeoUriHandlerTest::valuesJoinNoPlaceholder()
{
    QFETCH(QString, tmpl);
    QFETCH(QUrl, uri);
    QFETCH(QString, expected);

    VelGeoUriHandler handler;
    // Both templates get the same text, so a row need not care which one its URI selects.
    handler.setQueryTemplate(tmpl);
    handler.setCoordinateTemplate(tmpl);
    QCOMPARE(handler.handleUri(uri), expected);
}

void VelGeoUriHandlerTest::unsetTemplatesGiveEmptyText()
{
    const VelGeoUriHandler handler;
    // One URI for each way out: coordinate template, query template and fallback.
    QCOMPARE(handler.handleUri(QUrl(QStringLiteral("geo:46.1,7.783"))), QString());
    QCOMPARE(handler.handleUri(QUrl(QStringLiteral("geo:0,0?q=Harbour"))), QString());
    QCOMPARE(handler.handleUri(QUrl(QStringLiteral("geo:a,b"))), QString());
}

void VelGeoUriHandlerTest::copiesKeepTheirOwnTemplates()
{
    const VelGeoUriHandler original = makeHandler();
    VelGeoUriHandler copy = original;
    // The query template is left alone, so the copy still has the one from makeHandler; the
    // assignment below relies on that.
    copy.setCoordinateTemplate(QStringLiteral("copy <LAT>"));
    copy.setFallbackUrl(QStringLiteral("copy fallback"));

    const QUrl coordinates(QStringLiteral("geo:46.1,7.783"));
    const QUrl invalid(QStringLiteral("geo:a,b"));
    QCOMPARE(copy.handleUri(coordinates), QStringLiteral("copy 46.1"));
    QCOMPARE(copy.handleUri(invalid), QStringLiteral("copy fallback"));
    QCOMPARE(original.handleUri(coordinates), QStringLiteral("C lat=46.1 lon=7.783 z=18 q="));
    QCOMPARE(original.handleUri(invalid), fallbackUrl);

    VelGeoUriHandler assigned;
    assigned = copy;
    // Changed after the assignment, so the expected text shows that assigned kept the earlier
    // template.
    copy.setQueryTemplate(QStringLiteral("changed later"));
    QCOMPARE(assigned.handleUri(QUrl(QStringLiteral("geo:0,0?q=Harbour"))),
             QStringLiteral("Q q=Harbour lat=0 lon=0 z=18"));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(VelGeoUriHandlerTest)

#include "velgeourihandlertest.moc"
