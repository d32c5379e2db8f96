// The Windows-1252 and file-name conversions of QString live in the Qt-Gui library gui/.
#pragma once

#include "gui/qt_text.h"
