#pragma once
// Precompiled for the print library: the core set plus the Gui headers every
// layout and form file uses. zint stays in the one file that draws symbols.
#include "../../cmake/pch_core.h"

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
