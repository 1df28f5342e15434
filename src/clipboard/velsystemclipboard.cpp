// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velsystemclipboard.h"

#include "clipboardread_p.h"
#include "datacontrolformats_p.h"
#include "perapplication_p.h"
#include "qtclipboard_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "velsystemclipboard_p.h"
#include "waylandclipboardfactory_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QSharedData>
#include <QThread>

#include <algorithm>
#include <utility>

class VelClipboardReadResultPrivate : public QSharedData
{
public:
    QClipboard::Mode m_mode = QClipboard::Clipboard;
    QString m_mimeType;
    VelClipboardReadResult::Status m_status = VelClipboardReadResult::Failed;
    QByteArray m_data;
    VelClipboardReadResult::Error m_error = VelClipboardReadResult::UnknownError;
    QString m_errorString;
};

VelClipboardReadResult::VelClipboardReadResult() : d(new VelClipboardReadResultPrivate) { }

VelClipboardReadResult::VelClipboardReadResult(QClipboard::Mode mode, const QString &mimeType, Status status,
                                               const QByteArray &data, Error error, const QString &errorString)
    : d(new VelClipboardReadResultPrivate)
{
    d->m_mode = mode;
    d->m_mimeType = mimeType;
    d->m_status = status;
    d->m_data = data;
    // A failure always has a cause to report, and only a failure has one.
    d->m_error = status != Failed ? NoError : error == NoError ? UnknownError : error;
    d->m_errorString = errorString;
}

VelClipboardReadResult::VelClipboardReadResult(const VelClipboardReadResult &other) = default;
VelClipboardReadResult::VelClipboardReadResult(VelClipboardReadResult &&other) noexcept = default;
VelClipboardReadResult &VelClipboardReadResult::operator=(const VelClipboardReadResult &other) = default;
VelClipboardReadResult &VelClipboardReadResult::operator=(VelClipboardReadResult &&other) noexcept = default;
VelClipboardReadResult::~VelClipboardReadResult() = default;

VelClipboardReadResult::Status VelClipboardReadResult::status() const
{
    return d->m_status;
}

QClipboard::Mode VelClipboardReadResult::mode() const
{
    return d->m_mode;
}

QString VelClipboardReadResult::mimeType() const
{
    return d->m_mimeType;
}

QByteArray VelClipboardReadResult::data() const
{
    return d->m_data;
}

VelClipboardReadResult::Error VelClipboardReadResult::error() const
{
    return d->m_error;
}

QString VelClipboardReadResult::errorString() const
{
    return d->m_errorString;
}

namespace {

// A read() called on a thread other than the clipboard's fails without
// touching the clipboard: its backend, the pending reads it owns and the
// pipes, notifiers and timers they open all belong to the clipboard's thread,
// where nothing of a foreign thread's would ever run or be cleaned up. The
// callback's promise is to run from an event loop, never from inside read():
// it runs from the loop of the context's thread when that thread has one
// (and is dropped with the context, as a cancelled read's is); with no such
// loop to run it, the warning is all the caller gets.
void refuseForeignThreadRead(QClipboard::Mode mode, const QString &mimeType, const QObject *context,
                             VelSystemClipboard::ReadCallback callback)
{
    const QThread *contextThread = context ? context->thread() : nullptr;
    if (callback && contextThread && contextThread->eventDispatcher()) {
        const VelClipboardReadResult result(mode, mimeType, VelClipboardReadResult::Failed, QByteArray(),
                                            VelClipboardReadResult::WrongThread,
                                            QStringLiteral("read() was called outside the clipboard's thread"));
        QMetaObject::invokeMethod(
            const_cast<QObject *>(context),
            [callback = std::move(callback), result] {
                callback(result);
            },
            Qt::QueuedConnection);
        return;
    }
    qCWarning(SOLVANE_LOG) << "VelSystemClipboard: read() of" << mimeType
                           << "called outside the clipboard's thread: nothing is read, and the callback never runs";
}

} // namespace

namespace SolvaneClipboard {

ClipboardBackend::ClipboardBackend(QObject *parent) : QObject(parent) { }

ClipboardBackend::~ClipboardBackend() = default;

void ClipboardBackend::startRead(PendingRead *read)
{
    finishFromMimeDataLater(read, this);
}

bool ClipboardBackend::canKeepAfterExit(QClipboard::Mode) const
{
    return false;
}

bool ClipboardBackend::keepAfterExit(QClipboard::Mode mode) const
{
    return (mode == QClipboard::Clipboard || mode == QClipboard::Selection) && m_keepAfterExit[mode];
}

bool ClipboardBackend::setKeepAfterExit(QClipboard::Mode mode, bool keep)
{
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection) {
        return !keep;
    }
    // Asked when it is set, so that the application learns at once that
    // nothing will keep its content; the program and the protocol rarely
    // come or go while it runs.
    if (keep && !canKeepAfterExit(mode)) {
        return false;
    }
    m_keepAfterExit[mode] = keep;
    return true;
}

} // namespace SolvaneClipboard

VelSystemClipboard::VelSystemClipboard(QObject *parent)
    : QObject(parent), d(std::make_unique<VelSystemClipboardPrivate>())
{
    // By name too, for Qt 5's queued connections and property system.
    qRegisterMetaType<VelClipboardReadResult>("VelClipboardReadResult");
    qRegisterMetaType<QClipboard::Mode>("QClipboard::Mode");
}

VelSystemClipboard *VelSystemClipboardPrivate::create(std::unique_ptr<SolvaneClipboard::ClipboardBackend> backend,
                                                      QObject *parent)
{
    auto *clipboard = new VelSystemClipboard(parent);
    SolvaneClipboard::ClipboardBackend *b = backend.release();
    b->setParent(clipboard);
    clipboard->d->m_backend = b;
    // A slot may delete the clipboard, and the backend with it: the
    // backend checks for that after each emission (see ClipboardBackend).
    QObject::connect(b, &SolvaneClipboard::ClipboardBackend::changed, clipboard, &VelSystemClipboard::changed);
    return clipboard;
}

// The backend goes first, and the reads it owns with it, while this object
// is still whole.
VelSystemClipboard::~VelSystemClipboard()
{
    delete d->m_backend.data();
}

void VelSystemClipboard::setMimeData(QMimeData *mime, QClipboard::Mode mode)
{
    if (SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data()) {
        backend->setMimeData(mime, mode);
        return;
    }
    // Only while the application closes down: the clipboard still owns mime.
    delete mime;
}

void VelSystemClipboard::clear(QClipboard::Mode mode)
{
    if (SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data()) {
        backend->clear(mode);
    }
}

const QMimeData *VelSystemClipboard::mimeData(QClipboard::Mode mode) const
{
    const SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data();
    return backend ? backend->mimeData(mode) : nullptr;
}

void VelSystemClipboard::read(QClipboard::Mode mode, const QString &mimeType, const QObject *context,
                              ReadCallback callback)
{
    if (QThread::currentThread() != thread()) {
        refuseForeignThreadRead(mode, mimeType, context, std::move(callback));
        return;
    }
    SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data();
    // Owned by the backend: reads still running when it goes are cancelled
    // with it. Without one (the application is closing down) the read is
    // this object's, and finds no content.
    QObject *owner = backend ? static_cast<QObject *>(backend) : this;
    auto *pending =
        new SolvaneClipboard::PendingRead(owner, maximumReadSize(), mode, mimeType, context, std::move(callback));
    if (mimeType.isEmpty() || !backend) {
        pending->finish(VelClipboardReadResult::NoSuchType);
        return;
    }
    backend->startRead(pending);
}

void VelSystemClipboard::readText(QClipboard::Mode mode, const QObject *context, TextCallback callback)
{
    // Most owners offer the explicit-charset type; the first read tells
    // whether this one does, so the type is never guessed from a list that
    // may have changed since it was told.
    const QString utf8Type = SolvaneClipboard::DataControlFormats::utf8Text();
    const QPointer<VelSystemClipboard> self(this);
    const QPointer<const QObject> guard(context);
    const bool hasContext = context != nullptr;
    read(mode, utf8Type, context,
         [self, guard, hasContext, mode, callback = std::move(callback)](const VelClipboardReadResult &first) {
             const auto deliver = [callback](const VelClipboardReadResult &result) {
                 if (callback) {
                     callback(result,
                              result.status() == VelClipboardReadResult::Data ? QString::fromUtf8(result.data())
                                                                              : QString());
                 }
             };
             if (first.status() != VelClipboardReadResult::NoSuchType || !self || (hasContext && !guard)) {
                 deliver(first);
                 return;
             }
             self->read(mode, QStringLiteral("text/plain"), guard.data(), deliver);
         });
}

bool VelSystemClipboard::keepAfterExit(QClipboard::Mode mode) const
{
    const SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data();
    return backend && backend->keepAfterExit(mode);
}

bool VelSystemClipboard::setKeepAfterExit(QClipboard::Mode mode, bool keep)
{
    SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data();
    return backend ? backend->setKeepAfterExit(mode, keep) : !keep;
}

qint64 VelSystemClipboard::maximumReadSize() const
{
    const SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data();
    return backend ? backend->maximumReadSize() : defaultMaximumReadSize;
}

void VelSystemClipboard::setMaximumReadSize(qint64 bytes)
{
    // A QByteArray holds a little less than 2 GiB on Qt 5; past that, growing
    // it would throw instead of failing the read.
    if (SolvaneClipboard::ClipboardBackend *backend = d->m_backend.data()) {
        backend->setMaximumReadSize(std::clamp(bytes, qint64(0), largestMaximumReadSize));
    }
}

VelSystemClipboard *VelSystemClipboard::instance()
{
    // The clipboard is a child of its application object and dies with it; a
    // later application object of the same process gets a fresh one, with a
    // backend of its own, rather than a dangling pointer.
    static SolvanePlatform::PerApplication<VelSystemClipboard> systemClipboard;

    // Both backends need the GUI application: a plain QCoreApplication has no
    // clipboard and no platform to ask.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QCoreApplication::closingDown()) {
        return nullptr;
    }
    if (VelSystemClipboard *clipboard = systemClipboard.get()) {
        return clipboard;
    }

    const auto adopt = [app](std::unique_ptr<SolvaneClipboard::ClipboardBackend> backend) {
        return systemClipboard.get([&] {
            return VelSystemClipboardPrivate::create(std::move(backend), app);
        });
    };

    if (SolvanePlatform::isWayland()) {
        if (std::unique_ptr<SolvaneClipboard::ClipboardBackend> waylandClipboard =
                SolvaneClipboard::createWaylandClipboard()) {
            return adopt(std::move(waylandClipboard));
        }
        // Name the cause the user can act on: without a seat no client is
        // ever told a selection, whatever the protocols offered.
        qCWarning(SOLVANE_LOG,
                  "Clipboard: the compositor offers %s; the clipboard goes through the toolkit, which "
                  "sees it only while a window of the application has keyboard focus",
                  SolvanePlatform::waylandHasSeat() ? "no data-control protocol" : "no seat");
    }

    return adopt(std::make_unique<SolvaneClipboard::QtClipboard>(nullptr));
}

QString VelSystemClipboard::text(QClipboard::Mode mode) const
{
    const QMimeData *data = mimeData(mode);
    if (!data) {
        return QString();
    }
    return data->text();
}
