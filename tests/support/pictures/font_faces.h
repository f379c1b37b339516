#pragma once
// The fonts a drawing asks for, caught as it draws its texts, and whether each
// weight asked is one a face of its family has. A weight between two faces
// (a semi-bold where the family has Medium and Bold) is drawn with whichever
// face the font configuration names first, so that a picture differs from one
// machine or build folder to another: the window asks only for its faces.

#include <QFont>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>

class QPaintDevice;

namespace vm::test {

// Every font the drawing draws a text with (once each), as it was asked for.
QList<QFont> fontsDrawnBy(QSize size, const std::function<void(QPaintDevice &)> &draw);

// The fonts among these whose weight no face of their family has, one line
// each ("Roboto 600, faces: 100 300 400 500 700 900"); empty when every
// weight is a face's.
QStringList weightsBetweenFaces(const QList<QFont> &fonts);

} // namespace vm::test
