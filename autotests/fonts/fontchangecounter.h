#ifndef FONTCHANGECOUNTER_H
#define FONTCHANGECOUNTER_H

#include <QPaintDevice>
#include <QPaintEngine>
#include <QVector>

#include <memory>

// A paint engine that paints nothing and keeps the point size of every font
// the painter hands it. A painter on a plain engine brings its state up to
// date before each text measurement, so every size measured at shows up here
// once, in order.
class FontChangeEngine : public QPaintEngine
{
public:
    FontChangeEngine();

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    Type type() const override;

    QVector<qreal> m_pointSizes;
};

// A 96 dpi paint device recording the fonts measured with on it.
class FontChangeCounter : public QPaintDevice
{
public:
    FontChangeCounter();
    ~FontChangeCounter() override;

    QPaintEngine *paintEngine() const override;
    // The point sizes measured at, oldest first.
    const QVector<qreal> &pointSizes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<FontChangeEngine> m_engine;
};

#endif
