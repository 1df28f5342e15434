// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "recordingpaintdevice.h"

#include <QFont>
#include <QPainter>

// Claiming all features makes the painter hand text items over as they are; for a feature the
// engine lacked it could turn them into other drawing calls, and nothing would be recorded.
RecordingPaintEngine::RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

bool RecordingPaintEngine::begin(QPaintDevice *device)
{
    Q_UNUSED(device)
    return true;
}

bool RecordingPaintEngine::end()
{
    return true;
}

void RecordingPaintEngine::updateState(const QPaintEngineState &state)
{
    // A state update may carry other changes, such as the pen, which must add no entry. A font
    // sized in pixels is recorded as -1, which is what pointSizeF() gives for it.
    if (state.state() & QPaintEngine::DirtyFont) {
        m_pointSizes.append(state.font().pointSizeF());
    }
}

void RecordingPaintEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    Q_UNUSED(r)
    Q_UNUSED(pm)
    Q_UNUSED(sr)
}

void RecordingPaintEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    // The text item does not carry the pen, so it is read from the painter now, while it is still
    // the one in use.
    m_drawn.append({p, textItem.text(), painter()->pen().color()});
}

QPaintEngine::Type RecordingPaintEngine::type() const
{
    return QPaintEngine::User;
}

RecordingPaintDevice::RecordingPaintDevice(const QSize &size)
    : m_size(size), m_engine(std::make_unique<RecordingPaintEngine>())
{ }

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine *RecordingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

const QVector<DrawnText> &RecordingPaintDevice::drawn() const
{
    return m_engine->m_drawn;
}

const QVector<qreal> &RecordingPaintDevice::pointSizes() const
{
    return m_engine->m_pointSizes;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // An inch is 25.4 mm and 96 pixels, both scaled by ten to stay in integers: 1000 px give
        // 254000 / 960 = 264 mm.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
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
