#ifndef QTCLIPBOARD_P_H
#define QTCLIPBOARD_P_H

#include "velsystemclipboard.h"

// The clipboard backend that forwards everything to QGuiApplication::clipboard():
// used on every platform but Wayland, and under a Wayland compositor without
// the data-control protocol.
class QtClipboard : public VelSystemClipboard
{
    Q_OBJECT
public:
    explicit QtClipboard(QObject *parent);
    ~QtClipboard() override;
    Q_DISABLE_COPY(QtClipboard)

    void setMimeData(QMimeData *mime, QClipboard::Mode mode) override;
    void clear(QClipboard::Mode mode) override;
    const QMimeData *mimeData(QClipboard::Mode mode) const override;
};

#endif
