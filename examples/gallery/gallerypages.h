// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef GALLERYPAGES_H
#define GALLERYPAGES_H

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Each page of the gallery registers itself with GALLERY_PAGE from its own
// source file; main() shows them as tabs, sorted by their order key.
struct GalleryPage
{
    QString title;
    int order;
    std::function<QWidget *()> create;
};

class GalleryPages
{
public:
    static QList<GalleryPage> &all();
    static bool add(const QString &title, int order, std::function<QWidget *()> create);
};

#define GALLERY_PAGE(Widget, Title, Order)                                                                             \
    static const bool registered_##Widget = GalleryPages::add(QStringLiteral(Title), Order, [] {                       \
        return static_cast<QWidget *>(new Widget);                                                                     \
    })

#endif
