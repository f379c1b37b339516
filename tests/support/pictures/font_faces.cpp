/*
 * Finds out which fonts a drawing uses by letting it paint on a device that yields no picture,
 * then checks their weights against the faces the font database lists. The device gives the
 * painter an engine whose shape and image calls do nothing and whose text call keeps the font.
 * Device and engine live for one call, and the caught list is copied out before they go. The
 * weight check takes such a list and needs a QGuiApplication, since Qt's font database depends on
 * one.
 */
#include "pictures/font_faces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace vm::test {

namespace {

// A paint engine that draws nothing and keeps the font of every text.
class FontCatcher final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones by other means, where a
    // text could arrive as a path or an image and its font would be lost.
    FontCatcher() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // QPainter does not start when this returns false, and then no text would reach the engine.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // Nothing but the texts matters: every other drawing is let go as it comes.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        // Fonts are compared whole, so one family and weight at two sizes makes two entries.
        const QFont font = item.font();
        if (std::ranges::none_of(fonts, [&](const QFont &f) { return f == font; }))
            fonts.append(font);
    }
    Type type() const override { return QPaintEngine::User; }

    QList<QFont> fonts;
};

// A device of the given size at 96 dpi that paints through the catcher.
class FontCatchingDevice final : public QPaintDevice {
public:
    explicit FontCatchingDevice(QSize size) : m_size(size) {}
    ~FontCatchingDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<QFont> fonts() const { return m_engine.fonts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // 96 dots to 25.4 mm, kept in integers: a width of 960 gives 254 mm, and 800 gives 211,
        // rounded down.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet must hand out an engine that the painter changes.
    mutable FontCatcher m_engine;
};

} // namespace

QList<QFont> fontsDrawnBy(QSize size, const std::function<void(QPaintDevice &)> &draw)
{
    FontCatchingDevice device(size);
    // The drawing must end its painter before it returns, as the device is destroyed with this
    // call.
    draw(device);
    return device.fonts();
}

QStringList weightsBetweenFaces(const QList<QFont> &fonts)
{
    QStringList out;
    for (const QFont &font : fonts) {
        // The family the font configuration gives the font: the one whose faces draw it.
        const QString family = QFontInfo(font).family();
        QList<int> faces;
        for (const QString &style : QFontDatabase::styles(family)) {
            const int weight = QFontDatabase::weight(family, style);
            // An unknown style has a negative weight and is left out; Regular and Italic may share
            // 400, which is kept once.
            if (weight > 0 && !faces.contains(weight))
                faces.append(weight);
        }
        std::ranges::sort(faces);
        // A family without any listed style leaves the list empty, so its font is reported with no
        // faces after the colon.
        if (faces.contains(font.weight()))
            continue;
        QStringList weights;
        for (const int w : faces)
            weights << QString::number(w);
        const QString line = family + QLatin1Char(' ') + QString::number(font.weight()) + QStringLiteral(", faces: ")
                             + weights.join(QLatin1Char(' '));
        if (!out.contains(line))
            out << line;
    }
    return out;
}

} // namespace vm::test
