/*
 * Records the point size of each font update a QPainter passes on and draws nothing. The painter
 * fetches the engine through paintEngine() and calls updateState(), which appends to the list that
 * pointSizes() later hands out by reference.
 */
#include "fontchangecounter.h"

#include <QFont>

FontChangeEngine::FontChangeEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

bool FontChangeEngine::begin(QPaintDevice *device)
{
    Q_UNUSED(device)
    return true;
}

bool FontChangeEngine::end()
{
    return true;
}

void FontChangeEngine::updateState(const QPaintEngineState &state)
{
    // state() flags what changed, so pen, brush or transform updates add no entry.
    if (state.state() & QPaintEngine::DirtyFont) {
        m_pointSizes.append(state.font().pointSizeF());
    }
}

void FontChangeEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    Q_UNUSED(r)
    Q_UNUSED(pm)
    Q_UNUSED(sr)
}

QPaintEngine::Type FontChangeEngine::type() const
{
    return QPaintEngine::User;
}

FontChangeCounter::FontChangeCounter() : m_engine(std::make_unique<FontChangeEngine>()) { }

FontChangeCounter::~FontChangeCounter() = default;

QPaintEngine *FontChangeCounter::paintEngine() const
{
    return m_engine.get();
}

const QVector<qreal> &FontChangeCounter::pointSizes() const
{
    return m_engine->m_pointSizes;
}

int FontChangeCounter::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return 1000;
    case PdmWidthMM:
    case PdmHeightMM:
        // 1000 pixels at 96 dpi are 1000 / 96 * 25.4 = 264.6 mm, so a changed width or resolution
        // needs a new value here.
        return 265;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
