#ifndef VELSYSTEMCLIPBOARD_H
#define VELSYSTEMCLIPBOARD_H

#include "solvane_export.h"

#include <QClipboard>
#include <QObject>

#include <memory>

class QMimeData;
class VelSystemClipboardPrivate;

/**
 * @class VelSystemClipboard velsystemclipboard.h VelSystemClipboard
 *
 * The process's one clipboard object.
 *
 * Under Wayland it reads and writes the clipboard and the primary selection
 * through a data-control protocol (the standard ext_data_control_manager_v1,
 * or the wlroots zwlr_data_control_manager_v1), which works while none of the
 * application's windows has keyboard focus; everywhere else, and when the
 * compositor offers neither, it forwards to QGuiApplication::clipboard().
 * Under Wayland the current content is known as soon as instance() returns.
 *
 * Get it with instance(); it lives as long as the application object.
 *
 * @code
 * VelSystemClipboard *clipboard = VelSystemClipboard::instance();
 * if (clipboard) { // null without an application object
 *     auto *mime = new QMimeData;
 *     mime->setText(QStringLiteral("copied"));
 *     clipboard->setMimeData(mime, QClipboard::Clipboard); // the clipboard owns mime now
 *     connect(clipboard, &VelSystemClipboard::changed, this, [clipboard](QClipboard::Mode mode) {
 *         qDebug() << "now" << clipboard->text(mode);
 *     });
 * }
 * @endcode
 *
 * Reads of foreign content under Wayland are bounded, so that no other
 * client can exhaust the application's memory or hold its GUI thread: a
 * read fails (the data is empty, with a warning in the "solvane" logging
 * category) when the owner sends more than maximumReadSize() bytes, keeps
 * silent for a second, or has not finished within five seconds; and an
 * image whose header announces more than 64 million pixels (8192 × 8192)
 * is refused before it is decoded.
 */
class SOLVANE_EXPORT VelSystemClipboard : public QObject
{
    Q_OBJECT
public:
    /**
     * The process's clipboard object, built on first use as a child of the
     * application object; null while there is no application object or it is
     * closing down.
     */
    static VelSystemClipboard *instance();

    /** The application object destroys the clipboard object with itself. */
    ~VelSystemClipboard() override;

    /**
     * Makes @p mime the content of @p mode. The clipboard takes ownership of
     * @p mime in every case; do not touch it afterwards.
     */
    virtual void setMimeData(QMimeData *mime, QClipboard::Mode mode) = 0;

    /**
     * Gives up this process's content of @p mode: when this process owns the
     * mode, the mode becomes empty for every client. A selection another
     * client owns is left alone, on every platform: under X11 and Wayland
     * QClipboard::clear() itself would empty it too (under X11 it makes
     * nobody the owner), so this object clears only what this process owns.
     */
    virtual void clear(QClipboard::Mode mode) = 0;

    /**
     * The current content of @p mode, or null. The clipboard keeps ownership;
     * the pointer is valid until the content of @p mode changes.
     */
    virtual const QMimeData *mimeData(QClipboard::Mode mode) const = 0;

    /** The text of mimeData(@p mode); empty when there is no content. */
    QString text(QClipboard::Mode mode) const;

    /** The default of maximumReadSize(): 512 MiB. */
    static constexpr qint64 defaultMaximumReadSize = qint64(512) * 1024 * 1024;
    /** The largest value maximumReadSize() takes: 2 GiB less 4 KiB. */
    static constexpr qint64 largestMaximumReadSize = (qint64(2) << 30) - 4096;

    /**
     * The most bytes one read of foreign content takes from its owner; a
     * read of more fails, with a warning, and gives no data. Applies to the
     * reads through mimeData() under Wayland; the toolkit clipboard has
     * limits of its own. defaultMaximumReadSize until changed.
     */
    qint64 maximumReadSize() const;
    /**
     * Sets maximumReadSize() to @p bytes, clamped to 0 (every non-empty read
     * fails) .. largestMaximumReadSize. Applies to the reads that start
     * afterwards.
     */
    void setMaximumReadSize(qint64 bytes);

Q_SIGNALS:
    /** The content of @p mode changed. */
    void changed(QClipboard::Mode mode);

protected:
    /** For the backends: a clipboard object owned by @p parent. */
    explicit VelSystemClipboard(QObject *parent);

private:
    Q_DISABLE_COPY(VelSystemClipboard)
    std::unique_ptr<VelSystemClipboardPrivate> d;
};

#endif
