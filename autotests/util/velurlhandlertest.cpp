// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// help: URLs opened end to end: through QDesktopServices into the library's
// registered handler, and from there into a stub help viewer or, without
// one, through the platform's URL opener into a stub xdg-open.
#include "messagerecorder.h"
#include "stubprograms.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Organisation domain under which the handler maps help: URLs to the online documentation. init()
// restores it before each row.
const QString s_makerDomain = QStringLiteral(SOLVANE_ORGANIZATION_DOMAIN);
// Start of each expected documentation address; the data rows hold only what follows it. The de_DE
// part matches the default locale set in initTestCase(), so the two must change together.
const QString s_common = QStringLiteral(SOLVANE_DOCS_BASE_URL "/index.php?branch=stable5&language=de_DE");

} // namespace

// Each test sets the process-wide application name, and where needed the domain and the program
// path, then opens a URL and reads from the stubs which program ran and with which arguments.
// Because that state outlives a row, init() puts the domain, path and stubs back before each one.
class VelUrlHandlerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void documentationAddress_data();
    void documentationAddress();
    void reservedCharactersStayInTheirParameter_data();
    void reservedCharactersStayInTheirParameter();
    void noDocumentation_data();
    void noDocumentation();
    void viewer_data();
    void viewer();

private:
    StubPrograms m_stubs;
};

void VelUrlHandlerTest::initTestCase()
{
    // The fallback tests need a platform whose URL opener starts xdg-open, which the offscreen one
    // does not do. A failure here stops the whole run, so no later test reports a misleading
    // result.
    QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
    QVERIFY(m_stubs.add(QStringLiteral("lectorn")));
    QVERIFY(m_stubs.add(QStringLiteral("xdg-open")));
    // The platform opener looks for xdg-open once, on its first use, and keeps it.
    m_stubs.setPath({QStringLiteral("xdg-open")});
    // The language parameter of the address comes from the default locale. Fixing it keeps the
    // results independent of the machine's own settings.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void VelUrlHandlerTest::init()
{
    // Qt Test calls init() before each data row, not just before each function. The tests expect
    // exactly one run, so runs left from an earlier row would break their counts.
    QVERIFY(m_stubs.clear());
    // Leaves lectorn off the path, which sends URLs to the platform opener. Only viewer() puts it
    // back.
    m_stubs.setPath({QStringLiteral("xdg-open")});
    QCoreApplication::setOrganizationDomain(s_makerDomain);
}

void VelUrlHandlerTest::documentationAddress_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // An empty warning means that the row must log nothing at all.
    QTest::addColumn<QString>("warning");

    // A bare "help:/" names neither application nor page, so the application name fills the first
    // and index.html the second.
    QTest::newRow("whole handbook") << "viewer"
                                    << "help:/"
                                    << "&application=viewer&path=index.html" << QString();
    QTest::newRow("page") << "viewer"
                          << "help:/viewer/configure.html"
                          << "&application=viewer&path=configure.html" << QString();
    // For an ordinary page the first path segment is the application. Under dorvale the first two
    // are: dorvale/fonts/index.html splits into application "dorvale/fonts" and path "index.html",
    // although the running application is prefdesk.
    QTest::newRow("settings module fonts") << "prefdesk"
                                           << "help:/dorvale/fonts/index.html"
                                           << "&application=dorvale/fonts&path=index.html" << QString();
    QTest::newRow("settings module clock") << "prefdesk"
                                           << "help:/dorvale/clock/index.html"
                                           << "&application=dorvale/clock&path=index.html" << QString();
    // Here the anchor on index.html stays a fragment. The rewrite into a page name, seen in the
    // next row, does not apply to settings modules.
    QTest::newRow("settings module with fragment")
        << "prefdesk"
        << "help:/dorvale/energy/index.html#advanced-settings"
        << "&application=dorvale/energy&path=index.html#advanced-settings" << QString();
    // For an application's own index.html the anchor is taken as the page name: "#memory" becomes
    // memory.html, no fragment remains, and a warning names both the given and the corrected path.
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
    // With nothing after the application's slash the path parameter stays empty. It does not fall
    // back to index.html as "help:/" does.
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
    // Must exist before the URL is opened, or a warning logged while the address is built would be
    // missed.
    MessageRecorder capture("solvane");
    QVERIFY(QDesktopServices::openUrl(QUrl(url)));
    // xdg-open runs as a separate process, so openUrl can return before the stub has left its
    // record. Reading the runs without this wait would be a race.
    QVERIFY(m_stubs.waitForRun(QStringLiteral("xdg-open")));

    const QList<QStringList> opened = m_stubs.runs(QStringLiteral("xdg-open"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().size(), 1);
    QCOMPARE(QUrl::fromEncoded(opened.first().first().toUtf8()).toString(), s_common + expected);

    if (warning.isEmpty()) {
        QCOMPARE(capture.messages().size(), 0);
    } else {
        // One message in total and one match together rule out both a missing warning and an
        // additional one.
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.count(QtWarningMsg, warning), 1);
    }
    QVERIFY(!m_stubs.hasRun(QStringLiteral("lectorn")));
}

// Whatever the help: URL holds, it fills the application and page parameters
// of the documentation address and nothing else: an encoded "&" or "#" in it
// adds no parameter and starts no fragment, and the server stays the same.
void VelUrlHandlerTest::reservedCharactersStayInTheirParameter_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fragment");

    // A null string stands for "no fragment". The test tells it from a present fragment with
    // isNull(), so rows without one must use this and not an empty literal.
    const QString none;
    QTest::newRow("encoded ampersand in a page") << "viewer"
                                                 << "help:/viewer/fish%26chips.html"
                                                 << "viewer"
                                                 << "fish&chips.html" << none;
    // Decoded too early, this page name would split into three parameters and override application
    // and branch. It has to arrive as one path value.
    QTest::newRow("encoded parameter in a page") << "viewer"
                                                 << "help:/viewer/x.html%26application=evil%26branch=master"
                                                 << "viewer"
                                                 << "x.html&application=evil&branch=master" << none;
    QTest::newRow("encoded hash in a page") << "viewer"
                                            << "help:/viewer/c%23.html"
                                            << "viewer"
                                            << "c#.html" << none;
    // Holds both kinds of hash: the encoded one belongs to the page name, and only the literal one
    // starts the fragment.
    QTest::newRow("encoded hash before a fragment") << "viewer"
                                                    << "help:/viewer/c%23.html#intro"
                                                    << "viewer"
                                                    << "c#.html"
                                                    << "intro";
    // Checks that decoding happens exactly once: "%2525" stands for the text "%25". A second
    // decoding would turn the expected "100%25.html" into "100%.html".
    QTest::newRow("encoded percent sign") << "viewer"
                                          << "help:/viewer/100%2525.html"
                                          << "viewer"
                                          << "100%25.html" << none;
    QTest::newRow("plus sign") << "viewer"
                               << "help:/viewer/c++.html"
                               << "viewer"
                               << "c++.html" << none;
    // The encoded ampersand sits in the second segment, so it has to survive in the application
    // parameter, which for dorvale spans two segments.
    QTest::newRow("encoded ampersand in a settings module") << "prefdesk"
                                                            << "help:/dorvale/a%26path=b/index.html"
                                                            << "dorvale/a&path=b"
                                                            << "index.html" << none;
    // The whole anchor becomes the page name and ".html" goes after it, so "a&branch=master" gives
    // "a&branch=master.html", still a single value.
    QTest::newRow("index anchor with an ampersand") << "inspector"
                                                    << "help:/inspector/index.html#a&branch=master"
                                                    << "inspector"
                                                    << "a&branch=master.html" << none;
    QTest::newRow("index anchor with an encoded hash") << "inspector"
                                                       << "help:/inspector/index.html#a%23b"
                                                       << "inspector"
                                                       << "a#b.html" << none;
    QTest::newRow("fragment keeps its encoded hash") << "viewer"
                                                     << "help:/viewer/p.html#sec%23tion"
                                                     << "viewer"
                                                     << "p.html"
                                                     << "sec#tion";
    // Here the reserved character comes from the application name and not from the URL, so that
    // route into the address needs the same encoding.
    QTest::newRow("application name with an ampersand") << "fish&chips"
                                                        << "help:/"
                                                        << "fish&chips"
                                                        << "index.html" << none;
}

void VelUrlHandlerTest::reservedCharactersStayInTheirParameter()
{
    QFETCH(QString, appName);
    QFETCH(QString, url);
    QFETCH(QString, application);
    QFETCH(QString, path);
    QFETCH(QString, fragment);

    QCoreApplication::setApplicationName(appName);
    MessageRecorder capture("solvane");
    QVERIFY(QDesktopServices::openUrl(QUrl(url)));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("xdg-open")));
    const QList<QStringList> opened = m_stubs.runs(QStringLiteral("xdg-open"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().size(), 1);

    // Strict mode makes QUrl reject a badly encoded address. The default tolerant mode would
    // quietly repair some errors and hide them from the check below.
    const QUrl address = QUrl::fromEncoded(opened.first().first().toUtf8(), QUrl::StrictMode);
    QVERIFY2(address.isValid(), qPrintable(address.errorString()));
    const QUrl base(QStringLiteral(SOLVANE_DOCS_BASE_URL));
    QCOMPARE(address.scheme(), base.scheme());
    QCOMPARE(address.authority(), base.authority());
    // Holds as long as SOLVANE_DOCS_BASE_URL has no path of its own.
    QCOMPARE(address.path(), QStringLiteral("/index.php"));
    using Items = QList<QPair<QString, QString>>;
    // The list comparison covers number, order and content, so a parameter smuggled in through the
    // page name would show up as a fifth item.
    const Items expected {{QStringLiteral("branch"), QStringLiteral("stable5")},
                          {QStringLiteral("language"), QStringLiteral("de_DE")},
                          {QStringLiteral("application"), application},
                          {QStringLiteral("path"), path}};
    QCOMPARE(QUrlQuery(address).queryItems(QUrl::FullyDecoded), expected);
    // A "+" would read as a space on the server: it must arrive encoded.
    QVERIFY(!address.query(QUrl::FullyEncoded).contains(QLatin1Char('+')));
    // Comparing the text alone is not enough, because a null and an empty QString compare equal.
    // This check catches an address that ends in a bare "#".
    QCOMPARE(address.hasFragment(), !fragment.isNull());
    QCOMPARE(address.fragment(QUrl::FullyDecoded), fragment);
    // Only the failure warning is ruled out, not all messages: the index anchor rows go through
    // the rewrite that logs a warning in documentationAddress().
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Could not find a suitable handler for")), 0);
}

void VelUrlHandlerTest::noDocumentation_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");

    // The domain is right, but the first segment "other" is not the running application "viewer",
    // so the page has no known address.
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
    // The domain comparison is case sensitive: the same domain in capitals counts as foreign.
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
        // The enclosing block ends this recorder before the second URL is opened, so its counts
        // concern the first one alone.
        MessageRecorder capture("solvane");
        // True only means that a registered handler took the URL, not that anything was opened.
        // The outcome has to be read from the warning and from the stub's runs.
        QVERIFY(QDesktopServices::openUrl(QUrl(url)));
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.count(QtWarningMsg,
                               QStringLiteral("Could not find a suitable handler for \"") + url + QLatin1Char('"')),
                 1);
    }

    // Nothing was opened: a known address opened afterwards is the only run.
    QCoreApplication::setOrganizationDomain(s_makerDomain);
    // A program that never starts cannot be waited for. Opening a URL that is known to work gives
    // something to wait for, and an unwanted earlier start would appear as a second run.
    QCoreApplication::setApplicationName(QStringLiteral("viewer"));
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help:/"))));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("xdg-open")));
    const QList<QStringList> opened = m_stubs.runs(QStringLiteral("xdg-open"));
    QCOMPARE(opened.size(), 1);
    // value(0) yields an empty string if the stub got no argument, so the comparison fails cleanly
    // where first() would be invalid on an empty list.
    QCOMPARE(QUrl::fromEncoded(opened.first().value(0).toUtf8()).toString(),
             s_common + QStringLiteral("&application=viewer&path=index.html"));
}

void VelUrlHandlerTest::viewer_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("argument");

    // The bare handbook URL is the one form that is rewritten for the viewer: the application name
    // follows "help:" without a slash. Page URLs are passed on whole, fragment included.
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
    // Both programs can be found here, so the test shows that the viewer is preferred and not
    // merely that it is the only choice.
    m_stubs.setPath({QStringLiteral("lectorn"), QStringLiteral("xdg-open")});

    MessageRecorder capture("solvane");
    QVERIFY(QDesktopServices::openUrl(QUrl(url)));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("lectorn")));
    const QList<QStringList> started = m_stubs.runs(QStringLiteral("lectorn"));
    QCOMPARE(started.size(), 1);
    // Comparing the full list proves that there was no splitting at spaces and no shell in
    // between. In the shell syntax row only "|", ">" and the backquotes come out percent-encoded;
    // the space, ";", "$" and "&" arrive as they are.
    QCOMPARE(started.first(), QStringList {argument});
    // Even the unmapped page and the foreign domain must log nothing, since with a viewer no
    // documentation address is needed.
    QCOMPARE(capture.messages().size(), 0);
    QVERIFY(!m_stubs.hasRun(QStringLiteral("xdg-open")));
}

// Creates a GUI application, which the platform name check and QDesktopServices both depend on.
QTEST_MAIN(VelUrlHandlerTest)

#include "velurlhandlertest.moc"
