/*
 * Judges whether a journey's shot still matches its stored PNG, and in the writing mode replaces
 * that PNG. checkReadmePicture loads the stored picture and hands both to comparePictures, which
 * blanks the ignored places in each and counts the pixels with no near match. That count is held
 * against the tolerance's pixel limit. Outside the writing mode a mismatch leaves the shot and a
 * marked copy on disk, and the returned text names both.
 */
#include "journey/readme_pictures.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace vm::test {
namespace {

int channelDistance(QRgb a, QRgb b)
{
    // The widest single channel decides, not the sum: (10, 20, 30) against (50, 25, 30) gives 40.
    // Alpha is left out.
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
            // At an edge the neighbours outside the picture are skipped; a corner pixel has only
            // four candidates.
            if (nx < 0 || ny < 0 || nx >= in.width() || ny >= in.height())
                continue;
            if (channelDistance(pixel, in.pixel(nx, ny)) <= channel)
                return true;
        }
    }
    return false;
}

QImage blanked(const QImage &picture, const QList<QRect> &ignored)
{
    // One common opaque format lets pixels be compared as plain values, and the painting leaves
    // the caller's picture untouched.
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
    if (expected.size() != actual.size()) {
        // The larger area counts as differing: 100x50 against 100x60 gives 6000.
        result.differing = std::max(expected.width() * expected.height(), actual.width() * actual.height());
        result.marked = actual;
        return result;
    }
    const QImage a = blanked(expected, ignored);
    const QImage b = blanked(actual, ignored);
    result.marked = b;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            // Both directions are needed: where only the shot has a thin line, the expected
            // background still finds background beside it, but the line's pixel finds no match.
            if (hasNearMatch(a, b, x, y, tolerance.channel) && hasNearMatch(b, a, x, y, tolerance.channel))
                continue;
            ++result.differing;
            // Marked in the result, not in `b`, which later neighbour searches still read.
            result.marked.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return result;
}

bool writingReadmePictures()
{
    return qEnvironmentVariable("VELLMORA_WRITE_PICTURES") == QLatin1String("1");
}

QString checkReadmePicture(const QString &name, const QImage &shot, const QList<QRect> &ignored)
{
    const QString docs = QStringLiteral(VELLMORA_DOCS_DIR);
    const QString file = QDir(docs).filePath(name + QStringLiteral(".png"));
    const QImage expected(file);
    const PictureTolerance tolerance;
    // A missing or unreadable picture is never the same, so the writing mode creates it.
    const bool same = !expected.isNull() && comparePictures(expected, shot, ignored, tolerance).differing <= tolerance.pixels;
    if (writingReadmePictures()) {
        // A picture still the same is left as it is: what differs by design
        // (a GUID) does not make a new file.
        if (same)
            return {};
        QDir().mkpath(docs);
        return shot.save(file) ? QString() : QStringLiteral("cannot write ") + file;
    }
    if (same)
        return {};
    const QString rewrite = QStringLiteral("; if the page changed on purpose, scripts/pictures rewrites docs/ from the shots");
    if (expected.isNull())
        return QStringLiteral("no README picture ") + file + rewrite;
    const PictureComparison comparison = comparePictures(expected, shot, ignored, tolerance);
    const QString folder = QStringLiteral(VELLMORA_JOURNEY_SHOTS_DIR "/readme-differences");
    QDir().mkpath(folder);
    const QString shotFile = QDir(folder).filePath(name + QStringLiteral(".png"));
    const QString marksFile = QDir(folder).filePath(name + QStringLiteral("-marked.png"));
    shot.save(shotFile);
    comparison.marked.save(marksFile);
    // Both paths go in by one call, so a "%5" inside the first is not taken for a place marker.
    return QStringLiteral("docs/%1.png and the journey's shot differ in %2 pixels (%3 allowed); the shot: %4, the "
                          "differences in red: %5")
               .arg(name)
               .arg(comparison.differing)
               .arg(tolerance.pixels)
               .arg(shotFile, marksFile)
        + rewrite;
}

} // namespace vm::test
