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
    QGuiApplication::clipboard()->clear(mode);
}

const QMimeData *QtClipboard::mimeData(QClipboard::Mode mode) const
{
    return QGuiApplication::clipboard()->mimeData(mode);
}
