/*
 * Compares a test's shot with a stored picture, and rewrites the stored one or reports the
 * differences. The comparison counts two things apart: pixels with no near match in the other
 * picture, and pixels whose colour moved too far at their own place. The check loads the file,
 * compares, and returns an empty string on agreement or after a successful rewrite; otherwise it
 * saves the shot and a marked copy and returns a message. The size and compacting steps are
 * separate, so a caller applies them to the shot before the check.
 */
#include "pictures/stored_pictures.h"

#include "stored_files.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace vm::test {
namespace {

// The largest difference of any one channel, not their sum: (10, 20, 30) and (12, 25, 29) are 5
// apart. Alpha is not looked at.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether the pixel of `from` at (x, y) has a match within the tolerance in
// `in` at the same place or one pixel beside it.
bool hasNearMatch(const QImage &from, const QImage &in, int x, int y, int channel)
{
    const QRgb pixel = from.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= in.width() || ny >= in.height())
                continue;
            if (channelDistance(pixel, in.pixel(nx, ny)) <= channel)
                return true;
        }
    }
    return false;
}

// Both pictures get the same magenta in the ignored places, so these compare equal. The 32-bit
// format is also what lets the comparison read rows as QRgb.
QImage blanked(const QImage &picture, const QList<QRect> &ignored)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    for (const QRect &r : ignored)
        painter.fillRect(r, Qt::magenta);
    return out;
}

} // namespace

PictureComparison comparePictures(const QImage &expected, const QImage &actual, const QList<QRect> &ignored,
                                  const PictureTolerance &tolerance)
{
    PictureComparison result;
    // Pictures of different size are not compared by pixel; the larger area counts as differing.
    // 800x600 against 800x610 gives 488000.
    if (expected.size() != actual.size()) {
        result.differing = std::max(expected.width() * expected.height(), actual.width() * actual.height());
        result.where = QRect(QPoint(0, 0), actual.size().expandedTo(expected.size()));
        result.marked = actual;
        return result;
    }
    const QImage a = blanked(expected, ignored);
    const QImage b = blanked(actual, ignored);
    // Shares its pixels with `b` until the first setPixel, which detaches it; the marks therefore
    // never enter the picture being compared.
    result.marked = b;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        if (std::equal(rowA, rowA + a.width(), rowB))
            continue;
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x])
                continue;
            // Looks only at the same place, before the near match can excuse the pixel, so a flat
            // area that changes tint slightly is still counted. A shade of 0 turns this off.
            if (tolerance.shade > 0 && channelDistance(rowA[x], rowB[x]) > tolerance.shade) {
                ++result.shaded;
                result.shadedWhere |= QRect(x, y, 1, 1);
                result.marked.setPixel(x, y, qRgb(255, 160, 0));
            }
            // Both directions are needed. If a black line on white is missing from the shot, the
            // shot's white finds white beside it in the stored picture, but the stored black finds
            // no black in the shot.
            if (hasNearMatch(a, b, x, y, tolerance.channel) && hasNearMatch(b, a, x, y, tolerance.channel))
                continue;
            ++result.differing;
            result.where |= QRect(x, y, 1, 1);
            // Painted after the orange, so a pixel counted both ways ends up red.
            result.marked.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return result;
}

QImage storedSize(const QImage &shot)
{
    constexpr int kWidth = 800;
    // Only wider shots are scaled, keeping their proportions: 1600x900 becomes 800x450, while
    // 640x480 stays as it is.
    const QImage out = shot.width() > kWidth ? shot.scaledToWidth(kWidth, Qt::SmoothTransformation) : shot;
    return out.convertToFormat(QImage::Format_RGB32);
}

QImage storedCompact(const QImage &shot)
{
    // Scaling comes first because smoothing mixes new shades, which would undo the reduced levels.
    // With those, 0x9C becomes 0x99, and 0 and 255 stay themselves.
    QImage out = storedSize(shot);
    // The high half of each channel, repeated into the low half: a level
    // reads back as itself, so a stored picture compacts to the same.
    const auto level = [](int c) { return (c & 0xF0) | (c >> 4); };
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qRgb(level(qRed(row[x])), level(qGreen(row[x])), level(qBlue(row[x])));
    }
    return out;
}

namespace {

// A picture of few colours is written with a palette, which PNG keeps in a
// third of the bytes; the palette holds every colour, nothing is lost.
bool savePicture(const QImage &picture, const QString &file)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // Converting back shows whether the palette held every colour; with more than 256 colours it
    // cannot, and the picture is saved as it came.
    const bool exact = indexed.convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32);
    // The strongest compression: the repository keeps every picture.
    return (exact ? indexed : picture).save(file, "PNG", 0);
}

} // namespace

QString checkStoredPicture(const QString &file, const QImage &shot, const QList<QRect> &ignored,
                           const QString &differences, const PictureTolerance &tolerance)
{
    // A missing or unreadable file gives a null image, which stays null here and counts as not the
    // same.
    const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
    const PictureComparison comparison =
        expected.isNull() ? PictureComparison{} : comparePictures(expected, shot, ignored, tolerance);
    const bool same = !expected.isNull() && comparison.agrees(tolerance);
    // Returns before the writing mode is asked, so a rewrite leaves pictures that still agree
    // untouched.
    if (same)
        return {};
    if (writingStoredFiles()) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        return savePicture(shot, file) ? QString() : QStringLiteral("cannot write ") + file;
    }
    if (expected.isNull())
        return QStringLiteral("no stored picture ") + file + rewriteHint();
    QDir().mkpath(differences);
    // Only the last suffix is cut: main.dark.png gives main.dark.png and main.dark-marked.png.
    const QString name = QFileInfo(file).completeBaseName();
    const QString shotFile = QDir(differences).filePath(name + QStringLiteral(".png"));
    const QString marksFile = QDir(differences).filePath(name + QStringLiteral("-marked.png"));
    shot.save(shotFile);
    comparison.marked.save(marksFile);
    // When the differing pixels are within their allowance, the message gives the count, limit and
    // area of the changed colours instead.
    const bool byShade = comparison.differing <= tolerance.pixels;
    // The right and bottom of a QRect are its last pixels, so one pixel at (5, 7) reads as x 5-5,
    // y 7-7.
    const QRect &r = byShade ? comparison.shadedWhere : comparison.where;
    const QString where = expected.size() != shot.size()
        ? QStringLiteral("the stored picture is %1x%2, the shot %3x%4")
              .arg(expected.width())
              .arg(expected.height())
              .arg(shot.width())
              .arg(shot.height())
        : QStringLiteral("%1 pixels %2 (%3 allowed) within x %4-%5, y %6-%7 of %8x%9")
              .arg(byShade ? comparison.shaded : comparison.differing)
              .arg(byShade ? QStringLiteral("change colour") : QStringLiteral("differ"))
              .arg(byShade ? tolerance.shadedPixels : tolerance.pixels)
              .arg(r.left())
              .arg(r.right())
              .arg(r.top())
              .arg(r.bottom())
              .arg(shot.width())
              .arg(shot.height());
    return QStringLiteral("%1 and the shot differ: %2; the shot: %3, the differences in red: %4")
               .arg(file, where, shotFile, marksFile)
        + rewriteHint();
}

} // namespace vm::test
