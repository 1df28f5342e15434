// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLTESTSUPPORT_H
#define QMLTESTSUPPORT_H

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <memory>
#include <vector>

class QProcess;

// TestSupport, for the module's QML tests: the library's colour functions
// called from C++ with every argument given, PNG files made by Qt's codec,
// wl-copy as the other client of the clipboard, and the desktop's colour
// scheme setting.
class QmlTestSupport : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TestSupport)
    QML_SINGLETON
    // Whether the application runs on a Wayland compositor.
    Q_PROPERTY(bool wayland READ isWayland CONSTANT FINAL)
public:
    explicit QmlTestSupport(QObject *parent = nullptr);
    ~QmlTestSupport() override;

    bool isWayland() const;

    // VelColorUtils::<function>(arguments...), with each argument given:
    // a colour or a number, or a composition mode as its number.
    Q_INVOKABLE QVariant colorFunction(const QString &function, const QVariantList &arguments) const;

    // A PNG file of width x height pixels of color, encoded by Qt.
    Q_INVOKABLE QByteArray png(int width, int height, const QColor &color) const;
    // Writes bytes to a new file name in the test's scratch directory and
    // returns its path.
    Q_INVOKABLE QString saveFile(const QString &name, const QByteArray &bytes) const;
    // The size and the top-left pixel of the image file bytes:
    // {width, height, color}; width and height 0 when it is no image.
    Q_INVOKABLE QJSValue decode(const QByteArray &bytes) const;

    // Starts wl-copy serving bytes (a string is taken as UTF-8) as
    // mimeType, in the primary selection when primary is true. It serves
    // until replaced or until stopCopies().
    Q_INVOKABLE bool copy(const QJSValue &bytes, const QString &mimeType, bool primary);
    Q_INVOKABLE void stopCopies();

    // Sets the desktop's colour scheme ("default", "prefer-dark",
    // "prefer-light") in GSettings, which the desktop portal publishes.
    Q_INVOKABLE bool setDesktopColorScheme(const QString &value);

private:
    std::vector<std::unique_ptr<QProcess>> m_copies;
};

#endif
