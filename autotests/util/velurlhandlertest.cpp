// help: URLs opened end to end: through QDesktopServices into the library's
// registered handler, and from there into a stub help viewer or, without
// one, through the platform's URL opener into a stub xdg-open.
#include "messagecapture.h"
#include "stubprograms.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>
#include <QUrl>

namespace {

const QString s_makerDomain = QStringLiteral(SOLVANE_ORGANIZATION_DOMAIN);
const QString s_common = QStringLiteral(SOLVANE_DOCS_BASE_URL "/index.php?branch=stable5&language=de_DE");

} // namespace

class VelUrlHandlerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void documentationAddress_data();
    void documentationAddress();
    void noDocumentation_data();
    void noDocumentation();
    void viewer_data();
    void viewer();

private:
    StubPrograms m_stubs;
};

void VelUrlHandlerTest::initTestCase()
{
    QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
    QVERIFY(m_stubs.add(QStringLiteral("lectorn")));
    QVERIFY(m_stubs.add(QStringLiteral("xdg-open")));
    // The platform opener looks for xdg-open once, on its first use, and keeps it.
    m_stubs.setPath({QStringLiteral("xdg-open")});
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void VelUrlHandlerTest::init()
{
    QVERIFY(m_stubs.clear());
    m_stubs.setPath({QStringLiteral("xdg-open")});
    QCoreApplication::setOrganizationDomain(s_makerDomain);
}

void VelUrlHandlerTest::documentationAddress_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning");

    QTest::newRow("whole handbook") << "viewer"
                                    << "help:/"
                                    << "&application=viewer&path=index.html" << QString();
    QTest::newRow("page") << "viewer"
                          << "help:/viewer/configure.html"
                          << "&application=viewer&path=configure.html" << QString();
    QTest::newRow("settings module fonts") << "prefdesk"
                                           << "help:/dorvale/fonts/index.html"
                                           << "&application=dorvale/fonts&path=index.html" << QString();
    QTest::newRow("settings module clock") << "prefdesk"
                                           << "help:/dorvale/clock/index.html"
                                           << "&application=dorvale/clock&path=index.html" << QString();
    QTest::newRow("settings module with fragment")
        << "prefdesk"
        << "help:/dorvale/energy/index.html#advanced-settings"
        << "&application=dorvale/energy&path=index.html#advanced-settings" << QString();
    QTest::newRow("index anchor becomes page")
        << "inspector"
        << "help:/inspector/index.html#memory"
        << "&application=inspector&path=memory.html"
        << "X-DocPath entry in a .desktop file in \"inspector\" is: \"inspector/index.html#memory\" , however it "
           "should be: \"inspector/memory.html\"";
    QTest::newRow("page with fragment") << "viewer"
                                        << "help:/viewer/signatures.html#signing"
                                        << "&application=viewer&path=signatures.html#signing" << QString();
    QTest::newRow("settings handbook") << "prefdesk"
                                       << "help:/"
                                       << "&application=prefdesk&path=index.html" << QString();
    QTest::newRow("empty page") << "viewer"
                                << "help:/viewer/"
                                << "&application=viewer&path=" << QString();
}

void VelUrlHandlerTest::documentationAddress()
{
    QFETCH(QString, appName);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QFETCH(QString, warning);

    QCoreApplication::setApplicationName(appName);
    MessageCapture capture;
    QVERIFY(QDesktopServices::openUrl(QUrl(url)));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("xdg-open")));

    const QList<QStringList> opened = m_stubs.runs(QStringLiteral("xdg-open"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().size(), 1);
    QCOMPARE(QUrl::fromEncoded(opened.first().first().toUtf8()).toString(), s_common + expected);

    if (warning.isEmpty()) {
        QCOMPARE(capture.messages().size(), 0);
    } else {
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.count(QtWarningMsg, warning), 1);
    }
    QVERIFY(!m_stubs.hasRun(QStringLiteral("lectorn")));
}

void VelUrlHandlerTest::noDocumentation_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");

    QTest::newRow("another application's page") << s_makerDomain << "viewer"
                                                << "help:/other/page.html";
    QTest::newRow("foreign domain, handbook") << "example.com"
                                              << "viewer"
                                              << "help:/";
    QTest::newRow("foreign domain, page") << "example.com"
                                          << "viewer"
                                          << "help:/viewer/configure.html";
    QTest::newRow("foreign domain, settings module") << "example.com"
                                                     << "prefdesk"
                                                     << "help:/dorvale/fonts/index.html";
    QTest::newRow("no domain") << QString() << "viewer"
                               << "help:/";
    QTest::newRow("domain in other case") << s_makerDomain.toUpper() << "viewer"
                                          << "help:/";
}

void VelUrlHandlerTest::noDocumentation()
{
    QFETCH(QString, domain);
    QFETCH(QString, appName);
    QFETCH(QString, url);

    QCoreApplication::setOrganizationDomain(domain);
    QCoreApplication::setApplicationName(appName);
    {
        MessageCapture capture;
        QVERIFY(QDesktopServices::openUrl(QUrl(url)));
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.count(QtWarningMsg,
                               QStringLiteral("Could not find a suitable handler for \"") + url + QLatin1Char('"')),
                 1);
    }

    // Nothing was opened: a known address opened afterwards is the only run.
    QCoreApplication::setOrganizationDomain(s_makerDomain);
    QCoreApplication::setApplicationName(QStringLiteral("viewer"));
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help:/"))));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("xdg-open")));
    const QList<QStringList> opened = m_stubs.runs(QStringLiteral("xdg-open"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QUrl::fromEncoded(opened.first().value(0).toUtf8()).toString(),
             s_common + QStringLiteral("&application=viewer&path=index.html"));
}

void VelUrlHandlerTest::viewer_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("argument");

    QTest::newRow("whole handbook") << s_makerDomain << "viewer"
                                    << "help:/"
                                    << "help:viewer";
    QTest::newRow("page") << s_makerDomain << "viewer"
                          << "help:/viewer/configure.html"
                          << "help:/viewer/configure.html";
    QTest::newRow("fragment") << s_makerDomain << "prefdesk"
                              << "help:/dorvale/energy/index.html#advanced-settings"
                              << "help:/dorvale/energy/index.html#advanced-settings";
    // The viewer does not depend on the organisation domain or on a mapping.
    QTest::newRow("foreign domain") << "example.com"
                                    << "viewer"
                                    << "help:/"
                                    << "help:viewer";
    QTest::newRow("unmapped page") << s_makerDomain << "viewer"
                                   << "help:/other/page.html"
                                   << "help:/other/page.html";
    // Spaces and shell syntax arrive as one argument, in the URL's string form.
    QTest::newRow("shell syntax") << s_makerDomain << "viewer"
                                  << "help:/viewer/a b;echo x|cat>out$(id)`id`&.html"
                                  << "help:/viewer/a b;echo x%7Ccat%3Eout$(id)%60id%60&.html";
}

void VelUrlHandlerTest::viewer()
{
    QFETCH(QString, domain);
    QFETCH(QString, appName);
    QFETCH(QString, url);
    QFETCH(QString, argument);

    QCoreApplication::setOrganizationDomain(domain);
    QCoreApplication::setApplicationName(appName);
    m_stubs.setPath({QStringLiteral("lectorn"), QStringLiteral("xdg-open")});

    MessageCapture capture;
    QVERIFY(QDesktopServices::openUrl(QUrl(url)));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("lectorn")));
    const QList<QStringList> started = m_stubs.runs(QStringLiteral("lectorn"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(), QStringList {argument});
    QCOMPARE(capture.messages().size(), 0);
    QVERIFY(!m_stubs.hasRun(QStringLiteral("xdg-open")));
}

QTEST_MAIN(VelUrlHandlerTest)

#include "velurlhandlertest.moc"
