// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "messagerecorder.h"

#include <VelSystemClipboard>

#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <QThread>

#include <memory>

// Clipboard's reads against the life of their engine: a read still under way
// when its engine goes never calls back (nor touches the dead engine), and
// an engine of another thread gets no Clipboard at all.
class CallRecorder : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void called(const QString &text)
    {
        ++calls;
        texts.append(text);
    }
    int calls = 0;
    QStringList texts;
};

namespace {

// Ten reads of each kind, each callback telling the recorder.
const QByteArray readingComponent = R"(
import QtQml
import Solvane
QtObject {
    Component.onCompleted: {
        for (let i = 0; i < 10; ++i) {
            Clipboard.read(Clipboard.Clipboard, "text/plain", result => recorder.called(result.text))
            Clipboard.readText(Clipboard.Clipboard, result => recorder.called(result.text))
        }
    }
}
)";

// The library's reads still under way, wherever the backend keeps them.
int pendingReads()
{
    int count = 0;
    const QList<QObject *> objects = VelSystemClipboard::instance()->findChildren<QObject *>();
    for (const QObject *object : objects) {
        count += qstrcmp(object->metaObject()->className(), "SolvaneClipboard::PendingRead") == 0 ? 1 : 0;
    }
    return count;
}

std::unique_ptr<QQmlEngine> newEngine(CallRecorder *recorder)
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral(SOLVANE_QML_IMPORT_DIR));
    if (recorder) {
        engine->rootContext()->setContextProperty(QStringLiteral("recorder"), recorder);
    }
    return engine;
}

} // namespace

class QmlClipboardEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(VelSystemClipboard::instance());
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("read by QML"));
        VelSystemClipboard::instance()->setMimeData(mime, QClipboard::Clipboard);
        // Read back once from C++: the content is there.
        QString text;
        VelSystemClipboard::instance()->readText(QClipboard::Clipboard, this,
                                                 [&text](const VelClipboardReadResult &, const QString &read) {
                                                     text = read;
                                                 });
        QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("read by QML"), 30000);
    }

    // With the engine alive every callback runs, with the text; with the
    // engine destroyed while the reads are under way none runs, and the
    // reads are gone. A later read of the same content from C++ completes,
    // so the owner did answer.
    void readsEndWithTheEngine_data()
    {
        QTest::addColumn<bool>("destroyEngine");
        QTest::newRow("engine alive") << false;
        QTest::newRow("engine destroyed") << true;
    }

    void readsEndWithTheEngine()
    {
        QFETCH(bool, destroyEngine);
        const int before = pendingReads();
        CallRecorder recorder;
        std::unique_ptr<QQmlEngine> engine = newEngine(&recorder);
        QQmlComponent component(engine.get());
        component.setData(readingComponent, QUrl(QStringLiteral("file:///qmlclipboardenginetest/reader.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Started, and none has called back inside its call.
        QCOMPARE(pendingReads(), before + 20);
        QCOMPARE(recorder.calls, 0);

        if (destroyEngine) {
            object.reset();
            engine.reset();
            // Cancelled with the engine; the reads' objects go from the
            // event loop.
            QTRY_COMPARE(pendingReads(), before);
        }

        bool answered = false;
        QObject context;
        VelSystemClipboard::instance()->readText(QClipboard::Clipboard, &context,
                                                 [&answered](const VelClipboardReadResult &result, const QString &) {
                                                     answered = result.status() == VelClipboardReadResult::Data;
                                                 });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        if (destroyEngine) {
            QCOMPARE(recorder.calls, 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(recorder.calls, 20, 30000);
            QCOMPARE(recorder.texts, QStringList(20, QStringLiteral("read by QML")));
            QTRY_COMPARE(pendingReads(), before);
        }
    }

    // An engine on another thread is refused Clipboard, ColorScheme and
    // ColorUtils, with a warning in the library's category; nothing of the
    // library runs there.
    void engineOnAnotherThread_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("Clipboard") << QStringLiteral("Clipboard");
        QTest::newRow("ColorScheme") << QStringLiteral("ColorScheme");
        QTest::newRow("ColorUtils") << QStringLiteral("ColorUtils");
    }

    void engineOnAnotherThread()
    {
        QFETCH(QString, type);
        MessageRecorder messages("solvane");
        bool created = false;
        bool gotSingleton = true;
        QThread *thread = QThread::create([&] {
            std::unique_ptr<QQmlEngine> engine = newEngine(nullptr);
            QQmlComponent component(engine.get());
            component.setData(QStringLiteral("import QtQml\nimport Solvane\nQtObject { property var singleton: %1 }")
                                  .arg(type)
                                  .toUtf8(),
                              QUrl(QStringLiteral("file:///qmlclipboardenginetest/thread.qml")));
            std::unique_ptr<QObject> object(component.create());
            created = bool(object);
            gotSingleton = object && !object->property("singleton").isNull() &&
                object->property("singleton").value<QObject *>() != nullptr;
        });
        thread->start();
        QVERIFY(thread->wait(60000));
        delete thread;
        QVERIFY(created);
        QVERIFY(!gotSingleton);
        const QStringList warnings = messages.messages();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(type) && warnings.first().contains(QLatin1String("GUI thread")),
                 qPrintable(warnings.first()));
    }
};

QTEST_MAIN(QmlClipboardEngineTest)

#include "qmlclipboardenginetest.moc"
