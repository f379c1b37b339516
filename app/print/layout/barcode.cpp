/*
 * Builds QR and Code 128 symbols as filled rectangles in the picture's own units. Content is
 * tested before encoding and the encoder's result after it, and either failure is thrown as
 * PrintError, so a returned pointer is not null. The QR path turns libqrencode's module matrix
 * into rectangles itself; the Code 128 path rescales zint's vector output and adds a text line
 * placed by the font's metrics.
 */
#include "print/layout/barcode.h"

#include "print/print_error.h"

#include <qrencode.h>
#include <zint.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vm::pdf {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

Symbol encode(int symbology, const QByteArray &bytes, int option1, int option2, const QString &what)
{
    Symbol s(ZBarcode_Create());
    if (!s)
        throw PrintError(QStringLiteral("Недостаточно памяти для штрихкода"));
    s->symbology = symbology;
    // The bytes go in as they stand; in zint's Unicode mode a Latin-1 byte above 127 would be read
    // as part of a UTF-8 sequence.
    s->input_mode = DATA_MODE;
    s->option_1 = option1;
    s->option_2 = option2;
    s->show_hrt = 0;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        s.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), 0);
    // Warnings of zint rank below ZINT_ERROR and pass. The vector is tested as well because
    // shapesOf dereferences it.
    if (rc >= ZINT_ERROR || !s->vector)
        throw PrintError(what + QStringLiteral(": ") + QString::fromLatin1(s->errtxt));
    return s;
}

// The symbol's dark rectangles, scaled so that the symbol spans `target`.
QPainterPath shapesOf(const zint_symbol &s, QSizeF target)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Width and height scale apart, so the symbol fills the target without keeping its
    // proportions: 400 by 100 into 200 by 60 gives factors 0.5 and 0.6.
    const double sx = target.width() / double(s.vector->width);
    const double sy = target.height() / double(s.vector->height);
    for (const zint_vector_rect *r = s.vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)   // foreground or black only
            continue;
        path.addRect(QRectF(r->x * sx, r->y * sy, r->width * sx, r->height * sy));
    }
    return path;
}

} // namespace

int qrByteCapacityL(int version)
{
    // Indexed by version - 1, so version 4 gives 78. The result 0 means a version outside the
    // table, and qrPicture relies on that.
    static constexpr std::array<int, 10> kCapacity{17, 32, 53, 78, 106, 134, 154, 192, 230, 271};
    return version >= 1 && version <= int(kCapacity.size()) ? kCapacity[size_t(version - 1)] : 0;
}

std::shared_ptr<const Picture> qrPicture(const QByteArray &content, int version)
{
    const int capacity = qrByteCapacityL(version);
    if (capacity == 0)
        throw PrintError(QStringLiteral("Неподдерживаемая версия QR-кода: ") + QString::number(version));
    if (content.isEmpty())
        throw PrintError(QStringLiteral("Пустое содержимое QR-кода"));
    if (content.size() > capacity)
        throw PrintError(QStringLiteral("Содержимое QR-кода длиннее %1 байт (%2)").arg(capacity).arg(content.size()));
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(content.size()), reinterpret_cast<const unsigned char *>(content.constData()), version,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        throw PrintError(QStringLiteral("Ошибка QR-кода: ") + QString::fromLocal8Bit(std::strerror(errno)));
    const int modules = 17 + 4 * version;
    // Version 4 has 17 + 16 = 33 modules a side. The row arithmetic in dark() holds only for
    // exactly this width.
    if (code->width != modules)
        throw PrintError(QStringLiteral("QR-код не той версии: %1 модулей вместо %2").arg(code->width).arg(modules));
    auto p = std::make_shared<Picture>();
    p->size = QSizeF(modules, modules);
    p->shapes.setFillRule(Qt::WindingFill);
    // One rectangle per run of dark modules in a row; bit 0 marks a dark one.
    const auto dark = [&](int x, int y) { return (code->data[y * modules + x] & 1) != 0; };
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules;) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            // The bound is tested first, or a run touching the right edge would read on into the
            // next row. Dark modules 0 to 6 become one rectangle 7 wide.
            while (x < modules && dark(x, y))
                ++x;
            p->shapes.addRect(QRectF(start, y, x - start, 1));
        }
    }
    return p;
}

std::shared_ptr<const Picture> code128Picture(const QString &content, std::shared_ptr<const PdfFonts> fonts)
{
    if (content.isEmpty())
        throw PrintError(QStringLiteral("Пустое содержимое штрихкода"));
    // Code 128 holds Latin-1 only; anything else would be changed silently.
    for (const QChar ch : content)
        if (ch.unicode() > 0xFF)
            throw PrintError(QStringLiteral("Штрихкод не может содержать: ") + content);
    const Symbol s = encode(BARCODE_CODE128, content.toLatin1(), 0, 0, QStringLiteral("Ошибка штрихкода"));
    constexpr double kWidth = 200, kBars = 60, kTextGap = 4, kTextHeight = 16;
    auto p = std::make_shared<Picture>();
    p->size = QSizeF(kWidth, kBars + kTextGap + kTextHeight);
    p->shapes = shapesOf(*s, QSizeF(kWidth, kBars));
    // A text size whose line is 16 units tall, its baseline where the line's
    // ascent ends.
    const double size = kTextHeight / fonts->lineHeight(FontFace::regular, 1);
    // Bars and gap end at 64. With an ascent of three quarters of the line height, the baseline
    // would be 64 + 12 = 76, leaving 4 units for the descent.
    const double baseline = kBars + kTextGap + fonts->ascent(FontFace::regular, size);
    p->texts.push_back({content, QPointF(kWidth / 2, baseline), size});
    p->fonts = std::move(fonts);
    return p;
}

} // namespace vm::pdf
