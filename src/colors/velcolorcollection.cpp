// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorcollection.h"

#include "palettefile_p.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSharedData>
#include <QStandardPaths>

#include <climits>
#include <utility>

class VelColorCollectionPrivate : public QSharedData
{
public:
    explicit VelColorCollectionPrivate(const QString &_name);

    struct ColorNode
    {
        ColorNode(const QColor &c, const QString &n) : color(c), name(n) { }
        QColor color;
        QString name;
    };

    QList<ColorNode> colorList;
    QString name;
    QString desc;
    VelColorCollection::Editable editable = VelColorCollection::Editable::Yes;

    void load();
    void readLine(const QString &line);
};

namespace {

const QLatin1String paletteHeader("TAVO RGB Palette");

// The collection's name is used as a file name inside the "colors" directory;
// anything that could name another directory is refused before it reaches a path.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
        !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads one decimal integer the way scanf's "%d" does (leading white space,
// optional sign, digits) starting at pos. Values beyond the range of int
// saturate instead of being undefined; the caller clamps to 0..255 anyway.
bool scanInt(const QByteArray &text, int &pos, int &value)
{
    int i = pos;
    while (i < text.size() && isCSpace(text.at(i))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-')) {
        negative = text.at(i) == '-';
        ++i;
    }
    const int digitsStart = i;
    long long magnitude = 0;
    while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9') {
        if (magnitude <= INT_MAX) {
            magnitude = magnitude * 10 + (text.at(i) - '0');
        }
        ++i;
    }
    if (i == digitsStart) {
        return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    value = int(qBound(static_cast<long long>(INT_MIN), signedValue, static_cast<long long>(INT_MAX)));
    pos = i;
    return true;
}

// Parses "r g b[ name]"; consumed is the count of characters the three
// integers took, as scanf's "%n" would report it.
bool scanColor(const QByteArray &text, int rgb[3], int &consumed)
{
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (!scanInt(text, pos, rgb[i])) {
            return false;
        }
    }
    consumed = pos;
    return true;
}

} // namespace

VelColorCollectionPrivate::VelColorCollectionPrivate(const QString &_name) : name(_name)
{
    load();
}

void VelColorCollectionPrivate::load()
{
    if (!isPlainFileName(name)) {
        return;
    }
    const QString filename =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QLatin1String("colors/") + name);
    if (filename.isEmpty()) {
        return;
    }
    QFile paletteFile(filename);
    if (!paletteFile.exists() || !paletteFile.open(QIODevice::ReadOnly)) {
        return;
    }
    // A file over the limit is refused before anything is read; what cannot
    // tell its size (a device, a file that grows) is read only up to one byte
    // past the limit.
    if (paletteFile.size() > PaletteFile::maximumFileSize) {
        return;
    }
    const QByteArray content = paletteFile.read(PaletteFile::maximumFileSize + 1);
    if (content.size() > PaletteFile::maximumFileSize) {
        return;
    }

    QList<QByteArray> lines = content.split('\n');
    // The text after the last line feed is a line only when it is not empty.
    if (lines.size() > 1 && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    if (!PaletteFile::decodeLine(lines.constFirst()).contains(QLatin1String(" Palette"))) {
        return;
    }
    for (int i = 1; i < lines.size(); ++i) {
        readLine(PaletteFile::decodeLine(lines.at(i)));
    }
}

void VelColorCollectionPrivate::readLine(const QString &line)
{
    if (line.startsWith(QLatin1Char('#'))) {
        const QString comment = line.mid(1).trimmed();
        if (!comment.isEmpty()) {
            desc += comment + QLatin1Char('\n');
        }
        return;
    }

    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    int rgb[3] = {0, 0, 0};
    int consumed = 0;
    if (!scanColor(trimmed.toLatin1(), rgb, consumed)) {
        return;
    }
    const QColor color(qBound(0, rgb[0], 255), qBound(0, rgb[1], 255), qBound(0, rgb[2], 255));
    colorList.append(ColorNode(color, trimmed.mid(consumed).trimmed()));
}

QStringList VelColorCollection::installedCollections()
{
    const QStringList paletteDirs = QStandardPaths::locateAll(
        QStandardPaths::GenericConfigLocation, QStringLiteral("colors"), QStandardPaths::LocateDirectory);
    QStringList paletteList;
    for (const QString &dir : paletteDirs) {
        paletteList += QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    paletteList.removeDuplicates();
    return paletteList;
}

VelColorCollection::VelColorCollection(const QString &name) : d(new VelColorCollectionPrivate(name)) { }

VelColorCollection::VelColorCollection(const VelColorCollection &other) = default;

VelColorCollection::~VelColorCollection() = default;

VelColorCollection &VelColorCollection::operator=(const VelColorCollection &other) = default;

VelColorCollection::VelColorCollection(VelColorCollection &&other) noexcept
{
    // Every moved-from collection shares the data of one empty collection:
    // the move allocates nothing, and the object left behind works like any
    // other, its first change detaching it from that data as from any copy.
    static const VelColorCollection empty;
    d = empty.d;
    d.swap(other.d);
}

VelColorCollection &VelColorCollection::operator=(VelColorCollection &&other) noexcept
{
    // Through a temporary, so that other is left empty, and a collection
    // moved onto itself gets its own data back.
    VelColorCollection taken(std::move(other));
    swap(taken);
    return *this;
}

bool VelColorCollection::save()
{
    // Kept non-const like every other modifier: saving detaches a shared copy.
    const QString name = d->name;
    if (!isPlainFileName(name)) {
        return false;
    }
    const QString filename =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/colors/") + name;
    QSaveFile sf(filename);
    if (!sf.open(QIODevice::WriteOnly)) {
        return false;
    }

    QByteArray text = QByteArray(paletteHeader.data(), paletteHeader.size()) + '\n';

    QString description = d->desc.trimmed();
    description =
        QLatin1Char('#') + description.split(QLatin1Char('\n'), Qt::KeepEmptyParts).join(QLatin1String("\n#"));
    text += PaletteFile::encodeText(description) + '\n';

    for (const VelColorCollectionPrivate::ColorNode &node : qAsConst(d->colorList)) {
        int r, g, b;
        node.color.getRgb(&r, &g, &b);
        // A line feed inside a colour's name would end its line early and turn
        // the rest of the name into a line of its own.
        QString colorName = node.name;
        colorName.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += QByteArray::number(r) + ' ' + QByteArray::number(g) + ' ' + QByteArray::number(b) + ' ' +
            PaletteFile::encodeText(colorName) + '\n';
    }

    // QSaveFile notices a failed write of its own buffer only when the write
    // happens before commit(); flushed inside commit(), a short write would
    // still replace the old file. Flush here and give up on any error.
    if (sf.write(text) != text.size() || !sf.flush()) {
        sf.cancelWriting();
    }
    return sf.commit();
}

QString VelColorCollection::description() const
{
    return d->desc;
}

void VelColorCollection::setDescription(const QString &desc)
{
    d->desc = desc;
}

QString VelColorCollection::name() const
{
    return d->name;
}

void VelColorCollection::setName(const QString &name)
{
    d->name = name;
}

VelColorCollection::Editable VelColorCollection::editable() const
{
    return d->editable;
}

void VelColorCollection::setEditable(Editable editable)
{
    d->editable = editable;
}

int VelColorCollection::count() const
{
    // The API counts in int on both Qt majors; no palette nears INT_MAX.
    return int(d->colorList.count());
}

QColor VelColorCollection::color(int index) const
{
    if (index < 0 || index >= count()) {
        return QColor();
    }
    return d->colorList.at(index).color;
}

int VelColorCollection::findColor(const QColor &color) const
{
    for (int i = 0; i < d->colorList.count(); ++i) {
        if (d->colorList.at(i).color == color) {
            return i;
        }
    }
    return -1;
}

QString VelColorCollection::name(int index) const
{
    if (index < 0 || index >= count()) {
        return QString();
    }
    return d->colorList.at(index).name;
}

QString VelColorCollection::name(const QColor &color) const
{
    return name(findColor(color));
}

QString VelColorCollection::name(Qt::GlobalColor color) const
{
    return name(QColor(color));
}

int VelColorCollection::addColor(const QColor &newColor, const QString &newColorName)
{
    d->colorList.append(VelColorCollectionPrivate::ColorNode(newColor, newColorName));
    return count() - 1;
}

int VelColorCollection::changeColor(int index, const QColor &newColor, const QString &newColorName)
{
    d.detach();
    if (index < 0 || index >= count()) {
        return -1;
    }
    VelColorCollectionPrivate::ColorNode &node = d->colorList[index];
    node.color = newColor;
    node.name = newColorName;
    return index;
}

int VelColorCollection::changeColor(const QColor &oldColor, const QColor &newColor, const QString &newColorName)
{
    return changeColor(findColor(oldColor), newColor, newColorName);
}

int VelColorCollection::changeColor(Qt::GlobalColor oldColor, const QColor &newColor, const QString &newColorName)
{
    return changeColor(QColor(oldColor), newColor, newColorName);
}
