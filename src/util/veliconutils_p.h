// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELICONUTILS_P_H
#define VELICONUTILS_P_H

#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QStringList>

// Paints a base icon and then its emblems, each sized from the size being
// rendered and placed two pixels in from its corner. Nothing is cached: every
// paint asks the emblem icons for their pixmaps anew.
class VelOverlayIconEngine : public QIconEngine
{
public:
    VelOverlayIconEngine(const QIcon &icon, const QIcon &overlay, Qt::Corner position);
    VelOverlayIconEngine(const QIcon &icon, const QHash<Qt::Corner, QIcon> &overlays);
    VelOverlayIconEngine(const QIcon &icon, const QStringList &overlays);
    VelOverlayIconEngine(const VelOverlayIconEngine &other);
    ~VelOverlayIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

    // Edge length of the emblems on an icon rendered at iconSize pixels.
    static int overlaySizeFor(int iconSize);

private:
    VelOverlayIconEngine &operator=(const VelOverlayIconEngine &) = delete;

    QIcon m_base;
    QHash<Qt::Corner, QIcon> m_overlays;
};

#endif
