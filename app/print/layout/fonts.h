#pragma once

#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <vector>

namespace vm {
class AssetStore;
}

namespace vm::pdf {

enum class FontFace { regular, italic, bold };

// The TrueType faces of one print, loaded from the assets. Text is measured
// with the faces' design metrics (no hinting, no kerning), and a line is as
// tall as the face's ascender plus descender, so the layout and the PDF
// reader agree on every position. Only faces that were loaded can be used:
// a face missing from the set never falls back to a system font.
class PdfFonts final {
public:
    // The asset keys of the three Roboto faces the forms use.
    static QString assetKey(FontFace face);

    // Loads the faces in the order given. Throws PrintError when a file is
    // missing or unreadable, or when the toolkit would not draw with exactly
    // that file (a system font of the same name taking its place).
    static std::shared_ptr<const PdfFonts> load(const AssetStore &assets, const std::vector<FontFace> &faces);

    bool has(FontFace face) const { return m_faces.count(face) != 0; }
    double ascent(FontFace face, double size) const;
    double lineHeight(FontFace face, double size) const;
    // The advance width of a one-line text; a tab counts as a blank.
    double width(FontFace face, QStringView text, double size) const;
    // Glyphs and their x positions from 0 for drawing one line.
    struct Run {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    Run run(FontFace face, const QString &text, double size) const;

    PdfFonts(const PdfFonts &) = delete;
    PdfFonts &operator=(const PdfFonts &) = delete;
    ~PdfFonts();

private:
    struct Face;
    PdfFonts();
    const Face &get(FontFace face) const;
    std::map<FontFace, std::shared_ptr<const Face>> m_faces;
};

} // namespace vm::pdf
