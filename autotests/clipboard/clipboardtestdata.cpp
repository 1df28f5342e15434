// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardtestdata.h"

#include "clipboardtimeouts_p.h"
#include "peerprocess.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <QtEndian>

#include <QDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Builds reproducible test content and measures or constrains the process that handles it. Random
// bytes and the image come out the same on each call, while the oversized PNG is put together by
// hand from chunks with correct lengths and checksums, so that only its claimed size is out of
// proportion. Peak memory goes through /proc/self. The descriptor shortage keeps what it changed
// in its members, and its destructor undoes just that, even after a partial failure.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // constant is mixed in without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// The length counts the payload alone, but the checksum covers type and payload. An empty payload
// still gives 12 bytes: length, type and checksum.
QByteArray pngChunk(const char *type, const QByteArray &payload)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(payload.size()), length.data());
    const QByteArray typed = QByteArray(type) + payload;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return length + typed + crc;
}

} // namespace

namespace ClipboardTestData {

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / int(sizeof(quint32)));
    // Fills the tail that whole words leave: for size 10, fillRange writes 8 bytes and this loop
    // writes bytes 8 and 9.
    for (int i = size - size % int(sizeof(quint32)); i < size; ++i) {
        bytes[i] = char(generator.generate());
    }
    return bytes;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QImage testImage()
{
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Red reaches at most 36 * 7 = 252 and green 22 * 11 = 242, so neither wraps and the
            // two alone tell all pixels apart. Blue can reach 792 and needs the modulo.
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 255));
        }
    }
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    // Width and height take the first eight bytes, big-endian; the bytes not set below stay zero.
    // The row's pixel data is capped at 4096 pixels, so a huge claimed width does not make this
    // function allocate much itself.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    // qCompress puts the uncompressed size before the zlib stream.
    const QByteArray row = QByteArray(1, '\0') + QByteArray(4 * int(qMin(width, 4096u)), '\x7f');
    const QByteArray zlib = qCompress(row).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
        pngChunk("IEND", QByteArray());
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Multiline mode lets the anchors match at each line of the file. The value is in kB, so 2048
    // becomes 2097152 bytes; -1 means no such line was found.
    const QRegularExpression line(QStringLiteral("^VmHWM:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

bool resetPeakResident()
{
    // "5" resets the peak to the current resident size.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

bool deliverPosted()
{
    bool reached = false;
    // Queued calls to one thread run in posting order, so this one comes after those posted
    // before. Declared after the flag, the marker is destroyed first and takes an undelivered call
    // with it, so the lambda cannot write to a dead flag.
    QObject marker;
    QMetaObject::invokeMethod(
        &marker,
        [&reached] {
            reached = true;
        },
        Qt::QueuedConnection);
    return QTest::qWaitFor(
        [&reached] {
            return reached;
        },
        60000);
}

QString silenceMessage(QClipboard::Mode mode, const QString &type)
{
    return QStringLiteral("Clipboard: the owner of the %1 sent nothing for %2 ms when asked for %3")
        .arg(mode == QClipboard::Selection ? QStringLiteral("primary selection") : QStringLiteral("clipboard"))
        .arg(SolvaneClipboard::clipboardTimeouts().ownerSilenceMs)
        .arg(type);
}

DescriptorShortage::DescriptorShortage(int freeDescriptors)
{
    // Not while the clipboard's reading thread has its reserve freed: the
    // filling would take the reserve's place.
    PeerProcess::whileReservesHeld([this, freeDescriptors] {
        fill(freeDescriptors);
    });
}

// Each early return leaves m_valid false, with the members recording what the destructor has to
// undo.
void DescriptorShortage::fill(int freeDescriptors)
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    int highest = 0;
    const QStringList open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    for (const QString &name : open) {
        highest = qMax(highest, name.toInt());
    }
    // Some room above the highest, so that there are gaps to fill below the
    // limit whatever the numbering.
    const rlim_t lowered = rlim_t(highest) + 1 + 32;
    // With 20 as the highest, the limit becomes 53, which allows descriptors 0 to 52. A limit
    // already that low is kept.
    if (lowered < limit.rlim_cur) {
        m_previousLimit = limit.rlim_cur;
        limit.rlim_cur = lowered;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return;
        }
        // Set only after setrlimit succeeded, so the destructor never restores a limit that was
        // not changed.
        m_limitLowered = true;
    }
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            break;
        }
        m_filled.push_back(fd);
    }
    if (int(m_filled.size()) < freeDescriptors) {
        return;
    }
    // Nothing is free below the limit at this point, so closing this many leaves just that number.
    for (int i = 0; i < freeDescriptors; ++i) {
        ::close(m_filled.back());
        m_filled.pop_back();
    }
    m_valid = true;
}

DescriptorShortage::~DescriptorShortage()
{
    for (const int fd : m_filled) {
        ::close(fd);
    }
    if (m_limitLowered) {
        // Read again so that the hard limit is passed back as it is; only the soft one is
        // restored.
        rlimit limit = {};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(m_previousLimit);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace ClipboardTestData
