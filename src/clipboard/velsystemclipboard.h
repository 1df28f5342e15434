// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELSYSTEMCLIPBOARD_H
#define VELSYSTEMCLIPBOARD_H

#include "solvane_export.h"

#include <QByteArray>
#include <QClipboard>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>

#include <functional>
#include <memory>

// The mode type of changed() and of the read results, for queued
// connections, QVariant and QML; VelSystemClipboard registers it.
Q_DECLARE_METATYPE(QClipboard::Mode)

class QMimeData;
class VelClipboardReadResultPrivate;
class VelSystemClipboardPrivate;

/**
 * @class VelClipboardReadResult velsystemclipboard.h VelSystemClipboard
 *
 * What one VelSystemClipboard::read() found: the bytes of the type asked
 * for, or that there was no such type, or why the read failed. A failed read
 * is never reported as empty data.
 */
class SOLVANE_EXPORT VelClipboardReadResult
{
    Q_GADGET
    /** How the read ended; see status(). */
    Q_PROPERTY(Status status READ status CONSTANT FINAL)
    /** Why a failed read failed; see error(). */
    Q_PROPERTY(Error error READ error CONSTANT FINAL)
    /** The selection that was read; see mode(). */
    Q_PROPERTY(QClipboard::Mode mode READ mode CONSTANT FINAL)
    /** The type that was asked for; see mimeType(). */
    Q_PROPERTY(QString mimeType READ mimeType CONSTANT FINAL)
    /** The owner's bytes of a read that ended with Data; see data(). */
    Q_PROPERTY(QByteArray data READ data CONSTANT FINAL)
    /** A failure's reason in words for people; see errorString(). */
    Q_PROPERTY(QString errorString READ errorString CONSTANT FINAL)
public:
    /** How the read ended. */
    enum Status {
        /** data() holds everything the owner sent, which may be nothing. */
        Data,
        /** The mode had no content, or its content offers no such type. */
        NoSuchType,
        /**
         * The owner did not deliver: it kept silent, its pipe failed, it
         * sent more than the limit, or the content went before it answered;
         * or the platform gives no access to the content (Wayland without
         * data-control while no window of the application has keyboard
         * focus). error() says which, errorString() says it for people.
         */
        Failed
    };
    Q_ENUM(Status)

    /** Why a read failed; NoError unless status() is Failed. */
    enum Error {
        /** The read did not fail. */
        NoError,
        /** The owner sent nothing for the silence limit (a second). */
        OwnerSilent,
        /**
         * The owner sent nothing and gave the content up (it exited, or
         * withdrew it) with nothing in its place: the copy is lost.
         */
        OwnerClosed,
        /** Another copy took the content's place before its owner answered. */
        ContentReplaced,
        /** The content is larger than VelSystemClipboard::maximumReadSize(). */
        TooLarge,
        /** The connection to the compositor or the X server went during the read. */
        ConnectionLost,
        /** The process or the system has no file descriptor left for the pipe. */
        TooManyOpenFiles,
        /**
         * Wayland without a data-control protocol: no window of the
         * application has keyboard focus, and the compositor tells the
         * content only to the focused client.
         */
        NoAccessWithoutFocus,
        /** read() was called on a thread other than the clipboard's. */
        WrongThread,
        /** The pipe from the owner could not be opened, or failed. */
        PipeFailed,
        /** The owner's answer could not be read as one (X11). */
        MalformedAnswer,
        /** A failed result that names no cause, as the default constructor makes. */
        UnknownError
    };
    Q_ENUM(Error)

    /** A failed result of the clipboard, with no type and no reason. */
    VelClipboardReadResult();
    /**
     * A result of reading @p mimeType from @p mode: what backends hand to
     * the callback, and what tests of callbacks can build. A Failed result
     * given NoError reports UnknownError; any other result reports NoError.
     */
    VelClipboardReadResult(QClipboard::Mode mode, const QString &mimeType, Status status,
                           const QByteArray &data = QByteArray(), Error error = NoError,
                           const QString &errorString = QString());
    /** Copies share the data; copying costs no byte copy. */
    VelClipboardReadResult(const VelClipboardReadResult &other);
    /** Takes over @p other's data. */
    VelClipboardReadResult(VelClipboardReadResult &&other) noexcept;
    /** Shares @p other's data. */
    VelClipboardReadResult &operator=(const VelClipboardReadResult &other);
    /** Takes over @p other's data. */
    VelClipboardReadResult &operator=(VelClipboardReadResult &&other) noexcept;
    /** Releases this copy's share of the data. */
    ~VelClipboardReadResult();

    /** How the read ended. */
    Status status() const;
    /** The mode read. */
    QClipboard::Mode mode() const;
    /** The type asked for. */
    QString mimeType() const;
    /** The bytes the owner sent; empty unless status() is Data. */
    QByteArray data() const;
    /** Why the read failed; NoError unless status() is Failed. */
    Error error() const;
    /**
     * Why the read failed, for people; empty unless status() is Failed.
     * Its wording may change: code tells the causes apart by error().
     */
    QString errorString() const;

private:
    QSharedDataPointer<VelClipboardReadResultPrivate> d;
};

Q_DECLARE_METATYPE(VelClipboardReadResult)

/**
 * @class VelSystemClipboard velsystemclipboard.h VelSystemClipboard
 *
 * The process's one clipboard object.
 *
 * Under Wayland it reads and writes the clipboard and the primary selection
 * through a data-control protocol (the standard ext_data_control_manager_v1,
 * or the wlroots zwlr_data_control_manager_v1), which works while none of the
 * application's windows has keyboard focus; everywhere else, and when the
 * compositor offers neither or no seat, it forwards to
 * QGuiApplication::clipboard().
 *
 * Under X11, and under Wayland with a data-control protocol, the current
 * content is known as soon as instance() returns. Under Wayland without
 * one, the compositor tells the application other clients' content only
 * while one of its windows has keyboard focus (and never when it offers no
 * seat): until then, and again after the focus leaves, that content is
 * unknown, and read() fails for it rather than answering NoSuchType. There,
 * changed() comes once per change of what mimeData() reports, and the
 * application's own content is reported as set even when the compositor
 * refused it (the toolkit does not tell).
 *
 * Get it with instance(); it lives as long as the application object. In a
 * widget:
 *
 * <!-- example: in a QWidget member function -->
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
 * silent for a second, or, in mimeData(), has not finished within five
 * seconds; and mimeData() refuses an image whose header announces more than
 * 64 million pixels (8192 × 8192) before it is decoded.
 *
 * mimeData() reads foreign content while the caller waits. read() does not
 * wait: it asks the owner at once, gathers the bytes through the event loop,
 * and hands them to a callback, so no owner can hold the GUI thread:
 *
 * <!-- example: in a QWidget member function; given VelSystemClipboard *clipboard; -->
 * @code
 * clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain;charset=utf-8"), this,
 *                 [](const VelClipboardReadResult &result) {
 *                     if (result.status() == VelClipboardReadResult::Data) {
 *                         qDebug() << QString::fromUtf8(result.data());
 *                     }
 *                 });
 * @endcode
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
    void setMimeData(QMimeData *mime, QClipboard::Mode mode);

    /**
     * Gives up this process's content of @p mode: when this process owns the
     * mode, the mode becomes empty for every client. A selection another
     * client owns is left alone, on every platform: under X11 and Wayland
     * QClipboard::clear() itself would empty it too (under X11 it makes
     * nobody the owner), so this object clears only what this process owns.
     */
    void clear(QClipboard::Mode mode);

    /**
     * The current content of @p mode, or null. The clipboard keeps ownership;
     * the pointer is valid until the content of @p mode changes.
     *
     * Under Wayland, foreign content is read while the caller waits, with
     * read()'s rule for an owner that sends nothing: when the content is no
     * longer the current selection by then, the copy was lost (its owner was
     * replaced, and has usually exited) and the type has no data, a null
     * QByteArray and a null text, never an empty one; an empty current copy
     * gives empty, non-null bytes. The bytes an owner sent are kept until
     * the content changes: reading the same type again, through this object
     * or read(), does not ask the owner again.
     */
    const QMimeData *mimeData(QClipboard::Mode mode) const;

    /** The text of mimeData(@p mode); empty when there is no content. */
    QString text(QClipboard::Mode mode) const;

    /** The default of maximumReadSize(): 512 MiB. */
    static constexpr qint64 defaultMaximumReadSize = qint64(512) * 1024 * 1024;
    /** The largest value maximumReadSize() takes: 2 GiB less 4 KiB. */
    static constexpr qint64 largestMaximumReadSize = (qint64(2) << 30) - 4096;

    /**
     * The most bytes one read of foreign content takes from its owner; a
     * read of more fails, with a warning, and gives no data. Applies to the
     * reads through mimeData() under Wayland and to read() under Wayland
     * and X11; the toolkit clipboard has limits of its own.
     * defaultMaximumReadSize until changed.
     */
    qint64 maximumReadSize() const;
    /**
     * Sets maximumReadSize() to @p bytes, clamped to 0 (every non-empty read
     * fails) .. largestMaximumReadSize. Applies to the reads that start
     * afterwards.
     */
    void setMaximumReadSize(qint64 bytes);

    /**
     * Whether the content this process sets for @p mode is handed to a
     * keeper when the application exits; false until setKeepAfterExit()
     * turns it on.
     */
    bool keepAfterExit(QClipboard::Mode mode) const;
    /**
     * Makes the content of @p mode (QClipboard::Clipboard or
     * QClipboard::Selection) outlive the application, or not. Off by
     * default: the content goes when the application exits, as it does
     * everywhere under Wayland, where only a running process can serve it.
     *
     * With it on, when the application exits (QCoreApplication::aboutToQuit,
     * or the clipboard object's destruction) while this process's content is
     * the selection of @p mode, a small program installed with the library,
     * the clipboard keeper, takes the selection over in a session of its
     * own and serves the same types with the same bytes to every reader;
     * the application exits once the keeper holds it, and the selection is
     * never empty in between. Of an image, the keeper holds the content's
     * own types and its PNG encoding. The keeper exits as soon as another
     * client copies something, or the compositor goes away. Content of
     * more than 64 MiB in all is not kept (a warning says so), and one
     * that the keeper cannot take within five seconds goes with the
     * application, with a warning.
     *
     * Under X11 the hand-over comes with QCoreApplication::aboutToQuit
     * only: by the clipboard object's destruction the toolkit has let go of
     * its content. Where a clipboard manager runs (a client owns
     * CLIPBOARD_MANAGER), the clipboard is left to it, as the toolkit hands
     * the clipboard over to it at exit; the primary selection, which
     * managers do not keep, still goes to the keeper. The keeper sends large
     * content in chunks (INCR) and exits once another client owns the
     * selection and its readers have their content, or the X server goes
     * away.
     *
     * Returns false, and changes nothing, when @p keep is true and no keeper
     * can run: no data-control protocol under Wayland, a selection the
     * compositor does not carry, a platform other than Wayland and X11, or
     * the program is missing. The library finds the
     * program where it was installed, or at the path the environment
     * variable SOLVANE_CLIPBOARD_KEEPER names (for an installation moved
     * elsewhere).
     *
     * Privacy: kept content stays readable by every client until another
     * copy replaces it, long after the application is gone, exactly as
     * content copied with wl-copy does. Do not turn this on for secrets
     * (passwords, keys, one-time codes).
     *
     * <!-- example: in a function; given VelSystemClipboard *clipboard; -->
     * @code
     * auto *mime = new QMimeData;
     * mime->setText(QStringLiteral("still there after exit"));
     * clipboard->setMimeData(mime, QClipboard::Clipboard);
     * if (!clipboard->setKeepAfterExit(QClipboard::Clipboard, true)) {
     *     qWarning() << "the copy goes with the application";
     * }
     * @endcode
     */
    bool setKeepAfterExit(QClipboard::Mode mode, bool keep);

    /** What read() hands its result to. */
    using ReadCallback = std::function<void(const VelClipboardReadResult &)>;

    /**
     * Reads the bytes of @p mimeType from the content of @p mode without
     * waiting for them, and returns at once.
     *
     * The request goes to the content's owner during the call, so a read
     * started before the content changes still gets the content it was
     * started for, as far as its owner still sends it. @p callback runs once,
     * on this object's thread, from the event loop, never from inside
     * read(): with the data (possibly empty), with NoSuchType, or with a
     * failure. Failures are the owner keeping silent for a second, a pipe
     * that fails, more than maximumReadSize() bytes, and content that went
     * before its owner answered: an owner that sends nothing for content
     * that is no longer the current selection has lost the copy, which
     * mimeData() tells the same way. Any number of reads may run at once.
     *
     * @p callback runs on the GUI thread, and while it runs no other read
     * makes progress: a callback that takes long (hashing or decoding
     * megabytes, writing to disk) delays every later read and may make
     * their owners look silent, and copies made meanwhile can be missed. Hand
     * such work to another thread and keep the callback short; the
     * clipboard-history example hashes large contents in a QThreadPool of
     * its own and posts the hash back:
     *
     * <!-- example: in a QObject member function; given VelSystemClipboard *clipboard; QThreadPool pool; QByteArray
     * lastHash; -->
     * @code
     * #include <QCryptographicHash>
     * #include <QThreadPool>
     *
     * clipboard->read(QClipboard::Clipboard, QStringLiteral("image/png"), this,
     *                 [this](const VelClipboardReadResult &result) {
     *                     if (result.status() != VelClipboardReadResult::Data) {
     *                         return;
     *                     }
     *                     const QByteArray bytes = result.data(); // shared, not copied
     *                     pool.start([this, bytes] {
     *                         const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
     *                         QMetaObject::invokeMethod(
     *                             this, [this, hash] { lastHash = hash; }, Qt::QueuedConnection);
     *                     });
     *                 });
     * @endcode
     *
     * When @p context is not null and is destroyed first, the read is
     * cancelled and @p callback never runs; reads still running when the
     * clipboard object goes are cancelled too.
     *
     * Call it on this object's thread, the GUI thread. A call from another
     * thread reads nothing and asks no owner; it fails at once and leaves
     * nothing behind. When @p context lives in a thread that has an event
     * loop, @p callback runs there, from that loop, with Failed (and never
     * runs if @p context goes first); otherwise it never runs, and a warning
     * in the "solvane" logging category says why.
     *
     * The types are those mimeData(@p mode)->formats() lists; foreign text
     * offered as "text/plain;charset=utf-8" is read by that name too.
     *
     * Under X11 the owner is asked on a connection of the library's own.
     * Under Wayland without a data-control protocol, and under X11 when that
     * connection cannot be opened, the bytes come from the toolkit
     * clipboard: the callback still runs from the event loop, but the
     * toolkit waits for the owner while it reads (for up to its own
     * timeout). Under Wayland without a data-control protocol, a read of
     * content this process does not own fails while no window of the
     * application has keyboard focus: the compositor tells the content only
     * to the focused client, so an empty answer would not mean an empty
     * clipboard.
     */
    void read(QClipboard::Mode mode, const QString &mimeType, const QObject *context, ReadCallback callback);

    /**
     * What readText() hands its result to: the result of the read, and the
     * text decoded from its data (empty unless the status is Data).
     */
    using TextCallback = std::function<void(const VelClipboardReadResult &result, const QString &text)>;

    /**
     * Reads the text of @p mode as read() does, without waiting, and hands
     * it to @p callback decoded from UTF-8.
     *
     * It reads "text/plain;charset=utf-8" and, when the content does not
     * offer that type, "text/plain"; the result's mimeType() tells which
     * type the text came from. When the content offers neither,
     * @p callback gets NoSuchType. The second read asks the owner once
     * the first has answered, so content that changes in between is read
     * as it is then. @p context, the thread, cancelling and failures are
     * as for read().
     *
     * <!-- example: in a QWidget member function; given VelSystemClipboard *clipboard; QLabel *label; -->
     * @code
     * clipboard->readText(QClipboard::Clipboard, label,
     *                     [this](const VelClipboardReadResult &result, const QString &text) {
     *                         label->setText(result.status() == VelClipboardReadResult::Data ? text : QString());
     *                     });
     * @endcode
     */
    void readText(QClipboard::Mode mode, const QObject *context, TextCallback callback);

Q_SIGNALS:
    /**
     * The content of @p mode changed. QClipboard::Mode is a registered
     * metatype once instance() has returned an object, so the signal may be
     * connected across threads (queued) and read from QML.
     */
    void changed(QClipboard::Mode mode);

private:
    explicit VelSystemClipboard(QObject *parent);
    friend class VelSystemClipboardPrivate;
    Q_DISABLE_COPY(VelSystemClipboard)
    std::unique_ptr<VelSystemClipboardPrivate> d;
};

#endif
