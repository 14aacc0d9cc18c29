#pragma once
// The Win32 back-end of the GUI toolkit: borderless windows in the program's one dark skin (the
// colours of the Qt back-end's style sheet), painted by the program itself; the desktop toolkit of
// Windows (platform/desktop_toolkit.h, CreateDesktopToolkit makes this one). Needs no Windows
// header; only talvane_toolkit_win32 links the system's GUI libraries.
//
// Labels, picture boxes, buttons, toggle buttons, radio and check boxes, the progress bar, frames
// and the tab control are drawn by their window, in one double-buffered pass, in the order they
// were created (a later one above an earlier one), and take the mouse there: so a transparent
// label shows whatever lies below it. Edit boxes, icon lists and web views are child windows of
// their own, above everything drawn.
//
// The thread that calls CreateWin32Toolkit becomes the UI thread, and only it calls the toolkit
// (toolkit.h). Work another thread hands over with RunOnUiThread waits in one locked queue, and
// one posted message wakes the UI thread for it; PreparePicture decodes on the thread that calls
// it, and the image list it is added to takes a copy of its pixels. A call of any other method
// from another thread is logged ("toolkit: <call> was called off the UI thread", in the log and on
// standard error) and ends the process before it touches a window.

#include <memory>

#include "platform/desktop_toolkit.h"
#include "platform/toolkit.h"

namespace talvane {

// `pixelRatio` 0 takes the system's (its DPI over 96, rounded up); tests give one of their own to
// see the layouts scaled.
std::unique_ptr<Toolkit> CreateWin32Toolkit(int pixelRatio = 0);

// The screen pixels to one layout pixel for a system DPI: dpi / 96, rounded up, at least 1.
int PixelRatioForDpi(unsigned dpi);

// For tests, on the UI thread, of a toolkit made by CreateWin32Toolkit (otherwise nothing):
// the window handle (an HWND) of a window, an edit box, an icon list or a web view, nullptr for
// the controls their window draws;
void* Win32HandleOf(Toolkit& toolkit, ControlId id);
// the control's place in its window's client area, in the screen's pixels, as left, top, width
// and height (the empty rect for no control);
Rect Win32ClientRect(Toolkit& toolkit, ControlId id);
// the size at which a picture box, button or label keeps its picture, or picture `index` of an
// image list is kept; the empty size for none.
Size Win32PictureSize(Toolkit& toolkit, ControlId id, int index = -1);

}  // namespace talvane
