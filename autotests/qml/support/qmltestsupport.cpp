// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmltestsupport.h"

#include <velcolorutils.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QProcess>

// Backs a QML singleton with work the tests can't do in QML: colour arithmetic straight from the
// library, image bytes and scratch files, and external programs that act as another clipboard
// client or change a desktop setting. Most methods stand alone and keep nothing between calls. The
// exception is the clipboard helper: copy() parks each started process in m_copies, and
// stopCopies(), which the destructor also calls, ends them. Failures mostly show just in the
// returned value, so a calling test has to check it.
QmlTestSupport::QmlTestSupport(QObject *parent) : QObject(parent) { }

QmlTestSupport::~QmlTestSupport()
{
    stopCopies();
}

bool QmlTestSupport::isWayland() const
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

QVariant QmlTestSupport::colorFunction(const QString &function, const QVariantList &arguments) const
{
    const auto color = [&arguments](int i) {
        return arguments.value(i).value<QColor>();
    };
    const auto number = [&arguments](int i) {
        return arguments.value(i).toReal();
    };
    // The name is compared before need() runs, so the warning comes just for the function that was
    // asked for. On a wrong count the call falls through the remaining comparisons to the invalid
    // QVariant at the end: "mix" with two colours warns that it takes 3 arguments, not 2, and
    // computes nothing.
    const auto need = [&](int count) {
        if (arguments.size() != count) {
            qWarning("TestSupport.colorFunction(): %s takes %d arguments, not %d", qPrintable(function), count,
                     int(arguments.size()));
            return false;
        }
        return true;
    };
    if (function == QLatin1String("hue") && need(1)) {
        return VelColorUtils::hue(color(0));
    }
    if (function == QLatin1String("chroma") && need(1)) {
        return VelColorUtils::chroma(color(0));
    }
    if (function == QLatin1String("luma") && need(1)) {
        return VelColorUtils::luma(color(0));
    }
    if (function == QLatin1String("hcyColor") && need(4)) {
        return VelColorUtils::hcyColor(number(0), number(1), number(2), number(3));
    }
    if (function == QLatin1String("contrastRatio") && need(2)) {
        return VelColorUtils::contrastRatio(color(0), color(1));
    }
    if (function == QLatin1String("lighten") && need(3)) {
        return VelColorUtils::lighten(color(0), number(1), number(2));
    }
    if (function == QLatin1String("darken") && need(3)) {
        return VelColorUtils::darken(color(0), number(1), number(2));
    }
    if (function == QLatin1String("shade") && need(3)) {
        return VelColorUtils::shade(color(0), number(1), number(2));
    }
    if (function == QLatin1String("tint") && need(3)) {
        return VelColorUtils::tint(color(0), color(1), number(2));
    }
    if (function == QLatin1String("mix") && need(3)) {
        return VelColorUtils::mix(color(0), color(1), number(2));
    }
    if (function == QLatin1String("overlayColors") && need(3)) {
        return VelColorUtils::overlayColors(color(0), color(1),
                                            static_cast<QPainter::CompositionMode>(arguments.value(2).toInt()));
    }
    // An unknown name ends here too, without a warning.
    return QVariant();
}

QByteArray QmlTestSupport::png(int width, int height, const QColor &color) const
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString QmlTestSupport::saveFile(const QString &name, const QByteArray &bytes) const
{
    const QString directory = qEnvironmentVariableIsSet("SOLVANE_TEST_TMPDIR")
        ? qEnvironmentVariable("SOLVANE_TEST_TMPDIR")
        : QDir::tempPath();
    const QString path = QDir(directory).filePath(name);
    QFile file(path);
    // A short write counts as failure too. Truncate drops what an earlier run left under the same
    // name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qWarning("TestSupport.saveFile(): cannot write %s", qPrintable(path));
        return QString();
    }
    return path;
}

QJSValue QmlTestSupport::decode(const QByteArray &bytes) const
{
    // The result object has to belong to the engine that runs the calling QML; qjsEngine() finds
    // it from this singleton.
    QJSEngine *engine = qjsEngine(this);
    const QImage image = QImage::fromData(bytes);
    QJSValue result = engine->newObject();
    result.setProperty(QStringLiteral("width"), image.width());
    result.setProperty(QStringLiteral("height"), image.height());
    // A null image has no pixel to read, so undecodable bytes give an invalid colour next to the 0
    // x 0 size.
    result.setProperty(QStringLiteral("color"),
                       engine->toScriptValue(image.isNull() ? QColor() : image.pixelColor(0, 0)));
    return result;
}

bool QmlTestSupport::copy(const QJSValue &bytes, const QString &mimeType, bool primary)
{
    // An ArrayBuffer from QML converts to a QByteArray and is sent byte for byte; other values go
    // through their string form.
    const QVariant value = bytes.toVariant();
    const QByteArray data =
        value.metaType() == QMetaType::fromType<QByteArray>() ? value.toByteArray() : bytes.toString().toUtf8();
    // With --foreground wl-copy doesn't fork into the background, so the QProcess kept here is the
    // one serving the selection, and killing it ends the offer.
    QStringList arguments {QStringLiteral("--foreground"), QStringLiteral("--type"), mimeType};
    if (primary) {
        arguments.append(QStringLiteral("--primary"));
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("wl-copy"), arguments);
    if (!process->waitForStarted()) {
        qWarning("TestSupport.copy(): wl-copy did not start: %s", qPrintable(process->errorString()));
        return false;
    }
    // wl-copy reads its standard input to the end before it offers the data, so the channel must
    // be closed after the write.
    process->write(data);
    process->closeWriteChannel();
    m_copies.push_back(std::move(process));
    return true;
}

void QmlTestSupport::stopCopies()
{
    for (const std::unique_ptr<QProcess> &process : m_copies) {
        // Each exit is awaited before clear() destroys the objects: a QProcess destroyed while its
        // program still runs prints a warning.
        process->kill();
        process->waitForFinished();
    }
    m_copies.clear();
}

bool QmlTestSupport::setDesktopColorScheme(const QString &value)
{
    QProcess gsettings;
    // Across processes only a real GSettings backend works (dconf here).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GSETTINGS_BACKEND"));
    gsettings.setProcessEnvironment(environment);
    gsettings.setProcessChannelMode(QProcess::ForwardedChannels);
    gsettings.start(
        QStringLiteral("gsettings"),
        {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), value});
    // waitForFinished() is also false when gsettings can't be started or takes longer than 30
    // seconds.
    return gsettings.waitForFinished(30000) && gsettings.exitStatus() == QProcess::NormalExit &&
        gsettings.exitCode() == 0;
}
