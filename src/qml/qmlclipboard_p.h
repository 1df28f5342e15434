// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLCLIPBOARD_P_H
#define QMLCLIPBOARD_P_H

#include <QClipboard>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;
class VelClipboardReadResult;
class VelSystemClipboard;

namespace SolvaneQml {

// Clipboard: VelSystemClipboard for QML. One object per engine, owned by
// the engine (JavaScript ownership) and destroyed with it; the process's
// clipboard object belongs to the application and is never handed to an
// engine. The reads run with a context object that goes with the engine, so
// a read still under way when the engine goes is cancelled and never calls
// back.
class QmlClipboard : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Clipboard)
    QML_SINGLETON
    // Whether the process has a clipboard (there is an application object).
    Q_PROPERTY(bool available READ isAvailable CONSTANT FINAL)
    // The types the clipboard's content offers, and the selection's.
    Q_PROPERTY(QStringList formats READ formats NOTIFY formatsChanged FINAL)
    Q_PROPERTY(QStringList selectionFormats READ selectionFormats NOTIFY selectionFormatsChanged FINAL)
    // Whether the clipboard's content offers text, or an image.
    Q_PROPERTY(bool hasText READ hasText NOTIFY formatsChanged FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY formatsChanged FINAL)
    // VelSystemClipboard::maximumReadSize(), shared by every engine; a
    // number for QML, which has no 64-bit integers (every value it takes
    // is exact in a double).
    Q_PROPERTY(double maximumReadSize READ maximumReadSize WRITE setMaximumReadSize NOTIFY maximumReadSizeChanged FINAL)
public:
    // QClipboard::Mode.
    enum Mode {
        Clipboard = QClipboard::Clipboard,
        Selection = QClipboard::Selection,
    };
    Q_ENUM(Mode)

    // VelClipboardReadResult::Status, the status of a read's result.
    enum ReadStatus {
        Data,
        NoSuchType,
        Failed,
    };
    Q_ENUM(ReadStatus)

    // VelClipboardReadResult::Error, the error of a read's result.
    enum ReadError {
        NoError,
        OwnerSilent,
        OwnerClosed,
        ContentReplaced,
        TooLarge,
        ConnectionLost,
        TooManyOpenFiles,
        NoAccessWithoutFocus,
        WrongThread,
        PipeFailed,
        MalformedAnswer,
        UnknownError,
    };
    Q_ENUM(ReadError)

    explicit QmlClipboard(QJSEngine *engine, QObject *parent = nullptr);
    ~QmlClipboard() override;
    static QmlClipboard *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    bool isAvailable() const;
    QStringList formats() const;
    QStringList selectionFormats() const;
    bool hasText() const;
    bool hasImage() const;
    double maximumReadSize() const;
    void setMaximumReadSize(double bytes);

    // The text of mode's content (waits for a foreign owner under Wayland,
    // as VelSystemClipboard::text() does); empty without content.
    Q_INVOKABLE QString text(SolvaneQml::QmlClipboard::Mode mode = Clipboard) const;
    Q_INVOKABLE void setText(const QString &text, SolvaneQml::QmlClipboard::Mode mode = Clipboard);
    // Makes an image mode's content: a url or a path of an image file, the
    // bytes of an image file (an ArrayBuffer), or an image. False, with a
    // warning, when it cannot be read as an image.
    Q_INVOKABLE bool setImage(const QJSValue &image, SolvaneQml::QmlClipboard::Mode mode = Clipboard);
    Q_INVOKABLE void clear(SolvaneQml::QmlClipboard::Mode mode = Clipboard);

    // VelSystemClipboard::read(): callback gets one object {status, error,
    // mode, mimeType, data (an ArrayBuffer), text, errorString}, later, from
    // the event loop, never inside this call. False, with a warning, when
    // callback is not a function.
    Q_INVOKABLE bool read(SolvaneQml::QmlClipboard::Mode mode, const QString &mimeType, const QJSValue &callback);
    // VelSystemClipboard::readText(), with the same object; text is the
    // decoded text.
    Q_INVOKABLE bool readText(SolvaneQml::QmlClipboard::Mode mode, const QJSValue &callback);

Q_SIGNALS:
    void changed(SolvaneQml::QmlClipboard::Mode mode);
    void formatsChanged();
    void selectionFormatsChanged();
    void maximumReadSizeChanged();

private:
    QStringList formatsOf(QClipboard::Mode mode) const;
    bool acceptsCallback(const QJSValue &callback, const char *function) const;
    void failLater(QClipboard::Mode mode, const QString &mimeType, const QJSValue &callback);
    void deliver(QJSValue callback, const VelClipboardReadResult &result, const QString &text);
    void onChanged(QClipboard::Mode mode);

    QJSEngine *const m_engine;
    QPointer<VelSystemClipboard> m_clipboard;
    // The context of every read and of every callback still to come.
    QPointer<QObject> m_reads;
};

} // namespace SolvaneQml

#endif
