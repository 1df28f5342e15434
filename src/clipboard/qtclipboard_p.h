// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QTCLIPBOARD_P_H
#define QTCLIPBOARD_P_H

#include "clipboardbackend_p.h"

#include <QMimeData>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

namespace SolvaneClipboard {

class KeyboardFocusWatcher;
class PendingRead;
class X11SelectionReader;

// The clipboard backend that forwards everything to QGuiApplication::clipboard():
// used on every platform but Wayland, and under a Wayland compositor without
// the data-control protocol. Under X11, read() of other clients' content goes
// through an X11SelectionReader instead, so that it never waits inside the
// toolkit. Under Wayland it follows the keyboard focus of the application's
// surfaces, which decides whether other clients' content is known at all, and
// passes on the toolkit's changed() only when what mimeData() reports changed.
class QtClipboard : public ClipboardBackend
{
    Q_OBJECT
public:
    explicit QtClipboard(QObject *parent);
    ~QtClipboard() override;
    Q_DISABLE_COPY(QtClipboard)

    void setMimeData(QMimeData *mime, QClipboard::Mode mode) override;
    void clear(QClipboard::Mode mode) override;
    const QMimeData *mimeData(QClipboard::Mode mode) const override;
    void startRead(PendingRead *read) override;

    // The reader of foreign X11 selections; null off X11.
    X11SelectionReader *selectionReader() const { return m_selectionReader.get(); }

protected:
    bool canKeepAfterExit(QClipboard::Mode mode) const override;

private:
    // Under X11, as the application quits: hands each mode whose content is
    // to be kept to a keeper, unless a clipboard manager takes it over.
    void handOverToKeepers();
    bool foreignContentKnown(QClipboard::Mode mode) const;
    void toolkitChanged(QClipboard::Mode mode);

    // What mimeData() reported for a mode when changed() last went out for
    // it (or when this object was made): the object and its types. Guarded,
    // so that new content at the address of deleted content differs.
    struct Reported
    {
        QPointer<const QMimeData> data;
        QStringList formats;
        bool operator==(const Reported &other) const { return data == other.data && formats == other.formats; }
    };
    Reported reported(QClipboard::Mode mode) const;

    std::unique_ptr<X11SelectionReader> m_selectionReader;
    // Under Wayland: null when the compositor offers no seat.
    std::unique_ptr<KeyboardFocusWatcher> m_keyboardFocus;
    std::array<Reported, 3> m_reported;
};

} // namespace SolvaneClipboard

#endif
