// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include <VelColorCollection>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <type_traits>
#include <utility>

using Colors = QList<QColor>;

// Covers the loader's main cases in one file: a comment, an empty comment, a colour with stray
// spaces, a nameless colour, a line that is no colour, and values out of range. Loading gives
// three colours; the last line, 300 -5 12, is clamped to 255 0 12.
static const QByteArray sampleFile =
    QByteArrayLiteral("TAVO RGB Palette\n#Sunset shades\n#\n  255 0 0   Red  \n0 0 0\noops\n300 -5 12 Clipped\n");
// What save() must write after loading sampleFile. The empty comment and the "oops" line are gone,
// spacing is normalised, and the clamped numbers replace the old ones. A colour without a name
// keeps the space after its third number, so that line ends in a blank.
static const QByteArray sampleSaved =
    QByteArrayLiteral("TAVO RGB Palette\n#Sunset shades\n255 0 0 Red\n0 0 0 \n255 0 12 Clipped\n");

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. The tests put palette files into a private directory tree, let
// VelColorCollection find them there by name, and compare both the object and the bytes it saves.
// initTestCase() points the XDG variables at that tree, so it has to succeed before anything else
// may run.
class VelColorCollectionTest : public QObject
{
    Q_OBJECT

private:
    // Owns the whole tree: QTemporaryDir deletes it with the test object, so every path below it
    // stays usable for all tests.
    QTemporaryDir m_root;
    // The directory save() writes to, which loading searches first.
    QString m_userColors;
    // The second place loading searches. Tests put files here to show that they are found but not
    // written to.
    QString m_systemColors;

    // Replaces the file at path with content. The QFile is closed and flushed when the function
    // returns, so a collection built afterwards sees all the bytes. The parent directory must
    // exist, since opening a file does not create it.
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        // A failed write returns -1 and a short one returns fewer bytes, so this one comparison
        // catches both.
        return file.write(content) == content.size();
    }

    // Gives an empty array for a file that cannot be opened, the same as for an empty file. The
    // tests therefore compare the result with content that is not empty, or list the files
    // separately.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return QByteArray();
        }
        return file.readAll();
    }

    // Every file below the temporary root with its content, to prove that an
    // operation wrote nothing anywhere.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        // Hidden and System are needed so that a leftover temporary file with a leading dot, or a
        // dangling link, shows up too. Directories are not listed, so a newly created empty
        // directory does not change the snapshot.
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readFile(path));
        }
        return files;
    }

    // A failing QCOMPARE returns from this helper and not from the test that called it: the
    // failure is recorded, but the calling test runs on. The names list must be at least as long
    // as colors, because at() does not accept an index past the end.
    static void compareCollection(const VelColorCollection &collection, const Colors &colors, const QStringList &names)
    {
        // Has to come first: with equal counts the loop cannot ask for an index the collection
        // does not have.
        QCOMPARE(collection.count(), colors.count());
        for (int i = 0; i < colors.count(); ++i) {
            QCOMPARE(collection.color(i), colors.at(i));
            QCOMPARE(collection.name(i), names.at(i));
        }
    }

    // A collection built in memory with no name and no file behind it. Its three colours differ,
    // so looking one up by colour or by index leads to the same entry.
    static VelColorCollection threeColors()
    {
        VelColorCollection collection;
        collection.addColor(QColor(1, 2, 3), QStringLiteral("one"));
        collection.addColor(QColor(4, 5, 6), QStringLiteral("two"));
        collection.addColor(QColor(7, 8, 9), QStringLiteral("three"));
        return collection;
    }

private Q_SLOTS:
    // Runs once before all tests. If a check in here fails, Qt Test skips the test functions,
    // which keeps them from running against directories that were not set up.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QString user = m_root.filePath(QStringLiteral("user"));
        const QString system = m_root.filePath(QStringLiteral("system"));
        m_userColors = user + QStringLiteral("/colors");
        m_systemColors = system + QStringLiteral("/colors");
        QVERIFY(QDir().mkpath(m_userColors));
        QVERIFY(QDir().mkpath(m_systemColors));
        // These two variables decide where QStandardPaths looks for configuration files, so they
        // must be set before the first collection is loaded. encodeName() turns the path into the
        // bytes the file system uses.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(user));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system));
        // Makes sure the redirection took effect. Without it, a platform that ignores
        // XDG_CONFIG_HOME would have the tests save into the real configuration of whoever runs
        // them.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), user);
    }

    // Qt Test calls this before each test function and before each data row, so rows can reuse one
    // file name without seeing the file of the row before. Only the two colors directories are
    // reset; files placed elsewhere below the root have to be removed by the test that made them.
    void init()
    {
        // Each test starts from empty colors directories.
        for (const QString &dir : {m_userColors, m_systemColors}) {
            // Removes the directory itself as well, which is why it is made again right after.
            // This also restores a user directory that a test has deleted.
            QDir(dir).removeRecursively();
            QVERIFY(QDir().mkpath(dir));
        }
    }

    // Each row gives the raw bytes of a palette file and what loading must make of them. The names
    // list runs parallel to colors, with an empty string for a colour without a name.
    void load_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("description");
        QTest::addColumn<Colors>("colors");
        QTest::addColumn<QStringList>("names");

        // The lone "#" adds nothing to the description, while the other comment line comes back
        // with a line feed at its end.
        QTest::newRow("sample") << sampleFile << QStringLiteral("Sunset shades\n")
                                << Colors {QColor(255, 0, 0), QColor(0, 0, 0), QColor(255, 0, 12)}
                                << QStringList {QStringLiteral("Red"), QString(), QStringLiteral("Clipped")};
        QTest::newRow("header only") << QByteArrayLiteral("TAVO RGB Palette\n") << QString() << Colors {}
                                     << QStringList {};
        QTest::newRow("empty file") << QByteArray() << QString() << Colors {} << QStringList {};
        // The word before " Palette" is not checked, so palettes of another program load as well.
        // The next two rows show that the space in front of "Palette" is required.
        QTest::newRow("other palette header") << QByteArrayLiteral("GIMP Palette\n10 20 30 Ten\n") << QString()
                                              << Colors {QColor(10, 20, 30)} << QStringList {QStringLiteral("Ten")};
        // With a hyphen in place of the space the header is refused, and then nothing below it
        // counts: neither the comment nor the colour is taken.
        QTest::newRow("foreign header") << QByteArrayLiteral("RGB-Palette\n#Comment\n10 20 30 Ten\n") << QString()
                                        << Colors {} << QStringList {};
        QTest::newRow("header without space")
            << QByteArrayLiteral("Palette\n10 20 30\n") << QString() << Colors {} << QStringList {};
        // The header is looked for on the first line and nowhere else. A single blank line above
        // it makes the whole file load as empty.
        QTest::newRow("header not on first line")
            << QByteArrayLiteral("\nTAVO RGB Palette\n10 20 30\n") << QString() << Colors {} << QStringList {};
        // Comment lines may stand between and after colours. They are joined in file order, each
        // trimmed and ended by a line feed, and the empty one at the end adds nothing.
        QTest::newRow("comments anywhere")
            << QByteArrayLiteral("TAVO RGB Palette\n1 1 1 a\n#first\n2 2 2 b\n#   second   \n#\n")
            << QStringLiteral("first\nsecond\n") << Colors {QColor(1, 1, 1), QColor(2, 2, 2)}
            << QStringList {QStringLiteral("a"), QStringLiteral("b")};
        // A hash marks a comment only in the first column. The indented line is then tried as a
        // colour, has no number at its start and is skipped.
        QTest::newRow("indented hash is no comment")
            << QByteArrayLiteral("TAVO RGB Palette\n  #not a comment\n3 3 3\n") << QString() << Colors {QColor(3, 3, 3)}
            << QStringList {QString()};
        // Tabs and runs of spaces separate numbers equally well. The name loses white space at its
        // ends but keeps the two spaces inside it.
        QTest::newRow("blank lines and white space")
            << QByteArrayLiteral("TAVO RGB Palette\n\n   \n\t4\t5   6\tTab  name\t\n") << QString()
            << Colors {QColor(4, 5, 6)} << QStringList {QStringLiteral("Tab  name")};
        // A line that does not start with three integers is skipped without ending the load, so
        // the valid line below the two bad ones is still read.
        QTest::newRow("fewer than three integers") << QByteArrayLiteral("TAVO RGB Palette\n12 34\n12 34 x\n5 6 7\n")
                                                   << QString() << Colors {QColor(5, 6, 7)} << QStringList {QString()};
        // A number ends at the first character that is no digit, and the name starts right there:
        // "30xyz" gives 30 and "xyz".
        QTest::newRow("name glued to the numbers")
            << QByteArrayLiteral("TAVO RGB Palette\n10 20 30xyz\n") << QString() << Colors {QColor(10, 20, 30)}
            << QStringList {QStringLiteral("xyz")};
        // A sign can start a number without white space before it. "1-2-3" is read as 1, -2 and
        // -3, and clamping the negative values gives 1, 0, 0.
        QTest::newRow("signs") << QByteArrayLiteral("TAVO RGB Palette\n+7 8 +9 plus\n1-2-3\n") << QString()
                               << Colors {QColor(7, 8, 9), QColor(1, 0, 0)}
                               << QStringList {QStringLiteral("plus"), QString()};
        // Numbers too large for an int are clamped towards their sign, to 255 and 0. They neither
        // wrap around nor make the line invalid.
        QTest::newRow("values beyond int")
            << QByteArrayLiteral("TAVO RGB Palette\n99999999999999999999 5 -99999999999999999999 Big\n") << QString()
            << Colors {QColor(255, 5, 0)} << QStringList {QStringLiteral("Big")};
        // The carriage return before each line feed must not end up in the description or in the
        // name, and must not spoil the header.
        QTest::newRow("carriage returns")
            << QByteArrayLiteral("TAVO RGB Palette\r\n#Dos\r\n1 2 3 Name\r\n") << QStringLiteral("Dos\n")
            << Colors {QColor(1, 2, 3)} << QStringList {QStringLiteral("Name")};
        QTest::newRow("no final line feed") << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 Last") << QString()
                                            << Colors {QColor(1, 2, 3)} << QStringList {QStringLiteral("Last")};
        QTest::newRow("utf-8 name") << QByteArrayLiteral("TAVO RGB Palette\n200 100 50 R\xc3\xb6tlich\n") << QString()
                                    << Colors {QColor(200, 100, 50)}
                                    << QStringList {QString::fromUtf8("R\xc3\xb6tlich")};
    }

    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, description);
        QFETCH(Colors, colors);
        QFETCH(QStringList, names);

        QVERIFY(writeFile(m_userColors + QStringLiteral("/test"), content));
        // The constructor does the loading: it takes a palette name, not a path, and looks for a
        // file of that name in the colors directories.
        const VelColorCollection collection(QStringLiteral("test"));
        QCOMPARE(collection.name(), QStringLiteral("test"));
        QCOMPARE(collection.description(), description);
        compareCollection(collection, colors, names);
        // The format has no alpha, so loaded colours are opaque. The check also holds for rows
        // without colours, because an invalid QColor reports an alpha of 255 too.
        QCOMPARE(collection.color(0).alpha(), 255);
    }

    // What a file holds comes back unchanged through a load, a save and a
    // second load: names and comments in Latin-1 (palettes of older tools) as
    // well as UTF-8, with NUL bytes dropped instead of cutting the line short.
    void losslessText_data()
    {
        // The saved column can differ from content even where no text changes. An empty
        // description is written as a lone "#" line, and a colour without a name gets a trailing
        // space.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("saved");

        // Spelled with the character's code, so the expected text does not depend on how the
        // compiler reads this source file.
        const QString roetlich = QStringLiteral("R") + QChar(0xf6) + QStringLiteral("tlich");
        // QByteArrayLiteral takes its length from the literal and not from the first NUL, so the
        // bytes after \0 really reach the file.
        QTest::newRow("NUL inside a name")
            << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 Dark\0 Red\n") << QString()
            << QStringList {QStringLiteral("Dark Red")} << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 Dark Red\n");
        QTest::newRow("NUL inside a comment")
            << QByteArrayLiteral("TAVO RGB Palette\n#Sun\0set\n1 2 3\n") << QStringLiteral("Sunset\n")
            << QStringList {QString()} << QByteArrayLiteral("TAVO RGB Palette\n#Sunset\n1 2 3 \n");
        // The literal is split after \0 because "\01" would be read as one octal escape, which
        // would swallow the first digit of the colour.
        QTest::newRow("NUL before the numbers") << QByteArrayLiteral("TAVO RGB Palette\n\0"
                                                                     "1 2 3 Late\n")
                                                << QString() << QStringList {QStringLiteral("Late")}
                                                << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 Late\n");
        // The byte F6 followed by "t" is not valid UTF-8, so the line is taken as Latin-1, where
        // F6 is the wanted letter. Saving writes UTF-8, which turns that one byte into C3 B6.
        QTest::newRow("Latin-1 name") << QByteArrayLiteral("TAVO RGB Palette\n200 100 50 R\xf6tlich\n") << QString()
                                      << QStringList {roetlich}
                                      << QByteArrayLiteral("TAVO RGB Palette\n#\n200 100 50 R\xc3\xb6tlich\n");
        QTest::newRow("Latin-1 comment") << QByteArrayLiteral("TAVO RGB Palette\n#F\xe4rben\n")
                                         << QStringLiteral("F") + QChar(0xe4) + QStringLiteral("rben\n")
                                         << QStringList {} << QByteArrayLiteral("TAVO RGB Palette\n#F\xc3\xa4rben\n");
        // The encoding is decided line by line. If it were decided for the whole file, one of the
        // two names would come out garbled.
        QTest::newRow("Latin-1 and UTF-8 lines in one file")
            << QByteArrayLiteral("TAVO RGB Palette\n1 1 1 R\xf6tlich\n2 2 2 R\xc3\xb6tlich\n") << QString()
            << QStringList {roetlich, roetlich}
            << QByteArrayLiteral("TAVO RGB Palette\n#\n1 1 1 R\xc3\xb6tlich\n2 2 2 R\xc3\xb6tlich\n");
        // C0 AF is a two-byte spelling of "/", which UTF-8 forbids. The line must fall back to
        // Latin-1 and give two separate characters instead of a slash. The literal is split
        // because "b" would otherwise count as a further hex digit of \xaf.
        QTest::newRow("overlong UTF-8 form")
            << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 a\xc0\xaf"
                                 "b\n")
            << QString() << QStringList {QStringLiteral("a") + QChar(0xc0) + QChar(0xaf) + QStringLiteral("b")}
            << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 a\xc3\x80\xc2\xaf"
                                 "b\n");
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which is not allowed in
        // UTF-8. The three bytes are kept as three Latin-1 characters, and each of them takes two
        // bytes when saved.
        QTest::newRow("encoded surrogate")
            << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 \xed\xa0\x80x\n") << QString()
            << QStringList {QString(QChar(0xed)) + QChar(0xa0) + QChar(0x80) + QStringLiteral("x")}
            << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 \xc3\xad\xc2\xa0\xc2\x80x\n");
        // E2 82 starts a three-byte sequence whose last byte is absent. The line feed must not be
        // swallowed as part of it, and the two bytes must survive as Latin-1 characters.
        QTest::newRow("sequence cut at the line end")
            << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 Euro\xe2\x82\n") << QString()
            << QStringList {QStringLiteral("Euro") + QChar(0xe2) + QChar(0x82)}
            << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 Euro\xc3\xa2\xc2\x82\n");
        // A character above U+FFFF takes two QChars in a QString. Saving has to join them again
        // into one four-byte sequence.
        QTest::newRow("four-byte UTF-8") << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 \xf0\x9f\x8d\x8a\n") << QString()
                                         << QStringList {QString::fromUtf8("\xf0\x9f\x8d\x8a")}
                                         << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 \xf0\x9f\x8d\x8a\n");
        // EF BF BD is valid UTF-8 for U+FFFD, the character decoders also insert for bad input.
        // Treating its presence in the decoded text as a sign of failure would wrongly send this
        // line to the Latin-1 fallback.
        QTest::newRow("replacement character kept as text")
            << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 \xef\xbf\xbd\n") << QString()
            << QStringList {QString(QChar(0xfffd))} << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 \xef\xbf\xbd\n");
    }

    // Passes the text through three files, "old", "new" and "again", and checks it after each
    // load. With a new name at each step, no load can pick up an earlier file by mistake.
    void losslessText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, description);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, saved);

        QVERIFY(writeFile(m_userColors + QStringLiteral("/old"), content));
        VelColorCollection loaded(QStringLiteral("old"));
        QCOMPARE(loaded.description(), description);
        QCOMPARE(loaded.count(), names.count());
        for (int i = 0; i < names.count(); ++i) {
            QCOMPARE(loaded.name(i), names.at(i));
        }

        // The name decides which file save() writes, so changing it here leaves "old" as it was.
        loaded.setName(QStringLiteral("new"));
        QVERIFY(loaded.save());
        QCOMPARE(readFile(m_userColors + QStringLiteral("/new")), saved);

        VelColorCollection reloaded(QStringLiteral("new"));
        QCOMPARE(reloaded.description(), description);
        QCOMPARE(reloaded.count(), names.count());
        for (int i = 0; i < names.count(); ++i) {
            QCOMPARE(reloaded.name(i), names.at(i));
        }
        reloaded.setName(QStringLiteral("again"));
        QVERIFY(reloaded.save());
        // The second save must give the same bytes as the first: once written, the saved form no
        // longer changes.
        QCOMPARE(readFile(m_userColors + QStringLiteral("/again")), saved);
    }

    // Names and descriptions set through the API with characters the format
    // cannot hold are written the way loading reads them back.
    void savedNulIsDropped()
    {
        VelColorCollection collection(QStringLiteral("nul"));
        collection.setDescription(QStringLiteral("de") + QChar(0) + QStringLiteral("sc"));
        collection.addColor(QColor(1, 2, 3), QStringLiteral("na") + QChar(0) + QStringLiteral("me"));
        QVERIFY(collection.save());
        // The description is written as a comment line with its own line feed, although the text
        // that was set has none.
        QCOMPARE(readFile(m_userColors + QStringLiteral("/nul")),
                 QByteArrayLiteral("TAVO RGB Palette\n#desc\n1 2 3 name\n"));
    }

    // Files far larger than any palette load as empty, without being read
    // into memory: the limit is 1 MiB.
    void sizeLimit_data()
    {
        // The head is what the file starts with, and sizeLimit() fills up the rest until size
        // bytes are reached. Two rows one byte apart pin down the exact limit.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("count");

        const qint64 limit = 1024 * 1024;
        // Ends in an open comment, so the filler becomes comment text and the one colour above it
        // is all there is to count.
        const QByteArray head = QByteArrayLiteral("TAVO RGB Palette\n1 2 3 First\n#");
        QTest::newRow("at the limit") << head << limit << 1;
        QTest::newRow("one byte over") << head << limit + 1 << 0;
        // Here the filler becomes part of the colour's name. The colour must not be loaded with a
        // shortened name; the whole file is refused.
        QTest::newRow("one line over the limit") << QByteArrayLiteral("TAVO RGB Palette\n1 2 3 ") << limit + 1 << 0;
        // The cast on the first factor makes the whole product 64-bit. The result, 6442450944,
        // does not fit into an int.
        QTest::newRow("sparse 6 GB") << head << qint64(6) * 1024 * 1024 * 1024 << 0;
    }

    void sizeLimit()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(int, count);

        const QString path = m_userColors + QStringLiteral("/big");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(head), qint64(head.size()));
            // Divides the rows into those just around 1 MiB, which get real content, and the 6 GB
            // one. It also keeps the filler's length small enough for the cast to int below.
            if (size <= 64 * 1024 * 1024) {
                // Real bytes: a comment (or a name) running to the end.
                QCOMPARE(file.write(QByteArray(int(size - head.size()), 'x')), size - head.size());
            } else {
                // A hole: costs no disk space, reads as NUL bytes.
                QVERIFY(file.resize(size));
            }
        }
        // The inner block has closed the file by now, so this sees the final size. It makes sure
        // that the rows at the limit and one byte over it are exactly that.
        QCOMPARE(QFileInfo(path).size(), size);

        const VelColorCollection collection(QStringLiteral("big"));
        QCOMPARE(collection.count(), count);
        // The name is kept although the file was refused.
        QCOMPARE(collection.name(), QStringLiteral("big"));
    }

    // A device in place of a palette file is no palette, and reading it ends.
    void endlessDevice()
    {
        // Creates the link "zero" pointing to the device. Such a device reports a size of 0 and
        // yet never reaches an end, so a size limit alone would let it through and reading to the
        // end would not return. That this test finishes is part of what it checks.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_userColors + QStringLiteral("/zero")));
        const VelColorCollection collection(QStringLiteral("zero"));
        QCOMPARE(collection.count(), 0);
        QVERIFY(collection.description().isEmpty());
    }

    // Qt::GlobalColor converts to int as readily as to QColor: a colour
    // constant must still look up the colour, not the index of its value.
    void globalColorConstants()
    {
        // Ten greys fill the indices 0 to 9, so the numeric values of the constants used below are
        // valid indices as well. A call that picked the wrong overload would then return a grey
        // and be noticed.
        VelColorCollection collection;
        for (int i = 0; i < 10; ++i) {
            collection.addColor(QColor(i, i, i), QStringLiteral("grey %1").arg(i));
        }
        // Guards the test itself: if the value of Qt::red were no valid index, the checks below
        // could not tell the two kinds of lookup apart.
        QVERIFY(int(Qt::red) < collection.count());
        collection.addColor(Qt::red, QStringLiteral("signal red"));

        // The explicit cast asks for the index, so this gives the grey at that position. The next
        // line passes the constant uncast and must find the red added at index 10.
        QCOMPARE(collection.name(int(Qt::red)), QStringLiteral("grey %1").arg(int(Qt::red)));
        QCOMPARE(collection.name(Qt::red), QStringLiteral("signal red"));
        QCOMPARE(collection.name(QColor(Qt::red)), QStringLiteral("signal red"));
        // No blue has been added yet. Taken as an index, Qt::blue would give the name of a grey
        // instead of an empty one.
        QVERIFY(collection.name(Qt::blue).isEmpty());
        QCOMPARE(collection.findColor(Qt::red), 10);

        // Both arguments are constants: the first is looked up as a colour, the second becomes the
        // new one. The result is the index of the changed entry.
        QCOMPARE(collection.changeColor(Qt::red, Qt::blue, QStringLiteral("now blue")), 10);
        QCOMPARE(collection.color(10), QColor(Qt::blue));
        QCOMPARE(collection.name(int(Qt::red)), QStringLiteral("grey %1").arg(int(Qt::red)));
        // The only red has just become blue, so nothing matches. An index lookup would have found
        // an entry and changed it.
        QCOMPARE(collection.changeColor(Qt::red, Qt::green), -1);
    }

    void loadMissing()
    {
        // Neither directory has a file of this name. That is no error: the collection keeps the
        // name and is otherwise empty, ready to be filled and saved.
        const VelColorCollection collection(QStringLiteral("nothing-here"));
        QCOMPARE(collection.name(), QStringLiteral("nothing-here"));
        QCOMPARE(collection.count(), 0);
        QVERIFY(collection.description().isEmpty());
    }

    void saveSample()
    {
        QVERIFY(writeFile(m_systemColors + QStringLiteral("/Sunset"), sampleFile));
        // The user's directory is empty at this point, so the file is found in the system's
        // directory.
        VelColorCollection collection(QStringLiteral("Sunset"));
        QVERIFY(collection.save());
        QCOMPARE(readFile(m_userColors + QStringLiteral("/Sunset")), sampleSaved);
        // The system's file is read, the user's is written.
        QCOMPARE(readFile(m_systemColors + QStringLiteral("/Sunset")), sampleFile);

        // Both directories now hold a "Sunset". Loading takes the user's one, whose cleaned-up
        // text must give the same colours and names as the original.
        const VelColorCollection reloaded(QStringLiteral("Sunset"));
        QCOMPARE(reloaded.description(), QStringLiteral("Sunset shades\n"));
        compareCollection(reloaded, {QColor(255, 0, 0), QColor(0, 0, 0), QColor(255, 0, 12)},
                          {QStringLiteral("Red"), QString(), QStringLiteral("Clipped")});

        // Saving what was loaded from a saved file gives the same bytes again.
        VelColorCollection again = reloaded;
        again.setName(QStringLiteral("Sunset2"));
        QVERIFY(again.save());
        QCOMPARE(readFile(m_userColors + QStringLiteral("/Sunset2")), sampleSaved);
    }

    void saveFormat_data()
    {
        // The description has a second column for its form after loading, because trimming and the
        // added line feeds mean that it need not equal what was set.
        QTest::addColumn<QString>("description");
        QTest::addColumn<Colors>("colors");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("reloadedDescription");

        QTest::newRow("empty") << QString() << Colors {} << QStringList {} << QByteArrayLiteral("TAVO RGB Palette\n#\n")
                               << QString();
        QTest::newRow("empty description with colours")
            << QString() << Colors {QColor(0, 0, 0), QColor(255, 255, 255)}
            << QStringList {QString(), QStringLiteral("White")}
            << QByteArrayLiteral("TAVO RGB Palette\n#\n0 0 0 \n255 255 255 White\n") << QString();
        // Once trimmed nothing is left, so this is written just like an empty description.
        QTest::newRow("white space only description") << QStringLiteral("  \n ") << Colors {} << QStringList {}
                                                      << QByteArrayLiteral("TAVO RGB Palette\n#\n") << QString();
        // White space is cut from the ends of the whole description first, then each remaining
        // line gets its own "#".
        QTest::newRow("description trimmed")
            << QStringLiteral("\n  two\nlines  \n") << Colors {} << QStringList {}
            << QByteArrayLiteral("TAVO RGB Palette\n#two\n#lines\n") << QStringLiteral("two\nlines\n");
        // The empty line is written as a lone "#", but loading passes over empty comments. So "a",
        // an empty line and "b" come back as two lines.
        QTest::newRow("empty description line kept")
            << QStringLiteral("a\n\nb") << Colors {} << QStringList {}
            << QByteArrayLiteral("TAVO RGB Palette\n#a\n#\n#b\n") << QStringLiteral("a\nb\n");
        // The file holds red, green and blue values, so the HSV colour 0, 255, 255 is written as
        // 255 0 0. Its colour model is not kept.
        QTest::newRow("colour from another model")
            << QStringLiteral("hsv") << Colors {QColor::fromHsv(0, 255, 255)} << QStringList {QStringLiteral("Red")}
            << QByteArrayLiteral("TAVO RGB Palette\n#hsv\n255 0 0 Red\n") << QStringLiteral("hsv\n");
        // A line feed written as it is would end the line, and "4 5 6 lines" would load as a
        // second colour. It is replaced by a space.
        QTest::newRow("line feed in a colour name")
            << QString() << Colors {QColor(1, 2, 3)} << QStringList {QStringLiteral("two\n4 5 6 lines")}
            << QByteArrayLiteral("TAVO RGB Palette\n#\n1 2 3 two 4 5 6 lines\n") << QString();
        QTest::newRow("utf-8") << QString::fromUtf8("F\xc3\xa4rben") << Colors {QColor(200, 100, 50)}
                               << QStringList {QString::fromUtf8("R\xc3\xb6tlich")}
                               << QByteArrayLiteral("TAVO RGB Palette\n#F\xc3\xa4rben\n200 100 50 R\xc3\xb6tlich\n")
                               << QString::fromUtf8("F\xc3\xa4rben\n");
    }

    void saveFormat()
    {
        QFETCH(QString, description);
        QFETCH(Colors, colors);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, expected);
        QFETCH(QString, reloadedDescription);

        VelColorCollection collection(QStringLiteral("written"));
        collection.setDescription(description);
        for (int i = 0; i < colors.count(); ++i) {
            // addColor() returns the index of the new entry, which for a collection that starts
            // empty runs along with i.
            QCOMPARE(collection.addColor(colors.at(i), names.at(i)), i);
        }
        QVERIFY(collection.save());
        QCOMPARE(readFile(m_userColors + QStringLiteral("/written")), expected);

        const VelColorCollection reloaded(QStringLiteral("written"));
        QCOMPARE(reloaded.description(), reloadedDescription);
        QCOMPARE(reloaded.count(), colors.count());
        for (int i = 0; i < colors.count(); ++i) {
            // QColor's comparison includes the colour model, so an HSV colour differs from its RGB
            // equal. The expected colour has to be converted before the two can match.
            QCOMPARE(reloaded.color(i), colors.at(i).toRgb());
            QCOMPARE(reloaded.name(i), QString(names.at(i)).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
    }

    void saveReplacesAtomically()
    {
        const QString path = m_userColors + QStringLiteral("/replace");
        QVERIFY(writeFile(path, sampleFile));
        // Loads the three colours of the existing file, so the saved result has to be those three
        // followed by the new one.
        VelColorCollection collection(QStringLiteral("replace"));
        collection.addColor(QColor(9, 9, 9), QStringLiteral("Nine"));
        QVERIFY(collection.save());
        QCOMPARE(readFile(path), sampleSaved + QByteArrayLiteral("9 9 9 Nine\n"));
        // Only the palette itself is left in the directory, no temporary file.
        QCOMPARE(QDir(m_userColors).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("replace")});
    }

    void saveWithoutColorsDirectory()
    {
        QVERIFY(writeFile(m_systemColors + QStringLiteral("/Sunset"), sampleFile));
        // The collection is loaded from the system's directory further down, so it can be filled
        // while there is no place to save it.
        QVERIFY(QDir(m_userColors).removeRecursively());
        VelColorCollection collection(QStringLiteral("Sunset"));
        QCOMPARE(collection.count(), 3);
        const auto before = snapshot();
        // save() does not create the user's colors directory; it reports failure instead.
        QVERIFY(!collection.save());
        QCOMPARE(snapshot(), before);
        // Needed besides the snapshot, which lists files and would not show a directory that was
        // created and left empty.
        QVERIFY(!QFileInfo::exists(m_userColors));
    }

    void saveOntoDirectory()
    {
        // The inner directory makes "taken" a directory with content, which neither a rename nor a
        // simple removal can replace by a file.
        QVERIFY(QDir().mkpath(m_userColors + QStringLiteral("/taken/inner")));
        VelColorCollection collection(QStringLiteral("taken"));
        collection.addColor(Qt::red, QStringLiteral("Red"));
        QVERIFY(!collection.save());
        QVERIFY(QFileInfo(m_userColors + QStringLiteral("/taken/inner")).isDir());
        // The filter leaves out directories, so an empty list means that no temporary file stayed
        // behind.
        QCOMPARE(QDir(m_userColors).entryList(QDir::Files | QDir::Hidden), QStringList {});
    }

    void failedWriteKeepsOldFile()
    {
        // A file size limit makes the writes fail the way a full disk does,
        // which also works for a test running as root.
        const QString path = m_userColors + QStringLiteral("/limited");
        QVERIFY(writeFile(path, sampleFile));
        VelColorCollection collection(QStringLiteral("limited"));
        // Adds 200 lines of more than ten bytes each to the three loaded colours, far more than
        // the limit of 512 bytes set below.
        for (int i = 0; i < 200; ++i) {
            collection.addColor(QColor(i, i, i), QStringLiteral("Grey %1").arg(i));
        }

        rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write returns an error that save() can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        // Lowers the soft limit and leaves the hard one alone. A process without privileges may
        // raise its soft limit again up to the hard limit, but not the hard limit itself.
        limited.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The result is kept and checked only after the limit and the handler are restored. A
        // failing check returns at once and would leave the limit in force for everything the
        // process writes afterwards.
        const bool saved = collection.save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        // The old content has to be there byte for byte, so the new content must not have been
        // written over it in place.
        QCOMPARE(readFile(path), sampleFile);
        QCOMPARE(QDir(m_userColors).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("limited")});

        // Without the limit the same collection saves.
        QVERIFY(collection.save());
        // The 3 colours from the file plus the 200 added ones.
        QCOMPARE(VelColorCollection(QStringLiteral("limited")).count(), 203);
    }

    void unsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        // A palette placed where the name would lead if it were used as a path.
        QTest::addColumn<QString>("bait");

        // These first three names have no bait, because they lead to a directory and not to a file
        // that could be read.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("dot") << QStringLiteral(".") << QString();
        QTest::newRow("dot dot") << QStringLiteral("..") << QString();
        // Bait paths are relative to the temporary root, while the names would be followed from
        // user/colors. One step up from there leads to user/outside.
        QTest::newRow("parent") << QStringLiteral("../outside") << QStringLiteral("user/outside");
        QTest::newRow("two up") << QStringLiteral("../../system/colors/x") << QStringLiteral("system/colors/x");
        QTest::newRow("subdirectory") << QStringLiteral("sub/inner") << QStringLiteral("user/colors/sub/inner");
        QTest::newRow("absolute") << m_root.filePath(QStringLiteral("abs")) << QStringLiteral("abs");
        // C file functions take a path to end at its first NUL, so this name could reach the file
        // "cut" if it were passed on unchecked.
        QTest::newRow("nul") << QStringLiteral("cut") + QChar(0) + QStringLiteral("rest")
                             << QStringLiteral("user/colors/cut");
    }

    void unsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, bait);

        QString baitPath;
        if (!bait.isEmpty()) {
            baitPath = m_root.filePath(bait);
            // The bait may lie in a directory that does not exist yet, such as user/colors/sub.
            QVERIFY(QDir().mkpath(QFileInfo(baitPath).path()));
            QVERIFY(writeFile(baitPath, sampleFile));
        }

        VelColorCollection collection(name);
        // The name is reported as it was given, even though it is refused for loading. The count
        // of 0 then shows that the bait was not read.
        QCOMPARE(collection.name(), name);
        QCOMPARE(collection.count(), 0);
        QVERIFY(collection.description().isEmpty());

        collection.setDescription(QStringLiteral("overwritten"));
        collection.addColor(QColor(1, 2, 3), QStringLiteral("evil"));
        // Taken once the bait is in place, so the comparisons below notice a changed bait as well
        // as a new file.
        const auto before = snapshot();
        QVERIFY(!collection.save());
        QCOMPARE(snapshot(), before);

        // A name that turns unsafe after loading is refused too.
        VelColorCollection renamed(QStringLiteral("fine"));
        renamed.addColor(QColor(1, 2, 3), QStringLiteral("evil"));
        // setName() accepts the name without complaint, so the check that matters has to happen in
        // save().
        renamed.setName(name);
        QVERIFY(!renamed.save());
        QCOMPARE(snapshot(), before);
        if (!baitPath.isEmpty()) {
            QCOMPARE(readFile(baitPath), sampleFile);
            // init() does not clear places outside the two colors directories, so the bait must go
            // before the next row takes its snapshots.
            QVERIFY(QFile::remove(baitPath));
        }
    }

    void indices()
    {
        VelColorCollection collection = threeColors();
        // An index out of range gives an invalid colour or an empty name. The checks cover one
        // below the first entry and one past the last.
        QVERIFY(!collection.color(-1).isValid());
        QVERIFY(!collection.color(collection.count()).isValid());
        QVERIFY(collection.color(collection.count() - 1).isValid());
        QVERIFY(collection.name(-1).isEmpty());
        QVERIFY(collection.name(collection.count()).isEmpty());
        QCOMPARE(collection.name(2), QStringLiteral("three"));
        QCOMPARE(collection.findColor(QColor(10, 10, 10)), -1);
        QVERIFY(collection.name(QColor(10, 10, 10)).isEmpty());

        // A change without a target, by index or by colour, returns -1. It must not add an entry
        // or touch an existing one, which the comparison after these three calls confirms.
        QCOMPARE(collection.changeColor(collection.count(), Qt::red, QStringLiteral("x")), -1);
        QCOMPARE(collection.changeColor(-1, Qt::red, QStringLiteral("x")), -1);
        QCOMPARE(collection.changeColor(QColor(10, 10, 10), Qt::red, QStringLiteral("x")), -1);
        compareCollection(collection, {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)},
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});

        QCOMPARE(collection.changeColor(2, Qt::red, QStringLiteral("red")), 2);
        compareCollection(collection, {QColor(1, 2, 3), QColor(4, 5, 6), QColor(Qt::red)},
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("red")});
    }

    void addColorIndex()
    {
        VelColorCollection empty;
        // The returned index equals the count before the call: 0 here, and 3 for the collection of
        // three below. The name may be left out.
        QCOMPARE(empty.addColor(Qt::blue), 0);
        VelColorCollection three = threeColors();
        QCOMPARE(three.addColor(Qt::blue, QStringLiteral("blue")), 3);
        QCOMPARE(three.color(3), QColor(Qt::blue));
        QCOMPARE(three.name(3), QStringLiteral("blue"));
    }

    void duplicates()
    {
        VelColorCollection collection;
        // Stored at the indices 1 and 4 with different names, so each result shows which of the
        // two entries was meant.
        const QColor twin(50, 60, 70);
        collection.addColor(Qt::black, QStringLiteral("zero"));
        collection.addColor(twin, QStringLiteral("first twin"));
        collection.addColor(Qt::white, QStringLiteral("two"));
        collection.addColor(Qt::gray, QStringLiteral("three"));
        collection.addColor(twin, QStringLiteral("second twin"));

        QCOMPARE(collection.findColor(twin), 1);
        QCOMPARE(collection.name(twin), QStringLiteral("first twin"));
        // Changing by colour affects the first match and leaves the second twin with its colour
        // and name.
        QCOMPARE(collection.changeColor(twin, Qt::red, QStringLiteral("changed")), 1);
        QCOMPARE(collection.color(1), QColor(Qt::red));
        QCOMPARE(collection.name(1), QStringLiteral("changed"));
        QCOMPARE(collection.color(4), twin);
        QCOMPARE(collection.name(4), QStringLiteral("second twin"));
        // Now the second twin is the first match.
        QCOMPARE(collection.findColor(twin), 4);
    }

    void copyOnWrite_data()
    {
        // The number picks a case in copyOnWrite(), so the rows and the cases have to be kept in
        // step.
        QTest::addColumn<int>("change");
        QTest::newRow("setDescription") << 0;
        QTest::newRow("setName") << 1;
        QTest::newRow("setEditable") << 2;
        QTest::newRow("addColor") << 3;
        QTest::newRow("changeColor by index") << 4;
        QTest::newRow("changeColor by colour") << 5;
        QTest::newRow("assigned copy") << 6;
    }

    void copyOnWrite()
    {
        QFETCH(int, change);
        VelColorCollection original = threeColors();
        // Name, description and editable get values other than those of a new collection, so a
        // change leaking from the copy, or a reset, would be seen in the checks at the end.
        original.setName(QStringLiteral("orig"));
        original.setDescription(QStringLiteral("desc\n"));
        original.setEditable(VelColorCollection::Editable::Ask);

        VelColorCollection copy(original);
        VelColorCollection assigned;
        switch (change) {
        case 0:
            copy.setDescription(QStringLiteral("other"));
            QCOMPARE(copy.description(), QStringLiteral("other"));
            break;
        case 1:
            copy.setName(QStringLiteral("other"));
            QCOMPARE(copy.name(), QStringLiteral("other"));
            break;
        case 2:
            copy.setEditable(VelColorCollection::Editable::No);
            QCOMPARE(copy.editable(), VelColorCollection::Editable::No);
            break;
        case 3:
            copy.addColor(Qt::red, QStringLiteral("red"));
            QCOMPARE(copy.count(), 4);
            break;
        case 4:
            QCOMPARE(copy.changeColor(0, Qt::red, QStringLiteral("red")), 0);
            QCOMPARE(copy.color(0), QColor(Qt::red));
            break;
        case 5:
            QCOMPARE(copy.changeColor(QColor(4, 5, 6), Qt::red, QStringLiteral("red")), 1);
            QCOMPARE(copy.name(1), QStringLiteral("red"));
            break;
        case 6:
            // Covers assignment instead of copy construction, with one change to a colour and one
            // to the description. Neither may reach the original.
            assigned = original;
            QCOMPARE(assigned.count(), 3);
            assigned.changeColor(2, Qt::red, QStringLiteral("red"));
            assigned.setDescription(QString());
            QCOMPARE(assigned.color(2), QColor(Qt::red));
            break;
        }

        // These checks run for every row: whatever was changed in the copy, the original must
        // still have all it was given.
        QCOMPARE(original.name(), QStringLiteral("orig"));
        QCOMPARE(original.description(), QStringLiteral("desc\n"));
        QCOMPARE(original.editable(), VelColorCollection::Editable::Ask);
        compareCollection(original, {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)},
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    }

    void move_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("construction") << 0;
        QTest::newRow("assignment") << 1;
        QTest::newRow("assignment onto itself") << 2;
    }

    // A move hands the data over and leaves the source an empty collection
    // that works like any other; a collection moved onto itself keeps its
    // data. The collection moved onto lets go of its own data, which its
    // copies keep.
    void move()
    {
        // Standard containers such as std::vector move their elements when they grow only if the
        // move cannot throw, and copy them otherwise. A relocatable type lets Qt's containers
        // shift elements as plain memory.
        static_assert(std::is_nothrow_move_constructible_v<VelColorCollection>);
        static_assert(std::is_nothrow_move_assignable_v<VelColorCollection>);
        static_assert(QTypeInfo<VelColorCollection>::isRelocatable);
        QFETCH(int, kind);
        VelColorCollection source = threeColors();
        source.setName(QStringLiteral("orig"));
        source.setDescription(QStringLiteral("desc\n"));
        source.setEditable(VelColorCollection::Editable::Ask);
        VelColorCollection target(QStringLiteral("target"));
        target.addColor(Qt::red, QStringLiteral("red"));
        // Made before the move, so it may share data with target. It must still hold the red
        // colour after target has been moved onto.
        const VelColorCollection targetCopy(target);

        // Lets one case build the collection by move construction and keeps it alive after the
        // switch, when it is examined.
        std::optional<VelColorCollection> constructed;
        // Points to whichever object should hold the data after the move, so the checks are the
        // same for all kinds. In the self-assignment case it stays at source.
        const VelColorCollection *moved = &source;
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
            // The reference hides the self-assignment, since compilers may warn about a plain move
            // of a variable onto itself.
            VelColorCollection &alias = source;
            source = std::move(alias);
            break;
        }
        }
        QCOMPARE(moved->name(), QStringLiteral("orig"));
        QCOMPARE(moved->description(), QStringLiteral("desc\n"));
        QCOMPARE(moved->editable(), VelColorCollection::Editable::Ask);
        compareCollection(*moved, {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)},
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        QCOMPARE(targetCopy.name(), QStringLiteral("target"));
        compareCollection(targetCopy, {QColor(Qt::red)}, {QStringLiteral("red")});
        // After a move onto itself the source still has its data, so the checks for an emptied
        // source do not apply.
        if (kind == 2) {
            return;
        }

        QCOMPARE(source.count(), 0);
        QCOMPARE(source.name(), QString());
        QCOMPARE(source.description(), QString());
        // The flag returns to its default as well, although the source had been set to Ask.
        QCOMPARE(source.editable(), VelColorCollection::Editable::Yes);
        QVERIFY(!source.color(0).isValid());
        QCOMPARE(source.findColor(QColor(1, 2, 3)), -1);
        // Moved-from collections share one empty collection's data: a
        // change to one of them is its own.
        VelColorCollection other = threeColors();
        // Gives a second collection that has been moved from, so that a change to source can be
        // watched for in other.
        const VelColorCollection otherMoved(std::move(other));
        QCOMPARE(source.addColor(Qt::blue, QStringLiteral("blue")), 0);
        source.setName(QStringLiteral("reused"));
        compareCollection(source, {QColor(Qt::blue)}, {QStringLiteral("blue")});
        QCOMPARE(other.count(), 0);
        QCOMPARE(other.name(), QString());
        // Moving from a collection that was already moved from must work and give another empty
        // one.
        QCOMPARE(VelColorCollection(std::move(other)).count(), 0);
        QCOMPARE(otherMoved.count(), 3);
    }

    // swap() exchanges everything, in both directions; the free swap()
    // that generic code finds does the same.
    void swapExchanges()
    {
        // The two collections differ in name, description, editable flag, colours and count, so a
        // part left out of the exchange would be noticed.
        VelColorCollection first = threeColors();
        first.setName(QStringLiteral("first"));
        first.setDescription(QStringLiteral("one\n"));
        VelColorCollection second(QStringLiteral("second"));
        second.addColor(Qt::red, QStringLiteral("red"));
        second.setEditable(VelColorCollection::Editable::No);
        // The operand of noexcept is not evaluated, so nothing is swapped yet.
        static_assert(noexcept(first.swap(second)));

        first.swap(second);
        QCOMPARE(first.name(), QStringLiteral("second"));
        QCOMPARE(first.description(), QString());
        QCOMPARE(first.editable(), VelColorCollection::Editable::No);
        compareCollection(first, {QColor(Qt::red)}, {QStringLiteral("red")});
        QCOMPARE(second.name(), QStringLiteral("first"));
        QCOMPARE(second.description(), QStringLiteral("one\n"));
        QCOMPARE(second.editable(), VelColorCollection::Editable::Yes);
        compareCollection(second, {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)},
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});

        using std::swap;
        // The unqualified call next to the using declaration is how generic code swaps: an
        // overload that belongs to the type is preferred, with std::swap as the fallback. It
        // brings both collections back to where they started.
        swap(first, second);
        QCOMPARE(first.name(), QStringLiteral("first"));
        QCOMPARE(first.count(), 3);
        QCOMPARE(second.name(), QStringLiteral("second"));
        QCOMPARE(second.count(), 1);
    }

    void editableInMemoryOnly()
    {
        QVERIFY(writeFile(m_userColors + QStringLiteral("/flag"), sampleFile));
        VelColorCollection collection(QStringLiteral("flag"));
        // A loaded collection starts as editable, whatever its file contains.
        QCOMPARE(collection.editable(), VelColorCollection::Editable::Yes);
        collection.setEditable(VelColorCollection::Editable::No);
        QVERIFY(collection.save());
        // The bytes equal those of a save without the flag being changed, so it leaves no trace in
        // the file and loading again gives Yes.
        QCOMPARE(readFile(m_userColors + QStringLiteral("/flag")), sampleSaved);
        QCOMPARE(VelColorCollection(QStringLiteral("flag")).editable(), VelColorCollection::Editable::Yes);
    }

    // The scoped values do not convert to int; the old class-scope names,
    // kept for a release, name the same values.
    void editableScoped()
    {
        static_assert(!std::is_convertible_v<VelColorCollection::Editable, int>);
        // Turns off deprecation warnings just for the lines that use the old names, so the rest of
        // the file still gets them.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QCOMPARE(VelColorCollection::Yes, VelColorCollection::Editable::Yes);
        QCOMPARE(VelColorCollection::No, VelColorCollection::Editable::No);
        QCOMPARE(VelColorCollection::Ask, VelColorCollection::Editable::Ask);
        VelColorCollection collection;
        // The old name must still be accepted as an argument, so that existing callers compile.
        collection.setEditable(VelColorCollection::Ask);
        QT_WARNING_POP
        QCOMPARE(collection.editable(), VelColorCollection::Editable::Ask);
    }

    void installedCollections()
    {
        // With both directories empty the list is empty too, which shows that nothing from outside
        // the temporary tree gets in.
        QCOMPARE(VelColorCollection::installedCollections(), QStringList {});

        // The two files called "Both" have different descriptions, which later tells which of them
        // was loaded.
        QVERIFY(writeFile(m_userColors + QStringLiteral("/Both"), QByteArrayLiteral("TAVO RGB Palette\n#user\n")));
        QVERIFY(writeFile(m_userColors + QStringLiteral("/UserOnly"), sampleFile));
        // The hidden file and the subdirectory must not be listed. The comparison of the whole
        // sorted list below would show either of them.
        QVERIFY(writeFile(m_userColors + QStringLiteral("/.hidden"), sampleFile));
        QVERIFY(QDir().mkpath(m_userColors + QStringLiteral("/subdir")));
        QVERIFY(writeFile(m_systemColors + QStringLiteral("/Both"), QByteArrayLiteral("TAVO RGB Palette\n#system\n")));
        QVERIFY(writeFile(m_systemColors + QStringLiteral("/SystemOnly"), sampleFile));

        QStringList installed = VelColorCollection::installedCollections();
        QCOMPARE(installed.count(QStringLiteral("Both")), 1);
        // The user's directory comes first in the search order.
        QCOMPARE(installed.mid(0, 2), (QStringList {QStringLiteral("Both"), QStringLiteral("UserOnly")}));
        // The search order has been checked by now; sorting makes the comparison of the full list
        // independent of it.
        installed.sort();
        QCOMPARE(installed,
                 (QStringList {QStringLiteral("Both"), QStringLiteral("SystemOnly"), QStringLiteral("UserOnly")}));

        // The user's copy wins when both exist.
        QCOMPARE(VelColorCollection(QStringLiteral("Both")).description(), QStringLiteral("user\n"));
        QCOMPARE(VelColorCollection(QStringLiteral("SystemOnly")).count(), 3);
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display. QColor is a plain value
// class and works without a GUI application.
QTEST_GUILESS_MAIN(VelColorCollectionTest)

#include "velcolorcollectiontest.moc"
