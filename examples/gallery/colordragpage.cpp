// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "colordragpage.h"

#include "colorswatch.h"
#include "gallerypages.h"

#include <VelColorMimeData>
#include <VelColorSchemeWatcher>

#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

GALLERY_PAGE(ColorDragPage, "Colour drag and scheme", 12);

ColorDragPage::ColorDragPage(QWidget *parent)
    : QWidget(parent),
      m_swatch(new ColorSwatch),
      m_colorName(new QLabel),
      m_status(new QLabel),
      m_watcher(new VelColorSchemeWatcher(this)),
      m_preference(new QLabel),
      m_preview(new QFrame)
{
    auto *dragBox = new QGroupBox(QStringLiteral("Colour drag data"));
    auto *intro = new QLabel(
        QStringLiteral("Drag the swatch into another application or onto itself; drop a colour or #rrggbb text on it. "
                       "Copy puts the colour on the clipboard as colour data and as text; Paste reads either."));
    intro->setWordWrap(true);
    auto *text = new QLineEdit(QStringLiteral("#e95420"));
    text->setToolTip(QStringLiteral("Select this text and drag it onto the swatch."));
    text->setDragEnabled(true);
    auto *copy = new QPushButton(QStringLiteral("Copy"));
    auto *paste = new QPushButton(QStringLiteral("Paste"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(paste);
    buttons->addWidget(new QLabel(QStringLiteral("Text to drag:")));
    buttons->addWidget(text);
    auto *swatchRow = new QHBoxLayout;
    swatchRow->addWidget(m_swatch);
    swatchRow->addWidget(m_colorName, 1);
    auto *dragLayout = new QVBoxLayout(dragBox);
    dragLayout->addWidget(intro);
    dragLayout->addLayout(swatchRow);
    dragLayout->addLayout(buttons);
    dragLayout->addWidget(m_status);

    auto *schemeBox = new QGroupBox(QStringLiteral("Dark and light preference"));
    m_preview->setMinimumSize(160, 60);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setAutoFillBackground(true);
    auto *schemeLayout = new QHBoxLayout(schemeBox);
    schemeLayout->addWidget(m_preview);
    schemeLayout->addWidget(m_preference, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dragBox);
    layout->addWidget(schemeBox);
    layout->addStretch(1);

    connect(m_swatch, &ColorSwatch::colorChanged, this, [this](const QColor &color) {
        m_colorName->setText(QStringLiteral("Colour: %1").arg(color.name()));
    });
    connect(copy, &QPushButton::clicked, this, &ColorDragPage::copyColor);
    connect(paste, &QPushButton::clicked, this, &ColorDragPage::pasteColor);
    connect(m_watcher, &VelColorSchemeWatcher::systemPreferenceChanged, this, &ColorDragPage::showPreference);

    m_colorName->setText(QStringLiteral("Colour: %1").arg(m_swatch->color().name()));
    showPreference();
}

void ColorDragPage::copyColor()
{
    auto *data = new QMimeData;
    VelColorMimeData::populateMimeData(data, m_swatch->color());
    QGuiApplication::clipboard()->setMimeData(data);
    m_status->setText(QStringLiteral("Copied %1.").arg(m_swatch->color().name()));
}

void ColorDragPage::pasteColor()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QColor color = data && VelColorMimeData::canDecode(data) ? VelColorMimeData::fromMimeData(data) : QColor();
    if (!color.isValid()) {
        m_status->setText(QStringLiteral("The clipboard holds no colour."));
        return;
    }
    m_swatch->setColor(color);
    m_status->setText(QStringLiteral("Pasted %1.").arg(color.name()));
}

void ColorDragPage::showPreference()
{
    const VelColorSchemeWatcher::ColorPreference preference = m_watcher->systemPreference();
    const char *key = QMetaEnum::fromType<VelColorSchemeWatcher::ColorPreference>().valueToKey(preference);
    QString explanation;
    switch (preference) {
    case VelColorSchemeWatcher::PreferDark:
        explanation = QStringLiteral("The desktop prefers a dark colour scheme.");
        break;
    case VelColorSchemeWatcher::PreferLight:
        explanation = QStringLiteral("The desktop prefers a light colour scheme.");
        break;
    case VelColorSchemeWatcher::NoPreference:
        explanation = QStringLiteral("The desktop states no preference (or no portal answers).");
        break;
    }
    m_preference->setText(QStringLiteral("%1\n%2").arg(QLatin1String(key), explanation));

    QPalette preview = m_preview->palette();
    const bool dark = preference == VelColorSchemeWatcher::PreferDark;
    preview.setColor(QPalette::Window, dark ? QColor(0x23, 0x26, 0x29) : QColor(0xef, 0xf0, 0xf1));
    m_preview->setPalette(preview);
}
