// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "gallerypages.h"

// Builds the list on first use, so pages registering during static initialisation find it ready in
// any order.
QList<GalleryPage> &GalleryPages::all()
{
    static QList<GalleryPage> pages;
    return pages;
}

bool GalleryPages::add(const QString &title, int order, std::function<QWidget *()> create)
{
    all().append({title, order, std::move(create)});
    return true;
}
