// The Canvas on a QPainter lives in the Qt-Gui library gui/, which the batch program links too.
#pragma once

#include "gui/qt_canvas.h"
