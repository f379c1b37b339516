#pragma once
// Pictures of the window held in the repository (the README's, the screens'):
// a shot is compared with its stored picture, edges drawn a pixel off by
// anti-aliasing being no difference. Written instead in the writing mode
// (stored_files.h).

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace vm::test {

// How far a picture may be from the shot: a pixel counts as different only
// when no pixel of the other picture at or beside it is within the channel
// tolerance (edges drawn a pixel off by anti-aliasing are not differences),
// and a handful of such pixels is still the same picture. Where `shade` is
// set, a colour moved over an area counts too, however close to the old one:
// more than `shadedPixels` pixels whose own colour moved by more than `shade`.
struct PictureTolerance {
    int channel = 48;
    int pixels = 40;
    int shade = 0;
    int shadedPixels = 0;
};

struct PictureComparison {
    int differing = 0;
    QRect where;     // the differing pixels' bounds
    int shaded = 0;  // pixels whose colour moved by more than the shade
    QRect shadedWhere;
    QImage marked;   // the shot with its differing pixels in red, the shaded ones in orange

    bool agrees(const PictureTolerance &tolerance) const
    {
        return differing <= tolerance.pixels && (tolerance.shade == 0 || shaded <= tolerance.shadedPixels);
    }
};

// Compares two pictures of one size; the places in `ignored` (what differs
// by design from run to run, e.g. a new document's GUID) are left out.
PictureComparison comparePictures(const QImage &expected, const QImage &actual, const QList<QRect> &ignored,
                                  const PictureTolerance &tolerance = {});

// A window's shot as the repository keeps it: at most 800 pixels wide, as
// the README shows it.
QImage storedSize(const QImage &shot);

// The same in 16 levels a channel: a quarter of the file, and no difference
// the comparison would see. Applied to both sides of a comparison.
QImage storedCompact(const QImage &shot);

// The stored picture `file` against the shot: an empty text when they agree,
// else why not, naming where they differ (the shot and its differences are
// left in `differences`). In the writing mode the shot is written there
// unless they agree (what differs by design does not make a new file), and
// the answer is empty.
QString checkStoredPicture(const QString &file, const QImage &shot, const QList<QRect> &ignored,
                           const QString &differences, const PictureTolerance &tolerance = {});

} // namespace vm::test
