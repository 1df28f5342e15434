// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "veliconutils.h"
#include "veliconutils_p.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

VelOverlayIconEngine::VelOverlayIconEngine(const QIcon &icon, const QIcon &overlay, Qt::Corner position) : m_base(icon)
{
    m_overlays.insert(position, overlay);
}

VelOverlayIconEngine::VelOverlayIconEngine(const QIcon &icon, const QHash<Qt::Corner, QIcon> &overlays)
    : m_base(icon), m_overlays(overlays)
{ }

VelOverlayIconEngine::VelOverlayIconEngine(const QIcon &icon, const QStringList &overlays) : m_base(icon)
{
    // List positions in the order callers fill them: the bottom-right corner is
    // the usual place of a single emblem.
    static const Qt::Corner indexToCorner[4] = {Qt::BottomRightCorner, Qt::BottomLeftCorner, Qt::TopLeftCorner,
                                                Qt::TopRightCorner};

    const int count = std::min(int(overlays.size()), 4);
    m_overlays.reserve(count);
    // An empty or unknown name still takes its position, so a caller can leave
    // a corner bare by passing an empty name for it.
    for (int i = 0; i < count; ++i) {
        m_overlays.insert(indexToCorner[i], QIcon::fromTheme(overlays.at(i)));
    }
}

VelOverlayIconEngine::VelOverlayIconEngine(const VelOverlayIconEngine &other)
    : QIconEngine(other), m_base(other.m_base), m_overlays(other.m_overlays)
{ }

VelOverlayIconEngine::~VelOverlayIconEngine() = default;

int VelOverlayIconEngine::overlaySizeFor(int iconSize)
{
    if (iconSize < 32) {
        return 8;
    }
    if (iconSize <= 48) {
        return 16;
    }
    if (iconSize <= 64) {
        return 22;
    }
    if (iconSize <= 96) {
        return 32;
    }
    if (iconSize <= 128) {
        return 48;
    }
    return iconSize / 4;
}

void VelOverlayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    m_base.paint(painter, rect, Qt::AlignCenter, mode, state);

    if (m_overlays.isEmpty()) {
        return;
    }

    const int width = rect.width();
    const int height = rect.height();
    const int overlaySize = overlaySizeFor(std::min(width, height));
    const int margin = 2;

    for (auto it = m_overlays.constBegin(); it != m_overlays.constEnd(); ++it) {
        // Emblems follow the mode and state, so a disabled icon gets disabled emblems.
        const QPixmap overlayPixmap = it.value().pixmap(overlaySize, overlaySize, mode, state);
        if (overlayPixmap.isNull()) {
            continue;
        }

        // Placed from the nominal emblem size even when the emblem icon gives a
        // smaller pixmap (icons are not scaled up), so it keeps its top-left point.
        QPoint startPoint;
        switch (it.key()) {
        case Qt::TopLeftCorner:
            startPoint = QPoint(margin, margin);
            break;
        case Qt::TopRightCorner:
            startPoint = QPoint(width - overlaySize - margin, margin);
            break;
        case Qt::BottomLeftCorner:
            startPoint = QPoint(margin, height - overlaySize - margin);
            break;
        case Qt::BottomRightCorner:
            startPoint = QPoint(width - overlaySize - margin, height - overlaySize - margin);
            break;
        }
        // The corners are those of rect, wherever it lies: QIcon::paint hands
        // the engine a rectangle aligned inside the caller's, rarely at the origin.
        painter->drawPixmap(rect.topLeft() + startPoint, overlayPixmap);
    }
}

QSize VelOverlayIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return m_base.actualSize(size, mode, state);
}

QPixmap VelOverlayIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap result(size);
    if (result.isNull()) {
        // An empty size gives a null pixmap, which cannot be painted on.
        return result;
    }
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(&painter, result.rect(), mode, state);
    return result;
}

void VelOverlayIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    m_base.addPixmap(pixmap, mode, state);
}

void VelOverlayIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    m_base.addFile(fileName, size, mode, state);
}

QIconEngine *VelOverlayIconEngine::clone() const
{
    return new VelOverlayIconEngine(*this);
}

void VelOverlayIconEngine::virtual_hook(int id, void *data)
{
    if (id != QIconEngine::ScaledPixmapHook) {
        QIconEngine::virtual_hook(id, data);
        return;
    }

    auto *arg = static_cast<QIconEngine::ScaledPixmapArgument *>(data);
    QPixmap result(arg->size);
    if (!result.isNull()) {
        result.setDevicePixelRatio(arg->scale);
        result.fill(Qt::transparent);

        // Paint in logical coordinates, so the emblems are sized from the
        // logical size and come out sharp at the device resolution.
        const QRect deviceRect = result.rect();
        const QRect logicalRect(int(deviceRect.x() / arg->scale), int(deviceRect.y() / arg->scale),
                                int(deviceRect.width() / arg->scale), int(deviceRect.height() / arg->scale));
        QPainter painter(&result);
        paint(&painter, logicalRect, arg->mode, arg->state);
    }
    arg->pixmap = result;
}

namespace VelIconUtils {

QIcon addOverlay(const QIcon &icon, const QIcon &overlay, Qt::Corner position)
{
    return QIcon(new VelOverlayIconEngine(icon, overlay, position));
}

QIcon addOverlays(const QIcon &icon, const QHash<Qt::Corner, QIcon> &overlays)
{
    return QIcon(new VelOverlayIconEngine(icon, overlays));
}

QIcon addOverlays(const QIcon &icon, const QStringList &overlays)
{
    if (overlays.isEmpty()) {
        return icon;
    }
    return QIcon(new VelOverlayIconEngine(icon, overlays));
}

QIcon addOverlays(const QString &iconName, const QStringList &overlays)
{
    return addOverlays(QIcon::fromTheme(iconName), overlays);
}

} // namespace VelIconUtils
