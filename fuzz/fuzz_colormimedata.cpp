// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Colour drag data from another application: text and raw colour bytes in
// any combination. Reading must never fail hard, must agree with canDecode(),
// and a colour read back must travel through populateMimeData() unchanged.
#include "fuzzcheck.h"
#include "velcolormimedata.h"

#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The first byte says which parts the data carries; the rest is split
    // between the text and the raw colour data.
    const uint8_t parts = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int split = rest.isEmpty() ? 0 : (parts >> 2) % (rest.size() + 1);

    QMimeData mime;
    if (parts & 1) {
        mime.setText(QString::fromUtf8(rest.mid(split)));
    }
    if (parts & 2) {
        mime.setData(QStringLiteral("application/x-color"), rest.left(split));
    }

    const bool decodable = VelColorMimeData::canDecode(&mime);
    const QColor color = VelColorMimeData::fromMimeData(&mime);
    if (!decodable) {
        check(!color.isValid());
    }
    if (!color.isValid()) {
        return 0;
    }

    QMimeData again;
    VelColorMimeData::populateMimeData(&again, color);
    check(VelColorMimeData::canDecode(&again));
    check(VelColorMimeData::fromMimeData(&again) == color);
    check(again.text() == color.name());
    return 0;
}
