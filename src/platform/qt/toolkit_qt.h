#pragma once
// The Qt 6 Widgets back-end of the GUI toolkit: borderless windows in one dark skin, the page tabs
// down the left edge, custom-painted icon lists, Qt WebEngine views and Qt's message boxes and
// folder dialog; the desktop toolkit of Linux (platform/desktop_toolkit.h, CreateDesktopToolkit
// makes this one). This header needs no Qt headers; only talvane_toolkit_qt links Qt.
//
// The thread that calls CreateQtToolkit becomes the UI thread, and only it calls the toolkit
// (toolkit.h). Work another thread hands over with RunOnUiThread reaches the UI thread through the
// one queue of its event loop, in the order that thread handed it over. A call of any other method
// from another thread is logged ("toolkit: <call> was called off the UI thread", in the log and on
// standard error) and ends the process before it touches a widget.
//
// Controls of one parent stack in the order they are created, a later one above an earlier one.
// Destroying the toolkit destroys the windows that are left without raising Destroying.

#include <memory>

#include "platform/desktop_toolkit.h"
#include "platform/toolkit.h"

class QWidget;

namespace talvane {

// Sets up the QApplication (argc and argv must outlive the toolkit, as Qt keeps them), the skin,
// the fonts and the zh_CN translation. When the process runs as root the Chromium sandbox of the
// web views is switched off and their GPU use disabled; otherwise WebEngine keeps its defaults.
std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv);

// The widget behind a window or control of a toolkit made by CreateQtToolkit, or nullptr; for
// tests that drive the widgets with Qt's own input. Call it on the UI thread.
QWidget* QtWidgetOf(Toolkit& toolkit, ControlId id);

// The size at which a picture box, button or label keeps its picture, or picture `index` of an
// image list is kept; the empty size for no picture, and for a toolkit not made by
// CreateQtToolkit. For tests; call it on the UI thread.
Size QtPictureSize(Toolkit& toolkit, ControlId id, int index = -1);

}  // namespace talvane
