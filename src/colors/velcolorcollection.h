#ifndef VELCOLORCOLLECTION_H
#define VELCOLORCOLLECTION_H

#include "solvane_export.h"

#include <QColor>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

class VelColorCollectionPrivate;

/**
 * A named, ordered list of colours, each with an optional name, plus a
 * free-text description, stored as a palette file in the "colors" directory
 * of the user's or the system's generic configuration location.
 *
 * Copies share their data until one of them is modified.
 *
 * The name of a collection is its file name inside the "colors" directory.
 * A name that is not a plain file name (empty, ".", "..", or containing "/"
 * or a NUL character) never reaches the file system: such a collection loads
 * empty and save() returns false.
 */
class SOLVANE_EXPORT VelColorCollection
{
public:
    /** Whether the user may edit the collection; kept in memory only. */
    enum Editable {
        Yes = 0,
        No = 1,
        Ask = 2,
    };

    /** File names of the installed palettes, user's first, each listed once. */
    static QStringList installedCollections();

    /** Loads the palette named @p name; a missing or foreign file gives an empty collection. */
    explicit VelColorCollection(const QString &name = QString());
    VelColorCollection(const VelColorCollection &other);
    ~VelColorCollection();
    VelColorCollection &operator=(const VelColorCollection &other);

    /** Writes the palette atomically into the user's "colors" directory. */
    bool save();

    QString description() const;
    void setDescription(const QString &desc);

    QString name() const;
    void setName(const QString &name);

    Editable editable() const;
    void setEditable(Editable editable);

    int count() const;
    /** The colour at @p index, or an invalid colour when out of range. */
    QColor color(int index) const;
    /** Index of the first colour equal to @p color, or -1. */
    int findColor(const QColor &color) const;
    /** The name of the colour at @p index, or an empty string when out of range. */
    QString name(int index) const;
    QString name(const QColor &color) const;

    /** Appends a colour and returns its index. */
    int addColor(const QColor &newColor, const QString &newColorName = QString());
    /** Replaces the colour at @p index; returns @p index, or -1 when out of range. */
    int changeColor(int index, const QColor &newColor, const QString &newColorName = QString());
    /** Replaces the first colour equal to @p oldColor; returns its index or -1. */
    int changeColor(const QColor &oldColor, const QColor &newColor, const QString &newColorName = QString());

private:
    QSharedDataPointer<VelColorCollectionPrivate> d;
};

#endif
