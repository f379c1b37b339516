#pragma once
// Code 128 and QR symbols as vector pictures: Code 128 encoded by zint, QR
// by libqrencode, which can hold a content in byte mode alone (zint picks
// numeric or alphanumeric mode where it can). Contents are checked here
// first: an encoder would quietly pick a larger QR version for a content
// that does not fit the fixed one.

#include "print/layout/node.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace vm::pdf {

// The number of bytes a QR symbol of the version (1 to 10) holds in byte
// mode at error-correction level L.
int qrByteCapacityL(int version);

// A QR symbol of exactly that version at level L with the content in byte
// mode, one unit per module and no quiet zone. Throws PrintError when the content
// is empty or longer than the version holds.
std::shared_ptr<const Picture> qrPicture(const QByteArray &content, int version);

// A Code 128 symbol (code sets A, B and C, not GS1) in a picture 200 units
// wide and 80 high: bars across the width, 60 units high, and the content
// in a text line 16 units high that stands 4 units below them. Throws
// PrintError for an empty content or one Code 128 cannot hold.
std::shared_ptr<const Picture> code128Picture(const QString &content, std::shared_ptr<const PdfFonts> fonts);

} // namespace vm::pdf
