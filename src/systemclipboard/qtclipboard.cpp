#include "qtclipboard_p.h"

#include <QGuiApplication>

QtClipboard::QtClipboard(QObject *parent) : VelSystemClipboard(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &QtClipboard::changed);
}

QtClipboard::~QtClipboard() = default;

void QtClipboard::setMimeData(QMimeData *mime, QClipboard::Mode mode)
{
    QGuiApplication::clipboard()->setMimeData(mime, mode);
}

void QtClipboard::clear(QClipboard::Mode mode)
{
    // The toolkit's clear() empties the selection whoever owns it (under X11
    // it makes nobody the owner); only this process's content is ours to drop.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const bool owns = mode == QClipboard::Clipboard ? clipboard->ownsClipboard()
        : mode == QClipboard::Selection             ? clipboard->ownsSelection()
                                                    : clipboard->ownsFindBuffer();
    // Other platforms (offscreen, for one) share no clipboard with other
    // clients and report no ownership: there the content is always ours.
    const QString platform = QGuiApplication::platformName();
    const bool sharedWithOthers = platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
    if (owns || !sharedWithOthers) {
        clipboard->clear(mode);
    }
}

const QMimeData *QtClipboard::mimeData(QClipboard::Mode mode) const
{
    return QGuiApplication::clipboard()->mimeData(mode);
}
