/*
 * Loads the Roboto faces from the asset store and measures and positions text with them. Measuring
 * works in unhinted font units and scales to the requested size at the end, so widths grow in
 * proportion to the size. load() must have been given a face before its metrics or runs are asked
 * for. Faces are shared between PdfFonts objects, and neither their caches nor the static maps are
 * locked, so all of this belongs to one thread.
 */
#include "print/layout/fonts.h"

#include "utils/assets/asset_store.h"
#include "print/print_error.h"

#include <QCryptographicHash>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QtEndian>

namespace vm::pdf {

struct PdfFonts::Face {
    QRawFont design;   // at one pixel per font unit: advances are font units
    double unitsPerEm = 1;
    double ascent = 0;    // of the hhea table, in em
    double descent = 0;   // positive, in em
    // Keyed by the exact size; filled by run() through a const Face, hence mutable.
    mutable std::map<double, QRawFont> sized;
    mutable QHash<char16_t, double> advances;   // font units, per character of the basic plane

    double advance(char16_t ch) const
    {
        if (const auto it = advances.constFind(ch); it != advances.cend())
            return *it;
        // A tab counts as a blank, as it does in run(); otherwise measured and drawn widths would
        // differ.
        const QList<quint32> glyphs = design.glyphIndexesForString(QString(QChar(ch == u'\t' ? u' ' : ch)));
        double units = 0;
        for (const QPointF &a : design.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
            units += a.x();
        advances.insert(ch, units);
        return units;
    }
};

namespace {

const char *faceFile(FontFace face)
{
    switch (face) {
    case FontFace::regular:
        return "Roboto-Regular.ttf";
    case FontFace::italic:
        return "Roboto-Italic.ttf";
    case FontFace::bold:
        return "Roboto-Bold.ttf";
    }
    return "";
}

// Registers the face with the toolkit once per distinct file content; the
// PDF writer embeds only fonts that the toolkit's font database knows.
QString registeredFamily(const QByteArray &data, const QString &key)
{
    // Keyed by content, not by asset key. A failed registration is not stored, so the same bytes
    // are tried again on the next call.
    static QHash<QByteArray, QString> families;
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    if (const auto it = families.constFind(digest); it != families.cend())
        return *it;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // value(0) yields an empty string for an empty list, so a refused file and a file without
    // families meet in the one check below.
    const QString family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    if (family.isEmpty())
        throw PrintError(QStringLiteral("Файл шрифта повреждён: ") + key);
    families.insert(digest, family);
    return family;
}

qint16 readInt16(const QByteArray &table, int offset)
{
    // A value at offset 6 needs a table of at least 8 bytes; a shorter or absent table reads as 0.
    if (table.size() < offset + 2)
        return 0;
    return qFromBigEndian<qint16>(table.constData() + offset);
}

QString withBlanksForTabs(QStringView text)
{
    QString s = text.toString();
    s.replace(u'\t', u' ');
    return s;
}

} // namespace

PdfFonts::PdfFonts() = default;
PdfFonts::~PdfFonts() = default;

QString PdfFonts::assetKey(FontFace face)
{
    return QStringLiteral("assets/fonts/Roboto/") + QLatin1String(faceFile(face));
}

std::shared_ptr<const PdfFonts> PdfFonts::load(const AssetStore &assets, const std::vector<FontFace> &faces)
{
    // The files are read for every print, so a font that went missing fails
    // it; the faces made from the same bytes are made once (prints run on
    // the user-interface thread only).
    struct Made {
        QByteArray data;
        std::shared_ptr<const Face> face;
    };
    static std::map<FontFace, Made> made;
    std::shared_ptr<PdfFonts> fonts(new PdfFonts);
    for (FontFace face : faces) {
        const QString key = assetKey(face);
        const std::optional<QByteArray> loaded = assets.load(key);
        if (!loaded)
            throw PrintError(QStringLiteral("Не удалось загрузить файл программы: ") + key);
        const QByteArray &data = *loaded;
        // The whole content is compared, so a changed file gets a new face, while PdfFonts objects
        // loaded earlier keep theirs through the shared pointer.
        if (const auto it = made.find(face); it != made.end() && it->second.data == data) {
            fonts->m_faces[face] = it->second.face;
            continue;
        }
        // Serves as the reference for the face that the font database returns below; the size 12
        // affects neither the units per em nor the head table.
        const QRawFont fromFile(data, 12, QFont::PreferNoHinting);
        if (!fromFile.isValid())
            throw PrintError(QStringLiteral("Файл шрифта повреждён: ") + key);

        QFont request(registeredFamily(data, key));
        request.setPixelSize(qMax(1, int(fromFile.unitsPerEm())));
        request.setWeight(face == FontFace::bold ? QFont::Bold : QFont::Normal);
        request.setItalic(face == FontFace::italic);
        // Without merging, a character that the face lacks is not borrowed from another font,
        // whose glyph numbers would mean nothing here.
        request.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferMatch));
        request.setHintingPreference(QFont::PreferNoHinting);
        request.setKerning(false);
        QRawFont design = QRawFont::fromFont(request);
        // The font database matches by family and style; a system font of the
        // same name, or a synthesised face, would differ in its head table.
        if (!design.isValid() || design.fontTable("head") != fromFile.fontTable("head"))
            throw PrintError(QStringLiteral("Шрифт не может быть взят из файла программы: ") + key);

        auto f = std::make_shared<Face>();
        f->unitsPerEm = design.unitsPerEm();
        const QByteArray hhea = design.fontTable("hhea");
        // Bytes 4 and 6 of hhea hold the ascender and the descender, the latter normally negative.
        // With 1000 units per em, 900 and -200 become 0.9 and 0.2, so a line at size 10 is 11
        // high; the table's line gap is left out.
        f->ascent = readInt16(hhea, 4) / f->unitsPerEm;
        f->descent = -readInt16(hhea, 6) / f->unitsPerEm;
        // At this size one pixel is one font unit, which Face::advance and run() depend on when
        // they divide by unitsPerEm.
        design.setPixelSize(f->unitsPerEm);
        f->design = design;
        made[face] = {data, f};
        fonts->m_faces[face] = std::move(f);
    }
    return fonts;
}

const PdfFonts::Face &PdfFonts::get(FontFace face) const
{
    const auto it = m_faces.find(face);
    if (it == m_faces.end())
        throw PrintError(QStringLiteral("Шрифт не загружен: ") + assetKey(face));
    return *it->second;
}

double PdfFonts::ascent(FontFace face, double size) const { return get(face).ascent * size; }

double PdfFonts::lineHeight(FontFace face, double size) const
{
    const Face &f = get(face);
    return (f.ascent + f.descent) * size;
}

double PdfFonts::width(FontFace face, QStringView text, double size) const
{
    // Returns before get(), so empty text has width 0 even for a face that was not loaded.
    if (text.isEmpty())
        return 0;
    const Face &f = get(face);
    double units = 0;
    for (const QChar ch : text) {
        if (ch.isSurrogate()) {
            // Characters outside the basic plane take the whole-text path.
            const QList<quint32> glyphs = f.design.glyphIndexesForString(withBlanksForTabs(text));
            // Drops the sum so far, because the loop below measures the whole text again, not just
            // the rest.
            units = 0;
            for (const QPointF &a : f.design.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
                units += a.x();
            break;
        }
        units += f.advance(ch.unicode());
    }
    // 1024 units in a face of 2048 units per em are half an em, so 6 at size 12.
    return units / f.unitsPerEm * size;
}

PdfFonts::Run PdfFonts::run(FontFace face, const QString &text, double size) const
{
    const Face &f = get(face);
    auto it = f.sized.find(size);
    if (it == f.sized.end()) {
        // A copy, so that setting its size leaves the shared design font at one pixel per font
        // unit.
        QRawFont sized = f.design;
        sized.setPixelSize(size);
        it = f.sized.emplace(size, sized).first;
    }
    Run r{it->second, f.design.glyphIndexesForString(withBlanksForTabs(text)), {}};
    // Advances come from the design font rather than the sized one, so the positions agree with
    // width() and carry no rounding to the drawn size.
    const QList<QPointF> advances = f.design.advancesForGlyphIndexes(r.glyphs, QRawFont::UseDesignMetrics);
    r.positions.reserve(advances.size());
    double x = 0;
    for (const QPointF &a : advances) {
        // Each glyph is placed before its own advance is added. Advances of 1024 and 512 at 2048
        // units per em and size 12 give positions 0 and 6; the end at 9 is not stored.
        r.positions.append(QPointF(x, 0));
        x += a.x() / f.unitsPerEm * size;
    }
    return r;
}

} // namespace vm::pdf
