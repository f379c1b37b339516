/*
 * Names the kit's pictograms and offers two ways to get one in a chosen colour: painted into a
 * given box through the caller's painter, or rendered to a pixmap of a given size. The pixmap form
 * also takes a device pixel ratio, 1.0 by default.
 */
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vw {

// The kit's pictograms, drawn from small vector outlines in one colour.
enum class Icon {
    // Stays first so that a value-initialised Icon{} means no icon.
    None,
    Add,
    Save,
    Close,
    Clear,
    ArrowDropDown,
    ExpandMore,
    Warning,
    Copy,
    MoreVert,
    MoreHoriz,
    CompareArrows,
    Check,
    Search,
    Help,
    Info,
    Refresh,
    Delete,
    Filter,
    ArrowBack,
    Print,
    Menu,
    Error,
    Lock,
    ChevronLeft,
    ChevronRight,
    FirstPage,
    LastPage,
    Edit,
    Scale,
    Cart,
    CartOutlined,
    Settings,
    LockOpen,
    Visibility,
    VisibilityOff,
    NetworkCheck,
    CheckCircle,
    PasteGo,
    Logout,
    Cube,
    UnfoldMore,
    AddCircle,
    RadioOn,
    RadioOff,
    ArrowUpward,
    ArrowDownward,
    CheckBoxOn,
    CheckBoxOff,
    Undo,
    Truck,
    Calendar,
    ArrowDropUp,
    DoubleArrowDown,
    Circle,
    Barcode,
};

void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &color);
QPixmap iconPixmap(Icon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);

} // namespace vw
