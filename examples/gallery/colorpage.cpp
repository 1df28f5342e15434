// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "colorpage.h"

#include "gallerypages.h"
#include "resultswatch.h"

#include <VelColorUtils>

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// Shows what the colour functions make of two colours and three amounts chosen by the user. The
// two colours live in the page, and the amounts and the overlay mode are read from their controls
// when needed. Each input, whether a slider, the mode list or an accepted colour dialog, ends in
// updateResults(), which recomputes the whole page instead of tracking what changed. That method
// touches nearly every widget, so nothing may trigger it before the constructor has created them.
GALLERY_PAGE(ColorPage, "Colour arithmetic", 10);

// Sliders hold integers, so a position of 15 stands for 0.15. Dividing by 100.0 and not 100 keeps
// the fraction.
static qreal sliderValue(const QSlider *slider)
{
    return slider->value() / 100.0;
}

// getHcy() returns its four values through pointers; three decimals make small slider-sized
// differences visible.
static QString hcyText(const QColor &color)
{
    qreal h = 0, c = 0, y = 0, a = 0;
    VelColorUtils::getHcy(color, &h, &c, &y, &a);
    return QStringLiteral("hue %1   chroma %2   luma %3   alpha %4")
        .arg(h, 0, 'f', 3)
        .arg(c, 0, 'f', 3)
        .arg(y, 0, 'f', 3)
        .arg(a, 0, 'f', 3);
}

// The second colour starts partly transparent (alpha 200 of 255), so the effect of alpha on the
// results can be seen from the start.
ColorPage::ColorPage(QWidget *parent) : QWidget(parent), m_base(70, 130, 200), m_second(240, 170, 40, 200)
{
    auto *layout = new QVBoxLayout(this);

    auto *inputs = new QGroupBox(QStringLiteral("Inputs"), this);
    auto *form = new QFormLayout(inputs);
    m_baseButton = makeColorButton(&m_base);
    m_secondButton = makeColorButton(&m_second);
    m_baseHcy = new QLabel(inputs);
    m_secondHcy = new QLabel(inputs);
    form->addRow(QStringLiteral("Base colour"), m_baseButton);
    form->addRow(QString(), m_baseHcy);
    form->addRow(QStringLiteral("Second colour"), m_secondButton);
    form->addRow(QString(), m_secondHcy);

    // Slider values are hundredths of the argument they drive.
    m_ky = makeSlider(-100, 100, 15);
    // The middle, 100, is a factor of 1.00, which updateResults() turns into a chroma change of 0
    // for shade().
    m_kc = makeSlider(0, 200, 100);
    m_bias = makeSlider(0, 100, 50);
    m_kyValue = new QLabel(inputs);
    m_kcValue = new QLabel(inputs);
    m_biasValue = new QLabel(inputs);
    // Returns a layout without a parent; the form takes ownership when the row is added.
    const auto sliderRow = [inputs](QSlider *slider, QLabel *value) {
        auto *row = new QHBoxLayout;
        row->addWidget(slider, 1);
        // Reserves room for the widest value, a negative one such as -0.15, so the slider beside
        // it does not change length as the number changes.
        value->setMinimumWidth(inputs->fontMetrics().horizontalAdvance(QStringLiteral("-0.00  ")));
        row->addWidget(value);
        return row;
    };
    form->addRow(QStringLiteral("Luma amount ky"), sliderRow(m_ky, m_kyValue));
    form->addRow(QStringLiteral("Chroma factor kc"), sliderRow(m_kc, m_kcValue));
    form->addRow(QStringLiteral("Mix bias / tint amount"), sliderRow(m_bias, m_biasValue));

    m_mode = new QComboBox(inputs);
    const QList<QPair<QString, QPainter::CompositionMode>> modes = {
        {QStringLiteral("Source over"), QPainter::CompositionMode_SourceOver},
        {QStringLiteral("Multiply"), QPainter::CompositionMode_Multiply},
        {QStringLiteral("Screen"), QPainter::CompositionMode_Screen},
        {QStringLiteral("Overlay"), QPainter::CompositionMode_Overlay},
        {QStringLiteral("Darken"), QPainter::CompositionMode_Darken},
        {QStringLiteral("Lighten"), QPainter::CompositionMode_Lighten},
        {QStringLiteral("Difference"), QPainter::CompositionMode_Difference},
        {QStringLiteral("Plus"), QPainter::CompositionMode_Plus},
    };
    // The composition mode travels as an int in the item data, so entries can be reordered or
    // renamed without touching updateResults().
    for (const auto &mode : modes) {
        m_mode->addItem(mode.first, int(mode.second));
    }
    // Connected after the items are in: adding the first one moves the current index from -1 to 0,
    // which would run updateResults() while the result swatches are still null.
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ColorPage::updateResults);
    form->addRow(QStringLiteral("Overlay mode"), m_mode);
    layout->addWidget(inputs);

    auto *results = new QGroupBox(QStringLiteral("Results"), this);
    auto *grid = new QGridLayout(results);
    m_lighten = new ResultSwatch(QStringLiteral("lighten(base, ky, kc)"), results);
    m_darken = new ResultSwatch(QStringLiteral("darken(base, ky, kc)"), results);
    m_shadeUp = new ResultSwatch(QStringLiteral("shade(base, ky, kc - 1)"), results);
    m_shadeDown = new ResultSwatch(QStringLiteral("shade(base, -ky, kc - 1)"), results);
    m_mix = new ResultSwatch(QStringLiteral("mix(base, second, bias)"), results);
    m_tint = new ResultSwatch(QStringLiteral("tint(base, second, amount)"), results);
    m_overlay = new ResultSwatch(QStringLiteral("overlayColors(base, second)"), results);
    grid->addWidget(m_lighten, 0, 0);
    grid->addWidget(m_darken, 0, 1);
    grid->addWidget(m_shadeUp, 0, 2);
    grid->addWidget(m_shadeDown, 0, 3);
    grid->addWidget(m_mix, 1, 0);
    grid->addWidget(m_tint, 1, 1);
    grid->addWidget(m_overlay, 1, 2);
    m_contrast = new QLabel(results);
    m_contrast->setWordWrap(true);
    grid->addWidget(m_contrast, 2, 0, 1, 4);
    layout->addWidget(results);
    layout->addStretch(1);

    // First run, now that the widgets it writes to exist; it also gives the colour buttons their
    // text and icons.
    updateResults();
}

// The button keeps the address of the colour it edits. The target must therefore live as long as
// the button, which holds for the page's own members but would not for a local variable.
QPushButton *ColorPage::makeColorButton(QColor *target)
{
    auto *button = new QPushButton(this);
    connect(button, &QPushButton::clicked, this, [this, target] {
        pickColor(target);
    });
    return button;
}

// Sets range and value before connecting, so the starting value emits nothing to updateResults()
// while the other widgets are missing. The range comes first because setValue() clamps to it: 100
// would become 99 under the default range.
QSlider *ColorPage::makeSlider(int minimum, int maximum, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    connect(slider, &QSlider::valueChanged, this, &ColorPage::updateResults);
    return slider;
}

// Opens a modal dialog starting from the current colour and writes the choice back through the
// pointer. Cancelling returns an invalid colour, which leaves the target and the results
// untouched.
void ColorPage::pickColor(QColor *target)
{
    const QColor picked =
        QColorDialog::getColor(*target, this, QStringLiteral("Pick a colour"), QColorDialog::ShowAlphaChannel);
    if (picked.isValid()) {
        *target = picked;
        updateResults();
    }
}

// Reads the inputs once, then refreshes the input displays and the results from those same values,
// so the two halves of the page agree.
void ColorPage::updateResults()
{
    const qreal ky = sliderValue(m_ky);
    const qreal kc = sliderValue(m_kc);
    const qreal bias = sliderValue(m_bias);
    const auto mode = QPainter::CompositionMode(m_mode->currentData().toInt());

    // The text is #aarrggbb, alpha first: the starting second colour (240, 170, 40, alpha 200)
    // reads #c8f0aa28.
    const auto showColor = [](QPushButton *button, const QColor &color) {
        button->setText(color.name(QColor::HexArgb));
        // A new pixmap's content is undefined until it is filled.
        QPixmap icon(16, 16);
        icon.fill(color);
        button->setIcon(icon);
    };
    showColor(m_baseButton, m_base);
    showColor(m_secondButton, m_second);
    m_baseHcy->setText(hcyText(m_base));
    m_secondHcy->setText(hcyText(m_second));
    m_kyValue->setText(QString::number(ky, 'f', 2));
    m_kcValue->setText(QString::number(kc, 'f', 2));
    m_biasValue->setText(QString::number(bias, 'f', 2));

    m_lighten->setColor(VelColorUtils::lighten(m_base, ky, kc));
    m_darken->setColor(VelColorUtils::darken(m_base, ky, kc));
    // shade adds to the chroma: kc 1 (the slider's middle) leaves it alone.
    m_shadeUp->setColor(VelColorUtils::shade(m_base, ky, kc - 1.0));
    // The same amount with its sign turned: ky 0.15 gives +0.15 in the swatch before and -0.15
    // here, both with the same chroma change.
    m_shadeDown->setColor(VelColorUtils::shade(m_base, -ky, kc - 1.0));
    // One slider feeds both calls, so at 0.50 mix() and tint() can be compared at equal strength.
    m_mix->setColor(VelColorUtils::mix(m_base, m_second, bias));
    m_tint->setColor(VelColorUtils::tint(m_base, m_second, bias));
    m_overlay->setColor(VelColorUtils::overlayColors(m_base, m_second, mode));

    // Read back from the swatch, so this must follow the setColor() call on m_tint above.
    const QColor tinted = m_tint->color();
    m_contrast->setText(QStringLiteral("Contrast ratio base : second = %1 : 1   (base : tint = %2 : 1)")
                            .arg(VelColorUtils::contrastRatio(m_base, m_second), 0, 'f', 2)
                            .arg(VelColorUtils::contrastRatio(m_base, tinted), 0, 'f', 2));
}
