/*
 * Draws the kit's icons from compact path strings. outline() gives an icon's parts, svgFor() turns
 * them into an SVG document in the wanted colour, and rendererFor() parses that document once per
 * icon and colour and keeps the renderer. paintIcon() scales it into the caller's box, and
 * iconPixmap() does the same on a transparent pixmap. The cache is shared by all callers and has
 * no lock, so drawing has to stay on one thread.
 */
#include "vorn_widgets/core/icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace vw {

namespace {

// Outlines on a 24 by 24 grid. "S:" draws the path as a 2-unit line, "F:"
// fills it, "E:" fills it with holes where outlines nest; several parts are
// separated by "|".
const char *outline(Icon icon)
{
    // There is no default branch, so a compiler that checks enum switches can point out a new icon
    // without an outline. The return after the switch serves values outside the enumeration.
    switch (icon) {
    case Icon::None: return "";
    case Icon::Add: return "S:M12 5v14M5 12h14";
    case Icon::Save: return "S:M5 4h11l3 3v13H5z|S:M8 4v5h7V4|S:M8 20v-6h8v6";
    case Icon::Close: return "S:M6 6l12 12M18 6L6 18";
    case Icon::Clear: return "S:M7 7l10 10M17 7L7 17";
    // Lower-case commands are relative and a minus sign also separates numbers: "l5 5 5-5" is two
    // steps, from (7,10) to (12,15) and on to (17,10).
    case Icon::ArrowDropDown: return "F:M7 10l5 5 5-5z";
    case Icon::ArrowDropUp: return "F:M7 14l5-5 5 5z";
    case Icon::DoubleArrowDown: return "S:M6 6l6 6 6-6M6 12l6 6 6-6";
    // A circle takes two half arcs, because an SVG arc that ends where it starts draws nothing.
    // Here the pen goes 16 units right and 16 back, with radius 8 about (12,12).
    case Icon::Circle: return "S:M4 12a8 8 0 1 0 16 0a8 8 0 1 0-16 0";
    case Icon::ExpandMore: return "S:M6 9l6 6 6-6";
    // A line reaches one unit past its path on either side, so the base from x 2.5 to 21.5 is
    // painted from 1.5 to 22.5 and still fits the 24-unit grid.
    case Icon::Warning: return "S:M12 3.5L2.5 20.5h19z|S:M12 10v5|F:M11 17h2v2h-2z";
    case Icon::Copy: return "S:M9 8h10v13H9z|S:M5 16V3h11";
    // The two literals join into one part; every M inside it starts a new dot.
    case Icon::MoreVert: return "F:M10 5a2 2 0 1 0 4 0a2 2 0 1 0-4 0M10 12a2 2 0 1 0 4 0a2 2 0 1 0-4 0"
                                "M10 19a2 2 0 1 0 4 0a2 2 0 1 0-4 0";
    case Icon::MoreHoriz: return "F:M5 10a2 2 0 1 0 0 4a2 2 0 1 0 0-4M12 10a2 2 0 1 0 0 4a2 2 0 1 0 0-4"
                                 "M19 10a2 2 0 1 0 0 4a2 2 0 1 0 0-4";
    case Icon::CompareArrows: return "S:M3 8h15M14 4l4 4-4 4|S:M21 16H6M10 12l-4 4 4 4";
    case Icon::Check: return "S:M5 12.5l4.5 4.5L19 7.5";
    case Icon::Search: return "S:M4 10a6 6 0 1 0 12 0a6 6 0 1 0-12 0|S:M14.5 14.5L20 20";
    case Icon::Help: return "S:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0|S:M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.4-1 1-1 1.7v.5"
                            "|F:M11 16.5h2v2h-2z";
    case Icon::Info: return "S:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0|S:M12 11v6|F:M11 7h2v2h-2z";
    case Icon::Refresh: return "S:M19 12a7 7 0 1 1-2.1-5|S:M19 4v4h-4";
    case Icon::Delete: return "S:M5 7h14M10 7V4h4v3|S:M7 7l1 13h8l1-13";
    case Icon::Filter: return "S:M4 5h16l-6 7.5V19l-4-2v-4.5z";
    case Icon::ArrowBack: return "S:M19 12H5M11 6l-6 6 6 6";
    case Icon::Print: return "S:M7 8V3h10v5|S:M7 17H4V8h16v9h-3|S:M7 13h10v8H7z";
    case Icon::Menu: return "S:M4 6h16M4 12h16M4 18h16";
    case Icon::Error: return "S:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0|S:M12 7v6|F:M11 15.5h2v2h-2z";
    case Icon::Lock: return "S:M6 11h12v9H6z|S:M8.5 11V8a3.5 3.5 0 0 1 7 0v3";
    case Icon::ChevronLeft: return "S:M15 6l-6 6 6 6";
    case Icon::ChevronRight: return "S:M9 6l6 6-6 6";
    case Icon::FirstPage: return "S:M17 6l-6 6 6 6|S:M7 6v12";
    case Icon::LastPage: return "S:M7 6l6 6-6 6|S:M17 6v12";
    case Icon::Edit: return "S:M4 20l1-4L16 5l3 3L8 19z|S:M14 7l3 3";
    case Icon::Scale: return "S:M3 18h18|S:M5 18l2-9h10l2 9|S:M12 9V5M9 5h6";
    case Icon::Cart: return "S:M2 4h3l2.5 10.5h10.5|F:M6.2 6.5h14.8l-2.3 7H7.8z"
                            "|F:M7.5 19a1.7 1.7 0 1 0 3.4 0a1.7 1.7 0 1 0-3.4 0M15.5 19a1.7 1.7 0 1 0 3.4 0a1.7 1.7 0 1 0-3.4 0";
    // The wheels keep the centres they have in Cart, so swapping the two icons does not shift
    // them: 8 + 1.2 here and 7.5 + 1.7 there both give x 9.2.
    case Icon::CartOutlined: return "S:M2 4h3l2.5 10.5h10.5|S:M6.2 6.5h14.8l-2.3 7H7.8"
                                    "|S:M8 19a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0-2.4 0M16 19a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0-2.4 0";
    case Icon::Settings: return "S:M9 12a3 3 0 1 0 6 0a3 3 0 1 0-6 0|S:M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3"
                                "M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"
                                "|S:M6 12a6 6 0 1 0 12 0a6 6 0 1 0-12 0";
    // The body is that of Lock, but the shackle's arc stops in the air at (15.3, 6.8) instead of
    // running down to the body.
    case Icon::LockOpen: return "S:M6 11h12v9H6z|S:M8.5 11V8a3.5 3.5 0 0 1 6.8-1.2";
    case Icon::Visibility: return "S:M2 12s3.5-6.5 10-6.5S22 12 22 12s-3.5 6.5-10 6.5S2 12 2 12z"
                                  "|S:M9 12a3 3 0 1 0 6 0a3 3 0 1 0-6 0";
    // The eye of Visibility with a stroke across it; parts are painted in order, so the stroke
    // comes last to lie on top.
    case Icon::VisibilityOff: return "S:M2 12s3.5-6.5 10-6.5S22 12 22 12s-3.5 6.5-10 6.5S2 12 2 12z"
                                     "|S:M9 12a3 3 0 1 0 6 0a3 3 0 1 0-6 0|S:M4 4l16 16";
    case Icon::NetworkCheck: return "S:M2 9a15 15 0 0 1 20 0|S:M5.5 12.5a10 10 0 0 1 13 0|S:M9 16a5 5 0 0 1 6 0"
                                    "|F:M11 19h2v2h-2z";
    // The tick is cut out of the disc, so it shows whatever lies beneath.
    case Icon::CheckCircle: return "E:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0zM10.5 16.6l-4.6-4.6 1.4-1.4 3.2 3.2 6.2-6.2 1.4 1.4z";
    case Icon::PasteGo: return "S:M6 4H4v17h8|S:M16 4h2v5|S:M8 3h6v3H8z|S:M12 16h9M18 13l3 3-3 3";
    case Icon::Logout: return "S:M14 4H5v16h9|S:M10 12h11M17 8l4 4-4 4";
    case Icon::Cube: return "S:M12 3l8 4.5v9L12 21l-8-4.5v-9z|S:M4 7.5l8 4.5 8-4.5M12 12v9";
    case Icon::UnfoldMore: return "S:M7 9l5-5 5 5M7 15l5 5 5-5";
    case Icon::AddCircle: return "S:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0|S:M12 8v8M8 12h8";
    // The ring is the same as in RadioOff, so switching does not move it. Its inner edge is at
    // radius 8 and the disc ends at 5, which leaves a gap of 3 units.
    case Icon::RadioOn: return "S:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0|F:M7 12a5 5 0 1 0 10 0a5 5 0 1 0-10 0";
    case Icon::RadioOff: return "S:M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0";
    case Icon::ArrowUpward: return "S:M12 19V5M6 11l6-6 6 6";
    case Icon::ArrowDownward: return "S:M12 5v14M6 13l6 6 6-6";
    case Icon::CheckBoxOn: return "S:M5 5h14v14H5z|S:M8.5 12l2.5 2.5 4.5-5";
    case Icon::CheckBoxOff: return "S:M5 5h14v14H5z";
    case Icon::Undo: return "S:M9 14L4 9l5-5|S:M4 9h10.5a5.5 5.5 0 0 1 0 11H11";
    case Icon::Truck: return "S:M2 6h12v10H2z|S:M14 9h4l3 3.5V16h-7|S:M4 18a2 2 0 1 0 4 0a2 2 0 1 0-4 0"
                             "|S:M15 18a2 2 0 1 0 4 0a2 2 0 1 0-4 0";
    // Bars of three widths, as a label's code reads to the eye.
    case Icon::Barcode: return "F:M3 5h2v14H3zM6.5 5h1v14h-1zM9 5h3v14H9zM13.5 5h1v14h-1zM16 5h1.5v14H16zM19 5h2v14h-2z";
    case Icon::Calendar: return "S:M4 6h16v14H4z|S:M4 10h16|S:M8 3.5v4M16 3.5v4|F:M7 13h3v3H7z";
    }
    return "";
}

QByteArray svgFor(Icon icon, const QColor &color)
{
    // HexRgb leaves the alpha out; it goes into the opacity attributes instead.
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    // QByteArray::number writes a decimal point whatever the locale, as SVG requires: alpha 128
    // gives "0.502".
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
    QByteArray body;
    const QList<QByteArray> parts = QByteArray(outline(icon)).split('|');
    for (const QByteArray &part : parts) {
        // A part needs path data after its two-character prefix. The empty outline of None splits
        // into one empty part and ends here.
        if (part.size() < 3)
            continue;
        const QByteArray d = part.mid(2);
        if (part.startsWith("F:") || part.startsWith("E:")) {
            // "E:" fills by the even-odd rule: inner outlines are holes.
            const QByteArray rule = part.startsWith("E:") ? "evenodd" : "nonzero";
            body += "<path d=\"" + d + "\" fill=\"" + rgb + "\" fill-opacity=\"" + opacity + "\" fill-rule=\"" + rule
                    + "\" stroke=\"none\"/>";
        } else {
            // Any prefix other than "F:" and "E:" is drawn as a line. The explicit fill of none
            // matters, because SVG fills a path with black by default.
            body += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + rgb + "\" stroke-opacity=\"" + opacity
                    + "\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
        }
    }
    // The view box equals the outlines' grid, which lets the renderer map 24 units onto a box of
    // another size.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\">" + body
           + "</svg>";
}

QSvgRenderer &rendererFor(Icon icon, const QColor &color)
{
    // Entries stay until the process ends, so a colour that changes in fine steps, as in a fade,
    // adds a renderer for every step. The shared pointer is needed because a QSvgRenderer cannot
    // be copied, and it keeps the returned reference valid when the hash grows.
    static QHash<QPair<int, QRgb>, std::shared_ptr<QSvgRenderer>> cache;
    // rgba() includes the alpha, so a faded icon does not reuse the opaque one's renderer.
    const auto key = qMakePair(int(icon), color.rgba());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<QSvgRenderer>(svgFor(icon, color)));
    return **it;
}

} // namespace

void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &color)
{
    // Leaving here also keeps icons that would show nothing out of the cache; an invalid colour
    // would otherwise come out as black.
    if (icon == Icon::None || !color.isValid() || color.alpha() == 0)
        return;
    rendererFor(icon, color).render(&painter, box);
}

QPixmap iconPixmap(Icon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // Allocated in device pixels: size 24 at a ratio of 1.5 gives 36 by 36.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // Must be set before the painter opens: it then works in logical units, and the box of 24
    // below covers all 36 pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, icon, QRectF(0, 0, size, size), color);
    return pixmap;
}

} // namespace vw
