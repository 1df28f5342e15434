// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Palette files as they come from disk: any bytes written to a file in the
// user's "colors" directory must load without trouble, give only opaque valid
// colours, and survive a save and a second load unchanged. No text is lost on
// the way: no NUL reaches a name, no byte becomes a replacement character, and
// saving what was loaded from a saved file gives the same bytes again.
#include "fuzzcheck.h"
#include "palettefile_p.h"
#include "velcolorcollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString inputName = QStringLiteral("fuzz-input");
const QString savedName = QStringLiteral("fuzz-saved");
QString colorsDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Every input is saved once, and a save ends in an fsync: on a
    // memory-backed file system that costs nothing. Either way the palettes
    // stay in a private directory (testenv's own XDG_CONFIG_HOME otherwise).
    static QTemporaryDir memoryDir(QStringLiteral("/dev/shm/solvane-fuzz-palette-XXXXXX"));
    if (memoryDir.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(memoryDir.path()));
    }
    colorsDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/colors");
    QDir().mkpath(colorsDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(colorsDir + QLatin1Char('/') + inputName);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    // Whatever a line holds, its text encodes to bytes that decode to it again.
    const QString line = PaletteFile::decodeLine(input);
    check(!line.contains(QChar(0)));
    check(PaletteFile::decodeLine(PaletteFile::encodeText(line)) == line);
    const bool inputHasReplacement = input.contains("\xef\xbf\xbd");
    const auto keepsText = [inputHasReplacement](const QString &text) {
        return !text.contains(QChar(0)) && (inputHasReplacement || !text.contains(QChar(0xfffd)));
    };

    VelColorCollection loaded(inputName);
    check(loaded.name() == inputName);
    // Every colour comes from a line of its own.
    check(loaded.count() <= int(size / 5) + 1);
    for (int i = 0; i < loaded.count(); ++i) {
        const QColor color = loaded.color(i);
        check(color.isValid() && color.alpha() == 255);
        check(loaded.findColor(color) <= i);
        check(keepsText(loaded.name(i)));
    }
    check(keepsText(loaded.description()));
    check(!loaded.color(loaded.count()).isValid());
    check(loaded.name(-1).isEmpty());

    VelColorCollection copy = loaded;
    copy.setName(savedName);
    check(copy.save());
    const VelColorCollection reloaded(savedName);
    check(reloaded.count() == loaded.count());
    check(reloaded.description() == loaded.description());
    for (int i = 0; i < loaded.count(); ++i) {
        check(reloaded.color(i) == loaded.color(i));
        check(reloaded.name(i) == loaded.name(i));
    }

    VelColorCollection again = reloaded;
    again.setName(inputName);
    check(again.save());
    QFile first(colorsDir + QLatin1Char('/') + savedName);
    QFile second(colorsDir + QLatin1Char('/') + inputName);
    check(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    check(first.readAll() == second.readAll());
    return 0;
}
