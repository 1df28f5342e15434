// Wayland clipboard throughput with 64 MiB, against wl-clipboard in the same
// run: reading what wl-copy offers (peer: wl-paste reading the same), and
// serving to wl-paste (peer: wl-copy serving the same).
#include "benchutil.h"

#include "velsystemclipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString s_type = QStringLiteral("application/x-solvane-bench");
constexpr int s_size = 64 * 1024 * 1024;

// Runs the event loop until pred() holds, at most `ms` milliseconds.
template<typename Pred>
bool waitFor(Pred pred, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs wl-paste for the bench type into `out` while this process keeps
// serving its own events; returns the elapsed nanoseconds, or -1.
double timedPaste(const QString &out)
{
    QProcess paste;
    paste.setStandardOutputFile(out);
    QElapsedTimer timer;
    timer.start();
    paste.start(QStringLiteral("wl-paste"), {QStringLiteral("-n"), QStringLiteral("-t"), s_type});
    if (!waitFor(
            [&] {
                return paste.state() == QProcess::NotRunning;
            },
            60000) ||
        paste.exitCode() != 0) {
        return -1;
    }
    return double(timer.nsecsElapsed());
}

double mibPerSecond(double ns)
{
    return ns > 0 ? (s_size / 1048576.0) / (ns / 1e9) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    if (!clipboard) {
        std::fprintf(stderr, "bench_clipboard: no clipboard\n");
        return 1;
    }

    QByteArray payload(s_size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(payload.data()), s_size / 4);
    QTemporaryFile source;
    source.open();
    source.write(payload);
    source.flush();
    QTemporaryFile sink;
    sink.open();

    // Reading: wl-copy owns the selection; this process and wl-paste read it.
    QProcess copy;
    copy.setStandardInputFile(source.fileName());
    copy.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("-t"), s_type});
    const bool offered = waitFor([&] {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        return data && data->formats().contains(s_type);
    });
    if (!offered) {
        std::fprintf(stderr, "bench_clipboard: wl-copy's offer did not arrive\n");
        return 1;
    }
    double readNs = 1e30;
    bool intact = true;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray read = clipboard->mimeData(QClipboard::Clipboard)->data(s_type);
        readNs = std::min(readNs, double(timer.nsecsElapsed()));
        intact = intact && read == payload;
    }
    double pasteNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        pasteNs = std::min(pasteNs, timedPaste(sink.fileName()));
    }
    Bench::row(QStringLiteral("Wayland clipboard, read 64 MiB from wl-copy (vs wl-paste)%1")
                   .arg(intact ? QString() : QStringLiteral(" [DATA CORRUPTED]")),
               mibPerSecond(readNs), mibPerSecond(pasteNs), "MiB/s", Bench::Goal::AtLeast, 0.9);
    copy.terminate();
    copy.waitForFinished();

    // Serving: this process owns the selection, without focus, and wl-paste
    // reads it; then wl-copy owns the same content and wl-paste reads it.
    auto *mime = new QMimeData;
    mime->setData(s_type, payload);
    // setMimeData makes a round trip: the compositor knows the new owner when it returns.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    double serveNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        serveNs = std::min(serveNs, timedPaste(sink.fileName()));
    }
    const bool served = sink.size() == s_size;
    QProcess copy2;
    copy2.setStandardInputFile(source.fileName());
    copy2.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("-t"), s_type});
    // wl-copy owns the selection once this process sees its offer instead of its own data.
    waitFor([&] {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        return data && data != mime && data->formats().contains(s_type);
    });
    double peerServeNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        peerServeNs = std::min(peerServeNs, timedPaste(sink.fileName()));
    }
    copy2.terminate();
    copy2.waitForFinished();
    Bench::row(QStringLiteral("Wayland clipboard, serve 64 MiB to wl-paste (vs wl-copy)%1")
                   .arg(served ? QString() : QStringLiteral(" [INCOMPLETE]")),
               mibPerSecond(serveNs), mibPerSecond(peerServeNs), "MiB/s", Bench::Goal::AtLeast, 0.9);
    return 0;
}
