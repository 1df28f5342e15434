/*
 * Keeps the page list in a function-local static, which exists before the first page registers,
 * whatever order the source files are initialised in.
 */
#include "gallerypages.h"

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
