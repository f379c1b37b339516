#pragma once
// The README's pictures are the journeys' own shots: a journey step with a
// picture in docs/ compares it with what the window shows at that step. Run
// with VELLMORA_WRITE_PICTURES=1 (scripts/pictures), the steps write their
// shots there instead.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace vm::test {

// How far a picture may be from the shot: a pixel counts as different only
// when no pixel of the other picture at or beside it is within the channel
// tolerance (edges drawn a pixel off by anti-aliasing are not differences),
// and a handful of such pixels is still the same picture.
struct PictureTolerance {
    int channel = 48;
    int pixels = 40;
};

struct PictureComparison {
    int differing = 0;
    QImage marked;   // the shot with its differing pixels in red
};

// Compares two pictures of one size; the places in `ignored` (what differs
// by design from run to run, e.g. a new document's GUID) are left out.
PictureComparison comparePictures(const QImage &expected, const QImage &actual, const QList<QRect> &ignored,
                                  const PictureTolerance &tolerance = {});

// The README picture `name` (docs/<name>.png) against the shot: an empty
// text when they agree, else why not. In the writing mode the shot is
// written there unless they agree, and the answer is empty.
QString checkReadmePicture(const QString &name, const QImage &shot, const QList<QRect> &ignored);

// Whether this run writes the pictures (VELLMORA_WRITE_PICTURES=1).
bool writingReadmePictures();

} // namespace vm::test
