// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "colordragpage.h"

#include "colorswatch.h"
#include "gallerypages.h"

#include <VelColorMimeData>
#include <VelColorUtils>
#include <VelDesktopAppearance>

#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

// Registers a page that passes a colour between a swatch, the clipboard and other programs, and
// mirrors the desktop's appearance. The swatch holds the one colour that Copy, Paste and drag and
// drop share; its change signal keeps the name label in step, while the Copy and Paste slots write
// the status line. The appearance object drives the lower box: two of its signals lead to two
// slots, which read the current values afresh and recolour their frames through the palette. The
// constructor also calls both slots once, after the frames they fill exist.
GALLERY_PAGE(ColorDragPage, "Colour drag and appearance", 12);

// The swatch, labels and frames are created without a parent and get one when the layouts holding
// them are installed on the group boxes and the page. A widget added here but put in no layout
// would stay unowned and invisible. The appearance object is in no layout, so it takes the page as
// its parent directly.
ColorDragPage::ColorDragPage(QWidget *parent)
    : QWidget(parent),
      m_swatch(new ColorSwatch),
      m_colorName(new QLabel),
      m_status(new QLabel),
      // Waiting: the page's first paint shows the desktop's values.
      m_appearance(new VelDesktopAppearance(VelColorSchemeWatcher::Wait, this)),
      m_preference(new QLabel),
      m_preview(new QFrame),
      m_accent(new QFrame),
      m_accentName(new QLabel)
{
    auto *dragBox = new QGroupBox(QStringLiteral("Colour drag data"));
    auto *intro = new QLabel(
        QStringLiteral("Drag the swatch into another application or onto itself; drop a colour or #rrggbb text on it. "
                       "Copy puts the colour on the clipboard as colour data and as text; Paste reads either."));
    intro->setWordWrap(true);
    auto *text = new QLineEdit(QStringLiteral("#e95420"));
    text->setToolTip(QStringLiteral("Select this text and drag it onto the swatch."));
    // Off by default in a line edit: without it, dragging selected text would change the selection
    // instead of starting a drag.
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

    auto *schemeBox = new QGroupBox(QStringLiteral("Desktop appearance"));
    m_preview->setMinimumSize(160, 60);
    m_preview->setFrameShape(QFrame::Box);
    // A child widget does not paint its own background unless told to, so the Window colour that
    // showPreference() sets would not show without this.
    m_preview->setAutoFillBackground(true);
    auto *schemeRow = new QHBoxLayout;
    schemeRow->addWidget(m_preview);
    schemeRow->addWidget(m_preference, 1);

    // The accent colour and its shades in the HCY model: darker and lighter
    // by a growing fraction of the way to black or white, hue kept.
    m_accent->setMinimumSize(60, 40);
    m_accent->setFrameShape(QFrame::Box);
    m_accent->setAutoFillBackground(true);
    auto *shades = new QGridLayout;
    const QStringList shadeNames = {QStringLiteral("darken 0.6"), QStringLiteral("darken 0.3"),
                                    QStringLiteral("accent"), QStringLiteral("lighten 0.3"),
                                    QStringLiteral("lighten 0.6")};
    // The loop index is both the grid column and the position in m_shades. showAccent() fills the
    // frames by that position, so the names here and the colours there must keep the same order
    // and number: 0 is the darkest, 2 the accent itself, 4 the lightest.
    for (int i = 0; i < shadeNames.size(); ++i) {
        auto *shade = new QFrame;
        shade->setMinimumSize(56, 28);
        shade->setFrameShape(QFrame::Box);
        shade->setAutoFillBackground(true);
        m_shades.append(shade);
        auto *name = new QLabel(shadeNames.at(i));
        name->setAlignment(Qt::AlignCenter);
        shades->addWidget(shade, 0, i);
        shades->addWidget(name, 1, i);
    }
    auto *accentRow = new QHBoxLayout;
    accentRow->addWidget(m_accent);
    accentRow->addWidget(m_accentName, 1);
    accentRow->addLayout(shades);

    auto *schemeLayout = new QVBoxLayout(schemeBox);
    schemeLayout->addLayout(schemeRow);
    schemeLayout->addLayout(accentRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dragBox);
    layout->addWidget(schemeBox);
    layout->addStretch(1);

    // Drops and pastes both end in the swatch's setColor(), so this one connection covers them.
    connect(m_swatch, &ColorSwatch::colorChanged, this, [this](const QColor &color) {
        m_colorName->setText(QStringLiteral("Colour: %1").arg(color.name()));
    });
    connect(copy, &QPushButton::clicked, this, &ColorDragPage::copyColor);
    connect(paste, &QPushButton::clicked, this, &ColorDragPage::pasteColor);
    connect(m_appearance, &VelDesktopAppearance::changed, this, &ColorDragPage::showPreference);
    connect(m_appearance, &VelDesktopAppearance::accentColorChanged, this, &ColorDragPage::showAccent);

    // The swatch emits nothing for the colour it starts with, so the first label text is written
    // by hand.
    m_colorName->setText(QStringLiteral("Colour: %1").arg(m_swatch->color().name()));
    showPreference();
    showAccent();
}

// Fills one mime data object from the swatch's colour and hands it to the clipboard, which takes
// ownership; it must not be deleted or changed here afterwards.
void ColorDragPage::copyColor()
{
    auto *data = new QMimeData;
    VelColorMimeData::populateMimeData(data, m_swatch->color());
    QGuiApplication::clipboard()->setMimeData(data);
    m_status->setText(QStringLiteral("Copied %1.").arg(m_swatch->color().name()));
}

// Reads the clipboard into the swatch, or reports that there is no colour and leaves the swatch as
// it was. The mime data belongs to the clipboard, so it is used at once and not kept.
void ColorDragPage::pasteColor()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // The null test must come first, as canDecode() is given the pointer. Missing data, an unknown
    // format and a failed decode all end as an invalid colour, so the single check below handles
    // the three cases.
    const QColor color = data && VelColorMimeData::canDecode(data) ? VelColorMimeData::fromMimeData(data) : QColor();
    if (!color.isValid()) {
        m_status->setText(QStringLiteral("The clipboard holds no colour."));
        return;
    }
    // Pasting the colour already shown changes nothing and emits no signal, yet the status line
    // still confirms the paste.
    m_swatch->setColor(color);
    m_status->setText(QStringLiteral("Pasted %1.").arg(color.name()));
}

// Writes the scheme, contrast and motion values as text, then recolours the preview frame from the
// first two. Motion affects the text alone.
void ColorDragPage::showPreference()
{
    const VelColorSchemeWatcher::ColorPreference preference = m_appearance->colorScheme();
    // valueToKey() gives the enumerator's name as written in the code, or null for a value the
    // enum does not list; the text then shows an empty name and an empty explanation.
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
    // Contrast and Motion are scoped enums, which do not convert to int by themselves, hence the
    // casts that the colour scheme above does without.
    const char *contrast =
        QMetaEnum::fromType<VelDesktopAppearance::Contrast>().valueToKey(int(m_appearance->contrast()));
    const char *motion =
        QMetaEnum::fromType<VelDesktopAppearance::Motion>().valueToKey(int(m_appearance->reducedMotion()));
    m_preference->setText(QStringLiteral("Colour scheme: %1. %2\nContrast: %3\nReduced motion: %4")
                              .arg(QLatin1String(key), explanation, QLatin1String(contrast), QLatin1String(motion)));

    QPalette preview = m_preview->palette();
    // No preference counts as light here: with normal contrast it gives the frame #eff0f1, and a
    // dark preference gives #232629.
    const bool dark = preference == VelColorSchemeWatcher::PreferDark;
    const bool high = m_appearance->contrast() == VelDesktopAppearance::Contrast::High;
    // Higher contrast: the extremes instead of the soft greys.
    const QColor window =
        dark ? (high ? Qt::black : QColor(0x23, 0x26, 0x29)) : (high ? Qt::white : QColor(0xef, 0xf0, 0xf1));
    preview.setColor(QPalette::Window, window);
    m_preview->setPalette(preview);
}

// Colours the accent frame and the five shade frames from one base colour. The text tells whether
// that base came from the desktop or from the palette.
void ColorDragPage::showAccent()
{
    const QColor accent = m_appearance->accentColor();
    // Without one from the desktop, the shades are those of the palette's.
    const QColor base = accent.isValid() ? accent : palette().color(QPalette::Highlight);
    // Changes the Window role in a copy of the frame's palette and sets it back, so the other
    // roles stay as they are. The tool tip lets the user read the exact shade as #rrggbb.
    auto fill = [](QFrame *frame, const QColor &color) {
        QPalette framePalette = frame->palette();
        framePalette.setColor(QPalette::Window, color);
        frame->setPalette(framePalette);
        frame->setToolTip(color.name());
    };
    fill(m_accent, base);
    // Tests the desktop's accent and not the base, which would be the highlight colour when no
    // accent is set and would be reported as if the desktop had chosen it.
    m_accentName->setText(accent.isValid()
                              ? QStringLiteral("Accent colour: %1\nluma %2, hue %3")
                                    .arg(accent.name())
                                    .arg(VelColorUtils::luma(accent), 0, 'f', 2)
                                    .arg(VelColorUtils::hue(accent), 0, 'f', 2)
                              : QStringLiteral("Accent colour: not set\n(shades of the palette's highlight)"));
    // Same order as the frames made in the constructor. at() does not tolerate an index past the
    // end, so a frame added there needs a colour here.
    const QList<QColor> shades = {VelColorUtils::darken(base, 0.6), VelColorUtils::darken(base, 0.3), base,
                                  VelColorUtils::lighten(base, 0.3), VelColorUtils::lighten(base, 0.6)};
    for (int i = 0; i < m_shades.size(); ++i) {
        fill(m_shades.at(i), shades.at(i));
    }
}
