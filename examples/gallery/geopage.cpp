// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "geopage.h"

#include "gallerypages.h"

#include "geohandlerconfig.h"
#include "velgeourihandler.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

// Shows the map address that a typed geo: URI leads to, with the three templates open to editing.
// The four line edits are the page's whole input: a change to any of them runs updateAddress(),
// which builds the result anew. The example list only fills in the URI field and so takes the same
// path.
GALLERY_PAGE(GeoPage, "Geo URIs", 71);

GeoPage::GeoPage(QWidget *parent)
    : QWidget(parent),
      m_uri(new QLineEdit(QStringLiteral("geo:46.1,7.783?z=12"))),
      m_coordinateTemplate(new QLineEdit),
      m_queryTemplate(new QLineEdit),
      m_fallbackUrl(new QLineEdit),
      m_address(new QLabel)
{
    auto *intro = new QLabel(QStringLiteral(
        "Type a geo: URI: the map address geo-scheme-handler opens for it follows as you type. The templates "
        "start as the program's defaults; <LAT>, <LON>, <Q> and <Z> are replaced by the latitude, the longitude, "
        "the \"q\" search text and the zoom level."));
    intro->setWordWrap(true);
    // Plain text keeps <LAT> and the other placeholders visible; the label might otherwise take
    // them for markup.
    intro->setTextFormat(Qt::PlainText);

    auto *examples = new QComboBox;
    examples->addItem(QStringLiteral("Examples…"));
    // The list covers varied input: an escaped "&" inside a search text, extra parameters, another
    // coordinate system and a latitude beyond 90.
    for (const char *uri : {"geo:46.1,7.783?z=12", "geo:37.786971,-122.399677", "geo:0,0?q=Fish%20%26%20Chips",
                            "geo:-34.59,-58.375;u=35;crs=wgs84", "geo:323482,4306480;crs=EPSG:32618", "geo:91,7.783"}) {
        examples->addItem(QString::fromLatin1(uri));
    }
    // activated also fires when the current entry is chosen again, which restores an example after
    // edits. Index 0 is the "Examples…" prompt and is skipped.
    connect(examples, QOverload<int>::of(&QComboBox::activated), this, [this, examples](int index) {
        if (index > 0) {
            m_uri->setText(examples->itemText(index));
        }
    });

    const GeoTemplates defaults = GeoHandlerConfig::defaults();
    m_coordinateTemplate->setText(defaults.coordinateTemplate);
    m_queryTemplate->setText(defaults.queryTemplate);
    m_fallbackUrl->setText(defaults.fallbackUrl);

    m_address->setTextFormat(Qt::PlainText);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setWordWrap(true);
    QFont mono = m_address->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_address->setFont(mono);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("geo: URI"), m_uri);
    form->addRow(QString(), examples);
    form->addRow(QStringLiteral("Map address"), m_address);
    form->addRow(QStringLiteral("Coordinate template"), m_coordinateTemplate);
    form->addRow(QStringLiteral("Query template"), m_queryTemplate);
    form->addRow(QStringLiteral("Fallback address"), m_fallbackUrl);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addStretch(1);

    for (QLineEdit *edit : {m_uri, m_coordinateTemplate, m_queryTemplate, m_fallbackUrl}) {
        connect(edit, &QLineEdit::textChanged, this, &GeoPage::updateAddress);
    }
    // The fields were filled before the connections existed, so the first address needs this call.
    updateAddress();
}

// Uses a fresh handler each time, so nothing carries over from earlier input.
void GeoPage::updateAddress()
{
    VelGeoUriHandler handler;
    handler.setCoordinateTemplate(m_coordinateTemplate->text());
    handler.setQueryTemplate(m_queryTemplate->text());
    handler.setFallbackUrl(m_fallbackUrl->text());

    // The program takes geo: URIs only; the conversion itself ignores the scheme.
    const QUrl uri(m_uri->text());
    // QUrl lowercases the scheme, so "GEO:" passes too; an empty field has no scheme and stops
    // here.
    if (uri.scheme() != QLatin1String("geo")) {
        m_address->setText(QStringLiteral("(not a geo: URI)"));
        return;
    }
    const QString address = handler.handleUri(uri);
    // An empty result gets a message, so it is not mistaken for a page that failed to update.
    m_address->setText(address.isEmpty() ? QStringLiteral("(empty: the template that applies is empty)") : address);
}
