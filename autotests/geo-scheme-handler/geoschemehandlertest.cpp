// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The geo-scheme-handler program end to end, run as a separate process with
// --print: templates from configuration files and options, help, version and
// the errors it reports.
#include "programrun.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QTest>

#include <memory>

namespace {

// Expected address for geo:46.1,7.783 when nothing is configured. The two coordinates appear twice
// in it. The 18 is not in the URI, which has no z parameter, so it comes from the program's own
// default.
const QString osmCoordinates = QStringLiteral("https://www.openstreetmap.org/?mlat=46.1&mlon=7.783#map=18/46.1/7.783");
// The URI spells the space as %20, yet the printed address holds a plain space: the search text is
// decoded before it goes into the template, and a space is not re-encoded for printing.
const QString osmSearch = QStringLiteral("https://www.openstreetmap.org/search?query=Harbour Road");
// Shown for a URI with neither numeric coordinates nor search text. Since it is the built-in
// fallback, it also tells that a fallback-url line was ignored.
const QString osmStart = QStringLiteral("https://www.openstreetmap.org/");

using Result = ProgramRun;

} // namespace

// Qt Test pairs each test slot with the _data slot of the same name. The _data slot runs first and
// fills a table, then init() and the test slot run once per row. So every row starts with an empty
// configuration directory and a freshly built environment, and rows do not depend on each other.
// The test slots look only at what the child process leaves behind: standard output, standard
// error and exit code.
class GeoSchemeHandlerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void templatesFromConfiguration_data();
    void templatesFromConfiguration();
    void configurationProblemsAreWarnings_data();
    void configurationProblemsAreWarnings();
    void oversizedConfiguration_data();
    void oversizedConfiguration();
    void printedAddressIsEncoded_data();
    void printedAddressIsEncoded();
    void errors_data();
    void errors();
    void helpAndVersion_data();
    void helpAndVersion();

private:
    // Writes the user's file (null text: none) and one file per system
    // directory, the first directory the most important.
    void writeConfiguration(const QString &user, const QStringList &system);
    // Uses the environment prepared by init(). Configuration files have to be written before the
    // call, since the child reads them while it runs.
    Result run(const QStringList &arguments) const;

    // Replaced by init() for every row; destroying the old object deletes its directory tree. It
    // is not usable in the _data slots: they run before init(), so the pointer is still null for
    // the first of them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Passed to the child process only. The environment of the test process itself is left alone.
    QProcessEnvironment m_env;
};

void GeoSchemeHandlerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_env = QProcessEnvironment::systemEnvironment();
    // Neither this directory nor etc1 and etc2 exists until a test creates it. Pointing the
    // variables here keeps configuration installed on the host from changing the results.
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("home")));
    // The colon-separated list is in falling order of importance, so etc1 ranks above etc2. Rows
    // about precedence between system files rely on this order.
    m_env.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                 m_dir->filePath(QStringLiteral("etc1")) + QLatin1Char(':') + m_dir->filePath(QStringLiteral("etc2")));
    // Addresses with non-ASCII text come out in the locale's encoding.
    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Printing, help and errors need no display: with the X11 platform and
    // no X server, a GUI application object would abort these runs.
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The copied environment of a desktop session usually has these variables. If they stayed, a
    // run that wrongly connected to the display would succeed there and go unnoticed.
    m_env.remove(QStringLiteral("DISPLAY"));
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

void GeoSchemeHandlerTest::writeConfiguration(const QString &user, const QStringList &system)
{
    // QVERIFY returns from the enclosing function, here the lambda. A failure marks the test as
    // failed, but the remaining files are still written and the caller carries on.
    const auto write = [this](const QString &dirName, const QString &text) {
        // Null and empty differ: a default-constructed QString means no file at all, while
        // QStringLiteral("") would create an empty one.
        if (text.isNull()) {
            return;
        }
        QVERIFY(QDir(m_dir->path()).mkpath(dirName));
        QFile file(m_dir->filePath(dirName + QStringLiteral("/geo-scheme-handler.conf")));
        // Opened without QIODevice::Text, so line ends reach the file exactly as the row gives
        // them; the CRLF row needs that. The file is closed, and so flushed, when the lambda
        // returns.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text.toUtf8()) >= 0);
    };
    write(QStringLiteral("home"), user);
    // Entry 0 goes to etc1 and entry 1 to etc2. A third entry would land in etc3, which
    // XDG_CONFIG_DIRS does not list, so init() has to be extended before a row uses one.
    for (int i = 0; i < system.size(); ++i) {
        write(QStringLiteral("etc%1").arg(i + 1), system.at(i));
    }
}

Result GeoSchemeHandlerTest::run(const QStringList &arguments) const
{
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
    return ProgramRun::of(QStringLiteral(GEO_SCHEME_HANDLER_PROGRAM), arguments, m_env);
}

// The URI decides which template a row exercises: geo uses coordinate-template, geoSearch uses
// query-template and geoOther uses fallback-url. A row that sets a key its URI does not use checks
// that the key leaves the others untouched.
void GeoSchemeHandlerTest::templatesFromConfiguration_data()
{
    // The values in a row follow the order of these columns, and their types have to match the
    // QFETCH lines of the test slot.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString none;
    const QString geo = QStringLiteral("geo:46.1,7.783");
    // Search text takes precedence over the coordinates: the 0,0 does not show up in the expected
    // address.
    const QString geoSearch = QStringLiteral("geo:0,0?q=Harbour%20Road");
    // Still a geo: URI, so it is accepted, but a and b are not numbers and there is no q, which
    // leaves the fallback.
    const QString geoOther = QStringLiteral("geo:a,b");
    // Puts --print after the URI. The row for -p builds its list by hand with the option first, so
    // both positions are covered.
    const auto args = [](std::initializer_list<QString> list) {
        return QStringList(list) << QStringLiteral("--print");
    };

    QTest::newRow("default coordinates") << none << QStringList() << args({geo}) << osmCoordinates;
    QTest::newRow("default search") << none << QStringList() << args({geoSearch}) << osmSearch;
    QTest::newRow("default fallback") << none << QStringList() << args({geoOther}) << osmStart;
    QTest::newRow("short print option") << none << QStringList() << QStringList {QStringLiteral("-p"), geo}
                                        << osmCoordinates;
    QTest::newRow("scheme in upper case")
        << none << QStringList() << args({QStringLiteral("GEO:46.1,7.783")}) << osmCoordinates;
    // %C3%A9 is the UTF-8 encoding of é, which is printed as a letter. The comparison relies on
    // the UTF-8 locale set in init().
    QTest::newRow("non-ASCII search") << none << QStringList() << args({QStringLiteral("geo:0,0?q=caf%C3%A9")})
                                      << QStringLiteral("https://www.openstreetmap.org/search?query=café");

    QTest::newRow("system file") << none
                                 << QStringList {QStringLiteral(
                                        "coordinate-template=https://sys.example/<LAT>/<LON>\n")}
                                 << args({geo}) << QStringLiteral("https://sys.example/46.1/7.783");
    // Files are merged key by key: setting coordinate-template does not clear the built-in query
    // template, which is the one this URI uses.
    QTest::newRow("system file keeps other defaults")
        << none << QStringList {QStringLiteral("coordinate-template=sys <LAT>\n")} << args({geoSearch}) << osmSearch;
    QTest::newRow("first system directory wins")
        << none
        << QStringList {QStringLiteral("fallback-url=https://first.example/\n"),
                        QStringLiteral("fallback-url=https://second.example/\n")}
        << args({geoOther}) << QStringLiteral("https://first.example/");
    // The more important file exists but lacks fallback-url, so the lookup goes on to the next
    // directory instead of stopping at the first file found.
    QTest::newRow("second system directory fills in")
        << none
        << QStringList {QStringLiteral("coordinate-template=first\n"),
                        QStringLiteral("fallback-url=https://second.example/\n")}
        << args({geoOther}) << QStringLiteral("https://second.example/");
    QTest::newRow("user over system") << QStringLiteral("coordinate-template=https://user.example/<LAT>\n")
                                      << QStringList {QStringLiteral("coordinate-template=https://sys.example/<LAT>\n")}
                                      << args({geo}) << QStringLiteral("https://user.example/46.1");
    QTest::newRow("system key the user does not set")
        << QStringLiteral("coordinate-template=user <LAT>\n")
        << QStringList {QStringLiteral("query-template=https://sys.example/?q=<Q>\n")} << args({geoSearch})
        << QStringLiteral("https://sys.example/?q=Harbour Road");
    // All three sources set the same key, so the result names the winner. The added z=4 fills <Z>,
    // giving /4 at the end. The option takes its value as a separate argument here; the next row
    // uses the form with an equals sign.
    QTest::newRow("command line over both")
        << QStringLiteral("query-template=https://user.example/<Q>\n")
        << QStringList {QStringLiteral("query-template=https://sys.example/<Q>\n")}
        << args({QStringLiteral("--query-template"), QStringLiteral("https://cli.example/<Q>/<Z>"),
                 geoSearch + QStringLiteral("&z=4")})
        << QStringLiteral("https://cli.example/Harbour Road/4");
    QTest::newRow("command line coordinate template")
        << QStringLiteral("coordinate-template=user\n") << QStringList()
        << args({QStringLiteral("--coordinate-template=https://cli.example/<LON>"), geo})
        << QStringLiteral("https://cli.example/7.783");
    QTest::newRow("command line fallback")
        << QStringLiteral("fallback-url=user\n") << QStringList {QStringLiteral("fallback-url=sys\n")}
        << args({QStringLiteral("--fallback-url"), QStringLiteral("https://cli.example/"), geoOther})
        << QStringLiteral("https://cli.example/");
    // The second line contains an equals sign on purpose: if a leading semicolon did not mark a
    // comment, it would be reported as an unknown key and standard error would not be empty. White
    // space around both key and value is dropped.
    QTest::newRow("comments, blanks and white space")
        << QStringLiteral("# a comment\n; another = comment\n\n   query-template   =   https://spaced.example/<Q>   \n")
        << QStringList() << args({geoSearch}) << QStringLiteral("https://spaced.example/Harbour Road");
    // Only the first equals sign splits the line. Semicolon, comma and # are ordinary characters
    // inside a value; # and ; start a comment only at the beginning of a line.
    QTest::newRow("value keeps later equals signs and semicolons")
        << QStringLiteral("coordinate-template=https://m.example/?a=<LAT>;b=<LON>,c=1#x\n") << QStringList()
        << args({geo}) << QStringLiteral("https://m.example/?a=46.1;b=7.783,c=1#x");
    // The carriage return counts as part of the line end, not of the value.
    QTest::newRow("CRLF line ends") << QStringLiteral("fallback-url=https://dos.example/\r\nquery-template=x\r\n")
                                    << QStringList() << args({geoOther}) << QStringLiteral("https://dos.example/");
    QTest::newRow("last line without line end")
        << QStringLiteral("fallback-url=https://unterminated.example/") << QStringList() << args({geoOther})
        << QStringLiteral("https://unterminated.example/");
    QTest::newRow("later line in a file wins")
        << QStringLiteral("fallback-url=https://one.example/\nfallback-url=https://two.example/\n") << QStringList()
        << args({geoOther}) << QStringLiteral("https://two.example/");
}

void GeoSchemeHandlerTest::templatesFromConfiguration()
{
    QFETCH(QString, user);
    QFETCH(QStringList, system);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    writeConfiguration(user, system);
    const Result result = run(arguments);
    QVERIFY(result.finished);
    // A null QString compares equal to an empty one, so this demands that no warning was printed.
    // It comes before the output check so that an unexpected message is what the failure shows.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, expected + QLatin1Char('\n'));
    QCOMPARE(result.exitCode, 0);
}

void GeoSchemeHandlerTest::configurationProblemsAreWarnings_data()
{
    QTest::addColumn<QString>("user");
    // Holds the path relative to the temporary directory, because that directory's name is not
    // known yet when the rows are built. The test slot adds the front part.
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unknown key") << QStringLiteral("fallback-url=https://kept.example/\nzoom=5\n")
                                 << QStringLiteral("home/geo-scheme-handler.conf:2: unknown key \"zoom\", line ignored")
                                 << QStringLiteral("https://kept.example/");
    // Keys are case-sensitive, unlike the URI scheme, and the built-in fallback stays in force.
    QTest::newRow("key in another case")
        << QStringLiteral("Fallback-URL=ignored\n")
        << QStringLiteral("home/geo-scheme-handler.conf:1: unknown key \"Fallback-URL\", line ignored") << osmStart;
    QTest::newRow("line without equals sign")
        << QStringLiteral("\n[Templates]\nfallback-url=https://kept.example/\n")
        << QStringLiteral("home/geo-scheme-handler.conf:2: expected key=value, line ignored")
        << QStringLiteral("https://kept.example/");
    // What the file holds must not reach the terminal as control sequences.
    QTest::newRow("escape sequence in a key")
        << QStringLiteral("\x1b]0;owned\x07zoom=5\n")
        << QStringLiteral("home/geo-scheme-handler.conf:1: unknown key \" ]0;owned zoom\", line ignored") << osmStart;
    // U+009B is the one-character form of ESC [. It becomes a single space, just as ESC and BEL do
    // in the row above.
    QTest::newRow("C1 control in a key") << QStringLiteral("\u009b"
                                                           "2Jzoom=5\n")
                                         << QStringLiteral(
                                                "home/geo-scheme-handler.conf:1: unknown key \" 2Jzoom\", line ignored")
                                         << osmStart;
    // U+202E would make a terminal show the text after it in reverse.
    QTest::newRow("direction override in a key")
        << QStringLiteral("mo\u202eoz=5\n")
        << QStringLiteral("home/geo-scheme-handler.conf:1: unknown key \"mo oz\", line ignored") << osmStart;
    QTest::newRow("line separator in a key")
        << QStringLiteral("a\u2028"
                          "b=5\n")
        << QStringLiteral("home/geo-scheme-handler.conf:1: unknown key \"a b\", line ignored") << osmStart;
}

void GeoSchemeHandlerTest::configurationProblemsAreWarnings()
{
    QFETCH(QString, user);
    QFETCH(QString, warning);
    QFETCH(QString, expected);

    writeConfiguration(user, {});
    const Result result = run({QStringLiteral("--print"), QStringLiteral("geo:a,b")});
    QVERIFY(result.finished);
    // Comparing the whole text also makes sure that there is exactly one warning. The run still
    // succeeds, with exit code 0, because a faulty line does not stop the program.
    QCOMPARE(result.err,
             QStringLiteral("geo-scheme-handler: ") + m_dir->path() + QLatin1Char('/') + warning + QLatin1Char('\n'));
    QCOMPARE(result.out, expected + QLatin1Char('\n'));
    QCOMPARE(result.exitCode, 0);
}

// A configuration file far larger than any real one is skipped with a
// warning, without being read: the limit is 1 MiB.
void GeoSchemeHandlerTest::oversizedConfiguration_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("used");

    // The limit is inclusive: 1048576 bytes are accepted, 1048577 are not.
    const qint64 limit = 1024 * 1024;
    QTest::newRow("at the limit") << limit << true;
    QTest::newRow("one byte over") << limit + 1 << false;
    // Starting with qint64 keeps the product from overflowing int. 6442450944 cut to 32 signed
    // bits would be -2147483648, which a size check in int would take for small.
    QTest::newRow("sparse 6 GB") << qint64(6) * 1024 * 1024 * 1024 << false;
}

void GeoSchemeHandlerTest::oversizedConfiguration()
{
    QFETCH(qint64, size);
    QFETCH(bool, used);

    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("home")));
    const QString path = m_dir->filePath(QStringLiteral("home/geo-scheme-handler.conf"));
    {
        // The inner block closes the file, so its data is on disk before the size is checked and
        // the program starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One long comment line after the setting.
        const QByteArray head = QByteArrayLiteral("fallback-url=https://file.example/\n#");
        // The trailing # turns all the filler into one comment, so a file at the limit is valid
        // and gives no warning. The head is 36 bytes, leaving 1048540 bytes of filler for that
        // row.
        QCOMPARE(file.write(head), qint64(head.size()));
        // Both rows around the limit are written out in full. The bound also keeps the filler's
        // length within int.
        if (size <= 64 * 1024 * 1024) {
            QCOMPARE(file.write(QByteArray(int(size - head.size()), 'x')), size - head.size());
        } else {
            QVERIFY(file.resize(size)); // a hole: no disk space, reads as NUL bytes
        }
    }
    // Checks the premise of the row: with a wrong file size the result below would say nothing
    // about the limit.
    QCOMPARE(QFileInfo(path).size(), size);

    const Result result = run({QStringLiteral("--print"), QStringLiteral("geo:a,b")});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    if (used) {
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QStringLiteral("https://file.example/\n"));
    } else {
        // The warning concerns the file as a whole, so it has no line number.
        QCOMPARE(result.err,
                 QStringLiteral("geo-scheme-handler: ") + path + QStringLiteral(": larger than 1 MiB, file ignored\n"));
        QCOMPARE(result.out, osmStart + QLatin1Char('\n'));
    }
}

// The printed address goes to a terminal: characters that are not valid in a
// URL unencoded and that a terminal would act on (control characters,
// direction overrides and the like) are printed percent-encoded.
void GeoSchemeHandlerTest::printedAddressIsEncoded_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString search = QStringLiteral("https://www.openstreetmap.org/search?query=");
    const QString geoSearch = QStringLiteral("geo:0,0?q=Harbour");
    const QString queryTemplate = QStringLiteral("--query-template");
    // %E2%80%AE is U+202E in UTF-8. The search text is decoded for the template, and printing
    // encodes the character again, so it comes out as it went in.
    QTest::newRow("override in the search text")
        << QStringList {QStringLiteral("geo:0,0?q=%E2%80%AEevil")} << search + QStringLiteral("%E2%80%AEevil");
    // These are U+2066 and U+2069, which open and close a run of isolated text direction.
    QTest::newRow("isolates in the search text") << QStringList {QStringLiteral("geo:0,0?q=%E2%81%A6a%E2%81%A9")}
                                                 << search + QStringLiteral("%E2%81%A6a%E2%81%A9");
    // The three invisible direction marks U+200F, U+200E and U+061C.
    QTest::newRow("marks in the search text") << QStringList {QStringLiteral("geo:0,0?q=%E2%80%8Fa%E2%80%8Eb%D8%9Cc")}
                                              << search + QStringLiteral("%E2%80%8Fa%E2%80%8Eb%D8%9Cc");
    // Being written right to left is no reason to encode: ordinary letters are printed as they
    // are, only invisible direction controls are not.
    QTest::newRow("right-to-left letters stay") << QStringList {QStringLiteral("geo:0,0?q=%D8%B3%D9%88%D9%82")}
                                                << search + QString::fromUtf8("\xd8\xb3\xd9\x88\xd9\x82");
    // Encoding covers the whole address, including the part that comes from the template.
    QTest::newRow("override in a template")
        << QStringList {queryTemplate, QStringLiteral("https://m.example/\u202e<Q>"), geoSearch}
        << QStringLiteral("https://m.example/%E2%80%AEHarbour");
    // Only ESC and DEL are encoded, as %1B and %7F. The bracket in between is harmless without ESC
    // and stays.
    QTest::newRow("escape sequence in a template")
        << QStringList {queryTemplate, QStringLiteral("https://m.example/\x1b[2J<Q>\x7f"), geoSearch}
        << QStringLiteral("https://m.example/%1B[2JHarbour%7F");
    // Characters above ASCII are encoded as their UTF-8 bytes: U+009B gives %C2%9B, U+2028 gives
    // %E2%80%A8.
    QTest::newRow("C1 control and line separator in a template")
        << QStringList {queryTemplate, QStringLiteral("https://m.example/\u009b<Q>\u2028"), geoSearch}
        << QStringLiteral("https://m.example/%C2%9BHarbour%E2%80%A8");
    // A percent sign is not encoded again, or %20 in the template would turn into %2520.
    QTest::newRow("percent signs stay as they are")
        << QStringList {queryTemplate, QStringLiteral("https://m.example/?a=%20<Q>"), geoSearch}
        << QStringLiteral("https://m.example/?a=%20Harbour");
}

void GeoSchemeHandlerTest::printedAddressIsEncoded()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    // QFETCH made a local copy, so appending does not alter the row in the table.
    const Result result = run(arguments << QStringLiteral("--print"));
    QVERIFY(result.finished);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, expected + QLatin1Char('\n'));
    QCOMPARE(result.exitCode, 0);
}

// The message column leaves out the program name and the line end, which the test slot adds.
void GeoSchemeHandlerTest::errors_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString none;
    const QString print = QStringLiteral("--print");
    QTest::newRow("no argument") << none << QStringList() << QStringLiteral("missing geo: URI (see --help)");
    QTest::newRow("no argument with print")
        << none << QStringList {print} << QStringLiteral("missing geo: URI (see --help)");
    QTest::newRow("two URIs") << none << QStringList {print, QStringLiteral("geo:1,2"), QStringLiteral("geo:3,4")}
                              << QStringLiteral("expected one geo: URI, got 2 arguments");
    QTest::newRow("web address") << none << QStringList {print, QStringLiteral("https://example.org/")}
                                 << QStringLiteral("not a geo: URI: https://example.org/");
    QTest::newRow("web address without print") << none << QStringList {QStringLiteral("https://example.org/")}
                                               << QStringLiteral("not a geo: URI: https://example.org/");
    QTest::newRow("bare coordinates") << none << QStringList {print, QStringLiteral("46.1,7.783")}
                                      << QStringLiteral("not a geo: URI: 46.1,7.783");
    // The colon has to follow geo directly; comparing just the first three letters would let this
    // one through.
    QTest::newRow("similar scheme") << none << QStringList {print, QStringLiteral("geox:46.1,7.783")}
                                    << QStringLiteral("not a geo: URI: geox:46.1,7.783");
    // The line feed and the carriage return each become one space, which keeps the message on one
    // line.
    QTest::newRow("line break in the argument")
        << none << QStringList {print, QStringLiteral("geox:1\n2\r3")} << QStringLiteral("not a geo: URI: geox:1 2 3");
    QTest::newRow("escape sequence in the argument")
        << none << QStringList {print, QStringLiteral("\x1b[31mred")} << QStringLiteral("not a geo: URI:  [31mred");
    // An empty argument still counts as an argument, so it is reported as a wrong URI and not as a
    // missing one. The message ends in a space because nothing follows the colon.
    QTest::newRow("empty argument") << none << QStringList {print, QString()} << QStringLiteral("not a geo: URI: ");
    // This text and the next row's match the wording of Qt's QCommandLineParser, so they depend on
    // Qt and on the untranslated locale from init().
    QTest::newRow("unknown option") << none << QStringList {QStringLiteral("--frobnicate"), QStringLiteral("geo:1,2")}
                                    << QStringLiteral("Unknown option 'frobnicate'.");
    QTest::newRow("option without value")
        << none << QStringList {QStringLiteral("geo:1,2"), QStringLiteral("--query-template")}
        << QStringLiteral("Missing value after '--query-template'.");
    // An empty value is a setting too: it replaces the built-in template and leads to an error
    // instead of falling back to the default.
    QTest::newRow("empty template in the file")
        << QStringLiteral("coordinate-template=\n") << QStringList {print, QStringLiteral("geo:46.1,7.783")}
        << QStringLiteral("no map address for geo:46.1,7.783: the template that applies is empty");
    QTest::newRow("empty template on the command line")
        << none << QStringList {print, QStringLiteral("--fallback-url="), QStringLiteral("geo:a,b")}
        << QStringLiteral("no map address for geo:a,b: the template that applies is empty");
    // --print prints only what opening would open: a valid absolute URL.
    QTest::newRow("template with no address") << QStringLiteral("coordinate-template=\x1b[31mno address\n")
                                              << QStringList {print, QStringLiteral("geo:46.1,7.783")}
                                              << QStringLiteral("not a valid address:  [31mno address");
    // Without a scheme the address is relative, and there is nothing it could be resolved against.
    QTest::newRow("relative address") << none
                                      << QStringList {print, QStringLiteral("--fallback-url=somewhere"),
                                                      QStringLiteral("geo:a,b")}
                                      << QStringLiteral("not a valid address: somewhere");
    // The bracket of the IPv6 host is never closed. The message shows the address after
    // substitution: <LAT> became 1 from geo:1,2.
    QTest::newRow("invalid address") << none
                                     << QStringList {print, QStringLiteral("--coordinate-template=http://[::1/<LAT>"),
                                                     QStringLiteral("geo:1,2")}
                                     << QStringLiteral("not a valid address: http://[::1/1");
    // Without a display too: the address is judged before anything is opened.
    QTest::newRow("invalid address without print")
        << none << QStringList {QStringLiteral("--coordinate-template=http://[::1/<LAT>"), QStringLiteral("geo:1,2")}
        << QStringLiteral("not a valid address: http://[::1/1");
}

void GeoSchemeHandlerTest::errors()
{
    QFETCH(QString, user);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    writeConfiguration(user, {});
    const Result result = run(arguments);
    QVERIFY(result.finished);
    // Nothing may reach standard output on failure, so a script that captures the address gets an
    // empty string.
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QStringLiteral("geo-scheme-handler: ") + message + QLatin1Char('\n'));
    // Any non-zero code will do; the rows do not tell kinds of error apart by it.
    QVERIFY(result.exitCode != 0);
}

void GeoSchemeHandlerTest::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("expected");

    // These are fragments that have to occur somewhere in the output, so descriptions and layout
    // of the help text can change without touching the test.
    const QStringList help {
        QStringLiteral("geo-uri"),          QStringLiteral("--print"),        QStringLiteral("--coordinate-template"),
        QStringLiteral("--query-template"), QStringLiteral("--fallback-url"), QStringLiteral("--version")};
    QTest::newRow("--help") << QStringLiteral("--help") << help;
    QTest::newRow("-h") << QStringLiteral("-h") << help;
    // Adjacent string literals are joined at compile time, so the version macro has to be a string
    // literal as well.
    QTest::newRow("--version") << QStringLiteral("--version")
                               << QStringList {QStringLiteral("geo-scheme-handler " GEO_SCHEME_HANDLER_VERSION "\n")};
}

void GeoSchemeHandlerTest::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QStringList, expected);

    // Help and version need no URI and win over one that is wrong.
    for (const QStringList &arguments :
         {QStringList {option}, QStringList {option, QStringLiteral("https://x.example/")}}) {
        // First the option alone, then the option with a web address that would be an error by
        // itself.
        const Result result = run(arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QString());
        for (const QString &text : expected) {
            // On failure the complete output is reported, since a bare false from contains() would
            // not show what was printed.
            QVERIFY2(result.out.contains(text), qPrintable(result.out));
        }
    }
}

// Creates a QCoreApplication and no GUI application, so the test process needs no display either.
QTEST_GUILESS_MAIN(GeoSchemeHandlerTest)

#include "geoschemehandlertest.moc"
