// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmlclipboard_p.h"

#include "qmlguithread_p.h"

#include <velsystemclipboard.h>

#include <QFile>
#include <QImage>
#include <QJSEngine>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace SolvaneQml {

namespace {

#define SOLVANE_SAME_ENUM(ours, theirs) static_assert(int(QmlClipboard::ours) == int(VelClipboardReadResult::theirs))
SOLVANE_SAME_ENUM(Data, Data);
SOLVANE_SAME_ENUM(NoSuchType, NoSuchType);
SOLVANE_SAME_ENUM(Failed, Failed);
SOLVANE_SAME_ENUM(NoError, NoError);
SOLVANE_SAME_ENUM(OwnerSilent, OwnerSilent);
SOLVANE_SAME_ENUM(OwnerClosed, OwnerClosed);
SOLVANE_SAME_ENUM(ContentReplaced, ContentReplaced);
SOLVANE_SAME_ENUM(TooLarge, TooLarge);
SOLVANE_SAME_ENUM(ConnectionLost, ConnectionLost);
SOLVANE_SAME_ENUM(TooManyOpenFiles, TooManyOpenFiles);
SOLVANE_SAME_ENUM(NoAccessWithoutFocus, NoAccessWithoutFocus);
SOLVANE_SAME_ENUM(WrongThread, WrongThread);
SOLVANE_SAME_ENUM(PipeFailed, PipeFailed);
SOLVANE_SAME_ENUM(MalformedAnswer, MalformedAnswer);
SOLVANE_SAME_ENUM(UnknownError, UnknownError);
#undef SOLVANE_SAME_ENUM

QClipboard::Mode toMode(QmlClipboard::Mode mode)
{
    return static_cast<QClipboard::Mode>(mode);
}

// Whether read() decodes the bytes of type as text for the result's text:
// the text types by name. Other bytes (an image of megabytes) would make a
// meaningless string as large again.
bool isTextType(const QString &type)
{
    return type.startsWith(QLatin1String("text/")) || type == QLatin1String("UTF8_STRING");
}

// The image that value stands for (see setImage()), or a null image.
QImage imageFrom(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QImage>()) {
        return qvariant_cast<QImage>(value);
    }
    if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        return QImage::fromData(value.toByteArray());
    }
    QString path;
    if (value.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = value.toUrl();
        if (url.isLocalFile()) {
            path = url.toLocalFile();
        } else if (url.scheme() == QLatin1String("qrc")) {
            path = QLatin1Char(':') + url.path();
        }
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        const QString text = value.toString();
        // A path, or a url in a string: file: and qrc: as above, no other
        // scheme (nothing is fetched from the network).
        const QUrl url(text);
        if (url.isLocalFile()) {
            path = url.toLocalFile();
        } else if (url.scheme() == QLatin1String("qrc")) {
            path = QLatin1Char(':') + url.path();
        } else if (url.scheme().isEmpty()) {
            path = text;
        }
    }
    return path.isEmpty() ? QImage() : QImage(path);
}

} // namespace

QmlClipboard::QmlClipboard(QJSEngine *engine, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_clipboard(VelSystemClipboard::instance()),
      // A child of the engine: the engine's children go before its deferred
      // deletion of this singleton, and the reads with them, so none of them
      // can call back into a dead engine.
      m_reads(new QObject(engine))
{
    if (m_clipboard) {
        connect(m_clipboard, &VelSystemClipboard::changed, this, &QmlClipboard::onChanged);
    }
}

QmlClipboard::~QmlClipboard()
{
    delete m_reads;
}

QmlClipboard *QmlClipboard::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine)
    // The clipboard object lives on the GUI thread and calls back there.
    if (!onGuiThread(jsEngine, "Clipboard")) {
        return nullptr;
    }
    return new QmlClipboard(jsEngine);
}

bool QmlClipboard::isAvailable() const
{
    return m_clipboard;
}

QStringList QmlClipboard::formatsOf(QClipboard::Mode mode) const
{
    const QMimeData *mime = m_clipboard ? m_clipboard->mimeData(mode) : nullptr;
    return mime ? mime->formats() : QStringList();
}

QStringList QmlClipboard::formats() const
{
    return formatsOf(QClipboard::Clipboard);
}

QStringList QmlClipboard::selectionFormats() const
{
    return formatsOf(QClipboard::Selection);
}

bool QmlClipboard::hasText() const
{
    // From the types alone: QMimeData::hasText() is the same test, and
    // reading the text itself would wait for a foreign owner.
    const QMimeData *mime = m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    return mime && mime->hasText();
}

bool QmlClipboard::hasImage() const
{
    // Any image type: the toolkit's image type is there only for the
    // application's own images, a foreign owner offers image/png and the like.
    const QStringList types = formats();
    return std::any_of(types.cbegin(), types.cend(), [](const QString &type) {
        return type.startsWith(QLatin1String("image/")) || type == QLatin1String("application/x-qt-image");
    });
}

double QmlClipboard::maximumReadSize() const
{
    return double(m_clipboard ? m_clipboard->maximumReadSize() : VelSystemClipboard::defaultMaximumReadSize);
}

void QmlClipboard::setMaximumReadSize(double bytes)
{
    if (!m_clipboard || std::isnan(bytes)) {
        return;
    }
    const qint64 before = m_clipboard->maximumReadSize();
    // Clamped here already: a double beyond qint64 has no conversion.
    m_clipboard->setMaximumReadSize(qint64(std::clamp(bytes, 0.0, double(VelSystemClipboard::largestMaximumReadSize))));
    if (m_clipboard->maximumReadSize() != before) {
        Q_EMIT maximumReadSizeChanged();
    }
}

QString QmlClipboard::text(Mode mode) const
{
    return m_clipboard ? m_clipboard->text(toMode(mode)) : QString();
}

void QmlClipboard::setText(const QString &text, Mode mode)
{
    if (!m_clipboard) {
        return;
    }
    auto *mime = new QMimeData;
    mime->setText(text);
    m_clipboard->setMimeData(mime, toMode(mode));
}

bool QmlClipboard::setImage(const QJSValue &image, Mode mode)
{
    if (!m_clipboard) {
        return false;
    }
    const QImage decoded = imageFrom(image.toVariant());
    if (decoded.isNull()) {
        qCWarning(SOLVANE_QML_LOG, "Clipboard.setImage(): %s is no image that can be read",
                  qPrintable(image.toString().left(200)));
        return false;
    }
    auto *mime = new QMimeData;
    mime->setImageData(decoded);
    m_clipboard->setMimeData(mime, toMode(mode));
    return true;
}

void QmlClipboard::clear(Mode mode)
{
    if (m_clipboard) {
        m_clipboard->clear(toMode(mode));
    }
}

bool QmlClipboard::acceptsCallback(const QJSValue &callback, const char *function) const
{
    if (!m_reads) {
        return false; // the engine is going: nothing can call back into it
    }
    if (callback.isCallable()) {
        return true;
    }
    qCWarning(SOLVANE_QML_LOG, "Clipboard.%s(): the callback is not a function; nothing is read", function);
    return false;
}

void QmlClipboard::failLater(QClipboard::Mode mode, const QString &mimeType, const QJSValue &callback)
{
    // Without a clipboard the callback still runs from the event loop, as
    // every callback does, and not once the engine is gone.
    QMetaObject::invokeMethod(
        m_reads.data(),
        [this, mode, mimeType, callback] {
            deliver(callback,
                    VelClipboardReadResult(mode, mimeType, VelClipboardReadResult::Failed, QByteArray(),
                                           VelClipboardReadResult::UnknownError,
                                           QStringLiteral("The application has no clipboard")),
                    QString());
        },
        Qt::QueuedConnection);
}

bool QmlClipboard::read(Mode mode, const QString &mimeType, const QJSValue &callback)
{
    if (!acceptsCallback(callback, "read")) {
        return false;
    }
    if (!m_clipboard) {
        failLater(toMode(mode), mimeType, callback);
        return true;
    }
    m_clipboard->read(toMode(mode), mimeType, m_reads.data(), [this, callback](const VelClipboardReadResult &result) {
        const bool text = result.status() == VelClipboardReadResult::Data && isTextType(result.mimeType());
        deliver(callback, result, text ? QString::fromUtf8(result.data()) : QString());
    });
    return true;
}

bool QmlClipboard::readText(Mode mode, const QJSValue &callback)
{
    if (!acceptsCallback(callback, "readText")) {
        return false;
    }
    if (!m_clipboard) {
        failLater(toMode(mode), QStringLiteral("text/plain;charset=utf-8"), callback);
        return true;
    }
    m_clipboard->readText(toMode(mode), m_reads.data(),
                          [this, callback](const VelClipboardReadResult &result, const QString &text) {
                              deliver(callback, result, text);
                          });
    return true;
}

void QmlClipboard::deliver(QJSValue callback, const VelClipboardReadResult &result, const QString &text)
{
    QJSEngine *engine = m_engine;
    QJSValue object = engine->newObject();
    object.setProperty(QStringLiteral("status"), int(result.status()));
    object.setProperty(QStringLiteral("error"), int(result.error()));
    object.setProperty(QStringLiteral("mode"), int(result.mode()));
    object.setProperty(QStringLiteral("mimeType"), result.mimeType());
    // An ArrayBuffer in every case, empty without data: a null array
    // would come out as null.
    const QByteArray data = result.data();
    object.setProperty(QStringLiteral("data"), engine->toScriptValue(data.isNull() ? QByteArray("") : data));
    object.setProperty(QStringLiteral("text"), text);
    object.setProperty(QStringLiteral("errorString"), result.errorString());
    const QJSValue returned = callback.call({object});
    if (returned.isError()) {
        qCWarning(SOLVANE_QML_LOG, "Clipboard: the read's callback threw %s (%s:%d)", qPrintable(returned.toString()),
                  qPrintable(returned.property(QStringLiteral("fileName")).toString()),
                  returned.property(QStringLiteral("lineNumber")).toInt());
    }
}

void QmlClipboard::onChanged(QClipboard::Mode mode)
{
    if (mode == QClipboard::Clipboard) {
        Q_EMIT formatsChanged();
    } else if (mode == QClipboard::Selection) {
        Q_EMIT selectionFormatsChanged();
    } else {
        // The find buffer (macOS only) has no properties here.
        return;
    }
    Q_EMIT changed(static_cast<Mode>(mode));
}

} // namespace SolvaneQml
