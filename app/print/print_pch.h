#pragma once
// Precompiled for the print library after the core set: the Gui value types
// every layout and form file uses. zint stays in the one file that draws
// symbols.
#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
