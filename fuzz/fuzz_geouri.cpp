// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// geo: URIs as a desktop hands them to the handler: any bytes, parsed
// leniently as a URL, must give one of the three addresses and nothing else,
// with nothing of the URI taken for a placeholder.
// What the program prints of an address or a message acts on no terminal, and
// the printed address is the same address.
#include "fuzzcheck.h"
#include "terminaltext.h"
#include "velgeourihandler.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
        (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A '%' that starts no escape. QUrl then reads every '%' of the text as a
// literal one, so the text's meaning as an address hangs on that one sign.
bool hasStrayPercent(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') &&
            (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString coord = QStringLiteral("C <LAT> <LON> <Z>");
    static const QString query = QStringLiteral("Q <Q> <LAT> <LON> <Z>");
    static const QString fallback = QStringLiteral("fallback");

    VelGeoUriHandler handler;
    handler.setCoordinateTemplate(coord);
    handler.setQueryTemplate(query);
    handler.setFallbackUrl(fallback);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QUrl url(text, QUrl::TolerantMode);
    const QString address = handler.handleUri(url);
    check(address == fallback || address.startsWith(QLatin1String("C ")) || address.startsWith(QLatin1String("Q ")));

    // Templates are expanded in one pass: every placeholder of the template
    // is replaced, and the search text, the only value that can hold one,
    // comes out with exactly the placeholders it went in with.
    if (address.startsWith(QLatin1String("C "))) {
        check(!address.contains(QLatin1Char('<')));
    } else if (address.startsWith(QLatin1String("Q "))) {
        const QString q = QUrlQuery(url.query()).queryItemValue(QStringLiteral("q"));
        for (const char *placeholder : {"<LAT>", "<LON>", "<Q>", "<Z>"}) {
            check(address.count(QLatin1String(placeholder)) == q.count(QLatin1String(placeholder)));
        }
    }

    // The input itself stands for a template or a configuration line, the
    // address for what the search text makes of a template.
    for (const QString &shown : {text, address}) {
        const QString printed = TerminalText::forAddress(shown);
        const QString message = TerminalText::forMessage(shown);
        check(message.size() == shown.size());
        for (const QString &out : {printed, message}) {
            for (const QChar c : out) {
                check(!TerminalText::actsOnTerminal(c));
            }
        }
        if (!hasStrayPercent(shown)) {
            check(QUrl(printed, QUrl::TolerantMode).toString(QUrl::FullyEncoded) ==
                  QUrl(shown, QUrl::TolerantMode).toString(QUrl::FullyEncoded));
        }
    }
    return 0;
}
