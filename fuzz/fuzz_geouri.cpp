// geo: URIs as a desktop hands them to the handler: any bytes, parsed
// leniently as a URL, must give one of the three addresses and nothing else.
#include "velgeourihandler.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString coord = QStringLiteral("C <LAT> <LON> <Z>");
    static const QString query = QStringLiteral("Q <Q> <LAT> <LON> <Z>");
    static const QString fallback = QStringLiteral("fallback");

    VelGeoUriHandler handler;
    handler.setCoordinateTemplate(coord);
    handler.setQueryTemplate(query);
    handler.setFallbackUrl(fallback);

    const QUrl url(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), QUrl::TolerantMode);
    const QString address = handler.handleUri(url);
    if (address != fallback && !address.startsWith(QLatin1String("C ")) && !address.startsWith(QLatin1String("Q "))) {
        std::abort();
    }
    return 0;
}
