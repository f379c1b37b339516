#pragma once
// Precompiled for the libraries on Qt Widgets (the kit and the user interface):
// the core set plus the widget, painting and coroutine headers they all use.
#include "pch_core.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>
