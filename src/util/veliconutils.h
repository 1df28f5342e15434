// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELICONUTILS_H
#define VELICONUTILS_H

#include "solvane_export.h"

#include <QHash>
#include <QIcon>
#include <QStringList>

/**
 * @namespace VelIconUtils
 * Icons decorated with emblems: small icons painted on the corners of a base
 * icon. The decoration is painted lazily whenever the returned icon is
 * rendered, so it follows the size, mode and state being rendered.
 */
namespace VelIconUtils {

/**
 * Returns @p icon with @p overlay painted on its @p position corner.
 * A null @p overlay leaves the corner bare.
 */
SOLVANE_EXPORT QIcon addOverlay(const QIcon &icon, const QIcon &overlay, Qt::Corner position);

/**
 * Returns @p icon with one emblem per corner taken from @p overlays.
 * An empty hash gives an icon that paints only the base.
 */
SOLVANE_EXPORT QIcon addOverlays(const QIcon &icon, const QHash<Qt::Corner, QIcon> &overlays);

/**
 * Returns @p icon with emblems taken from the icon theme by name: the first
 * name decorates the bottom-right corner, then bottom-left, top-left and
 * top-right. Names after the fourth are ignored; an empty or unknown name
 * leaves its corner bare. An empty list returns @p icon itself.
 */
SOLVANE_EXPORT QIcon addOverlays(const QIcon &icon, const QStringList &overlays);

/**
 * The same with the theme icon @p iconName as the base.
 */
SOLVANE_EXPORT QIcon addOverlays(const QString &iconName, const QStringList &overlays);

} // namespace VelIconUtils

#endif
