// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORCOLLECTION_H
#define VELCOLORCOLLECTION_H

#include "solvane_export.h"

#include <QColor>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

class VelColorCollectionPrivate;

/**
 * @class VelColorCollection velcolorcollection.h VelColorCollection
 *
 * A named, ordered list of colours, each with an optional name, plus a
 * free-text description, stored as a palette file in the "colors" directory
 * of the user's or the system's generic configuration location.
 *
 * Copies share their data until one of them is modified.
 *
 * Nothing here fails loudly: a palette that cannot be found or read loads as
 * an empty collection, lines that are not colours are skipped, out-of-range
 * indices give an invalid QColor, an empty name or -1, and save() reports
 * failure as false.
 *
 * The name of a collection is its file name inside the "colors" directory.
 * A name that is not a plain file name (empty, ".", "..", or containing "/"
 * or a NUL character) never reaches the file system: such a collection loads
 * empty and save() returns false.
 *
 * What a palette file keeps of a colour and its name:
 * - red, green and blue only: alpha is not stored, so every loaded colour is
 *   opaque;
 * - the name without white space at its start and end: "  Red " loads and
 *   reloads as "Red"; a line feed inside a name is saved as a space and NUL
 *   characters are dropped;
 * - the text itself: a line that is valid UTF-8 is read as UTF-8, any other
 *   line (a palette written in Latin-1, say) as Latin-1, and save() always
 *   writes UTF-8, so a palette loaded and saved again reads back with the
 *   same names and description.
 *
 * Palette files larger than 1 MiB load as an empty collection; they are not
 * read.
 */
class SOLVANE_EXPORT VelColorCollection
{
public:
    /**
     * Whether the user may edit the collection; kept in memory only. Scoped,
     * so that its names stay out of the class: VelColorCollection::Editable::No.
     */
    enum class Editable {
        Yes = 0, /**< the user may edit it (the value of a new collection) */
        No = 1, /**< the collection is read-only */
        Ask = 2, /**< ask the user before editing */
    };
    /** @deprecated Use Editable::Yes. */
    [[deprecated("use VelColorCollection::Editable::Yes")]] static constexpr Editable Yes = Editable::Yes;
    /** @deprecated Use Editable::No. */
    [[deprecated("use VelColorCollection::Editable::No")]] static constexpr Editable No = Editable::No;
    /** @deprecated Use Editable::Ask. */
    [[deprecated("use VelColorCollection::Editable::Ask")]] static constexpr Editable Ask = Editable::Ask;

    /**
     * File names of the installed palettes, user's first, each listed once.
     * Empty when no "colors" directory exists.
     */
    static QStringList installedCollections();

    /** Loads the palette named @p name; a missing or foreign file gives an empty collection. */
    explicit VelColorCollection(const QString &name = QString());
    /** Shares @p other's colours until either copy is modified. */
    VelColorCollection(const VelColorCollection &other);
    /** Releases this copy's share of the data. */
    ~VelColorCollection();
    /** Shares @p other's colours until either copy is modified. */
    VelColorCollection &operator=(const VelColorCollection &other);
    /**
     * Takes over @p other's colours without copying them; @p other is left
     * an empty collection, as one constructed with no name.
     */
    VelColorCollection(VelColorCollection &&other) noexcept;
    /**
     * Takes over @p other's colours, releasing this one's; @p other is left
     * an empty collection. Moving a collection onto itself keeps it.
     */
    VelColorCollection &operator=(VelColorCollection &&other) noexcept;
    /** Exchanges the data of the two collections. */
    void swap(VelColorCollection &other) noexcept { d.swap(other.d); }

    /**
     * Writes the palette atomically into the user's "colors" directory, under
     * name(). Returns false, leaving any older file intact, when the name is
     * not a plain file name, the directory does not exist or the file cannot
     * be written completely.
     */
    bool save();

    /** The description, one line per comment line of the file, each ended by a line feed. */
    QString description() const;
    /** Replaces the description; save() writes each of its lines as a comment. */
    void setDescription(const QString &desc);

    /** The collection's name, which is its file name. */
    QString name() const;
    /** Renames the collection: save() then writes the file of that name. */
    void setName(const QString &name);

    /** Whether the user may edit the collection. */
    Editable editable() const;
    /** Sets whether the user may edit the collection; not saved to the file. */
    void setEditable(Editable editable);

    /** The number of colours. */
    int count() const;
    /** The colour at @p index, or an invalid colour when out of range. */
    QColor color(int index) const;
    /** Index of the first colour equal to @p color, or -1. */
    int findColor(const QColor &color) const;
    /** The name of the colour at @p index, or an empty string when out of range. */
    QString name(int index) const;
    /** The name of the first colour equal to @p color, or an empty string. */
    QString name(const QColor &color) const;
    /**
     * The name of the first colour equal to the constant @p color, such as
     * Qt::red, or an empty string. Without this overload the constant would
     * convert to an int and look up the colour at that index.
     */
    QString name(Qt::GlobalColor color) const;

    /** Appends a colour and returns its index. */
    int addColor(const QColor &newColor, const QString &newColorName = QString());
    /** Replaces the colour at @p index; returns @p index, or -1 when out of range. */
    int changeColor(int index, const QColor &newColor, const QString &newColorName = QString());
    /** Replaces the first colour equal to @p oldColor; returns its index or -1. */
    int changeColor(const QColor &oldColor, const QColor &newColor, const QString &newColorName = QString());
    /** Replaces the first colour equal to the constant @p oldColor, such as Qt::red; returns its index or -1. */
    int changeColor(Qt::GlobalColor oldColor, const QColor &newColor, const QString &newColorName = QString());

private:
    QSharedDataPointer<VelColorCollectionPrivate> d;
};
Q_DECLARE_SHARED(VelColorCollection)

#endif
