// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef RECORDINGPAINTDEVICE_H
#define RECORDINGPAINTDEVICE_H

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QVector>

#include <memory>

// One text item as a painter hands it to its engine: where its baseline
// starts, what it says and the pen it was drawn with.
struct DrawnText
{
    QPointF position;
    QString text;
    QColor pen;
};

class RecordingPaintEngine : public QPaintEngine
{
public:
    RecordingPaintEngine();

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override;

    QVector<DrawnText> m_drawn;
    QVector<qreal> m_pointSizes;
};

// A paint device of 96 dpi that draws nothing and keeps the text drawn on it,
// and the point size of every font measured or drawn with on it: a painter on
// a plain engine brings its state up to date before each text measurement, so
// each size a text was measured at shows up once, in order.
class RecordingPaintDevice : public QPaintDevice
{
public:
    explicit RecordingPaintDevice(const QSize &size = QSize(1000, 1000));
    ~RecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    const QVector<DrawnText> &drawn() const;
    // The point sizes measured or drawn at, oldest first.
    const QVector<qreal> &pointSizes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};

#endif
