#pragma once

#include "print/layout/fonts.h"

#include <QColor>

#include <memory>

namespace vm::pdf {

// A text style: a size and the faces it carries. Regular is always there;
// bold and italic only when the style was made with them, and text asked for
// in a face the style lacks prints in the regular face, never in a font
// found elsewhere.
struct TextStyle {
    std::shared_ptr<const PdfFonts> fonts;
    double size = 7;
    bool hasBold = false;
    bool hasItalic = false;
    bool bold = false;     // asked for
    bool italic = false;   // asked for
    QColor colour = Qt::black;

    FontFace face() const
    {
        if (bold && hasBold)
            return FontFace::bold;
        if (italic && hasItalic)
            return FontFace::italic;
        return FontFace::regular;
    }
    TextStyle withBold(bool on = true) const
    {
        TextStyle s = *this;
        s.bold = on;
        return s;
    }
    TextStyle withItalic(bool on = true) const
    {
        TextStyle s = *this;
        s.italic = on;
        return s;
    }
    double lineHeight() const { return fonts->lineHeight(face(), size); }
    double ascent() const { return fonts->ascent(face(), size); }
    double width(QStringView text) const { return fonts->width(face(), text, size); }
};

} // namespace vm::pdf
